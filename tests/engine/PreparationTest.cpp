// Preparation: the family and ratio for a host rate, the rational resampler
// (lengths, passband, window, table bounds), the bank at the native and the
// resampled rates, the short preparation path, a zero block size, and the
// circular buffer the engine keeps its histories in.
#include "EngineTestSupport.h"

#include "CircularBuffer.h"
#include "IrResampler.h"
#include "ResponseResampler.h"
#include "SampleRateFamily.h"
#include "SpringBankFormat.h"
#include "SpringBankSearch.h"
#include "SpringIrs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <numeric>
#include <string>
#include <unistd.h>

namespace
{

using namespace VEN::enginetest;
using VEN::ZERVBDsp;

struct FamilyCase
{
    double sampleRate;
    int baseRate;
    bool resample;
    int interpolation;
    int decimation;
};

// Base rate 48000 when it shares the larger factor with the host rate
// (44100 on a tie), and U / D the reduced ratio base -> host.
const FamilyCase familyCases[] = {
    { 44100.0, 44100, false, 1, 1 },
    { 48000.0, 48000, false, 1, 1 },
    { 22050.0, 44100, true, 1, 2 },
    { 32000.0, 48000, true, 2, 3 },
    { 88200.0, 44100, true, 2, 1 },
    { 96000.0, 48000, true, 2, 1 },
    { 176400.0, 44100, true, 4, 1 },
    { 192000.0, 48000, true, 4, 1 },
    { 8000.0, 48000, true, 1, 6 },
    { 11025.0, 44100, true, 1, 4 },
    { 16000.0, 48000, true, 1, 3 },
    { 24000.0, 48000, true, 1, 2 },
    { 64000.0, 48000, true, 4, 3 },
    { 50000.0, 48000, true, 25, 24 },
    { 352800.0, 44100, true, 8, 1 },
    { 384000.0, 48000, true, 8, 1 },
    { 37800.0, 44100, true, 6, 7 },
    { 1000000.0, 48000, true, 125, 6 },
};

TEST (Family, ChoiceAndRatioForCommonRates)
{
    for (const auto& c : familyCases)
    {
        SCOPED_TRACE (c.sampleRate);
        const auto family = VEN::chooseSampleRateFamily (c.sampleRate);
        EXPECT_EQ (family.baseRate, c.baseRate);
        EXPECT_EQ (family.resample, c.resample);

        if (c.resample)
        {
            EXPECT_EQ (family.interpolation, c.interpolation);
            EXPECT_EQ (family.decimation, c.decimation);
        }
    }
}

TEST (Family, RatesBeyondTheTablesAreApproximatedWithinTolerance)
{
    // Rates that share only small factors with 44100 and 48000: their exact
    // ratios need U or D far above 640.
    for (double rate : { 44101.0, 47999.0, 37013.0, 12345.0, 100003.0, 96001.0, 176399.0, 250007.0, 44100.5, 7919.0 })
    {
        SCOPED_TRACE (rate);
        const auto family = VEN::chooseSampleRateFamily (rate);
        ASSERT_TRUE (family.resample);
        EXPECT_GE (family.interpolation, 1);
        EXPECT_GE (family.decimation, 1);
        EXPECT_LE (family.interpolation, VEN::DSP::resamplerMaxFactor);
        EXPECT_LE (family.decimation, VEN::DSP::resamplerMaxFactor);
        const double ratio = (double) family.interpolation / family.decimation * family.baseRate;
        EXPECT_LE (std::abs (ratio - rate) / rate, VEN::approximateRatioTolerance);
    }
}

TEST (Family, RatesNextToACommonOneKeepItsSimpleRatio)
{
    // A rate a hair off 48000 (48001, or a measured 47999.9) shares no factor
    // with either family. Approximated from 44100 it needs 123/113: the
    // resampler then builds 123 times every response and preparing takes a
    // minute. From 48000 the plain 1/1 is within the tolerance.
    const FamilyCase cases[] = {
        { 48001.0, 48000, true, 1, 1 },
        { 47999.9, 48000, true, 1, 1 },
        { 44099.0, 44100, true, 1, 1 },
        { 96001.0, 48000, true, 2, 1 },
        { 88201.0, 44100, true, 2, 1 },
        { 191999.0, 48000, true, 4, 1 },
        { 176399.0, 44100, true, 4, 1 },
        { 32001.0, 48000, true, 2, 3 },
        { 22049.0, 44100, true, 1, 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.sampleRate);
        const auto family = VEN::chooseSampleRateFamily (c.sampleRate);
        EXPECT_EQ (family.baseRate, c.baseRate);
        EXPECT_EQ (family.interpolation, c.interpolation);
        EXPECT_EQ (family.decimation, c.decimation);
    }
}

TEST (Resampler, TapTablesHoldTheLargestFactors)
{
    // The tables are fixed arrays: designing for 640 must stay inside them.
    struct Guarded
    {
        double before[16];
        VEN::DSP::InterpolatorTaps interpolator;
        double decimator[VEN::DSP::resamplerMaxDecimatorTaps];
        double after[16];
    };

    auto guarded = std::make_unique<Guarded>();
    std::fill (std::begin (guarded->before), std::end (guarded->before), 7.0);
    std::fill (std::begin (guarded->after), std::end (guarded->after), 7.0);
    VEN::DSP::designInterpolatorTaps (guarded->interpolator, VEN::DSP::resamplerMaxFactor);
    VEN::DSP::designDecimatorTaps (guarded->decimator, VEN::DSP::resamplerMaxFactor);

    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ (guarded->before[i], 7.0);
        EXPECT_EQ (guarded->after[i], 7.0);
    }

