#include "ProgramRenders.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// `--write-references FILE` renders every case and keeps its windows as the
// reference, `--write-hashes FILE` keeps a hash of each whole render; without
// either, the tests compare against the kept files.
int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;

    if (argc == 3 && juce::String (argv[1]) == "--write-references")
    {
        std::vector<VEN::sound::ReferenceRender> references;
        for (const auto& c : VEN::sound::renderCases())
            references.push_back (VEN::sound::keepWindows (c, VEN::sound::renderProgram (c)));
        return VEN::sound::writeReferences (juce::File (argv[2]), references) ? 0 : 1;
    }

    if (argc == 3 && juce::String (argv[1]) == "--write-hashes")
    {
        VEN::sound::RenderHashes hashes;
        hashes.fingerprint = VEN::sound::arithmeticFingerprint();
        for (const auto& c : VEN::sound::renderCases())
            hashes.hashes.push_back ({ c, VEN::sound::renderHash (VEN::sound::renderProgram (c)) });
        return VEN::sound::writeHashes (juce::File (argv[2]), hashes) ? 0 : 1;
    }

    testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
