/*
 * Builds the spring-reverb panel from the layout tables. It adds the toggles, spring selector,
 * knobs, momentary buttons and meters, and registers each with its parameter or meter index
 * through the base editor. The Power parameter drives powerChanged, which swaps the background
 * picture and dims the selector. The Link parameter makes the processor follow its switch.
 */
#include "ZERVBEditor.h"

#include "ArtworkTable.h"
#include "PluginBinaryData.h"
#include "ZERVBLayout.h"

namespace VEN
{

namespace
{

    // Layout boxes and JUCE rectangles take their values in the same x, y, width, height order.
    juce::Rectangle<int> toRectangle (ZERVBLayout::Box box)
    {
        return { box.x, box.y, box.width, box.height };
    }

} // namespace

ZERVBEditor::ZERVBEditor (ZERVBProcessor& owner) : BaseEditor (owner), processor (owner)
{
    namespace Layout = ZERVBLayout;

    setFirstLaterParameter (numFirstReleaseParameters);

    for (const auto& placement : Layout::toggles)
    {
        auto* toggle = new Toggle (placement.resourceName, toRectangle (placement.bounds));
        // This product's strips keep the off look in the upper row.
        toggle->inverted = true;
        toggle->setColumnCount (placement.columns);
        // Every toggle starts on column 0 of its strip, including Link's two-column one.
        toggle->setColumn (0);
        addToggle (toggle, placement.parameter);
    }

    // The processor's switch owns what Link does; the panel only asks it to
    // follow when the panel opens or the switch moves.
    addParameterChangedCallback (paramLink, [this] (float) { processor.followLinkSwitch(); });

    springSelector = std::make_unique<ZERVBSwitch> (Layout::springSelectorResource, Artwork::springSelectorFrames,
                                                    Artwork::springSelectorUnlitFrame, Layout::springChoices);
    springSelector->setBounds (toRectangle (Layout::springSelector));
    addAndMakeVisible (*springSelector);
    // The attachment keeps the selector and the spring parameter in step, so the selector has to
    // exist before the attachment is made.
    springAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
        processor.getParameters(), processor.getParameterId (Layout::springSelectorParameter), *springSelector);

    for (const auto& placement : Layout::knobs)
        addKnob (new Knob (placement.resourceName, placement.frames, { placement.centreX, placement.centreY }),
                 placement.parameter);

    for (const auto& placement : Layout::momentaryButtons)
        addMomentaryButton (new MomentaryButton (placement.resourceName, toRectangle (placement.bounds)), placement.parameter);

    for (const auto& placement : Layout::meters)
        addMeter (new ImageMeter (placement.resourceName, placement.frames, toRectangle (placement.bounds)),
                  placement.meterIndex);

    backgroundOn = juce::ImageCache::getFromMemory (PluginBinaryData::Background_png, PluginBinaryData::Background_pngSize);
    backgroundOff = juce::ImageCache::getFromMemory (PluginBinaryData::BackgroundOff_png, PluginBinaryData::BackgroundOff_pngSize);
    setBackgroundImage (backgroundOn);

    // This callback is registered only after both background images are loaded, because
    // powerChanged switches between them.
    addParameterChangedCallback (paramPower, [this] (float value) { powerChanged (value); });

    getAboutHotspot().setBounds (toRectangle (Layout::aboutHotspot));
    getAbout().getVersionLabel().setTopLeftPosition (Layout::versionLabelX, Layout::versionLabelY);

    getMenu().loadSettings();
}

ZERVBEditor::~ZERVBEditor()
{
    // The attachment listens to the selector, so it has to be dropped before the selector is.
    springAttachment.reset();
    springSelector.reset();
}

void ZERVBEditor::powerChanged (float value)
{
    // A value of 1.0 turns the panel on and 0.0 turns it off; anything above one half counts as
    // on.
    const bool on = value > 0.5f;
    springSelector->setPowered (on);
    setBackgroundImage (on ? backgroundOn : backgroundOff);
}

} // namespace VEN
