/*
 * Base of the plugin editor. It sizes itself from the panel picture at half its pixel size plus a
 * bottom bar, and places the banner, settings, preset and about controls. Derived editors add
 * knobs, toggles, buttons and meters by parameter or meter index. The arrays here own the
 * attachments that bind controls to the processor's value-tree state. Meters sit in a hash map
 * that owns them, and a timer started with the first meter polls the processor's DSP every 41 ms.
 * The destructor stops that timer before deleting the meters.
 */
#include "BaseEditor.h"

#include "CommonBinaryData.h"
#include "PluginBinaryData.h"
#include "ProductInfo.h"

namespace VEN
{

namespace
{

    constexpr int meterPeriodMs = 41;

    juce::Image commonImage (const void* data, int size)
    {
        return juce::ImageCache::getFromMemory (data, size);
    }

    juce::String settingsFilePath()
    {
        return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getFullPathName()
             + "/Vennfield/settings.json";
    }

} // namespace

BaseEditor::BaseEditor (BaseProcessor& editedProcessor)
    : juce::AudioProcessorEditor (editedProcessor),
      baseProcessor (editedProcessor),
      menu (*this, settingsFilePath()),
      presetManager (editedProcessor)
{
    setOpaque (true);

    const auto panel = juce::ImageCache::getFromMemory (PluginBinaryData::Background_png, PluginBinaryData::Background_pngSize);
    // Pictures are drawn at half their pixel size; the 2560 × 1060 panel gives 1280 by 530 plus
    // the bottom bar.
    baseWidth = panel.getWidth() / 2;
    baseHeight = panel.getHeight() / 2 + bottomBarHeight;
    setBounds (0, 0, baseWidth, baseHeight);

    // The panel picture covers everything behind it, the hidden about page
    // included, so JUCE need not paint what lies under it.
    background.setOpaque (true);
    background.setImage (panel);
    background.addMouseListener (this, false);
    addAndMakeVisible (background);

    bannerButton.setImage (commonImage (CommonBinaryData::banner_png, CommonBinaryData::banner_pngSize));
    bannerButton.setFrameCount (2);
    bannerButton.onClick = [] { juce::URL (ProductInfo::makerWebsite).launchInDefaultBrowser(); };
    addAndMakeVisible (bannerButton);

    settingsButton.setImage (commonImage (CommonBinaryData::settings_png, CommonBinaryData::settings_pngSize));
    settingsButton.setFrameCount (2);
    settingsButton.onClick = [this] { menu.show(); };
    addAndMakeVisible (settingsButton);

    // Users of Linux hosts expect to choose programs on the panel itself.
    addAndMakeVisible (presetManager);

    aboutHotspot.setBounds (115, 105, 75, 75);
    // Brings the about page in front of the panel picture; About's own mouseUp sends it back.
    aboutHotspot.onClick = [this] { about.toFront (true); };
    addAndMakeVisible (aboutHotspot);

    addAndMakeVisible (about);
    // The about page starts hidden behind the panel picture.
    about.toBack();
}

BaseEditor::~BaseEditor()
{
    // Stops the meter timer first, so no update reaches a meter while the meters are being
    // deleted.
    stopTimer();
    background.removeMouseListener (this);
    // Drops the callbacks and attachments, which refer to controls and parameters, before the
    // members are destroyed.
    parameterCallbacks.clear();
    knobAttachments.clear();
    toggleAttachments.clear();
    // The map owns its meters, so each one is deleted here.
    for (juce::HashMap<int, Meter*>::Iterator entry (meters); entry.next();)
        delete entry.getValue();
    meters.clear();
}

const juce::String& BaseEditor::showBoundControl (juce::Component& control, int parameterIndex)
{
    addAndMakeVisible (control);
    // The host asks which parameter a control edits through this ID.
    const auto& id = baseProcessor.getParameterId (parameterIndex);
    control.setComponentID (id);
    return id;
}

void BaseEditor::addKnob (Knob* knob, int parameterIndex)
{
    knobs.add (knob);
    const auto& id = showBoundControl (*knob, parameterIndex);
    knobAttachments.add (new juce::AudioProcessorValueTreeState::SliderAttachment (baseProcessor.getParameters(), id, *knob));
}

void BaseEditor::addToggle (Toggle* toggle, int parameterIndex)
{
    toggles.add (toggle);
    const auto& id = showBoundControl (*toggle, parameterIndex);
    toggleAttachments.add (new juce::AudioProcessorValueTreeState::ButtonAttachment (baseProcessor.getParameters(), id, *toggle));
}

void BaseEditor::addMomentaryButton (MomentaryButton* button, int parameterIndex)
{
    momentaryButtons.add (button);
    const auto& id = showBoundControl (*button, parameterIndex);
    if (auto* parameter = baseProcessor.getParameters().getParameter (id))
        button->attachTo (*parameter);
}

void BaseEditor::addMeter (Meter* meter, int meterIndex)
{
    addAndMakeVisible (meter);
    // A new meter at an index deletes the one it replaces. The pointer check keeps a meter that is
    // re-added from being deleted while it is stored.
    if (auto* previous = meters[meterIndex]; previous != nullptr && previous != meter)
        delete previous;
    meters.set (meterIndex, meter);
    // The timer starts with the first meter and is never started twice.
    if (! isTimerRunning())
        startTimer (meterPeriodMs);
}

void BaseEditor::addParameterChangedCallback (int parameterIndex, std::function<void (float)> callback)
{
    auto* parameter = baseProcessor.getParameters().getParameter (baseProcessor.getParameterId (parameterIndex));
    jassert (parameter != nullptr);
    if (parameter == nullptr)
        return;

    // parameterCallbacks owns the attachment; sendInitialUpdate calls the callback at once with
    // the parameter's current value.
    auto* attachment = parameterCallbacks.add (new juce::ParameterAttachment (*parameter, std::move (callback), nullptr));
    attachment->sendInitialUpdate();
}

// Returns -1 when the control has no ID or its ID names no parameter.
int BaseEditor::getControlParameterIndex (juce::Component& control)
{
    const auto id = control.getComponentID();
    if (id.isEmpty())
        return -1;
    if (auto* parameter = baseProcessor.getParameters().getParameter (id))
        return parameter->getParameterIndex();
    return -1;
}

void BaseEditor::timerCallback()
{
    updateMeters();
}

void BaseEditor::updateMeters()
{
    auto* dsp = baseProcessor.getDsp();
    // With no DSP, the meters keep their last values.
    if (dsp == nullptr)
        return;
    for (juce::HashMap<int, Meter*>::Iterator entry (meters); entry.next();)
        entry.getValue()->setValue (dsp->getMeterValue (entry.getKey()));
}

void BaseEditor::mouseUp (const juce::MouseEvent& event)
{
    // Right-clicks on the panel picture reach this method through its mouse listener and open the
    // settings menu.
    if (event.mods.isRightButtonDown())
        menu.show();
}

void BaseEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}

void BaseEditor::resized()
{
    const int w = baseWidth;
    const int h = baseHeight;
    const int panelHeight = h - bottomBarHeight;

    // Hosts may try to resize; the panel keeps its size and scales through
    // the global scale factor instead.
    setBounds (0, 0, w, h);

    background.setBounds (0, 0, w, panelHeight);
    bannerButton.setBounds (2, panelHeight + 2, 171, 27);
    // Positioned from the right and bottom edges of the base size.
    presetManager.setBounds (w - 500, h - 28, 120, 20);
    settingsButton.setBounds (w - 46, h - 28, 23, 27);
    about.setBounds (0, 0, w, panelHeight);
}

void BaseEditor::setBackgroundImage (const juce::Image& image)
{
    // Compares before setting, so an unchanged picture is not repainted.
    if (background.getImage() != image)
    {
        background.setImage (image);
        background.repaint();
    }
}

} // namespace VEN
