// A plain discrete Fourier transform for the tests that measure harmonics,
// aliases and a knock's spectrum: quadratic in the length, but independent
// of the kernels' FFT and exact to double precision; and a sine's figures
// read from it.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace VEN::enginetest
{

// |X[k]|^2 for k = 0 to n/2. With `blackmanHarris`, under the four-term
// Blackman-Harris window: sidelobes 92 dB down, a main lobe four bins
// either side, enough range to see what lies 80 dB under a sine.
inline std::vector<double> powerSpectrum (const std::vector<double>& x, bool blackmanHarris)
{
    constexpr double twoPi = 6.283185307179586476925;
    const std::size_t n = x.size();
    std::vector<double> cosine (n), sine (n), weighted (n);
    for (std::size_t t = 0; t < n; ++t)
    {
        const double phase = twoPi * (double) t / (double) n;
        cosine[t] = std::cos (phase);
        sine[t] = std::sin (phase);
        const double window = 0.35875 - 0.48829 * std::cos (phase) + 0.14128 * std::cos (2.0 * phase) - 0.01168 * std::cos (3.0 * phase);
        weighted[t] = x[t] * (blackmanHarris ? window : 1.0);
    }

    std::vector<double> power (n / 2 + 1);
    for (std::size_t k = 0; k < power.size(); ++k)
    {
        double re = 0.0, im = 0.0;
        std::size_t index = 0; // k t mod n
        for (std::size_t t = 0; t < n; ++t)
        {
            re += weighted[t] * cosine[index];
            im -= weighted[t] * sine[index];
            index += k;
            if (index >= n)
                index -= n;
        }
        power[k] = re * re + im * im;
    }
    return power;
}

// What a steady sine of `hertz` became: `in` and `out` hold the same stretch
// of a whole number of its periods, each frequency on a bin.
struct SineFigures
{
    double gainDb;  // fundamental out against in
    double thd;     // harmonics against the fundamental, as a ratio
    double aliasDb; // everything else (not DC) against the fundamental
};

inline SineFigures sineFigures (const std::vector<double>& in, const std::vector<double>& out, double hertz, double sampleRate)
{
    const auto inPower = powerSpectrum (in, true);
    const auto outPower = powerSpectrum (out, true);

    constexpr std::size_t lobe = 4;
    const auto fundamental = (std::size_t) std::lround (hertz * (double) out.size() / sampleRate);
    const auto lobeEnergy = [] (const std::vector<double>& power, std::size_t centre) {
        double sum = 0.0;
        for (std::size_t k = centre > lobe ? centre - lobe : 0; k <= std::min (centre + lobe, power.size() - 1); ++k)
            sum += power[k];
        return sum;
    };

    std::vector<bool> harmonicOrDc (outPower.size(), false);
    double harmonics = 0.0;
    for (std::size_t h = 0; h * fundamental < outPower.size(); ++h)
    {
        const std::size_t centre = h * fundamental;
        for (std::size_t k = centre > lobe ? centre - lobe : 0; k <= std::min (centre + lobe, outPower.size() - 1); ++k)
            harmonicOrDc[k] = true;
        if (h >= 2)
            harmonics += lobeEnergy (outPower, centre);
    }
    double rest = 0.0;
    for (std::size_t k = 0; k < outPower.size(); ++k)
        if (! harmonicOrDc[k])
            rest += outPower[k];

    const double fundamentalEnergy = lobeEnergy (outPower, fundamental);
    return { 10.0 * std::log10 (fundamentalEnergy / lobeEnergy (inPower, fundamental)),
             std::sqrt (harmonics / fundamentalEnergy),
             10.0 * std::log10 (rest / fundamentalEnergy + 1.0e-30) };
}

} // namespace VEN::enginetest
