// How loud a spring's wet signal comes out of the engine's chain at default
// settings, against the dry signal, for pink noise. The bank is calibrated on
// this figure. The spring make-up gains are the engine's own table; the
// other gains below restate the engine's chain: keep them in step.
#pragma once

#include "LevelLaws.h"

#include <cstddef>

namespace VEN::SpringGen
{
constexpr float CONVOLVERSCALE = 0.014f;
constexpr float DEFAULTBASSCUTVALUE = 0.1f;

// Sample-rate gain of the wet signal at the two family rates.
double rateGain (double rate);
// Default bass cut frequency (computed in single precision, as the engine does).
double defaultBassCutHz();

// Linear gain of the wet path without the impulse response: convolver scale,
// spring gain and rate gain (input and output gain are shared with the dry path).
double wetPathGain (int springIndex, double rate);

// Loudness of wet (Mix 1) over dry (Mix 0) in dB for pink noise, K-weighted,
// when the array ir is the loaded response at the given rate.
double wetToDryDb (const float* ir, std::size_t count, double rate, int springIndex);
double wetToDryDb (const double* ir, std::size_t count, double rate, int springIndex);

// The same without K-weighting (plain power of pink noise, 20 Hz to 20 kHz).
double wetToDryUnweightedDb (const float* ir, std::size_t count, double rate, int springIndex);

// Loudness weighting of ITU-R BS.1770 as a power gain at hz.
double kWeightingPower (double hz);
} // namespace VEN::SpringGen
