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
        std::vector<zervb::sound::ReferenceRender> references;
        for (const auto& c : zervb::sound::renderCases())
            references.push_back (zervb::sound::keepWindows (c, zervb::sound::renderProgram (c)));
        return zervb::sound::writeReferences (juce::File (argv[2]), references) ? 0 : 1;
    }

    if (argc == 3 && juce::String (argv[1]) == "--write-hashes")
    {
        zervb::sound::RenderHashes hashes;
        hashes.fingerprint = zervb::sound::arithmeticFingerprint();
        for (const auto& c : zervb::sound::renderCases())
            hashes.hashes.push_back ({ c, zervb::sound::renderHash (zervb::sound::renderProgram (c)) });
        return zervb::sound::writeHashes (juce::File (argv[2]), hashes) ? 0 : 1;
    }

    testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
