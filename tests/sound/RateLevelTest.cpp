// The wet level does not depend on the host's sample rate: every factory
// program, fed tones and a band of noise made alike at every rate, sounds as
// loud at each supported rate as at the stored rate of its response family
// (44.1 or 48 kHz).

#include "ParameterSettings.h"
#include "Renderer.h"
#include "SampleRateFamily.h"
#include "ZERVBProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>

namespace
{

using VEN::cli::RenderOptions;

// The sound starts once a program's spring has long finished loading, and is
// measured once the wet level has built up.
constexpr double silenceFirst = 2.5;
constexpr double seconds = 2.5;
constexpr double measuredFrom = silenceFirst + 1.0;
constexpr double toleranceDb = 0.5;

enum class Signal
{
    tone,
    noise
};

// Defined in continuous time, so that every rate gets the same sound: tones
// round 500 Hz, or a hundred sines of random phase spread evenly in log
// frequency from 80 Hz to 8 kHz (a band of noise below every rate's Nyquist).
juce::AudioBuffer<float> makeSignal (Signal signal, double rate)
{
    const int silent = (int) (silenceFirst * rate);
    const int length = (int) (seconds * rate);
    juce::AudioBuffer<float> out (1, silent + length);
    out.clear();
    auto* data = out.getWritePointer (0, silent);
    const double twoPi = juce::MathConstants<double>::twoPi;

    if (signal == Signal::tone)
    {
        // Three tones round 500 Hz rather than one: a spring's response has
        // resonances a fraction of a hertz wide, and a rate whose ratio is
        // approximated (37.013 kHz plays the response 0.02 cent sharp) moves
        // a single tone that sits on one by most of a decibel, where its
        // neighbours move by hundredths.
        for (const double frequency : { 480.0, 500.0, 520.0 })
            for (int i = 0; i < length; ++i)
                data[i] += (float) (0.05 * std::sin (twoPi * frequency * i / rate));
        return out;
    }

    std::mt19937 random (5);
    std::uniform_real_distribution<double> phase (0.0, twoPi);
    constexpr int sines = 100;
    for (int k = 0; k < sines; ++k)
    {
        const double frequency = 80.0 * std::pow (100.0, k / (sines - 1.0));
        const double start = phase (random);
        for (int i = 0; i < length; ++i)
            data[i] += (float) (0.02 * std::sin (start + twoPi * frequency * i / rate));
    }
    return out;
}

double wetLevelDb (int program, Signal signal, double rate)
{
    VEN::ZERVBProcessor processor;
    RenderOptions options;
    options.program = juce::String (program);
    options.settings.add ({ "Mix", "100 %" });
    options.settings.add ({ "Dry Mute", "On" });
    options.tailSeconds = 0.0;

    const auto input = makeSignal (signal, rate);
    const auto result = VEN::cli::renderThroughProcessor (
        processor, input, rate, options, [&] (juce::AudioProcessor& p) { return VEN::cli::applyOptions (p, options); });
    EXPECT_EQ (result.error, "");

    const int from = (int) (measuredFrom * rate);
    const int count = input.getNumSamples() - from;
    double sum = 0.0;
    for (int ch = 0; ch < result.output.getNumChannels(); ++ch)
        for (int i = from; i < from + count; ++i)
            sum += (double) result.output.getSample (ch, i) * result.output.getSample (ch, i);

    return 10.0 * std::log10 (sum / (count * result.output.getNumChannels()));
}

class RateLevel : public testing::TestWithParam<double>
{
};

TEST_P (RateLevel, EveryProgramIsAsWetAsAtItsFamilysRate)
{
    const double rate = GetParam();
    const double familyRate = VEN::chooseSampleRateFamily (rate).baseRate;

    for (int program = 0; program < 8; ++program)
        for (const auto signal : { Signal::tone, Signal::noise })
        {
            // The family's own rate is measured once per program and signal.
            static std::map<std::tuple<int, int, double>, double> atFamilyRate;
            const auto key = std::make_tuple (program, (int) signal, familyRate);
            if (atFamilyRate.count (key) == 0)
                atFamilyRate[key] = wetLevelDb (program, signal, familyRate);

            const double difference = wetLevelDb (program, signal, rate) - atFamilyRate[key];
            std::printf ("[ level    ] %.3f kHz, program %d, %s: %+.2f dB against %.1f kHz\n", rate / 1000.0, program,
                         signal == Signal::tone ? "tone" : "noise", difference, familyRate / 1000.0);
            EXPECT_NEAR (difference, 0.0, toleranceDb) << "program " << program << (signal == Signal::tone ? ", tone" : ", noise");
        }
}

INSTANTIATE_TEST_SUITE_P (Rates, RateLevel,
                          testing::Values (22050.0, 32000.0, 37013.0, 88200.0, 96000.0, 176400.0, 192000.0, 384000.0),
                          [] (const testing::TestParamInfo<double>& rate) { return juce::String ((int) rate.param).toStdString(); });

} // namespace
