/*
 * Shared drawing helpers: image creation, arc and polar geometry, a layered soft shadow, centred
 * text, screw heads and turned metal caps. Each drawing helper takes a Graphics and coordinates in
 * base pixels, so the caller sets any scale first. polar measures angles clockwise from twelve
 * o'clock, and rotaryAngle uses the same convention, so knob frames and the panel's scale marks
 * agree.
 */
#include "Drawing.h"

#include "Palette.h"

namespace VEN::ArtGen
{

juce::Image makeImage (int width, int height, bool opaque)
{
    // Cleared pixels are black for RGB and transparent for ARGB. A software image keeps its pixels
    // in ordinary memory, which lets BitmapData write them directly.
    juce::Image image (opaque ? juce::Image::RGB : juce::Image::ARGB, width, height, true,
                       juce::SoftwareImageType());
    return image;
}

float rotaryAngle (float proportion)
{
    // The sweep runs from 1.2π to 2.8π, which is 288 degrees through twelve o'clock. Proportion
    // 0.5 gives 2π, straight up. Angles past 2π are not wrapped, and sin and cos do not need them
    // to be.
    constexpr float start = juce::MathConstants<float>::pi * 1.2f;
    constexpr float end = juce::MathConstants<float>::pi * 2.8f;
    return start + proportion * (end - start);
}

juce::Point<float> polar (juce::Point<float> centre, float radius, float angle)
{
    // Screen y grows downwards, so angle 0 gives (0, -1), straight up, and π/2 gives (1, 0), to
    // the right. Angles therefore turn clockwise.
    return centre + juce::Point<float> (std::sin (angle), -std::cos (angle)) * radius;
}

void drawSoftShadow (juce::Graphics& g, const juce::Path& shape, juce::Colour colour, float radius,
                     juce::Point<float> offset)
{
    // Several widening, fading copies of the outline make a smooth penumbra
    // without a blur pass, and stay identical from build to build.
    constexpr int steps = 8;
    // The loop draws the widest ring first. With radius 4 the strokes reach 4, 3.5 … 0.5 beyond
    // the outline, so alpha piles up towards the shape and the outer fringe gets a single layer.
    for (int i = steps; i >= 1; --i)
    {
        const float grow = radius * (float) i / steps;
        // Work on a copy so the caller's path is left unmoved and each pass gets the offset
        // exactly once.
        juce::Path copy (shape);
        copy.applyTransform (juce::AffineTransform::translation (offset));
        g.setColour (colour.withMultipliedAlpha (1.0f / (steps + 1)));
        g.strokePath (copy, juce::PathStrokeType (grow * 2.0f, juce::PathStrokeType::curved));
        // The interior is filled on all 8 passes at 1/9 alpha each. That builds up to about 1 −
        // (8/9)^8 ≈ 0.61 of the colour's alpha.
        g.fillPath (copy);
    }
}

void drawText (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Point<float> centre,
               juce::Colour colour)
{
    // The box is a little wider than the measured string, so the whole string fits the box it is
    // centred in.
    const float width = font.getStringWidthFloat (text) + 4.0f;
    const float height = font.getHeight();
    g.setColour (colour);
    g.setFont (font);
    g.drawText (text, juce::Rectangle<float> (width, height).withCentre (centre), juce::Justification::centred, false);
}

void drawScrew (juce::Graphics& g, juce::Point<float> centre, float radius, float slotAngle)
{
    const auto area = juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre);

    g.setColour (juce::Colours::black.withAlpha (0.35f));
    // The dark disc sits slightly lower right and is larger than the head, so it reads as a drop
    // shadow.
    g.fillEllipse (area.translated (0.4f, 0.8f).expanded (0.8f));

    g.setGradientFill (juce::ColourGradient (Palette::chromeLight, area.getTopLeft(), Palette::chromeDark,
                                             area.getBottomRight(), false));
    g.fillEllipse (area);
    g.setColour (juce::Colours::black.withAlpha (0.4f));
    g.drawEllipse (area, 0.4f);

    // The slot ends are opposite points at 0.8 of the radius. slotAngle is measured clockwise from
    // twelve, as in polar.
    const auto a = polar (centre, radius * 0.8f, slotAngle);
    const auto b = polar (centre, radius * 0.8f, slotAngle + juce::MathConstants<float>::pi);
    g.setColour (juce::Colour (0xff2b2d30));
    g.drawLine ({ a, b }, radius * 0.32f);
    g.setColour (juce::Colours::white.withAlpha (0.35f));
    // A thin light line sits 0.2 radius below the slot, as its lower lip.
    g.drawLine ({ a.translated (0.0f, radius * 0.2f), b.translated (0.0f, radius * 0.2f) }, radius * 0.1f);
}

void drawTurnedCap (juce::Graphics& g, juce::Point<float> centre, float radius)
{
    const auto area = juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffeef0f1), area.getTopLeft(), juce::Colour (0xff85898d),
                                             area.getBottomRight(), false));
    g.fillEllipse (area);

    // Draws 13 rings at radius·k/14, alternating white and black at 7 % alpha. The outer edge is
    // left for the outline drawn at the end.
    for (int ring = 1; ring < 14; ++ring)
    {
        const float r = radius * (float) ring / 14.0f;
        g.setColour ((ring % 2 == 0 ? juce::Colours::white : juce::Colours::black).withAlpha (0.07f));
        g.drawEllipse (juce::Rectangle<float> (r * 2.0f, r * 2.0f).withCentre (centre), radius * 0.05f);
    }

    // The turned surface catches the light on two opposite sides.
    juce::ColourGradient sheen (juce::Colours::white.withAlpha (0.55f), centre.translated (-radius * 0.45f, -radius * 0.45f),
                                juce::Colours::white.withAlpha (0.0f), centre.translated (radius * 0.1f, radius * 0.1f), true);
    // The radial gradient peaks up and to the left of centre and is fully transparent 0.1 radius
    // down-right of centre.
    g.setGradientFill (sheen);
    g.fillEllipse (area);

    // A dark outer edge with a lighter line just inside it forms the cap's bevel.
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.drawEllipse (area.reduced (0.2f), 0.5f);
    g.setColour (juce::Colours::white.withAlpha (0.35f));
    g.drawEllipse (area.reduced (0.8f), 0.35f);
}

} // namespace VEN::ArtGen
