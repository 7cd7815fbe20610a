// A run of equal spectra in one block of storage. A convolver holds dozens
// to hundreds of spectra; one allocation for all of them, rather than two
// each, is what lets a large run be mapped on huge pages (PageAllocation.h).
#pragma once

#include "fftconvolver/SplitComplex.h"

#include <cassert>
#include <cstddef>
#include <memory>

namespace VEN::fftconvolver
{

// Sized on the preparing thread; the spectra are then used on the audio
// thread.
class SpectrumStore
{
public:
    // count zeroed spectra of `bins` entries each; every real and imaginary
    // array starts on a 64-byte boundary, as a Buffer of its own would.
    void init (size_t count, size_t bins)
    {
        clear();
        if (count == 0)
            return;
        stride = (bins + 15) & ~size_t { 15 };
        storage.resize (count * 2 * stride);
        spectra = std::make_unique<SplitComplex[]> (count);
        for (size_t i = 0; i < count; ++i)
            spectra[i].attach (storage.get() + 2 * i * stride, storage.get() + (2 * i + 1) * stride, bins);
        spectrumCount = count;
    }

    void clear()
    {
        spectra.reset();
        storage.clear();
        spectrumCount = 0;
        stride = 0;
    }

    // Spectrum i starts bytesPerSpectrum() * i bytes after spectrum 0.
    size_t bytesPerSpectrum() const { return 2 * stride * sizeof (float); }

    SplitComplex& operator[] (size_t i)
    {
        assert (i < spectrumCount);
        return spectra[i];
    }
    const SplitComplex& operator[] (size_t i) const
    {
        assert (i < spectrumCount);
        return spectra[i];
    }
    size_t size() const { return spectrumCount; }
    bool empty() const { return spectrumCount == 0; }

private:
    Buffer<float> storage;
    std::unique_ptr<SplitComplex[]> spectra;
    size_t spectrumCount = 0;
    size_t stride = 0;
};

} // namespace VEN::fftconvolver
