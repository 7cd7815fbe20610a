/*
 * Loads four font weights from files in one folder, and builds fonts of a given height and extra
 * kerning from any of them.
 */
#include "ArtFonts.h"

namespace VEN::ArtGen
{

static juce::Typeface::Ptr loadTypeface (const juce::File& file)
{
    juce::MemoryBlock data;
    // A file that cannot be read or is empty yields a null pointer, which Fonts::isComplete
    // reports.
    if (! file.loadFileAsData (data) || data.isEmpty())
        return nullptr;
    return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
}

Fonts Fonts::load (const juce::File& folder)
{
    Fonts fonts;
    // Each weight loads on its own, so a missing file leaves only its member null.
    fonts.regular = loadTypeface (folder.getChildFile ("SourceSansPro-Regular.otf"));
    fonts.semibold = loadTypeface (folder.getChildFile ("SourceSansPro-Semibold.otf"));
    fonts.bold = loadTypeface (folder.getChildFile ("SourceSansPro-Bold.otf"));
    fonts.black = loadTypeface (folder.getChildFile ("SourceSansPro-Black.otf"));
    return fonts;
}

juce::Font Fonts::make (const juce::Typeface::Ptr& typeface, float height, float extraKerning)
{
    juce::Font font (typeface);
    font.setHeight (height);
    font.setExtraKerningFactor (extraKerning);
    return font;
}

} // namespace VEN::ArtGen
