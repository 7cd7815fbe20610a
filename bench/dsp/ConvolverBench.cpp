// Stereo pair of three-stage convolvers with a 524,288-sample response at
// 48 kHz, sized as the engine sizes them (head = block rounded up to a power
// of two, tail = twice that but at least 8192). Reports the mean cost of a
// host block as a fraction of the block's real-time duration and the worst
// single block, for the tail stage spread over the calls (spread:1)
// and computed in one call through the hooks (spread:0).
#include "BlockBench.h"

#include "fftconvolver/NextPowerOfTwo.h"
#include "fftconvolver/ThreeStageConvolver.h"

using namespace VEN::bench;
using VEN::fftconvolver::ThreeStageConvolver;

namespace
{

// As the engine sizes its convolvers for a host block size.
size_t engineHeadSize (size_t block) { return VEN::fftconvolver::NextPowerOfTwo (block); }
size_t engineTailSize (size_t block) { return std::max<size_t> (2 * engineHeadSize (block), 8192); }

void BM_ThreeStageStereo (benchmark::State& state)
{
    const size_t block = static_cast<size_t> (state.range (0));
    const auto scheduling = state.range (1) != 0 ? ThreeStageConvolver::TailScheduling::Spread
                                                 : ThreeStageConvolver::TailScheduling::AtOnce;
    const size_t head = engineHeadSize (block);
    const size_t tail = engineTailSize (block);
    const auto irLeft = decayingNoise (RESPONSE_LENGTH, 1);
    const auto irRight = decayingNoise (RESPONSE_LENGTH, 2);
    ThreeStageConvolver left, right;
    left.setTailScheduling (scheduling);
    right.setTailScheduling (scheduling);
    left.init (head, tail, irLeft.data(), irLeft.size());
    right.init (head, tail, irRight.data(), irRight.size());

    const auto input = decayingNoise (block * 64, 3);
    std::vector<float> outL (block), outR (block);
    size_t cursor = 0;
    auto runBlock = [&] {
        const float* in = input.data() + (cursor % 64) * block;
        left.process (in, outL.data(), block);
        right.process (in, outR.data(), block);
        ++cursor;
        benchmark::DoNotOptimize (outL[0]);
    };
    // Run every tail stage through a few blocks before measuring.
    for (size_t i = 0; i < 4 * tail / block; ++i)
        runBlock();
    measureBlocks (state, block, runBlock);
}

} // namespace

// Iteration counts cover 24 tail periods of 8192 samples.
BENCHMARK (BM_ThreeStageStereo)
    ->ArgNames ({ "block", "spread" })
    ->Args ({ 64, 0 })
    ->Args ({ 64, 1 })
    ->Iterations (128 * 24)
    ->UseManualTime()
    ->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_ThreeStageStereo)
    ->ArgNames ({ "block", "spread" })
    ->Args ({ 512, 0 })
    ->Args ({ 512, 1 })
    ->Iterations (16 * 24)
    ->UseManualTime()
    ->Unit (benchmark::kMicrosecond);
