// The keeper thread sleeps until it has work: a pool that wants more of its
// store resident, and a tidy request, wake it at once (it otherwise looks
// only once a second).
#include "memory/BackgroundFaultIn.h"
#include "memory/SpectrumPool.h"
#include "memory/WakeSignal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace VEN;
using Clock = std::chrono::steady_clock;

namespace
{
    double millisecondsSince (Clock::time_point start)
    {
        return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
    }
} // namespace

TEST (WakeSignal, PostsWakeTheSleeperAndCollapseIntoOneLook)
{
    fftconvolver::WakeSignal signal;
    signal.post();
    signal.post();
    signal.post();

    auto start = Clock::now();
    signal.wait (5000);
    EXPECT_LT (millisecondsSince (start), 1000.0) << "a pending post ends the wait at once";

    start = Clock::now();
    signal.wait (50);
    EXPECT_GE (millisecondsSince (start), 40.0) << "the three posts were one look, not three";
}

TEST (SpectrumPool, PostsItsKeeperOnlyWhenItWantsMoreResident)
{
    fftconvolver::SpectrumPool pool;
    pool.init (16, 65, 2);
    fftconvolver::WakeSignal keeper;
    pool.wakeOnGrowth (&keeper);
    const auto posted = [&keeper] {
        const auto start = Clock::now();
        keeper.wait (50);
        return millisecondsSince (start) < 40.0;
    };

    auto* first = pool.take(); // the most lent at once grows: 1 + 2 ahead
    EXPECT_EQ (pool.residentWanted(), 3u);
    EXPECT_TRUE (posted());

    pool.giveBack (first);
    first = pool.take(); // lent again, no more than before
    EXPECT_EQ (pool.residentWanted(), 3u);
    EXPECT_FALSE (posted());

    pool.expect (5); // a load is coming
    EXPECT_EQ (pool.residentWanted(), 8u);
    EXPECT_TRUE (posted());

    pool.wakeOnGrowth (nullptr);
    pool.expect (10);
    EXPECT_FALSE (posted()) << "no keeper any more";
    pool.giveBack (first);
}

TEST (BackgroundFaultIn, TidyRequestsAreServedAtOnceAndStopEndsTheSleep)
{
    fftconvolver::SpectrumPool pool;
    pool.init (64, 4097, 1);
    std::atomic<int> tidied { 0 };
    DSP::BackgroundFaultIn keeper;
    keeper.start ({}, { &pool }, [&tidied] { tidied.fetch_add (1); });
    std::this_thread::sleep_for (std::chrono::milliseconds (100)); // asleep by now

    const auto waitFor = [] (auto&& done) {
        const auto start = Clock::now();
        while (! done() && millisecondsSince (start) < 5000.0)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        return millisecondsSince (start);
    };

    keeper.tidySoon();
    EXPECT_LT (waitFor ([&] { return tidied.load() == 1; }), 500.0);

    // A stop cuts the sleep short too.
    const auto start = Clock::now();
    keeper.stop();
    EXPECT_LT (millisecondsSince (start), 500.0);
    EXPECT_EQ (tidied.load(), 1);
}
