// The standalone program: JUCE's standalone window around the processor, with
// what a user needs to hear when it cannot start as they expect (no display,
// no sound card) said on the terminal instead of a crash or silence.

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <cstdlib>
#include <iostream>
#include <memory>

// JUCE's own window for standalone plug-ins (it expects the modules above).
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace
{

// Whether an X display can be opened, asked the way JUCE will ask (it loads
// libX11 itself and, without DISPLAY, tries ":0.0"); JUCE's window code does
// not survive its absence.
bool displayAvailable()
{
    juce::DynamicLibrary x11;
    if (! x11.open ("libX11.so.6"))
        return false;

    using Open = void* (*) (const char*);
    using Close = int (*) (void*);
    auto open = (Open) x11.getFunction ("XOpenDisplay");
    auto close = (Close) x11.getFunction ("XCloseDisplay");
    if (open == nullptr || close == nullptr)
        return false;

    const char* name = std::getenv ("DISPLAY");
    void* display = open (name != nullptr && *name != 0 ? name : ":0.0");
    if (display == nullptr)
        return false;

    close (display);
    return true;
}

class StandaloneApp : public juce::JUCEApplication
{
public:
    StandaloneApp()
    {
        juce::PropertiesFile::Options options;
        options.applicationName = getApplicationName();
        options.filenameSuffix = ".settings";
        options.folderName = "~/.config";
        settings.setStorageParameters (options);
    }

    const juce::String getApplicationName() override { return JucePlugin_Name; }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String&) override
    {
        if (! displayAvailable())
        {
            std::cerr << JucePlugin_Name << ": no display to open its window on (is DISPLAY set?); "
                      << "zervb-render runs sound files through the reverb without one" << std::endl;
            setApplicationReturnValue (1);
            quit();
            return;
        }

        window = std::make_unique<juce::StandaloneFilterWindow> (
            getApplicationName(),
            juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
            settings.getUserSettings(), false);
        window->setVisible (true);

        if (window->getDeviceManager().getCurrentAudioDevice() == nullptr)
            std::cerr << JucePlugin_Name << ": no audio device was found; connect one (or start JACK) and "
                      << "choose it under Options > Audio/MIDI Settings" << std::endl;
    }

    void shutdown() override
    {
        window = nullptr;
        settings.saveIfNeeded();
    }

    void systemRequestedQuit() override
    {
        if (window != nullptr)
            window->pluginHolder->savePluginState();

        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
        {
            juce::Timer::callAfterDelay (100, [] {
                if (auto* app = juce::JUCEApplicationBase::getInstance())
                    app->systemRequestedQuit();
            });
        }
        else
        {
            quit();
        }
    }

private:
    juce::ApplicationProperties settings;
    std::unique_ptr<juce::StandaloneFilterWindow> window;
};

} // namespace

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new StandaloneApp();
}
