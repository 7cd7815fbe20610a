// Runs the editor tests on a JUCE message thread, with the per-user settings
// folder moved to a fresh temporary folder so that no test can read or
// write the real user's settings.

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

#include "EditorFixture.h"

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);

    const auto configHome = juce::File::createTempFile ("zervb-editor-tests");
    configHome.createDirectory();
    setenv ("XDG_CONFIG_HOME", configHome.getFullPathName().toRawUTF8(), 1);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
        juce::Desktop::getInstance().setGlobalScaleFactor (1.0f);
    }
    configHome.deleteRecursively();
    return result;
}
