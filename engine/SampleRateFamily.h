#pragma once

#include "IrResampler.h"

namespace VEN
{

// Which stored family serves a host rate, and the ratio U / D that takes the
// family's base rate (44100 or 48000 Hz) to the host rate.
struct SampleRateFamily
{
    int baseRate = 48000;
    int interpolation = 1; // U
    int decimation = 1;    // D
    bool resample = false; // false exactly at 44100 and 48000 Hz
};

// Rates whose exact ratio needs U or D above resamplerMaxFactor (rates that
// share only a small factor with both 44100 and 48000) are played from
// whichever family gives the simplest ratio (smallest U) within this relative
// error of the exact one (0.17 cent of pitch, far below what anyone hears in
// a reverb), or failing that the closest ratio the tables can hold.
constexpr double approximateRatioTolerance = 1.0e-4;

SampleRateFamily chooseSampleRateFamily (double sampleRate);

} // namespace VEN
