#pragma once

#if defined(__SSE__) || defined(__x86_64__) || defined(_M_X64)
#include <xmmintrin.h>
#define ZERVB_HAS_MXCSR 1
#else
#define ZERVB_HAS_MXCSR 0
#endif

namespace VEN::DSP
{

// Flush-to-zero and denormals-are-zero for the lifetime of the guard; the
// caller's mode is restored afterwards. A decaying reverb tail and its
// filters sink into subnormal numbers, which cost many times a normal
// operation on most processors.
class DenormalGuard
{
public:
#if ZERVB_HAS_MXCSR
    static constexpr unsigned int flushBits = 0x8040; // FTZ | DAZ

    DenormalGuard() : saved (_mm_getcsr()) { _mm_setcsr (saved | flushBits); }
    ~DenormalGuard() { _mm_setcsr (saved); }

private:
    unsigned int saved;
#else
    DenormalGuard() = default;
#endif

public:
    DenormalGuard (const DenormalGuard&) = delete;
    DenormalGuard& operator= (const DenormalGuard&) = delete;

    // The floating-point control and status word as it is now (0 where the
    // processor has none).
    static unsigned int currentMode()
    {
#if ZERVB_HAS_MXCSR
        return _mm_getcsr();
#else
        return 0;
#endif
    }
};

} // namespace VEN::DSP