    // Unity gain at DC: the interpolator's taps sum to U over all phases,
    // the decimator's to 1.
    double sum = 0.0;
    for (const auto& phase : guarded->interpolator)
        sum += std::accumulate (std::begin (phase), std::end (phase), 0.0);
    EXPECT_NEAR (sum / VEN::DSP::resamplerMaxFactor, 1.0, 1e-3);
    EXPECT_NEAR (std::accumulate (std::begin (guarded->decimator), std::end (guarded->decimator), 0.0), 1.0, 1e-3);
}

TEST (Resampler, WindowIsDolphChebyshevWithSeventyTwoDecibelSidelobes)
{
    for (int order : { 32, 64, 96 })
    {
        SCOPED_TRACE (order);
        const auto w = VEN::DSP::dolphChebyshevWindow (order);
        ASSERT_EQ (w.size(), (std::size_t) order + 1);
        EXPECT_NEAR (w[(std::size_t) order / 2], 1.0, 1e-12);

        for (int m = 0; m <= order; ++m)
            EXPECT_NEAR (w[(std::size_t) m], w[(std::size_t) (order - m)], 1e-12);

        // Spectrum on a fine grid: past the main lobe's first null, every
        // side lobe sits at -72 dB (equiripple).
        auto spectrum = [&] (double f) {
            std::complex<double> sum = 0.0;
            for (int m = 0; m <= order; ++m)
                sum += w[(std::size_t) m] * std::polar (1.0, -2.0 * M_PI * f * m);
            return std::abs (sum);
        };

        const double dc = spectrum (0.0);
        double f = 0.0, previous = dc;
        while (spectrum (f + 1e-4) < previous)
            previous = spectrum (f += 1e-4);

        double worst = 0.0;
        for (double g = f; g <= 0.5; g += 1e-4)
            worst = std::max (worst, spectrum (g));

        EXPECT_NEAR (20.0 * std::log10 (worst / dc), -72.0, 0.3);
    }
}

struct Ratio
{
    int interpolation;
    int decimation;
};

// The tap tables resampleIr takes, designed for one ratio.
struct ResamplerTables
{
    ResamplerTables (int u, int d)
    {
        VEN::DSP::designInterpolatorTaps (interpolator, u);
        VEN::DSP::designDecimatorTaps (decimator, d);
    }

    VEN::DSP::InterpolatorTaps interpolator;
    double decimator[VEN::DSP::resamplerMaxDecimatorTaps];
};

// The whole-entry resampler, with histories of its own.
std::vector<float> resampleWhole (const std::vector<float>& input, int u, int d, const ResamplerTables& tables)
{
    std::unique_ptr<VEN::DSP::CircularBuffer> interpolatorHistory, decimatorHistory;
    std::vector<float> output;
    VEN::DSP::resampleIr (input, output, u, d, tables.interpolator, tables.decimator, interpolatorHistory,
                          decimatorHistory);
    return output;
}

class RatioTest : public ::testing::TestWithParam<Ratio>
{
protected:
    std::vector<float> resample (const std::vector<float>& input)
    {
        const auto [u, d] = GetParam();
        return resampleWhole (input, u, d, *std::make_unique<ResamplerTables> (u, d));
    }
};

