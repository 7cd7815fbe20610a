#include "BankArrays.h"
#include "Fft.h"
#include "TankRender.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

using namespace VEN::SpringGen;

TEST (SpringBankData, NoNanInfinityOrDenormal)
{
    for (const auto& a : allBankArrays())
    {
        std::size_t bad = 0, zeros = 0;
        for (std::size_t i = 0; i < a.response.count; ++i)
        {
            const float x = a.response.samples[i];
            if (! std::isfinite (x) || (x != 0.0f && std::abs (x) < FLT_MIN))
                ++bad;
            zeros += x == 0.0f;
        }
        EXPECT_EQ (bad, 0u) << a.name();
        EXPECT_LT (zeros, a.response.count / 2) << a.name();
    }
}

TEST (SpringBankData, EveryArrayEndsBelowMinus90DbOfItsPeak)
{
    for (const auto& a : allBankArrays())
    {
        const auto& r = a.response;
        const auto tenMs = std::size_t (0.01 * r.rate);
        const double peak = peakOf (r.samples, r.count);
        ASSERT_GT (peak, 0.0) << a.name();
        EXPECT_LT (20.0 * std::log10 (rms (r.samples, r.count - tenMs, r.count) / peak), -90.0) << a.name();
        EXPECT_EQ (r.samples[r.count - 1], 0.0f) << a.name();
    }
}

TEST (SpringBankData, ShortTanksHaveDecayedBeforeTheirEndFade)
{
    // Spring B (short set everywhere) and Spring D (short set at 22050) must
    // die away on their own, not by the fade, even at their shortest size.
    for (const auto& a : allBankArrays())
    {
        if (! VEN::IR::usesShortSet (a.springIndex, a.family))
            continue;
        const auto& r = a.response;
        const auto fadeStart = r.count - std::size_t (double (r.count) * ENDFADE);
        const auto tenMs = std::size_t (0.01 * r.rate);
        const double peak = peakOf (r.samples, r.count);
        EXPECT_LT (20.0 * std::log10 (rms (r.samples, fadeStart - tenMs, fadeStart) / peak), -90.0) << a.name();
    }
}

TEST (SpringBankData, SizeOneHasNothingAboveAQuarterOfItsRate)
{
    // The engine makes size "2" by moving the lower half of the spectrum down
    // an octave; the upper half must be empty for that to be a clean stretch.
    for (int s = 0; s < 6; ++s)
        for (int family : VEN::IR::FAMILIES)
        {
            const auto a = bankArray (s, family, VEN::IR::SIZEONE);
            const std::size_t size = NextPowerOfTwo (a.response.count);
            const Spectrum x = spectrumOf (a.response.samples, a.response.count, size);
            double total = 0.0, above = 0.0;
            for (std::size_t k = 1; k < size / 2; ++k)
            {
                total += std::norm (x[k]);
                above += k >= size / 4 ? std::norm (x[k]) : 0.0;
            }
            EXPECT_LT (10.0 * std::log10 (above / total), -80.0) << a.name();
        }
}
