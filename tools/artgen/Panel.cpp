/*
 * Renders the whole front panel as one 2560 × 1060 pixel image, which is 1280 × 530 base pixels at
 * 2x. Brushed aluminium is written straight into the pixels first. A scaled Graphics then draws
 * rack ears, header, meter window, spring slot, switch captions, knob legends and group headers,
 * in that order. Positions come from the ZERVBLayout boxes, and knob radii come from Knobs.h so
 * legends sit just outside the knob images. The unlit variant darkens the whole panel last.
 */
#include "Panel.h"

#include "Drawing.h"
#include "Knobs.h"
#include "Meters.h"
#include "Palette.h"
#include "Scales.h"
#include "ZERVBLayout.h"

#include <vector>

namespace VEN::ArtGen
{

namespace
{

namespace Layout = VEN::ZERVBLayout;

constexpr int widthPixels = 2560;
constexpr int heightPixels = 1060;
constexpr float earWidth = 52.0f;

juce::Rectangle<float> toRect (Layout::Box box)
{
    // Converts a layout box's integer fields to a float rectangle in base pixels.
    return { (float) box.x, (float) box.y, (float) box.width, (float) box.height };
}

// Horizontal brushing: every row gets its own slowly varying grain.
void brushAluminium (juce::Image& image)
{
    // A fixed seed gives the same grain every build. Draws happen in a fixed order: one row shade,
    // then widthPixels smoothing draws, then widthPixels pixel draws. Changing that order changes
    // the picture.
    Noise noise (0x5eed1234u);
    std::vector<float> grain ((size_t) widthPixels);
    // Loops use the widthPixels and heightPixels constants, not the image's size, so the image
    // must be exactly that size.
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < heightPixels; ++y)
    {
        const float rowShade = noise.next() * 3.0f;
        float smooth = 0.0f;
        for (int x = 0; x < widthPixels; ++x)
        {
            // A one-pole low-pass that moves 4 % towards each new sample, so the grain drifts over
            // tens of pixels. It restarts at 0 on every row.
            smooth += (noise.next() - smooth) * 0.04f;
            grain[(size_t) x] = smooth;
        }

        // The base brightness falls from 222 at the top to 192 at the bottom.
        const float light = 222.0f - 30.0f * (float) y / heightPixels;
        for (int x = 0; x < widthPixels; ++x)
        {
            // Top-row example: 222, plus up to ±3 of row shade, plus grain × 22, plus up to ±2.5
            // of noise. The sum is clamped to 0–255, and blue is 3 higher, capped at 255, for a
            // slight cool tint.
            const float v = light + rowShade + grain[(size_t) x] * 22.0f + noise.next() * 2.5f;
            const auto level = (juce::uint8) juce::jlimit (0.0f, 255.0f, v);
            pixels.setPixelColour (x, y, juce::Colour (level, level, (juce::uint8) juce::jmin (255, level + 3)));
        }
    }
}

void drawRackEars (juce::Graphics& g)
{
    // Ears sit at the left edge and at x 1228, each 52 wide and the full 530 high.
    for (float x : { 0.0f, 1280.0f - earWidth })
    {
        const auto ear = juce::Rectangle<float> (x, 0.0f, earWidth, 530.0f);
        g.setColour (juce::Colours::black.withAlpha (0.1f));
        g.fillRect (ear);
        const float seam = x == 0.0f ? ear.getRight() : ear.getX();
        g.setColour (juce::Colours::black.withAlpha (0.45f));
        g.drawLine (seam, 0.0f, seam, 530.0f, 1.0f);
        g.setColour (juce::Colours::white.withAlpha (0.55f));
        g.drawLine (seam + 1.0f, 0.0f, seam + 1.0f, 530.0f, 0.8f);

        // Two slots per ear, with each screw 5 pixels above its slot's centre.
        for (float y : { 70.0f, 460.0f })
        {
            const auto slot = juce::Rectangle<float> (18.0f, 34.0f).withCentre ({ ear.getCentreX(), y });
            g.setColour (juce::Colour (0xff0d0d0d));
            g.fillRoundedRectangle (slot, 9.0f);
            g.setColour (juce::Colours::white.withAlpha (0.6f));
            g.drawLine (slot.getX() + 4.0f, slot.getBottom() + 0.6f, slot.getRight() - 4.0f, slot.getBottom() + 0.6f, 0.8f);
            drawScrew (g, slot.getCentre().translated (0.0f, -5.0f), 7.5f, 0.35f);
        }
    }

    // A light line along the top edge and a dark line along the bottom edge.
    g.setColour (juce::Colours::white.withAlpha (0.7f));
    g.drawLine (0.0f, 0.5f, 1280.0f, 0.5f, 1.0f);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.drawLine (0.0f, 529.5f, 1280.0f, 529.5f, 1.0f);
}

void drawHeader (juce::Graphics& g, const Fonts& fonts)
{
    const auto box = toRect (Layout::aboutHotspot);
    const auto logo = Fonts::make (fonts.black, 46.0f, 0.02f);
    const juce::String left ("ZE"), dash ("-"), right ("RVB");
    const float total = logo.getStringWidthFloat (left + dash + right);
    // The full string's width centres the logo on the about hotspot. Each piece is drawn centred
    // at x + w/2 and then x moves on, so the pieces abut.
    float x = box.getCentreX() - total / 2.0f;
    const float y = box.getCentreY() + 1.0f;

    for (auto [text, colour] : { std::pair<juce::String, juce::Colour> { left, Palette::ink }, { dash, Palette::inkRed },
                                 { right, Palette::ink } })
    {
        const float w = logo.getStringWidthFloat (text);
        drawText (g, text, logo, { x + w / 2.0f, y }, colour);
        x += w;
    }

    const auto small = Fonts::make (fonts.bold, 11.0f, 0.35f);
    drawText (g, "VENNFIELD", small, { 190.0f, 41.0f }, Palette::ink);
    drawText (g, "SPRING REVERBERATION UNIT", small, { 1070.0f, 41.0f }, Palette::ink);

    // Pinstripes that run from the name to the ears.
    g.setColour (Palette::ink);
    // A 1.2-thick stripe at y 62 and a 0.5-thick one at y 65. Each stops 10 pixels short of the
    // logo box on its side.
    for (float lineY : { 62.0f, 65.0f })
    {
        g.drawLine (80.0f, lineY, box.getX() - 10.0f, lineY, lineY == 62.0f ? 1.2f : 0.5f);
        g.drawLine (box.getRight() + 10.0f, lineY, 1200.0f, lineY, lineY == 62.0f ? 1.2f : 0.5f);
    }
}

void drawMeterWindow (juce::Graphics& g, const Fonts& fonts, bool lit)
{
    // One bezel spans the first two meter boxes plus a 12-pixel margin.
    auto window = toRect (Layout::meters[0].bounds).getUnion (toRect (Layout::meters[1].bounds)).expanded (12.0f);
    juce::Path outline;
    outline.addRoundedRectangle (window, 9.0f);
    drawSoftShadow (g, outline, juce::Colours::black.withAlpha (0.35f), 3.0f, { 0.0f, 2.0f });
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2a2a2a), window.getTopLeft(), Palette::bezel,
                                             window.getBottomLeft(), false));
    g.fillPath (outline);
    g.setColour (juce::Colours::white.withAlpha (0.25f));
    g.drawRoundedRectangle (window.reduced (0.6f), 9.0f, 0.8f);

    // Indexed by meter.meterIndex, which must be 0 or 1.
    const char* channels[] = { "A", "B" };
    for (const auto& meter : Layout::meters)
    {
        const auto face = toRect (meter.bounds);
        g.setColour (juce::Colours::black);
        // A 2-pixel black frame around each face, over the bezel.
        g.fillRect (face.expanded (2.0f));
        drawMeterFace (g, fonts, face, channels[meter.meterIndex], lit);
    }
}

