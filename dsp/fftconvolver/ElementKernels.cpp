#include "fftconvolver/ElementKernels.h"

#include <cstddef>

// The loops are plain element-wise code; on x86-64 the compiler also builds
// an AVX2 copy of each (without fused multiply-add, so both copies round
// identically) and the loader picks the one the processor runs. Under
// ThreadSanitizer the loader's choice runs before the sanitizer is ready and
// crashes the program, so that build keeps the plain loops.
#if defined(__x86_64__) && defined(__GNUC__) && ! defined(__clang__) && ! defined(__SANITIZE_THREAD__)
#define ZERVB_ELEMENT_LOOP __attribute__ ((target_clones ("avx2", "default")))
#else
#define ZERVB_ELEMENT_LOOP
#endif

namespace VEN::fftconvolver
{

ZERVB_ELEMENT_LOOP void Sum (float* __restrict result, const float* __restrict a, const float* __restrict b, size_t len)
{
    for (size_t i = 0; i < len; ++i)
        result[i] = a[i] + b[i];
}

ZERVB_ELEMENT_LOOP void ComplexMultiplyAccumulate (float* __restrict re, float* __restrict im, const float* __restrict reA,
                                                   const float* __restrict imA, const float* __restrict reB,
                                                   const float* __restrict imB, size_t len)
{
    for (size_t i = 0; i < len; ++i)
    {
        re[i] += reA[i] * reB[i] - imA[i] * imB[i];
        im[i] += reA[i] * imB[i] + imA[i] * reB[i];
    }
}

} // namespace VEN::fftconvolver