void PrintTo (const Ratio& r, std::ostream* os)
{
    *os << r.interpolation << "/" << r.decimation;
}

TEST_P (RatioTest, OutputLengthIsTheRoundedDownRatio)
{
    const auto [u, d] = GetParam();

    for (std::size_t n : { 1000u, 1001u, 1003u, 7u })
        EXPECT_EQ (resample (std::vector<float> (n, 0.25f)).size(), (std::size_t) u * n / (std::size_t) d) << n;
}

TEST_P (RatioTest, SineKeepsFrequencyAndAmplitude)
{
    const auto [u, d] = GetParam();

    // Frequencies in cycles per input sample, inside the passband of both
    // stages (each cuts at 0.95 of its lower Nyquist).
    for (double f : { 0.01, 0.05, 0.15 })
    {
        SCOPED_TRACE (f);
        const std::size_t n = 12000;
        std::vector<float> input (n);
        for (std::size_t i = 0; i < n; ++i)
            input[i] = (float) std::sin (2.0 * M_PI * f * (double) i + 0.3);

        const auto output = resample (input);
        const double fOut = f * d / u; // cycles per output sample

        // Least-squares fit of a sin + b cos at the expected frequency, away
        // from the filters' start-up and the end.
        double ss = 0, sc = 0, cc = 0, ys = 0, yc = 0;
        const std::size_t from = 200, to = output.size() - 200;
        for (std::size_t i = from; i < to; ++i)
        {
            const double s = std::sin (2.0 * M_PI * fOut * (double) i), c = std::cos (2.0 * M_PI * fOut * (double) i);
            ss += s * s, sc += s * c, cc += c * c, ys += output[i] * s, yc += output[i] * c;
        }
        const double det = ss * cc - sc * sc;
        const double a = (ys * cc - yc * sc) / det, b = (yc * ss - ys * sc) / det;

        double residual = 0.0;
        for (std::size_t i = from; i < to; ++i)
        {
            const double fit = a * std::sin (2.0 * M_PI * fOut * (double) i) + b * std::cos (2.0 * M_PI * fOut * (double) i);
            residual += (output[i] - fit) * (output[i] - fit);
        }

        EXPECT_NEAR (std::hypot (a, b), 1.0, 2e-3) << "amplitude";
        EXPECT_LT (std::sqrt (residual / (double) (to - from)), 1e-3) << "anything but the one sine";
    }
}

INSTANTIATE_TEST_SUITE_P (Ratios, RatioTest, ::testing::Values (Ratio { 2, 1 }, Ratio { 1, 2 }, Ratio { 2, 3 }),
                          [] (const auto& test) {
                              return std::to_string (test.param.interpolation) + "over"
                                   + std::to_string (test.param.decimation);
                          });

//==============================================================================
// Expected bank entry lengths before resampling: the stored array of each
// spring and size, and size "2" twice size "1".
std::size_t storedLength (int spring, int size, int family)
{
    if (size == 6)
        return 2 * storedLength (spring, 3, family);
    return VEN::IR::arrayLength (VEN::IR::groupOfSpring (spring), size, family);
}

