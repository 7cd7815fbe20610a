// A plain discrete Fourier transform for the tests that measure harmonics,
// aliases and a knock's spectrum: quadratic in the length, but independent
// of the kernels' FFT and exact to double precision.
#pragma once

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

} // namespace VEN::enginetest
