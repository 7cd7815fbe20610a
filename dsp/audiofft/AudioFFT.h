// Real FFT front end: real samples in, split-complex spectrum out, and back.
#pragma once

#include <cstddef>

namespace audiofft
{

namespace detail
{

class AudioFFTImpl
{
public:
    virtual ~AudioFFTImpl() = default;
    virtual void init(size_t size) = 0;
    virtual void fft(const float* data, float* re, float* im) = 0;
    virtual void ifft(float* data, const float* re, const float* im) = 0;
};

} // namespace detail

// Forward transform is unscaled; the inverse carries the whole 1/N, so
// ifft(fft(x)) returns x. Spectra hold ComplexSize(N) = N/2 + 1 bins.
class AudioFFT
{
public:
    AudioFFT();
    ~AudioFFT();
    AudioFFT(const AudioFFT&) = delete;
    AudioFFT& operator=(const AudioFFT&) = delete;

    // size: a power of two >= 2, or 0 to release the tables.
    void init(size_t size);
    void fft(const float* data, float* re, float* im);
    void ifft(float* data, const float* re, const float* im);

    static size_t ComplexSize(size_t size) { return size / 2 + 1; }

private:
    detail::AudioFFTImpl* impl;
};

} // namespace audiofft
