// Plain radix-2 complex FFT for the offline tools (generation and analysis).
#pragma once

#include "fftconvolver/NextPowerOfTwo.h"

#include <complex>
#include <cstddef>
#include <vector>

namespace VEN::SpringGen
{
using Spectrum = std::vector<std::complex<double>>;

class Fft
{
public:
    explicit Fft (std::size_t size); // a power of two

    std::size_t size() const { return n; }
    // X[k] = sum x[j] e^(-2 pi i jk/n), in place.
    void forward (Spectrum& data) const;
    // The inverse including the 1/n scale.
    void inverse (Spectrum& data) const;

private:
    void transform (Spectrum& data, bool inverse) const;

    std::size_t n;
    std::vector<std::complex<double>> twiddles;
    std::vector<std::size_t> reversed;
};

using VEN::fftconvolver::NextPowerOfTwo;

// Zero-padded spectrum of a real signal, of the given (power of two) size.
template <typename Sample>
Spectrum spectrumOf (const Sample* x, std::size_t count, std::size_t size)
{
    Spectrum s (size, 0.0);
    for (std::size_t i = 0; i < count && i < size; ++i)
        s[i] = double (x[i]);
    Fft (size).forward (s);
    return s;
}
} // namespace VEN::SpringGen