TEST (Bank, NativeRatesPlayTheirFamilyUnchanged)
{
    struct Stored
    {
        const float* data;
        std::size_t length;
        int entry;
    };

    struct Case
    {
        double sampleRate;
        int family;
        double rateGain;
        std::vector<Stored> stored;
    };

    // A few arrays by their stored names IRk_family: k = 14 g + 2 z, group 2
    // is Spring A, 1 Spring D (short at 22050), 3 Spring B (short), 5 Spring F.
    const auto ir = [] (int k, int family) { return VEN::IR::springIr (k / 14, k % 14 / 2, family).data; };
    const Case cases[] = {
        { 44100.0, 22050, 1.0, { { ir (28, 22050), 131072, 0 }, { ir (14, 22050), 65536, 3 * 7 + 0 }, { ir (48, 22050), 131072, 1 * 7 + 3 }, { ir (80, 22050), 436906, 5 * 7 + 5 } } },
        { 48000.0, 24000, 0.8413951416451951, { { ir (34, 24000), 262144, 3 }, { ir (14, 24000), 131072, 3 * 7 + 0 }, { ir (42, 24000), 65536, 1 * 7 + 0 }, { ir (76, 24000), 262144, 5 * 7 + 3 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.sampleRate);
        auto dsp = makeEngine (c.sampleRate, 512);
        EXPECT_EQ (probe (*dsp).rateGain(), c.rateGain);

        for (const auto& s : c.stored)
        {
            const auto& entry = probe (*dsp).bank()[(std::size_t) s.entry];
            ASSERT_EQ (entry.size(), s.length) << "entry " << s.entry;
            EXPECT_TRUE (std::equal (entry.begin(), entry.end(), s.data)) << "entry " << s.entry;
        }

        std::size_t longest = 0;
        for (int spring = 0; spring < 6; ++spring)
            for (int size = 0; size < 7; ++size)
            {
                const auto& entry = probe (*dsp).bank()[(std::size_t) (spring * 7 + size)];
                EXPECT_EQ (entry.size(), storedLength (spring, size, c.family)) << spring << ", " << size;
                longest = std::max (longest, entry.size());
            }

        EXPECT_EQ (probe (*dsp).maxIrLength(), longest);
        EXPECT_EQ (probe (*dsp).slots().capacity(), longest);
        EXPECT_EQ (probe (*dsp).shapedIr().size(), longest);
    }
}

TEST (Bank, ResampledRatesOnOneEngine)
{
    struct Case
    {
        double sampleRate;
        int family;
        int interpolation;
        int decimation;
        double rateGain;
        int blocksUntilLoad; // L = 49152 above 50 kHz, 24576 below
    };

    // One engine through all three, so that the largest response length
    // seen must survive the later, shorter preparations.
    const Case cases[] = {
        { 96000.0, 24000, 2, 1, 0.8413951416451951 * 1.0 / 2.0, 96 },
        { 32000.0, 24000, 2, 3, 0.8413951416451951 * 3.0 / 2.0, 48 },
        { 22050.0, 22050, 1, 2, 1.0 * 2.0 / 1.0, 48 },
        // Next to 48 kHz: the 48 kHz family, kept as it is.
        { 48001.0, 24000, 1, 1, 0.8413951416451951, 48 },
    };

    auto dsp = std::make_unique<ZERVBDsp> (nullptr);
    std::size_t longestSeen = 0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.sampleRate);
        dsp->prepareToPlay (c.sampleRate, 512, 2, 2);
        EXPECT_EQ (probe (*dsp).interpolationFactor(), c.interpolation);
        EXPECT_EQ (probe (*dsp).decimationFactor(), c.decimation);
        EXPECT_EQ (probe (*dsp).rateGain(), c.rateGain);

        for (int spring = 0; spring < 6; ++spring)
            for (int size = 0; size < 7; ++size)
            {
                const auto n = storedLength (spring, size, c.family);
                const auto& entry = probe (*dsp).bank()[(std::size_t) (spring * 7 + size)];
                EXPECT_EQ (entry.size(), (std::size_t) c.interpolation * n / (std::size_t) c.decimation)
                    << spring << ", " << size;
                longestSeen = std::max (longestSeen, entry.size());
            }

        EXPECT_EQ (probe (*dsp).maxIrLength(), longestSeen);
        EXPECT_EQ (probe (*dsp).slots().capacity(), longestSeen);

        // A load works at this rate and waits the rate's time.
        dsp->parameterChanged (VEN::paramSpring, 5.0f);
        dsp->parameterChanged (VEN::paramSpringSize, 6.0f);
        EXPECT_EQ (blocksUntilLoad (*dsp, 512), c.blocksUntilLoad);
        EXPECT_EQ (probe (*dsp).irLength(), (int) probe (*dsp).bank()[5 * 7 + 6].size());

        const auto output = run (*dsp, Channels { noise (48000, 11), noise (48000, 12) }, 512);
        for (const auto& channel : output)
            for (float x : channel)
                ASSERT_TRUE (std::isfinite (x));
    }

    EXPECT_EQ (longestSeen, 2u * 2u * 262144u) << "96 kHz doubles the 48 kHz family's longest response";
}

