// The embedded pictures and font: names, sizes and frame layouts the
// controls rely on.

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include "ArtworkTable.h"
#include "CommonBinaryData.h"
#include "PluginBinaryData.h"
#include "ZERVBLayout.h"

#include <cstring>

namespace VEN::EditorTest
{
namespace
{

    // Finds an artwork entry's bytes in whichever generated table its table field names: product
    // entries in PluginBinaryData, all others in CommonBinaryData; size receives the byte count.
    const char* lookUp (const VEN::Artwork::Entry& entry, int& size)
    {
        return entry.table == VEN::Artwork::Table::product ? PluginBinaryData::getNamedResource (entry.resourceName, size)
                                                           : CommonBinaryData::getNamedResource (entry.resourceName, size);
    }

    // Decodes every artwork entry, checks its pixel size against the table, and checks that the
    // frames divide the height and the columns divide the width exactly, so each frame is cut out
    // at whole pixels.
    TEST (Resources, EveryPictureIsEmbeddedAtItsPixelSizeWithWholeFrames)
    {
        for (const auto& entry : VEN::Artwork::entries)
        {
            SCOPED_TRACE (entry.resourceName);
            int size = 0;
            const char* data = lookUp (entry, size);
            // An ASSERT inside the loop ends the whole test at the first entry that has no data.
            ASSERT_NE (data, nullptr);

            // A picture that cannot be decoded gives an invalid image of 0 by 0 pixels, which then
            // fails the size checks.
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
        // Lookups are case sensitive and work by generated name only: the original file name, an
        // empty name and an unknown one all miss.
        for (const char* name : { "knobpower_png", "KnobPower.png", "", "Nothing_png" })
        {
            // size starts at 123 so the test can see that a miss writes 0 back rather than leaving
            // it untouched.
            int size = 123;
            EXPECT_EQ (PluginBinaryData::getNamedResource (name, size), nullptr) << name;
            EXPECT_EQ (size, 0) << name;
        }
        int size = 123;
        EXPECT_EQ (PluginBinaryData::getNamedResource (nullptr, size), nullptr);
    }

    // Both tables, with what their header offers, so the checks below run on each.
    struct Table
    {
        // Used only in the trace message.
        const char* name;
        // Number of entries in both the names and the fileNames arrays.
        int size;
        const char** names;
        const char** fileNames;
        // The table's getNamedResource and getNamedResourceOriginalFilename, so one loop can call
        // into either table.
        const char* (*lookUp) (const char*, int&);
        const char* (*fileNameOf) (const char*);
    };

    // One row per generated table; the tests below loop over both.
    const Table tables[] = {
        { "PluginBinaryData", PluginBinaryData::namedResourceListSize, PluginBinaryData::namedResourceList,
          PluginBinaryData::originalFilenames, PluginBinaryData::getNamedResource, PluginBinaryData::getNamedResourceOriginalFilename },
        { "CommonBinaryData", CommonBinaryData::namedResourceListSize, CommonBinaryData::namedResourceList,
          CommonBinaryData::originalFilenames, CommonBinaryData::getNamedResource, CommonBinaryData::getNamedResourceOriginalFilename },
    };

    // The build's files the tables were made from: the drawn artwork, and the
    // label font beside it.
    juce::File sourceFileOf (const char* fileName)
    {
        const auto artwork = juce::File (ZERVB_ARTWORK_DIR).getChildFile (fileName);
        // When the artwork folder has no file of that name, the parent folder's path is returned
        // whether the file exists there or not, and the caller's load then fails with the name in
        // its message.
        return artwork.existsAsFile() ? artwork : juce::File (ZERVB_ARTWORK_DIR).getParentDirectory().getChildFile (fileName);
    }

    // For every entry in both tables, the name must resolve, its original file name must agree
    // with the parallel array, and the bytes must match the source file exactly.
    TEST (Resources, EveryNameGivesTheCompleteBytesOfItsOwnFile)
    {
        for (const auto& table : tables)
            for (int i = 0; i < table.size; ++i)
            {
                SCOPED_TRACE (juce::String (table.name) + "::" + table.names[i]);
                int size = 0;
                const char* data = table.lookUp (table.names[i], size);
                ASSERT_NE (data, nullptr);
                EXPECT_STREQ (table.fileNameOf (table.names[i]), table.fileNames[i]);

                juce::MemoryBlock file;
                ASSERT_TRUE (sourceFileOf (table.fileNames[i]).loadFileAsData (file)) << table.fileNames[i];
                // The sizes are compared first, and by ASSERT, so memcmp never reads beyond the
                // embedded data.
                ASSERT_EQ ((size_t) size, file.getSize());
                EXPECT_EQ (std::memcmp (data, file.getData(), file.getSize()), 0);
            }

        int size = 0;
        // A lookup by name hands back the generated symbol's own pointer and size.
        EXPECT_EQ (PluginBinaryData::getNamedResource ("Background_png", size), PluginBinaryData::Background_png);
        EXPECT_EQ (size, PluginBinaryData::Background_pngSize);
        EXPECT_EQ (CommonBinaryData::getNamedResource ("source_sans_pro_otf", size), CommonBinaryData::source_sans_pro_otf);
        EXPECT_EQ (size, CommonBinaryData::source_sans_pro_otfSize);
    }

    // Over every pair i < j in a table, two names share one pointer exactly when their bytes are
    // equal: identical files are embedded once, and different ones never alias.
    TEST (Resources, EqualContentsShareOneCopy)
    {
        for (const auto& table : tables)
            for (int i = 0; i < table.size; ++i)
                for (int j = i + 1; j < table.size; ++j)
                {
                    int sizeI = 0, sizeJ = 0;
                    const char* a = table.lookUp (table.names[i], sizeI);
                    const char* b = table.lookUp (table.names[j], sizeJ);
                    // The sizes are compared first, so memcmp runs only on two blocks of the same
                    // length.
                    const bool equal = sizeI == sizeJ && std::memcmp (a, b, (size_t) sizeI) == 0;
                    EXPECT_EQ (a == b, equal) << table.names[i] << " and " << table.names[j];
                }
    }

    TEST (Resources, UnknownNamesHaveNoFileName)
    {
        EXPECT_STREQ (PluginBinaryData::getNamedResourceOriginalFilename ("KnobPower_png"), "KnobPower.png");
        EXPECT_EQ (PluginBinaryData::getNamedResourceOriginalFilename ("knobpower_png"), nullptr);
        EXPECT_EQ (PluginBinaryData::getNamedResourceOriginalFilename (""), nullptr);
        EXPECT_EQ (PluginBinaryData::getNamedResourceOriginalFilename (nullptr), nullptr);
    }

    TEST (Resources, VersionFontIsSourceSansProRegular)
    {
        // Loads the font straight from the embedded bytes and reads back its family and style
        // names.
        auto typeface = juce::Typeface::createSystemTypefaceFor (CommonBinaryData::source_sans_pro_otf,
                                                                 (size_t) CommonBinaryData::source_sans_pro_otfSize);
        ASSERT_NE (typeface, nullptr);
        EXPECT_EQ (typeface->getName(), "Source Sans Pro");
        EXPECT_EQ (typeface->getStyle(), "Regular");
    }

    TEST (Resources, EveryControlUsesAPictureWithItsFrameCount)
    {
        namespace Layout = VEN::ZERVBLayout;
        // Gives -1 for a name the artwork table lacks, so a missing picture shows up as a failed
        // comparison.
        auto framesOf = [] (const char* name) {
            const auto* entry = VEN::Artwork::find (name);
            return entry != nullptr ? entry->frames : -1;
        };

        for (const auto& knob : Layout::knobs)
            EXPECT_EQ (framesOf (knob.resourceName), knob.frames) << knob.resourceName;
        for (const auto& toggle : Layout::toggles)
        {
            // Every toggle picture must hold exactly two frames.
            EXPECT_EQ (framesOf (toggle.resourceName), 2) << toggle.resourceName;
            EXPECT_EQ (VEN::Artwork::find (toggle.resourceName)->columns, toggle.columns);
        }
        for (const auto& button : Layout::momentaryButtons)
        {
            // At rest and pushed in, each frame the button's size at 2x.
            const auto* entry = VEN::Artwork::find (button.resourceName);
            ASSERT_NE (entry, nullptr) << button.resourceName;
            EXPECT_EQ (entry->frames, 2);
            // The frame width is the sheet width divided by its columns and must equal the
            // button's layout width times pixelsPerBasePixel; the height divided by its 2 frames
            // is checked the same way.
            EXPECT_EQ (entry->width / entry->columns, button.bounds.width * VEN::Artwork::pixelsPerBasePixel);
            EXPECT_EQ (entry->height / entry->frames, button.bounds.height * VEN::Artwork::pixelsPerBasePixel);
        }
        for (const auto& meter : Layout::meters)
            EXPECT_EQ (framesOf (meter.resourceName), meter.frames);
        // The spring selector's picture must hold as many frames as the Artwork constant says.
        EXPECT_EQ (framesOf (Layout::springSelectorResource), VEN::Artwork::springSelectorFrames);
    }

} // namespace
} // namespace VEN::EditorTest
