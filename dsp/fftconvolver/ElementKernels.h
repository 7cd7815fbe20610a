// Element-wise kernels shared by the convolvers. Any thread; they neither
// allocate nor lock.
#pragma once

#include <cstddef>

namespace VEN::fftconvolver
{

// result[i] = a[i] + b[i]
void Sum (float* result, const float* a, const float* b, size_t len);

// re + i*im += (reA + i*imA) * (reB + i*imB), over len bins.
void ComplexMultiplyAccumulate (float* re, float* im, const float* reA, const float* imA,
                                const float* reB, const float* imB, size_t len);

} // namespace VEN::fftconvolver