// Without a usable bank file the engine does as above the highest rate: no
// bank, no convolvers, the signal passed as bypassed whatever the controls
// ask, and a limitation that names the file and what is wrong with it. An
// array is checked when its family is first prepared, so a damaged one
// turns the reverb off at the rates of its family only.
TEST (Preparation, WithoutASpringBankTheSignalPassesDry)
{
    const std::string folder = testing::TempDir() + "zervb_damaged_bank_" + std::to_string (::getpid());
    std::filesystem::create_directories (folder);
    const auto& installed = VEN::IR::installedSpringBank();
    ASSERT_TRUE (installed.isOpen()) << installed.problem();
    const auto damagedCopy = [&] (int index) {
        std::ifstream in (installed.path(), std::ios::binary);
        std::vector<char> bytes { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
        const auto record = VEN::IR::bankRecord (reinterpret_cast<const unsigned char*> (bytes.data()), index);
        bytes[(std::size_t) (record.offset + 4 * record.length / 2)] ^= 0x01;
        const auto path = folder + "/" + std::to_string (index) + ".bank";
        std::ofstream (path, std::ios::binary).write (bytes.data(), (std::streamsize) bytes.size());
        return VEN::IR::SpringBankFile::open (path);
    };

    struct Case
    {
        std::shared_ptr<VEN::IR::SpringBankFile> springs;
        double rate;
        std::string says;
    };
    const std::string missing = testing::TempDir() + "no-such-folder";
    const std::shared_ptr<VEN::IR::SpringBankFile> absent = VEN::IR::SpringBankFile::open (missing + "/zervb-springs.bank");
    const std::shared_ptr<VEN::IR::SpringBankFile> damagedSizeOne = damagedCopy (VEN::IR::bankIndex (1, 2, 3));
    const Case cases[] = {
        { absent, 48000.0, missing + "/zervb-springs.bank" },
        { absent, 44100.0, missing + "/zervb-springs.bank" },
        { VEN::IR::findSpringBank ({ missing }), 96000.0, missing },
        { damagedSizeOne, 48000.0, "IR34_24000 does not match its checksum" },
        { damagedSizeOne, 96000.0, "IR34_24000 does not match its checksum" },
        { damagedCopy (VEN::IR::bankIndex (1, 0, 5)), 48000.0, "IR10_24000 does not match its checksum" },
    };
    const Channels input { noise (60000, 23), noise (60000, 24) };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.says + " at " + std::to_string (c.rate));
        auto dsp = std::make_unique<ZERVBDsp> (nullptr);
        probe (*dsp).useSprings (*c.springs);
        dsp->prepareToPlay (c.rate, 512, 2, 2);

        ASSERT_NE (dsp->getLimitation(), nullptr);
        const std::string limitation = dsp->getLimitation();
        EXPECT_NE (limitation.find ("spring bank"), std::string::npos) << limitation;
        EXPECT_NE (limitation.find (c.says), std::string::npos) << limitation;
        EXPECT_TRUE (std::all_of (probe (*dsp).bank().begin(), probe (*dsp).bank().end(), [] (const auto& e) { return e.empty(); }));

        const auto output = run (*dsp, input, 512, [&dsp] (int block) {
            if (block == 1)
            {
                dsp->parameterChanged (VEN::paramSpring, 5.0f);
                dsp->parameterChanged (VEN::paramSpringSize, 6.0f);
                dsp->parameterChanged (VEN::paramMix, 1.0f);
            }
        });
        EXPECT_EQ (output, input);
    }

    // The other family of a damaged bank is sound and plays.
    auto dsp = std::make_unique<ZERVBDsp> (nullptr);
    probe (*dsp).useSprings (*damagedSizeOne);
    dsp->prepareToPlay (44100.0, 512, 2, 2);
    EXPECT_EQ (dsp->getLimitation(), nullptr);
    EXPECT_NE (run (*dsp, input, 512), input);
    std::filesystem::remove_all (folder);
}