void drawSpringSlot (juce::Graphics& g, const Fonts& fonts)
{
    const auto selector = toRect (Layout::springSelector);
    const auto slot = selector.expanded (6.0f);
    juce::Path outline;
    outline.addRoundedRectangle (slot, 6.0f);
    g.setColour (juce::Colours::white.withAlpha (0.6f));
    // The white outline is drawn 1 pixel low before the bezel fill. The fill covers all of it
    // except a light lip under the slot.
    g.drawRoundedRectangle (slot.translated (0.0f, 1.0f), 6.0f, 1.0f);
    g.setColour (Palette::bezel);
    g.fillPath (outline);

    drawText (g, "SPRING", Fonts::make (fonts.bold, 12.0f, 0.35f), { selector.getCentreX(), selector.getY() - 19.0f }, Palette::ink);
}

// Ticks, numbers and caption around one knob, from its legend.
void drawKnobLegend (juce::Graphics& g, const Fonts& fonts, const Layout::KnobPlacement& knob)
{
    const auto legend = legendFor (knob.parameter);
    // Knobs with fewer than 128 frames are treated as selectors, which get dot marks and the
    // selector radius.
    const bool selector = knob.frames < 128;
    const float radius = selector ? selectorKnobRadius : (legend.large ? largeKnobRadius : knobRadius);
    const juce::Point<float> centre ((float) knob.centreX, (float) knob.centreY);
    const auto numbers = Fonts::make (fonts.semibold, selector ? 9.0f : 9.5f);

    for (const auto& mark : legend.marks)
    {
        const float angle = rotaryAngle (mark.proportion);
        const float tick = mark.major ? 5.0f : 3.0f;
        g.setColour (Palette::ink);
        if (selector)
            g.fillEllipse (juce::Rectangle<float> (2.6f, 2.6f).withCentre (polar (centre, radius + 4.0f, angle)));
        else
            g.drawLine ({ polar (centre, radius + 3.0f, angle), polar (centre, radius + 3.0f + tick, angle) },
                        mark.major ? 1.2f : 0.8f);

        if (mark.text.isNotEmpty())
        {
            const float textWidth = numbers.getStringWidthFloat (mark.text);
            // Labels move outwards by up to half their width minus 5 as the angle nears
            // horizontal. A 20-wide label at three o'clock sits at radius + 18, and one at twelve
            // o'clock at radius + 13.
            const float along = radius + 13.0f + std::abs (std::sin (angle)) * juce::jmax (0.0f, textWidth / 2.0f - 5.0f);
            drawText (g, mark.text, numbers, polar (centre, along, angle), Palette::ink);
        }
    }

    const auto caption = Fonts::make (fonts.bold, 12.0f, 0.3f);
    // Selectors above y 200 have their caption 4 pixels closer to the knob.
    drawText (g, legend.caption, caption, centre.translated (0.0f, radius + (selector && knob.centreY < 200 ? 20.0f : 24.0f)),
              Palette::ink);
}

