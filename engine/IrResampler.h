#pragma once

#include "CircularBuffer.h"

#include <vector>

namespace VEN::DSP
{

// Rational resampling of impulse responses by U / D: a polyphase
// interpolating stage raises the rate by U, a decimating stage lowers it by
// D; both are windowed-sinc low-passes under a 72 dB Dolph-Chebyshev window.
constexpr int resamplerTapsPerPhase = 33;
// The tables hold at most this many phases (and 32 times this many
// decimator taps): the largest U or D a rate may need.
constexpr int resamplerMaxFactor = 640;
constexpr int resamplerMaxDecimatorTaps = 32 * resamplerMaxFactor + 1;

using InterpolatorTaps = double[resamplerMaxFactor][resamplerTapsPerPhase];

// Dolph-Chebyshev window of order N (N + 1 points), 1 at the centre.
std::vector<double> dolphChebyshevWindow (int order);

void designInterpolatorTaps (InterpolatorTaps& taps, int interpolation);
void designDecimatorTaps (double* taps, int decimation);

// Resamples `input` into `output` (which it replaces), using the two
// single-channel histories, which it reallocates for every call.
void resampleIr (const std::vector<float>& input, std::vector<float>& output, int interpolation, int decimation,
                 const InterpolatorTaps& interpolatorTaps, const double* decimatorTaps,
                 std::unique_ptr<CircularBuffer>& interpolatorBuffer, std::unique_ptr<CircularBuffer>& decimatorBuffer);

} // namespace VEN::DSP
