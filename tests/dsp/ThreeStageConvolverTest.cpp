#include "fftconvolver/ThreeStageConvolver.h"
#include "fftconvolver/FFTConvolver.h"
#include "Reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

using VEN::fftconvolver::FFTConvolver;
using VEN::fftconvolver::ThreeStageConvolver;
using namespace VEN::test;

namespace
{

constexpr double TOLERANCE = 2e-5;
constexpr size_t H = 16;
constexpr size_t T = 128;

const std::vector<std::vector<size_t>> CALL_PATTERNS = { { 1 }, { 7 }, { H + 3 }, { 0 } /* random */, { T }, { 500 } };

std::string patternName (const std::vector<size_t>& p)
{
    return p[0] == 0 ? "random" : std::to_string (p[0]);
}

// Responses of each length (seeded by length + seed), every call pattern,
// against direct convolution.
void expectDirectConvolution (const std::vector<float>& x, size_t tailSize, std::initializer_list<size_t> lengths,
                              unsigned seed)
{
    for (size_t irLen : lengths)
    {
        const auto h = randomResponse (irLen, static_cast<unsigned> (irLen) + seed);
        const auto expected = directConvolution (x, h);
        for (const auto& pattern : CALL_PATTERNS)
        {
            SCOPED_TRACE ("irLen " + std::to_string (irLen) + ", calls " + patternName (pattern));
            ThreeStageConvolver conv;
            ASSERT_TRUE (conv.init (H, tailSize, h.data(), h.size()));
            EXPECT_LT (relativeError (processInChunks (conv, x, pattern, 150), expected), TOLERANCE);
        }
    }
}

TEST (ThreeStageConvolver, MatchesDirectConvolutionAcrossStageBoundaries)
{
    expectDirectConvolution (randomSignal (2500, 21), T,
                             { size_t { 1 }, H, T - 1, T, T + 1, 2 * T - 1, 2 * T, 2 * T + 1, 3 * T + 5, 7 * T + 100 }, 100);
}

// Where a quarter of the tail block is more than a head block, the head
// section's later part [M, T) runs as a stage of its own in blocks of
// M = T / 4, and where an eighth of that is more than a head block too, the
// head stage's own span [0, M) is split at E = M / 8, blocks of E covering
// [E, M). Responses ending around those boundaries, and updates to a
// response inside the short blocks' span or inside [E, M) after a
// full-length one (what lies beyond falls silent), for a convolver and one
// that follows it, against direct convolution.
TEST (ThreeStageConvolver, EarlyAndLateStagesAcrossTheirBoundaries)
{
    constexpr size_t t = 64 * H, m = t / 4, e = m / 8;
    static_assert (e > H, "the head stage has an early part at these sizes");
    const auto x = randomSignal (3000, 31);
    expectDirectConvolution (x, t,
                             { e - 1, e, e + 1, 2 * e + 5, m - 1, m, m + 1, 2 * m + 5, t - 1, t + 1, 2 * t + 1, 3 * t + 7 },
                             300);

    const size_t maxLen = 3 * t + 11;
    const std::vector<float> zeros (maxLen, 0.0f);
    const auto full = randomResponse (maxLen, 32);
    for (const size_t shortLen : { e - 5, m - 5 })
    {
        SCOPED_TRACE ("update to " + std::to_string (shortLen) + " samples");
        const auto shortIr = randomResponse (shortLen, 33);
        ThreeStageConvolver source, follower;
        source.init (H, t, zeros.data(), maxLen);
        follower.initFollowing (source);
        ASSERT_EQ (source.stages().earlyStart, e);
        ASSERT_EQ (source.stages().lateStart, m);
        source.update (full.data(), zeros.data(), full.size());
        std::vector<float> y (x.size()), z (x.size());
        source.process (x.data(), y.data(), 1000);
        follower.process (x.data(), z.data(), 1000);
        source.update (shortIr.data(), zeros.data(), shortIr.size());
        source.process (x.data() + 1000, y.data() + 1000, x.size() - 1000);
        follower.process (x.data() + 1000, z.data() + 1000, x.size() - 1000);

        std::vector<float> later (x.begin() + 1000, x.end());
        const auto expected = directConvolution (later, shortIr);
        const size_t settled = maxLen + t; // the earlier response's input has rung out
        std::vector<float> heard (y.begin() + 1000, y.end()), heardByFollower (z.begin() + 1000, z.end());
        EXPECT_LT (relativeError (heard, expected, settled), TOLERANCE);
        EXPECT_EQ (heardByFollower, heard);
    }
}

// The engine's sizes: head 64, tail 8192, a response reaching well into the
// tail stage; a single uniformly partitioned convolver is the reference.
TEST (ThreeStageConvolver, MatchesSinglePartitionedConvolverAtEngineSizes)
{
    const auto x = randomSignal (5 * 8192 + 333, 22);
    const auto h = randomResponse (2 * 8192 + 3000, 22);
    FFTConvolver reference;
    reference.init (64, h.data(), h.size());
    std::vector<float> expected (x.size());
    reference.process (x.data(), expected.data(), x.size());

    ThreeStageConvolver conv;
    conv.init (64, 8192, h.data(), h.size());
    const auto y = processInChunks (conv, x, { 0 }, 300);
    EXPECT_LT (relativeError (y, expected), TOLERANCE);
}

TEST (ThreeStageConvolver, BlockSizesAndStages)
{
    const auto h = randomResponse (3 * 8192, 23);
    struct Case
    {
        size_t a, b, irLen, head, tail, early, late;
        bool reachesTailStart, reachesTail;
    };
    const Case cases[] = {
        { 512, 128, 1000, 128, 512, 512, 512, true, false },
        { 100, 5000, 100, 128, 8192, 256, 2048, false, false },
        { 64, 8192, 3 * 8192, 64, 8192, 256, 2048, true, true },
        { 256, 8192, 3 * 8192, 256, 8192, 2048, 2048, true, true },
        { 16, 128, 128, 16, 128, 32, 32, false, false },
        { 16, 128, 129, 16, 128, 32, 32, true, false },
        { 16, 128, 256, 16, 128, 32, 32, true, false },
        { 16, 128, 257, 16, 128, 32, 32, true, true },
    };
    for (const Case& c : cases)
    {
        ThreeStageConvolver conv;
        ASSERT_TRUE (conv.init (c.a, c.b, h.data(), c.irLen));
        EXPECT_EQ (conv.stages().headBlockSize, c.head);
        EXPECT_EQ (conv.stages().tailBlockSize, c.tail);
        EXPECT_EQ (conv.stages().earlyStart, c.early);
        EXPECT_EQ (conv.stages().lateStart, c.late);
        EXPECT_EQ (conv.stages().reachesEarly, c.early < c.late && c.irLen > c.early) << c.irLen;
        EXPECT_EQ (conv.stages().reachesTailStart, c.reachesTailStart) << c.irLen;
        EXPECT_EQ (conv.stages().reachesTail, c.reachesTail) << c.irLen;
    }
}

TEST (ThreeStageConvolver, EmptyAndFailedInitOutputSilence)
{
    const auto x = randomSignal (3000, 24);
    const auto h = randomResponse (1000, 24);
    ThreeStageConvolver noHead, noTail, noResponse;
    EXPECT_FALSE (noHead.init (0, 1024, h.data(), h.size()));
    EXPECT_FALSE (noTail.init (64, 0, h.data(), h.size()));
    EXPECT_TRUE (noResponse.init (64, 1024, h.data(), 0));
    for (ThreeStageConvolver* conv : { &noHead, &noTail, &noResponse })
    {
        std::vector<float> y (x.size(), 9.0f);
        conv->process (x.data(), y.data(), y.size());
        for (float v : y)
            ASSERT_EQ (v, 0.0f);
    }
}

TEST (ThreeStageConvolver, UpdateWithSameResponseContinuesUnchanged)
{
    const auto x = randomSignal (3000, 25);
    const auto h = randomResponse (5 * T + 7, 25);
    ThreeStageConvolver plain, updated;
    plain.init (H, T, h.data(), h.size());
    updated.init (H, T, h.data(), h.size());
    std::vector<float> y1 (x.size()), y2 (x.size());
    plain.process (x.data(), y1.data(), 1001);
    updated.process (x.data(), y2.data(), 1001);
    EXPECT_TRUE (updated.update (h.data(), h.data(), h.size()));
    plain.process (x.data() + 1001, y1.data() + 1001, x.size() - 1001);
    updated.process (x.data() + 1001, y2.data() + 1001, x.size() - 1001);
    EXPECT_EQ (y1, y2);
}

// The engine's way: build for the longest response with zeros, then update.
// Sections the new response does not reach (the tail section's start [T, 2T)
// and the tail stage) are refilled from the fallback with the length
// they had, so after every stage has turned over the output is the
// convolution with the new head spliced onto the fallback's tail. With a
// tail block of 2T the head section's end and the tail section's start
// share the late stage.
TEST (ThreeStageConvolver, UpdateRefillsUnreachedStagesFromFallback)
{
    for (const size_t t : { T, 2 * T, 8 * T })
    {
        const size_t maxLen = 6 * t + 50;
        const std::vector<float> zeros (maxLen, 0.0f);
        const auto x = randomSignal (8 * t + 1000, 26);
        const auto first = randomResponse (maxLen, 260);
        const auto fallback = randomResponse (maxLen, 261);

        struct Case
        {
            std::string name;
            size_t newLen;
            const std::vector<float>* fallbackIr;
        };
        const Case cases[] = { { "within the first 64th of T, live fallback", t / 64 + 1, &fallback },
                               { "within the first eighth of T, live fallback", t / 8 - 3, &fallback },
                               { "shorter than T, silent fallback", t - 20, &zeros },
                               { "shorter than T, live fallback", t - 20, &fallback },
                               { "between T and 2T, live fallback", t + 40, &fallback },
                               { "full length", maxLen, &zeros } };
        for (const Case& c : cases)
        {
            SCOPED_TRACE (c.name + ", tail block " + std::to_string (t));
            const auto newIr = randomResponse (c.newLen, 262);
            std::vector<float> effective (maxLen, 0.0f);
            for (size_t i = 0; i < maxLen; ++i)
            {
                const size_t stageEnd = i < t ? t : (i < 2 * t ? 2 * t : maxLen);
                const bool reached = c.newLen > (stageEnd == t ? 0 : (stageEnd == 2 * t ? t : 2 * t));
                effective[i] = reached ? (i < c.newLen ? newIr[i] : 0.0f) : (*c.fallbackIr)[i];
            }

            ThreeStageConvolver conv;
            conv.init (H, t, zeros.data(), maxLen);
            std::vector<float> y (x.size());
            conv.process (x.data(), y.data(), 700);
            conv.update (first.data(), zeros.data(), maxLen);
            conv.process (x.data() + 700, y.data() + 700, 900);
            conv.update (newIr.data(), c.fallbackIr->data(), c.newLen);
            conv.process (x.data() + 1600, y.data() + 1600, x.size() - 1600);

            // Two tail blocks of delay plus a full ring of the longest stage.
            const size_t settled = 1600 + (2 + 5 + 2) * t;
            EXPECT_LT (relativeError (y, directConvolution (x, effective), settled), TOLERANCE);
        }
    }
}

// The three-stage form, both with the tail stage spread over calls and in one
// call: after the input has been silent for longer than the long response,
// loading it again gives silence.
TEST (ThreeStageConvolver, LongerUpdateDoesNotHearInputFromBeforeAShorterOne)
{
    const auto longIr = randomResponse (40 * T + 17, 40);
    const auto shortIr = randomResponse (T / 2, 41);
    const std::vector<float> fallback (longIr.size(), 0.0f);
    const auto x = randomSignal (50 * T, 42);

    for (auto scheduling : { ThreeStageConvolver::TailScheduling::Spread, ThreeStageConvolver::TailScheduling::AtOnce })
    {
        ThreeStageConvolver conv;
        conv.setTailScheduling (scheduling);
        conv.init (H, T, longIr.data(), longIr.size());
        processInChunks (conv, x, { H });
        conv.update (shortIr.data(), fallback.data(), shortIr.size());
        processInChunks (conv, std::vector<float> (45 * T, 0.0f), { H }); // longer than the long response
        conv.update (longIr.data(), fallback.data(), longIr.size());
        const auto out = processInChunks (conv, std::vector<float> (60 * T, 0.0f), { H });
        double peak = 0.0;
        for (float v : out)
            peak = std::max (peak, (double) std::abs (v));
        EXPECT_EQ (peak, 0.0) << (scheduling == ThreeStageConvolver::TailScheduling::Spread ? "spread" : "hooks");
    }
}

// A follower convolves its own input with its source's response: exactly
// what a convolver holding its own copy of that response gives, through
// updates (at once and step-wise) and both tail schedules. Without spectra
// of its own it cannot be updated itself.
TEST (ThreeStageConvolver, FollowerHearsItsSourcesResponse)
{
    const auto first = randomResponse (9 * T + 5, 50);
    const auto second = randomResponse (5 * T / 2, 51);
    const std::vector<float> fallback (first.size(), 0.0f);
    const auto x = randomSignal (30 * T, 52);
    const auto y = randomSignal (30 * T, 53);

    for (auto scheduling : { ThreeStageConvolver::TailScheduling::Spread, ThreeStageConvolver::TailScheduling::AtOnce })
    {
        ThreeStageConvolver source, follower, alone;
        for (auto* c : { &source, &follower, &alone })
            c->setTailScheduling (scheduling);
        ASSERT_TRUE (source.init (H, T, nullptr, first.size()));
        ASSERT_TRUE (follower.initFollowing (source));
        ASSERT_TRUE (alone.init (H, T, nullptr, first.size()));
        EXPECT_TRUE (follower.isFollowing());
        EXPECT_FALSE (follower.update (first.data(), fallback.data(), first.size()));

        std::vector<float> heard (y.size()), expected (y.size()), ignored (x.size());
        size_t at = 0;
        const auto run = [&] (size_t n) {
            source.process (x.data() + at, ignored.data() + at, n);
            follower.process (y.data() + at, heard.data() + at, n);
            alone.process (y.data() + at, expected.data() + at, n);
            at += n;
        };

        source.update (first.data(), fallback.data(), first.size());
        alone.update (first.data(), fallback.data(), first.size());
        for (int k = 0; k < 40; ++k)
            run (3 * H + 5);

        source.responseUpdate().begin (second.data(), fallback.data(), second.size());
        alone.responseUpdate().begin (second.data(), fallback.data(), second.size());
        while (! source.responseUpdate().step (4 * H) | ! alone.responseUpdate().step (4 * H))
            run (H);
        while (at + 2 * H <= y.size())
            run (2 * H);

        EXPECT_EQ (heard, expected);
        EXPECT_GT (std::abs (heard[at - 1]), 0.0f);
    }
}

// Tail stages that borrow their input history from a shared pool sound
// exactly like ones with histories of their own, hand every spectrum back
// once their input has been silent for longer than the response, and treat
// a block that finds the pool empty as silence.
TEST (ThreeStageConvolver, BorrowedTailHistorySoundsTheSame)
{
    const auto ir = randomResponse (12 * T + 9, 60);
    auto x = randomSignal (40 * T, 61);
    std::fill (x.begin() + 15 * T, x.begin() + 30 * T, 0.0f); // a long silence in the middle

    for (auto scheduling : { ThreeStageConvolver::TailScheduling::Spread, ThreeStageConvolver::TailScheduling::AtOnce })
    {
        VEN::fftconvolver::SpectrumPool pool;
        pool.init (64, T + 1);
        ThreeStageConvolver own, borrowing;
        for (auto* c : { &own, &borrowing })
        {
            c->setTailScheduling (scheduling);
            c->init (H, T, ir.data(), ir.size());
        }
        borrowing.borrowTailInputSpectra (pool);

        const auto expected = processInChunks (own, x, { 0 });
        std::vector<float> heard (x.size());
        size_t inUseDuringSilence = pool.size();
        size_t at = 0;
        for (const auto& chunk : { 15 * T, 15 * T, 10 * T })
        {
            processInChunks (borrowing, std::vector<float> (x.begin() + at, x.begin() + at + chunk), { 0 });
            at += chunk;
            if (at == 30 * T)
                inUseDuringSilence = pool.size() - pool.available();
        }
        EXPECT_EQ (inUseDuringSilence, 0u) << "all spectra back after a silence longer than the response";
        EXPECT_EQ (pool.missCount(), 0u);

        VEN::fftconvolver::SpectrumPool fresh; // outlives the convolver that borrows from it
        fresh.init (64, T + 1);
        ThreeStageConvolver again;
        again.setTailScheduling (scheduling);
        again.init (H, T, ir.data(), ir.size());
        again.borrowTailInputSpectra (fresh);
        EXPECT_EQ (processInChunks (again, x, { 0 }), expected);

        // Borrowing from the start, for a convolver and one that follows it:
        // the same sound, and nothing taken before there is input.
        VEN::fftconvolver::SpectrumPool fromStart;
        fromStart.init (128, T + 1);
        ThreeStageConvolver leader, follower;
        leader.setTailScheduling (scheduling);
        follower.setTailScheduling (scheduling);
        ASSERT_TRUE (leader.init (H, T, ir.data(), ir.size(), &fromStart));
        ASSERT_TRUE (follower.initFollowing (leader, &fromStart));
        EXPECT_EQ (fromStart.available(), fromStart.size());
        EXPECT_EQ (processInChunks (leader, x, { 0 }), expected);
        EXPECT_EQ (processInChunks (follower, x, { 0 }), expected);
        EXPECT_EQ (fromStart.missCount(), 0u);

        VEN::fftconvolver::SpectrumPool tiny;
        tiny.init (2, T + 1);
        ThreeStageConvolver starved;
        starved.setTailScheduling (scheduling);
        starved.init (H, T, ir.data(), ir.size());
        starved.borrowTailInputSpectra (tiny);
        const auto y = processInChunks (starved, x, { 0 });
        EXPECT_GT (tiny.missCount(), 0u);
        EXPECT_TRUE (std::all_of (y.begin(), y.end(), [] (float v) { return std::isfinite (v); }));
    }
}

} // namespace

