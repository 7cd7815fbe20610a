/*
 * Renders the about page into an image drawn at twice its logical size: a radial gradient
 * background, the title and subtitle with a rule under them, a side-view coil spring with end
 * brackets, three lines of description, the three-ring mark with a name beside it, and a footer
 * hint. drawAboutPage scales the Graphics by 2, so every coordinate below is in logical units of
 * half a pixel. drawSpring is a local helper that strokes the coil twice, a shadow first and then
 * the metal over it.
 */
#include "AboutPage.h"

#include "Buttons.h"
#include "Drawing.h"
#include "Palette.h"

namespace VEN::ArtGen
{

namespace
{

    // A coil spring seen from the side, as it hangs in a reverb tank.
    void drawSpring (juce::Graphics& g, float left, float right, float y, float amplitude, int turns)
    {
        const float length = right - left;
        // Pass 0 draws a wider, translucent black stroke shifted 2 units down as a shadow; pass 1
        // draws the thinner grey coil over it.
        for (int pass = 0; pass < 2; ++pass)
        {
            juce::Path coil;
            constexpr int stepsPerTurn = 40;
            // The bound is inclusive so the last point lands exactly on right; with 46 turns that
            // is 1841 points.
            for (int i = 0; i <= turns * stepsPerTurn; ++i)
            {
                const float t = (float) i / (float) (turns * stepsPerTurn);
                const float phase = juce::MathConstants<float>::twoPi * (float) turns * t;
                // x advances evenly along the length and swings sideways by 0.35 × amplitude, so
                // each loop leans; y swings by the full amplitude around the axis.
                const float x = left + length * t + amplitude * 0.35f * std::sin (phase);
                const float yy = y + amplitude * std::cos (phase);
                if (i == 0)
                    coil.startNewSubPath (x, yy);
                else
                    coil.lineTo (x, yy);
            }
            g.setColour (pass == 0 ? juce::Colours::black.withAlpha (0.6f) : juce::Colour (0xff9ea3a8));
            g.strokePath (coil, juce::PathStrokeType (pass == 0 ? 3.2f : 1.6f), pass == 0 ? juce::AffineTransform::translation (0.0f, 2.0f) : juce::AffineTransform());
        }

        // One bracket sits 14 units before the coil's start and one 2 units after its end, each 12
        // wide and 32 tall, centred on y.
        for (float x : { left - 14.0f, right + 2.0f })
        {
            g.setColour (juce::Colour (0xff3a3d40));
            g.fillRoundedRectangle (x, y - 16.0f, 12.0f, 32.0f, 2.0f);
            g.setColour (juce::Colour (0xff6c7075));
            g.drawRoundedRectangle (x, y - 16.0f, 12.0f, 32.0f, 2.0f, 0.8f);
        }
    }

} // namespace

juce::Image drawAboutPage (const Fonts& fonts, int widthPixels, int heightPixels)
{
    auto image = makeImage (widthPixels, heightPixels, true);
    juce::Graphics g (image);
    // Logical sizes are half the pixel sizes; for example, a 1600 × 1000 image gives width 800 and
    // middle 400.
    g.addTransform (juce::AffineTransform::scale (2.0f));
    const float width = (float) widthPixels / 2.0f;
    const float height = (float) heightPixels / 2.0f;
    const float middle = width / 2.0f;

    // The true flag makes this radial: centred at 35% of the height, with its radius set by the
    // distance to the bottom-left corner.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff26282b), middle, height * 0.35f, Palette::aboutBackground,
                                             0.0f, height, true));
    g.fillRect (0.0f, 0.0f, width, height);

    const auto logo = Fonts::make (fonts.black, 110.0f, 0.02f);
    drawText (g, "ZE-RVB", logo, { middle, 120.0f }, juce::Colour (0xfff1ede4));
    drawText (g, "SPRING REVERBERATION UNIT", Fonts::make (fonts.bold, 18.0f, 0.45f), { middle, 190.0f }, Palette::amberLit);

    // The spring spans 660 units centred on the page at y 250, between the rule at 214 and the
    // text starting at 320.
    drawSpring (g, middle - 330.0f, middle + 330.0f, 250.0f, 14.0f, 46);

    const auto body = Fonts::make (fonts.regular, 17.0f);
    const auto light = juce::Colour (0xffc9c5bc);
    const char* lines[] = { "Six spring tanks in seven sizes, captured as impulse responses and played back by convolution.",
                            "Bass cut, pre-delay, decay, three-band tone and a wet/dry mix around the springs.",
                            "Free software under the GNU General Public Licence, version 3 or later." };
    float y = 320.0f;
    // Each line is centred on middle, 28 units below the one before, so the three baselines fall
    // at 320, 348 and 376.
    for (auto* line : lines)
    {
        drawText (g, line, body, { middle, y }, light);
        y += 28.0f;
    }

    // The mark is centred 74 units left of middle, and the name is left-justified in a box
    // starting 52 units left of middle, just to the mark's right.
    drawVennMark (g, { middle - 74.0f, 440.0f }, 12.0f, light, 1.6f);
    g.setColour (light);
    g.setFont (Fonts::make (fonts.bold, 22.0f, 0.32f));
    g.drawText ("VENNFIELD", juce::Rectangle<float> (middle - 52.0f, 427.0f, 200.0f, 28.0f), juce::Justification::centredLeft, false);
    drawText (g, "vennfield.org", Fonts::make (fonts.semibold, 15.0f, 0.1f), { middle, 472.0f }, juce::Colour (0xff8f8b83));
    drawText (g, "Click anywhere to return to the panel", Fonts::make (fonts.regular, 13.0f), { middle, height - 22.0f },
              juce::Colour (0xff6f6c66));

    // The rule under the subtitle is 520 units wide and is drawn last, over everything else.
    g.setColour (Palette::amberLit.withAlpha (0.6f));
    g.drawLine (middle - 260.0f, 214.0f, middle + 260.0f, 214.0f, 0.8f);
    return image;
}

} // namespace VEN::ArtGen
