// Band-limited resampling of a model response to any output rate: a
// Kaiser-windowed sinc, tabulated in phases and interpolated between them.
// Every array of the bank is the same band-limited signal read at another
// rate, which is what makes the sizes exact time-scalings of each other.
#pragma once

#include <vector>

namespace VEN::SpringGen
{
class Resampler
{
public:
    Resampler (double inputRate, double cutoffHz, double halfWidthSeconds = 1.0e-3, double kaiserBeta = 8.6);

    // out[n] = gain * signal (n / outputRate), n < count, the signal being
    // zero outside the input.
    void render (const std::vector<double>& input, double outputRate, double gain, double* out, std::size_t count) const;

private:
    static constexpr int PHASES = 512;
    double inputRate;
    int halfTaps;              // taps on each side of the centre
    std::vector<double> table; // (PHASES + 1) rows of 2 halfTaps taps
};
} // namespace VEN::SpringGen
