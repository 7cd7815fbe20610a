/*
 * Compiles the shared kernel source inside the baseline namespace and returns its four entry
 * points as one table, built on the first call.
 */
#include "audiofft/FftPlan.h"

namespace VEN::audiofft::detail
{
namespace baseline
{
#include "audiofft/FftKernels.inc"
} // namespace baseline

const FftKernels& baselineFftKernels()
{
    static const FftKernels kernels { baseline::realForward, baseline::realInverse, baseline::realForwardStep, baseline::realInverseStep };
    return kernels;
}

} // namespace VEN::audiofft::detail
