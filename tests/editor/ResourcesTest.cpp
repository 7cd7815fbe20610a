// The embedded pictures and font: names, sizes and frame layouts the
// controls rely on.

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include "ArtworkTable.h"
#include "CommonBinaryData.h"
#include "PluginBinaryData.h"
#include "ZERVBLayout.h"

namespace EditorTest
{
namespace
{

const char* lookUp (const VEN::Artwork::Entry& entry, int& size)
{
    return entry.table == VEN::Artwork::Table::product ? PluginBinaryData::getNamedResource (entry.resourceName, size)
                                                       : CommonBinaryData::getNamedResource (entry.resourceName, size);
}

TEST (Resources, EveryPictureIsEmbeddedAtItsPixelSizeWithWholeFrames)
{
    for (const auto& entry : VEN::Artwork::entries)
    {
        SCOPED_TRACE (entry.resourceName);
        int size = 0;
        const char* data = lookUp (entry, size);
        ASSERT_NE (data, nullptr);

        const auto image = juce::ImageFileFormat::loadFrom (data, (size_t) size);
        EXPECT_EQ (image.getWidth(), entry.width);
        EXPECT_EQ (image.getHeight(), entry.height);
        EXPECT_EQ (entry.height % entry.frames, 0);
        EXPECT_EQ (entry.width % entry.columns, 0);
    }
}

TEST (Resources, TablesListTheirEntriesWithTheirFileNames)
{
    bool found = false;
    for (int i = 0; i < PluginBinaryData::namedResourceListSize; ++i)
        if (juce::String (PluginBinaryData::namedResourceList[i]) == "KnobPower_png")
            found = juce::String (PluginBinaryData::originalFilenames[i]) == "KnobPower.png";
    EXPECT_TRUE (found);
}

TEST (Resources, UnknownOrMiscasedNamesGiveNothing)
{
    for (const char* name : { "knobpower_png", "KnobPower.png", "", "Nothing_png" })
    {
        int size = 123;
        EXPECT_EQ (PluginBinaryData::getNamedResource (name, size), nullptr) << name;
        EXPECT_EQ (size, 0) << name;
    }
    int size = 123;
    EXPECT_EQ (PluginBinaryData::getNamedResource (nullptr, size), nullptr);
}

TEST (Resources, VersionFontIsSourceSansProRegular)
{
    auto typeface = juce::Typeface::createSystemTypefaceFor (CommonBinaryData::source_sans_pro_otf,
                                                             (size_t) CommonBinaryData::source_sans_pro_otfSize);
    ASSERT_NE (typeface, nullptr);
    EXPECT_EQ (typeface->getName(), "Source Sans Pro");
    EXPECT_EQ (typeface->getStyle(), "Regular");
}

TEST (Resources, EveryControlUsesAPictureWithItsFrameCount)
{
    namespace Layout = VEN::ZERVBLayout;
    auto framesOf = [] (const char* name) {
        const auto* entry = VEN::Artwork::find (name);
        return entry != nullptr ? entry->frames : -1;
    };

    for (const auto& knob : Layout::knobs)
        EXPECT_EQ (framesOf (knob.resourceName), knob.frames) << knob.resourceName;
    for (const auto& toggle : Layout::toggles)
    {
        EXPECT_EQ (framesOf (toggle.resourceName), 2) << toggle.resourceName;
        EXPECT_EQ (VEN::Artwork::find (toggle.resourceName)->columns, toggle.columns);
    }
    for (const auto& meter : Layout::meters)
        EXPECT_EQ (framesOf (meter.resourceName), meter.frames);
    EXPECT_EQ (framesOf (Layout::springSelectorResource), VEN::Artwork::springSelectorFrames);
}

} // namespace
} // namespace EditorTest
