#pragma once

#include <cstddef>

namespace VEN::fftconvolver
{

// Smallest power of two that is at least n (1 for n <= 1).
inline size_t NextPowerOfTwo (size_t n)
{
    size_t p = 1;
    while (p < n)
        p *= 2;
    return p;
}

} // namespace VEN::fftconvolver
