#include "ZERVBSwitch.h"

namespace VEN
{

juce::Slider::SliderLayout ZERVBSwitch::ButtonRowLayout::getSliderLayout (juce::Slider& slider)
{
    // The slider maps its region's ends to the first and last choice, so the
    // region runs from the middle of the first button to the middle of the
    // last one.
    const auto bounds = slider.getLocalBounds();
    const int halfButton = bounds.getWidth() / (2 * juce::jmax (1, choices));
    juce::Slider::SliderLayout result;
    result.sliderBounds = bounds.reduced (halfButton, 0);
    return result;
}

ZERVBSwitch::ZERVBSwitch (const juce::String& resourceName, int frameCount, int unlit, int choices)
    : juce::Slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox),
      layout (choices),
      strip (FilmStrip::loadProductImage (resourceName), frameCount),
      unlitFrame (unlit)
{
    setLookAndFeel (&layout);
}

ZERVBSwitch::~ZERVBSwitch()
{
    setLookAndFeel (nullptr);
}

void ZERVBSwitch::setPowered (bool shouldBePowered)
{
    if (shouldBePowered != powered)
    {
        powered = shouldBePowered;
        repaint();
    }
}

int ZERVBSwitch::getFrameIndex() const
{
    const int frame = powered ? (int) getValue() : unlitFrame;
    return juce::jlimit (0, strip.getFrameCount() - 1, frame);
}

void ZERVBSwitch::paint (juce::Graphics& g)
{
    strip.draw (g, getFrameIndex(), getLocalBounds());
}

} // namespace VEN