void drawGroupHeader (juce::Graphics& g, const Fonts& fonts, const juce::String& title, float left, float right, float y)
{
    const auto font = Fonts::make (fonts.bold, 11.0f, 0.35f);
    // The gap in the rule is the title's width plus 10 on each side. The ends drop 6 pixels as
    // brackets.
    const float half = font.getStringWidthFloat (title) / 2.0f + 10.0f;
    const float middle = (left + right) / 2.0f;
    g.setColour (Palette::ink);
    g.drawLine (left, y, middle - half, y, 0.9f);
    g.drawLine (middle + half, y, right, y, 0.9f);
    g.drawLine (left, y, left, y + 6.0f, 0.9f);
    g.drawLine (right, y, right, y + 6.0f, 0.9f);
    drawText (g, title, font, { middle, y }, Palette::ink);
}

void drawSwitchLegends (juce::Graphics& g, const Fonts& fonts)
{
    const auto caption = Fonts::make (fonts.bold, 12.0f, 0.3f);
    const auto small = Fonts::make (fonts.semibold, 9.0f, 0.15f);

    for (const auto& toggle : Layout::toggles)
    {
        const auto box = toRect (toggle.bounds);
        // Only the power, dry-mute and link toggles get lettering; other toggles are skipped.
        switch (toggle.parameter)
        {
            case VEN::paramPower:
                drawText (g, "POWER", caption, { box.getCentreX(), box.getY() - 8.0f }, Palette::ink);
                break;
            case VEN::paramDryMute:
                drawText (g, "DRY MUTE", caption, { box.getCentreX(), box.getY() - 10.0f }, Palette::ink);
                // ON is beside the top of the dry-mute switch and OFF beside its bottom, both to
                // its right.
                drawText (g, "ON", small, { box.getRight() + 7.0f, box.getY() + 9.0f }, Palette::ink);
                drawText (g, "OFF", small, { box.getRight() + 9.0f, box.getBottom() - 9.0f }, Palette::ink);
                break;
            case VEN::paramLink:
                drawText (g, "LINK", small, { box.getCentreX(), box.getBottom() + 8.0f }, Palette::ink);
                break;
            default:
                break;
        }
    }

    // Captioned above, as Power is.
    for (const auto& button : Layout::momentaryButtons)
    {
        const auto box = toRect (button.bounds);
        // Only the knock button gets a caption.
        if (button.parameter == VEN::paramKnock)
            drawText (g, "KNOCK", caption, { box.getCentreX(), box.getY() - 8.0f }, Palette::ink);
    }
}

} // namespace

juce::Image drawPanel (const Fonts& fonts, bool lit)
{
    auto image = makeImage (widthPixels, heightPixels, true);
    // Brushing runs before the Graphics is created, so its BitmapData has been released by the
    // time drawing starts.
    brushAluminium (image);

    juce::Graphics g (image);
    // All drawing below is in base pixels.
    g.addTransform (juce::AffineTransform::scale (2.0f));

    drawRackEars (g);
    drawHeader (g, fonts);
    drawMeterWindow (g, fonts, lit);
    drawSpringSlot (g, fonts);
    drawSwitchLegends (g, fonts);
    for (const auto& knob : Layout::knobs)
        drawKnobLegend (g, fonts, knob);

    // The two brackets span the reverb and tone knob groups at the same height.
    drawGroupHeader (g, fonts, "REVERB", 140.0f, 624.0f, 374.0f);
    drawGroupHeader (g, fonts, "TONE", 656.0f, 1008.0f, 374.0f);

    if (! lit)
    {
        // Covers the full 1280 × 530, including the meter window, which is already drawn unlit.
        g.setColour (juce::Colours::black.withAlpha (0.45f));
        g.fillRect (0.0f, 0.0f, 1280.0f, 530.0f);
    }
    return image;
}

} // namespace VEN::ArtGen
