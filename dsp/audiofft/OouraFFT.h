// The project's real FFT: a radix-4 (with a final radix-2 pass where needed)
// self-sorting complex transform of length N/2 in double precision, wrapped
// into a real transform by one post- or pre-processing step.
#pragma once

#include "audiofft/AudioFFT.h"
#include "audiofft/FftPlan.h"

#include <memory>
#include <vector>

#include "fftconvolver/Buffer.h"

namespace audiofft
{

class OouraFFT : public detail::AudioFFTImpl
{
public:
    OouraFFT();
    // Pins one kernel variant (tests compare the variants against each other).
    explicit OouraFFT(const detail::FftKernels& kernels);
    ~OouraFFT() override = default;

    void init(size_t size) override;
    void fft(const float* data, float* re, float* im) override;
    void ifft(float* data, const float* re, const float* im) override;
    size_t stepCount() const override;
    void fftStep(size_t step, const float* data, float* re, float* im) override;
    void ifftStep(size_t step, float* data, const float* re, const float* im) override;

    // The pass list and twiddle tables of one length. They depend on the
    // length alone, so every transform of that length in the process uses
    // one copy, made by the first init that needs it.
    struct Tables
    {
        std::vector<detail::FftPass> passes;
        fftconvolver::Buffer<double> twiddles;     // all radix-4 pass tables, back to back
        fftconvolver::Buffer<double> realTwiddles; // re[0 .. n/2], then im[0 .. n/2]
    };

private:
    static std::shared_ptr<const Tables> tablesFor(size_t size);

    const detail::FftKernels& kernels;
    size_t size = 0;
    std::shared_ptr<const Tables> tables;
    fftconvolver::Buffer<double> work; // four padded arrays of n doubles: re0, im0, re1, im1
    detail::FftPlan plan;
};

} // namespace audiofft
