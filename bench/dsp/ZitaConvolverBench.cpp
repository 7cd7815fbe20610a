// Debian's zita-convolver on the same stereo response and host blocks, as a
// comparison baseline. It computes its partitions on worker threads and adds
// one block of latency, so its per-call time only counts the calling
// thread's share; all_threads_rt_fraction holds its whole cost.
#include "BlockBench.h"

#include <zita-convolver.h>

#include <pthread.h>

using namespace VEN::bench;

namespace
{

void BM_ZitaStereo(benchmark::State& state)
{
    const size_t block = static_cast<size_t>(state.range(0));
    const auto irLeft = decayingNoise(RESPONSE_LENGTH, 1);
    const auto irRight = decayingNoise(RESPONSE_LENGTH, 2);

    // Left allocated on purpose: once started, this library's clean-up waits
    // for its worker threads, which here never return from waiting for work;
    // the process exit takes them down.
    Convproc& conv = *new Convproc;
    if (conv.configure(2, 2, RESPONSE_LENGTH, static_cast<unsigned>(block), static_cast<unsigned>(block),
                       Convproc::MAXPART, 0.0f) != 0)
    {
        state.SkipWithError("zita-convolver configure failed");
        return;
    }
    conv.impdata_create(0, 0, 1, const_cast<float*>(irLeft.data()), 0, static_cast<int>(irLeft.size()));
    conv.impdata_create(1, 1, 1, const_cast<float*>(irRight.data()), 0, static_cast<int>(irRight.size()));
    if (conv.start_process(0, SCHED_OTHER) != 0)
    {
        state.SkipWithError("zita-convolver start_process failed");
        return;
    }

    const auto input = decayingNoise(block * 64, 3);
    size_t cursor = 0;
    auto runBlock = [&] {
        const float* in = input.data() + (cursor % 64) * block;
        std::copy(in, in + block, conv.inpdata(0));
        std::copy(in, in + block, conv.inpdata(1));
        conv.process(false);
        benchmark::DoNotOptimize(conv.outdata(0)[0]);
        ++cursor;
    };
    for (size_t i = 0; i < 4 * 8192 / block; ++i)
        runBlock();
    // Paced: the workers need real time between periods to do their share.
    measureBlocks(state, block, runBlock, true);
    conv.stop_process();
}

} // namespace

BENCHMARK(BM_ZitaStereo)->ArgName("block")->Arg(64)->Iterations(128 * 24)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ZitaStereo)->ArgName("block")->Arg(512)->Iterations(16 * 24)->UseManualTime()->Unit(benchmark::kMicrosecond);