//==============================================================================
// The engine resamples an entry in shares, any range at a time, straight from
// the input. Against the whole-entry resampler: equal where only the rate is
// raised (every multiple of 44.1 and 48 kHz), and within single-precision
// rounding where a decimating stage follows (that resampler rounds between
// its stages).
TEST (Bank, EntriesResampledInSharesMatchTheWholeEntryResampler)
{
    const auto source = VEN::IR::springIrOfSpring (2, 0, 24000);
    const std::vector<float> input (source.data, source.data + 3001);
    const Ratio ratios[] = { { 2, 1 }, { 4, 1 }, { 8, 1 }, { 1, 2 }, { 2, 3 }, { 147, 160 }, { 160, 147 } };

    for (const auto& [u, d] : ratios)
    {
        SCOPED_TRACE (std::to_string (u) + "/" + std::to_string (d));
        const auto tables = std::make_unique<ResamplerTables> (u, d);
        const auto whole = resampleWhole (input, u, d, *tables);

        VEN::DSP::ResponseResampler resampler;
        resampler.prepare (u, d, tables->interpolator, tables->decimator);
        ASSERT_EQ (resampler.outputLength (input.size()), whole.size());

        // Uneven shares, in order, then the first ones again out of order.
        std::vector<float> shares (whole.size(), std::nanf (""));
        std::size_t at = 0;
        for (std::size_t share = 1; at < shares.size(); share = share * 3 + 1)
        {
            const auto end = std::min (at + share, shares.size());
            resampler.resample (input.data(), input.size(), shares.data(), at, end);
            at = end;
        }
        resampler.resample (input.data(), input.size(), shares.data(), 5, 40);

        float peak = 0.0f;
        double worst = 0.0;
        for (std::size_t n = 0; n < whole.size(); ++n)
        {
            peak = std::max (peak, std::abs (whole[n]));
            worst = std::max (worst, (double) std::abs (shares[n] - whole[n]));
        }
        ASSERT_GT (peak, 0.0f);
        if (d == 1)
            EXPECT_EQ (worst, 0.0);
        else
            EXPECT_LT (worst, 1e-6 * peak);
    }
}

// At a resampled rate nothing is resampled before it is needed; the response
// the engine starts with is the whole-entry resampler's.
TEST (Bank, ResampledEntriesAreMadeWhenNeeded)
{
    auto dsp = makeEngine (96000.0, 512);
    for (const auto& entry : probe (*dsp).bank())
    {
        EXPECT_TRUE (entry.isMadeWhenNeeded());
        EXPECT_EQ (entry.data(), nullptr);
        EXPECT_EQ (entry.size(), 2 * entry.sourceSize());
    }

    const auto& start = probe (*dsp).bank()[3];
    const std::vector<float> input (start.sourceData(), start.sourceData() + start.sourceSize());
    const auto whole = resampleWhole (input, 2, 1, *std::make_unique<ResamplerTables> (2, 1));

    ASSERT_EQ (probe (*dsp).irLength(), (int) whole.size());
    EXPECT_TRUE (std::equal (whole.begin(), whole.end(), probe (*dsp).shapedIr().begin()));
}

// Above 384 kHz the engine keeps no bank and no convolvers, passes the
// signal as bypassed (spring changes included) and says why; at 384 kHz and
// after a later preparation at a usual rate the reverb is back.
TEST (Preparation, RatesAboveTheHighestPassTheSignalDry)
{
    auto dsp = std::make_unique<ZERVBDsp> (nullptr);
    const Channels input { noise (60000, 21), noise (60000, 22) };

    for (double rate : { 1234567.8, 384000.1 })
    {
        SCOPED_TRACE (rate);
        dsp->prepareToPlay (rate, 512, 2, 2);
        EXPECT_NE (dsp->getLimitation(), nullptr);
        EXPECT_TRUE (std::all_of (probe (*dsp).bank().begin(), probe (*dsp).bank().end(), [] (const auto& e) { return e.empty(); }));
        dsp->parameterChanged (VEN::paramSpring, 4.0f);
        dsp->parameterChanged (VEN::paramSpringSize, 6.0f);
        EXPECT_EQ (run (*dsp, input, 512), input);
    }

    for (double rate : { 384000.0, 48000.0 })
    {
        SCOPED_TRACE (rate);
        dsp->prepareToPlay (rate, 512, 2, 2);
        EXPECT_EQ (dsp->getLimitation(), nullptr);
        dsp->parameterChanged (VEN::paramMix, 1.0f);
        const auto output = run (*dsp, input, 512);
        EXPECT_NE (output, input);
        for (const auto& channel : output)
            EXPECT_TRUE (std::all_of (channel.begin(), channel.end(), [] (float x) { return std::isfinite (x); }));
    }
}

