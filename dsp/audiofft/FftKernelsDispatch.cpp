#include "audiofft/FftPlan.h"

namespace VEN::audiofft::detail
{

// Picked once per process; the AVX2 variant is only offered when the
// processor reports both AVX2 and FMA.
const FftKernels& selectedFftKernels()
{
#if defined(ZERVB_HAVE_AVX2_KERNELS) && (defined(__x86_64__) || defined(__i386__))
    static const FftKernels& kernels = (__builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma"))
                                         ? *avx2FftKernels()
                                         : baselineFftKernels();
    return kernels;
#else
    return baselineFftKernels();
#endif
}

} // namespace VEN::audiofft::detail
