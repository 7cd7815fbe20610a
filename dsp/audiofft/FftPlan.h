// Precomputed description of one real transform length, shared by the
// instruction-set variants of the transform kernels.
#pragma once

#include <cstddef>

namespace audiofft::detail
{

// One pass of the self-sorting (Stockham) complex transform.
struct FftPass
{
    size_t length;   // sub-transform length L this pass splits (4 or 2 per butterfly)
    size_t stride;   // number of interleaved sub-transforms, L * stride = complex length
    const double* twiddles; // radix 4: w^p, w^2p, w^3p for p < L/4, each as re[] then im[]
};

struct FftPlan
{
    size_t complexLength = 0;      // n = N / 2
    const FftPass* passes = nullptr;
    size_t passCount = 0;
    const double* realTwiddleRe = nullptr; // e^(-2 pi i k / N), k <= n / 2
    const double* realTwiddleIm = nullptr;
    double* re[2] = {nullptr, nullptr};    // ping-pong work arrays of n doubles
    double* im[2] = {nullptr, nullptr};
};

using RealForwardFn = void (*)(const FftPlan&, const float* data, float* re, float* im);
using RealInverseFn = void (*)(const FftPlan&, float* data, const float* re, const float* im);

struct FftKernels
{
    RealForwardFn forward;
    RealInverseFn inverse;
};

const FftKernels& baselineFftKernels();
// Only built on x86-64; call only when the processor has AVX2 and FMA.
const FftKernels* avx2FftKernels();
// The fastest variant this processor runs.
const FftKernels& selectedFftKernels();

} // namespace audiofft::detail
