// Shared pieces of the engine tests: prepared engines, block drivers,
// analytic filter magnitudes and a transparent set-up that leaves only the
// convolution, the slot fades and the pre-delay between input and output.
#pragma once

#include "ZERVBDsp.h"
#include "ZERVBDspProbe.h"

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace VEN::enginetest
{

using Channels = std::vector<std::vector<float>>;
using Engine = VEN::ZERVBDsp;

inline VEN::ZERVBDspProbe probe (Engine& dsp)
{
    return VEN::ZERVBDspProbe (dsp);
}

// A fully prepared engine. The engine holds the resampler tables inline, so
// it lives on the heap as in the processor.
std::unique_ptr<Engine> makeEngine (double sampleRate, int blockSize, int numInputs = 2, int numOutputs = 2);

// Runs `input` through processFloat in place, the way the processor hands a
// block over (the same channel array as input and output, max(ins, outs)
// channels), in blocks of `blockSize` (the last one may be shorter).
// `beforeBlock(k)` runs before block k, where parameter changes belong.
Channels run (Engine& dsp, const Channels& input, int blockSize,
              const std::function<void (int)>& beforeBlock = nullptr);

Channels silence (int numChannels, std::size_t numSamples);
std::vector<float> noise (std::size_t numSamples, unsigned seed, float amplitude = 0.5f);

// |H(e^jw)| of a biquad b0, b1, a1, b2, a2 at frequency f.
double magnitude (const double* c, double f, double sampleRate);
double magnitude (const VEN::DSP::BiquadCoefficients& c, double f, double sampleRate);
std::array<double, 5> asArray (const VEN::DSP::BiquadCoefficients& c);

// The smoothed-value bank as the engine's behaviour is described: 31 slots,
// power, input A and B, output A and B, duck, (unused), pre-delay, decay,
// (three unused), mix, dry, link, the low, mid and high bands (b0, b1, a1,
// b2, a2 each) and the spring gain. The tests speak in slots; the engine
// names its values (decay and link are not smoothed, and slots no one reads
// are not kept).
enum Slot
{
    slotPower = 0,
    slotInputA = 1,
    slotInputB = 2,
    slotOutputA = 3,
    slotOutputB = 4,
    slotDuck = 5,
    slotPreDelay = 7,
    slotDecay = 8,
    slotMix = 12,
    slotDry = 13,
    slotLink = 14,
    slotLow = 15,
    slotMid = 20,
    slotHigh = 25,
    slotSpringGain = 30,
    numSlots = 31
};
using Slots = std::array<double, numSlots>;
Slots targetSlots (Engine& dsp);
Slots currentSlots (Engine& dsp);

// Unity gains and mix 1, no duck, no bass cut, flat (identity) tone bands,
// spring and rate gain 1, no pre-delay, and current values equal to targets:
// the output is then sum over slots of 0.014 * (convolver output), delayed by
// the pre-delay. Uses the short preparation to jump the smoothed values.
void makeTransparent (Engine& dsp);

// Jumps every smoothed value to its target (the short preparation path),
// which also silences the pre-delay line and the filter states.
void settle (Engine& dsp);

// Puts `ir` into both convolvers of `slot` in place of their response.
void installResponse (Engine& dsp, int slot, const std::vector<float>& ir);

// Loads the engine's current spring, size and decay at once, as the reload
// trigger does when the wait has run out, and completes the load's work
// (which blocks would otherwise spread over the silent start of the fade-in).
void loadNow (Engine& dsp);

// Processes silent blocks until a load happens; returns the number of
// blocks, the one that loaded included (0 if none within `limit`).
int blocksUntilLoad (Engine& dsp, int blockSize, int limit = 100000);

// A response with `taps` (position, gain) and `length` samples.
std::vector<float> sparseResponse (std::size_t length, std::initializer_list<std::pair<std::size_t, float>> taps);

} // namespace VEN::enginetest
