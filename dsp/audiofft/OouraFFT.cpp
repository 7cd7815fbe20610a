#include "audiofft/OouraFFT.h"

#include "ven_dsp/MathConstants.h"

#include <cassert>
#include <cmath>
#include <map>
#include <mutex>
#include <vector>

namespace VEN::audiofft
{

namespace
{
    using VEN::DSP::TWO_PI;

    // cos and sin of -2 pi q / N for every q, N a power of two of at least 8,
    // taken by the circle's symmetries from its first eighth (the tables of
    // the largest transforms, a million entries, otherwise spent most of
    // their making in sin and cos). The first eighth is read from the real
    // transform's twiddles, which begin with it, so that a table is made
    // without a temporary copy of it.
    class UnitCircle
    {
    public:
        UnitCircle (size_t size, const FftReal* realTwiddleRe, const FftReal* realTwiddleIm)
            : n (size), eighth (size / 8), cosines (realTwiddleRe), negativeSines (realTwiddleIm)
        {
        }

        void at (size_t q, FftReal& c, FftReal& s) const
        {
            assert (n >= 8);
            q %= n;
            size_t r = q;
            const bool lowerHalf = r > n / 2; // sin(2 pi - x) = -sin x
            if (lowerHalf)
                r = n - r;
            const bool leftHalf = r > n / 4; // cos(pi - x) = -cos x
            if (leftHalf)
                r = n / 2 - r;
            const bool upperEighth = r > eighth; // cos(pi / 2 - x) = sin x
            const FftReal x = upperEighth ? -negativeSines[n / 4 - r] : cosines[r];
            const FftReal y = upperEighth ? cosines[n / 4 - r] : -negativeSines[r];
            c = leftHalf ? -x : x;
            s = lowerHalf ? y : -y;
        }

    private:
        size_t n;
        size_t eighth;
        const FftReal* cosines;
        const FftReal* negativeSines;
    };

    // Passes run from the full length down: radix 4 while the remaining length
    // allows it, then one radix-2 pass when log2(n) is odd.
    void buildPasses (OouraFFT::Tables& tables, size_t size)
    {
        auto& passes = tables.passes;
        auto& twiddles = tables.twiddles;
        const size_t n = size / 2;
        passes.clear();
        size_t twiddleCount = 0;
        for (size_t length = n; length > 1; length /= 4)
        {
            if (length > 4)
                twiddleCount += 6 * (length / 4 + detail::PADDED_GAP);
            if (length == 2)
                break;
        }
        twiddles.resize (twiddleCount);

        const UnitCircle circle (size, tables.realTwiddles.get(), tables.realTwiddles.get() + (n / 2 + 1));
        size_t offset = 0;
        for (size_t length = n, stride = 1; length > 1; stride *= 4)
        {
            detail::FftPass pass { length, stride, nullptr };
            if (length > 4)
            {
                const size_t m = length / 4;
                const size_t tableStride = m + detail::PADDED_GAP;
                FftReal* tw = twiddles.get() + offset;
                for (size_t p = 0; p < m; ++p)
                {
                    for (size_t j = 1; j <= 3; ++j)
                        circle.at (j * p * (size / length), tw[(2 * j - 2) * tableStride + p],
                                   tw[(2 * j - 1) * tableStride + p]);
                }
                pass.twiddles = tw;
                offset += 6 * tableStride;
            }
            passes.push_back (pass);
            if (length == 2)
                break;
            length /= 4;
        }
    }

