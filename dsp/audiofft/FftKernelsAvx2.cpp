// Built with AVX2 and FMA enabled; only reached after a run-time CPU check.
#include "audiofft/FftPlan.h"

namespace VEN::audiofft::detail
{
namespace avx2
{
#include "audiofft/FftKernels.inc"
} // namespace avx2

const FftKernels* avx2FftKernels()
{
    static const FftKernels kernels { avx2::realForward, avx2::realInverse, avx2::realForwardStep, avx2::realInverseStep };
    return &kernels;
}

} // namespace VEN::audiofft::detail
