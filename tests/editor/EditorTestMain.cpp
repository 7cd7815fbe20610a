// Runs the editor tests on a JUCE message thread, with the home folder (and
// with it the per-user settings folder, ~/.config on Linux) moved to a fresh
// temporary folder, so that no test can read or write the real user's
// settings.

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

#include "BareXServer.h"

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);

    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("zervb-editor-tests", {}, false);
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    int result = 0;
    {
        const VEN::EditorTest::WindowManagerAtoms atoms;
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
        juce::Desktop::getInstance().setGlobalScaleFactor (1.0f);
    }
    home.deleteRecursively();
    return result;
}
