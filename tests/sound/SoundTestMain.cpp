#include "ProgramRenders.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// `--write-references FILE` renders every case and keeps its windows as the
// reference; without it, the tests compare against the kept file.
int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;

    if (argc == 3 && juce::String (argv[1]) == "--write-references")
    {
        std::vector<zervb::sound::ReferenceRender> references;
        for (const auto& c : zervb::sound::renderCases())
            references.push_back (zervb::sound::keepWindows (c, zervb::sound::renderProgram (c)));
        return zervb::sound::writeReferences (juce::File (argv[2]), references) ? 0 : 1;
    }

    testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
