// Where "Open Manual..." looks for the manual installed with each format.

#include <gtest/gtest.h>

#include "ManualLocation.h"

namespace VEN::EditorTest
{
namespace
{

    TEST (ManualLocation, FoundBesideEveryInstalledFormat)
    {
        // Each case pairs an installed binary with the manual expected for it, both relative to a
        // fresh root. Between them they cover a bundle's Resources folder, the bundle folder
        // itself, a prefix's share/doc tree for a binary in bin, and the folder holding a built
        // executable.
        struct Case
        {
            const char* binary; // relative to the install root
            const char* manual;
        };
        const Case cases[] = {
            { "lib/vst3/ZE-RVB.vst3/Contents/x86_64-linux/ZE-RVB.so", "lib/vst3/ZE-RVB.vst3/Contents/Resources/ZE-RVB-Manual.html" },
            { "lib/lv2/ZE-RVB.lv2/libZE-RVB.so", "lib/lv2/ZE-RVB.lv2/ZE-RVB-Manual.html" },
            { "bin/ZE-RVB", "share/doc/ze-rvb/ZE-RVB-Manual.html" },
            { "build/Standalone/ZE-RVB", "build/Standalone/ZE-RVB-Manual.html" },
        };

        for (const auto& c : cases)
        {
            juce::TemporaryFile root;
            const auto rootFolder = root.getFile();
            // TemporaryFile only supplies an unused path. It is made into a directory here and
            // removed with deleteRecursively at the end, so each case starts empty.
            rootFolder.createDirectory();
            const auto manual = rootFolder.getChildFile (c.manual);
            // Only the manual is created; the binary never exists. The lookup must therefore work
            // from the binary's path alone.
            manual.create();

            EXPECT_EQ (VEN::ManualLocation::findInstalledManual (rootFolder.getChildFile (c.binary)), manual) << c.binary;
            manual.deleteFile();
            // Once the manual is gone, the result must not name an existing file, so a missing
            // manual never matches something else.
            EXPECT_FALSE (VEN::ManualLocation::findInstalledManual (rootFolder.getChildFile (c.binary)).exists()) << c.binary;
            rootFolder.deleteRecursively();
        }
    }

    TEST (ManualLocation, OnlineFallbackNamesTheProduct)
    {
        EXPECT_EQ (VEN::ManualLocation::onlineManual().toString (false), "https://vennfield.org/manuals/ZE-RVB_Manual.pdf");
    }

} // namespace
} // namespace VEN::EditorTest
