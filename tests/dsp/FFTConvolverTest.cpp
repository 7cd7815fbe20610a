#include "fftconvolver/FFTConvolver.h"
#include "Reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

using VEN::fftconvolver::FFTConvolver;
using namespace VEN::test;

namespace
{

// Segment products of a float FFT convolution stay well inside this, relative
// to the output's RMS level; a wrong segment or a misplaced block is orders
// of magnitude larger.
constexpr double TOLERANCE = 2e-5;

const std::vector<std::vector<size_t>> CALL_PATTERNS = { { 1 }, { 7 }, { 0 } /* random */, { 1024 } };

std::string patternName (const std::vector<size_t>& p)
{
    return p[0] == 0 ? "random" : std::to_string (p[0]);
}

TEST (FFTConvolver, MatchesDirectConvolutionAroundSegmentBoundaries)
{
    const auto x = randomSignal (3000, 1);
    for (size_t requested : { 64u, 100u })
    {
        const size_t b = requested == 64 ? 64 : 128;
        for (size_t irLen : { size_t { 1 }, b - 1, b, b + 1, 2 * b, 2 * b + 1, 5 * b + 17, size_t { 1000 } })
        {
            const auto h = randomResponse (irLen, static_cast<unsigned> (irLen));
            const auto expected = directConvolution (x, h);
            auto patterns = CALL_PATTERNS;
            patterns.push_back ({ b + 3 });
            for (const auto& pattern : patterns)
            {
                SCOPED_TRACE ("B " + std::to_string (b) + ", irLen " + std::to_string (irLen) + ", calls "
                              + patternName (pattern));
                FFTConvolver conv;
                ASSERT_TRUE (conv.init (requested, h.data(), h.size()));
                const auto y = processInChunks (conv, x, pattern);
                EXPECT_LT (relativeError (y, expected), TOLERANCE);
            }
        }
    }
}

TEST (FFTConvolver, BlockSizeAndSegmentCount)
{
    struct Case
    {
        size_t requested, irLen, block, segments;
    };
    // clang-format off
    const Case cases[] = { { 1, 5, 1, 5 },       { 3, 9, 4, 3 },       { 64, 64, 64, 1 },   { 64, 65, 64, 2 },
                           { 100, 384, 128, 3 }, { 100, 385, 128, 4 }, { 256, 1000, 256, 4 } };
    // clang-format on
    for (const Case& c : cases)
    {
        const std::vector<float> h (c.irLen, 0.5f);
        FFTConvolver conv;
        ASSERT_TRUE (conv.init (c.requested, h.data(), h.size()));
        EXPECT_EQ (conv.getBlockSize(), c.block) << c.requested;
        EXPECT_EQ (conv.getSegmentCount(), c.segments) << c.irLen;
    }
}

TEST (FFTConvolver, ZeroLatencyForDelayedImpulses)
{
    const auto x = randomSignal (700, 3);
    for (size_t delay : { 0u, 1u, 63u, 64u, 200u })
    {
        std::vector<float> h (delay + 1, 0.0f);
        h[delay] = 1.0f;
        for (const auto& pattern : CALL_PATTERNS)
        {
            FFTConvolver conv;
            conv.init (64, h.data(), h.size());
            const auto y = processInChunks (conv, x, pattern);
            for (size_t t = 0; t < x.size(); ++t)
                ASSERT_NEAR (y[t], t >= delay ? x[t - delay] : 0.0f, 1e-6) << "delay " << delay << ", t " << t;
        }
    }
}

TEST (FFTConvolver, EmptyFailedAndResetConvolversOutputSilence)
{
    const auto x = randomSignal (300, 4);
    const auto h = randomResponse (100, 4);

    FFTConvolver noBlock;
    EXPECT_FALSE (noBlock.init (0, h.data(), h.size()));
    FFTConvolver noResponse;
    EXPECT_TRUE (noResponse.init (64, h.data(), 0));
    FFTConvolver wasReset;
    wasReset.init (64, h.data(), h.size());
    std::vector<float> scratch (x.size());
    wasReset.process (x.data(), scratch.data(), x.size());
    wasReset.reset();
    FFTConvolver trailingZeros;
    const std::vector<float> zeros (1000, 0.0f);
    trailingZeros.init (256, zeros.data(), zeros.size());
    EXPECT_EQ (trailingZeros.getSegmentCount(), 4u);

    for (FFTConvolver* conv : { &noBlock, &noResponse, &wasReset, &trailingZeros })
    {
        std::vector<float> y (x.size(), 9.0f);
        conv->process (x.data(), y.data(), y.size());
        for (float v : y)
            ASSERT_EQ (v, 0.0f);
    }
}

TEST (FFTConvolver, ZeroLengthCallChangesNothing)
{
    const auto x = randomSignal (500, 5);
    const auto h = randomResponse (300, 5);
    FFTConvolver a, b;
    a.init (64, h.data(), h.size());
    b.init (64, h.data(), h.size());
    std::vector<float> ya (x.size()), yb (x.size());
    a.process (x.data(), ya.data(), 37);
    b.process (x.data(), yb.data(), 37);
    b.process (x.data() + 37, yb.data() + 37, 0);
    a.process (x.data() + 37, ya.data() + 37, x.size() - 37);
    b.process (x.data() + 37, yb.data() + 37, x.size() - 37);
    EXPECT_EQ (ya, yb);
}

TEST (FFTConvolver, ProcessesInPlace)
{
    const auto x = randomSignal (900, 6);
    const auto h = randomResponse (333, 6);
    FFTConvolver a, b;
    a.init (64, h.data(), h.size());
    b.init (64, h.data(), h.size());
    std::vector<float> expected (x.size());
    std::vector<float> y = x;
    size_t pos = 0;
    for (size_t n : { 5u, 64u, 100u, 1u, 300u, 430u })
    {
        a.process (x.data() + pos, expected.data() + pos, n);
        b.process (y.data() + pos, y.data() + pos, n);
        pos += n;
    }
    EXPECT_EQ (y, expected);
}

TEST (FFTConvolver, UpdateWithSameResponseContinuesUnchanged)
{
    const auto x = randomSignal (2000, 7);
    const auto h = randomResponse (500, 7);
    FFTConvolver plain, updated;
    plain.init (64, h.data(), h.size());
    updated.init (64, h.data(), h.size());
    std::vector<float> y1 (x.size()), y2 (x.size());
    plain.process (x.data(), y1.data(), 777);
    updated.process (x.data(), y2.data(), 777); // mid-block
    EXPECT_TRUE (updated.update (h.data(), h.size()));
    plain.process (x.data() + 777, y1.data() + 777, x.size() - 777);
    updated.process (x.data() + 777, y2.data() + 777, x.size() - 777);
    EXPECT_EQ (y1, y2);
}

// At a block boundary the new response drives every product computed from
// then on, while the overlap carried from the previous block still holds the
// old response: in the first block after the update, a term h[k] x[t - k]
// uses the new response exactly when input block plus segment index equals
// the output block.
TEST (FFTConvolver, UpdateAtBlockBoundaryFollowsTheOverlapRule)
{
    const size_t b = 64;
    const auto x = randomSignal (1600, 8);
    const auto oldIr = randomResponse (300, 80);
    const auto newIr = randomResponse (300, 81);
    const size_t updateBlock = 10;

    FFTConvolver conv;
    conv.init (b, oldIr.data(), oldIr.size());
    std::vector<float> y (x.size());
    conv.process (x.data(), y.data(), updateBlock * b);
    conv.update (newIr.data(), newIr.size());
    conv.process (x.data() + updateBlock * b, y.data() + updateBlock * b, x.size() - updateBlock * b);

    std::vector<double> expected (x.size());
    for (size_t t = 0; t < x.size(); ++t)
    {
        double acc = 0.0;
        for (size_t k = 0; k <= t && k < oldIr.size(); ++k)
        {
            const size_t outBlock = t / b;
            bool useNew = outBlock > updateBlock;
            if (outBlock == updateBlock)
                useNew = (t - k) / b + k / b == outBlock;
            acc += static_cast<double> (useNew ? newIr[k] : oldIr[k]) * x[t - k];
        }
        expected[t] = acc;
    }
    EXPECT_LT (relativeError (y, expected), TOLERANCE);
}

// A shorter response lowers the segment count, wherever the ring of past
// input stands: from the block after the update on (the last block's overlap
// was made with the old response) the output is the past and new input
// convolved with the short response. (The ring used to be turned by the
// segment count, and lost past blocks until it had come round: in the
// engine, a spring loaded with a shorter decay cut the reverb of whatever
// was played in the next seconds after a fraction of a second.)
TEST (FFTConvolver, UpdateToShorterResponseIsTheShortConvolutionFromTheNextBlock)
{
    const size_t b = 64;
    const auto x = randomSignal (4000, 9);
    const auto longIr = randomResponse (10 * b, 90);
    const auto shortIr = randomResponse (3 * b + 5, 91); // 4 segments
    const size_t newCount = 4;

    for (size_t updateBlock : { 3u, 12u, 17u })
    {
        FFTConvolver conv;
        conv.init (b, longIr.data(), longIr.size());
        std::vector<float> y (x.size());
        conv.process (x.data(), y.data(), updateBlock * b);
        ASSERT_TRUE (conv.update (shortIr.data(), shortIr.size()));
        EXPECT_EQ (conv.getSegmentCount(), newCount);
        conv.process (x.data() + updateBlock * b, y.data() + updateBlock * b, x.size() - updateBlock * b);

        const size_t settled = (updateBlock + 1) * b;
        const auto expected = directConvolution (x, shortIr);
        SCOPED_TRACE ("update at block " + std::to_string (updateBlock));
        EXPECT_LT (relativeError (y, expected, settled), TOLERANCE);
        EXPECT_GT (relativeError (y, expected, updateBlock * b), 10 * TOLERANCE); // not instantaneous
    }
}

TEST (FFTConvolver, UpdateRejectsWhatDoesNotFit)
{
    const auto h = randomResponse (200, 10);
    FFTConvolver empty;
    EXPECT_FALSE (empty.update (h.data(), h.size()));

    FFTConvolver conv;
    conv.init (64, h.data(), 128);
    EXPECT_FALSE (conv.update (h.data(), h.size())); // needs 4 segments, has 2
    EXPECT_EQ (conv.getSegmentCount(), 2u);
}

// Input taken while a longer response was loaded stays in ring slots that a
// shorter response does not reach; once the input has been silent for longer
// than any response, an update back to the longer one must give silence, not
// convolve that old input again.
TEST (FFTConvolver, LongerUpdateDoesNotHearInputFromBeforeAShorterOne)
{
    const size_t b = 64;
    const auto longIr = randomResponse (20 * b, 30);
    const auto shortIr = randomResponse (3 * b, 31);
    const auto x = randomSignal (30 * b, 32);
    const std::vector<float> zeros (40 * b, 0.0f);

    for (size_t call : { b, size_t { 7 } })
    {
        FFTConvolver conv;
        conv.init (b, longIr.data(), longIr.size());
        std::vector<float> y (zeros.size());
        processInChunks (conv, x, { call });
        conv.update (shortIr.data(), shortIr.size());
        // Longer than the long response: input older than this is silence.
        processInChunks (conv, std::vector<float> (25 * b, 0.0f), { call });
        conv.update (longIr.data(), longIr.size());
        const auto out = processInChunks (conv, zeros, { call });
        double peak = 0.0;
        for (float v : out)
            peak = std::max (peak, (double) std::abs (v));
        EXPECT_EQ (peak, 0.0) << "calls of " << call;
    }
}

// Spectra kept in one store (small ones on the heap, large ones mapped) start
// zeroed, each array on its own 64-byte boundary, none overlapping another,
// and a buffer that views them neither clears nor frees them.
TEST (SpectrumStore, SpectraAreZeroedAlignedAndApart)
{
    for (size_t bins : { size_t { 65 }, size_t { 8193 } })
    {
        for (size_t count : { size_t { 3 }, size_t { 70 } })
        {
            SCOPED_TRACE (bins * count);
            VEN::fftconvolver::SpectrumStore store;
            store.init (count, bins);
            ASSERT_EQ (store.size(), count);
            for (size_t i = 0; i < count; ++i)
            {
                auto& s = store[i];
                ASSERT_EQ (s.size, bins);
                for (float* array : { s.re.get(), s.im.get() })
                {
                    EXPECT_EQ (reinterpret_cast<uintptr_t> (array) % 64, 0u);
                    EXPECT_TRUE (std::all_of (array, array + bins, [] (float v) { return v == 0.0f; }));
                }
                std::fill (s.re.get(), s.re.get() + bins, float (i + 1));
                std::fill (s.im.get(), s.im.get() + bins, -float (i + 1));
            }
            for (size_t i = 0; i < count; ++i)
            {
                EXPECT_EQ (store[i].re[bins - 1], float (i + 1));
                EXPECT_EQ (store[i].im[0], -float (i + 1));
            }
        }
    }

    VEN::fftconvolver::Buffer<float> large (size_t { 1 } << 20);
    EXPECT_TRUE (std::all_of (large.get(), large.get() + large.size(), [] (float v) { return v == 0.0f; }));
    std::fill (large.get(), large.get() + large.size(), 1.0f);
    large.resize (large.size());
    EXPECT_TRUE (std::all_of (large.get(), large.get() + large.size(), [] (float v) { return v == 0.0f; }))
        << "resizing to the same length clears";
}

} // namespace
