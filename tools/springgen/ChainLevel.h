// How loud a spring's wet signal comes out of the engine's chain at default
// settings, against the dry signal, for pink noise. The bank is calibrated on
// this figure. The gains below restate the engine's: keep them in step.
#pragma once

#include <cstddef>

namespace VEN::SpringGen
{
// Make-up gain of each spring's wet signal, dB, by springIndex.
constexpr double GAINSPRINGDB[6] = { 14.4, 14.6, 15.6, 11.7, 12.6, 12.0 };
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
