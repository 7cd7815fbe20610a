/*
 * Builds and answers the editor's settings popup: createPopupMenu lists the three preference
 * groups with the current choice ticked, then the action items; show runs it asynchronously and
 * hands the chosen id to handleMenuResult, which applies a preference through its setter and
 * saves, or runs an action. The setters change the editor's knobs or the global scale and record
 * the stored text in the settings object that saveSettings writes out.
 */
#include "Menu.h"

#include "BaseEditor.h"
#include "ManualLocation.h"
#include "PresetFile.h"
#include "ProductInfo.h"
#include "SettingsFile.h"
#include "SystemInfo.h"

namespace VEN
{

Menu::Menu (BaseEditor& owner, const juce::String& path) : settingsPath (path), editor (owner) {}

Menu::~Menu()
{
    // Collects the viewer's exit status, so it does not linger as a zombie.
    if (manualViewer != nullptr)
        manualViewer->isRunning();
}

void Menu::setKnobMode (MenuChoice choice)
{
    // Anything but circular counts as linear, so the stored mode is always one of the two.
    knobMode = choice == knobModeCircular ? knobModeCircular : knobModeLinear;
    const auto style = knobMode == knobModeCircular ? juce::Slider::Rotary : juce::Slider::RotaryHorizontalVerticalDrag;
    // Knobs set to LinearVertical by a product panel keep their style; others change only when the
    // style differs.
    for (auto* knob : editor.knobs)
        if (knob->getSliderStyle() != juce::Slider::LinearVertical && knob->getSliderStyle() != style)
            knob->setSliderStyle (style);
    settings->setProperty (knobModeGroup.key, findChoice (knobModeGroup, knobMode).storedText);
}

void Menu::setKnobSensitivity (MenuChoice choice)
{
    // An id outside the group falls back to the group's default entry through findChoice.
    const auto& entry = findChoice (knobSensitivityGroup, choice);
    knobSensitivity = entry.id;
    for (auto* knob : editor.knobs)
        knob->setMouseDragSensitivity ((int) entry.amount);
    settings->setProperty (knobSensitivityGroup.key, entry.storedText);
}

void Menu::setUiSize (MenuChoice choice)
{
    const auto& entry = findChoice (guiSizeGroup, choice);
    uiSize = entry.id;
    // The global scale factor resizes every JUCE window in the process, not only this editor.
    juce::Desktop::getInstance().setGlobalScaleFactor ((float) entry.amount);
    settings->setProperty (guiSizeGroup.key, entry.storedText);
}

void Menu::loadSettings()
{
    // An empty path is passed on as a default juce::File.
    const auto preferences = SettingsFile::read (settingsPath.isEmpty() ? juce::File() : juce::File (settingsPath));
    setKnobMode (preferences.knobMode);
    setKnobSensitivity (preferences.knobSensitivity);
    setUiSize (preferences.uiSize);
}

void Menu::saveSettings()
{
    // An empty or relative path writes nothing, so settings are kept only with an absolute
    // location.
    if (juce::File::isAbsolutePath (settingsPath))
        SettingsFile::write (juce::File (settingsPath), juce::var (settings.get()));
}

juce::PopupMenu Menu::createPopupMenu() const
{
    juce::PopupMenu menu;
    const std::pair<const PreferenceGroup*, MenuChoice> groups[] = { { &knobModeGroup, knobMode },
                                                                     { &knobSensitivityGroup, knobSensitivity },
                                                                     { &guiSizeGroup, uiSize } };
    // Each item's id is its MenuChoice, so the popup's result can go straight to handleMenuResult.
    for (auto [group, current] : groups)
    {
        juce::PopupMenu subMenu;
        for (int i = 0; i < group->numChoices; ++i)
        {
            const auto& choice = group->choices[i];
            subMenu.addItem (choice.id, choice.menuText, true, choice.id == current);
        }
        menu.addSubMenu (group->title, subMenu);
    }

    menu.addSeparator();
    menu.addItem (menuOpenManual, "Open Manual...");
    menu.addItem (menuAbout, "About...");
    menu.addSeparator();
    menu.addItem (menuInfo, "Plugin/DAW Info...");
    menu.addItem (menuSavePreset, "Save Preset...");
    return menu;
}

void Menu::show()
{
    // The editor may close while the menu is open; the answer then goes nowhere.
    createPopupMenu().showMenuAsync (juce::PopupMenu::Options(),
                                     [safeEditor = juce::Component::SafePointer<BaseEditor> (&editor)] (int result) {
                                         if (safeEditor != nullptr)
                                             safeEditor->getMenu().handleMenuResult (result);
                                     });
}

void Menu::handleMenuResult (int result)
{
    // Groups are matched by id range: a result of 4 falls in sensitivity's 3 to 5. A dismissed
    // menu returns 0, which matches no branch.
    if (isInGroup (knobModeGroup, result))
    {
        setKnobMode ((MenuChoice) result);
        saveSettings();
    }
    else if (isInGroup (knobSensitivityGroup, result))
    {
        setKnobSensitivity ((MenuChoice) result);
        saveSettings();
    }
    else if (isInGroup (guiSizeGroup, result))
    {
        setUiSize ((MenuChoice) result);
        saveSettings();
    }
    else if (result == menuOpenManual)
    {
        openManual();
    }
    else if (result == menuAbout)
    {
        // Passing true also gives the about page keyboard focus.
        editor.getAbout().toFront (true);
    }
    else if (result == menuInfo)
    {
        juce::NativeMessageBox::showMessageBoxAsync (juce::MessageBoxIconType::NoIcon, ProductInfo::displayName,
                                                     createInfoText(), &editor, nullptr);
    }
    else if (result == menuSavePreset)
    {
        savePreset();
    }
}

void Menu::openManual()
{
    const auto manual = ManualLocation::findInstalledManual (
        juce::File::getSpecialLocation (juce::File::currentExecutableFile));

    // With no installed copy the browser opens the online manual instead.
    if (! manual.existsAsFile())
    {
        ManualLocation::onlineManual().launchInDefaultBrowser();
        return;
    }

#if JUCE_LINUX
    // Started without a shell, so no character of the install path can turn
    // into a command.
    if (manualViewer != nullptr)
        manualViewer->isRunning();
    // The previous viewer's status is collected just above before it is replaced; a failed start
    // also falls back to the online manual.
    manualViewer = std::make_unique<juce::ChildProcess>();
    if (! manualViewer->start (juce::StringArray { "xdg-open", manual.getFullPathName() }, 0))
        ManualLocation::onlineManual().launchInDefaultBrowser();
#else
    manual.startAsProcess();
#endif
}

void Menu::savePreset()
{
    // Kept as a member so the chooser outlives this call while the dialog is open.
    presetChooser = std::make_unique<juce::FileChooser> (
        "Save Preset...", juce::File::getSpecialLocation (juce::File::userDocumentsDirectory), "*.h");

    const int flags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles;
    presetChooser->launchAsync (flags, [safeEditor = juce::Component::SafePointer<BaseEditor> (&editor)] (const juce::FileChooser& chooser) {
        const auto file = chooser.getResult();
        // A cancelled dialog gives a default juce::File; a closed editor leaves nothing to read
        // the values from.
        if (safeEditor == nullptr || file == juce::File())
            return;
        // The preset text is built from the live knobs, toggles and parameters, with lines from
        // getFirstLaterParameter onward placed after the rest.
        PresetFile::write (file, PresetFile::createText (ProductInfo::displayName, safeEditor->getKnobs(),
                                                         safeEditor->getToggles(),
                                                         safeEditor->getProcessor().getParameters(),
                                                         safeEditor->getFirstLaterParameter()));
    });
}

juce::String Menu::createInfoText() const
{
    auto& processor = editor.getProcessor();
    const juce::PluginHostType host;

    juce::String text;
    text << "Plugin: " << ProductInfo::displayName
         << "\nVersion: " << ProductInfo::version << " BUILD " << ProductInfo::buildNumber
         << "\nFormat: " << juce::AudioProcessor::getWrapperTypeDescription (processor.wrapperType)
         << "\n\nOS: " << SystemInfo::describeSystem()
         << "\n\nHost: " << host.getHostDescription()
         << "\n\nChannel Config: " << processor.preparedNumInputs.load() << "-" << processor.preparedNumOutputs.load()
         << "\nBlocksize: " << processor.preparedBlockSize.load() << " Samples"
         << "\nSamplerate: " << (juce::int64) processor.preparedSampleRate.load() << " Hz";

    // The limitation line appears only when a DSP exists and reports one.
    if (const auto* dsp = processor.getDsp())
        if (const char* limitation = dsp->getLimitation())
            text << "\n\n" << limitation;

    return text;
}

} // namespace VEN
