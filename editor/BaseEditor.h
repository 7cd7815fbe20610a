#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

#include "About.h"
#include "ImageButton.h"
#include "Knob.h"
#include "Menu.h"
#include "Meter.h"
#include "MomentaryButton.h"
#include "PresetManager.h"
#include "Toggle.h"
#include "BaseProcessor.h"

namespace VEN
{

// The maker's editor window: panel picture, a bottom bar with the maker's
// banner, the preset selector and the settings button, the settings menu,
// the about page, and the registries through which a product panel binds its
// image controls to parameters and feeds its meters.
class BaseEditor : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    explicit BaseEditor (BaseProcessor& editedProcessor);
    ~BaseEditor() override;

    // The editor owns every registered control from here on.
    void addKnob (Knob* knob, int parameterIndex);
    void addToggle (Toggle* toggle, int parameterIndex);
    void addMomentaryButton (MomentaryButton* button, int parameterIndex);
    void addMeter (Meter* meter, int meterIndex);

    // `callback` gets the parameter's value in its own range: once now, then
    // on the message thread after every change.
    void addParameterChangedCallback (int parameterIndex, std::function<void (float)> callback);

    int getControlParameterIndex (juce::Component& control) override;

    // Parameters from this index on came after the preset file's lines were
    // fixed; their lines follow all the others (see PresetFile).
    void setFirstLaterParameter (int index) noexcept { firstLaterParameter = index; }
    int getFirstLaterParameter() const noexcept { return firstLaterParameter; }

    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    void setBackgroundImage (const juce::Image& image);
    juce::Image getBackgroundImage() const { return background.getImage(); }

    BaseProcessor& getProcessor() noexcept { return baseProcessor; }
    Menu& getMenu() noexcept { return menu; }
    About& getAbout() noexcept { return about; }
    PresetManager& getPresetManager() noexcept { return presetManager; }
    juce::Component& getBackground() noexcept { return background; }
    juce::Button& getSettingsButton() noexcept { return settingsButton; }
    juce::Button& getBannerButton() noexcept { return bannerButton; }
    juce::Button& getAboutHotspot() noexcept { return aboutHotspot; }
    const juce::OwnedArray<Knob>& getKnobs() const noexcept { return knobs; }
    const juce::OwnedArray<Toggle>& getToggles() const noexcept { return toggles; }
    const juce::OwnedArray<MomentaryButton>& getMomentaryButtons() const noexcept { return momentaryButtons; }
    Meter* getMeter (int meterIndex) const { return meters[meterIndex]; }

    static constexpr int bottomBarHeight = 29;

    // Reads the meters from the engine; run by the timer every 41 ms.
    void updateMeters();

private:
    friend class Menu;

    void timerCallback() override;
    const juce::String& showBoundControl (juce::Component& control, int parameterIndex);

    BaseProcessor& baseProcessor;
    Menu menu;
    int firstLaterParameter = BaseProcessor::maxParameters;
    int baseWidth = 0;
    int baseHeight = 0;
    juce::ImageComponent background;
    ImageButton settingsButton;
    TransparentButton aboutHotspot { "TransparentButton" };
    ImageButton bannerButton;
    PresetManager presetManager;
    About about;

    // Attachments are declared after the controls so they go first.
    juce::OwnedArray<Knob> knobs;
    juce::OwnedArray<juce::AudioProcessorValueTreeState::SliderAttachment> knobAttachments;
    juce::OwnedArray<Toggle> toggles;
    juce::OwnedArray<juce::AudioProcessorValueTreeState::ButtonAttachment> toggleAttachments;
    juce::OwnedArray<MomentaryButton> momentaryButtons;
    juce::HashMap<int, Meter*> meters;
    juce::OwnedArray<juce::ParameterAttachment> parameterCallbacks;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BaseEditor)
};

} // namespace VEN