    // e^(-2 pi i k / N) for k <= N / 4: sin and cos over the first eighth
    // of the circle, the rest mirrored from it (cos(pi / 2 - x) = sin x).
    void buildRealTwiddles (OouraFFT::Tables& tables, size_t size)
    {
        auto& realTwiddles = tables.realTwiddles;
        const size_t n = size / 2;
        const size_t count = n / 2 + 1;
        realTwiddles.resize (size ? 2 * count : 0);
        if (size == 0)
            return;
        FftReal* re = realTwiddles.get();
        FftReal* im = realTwiddles.get() + count;
        const size_t direct = size >= 8 ? size / 8 + 1 : count;
        for (size_t k = 0; k < direct; ++k)
        {
            const double angle = TWO_PI * static_cast<double> (k) / static_cast<double> (size);
            re[k] = static_cast<FftReal> (std::cos (angle));
            im[k] = static_cast<FftReal> (-std::sin (angle));
        }
        for (size_t k = direct; k < count; ++k)
        {
            re[k] = -im[size / 4 - k];
            im[k] = -re[size / 4 - k];
        }
    }

} // namespace

OouraFFT::OouraFFT() : OouraFFT (detail::selectedFftKernels()) {}

OouraFFT::OouraFFT (const detail::FftKernels& kernels_) : kernels (kernels_) {}

void OouraFFT::init (size_t newSize) { init (newSize, nullptr); }

void OouraFFT::init (size_t newSize, FftReal* sharedWork)
{
    assert (newSize == 0 || (newSize >= 2 && (newSize & (newSize - 1)) == 0));
    const bool sameWork = sharedWork == nullptr ? ! workShared : workShared && work.get() == sharedWork;
    if (newSize == size && sameWork)
        return;
    if (sharedWork != nullptr)
        work.attach (sharedWork, workLength (newSize));
    else if (newSize != size || workShared)
        work.resize (workLength (newSize));
    workShared = sharedWork != nullptr;
    if (newSize != size || tables == nullptr)
        tables = newSize == 0 ? std::make_shared<const Tables>() : tablesFor (newSize);
    size = newSize;
    pointPlan();
}

size_t OouraFFT::workLength (size_t size) { return 4 * detail::paddedLength (size / 2); }

void OouraFFT::pointPlan()
{
    const size_t n = size / 2;
    const size_t arrayLength = detail::paddedLength (n);
    const auto& passes = tables->passes;

    plan.complexLength = n;
    plan.gap = detail::gapFor (n);
    plan.passes = passes.data();
    plan.fullPasses = passes.size();
    plan.deferredHalf = 0;
    if (! passes.empty() && passes.back().length == 2)
    {
        plan.fullPasses = passes.size() - 1;
        plan.deferredHalf = passes.back().stride;
    }
    plan.realTwiddleRe = tables->realTwiddles.get();
    plan.realTwiddleIm = tables->realTwiddles.get() + (n / 2 + 1);
    for (int k = 0; k < 2; ++k)
    {
        plan.re[k] = work.get() + 2 * k * arrayLength;
        plan.im[k] = work.get() + (2 * k + 1) * arrayLength;
    }
}

std::shared_ptr<const OouraFFT::Tables> OouraFFT::tablesFor (size_t size)
{
    // Never destroyed: transforms may be torn down after static destruction
    // has begun (plug-in instances a host frees late).
    static auto* lock = new std::mutex;
    static auto* made = new std::map<size_t, std::weak_ptr<const Tables>>;

    const std::lock_guard<std::mutex> guard (*lock);
    auto& slot = (*made)[size];
    if (auto existing = slot.lock())
        return existing;

    auto tables = std::make_shared<Tables>();
    buildRealTwiddles (*tables, size);
    buildPasses (*tables, size);
    slot = tables;
    return tables;
}

void OouraFFT::fft (const float* data, float* re, float* im)
{
    assert (size > 0 && data != nullptr && re != nullptr && im != nullptr);
    kernels.forward (plan, data, re, im);
}

void OouraFFT::ifft (float* data, const float* re, const float* im)
{
    assert (size > 0 && data != nullptr && re != nullptr && im != nullptr);
    kernels.inverse (plan, data, re, im);
}

size_t OouraFFT::stepCount() const { return size == 0 ? 0 : plan.fullPasses + 2; }

void OouraFFT::fftStep (size_t step, const float* data, float* re, float* im)
{
    assert (step < stepCount());
    kernels.forwardStep (plan, step, data, re, im);
}

void OouraFFT::ifftStep (size_t step, float* data, const float* re, const float* im)
{
    assert (step < stepCount());
    kernels.inverseStep (plan, step, data, re, im);
}

} // namespace VEN::audiofft