// An update given a silent span updates each segment only by its deadline.
// Doing no more than what is due before each call, a source and its follower
// (at another phase) must sound exactly like a pair updated at once, for all
// input from the update on, in all output after the silent span; the input
// before it is silence, as it is for a slot the engine reloads.
TEST (ThreeStageConvolver, UpdateByDeadlinesSoundsLikeOneAtOnceAfterTheSilentSpan)
{
    struct Case
    {
        size_t head, silent, sourcePreroll, followerExtra;
    };
    // Silent spans shorter than a tail block, between one and two, longer
    // than two, none; head blocks with a late head stage (8) and without;
    // phases at and around block boundaries.
    const Case cases[] = {
        { 16, 100, 0, 0 },
        { 16, 100, 5, 16 },
        { 16, 150, T - 3, 0 },
        { 16, 150, 3 * T + 17, 40 },
        { 16, 300, 77, 1 },
        { 16, 0, 2 * T, 100 },
        { 64, 100, 33, 64 },
        { 8, 100, 0, 0 },
        { 8, 150, 13, 3 },
        { 8, 300, 120, 9 },
        { 8, 40, 64, 0 },
    };
    const auto oldIr = randomResponse (3 * T + 50, 70);
    const auto newIr = randomResponse (5 * T + 9, 71);
    const std::vector<float> fallback (6 * T, 0.0f);
    const auto x = randomSignal (10 * T, 72);

    for (auto scheduling : { ThreeStageConvolver::TailScheduling::Spread, ThreeStageConvolver::TailScheduling::AtOnce })
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE ("head " + std::to_string (c.head) + ", silent " + std::to_string (c.silent) + ", preroll "
                          + std::to_string (c.sourcePreroll) + "+" + std::to_string (c.followerExtra)
                          + (scheduling == ThreeStageConvolver::TailScheduling::Spread ? ", spread" : ", hooks"));
            ThreeStageConvolver byDeadline, byDeadlineFollower, atOnce, atOnceFollower;
            for (auto* conv : { &byDeadline, &byDeadlineFollower, &atOnce, &atOnceFollower })
                conv->setTailScheduling (scheduling);
            for (auto* source : { &byDeadline, &atOnce })
            {
                ASSERT_TRUE (source->init (c.head, T, nullptr, 6 * T));
                source->update (oldIr.data(), fallback.data(), oldIr.size());
            }
            ASSERT_TRUE (byDeadlineFollower.initFollowing (byDeadline));
            ASSERT_TRUE (atOnceFollower.initFollowing (atOnce));

            std::vector<float> silence (c.sourcePreroll + c.followerExtra, 0.0f), ignored (silence.size());
            for (auto* conv : { &byDeadline, &atOnce })
                conv->process (silence.data(), ignored.data(), c.sourcePreroll);
            for (auto* conv : { &byDeadlineFollower, &atOnceFollower })
                conv->process (silence.data(), ignored.data(), silence.size());

            atOnce.update (newIr.data(), fallback.data(), newIr.size());
            byDeadline.responseUpdate().begin (newIr.data(), fallback.data(), newIr.size(), c.silent);
            if (c.silent > 0)
            {
                EXPECT_LT (byDeadline.responseUpdate().costDueWithin (1), byDeadline.responseUpdate().pendingCost());
            }

            std::vector<float> heard[2], expected[2];
            for (auto* v : { &heard[0], &heard[1], &expected[0], &expected[1] })
                v->assign (x.size(), 0.0f);
            std::mt19937 rng (73);
            for (size_t at = 0; at < x.size();)
            {
                const size_t n = std::min<size_t> (std::uniform_int_distribution<size_t> (1, 2 * c.head + 7) (rng), x.size() - at);
                if (const size_t due = byDeadline.responseUpdate().costDueWithin (n))
                    byDeadline.responseUpdate().step (due);
                byDeadline.process (x.data() + at, heard[0].data() + at, n);
                byDeadlineFollower.process (x.data() + at, heard[1].data() + at, n);
                atOnce.process (x.data() + at, expected[0].data() + at, n);
                atOnceFollower.process (x.data() + at, expected[1].data() + at, n);
                at += n;
            }
            EXPECT_FALSE (byDeadline.responseUpdate().isRunning());

            for (int k = 0; k < 2; ++k)
            {
                const std::vector<float> audible (heard[k].begin() + static_cast<long> (c.silent), heard[k].end());
                const std::vector<float> reference (expected[k].begin() + static_cast<long> (c.silent), expected[k].end());
                EXPECT_EQ (audible, reference) << (k == 0 ? "source" : "follower");
            }
        }
    }
}
