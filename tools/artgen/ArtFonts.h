#pragma once

#include <juce_graphics/juce_graphics.h>

namespace VEN::ArtGen
{

// The typefaces the artwork is printed with, loaded from font files so the
// pictures do not depend on the fonts installed on the build machine.
struct Fonts
{
    juce::Typeface::Ptr regular, semibold, bold, black;

    static Fonts load (const juce::File& folder);
    bool isComplete() const { return regular && semibold && bold && black; }

    static juce::Font make (const juce::Typeface::Ptr& typeface, float height, float extraKerning = 0.0f);
};

} // namespace VEN::ArtGen
