#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

// Small drawing helpers shared by the pictures. Everything is drawn in base
// pixels on a graphics context already scaled to the picture's 2x pixels.
namespace VEN::ArtGen
{

// Deterministic noise, so every build draws the same pixels.
class Noise
{
public:
    explicit Noise (uint32_t seed) : state (seed) {}

    // Uniform in [-1, 1).
    float next()
    {
        state = state * 1664525u + 1013904223u;
        return (float) (state >> 8) / (float) (1u << 23) - 1.0f;
    }

private:
    uint32_t state;
};

// A new transparent (or, when opaque, black) image of the given pixel size.
juce::Image makeImage (int width, int height, bool opaque = false);

// Angle of the rotary arc (clockwise from twelve o'clock) at proportion p.
float rotaryAngle (float proportion);

// Point at `radius` from `centre` in the direction of `angle`.
juce::Point<float> polar (juce::Point<float> centre, float radius, float angle);

// Soft shadow under a shape, drawn once into its own layer.
void drawSoftShadow (juce::Graphics& g, const juce::Path& shape, juce::Colour colour, float radius,
                     juce::Point<float> offset);

void drawText (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Point<float> centre,
               juce::Colour colour);

// A slotted screw head seen from the front.
void drawScrew (juce::Graphics& g, juce::Point<float> centre, float radius, float slotAngle);

// Concentric machining rings on a round metal cap.
void drawTurnedCap (juce::Graphics& g, juce::Point<float> centre, float radius);

} // namespace VEN::ArtGen
