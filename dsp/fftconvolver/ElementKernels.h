// Element-wise kernels shared by the convolvers.
#pragma once

#include "fftconvolver/SplitComplex.h"

#include <cstddef>

namespace fftconvolver
{

// No hand-written SIMD is built; the loops are left to the compiler's
// vectoriser.
bool SSEEnabled();

// result[i] = a[i] + b[i]
void Sum (float* result, const float* a, const float* b, size_t len);

// re + i*im += (reA + i*imA) * (reB + i*imB), over result.size bins.
void ComplexMultiplyAccumulate (SplitComplex& result, const SplitComplex& a, const SplitComplex& b);

void ComplexMultiplyAccumulate (float* re, float* im, const float* reA, const float* imA,
                                const float* reB, const float* imB, size_t len);

} // namespace fftconvolver
