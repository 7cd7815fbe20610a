// The tail stage spread over the calls of a tail block must give the
// same output as the synchronous form, bit for bit, while no call does more
// than its share of the block's work plus one slice.
#include "audiofft/AudioFFT.h"
#include "fftconvolver/ThreeStageConvolver.h"
#include "Reference.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using VEN::fftconvolver::ThreeStageConvolver;
using Scheduling = ThreeStageConvolver::TailScheduling;
using namespace VEN::test;

namespace
{

// Bounds the relative error against direct convolution; spread and synchronous outputs are instead
// compared for exact equality.
constexpr double TOLERANCE = 2e-5;

// Head and tail block sizes, passed to init in that order.
struct Sizes
{
    size_t head, tail;
};

// Builds a new convolver on every call, so two runs share no state and differ only in their
// scheduling and arguments.
std::vector<float> run (Scheduling scheduling, Sizes sizes, const std::vector<float>& h, const std::vector<float>& x,
                        const std::vector<size_t>& pattern)
{
    ThreeStageConvolver conv;
    conv.setTailScheduling (scheduling);
    conv.init (sizes.head, sizes.tail, h.data(), h.size());
    return processInChunks (conv, x, pattern, sizes.head);
}

TEST (TailSpread, MatchesSynchronousFormAndDirectConvolution)
{
    // Call-size cycles: single samples, sizes that do not divide a head block, sizes larger than
    // one, the random pattern { 0 }, and a mixed cycle of three sizes.
    const std::vector<std::vector<size_t>> patterns = { { 1 }, { 7 }, { 67 }, { 0 }, { 3 * 64 + 5, 1, 600 } };
    for (Sizes sizes : { Sizes { 64, 1024 }, Sizes { 512, 2048 } })
    {
        const size_t t = sizes.tail;
        const auto x = randomSignal (6 * t + 123, 41);
        // t / 2 stays inside the first tail block, 2t and 2t + 1 sit on either side of a block
        // boundary, and 3t + 77 ends in a partial block. Seeding by length gives each length its
        // own response.
        for (size_t irLen : { t / 2, 2 * t, 2 * t + 1, 3 * t + 77 })
        {
            const auto h = randomResponse (irLen, static_cast<unsigned> (irLen));
            const auto expected = directConvolution (x, h);
            for (const auto& pattern : patterns)
            {
                SCOPED_TRACE ("H " + std::to_string (sizes.head) + ", irLen " + std::to_string (irLen)
                              + ", first call " + std::to_string (pattern[0]));
                const auto spread = run (Scheduling::Spread, sizes, h, x, pattern);
                // Vector equality compares every sample bit for bit, so the spread form may not
                // even reorder floating-point sums.
                EXPECT_EQ (spread, run (Scheduling::AtOnce, sizes, h, x, pattern));
                EXPECT_LT (relativeError (spread, expected), TOLERANCE);
            }
        }
    }
}

TEST (TailSpread, MatchesSynchronousFormAtEngineSizes)
{
    const auto x = randomSignal (5 * 8192 + 99, 42);
    // The response spans more than three tail blocks of 8192, so the tail stage works on several
    // segments.
    const auto h = randomResponse (3 * 8192 + 77, 42);
    for (Sizes sizes : { Sizes { 64, 8192 }, Sizes { 512, 8192 } })
        EXPECT_EQ (run (Scheduling::Spread, sizes, h, x, { 0 }), run (Scheduling::AtOnce, sizes, h, x, { 0 }));
}

// A tail block's work in units: one per multiply-accumulated bin, one
// spectrum's worth of bins per transform step. Per call, the work stays within
// the call's even share of a block's work plus one slice (a head block's
// share, one indivisible transform step, and the rounding of the targets).
struct WorkBound
{
    // segments counts tail segments and bins the bins per spectrum, transformSteps is the step
    // count of one transform, steps the head-sized calls per tail block, and tail the tail block
    // size.
    size_t segments, bins, transformSteps, steps, tail;

    // Counts two transforms per block, each transformSteps steps of bins units. With 10 segments
    // and 1025 bins this is (10 + 2·steps)·1025.
    double blockWork() const { return static_cast<double> ((segments + 2 * transformSteps) * bins); }

