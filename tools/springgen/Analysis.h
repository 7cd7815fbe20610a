// Measurements of a spring impulse response: echo period, decay, upper band
// edge and dispersion, and the 2x time stretch the engine makes size "2" with.
#pragma once

#include <cstddef>
#include <vector>

namespace VEN::SpringGen
{
struct Response
{
    const float* samples;
    std::size_t count;
    double rate;
};

// Lag of the strongest autocorrelation peak (either sign: echoes may
// alternate in polarity) between minSeconds and maxSeconds, of the response
// low-passed at lowPassHz, over its first second.
double echoPeriodSeconds (const Response& r, double lowPassHz, double minSeconds = 0.008, double maxSeconds = 0.2);

// Schroeder backward-integrated energy decay, line fitted from -5 to -35 dB.
double t60Seconds (const Response& r);

// Highest frequency at which the third-octave smoothed power spectrum is
// still within 20 dB of its maximum.
double bandEdgeHz (const Response& r);

// For each frequency: the time (seconds from the start) at which the first
// echo arrives in a narrow band around it, that is, where the band's envelope
// first reaches half its largest value.
std::vector<double> arrivalSeconds (const Response& r, const std::vector<double>& frequencies, double bandwidthHz);

// For each frequency: the spacing of successive echoes in a narrow band
// around it (the round trip at that frequency), from the autocorrelation of
// the band's envelope over the first second, searched between minSeconds and
// maxSeconds.
std::vector<double> echoSpacingSeconds (const Response& r, const std::vector<double>& frequencies, double bandwidthHz,
                                        double minSeconds, double maxSeconds);

// Root mean square over [from, to) samples.
double rms (const float* x, std::size_t from, std::size_t to);
double peakOf (const float* x, std::size_t count);

// Band-limited 2x time stretch at half amplitude, as the engine makes size "2".
std::vector<float> stretchTwice (const float* x, std::size_t count);
} // namespace VEN::SpringGen
