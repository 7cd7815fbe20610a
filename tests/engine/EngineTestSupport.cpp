/*
 * Builds the helpers the engine tests share. run feeds input through the engine in place, one
 * block at a time. magnitude evaluates a biquad's response analytically, and slotsOf maps the
 * engine's named smoothed values onto slot indices. makeTransparent writes its targets first and
 * then calls settle, which prepares again with the same settings so the current values jump to
 * those targets; the targets must be written before that call.
 */
#include "EngineTestSupport.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <random>

namespace VEN::enginetest
{

std::unique_ptr<Engine> makeEngine (double sampleRate, int blockSize, int numInputs, int numOutputs)
{
    auto dsp = std::make_unique<Engine> (nullptr);
    dsp->prepareToPlay (sampleRate, blockSize, numInputs, numOutputs);
    return dsp;
}

Channels run (Engine& dsp, const Channels& input, int blockSize, const std::function<void (int)>& beforeBlock)
{
    // Length comes from channel 0 alone. Empty input gives no blocks and numOutputs empty output
    // channels.
    const auto length = input.empty() ? std::size_t (0) : input[0].size();
    // The buffer holds max(ins, outs) channels, so with 1 input and 2 outputs the second channel
    // starts as zeros that the engine may write into.
    const int numChannels = std::max (dsp.numInputs, dsp.numOutputs);
    Channels output ((std::size_t) dsp.numOutputs, std::vector<float> (length, 0.0f));
    Channels buffer ((std::size_t) numChannels, std::vector<float> ((std::size_t) blockSize, 0.0f));
    std::vector<float*> pointers;

    for (auto& channel : buffer)
        pointers.push_back (channel.data());

    int block = 0;

    for (std::size_t start = 0; start < length; start += (std::size_t) blockSize, ++block)
    {
        const auto n = std::min ((std::size_t) blockSize, length - start);

        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto& to = buffer[(std::size_t) ch];
            // Zeroing first means a channel without input, or the unused tail of a short last
            // block, carries no samples from the block before.
            std::fill (to.begin(), to.end(), 0.0f);

            if (ch < (int) input.size())
                std::copy_n (input[(std::size_t) ch].begin() + (long) start, n, to.begin());
        }

        if (beforeBlock)
            beforeBlock (block);

        // The same pointer array serves as input and output, because the engine works in place the
        // way the processor calls it.
        dsp.processFloat ((int) n, pointers.data(), pointers.data());

        for (int ch = 0; ch < dsp.numOutputs; ++ch)
            std::copy_n (buffer[(std::size_t) ch].begin(), n, output[(std::size_t) ch].begin() + (long) start);
    }

    return output;
}

Channels silence (int numChannels, std::size_t numSamples)
{
    return Channels ((std::size_t) numChannels, std::vector<float> (numSamples, 0.0f));
}

std::vector<float> noise (std::size_t numSamples, unsigned seed, float amplitude)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-amplitude, amplitude);
    std::vector<float> v (numSamples);

    for (auto& x : v)
        x = dist (rng);

    return v;
}

double magnitude (const double* c, double f, double sampleRate)
{
    // z1 is e^-jw. The array order is b0, b1, a1, b2, a2, so c[3] is b2 and c[2] is a1. The
    // identity {1, 0, 0, 0, 0} gives 1 at every frequency.
    const auto z1 = std::polar (1.0, -2.0 * M_PI * f / sampleRate);
    return std::abs ((c[0] + c[1] * z1 + c[3] * z1 * z1) / (1.0 + c[2] * z1 + c[4] * z1 * z1));
}

void settle (Engine& dsp)
{
    dsp.prepareToPlay (dsp.sampleRate, dsp.blockSize, dsp.numInputs, dsp.numOutputs);
}

std::array<double, 5> asArray (const VEN::DSP::BiquadCoefficients& c)
{
    // This order matches the slot layout, so the five values copy straight into consecutive slots.
    return { c.b0, c.b1, c.a1, c.b2, c.a2 };
}

double magnitude (const VEN::DSP::BiquadCoefficients& c, double f, double sampleRate)
{
    const auto a = asArray (c);
    return magnitude (a.data(), f, sampleRate);
}

