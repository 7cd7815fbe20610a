// The project's real FFT (the class name is historical; the algorithm is the
// one described here, run by FftKernels.inc).
//
// N real samples (N a power of two) are read as n = N/2 complex ones, even
// samples real and odd ones imaginary, and transformed by a complex FFT of
// length n; a final step separates that packed spectrum into the N/2 + 1
// bins of the real signal. The inverse packs the bins first, runs the same
// complex passes with the real and imaginary arrays exchanged (which makes
// them an inverse transform) and scales by 1/N as it writes the samples.
// Samples, bins and everything in between are FftReal (FftPlan.h).
//
// The complex FFT is a radix-4 decimation-in-frequency Stockham transform:
// self-sorting, no bit reversal, each pass reading one pair of split real
// and imaginary arrays and writing the other. When log2(n) is odd, the
// remaining radix-2 pass is not run on its own but folded into the
// separation step (forward) or the sample store (inverse). A transform is
// stepCount() = radix-4 passes + 2 steps (load, the passes, store), which
// callers may run one at a time.
//
// Twiddles come from tables made once per length and shared process-wide,
// computed from the first eighth of the unit circle by its symmetries. From
// n = 2048 on, the work arrays skip a cache line after every 4 KiB, so that
// butterfly operands a power of two apart do not evict each other. The
// kernels are built for the baseline instruction set and, on x86-64, again
// for AVX2 with FMA; the processor decides at run time.
#pragma once

#include "audiofft/FftPlan.h"

#include <memory>
#include <vector>

#include "fftconvolver/Buffer.h"

namespace VEN::audiofft
{

// Forward transform is unscaled; the inverse carries the whole 1/N, so
// ifft(fft(x)) returns x. Spectra hold ComplexSize(N) = N/2 + 1 bins. Any
// thread, one at a time; init allocates, the transforms do not.
class OouraFFT
{
public:
    OouraFFT();
    // Pins one kernel variant (tests compare the variants against each other).
    explicit OouraFFT (const detail::FftKernels& kernels);
    OouraFFT (const OouraFFT&) = delete;
    OouraFFT& operator= (const OouraFFT&) = delete;

    static size_t ComplexSize (size_t size) { return size / 2 + 1; }

    // size: a power of two >= 2, or 0 to release the tables.
    void init (size_t size);
    // The same, working in `sharedWork` (workLength(size) values) instead of
    // arrays of its own: transforms that never run at the same time can
    // share one area, which the caller owns and keeps while they use it.
    void init (size_t size, FftReal* sharedWork);
    static size_t workLength (size_t size);
    void fft (const float* data, float* re, float* im);
    void ifft (float* data, const float* re, const float* im);

    // The same transforms cut into stepCount() bounded steps (each about one
    // pass over the data), for callers that spread a long transform over
    // time. Steps 0 .. stepCount() - 1 run in order, with no other transform
    // of this object in between; step 0 reads data (fft) or re and im (ifft),
    // the last step writes the result. Results equal fft and ifft exactly.
    size_t stepCount() const;
    void fftStep (size_t step, const float* data, float* re, float* im);
    void ifftStep (size_t step, float* data, const float* re, const float* im);

    // The pass list and twiddle tables of one length. They depend on the
    // length alone, so every transform of that length in the process uses
    // one copy, made by the first init that needs it.
    struct Tables
    {
        std::vector<detail::FftPass> passes;
        fftconvolver::Buffer<FftReal> twiddles;     // all radix-4 pass tables, back to back
        fftconvolver::Buffer<FftReal> realTwiddles; // re[0 .. n/2], then im[0 .. n/2]
    };

private:
    static std::shared_ptr<const Tables> tablesFor (size_t size);
    void pointPlan();

    const detail::FftKernels& kernels;
    size_t size = 0;
    std::shared_ptr<const Tables> tables;
    fftconvolver::Buffer<FftReal> work; // four padded arrays of n values: re0, im0, re1, im1
    bool workShared = false;
    detail::FftPlan plan;
};

} // namespace VEN::audiofft
