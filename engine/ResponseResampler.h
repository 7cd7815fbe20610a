#pragma once

#include "IrResampler.h"

#include <cstddef>
#include <vector>

namespace VEN::DSP
{

// Resamples one bank entry at a time, any range of output samples at a time,
// so that an engine at a resampled rate prepares only the entry it is about
// to load (in shares over the blocks before the load) instead of the whole
// bank at preparation.
//
// Each output sample is computed directly from the input, with no history:
// - raising the rate only (D = 1, every multiple of 44.1 and 48 kHz), output
//   n = Un' + i is the interpolating stage's own sum over its 33 taps of
//   phase i, exactly as resampleIr forms it;
// - with a decimating stage, both stages are one filter at the raised rate
//   (the decimator's taps convolved with the interpolator's), of which an
//   output needs only the taps that meet input samples: about 33 + 32 D / U
//   terms, where the two stages in turn cost D (33 + 32) + 1. The result
//   differs from resampleIr's only by that function rounding the raised-rate
//   signal to single precision between the stages.
class ResponseResampler
{
public:
    // Takes the stages' taps as designInterpolatorTaps and designDecimatorTaps
    // made them for these factors, and forms the combined filter; allocates.
    void prepare (int interpolation, int decimation, const InterpolatorTaps& interpolatorTaps,
                  const double* decimatorTaps);

    std::size_t outputLength (std::size_t inputLength) const;

    // Output samples [begin, end) of `input` resampled, into output[begin ..].
    void resample (const float* input, std::size_t inputLength, float* output, std::size_t begin,
                   std::size_t end) const;

    // Multiply-adds per output sample (the work a share of it costs).
    std::size_t termsPerSample() const;

    int interpolation() const { return u; }
    int decimation() const { return d; }

private:
    int u = 1;
    int d = 1;
    std::vector<double> phases;   // U phases of 33 taps each, as InterpolatorTaps holds them
    std::vector<double> combined; // the two stages as one filter at the raised rate
};

} // namespace VEN::DSP
