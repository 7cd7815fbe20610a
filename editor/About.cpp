/*
 * Builds the about page, a picture that fills the component with a version label near its
 * top-right corner. Releasing the mouse anywhere on it sends the page behind its siblings.
 */
#include "About.h"

#include "CommonBinaryData.h"
#include "PluginBinaryData.h"
#include "ProductInfo.h"

namespace VEN
{

About::About() : juce::Component ("About")
{
    setOpaque (true);

    const auto typeface = juce::Typeface::createSystemTypefaceFor (CommonBinaryData::source_sans_pro_otf,
                                                                   (size_t) CommonBinaryData::source_sans_pro_otfSize);
    const auto text = juce::String ("VERSION ") + ProductInfo::version + " BUILD " + ProductInfo::buildNumber;
    versionLabel.setText (text, juce::dontSendNotification);
    versionLabel.setFont (juce::Font (typeface).withHeight (14.0f));
    // Measured at height 16 but drawn at 14, so the label is sized wider than the drawn text.
    const int width = (int) std::ceil (juce::Font (typeface).withHeight (16.0f).getStringWidthFloat (text));
    versionLabel.setSize (width, 14);
    // A click on the label counts as a click on the page.
    versionLabel.setInterceptsMouseClicks (false, false);

    picture.setImage (juce::ImageCache::getFromMemory (PluginBinaryData::About_png, PluginBinaryData::About_pngSize));
    // The picture forwards its mouse events here, so mouseUp sees releases on the picture too.
    picture.addMouseListener (this, false);
    addAndMakeVisible (picture);
    addAndMakeVisible (versionLabel);
}

About::~About()
{
    // Unregisters from the picture before the members are destroyed.
    picture.removeMouseListener (this);
}

void About::mouseUp (const juce::MouseEvent&)
{
    toBack();
}

void About::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}

void About::resized()
{
    picture.setBounds (getLocalBounds());
    // Positioned by its own width, so its right edge sits 115 pixels from the page's right edge
    // and its top sits 115 pixels down.
    versionLabel.setTopLeftPosition (getWidth() - versionLabel.getWidth() - 115, 115);
}

} // namespace VEN
