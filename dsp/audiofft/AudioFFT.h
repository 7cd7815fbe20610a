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
        virtual void init (size_t size) = 0;
        virtual void fft (const float* data, float* re, float* im) = 0;
        virtual void ifft (float* data, const float* re, const float* im) = 0;
        virtual size_t stepCount() const = 0;
        virtual void fftStep (size_t step, const float* data, float* re, float* im) = 0;
        virtual void ifftStep (size_t step, float* data, const float* re, const float* im) = 0;
    };

} // namespace detail

// Forward transform is unscaled; the inverse carries the whole 1/N, so
// ifft(fft(x)) returns x. Spectra hold ComplexSize(N) = N/2 + 1 bins.
class AudioFFT
{
public:
    AudioFFT();
    ~AudioFFT();
    AudioFFT (const AudioFFT&) = delete;
    AudioFFT& operator= (const AudioFFT&) = delete;

    // size: a power of two >= 2, or 0 to release the tables.
    void init (size_t size);
    void fft (const float* data, float* re, float* im);
    void ifft (float* data, const float* re, const float* im);

    static size_t ComplexSize (size_t size) { return size / 2 + 1; }

    // The same transforms cut into stepCount() bounded steps (each about one
    // pass over the data), for callers that spread a long transform over
    // time. Steps 0 .. stepCount() - 1 run in order, with no other transform
    // of this object in between; step 0 reads data (fft) or re and im (ifft),
    // the last step writes the result. Results equal fft and ifft exactly.
    size_t stepCount() const;
    void fftStep (size_t step, const float* data, float* re, float* im);
    void ifftStep (size_t step, float* data, const float* re, const float* im);

private:
    detail::AudioFFTImpl* impl;
};

} // namespace audiofft