//==============================================================================
TEST (Preparation, SameConfigurationKeepsTheResponseAndSilencesTheRunningState)
{
    auto dsp = makeEngine (48000.0, 512);
    const auto response = sparseResponse (2000, { { 0, 0.5f }, { 1500, -0.75f } });
    probe (*dsp).bankEntry (3) = response;
    dsp->parameterChanged (VEN::paramMode, 0.0f);
    dsp->parameterChanged (VEN::paramMix, 0.3f);
    dsp->parameterChanged (VEN::paramSpring, 0.0f);
    ASSERT_GT (blocksUntilLoad (*dsp, 512), 0);
    run (*dsp, Channels { noise (20000, 13), noise (20000, 14) }, 512);

    const auto targets = probe (*dsp).targetValues();
    const auto* bankData = probe (*dsp).bank()[10].data();
    const int slot = probe (*dsp).slotCounter(), tails = probe (*dsp).tailsActive(), remaining = probe (*dsp).tailRemaining (0);
    const double fadeIn = probe (*dsp).fadeInPosition (0), fadeOut = probe (*dsp).fadeOutPosition (0);
    ASSERT_NE (probe (*dsp).currentValues(), targets) << "still gliding";

    dsp->prepareToPlay (48000.0, 512, 2, 2);

    EXPECT_EQ (probe (*dsp).currentValues(), targets) << "jumped to the targets";
    EXPECT_EQ (probe (*dsp).targetValues(), targets);
    EXPECT_EQ (probe (*dsp).bank()[10].data(), bankData);
    EXPECT_EQ (probe (*dsp).bank()[3], response);
    EXPECT_EQ (probe (*dsp).slotCounter(), slot);
    EXPECT_EQ (probe (*dsp).tailsActive(), tails);
    EXPECT_EQ (probe (*dsp).tailRemaining (0), remaining);
    EXPECT_EQ (probe (*dsp).fadeInPosition (0), fadeIn);
    EXPECT_EQ (probe (*dsp).fadeOutPosition (0), fadeOut);
    EXPECT_EQ (probe (*dsp).routing().numPaths, 1) << "Mono kept";

    for (const auto& channel : probe (*dsp).preDelayBuffer().data)
        EXPECT_TRUE (std::all_of (channel.begin(), channel.end(), [] (double x) { return x == 0.0; }));
    EXPECT_EQ (probe (*dsp).preDelayBuffer().writePositions[0], 0);
    const auto isZero = [] (const VEN::DSP::BiquadState& s) { return s.s1 == 0.0 && s.s2 == 0.0; };
    EXPECT_TRUE (std::all_of (std::begin (probe (*dsp).bassCutState()), std::end (probe (*dsp).bassCutState()), isZero));
    for (const auto& band : probe (*dsp).toneState())
        EXPECT_TRUE (std::all_of (std::begin (band), std::end (band), isZero));
    EXPECT_TRUE (std::all_of (std::begin (probe (*dsp).duckFilterState()), std::end (probe (*dsp).duckFilterState()), isZero));
    EXPECT_EQ (probe (*dsp).meters().value (0), 0.0);
    EXPECT_EQ (probe (*dsp).meters().value (1), 0.0);

    // The loaded response still plays, once the old input has run through.
    dsp->parameterChanged (VEN::paramMode, 1.0f);
    makeTransparent (*dsp);
    run (*dsp, silence (2, 200000), 512);
    auto input = silence (2, 4000);
    input[0][0] = 1.0f;
    const auto output = run (*dsp, input, 512);
    for (std::size_t i = 0; i < 4000; ++i)
        ASSERT_NEAR (output[0][i], i < response.size() ? (double) (response[i] * 0.014f) : 0.0, 1e-8) << i;

    // A different configuration prepares in full: defaults, slot 0 primed
    // with Spring A, and the duck engaged.
    dsp->prepareToPlay (48000.0, 256, 2, 2);
    EXPECT_EQ (probe (*dsp).slotCounter(), -1);
    EXPECT_EQ (probe (*dsp).targetValues().mix, 0.5);
    EXPECT_EQ (probe (*dsp).routing().numPaths, 2);
    EXPECT_EQ (probe (*dsp).currentValues().duck, 1.0);
    EXPECT_EQ (probe (*dsp).irLength(), (int) probe (*dsp).bank()[3].size());
    EXPECT_EQ (probe (*dsp).bank()[3].size(), 262144u) << "the bank is filled again";
}

TEST (Preparation, ZeroBlockSizePassesAudioThrough)
{
    auto dsp = makeEngine (48000.0, 0);
    EXPECT_EQ (probe (*dsp).headSize(), 1u);
    EXPECT_EQ (probe (*dsp).tailSize(), 8192u);

    const auto left = noise (300, 15), right = noise (300, 16);
    std::vector<float> outLeft (300, 0.0f), outRight (300, 0.0f);
    const float* in[2] = { left.data(), right.data() };
    float* out[2] = { outLeft.data(), outRight.data() };
    dsp->processFloat (300, in, out);
    EXPECT_EQ (outLeft, left);
    EXPECT_EQ (outRight, right);
}

