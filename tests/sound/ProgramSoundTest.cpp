// Every factory program sounds as it did before the engine was reshaped for
// memory and speed: renders agree with the kept reference windows within
// 1e-6 of the wet peak; and bit for bit with the kept hashes, so that a
// change meant to keep the arithmetic keeps every bit.

#include "ProgramRenders.h"

#include <gtest/gtest.h>

#include <cmath>

namespace VEN::sound
{
// gtest finds it beside RenderCase.
void PrintTo (const RenderCase& c, std::ostream* out)
{
    *out << "program " << c.program << " at " << c.sampleRate << " Hz, blocks of " << c.blockSize;
}
} // namespace VEN::sound

namespace
{

using namespace VEN::sound;

const std::vector<ReferenceRender>& references()
{
    static const auto kept = [] {
        juce::String error;
        auto r = readReferences (juce::File (ZERVB_SOUND_FIXTURE), error);
        EXPECT_EQ (error, "");
        return r;
    }();
    return kept;
}

const RenderHashes& keptHashes()
{
    static const auto kept = [] {
        juce::String error;
        auto h = readHashes (juce::File (ZERVB_SOUND_HASHES), error);
        EXPECT_EQ (error, "");
        return h;
    }();
    return kept;
}

class ProgramSound : public testing::TestWithParam<RenderCase>
{
};

TEST_P (ProgramSound, RendersAsTheReference)
{
    const auto& c = GetParam();
    const ReferenceRender* reference = nullptr;
    for (const auto& r : references())
        if (r.what.program == c.program && r.what.sampleRate == c.sampleRate && r.what.blockSize == c.blockSize)
            reference = &r;
    ASSERT_NE (reference, nullptr);

    const auto render = renderProgram (c);
    const auto now = keepWindows (c, render);
    ASSERT_EQ (now.length, reference->length);
    ASSERT_EQ (now.windows.size(), reference->windows.size());
    ASSERT_GT (reference->peak, 0.01f);

    double worst = 0.0;
    for (size_t i = 0; i < now.windows.size(); ++i)
        worst = std::max (worst, (double) std::abs (now.windows[i] - reference->windows[i]));
    EXPECT_LE (worst, 1.0e-6 * reference->peak) << "worst difference " << worst / reference->peak << " of the peak";
    EXPECT_NEAR (now.peak, reference->peak, 1.0e-6 * reference->peak);

    // Bit for bit, where the arithmetic is that of the machine that kept the
    // hashes.
    if (keptHashes().fingerprint != arithmeticFingerprint())
        GTEST_SKIP() << "this machine's arithmetic differs from the one that kept the hashes; compared within 1e-6 only";
    const uint64_t* kept = nullptr;
    for (const auto& [what, hash] : keptHashes().hashes)
        if (what.program == c.program && what.sampleRate == c.sampleRate && what.blockSize == c.blockSize)
            kept = &hash;
    ASSERT_NE (kept, nullptr);
    EXPECT_EQ (renderHash (render), *kept) << "the render is no longer bit-identical to the kept one";
}

INSTANTIATE_TEST_SUITE_P (FactoryPrograms, ProgramSound, testing::ValuesIn (renderCases()),
                          [] (const testing::TestParamInfo<RenderCase>& paramInfo) {
                              const auto& c = paramInfo.param;
                              return "program" + std::to_string (c.program) + "_" + std::to_string ((int) c.sampleRate)
                                   + "Hz_" + std::to_string (c.blockSize);
                          });

} // namespace
