#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

#include "FilmStrip.h"

namespace VEN
{

// A passive level display: the editor's timer hands it the engine's reading
// and it keeps the value, clamped to [0, 1], for drawing.
class Meter : public juce::Component
{
public:
    Meter();
    ~Meter() override;

    // Repaints only when the reading moved; out-of-range readings are
    // compared unclamped, so a stuck overload keeps repainting.
    virtual void setValue (double newValue);
    double getValue() const noexcept { return value; }

    std::function<juce::String (double)> textFromValue;
    juce::Label* label = nullptr; // optional read-out, not owned

protected:
    double value = 0.0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Meter)
};

// A needle (or bar) drawn from a filmstrip: frame 0 at rest.
class ImageMeter : public Meter
{
public:
    ImageMeter (const juce::String& resourceName, int frameCount, juce::Rectangle<int> bounds);
    ~ImageMeter() override;

    bool inverted = false;

    int getFrameIndex() const;
    void paint (juce::Graphics& g) override;

private:
    FilmStrip::Strip strip;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImageMeter)
};

} // namespace VEN