    // A call of len samples is allowed blockWork·len/tail plus a slice. Example: head 64 and tail
    // 1024 give steps = 16, so a 64-sample call may do blockWork/16 + blockWork/16 + 1025 + 1
    // units.
    bool holds (uint64_t macBins, uint64_t stepsRun, size_t len) const
    {
        const double work = static_cast<double> (macBins) + static_cast<double> (stepsRun * bins);
        const double share = blockWork() * static_cast<double> (len) / static_cast<double> (tail);
        const double slice = blockWork() / static_cast<double> (steps) + static_cast<double> (bins) + 1.0;
        return work <= share + slice;
    }
};

// Counts the calls whose tail work, measured as the difference of tailWorkCounters before and
// after that call, breaks the bound. A 0 in the pattern draws a size in [1, 3·head] from a
// generator with a fixed seed, so runs repeat exactly.
size_t countCallsOverBound (Scheduling scheduling, Sizes sizes, const WorkBound& bound, const std::vector<float>& h,
                            const std::vector<float>& x, const std::vector<size_t>& pattern)
{
    ThreeStageConvolver conv;
    conv.setTailScheduling (scheduling);
    conv.init (sizes.head, sizes.tail, h.data(), h.size());
    std::vector<float> y (x.size());
    std::mt19937 rng (3);
    std::uniform_int_distribution<size_t> randomSize (1, 3 * sizes.head);
    size_t pos = 0, k = 0, over = 0;
    while (pos < x.size())
    {
        size_t n = pattern[k++ % pattern.size()];
        // The last call is trimmed to the input that is left.
        n = std::min (n == 0 ? randomSize (rng) : n, x.size() - pos);
        const auto before = conv.tailWorkCounters();
        conv.process (x.data() + pos, y.data() + pos, n);
        const auto after = conv.tailWorkCounters();
        if (! bound.holds (after.macBins - before.macBins, after.transformSteps - before.transformSteps, n))
            ++over;
        pos += n;
    }
    return over;
}

TEST (TailSpread, EveryCallStaysWithinItsShareOfTheTailWork)
{
    for (Sizes sizes : { Sizes { 64, 1024 }, Sizes { 512, 4096 } })
    {
        const size_t t = sizes.tail;
        const size_t segments = 10;
        // 2 + segments tail blocks of response, matching the 10 tail segments the bound counts; 5t
        // of input covers several tail blocks.
        const auto h = randomResponse ((2 + segments) * t, 43);
        const auto x = randomSignal (5 * t, 43);
        VEN::audiofft::AudioFFT fft;
        // The bound uses the step count of a 2t-point transform, whose real spectrum has t + 1
        // bins.
        fft.init (2 * t);
        // steps = t / head: 16 for 64/1024 and 8 for 512/4096.
        const WorkBound bound { segments, t + 1, fft.stepCount(), t / sizes.head, t };
        for (const std::vector<size_t>& pattern :
             { std::vector<size_t> { 1 }, { sizes.head }, { sizes.head + 3 }, { 0 }, { 5, sizes.head - 5, 2 * sizes.head } })
        {
            SCOPED_TRACE ("H " + std::to_string (sizes.head) + ", first call " + std::to_string (pattern[0]));
            // Under spread scheduling, not a single call may exceed its share.
            EXPECT_EQ (countCallsOverBound (Scheduling::Spread, sizes, bound, h, x, pattern), 0u);
            // The synchronous form runs a whole block in one call, once per tail block.
            EXPECT_GE (countCallsOverBound (Scheduling::AtOnce, sizes, bound, h, x, pattern), 4u);
        }
    }
}

// Updates and scheduling switches at arbitrary points: the spread form
// completes a block in progress first, so it still follows the synchronous
// form exactly.
TEST (TailSpread, OneShotUpdatesAndSwitchesKeepTheSynchronousOutput)
{
    const Sizes sizes { 64, 1024 };
    const size_t maxLen = 7 * sizes.tail;
    const std::vector<float> silence (maxLen, 0.0f);
    const auto first = randomResponse (maxLen, 44);
    const auto shorter = randomResponse (3 * sizes.tail + 10, 45);
    const auto x = randomSignal (12 * sizes.tail, 46);

    // drive reinitialises with a silent response of maxLen and reseeds its generator. Every
    // convolver therefore sees the same call sizes, and atCall runs before each call's processing.
    auto drive = [&] (ThreeStageConvolver& conv, const std::function<void (size_t)>& atCall) {
        conv.init (sizes.head, sizes.tail, silence.data(), maxLen);
        std::vector<float> y (x.size());
        std::mt19937 rng (5);
        std::uniform_int_distribution<size_t> randomSize (1, 200);
        size_t pos = 0, call = 0;
        while (pos < x.size())
        {
            atCall (call++);
            const size_t n = std::min (randomSize (rng), x.size() - pos);
            conv.process (x.data() + pos, y.data() + pos, n);
            pos += n;
        }
        return y;
    };
    // Loads the full response, then a shorter one, then the full one again, each time with silence
    // as the fallback.
    auto updates = [&] (ThreeStageConvolver& conv, size_t call) {
        if (call == 3)
            conv.update (first.data(), silence.data(), maxLen);
        if (call == 57)
            conv.update (shorter.data(), silence.data(), shorter.size());
        if (call == 101)
            conv.update (first.data(), silence.data(), maxLen);
    };

    ThreeStageConvolver atOnce, spread, switching;
    atOnce.setTailScheduling (Scheduling::AtOnce);
    // The explicitly synchronous convolver gives the reference output.
    const auto expected = drive (atOnce, [&] (size_t call) { updates (atOnce, call); });
    EXPECT_EQ (drive (spread, [&] (size_t call) { updates (spread, call); }), expected);
    EXPECT_EQ (drive (switching,
                      [&] (size_t call) {
                          updates (switching, call);
                          // Every 13th call switches, to AtOnce at multiples of 26 and to Spread
                          // otherwise. So calls 0 and 26 select AtOnce, and calls 13 and 39 select
                          // Spread.
                          if (call % 13 == 0)
                              switching.setTailScheduling (call % 26 == 0 ? Scheduling::AtOnce : Scheduling::Spread);
                      }),
               expected);
}

// Under both schedulings, one convolver updates at once and the other through responseUpdate in
// budgeted steps, one step before each call. Each step must spend between 1 and budget units of
// pendingCost, and both outputs must agree once all stages have turned over.
TEST (TailSpread, SteppedUpdateIsBoundedAndEndsOnTheOneShotResult)
{
    for (Scheduling scheduling : { Scheduling::Spread, Scheduling::AtOnce })
    {
        const Sizes sizes { 64, 1024 };
        const size_t t = sizes.tail;
        const size_t maxLen = 9 * t + 5;
        const auto oldIr = randomResponse (maxLen, 47);
        const auto newIr = randomResponse (maxLen, 48);
        const auto x = randomSignal (20 * t, 49);
        const size_t budget = 3 * t; // a tail segment costs 2T, a head segment 2H

        ThreeStageConvolver oneShot, stepped;
        for (ThreeStageConvolver* conv : { &oneShot, &stepped })
        {
            conv->setTailScheduling (scheduling);
            conv->init (sizes.head, sizes.tail, oldIr.data(), maxLen);
        }
        std::vector<float> y1 (x.size()), y2 (x.size());
        // The update begins at sample 3000; the input of 20t = 20480 samples takes 205 calls.
        const size_t callSize = 100, updateAt = 30;
        size_t finishedAt = 0, steps = 0;
        for (size_t call = 0; call * callSize < x.size(); ++call)
        {
            const size_t pos = call * callSize;
            const size_t n = std::min (callSize, x.size() - pos);
            if (call == updateAt)
            {
                oneShot.update (newIr.data(), oldIr.data(), maxLen);
                // The old response serves as the fallback for both forms.
                stepped.responseUpdate().begin (newIr.data(), oldIr.data(), maxLen);
                EXPECT_TRUE (stepped.responseUpdate().isRunning());
            }
            // Stepping before process means each call runs with that call's step already applied.
            if (stepped.responseUpdate().isRunning())
            {
                const size_t before = stepped.responseUpdate().pendingCost();
                const bool done = stepped.responseUpdate().step (budget);
                ++steps;
                const size_t spent = before - stepped.responseUpdate().pendingCost();
                EXPECT_GT (spent, 0u);
                EXPECT_LE (spent, budget);
                if (done)
                    finishedAt = pos + n;
            }
            oneShot.process (x.data() + pos, y1.data() + pos, n);
            stepped.process (x.data() + pos, y2.data() + pos, n);
        }
        // 16 + 16 head-block segments of 2H = 128 samples and 8 tail segments
        // of 2T = 2048: 24 short ones, then 8 short ones and a tail segment,
        // then one tail segment per step.
        EXPECT_EQ (steps, 9u);
        // Once every stage has turned over with the complete new response,
        // both carry identical state.
        const size_t settled = finishedAt + 4 * t;
        // Keeps the compared range non-empty.
        ASSERT_LT (settled, x.size());
        EXPECT_TRUE (std::equal (y1.begin() + settled, y1.end(), y2.begin() + settled));
        // relativeError gets the same settled offset as the equality check above.
        EXPECT_LT (relativeError (y2, directConvolution (x, newIr), settled), TOLERANCE);
    }
}

} // namespace