namespace
{
    Slots slotsOf (const VEN::DSP::SmoothedControls& v, double decay, bool linked)
    {
        // Value-initialised, so the slots no one fills stay 0.
        Slots s {};
        s[slotPower] = v.power;
        s[slotInputA] = v.inputGain[0];
        s[slotInputB] = v.inputGain[1];
        s[slotOutputA] = v.outputGain[0];
        s[slotOutputB] = v.outputGain[1];
        s[slotDuck] = v.duck;
        s[slotPreDelay] = v.preDelay;
        s[slotDecay] = decay;
        s[slotMix] = v.mix;
        s[slotDry] = v.dry;
        s[slotLink] = linked ? 1.0 : 0.0;
        // Each band's five coefficients go into five slots from its first one: low fills 15 to 19,
        // mid 20 to 24 and high 25 to 29.
        for (const auto& [first, band] : { std::pair (slotLow, &v.low), std::pair (slotMid, &v.mid), std::pair (slotHigh, &v.high) })
        {
            const auto c = asArray (*band);
            std::copy (c.begin(), c.end(), s.begin() + first);
        }
        s[slotSpringGain] = v.springGain;
        return s;
    }
}

Slots targetSlots (Engine& dsp)
{
    return slotsOf (probe (dsp).targetValues(), probe (dsp).decay(), probe (dsp).linked());
}

// Decay and link are not smoothed: their current value is their target.
Slots currentSlots (Engine& dsp)
{
    return slotsOf (probe (dsp).currentValues(), probe (dsp).decay(), probe (dsp).linked());
}

void makeTransparent (Engine& dsp)
{
    auto& t = probe (dsp).targetValues();
    t.power = 1.0;
    t.inputGain[0] = t.inputGain[1] = 1.0;
    t.outputGain[0] = t.outputGain[1] = 1.0;
    t.duck = 0.0;
    t.preDelay = 0.0;
    t.mix = 1.0;
    t.dry = 1.0;
    t.springGain = 1.0;

    const VEN::DSP::BiquadCoefficients identity { 1.0, 0.0, 0.0, 0.0, 0.0 };
    t.low = t.mid = t.high = identity;
    // The bass cut is set directly, apart from the smoothed targets.
    probe (dsp).bassCutCoefficients() = identity;
    probe (dsp).duckCountdown() = 0;
    probe (dsp).rateGain() = 1.0;
    settle (dsp);
}

void installResponse (Engine& dsp, int slot, const std::vector<float>& ir)
{
    // Slot k uses convolvers 2k and 2k + 1; slot 1, for example, uses 2 and 3.
    for (int c : { 2 * slot, 2 * slot + 1 })
        probe (dsp).convolver (c).update (ir.data(), nullptr, ir.size());
}

void loadNow (Engine& dsp)
{
    probe (dsp).loadNow();
}

int blocksUntilLoad (Engine& dsp, int blockSize, int limit)
{
    // Any change of the counter from this starting value counts as a load. k counts from 1, so a
    // load in the first block returns 1.
    const int before = probe (dsp).slotCounter();
    std::vector<float> buffer[2] = { std::vector<float> ((std::size_t) blockSize), std::vector<float> ((std::size_t) blockSize) };
    float* io[2] = { buffer[0].data(), buffer[1].data() };

    for (int k = 1; k <= limit; ++k)
    {
        // The buffers are refilled with silence on each pass, because processing in place
        // overwrites them.
        std::fill (buffer[0].begin(), buffer[0].end(), 0.0f);
        std::fill (buffer[1].begin(), buffer[1].end(), 0.0f);
        dsp.processFloat (blockSize, io, io);

        if (probe (dsp).slotCounter() != before)
            return k;
    }

    return 0;
}

std::vector<float> sparseResponse (std::size_t length, std::initializer_list<std::pair<std::size_t, float>> taps)
{
    std::vector<float> ir (length, 0.0f);

    // If two taps share a position, the later one's gain replaces the earlier one's.
    for (const auto& [position, gain] : taps)
        ir[position] = gain;

    return ir;
}

} // namespace VEN::enginetest
