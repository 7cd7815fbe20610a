// Precomputed description of one real transform length, shared by the
// instruction-set variants of the transform kernels.
#pragma once

#include <cstddef>

namespace VEN::audiofft
{

// What the transforms compute in between the float samples and bins. Single
// precision keeps a convolver's output within a few parts in 10^7 of its
// peak, and runs twice as many values per vector instruction as double.
using FftReal = float;

} // namespace VEN::audiofft

namespace VEN::audiofft::detail
{

// The work arrays skip one cache line after every 4 KiB of data. Butterfly
// operands sit a power of two apart, and without the gap they would all map
// to the same few cache sets and evict each other.
constexpr size_t PADDED_RUN = 4096 / sizeof (FftReal); // values between gaps
constexpr size_t PADDED_GAP = 64 / sizeof (FftReal);   // values per gap

// Shorter transforms fit the cache without gaps and skip them. The passes
// rely on a padded array's quarters being whole runs apart.
constexpr size_t PADDED_MIN_LENGTH = 4 * PADDED_RUN;

constexpr size_t gapFor (size_t n) { return n >= PADDED_MIN_LENGTH ? PADDED_GAP : 0; }
constexpr size_t paddedLength (size_t n) { return n == 0 ? 0 : n + ((n - 1) / PADDED_RUN) * gapFor (n); }

// One pass of the self-sorting (Stockham) complex transform.
struct FftPass
{
    size_t length;           // sub-transform length L this pass splits (4 or 2 per butterfly)
    size_t stride;           // number of interleaved sub-transforms, L * stride = complex length
    const FftReal* twiddles; // radix 4: six tables (re, im of w^p, w^2p, w^3p), p < L/4,
                             // each L/4 + PADDED_GAP long
};

struct FftPlan
{
    size_t complexLength = 0; // n = N / 2
    size_t gap = 0;           // gapFor(n)
    const FftPass* passes = nullptr;
    size_t fullPasses = 0;                  // radix-4 passes run as passes of their own
    size_t deferredHalf = 0;                // n/2 when a last radix-2 pass is folded into
                                            // the final step, else 0
    const FftReal* realTwiddleRe = nullptr; // e^(-2 pi i k / N), k <= n / 2
    const FftReal* realTwiddleIm = nullptr;
    FftReal* re[2] = { nullptr, nullptr }; // ping-pong work arrays, padded layout
    FftReal* im[2] = { nullptr, nullptr };
};

using RealForwardFn = void (*) (const FftPlan&, const float* data, float* re, float* im);
using RealInverseFn = void (*) (const FftPlan&, float* data, const float* re, const float* im);
using RealForwardStepFn = void (*) (const FftPlan&, size_t step, const float* data, float* re, float* im);
using RealInverseStepFn = void (*) (const FftPlan&, size_t step, float* data, const float* re, const float* im);

// A transform runs as fullPasses + 2 steps: load, the passes, store. The
// whole-transform functions run the same steps in one call.
struct FftKernels
{
    RealForwardFn forward;
    RealInverseFn inverse;
    RealForwardStepFn forwardStep;
    RealInverseStepFn inverseStep;
};

const FftKernels& baselineFftKernels();
// Only built on x86-64; call only when the processor has AVX2 and FMA.
const FftKernels* avx2FftKernels();
// The fastest variant this processor runs.
const FftKernels& selectedFftKernels();

} // namespace VEN::audiofft::detail