// A host that promises huge blocks (Audacity: 1048576 samples) gets an
// engine sized for 8192-sample blocks, which takes the huge ones in pieces
// and sounds exactly as one prepared for 8192.
TEST (Preparation, HugeBlockSizesArePreparedAsTheLargestRealBlock)
{
    auto huge = makeEngine (48000.0, 1048576);
    auto largest = makeEngine (48000.0, 8192);
    EXPECT_EQ (probe (*huge).headSize(), 8192u);
    EXPECT_EQ (probe (*huge).tailSize(), 16384u);

    const std::size_t length = 30000;
    const auto left = noise (length, 17), right = noise (length, 18);
    std::vector<float> outHuge[2] = { std::vector<float> (length), std::vector<float> (length) };
    std::vector<float> outLargest[2] = { std::vector<float> (length), std::vector<float> (length) };
    const float* in[2] = { left.data(), right.data() };
    float* intoHuge[2] = { outHuge[0].data(), outHuge[1].data() };
    float* intoLargest[2] = { outLargest[0].data(), outLargest[1].data() };
    huge->processFloat ((int) length, in, intoHuge);
    largest->processFloat ((int) length, in, intoLargest);
    EXPECT_EQ (outHuge[0], outLargest[0]);
    EXPECT_EQ (outHuge[1], outLargest[1]);
}

//==============================================================================
TEST (CircularBuffer, ReplacedBufferLivesForOneMoreReplacement)
{
    using VEN::DSP::CircularBuffer;
    auto first = std::make_unique<CircularBuffer>();
    const auto* firstAddress = first.get();
    auto second = CircularBuffer::realloc (std::move (first), 2, 5);
    EXPECT_EQ (second->previous.get(), firstAddress);
    EXPECT_EQ (second->numChannels, 2);
    EXPECT_EQ (second->length, 5);
    ASSERT_EQ (second->data.size(), 2u);
    EXPECT_EQ (second->data[1], std::vector<double> (10, 0.0));

    const auto* secondAddress = second.get();
    auto third = CircularBuffer::realloc (std::move (second), 1, 3);
    EXPECT_EQ (third->previous.get(), secondAddress);
    EXPECT_EQ (third->previous->previous, nullptr) << "the first buffer is gone";
}

TEST (CircularBuffer, WriteThenReadAndReadThenWrite)
{
    auto buffer = VEN::DSP::CircularBuffer::realloc (std::make_unique<VEN::DSP::CircularBuffer>(), 1, 4);

    // Write-then-read: d steps back, 0 being the sample just written.
    for (int k = 1; k <= 11; ++k)
    {
        buffer->write (0, k);
        for (int d = 0; d < 4; ++d)
            EXPECT_EQ (buffer->readBack (0, d), k - d > 0 ? k - d : 0) << k << ", " << d;
        buffer->advance (0);
    }

    // Read-then-write: the sample written `length` steps ago.
    buffer->clear();
    for (int k = 1; k <= 11; ++k)
    {
        EXPECT_EQ (buffer->oldest (0), k > 4 ? k - 4 : 0) << k;
        buffer->write (0, k);
        buffer->advance (0);
    }
}

} // namespace

namespace
{

// The bank costs memory and preparation time once per process and rate, not
// once per instance: stored sizes are read where they are embedded, and what
// preparation computes (size "2", resampled banks) is shared by engines at
// the same rate.
TEST (Bank, EnginesAtOneRateShareTheirResponses)
{
    for (const double rate : { 48000.0, 96000.0, 32000.0 })
    {
        SCOPED_TRACE (rate);
        auto a = VEN::enginetest::makeEngine (rate, 512);
        auto b = VEN::enginetest::makeEngine (rate, 64);

        for (std::size_t k = 0; k < probe (*a).bank().size(); ++k)
        {
            EXPECT_EQ (probe (*a).bank()[k].data(), probe (*b).bank()[k].data()) << k;
            EXPECT_EQ (probe (*a).bank()[k].size(), probe (*b).bank()[k].size()) << k;
        }

        if (rate == 48000.0)
        {
            for (int spring = 0; spring < 6; ++spring)
                for (int size = 0; size < 6; ++size)
                    EXPECT_EQ (probe (*a).bank()[(std::size_t) (spring * 7 + size)].data(),
                               VEN::IR::springIrOfSpring (spring, size, 24000).data);
        }
    }
}

} // namespace
