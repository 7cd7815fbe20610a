// A naive, sample-by-sample model of the engine's chain for a short, known
// response and no loads: input stage, direct convolution, smoothing, pre-delay,
// tone, gains, mix, output gain, duck, power and meters, written from the
// behaviour's description rather than from the engine's code. It takes the
// targets and the bass-cut coefficients from the engine after each parameter
// change (their values are checked on their own) and runs everything else
// itself, including the routing and the duck's countdown.
#pragma once

#include "EngineTestSupport.h"

#include <array>
#include <cmath>
#include <vector>

namespace VEN::enginetest
{

// Runs a known impulse response through a sample-by-sample model of the engine's whole signal
// chain, so tests can compare the engine's output and meters against it. The constructor and
// parameterChanged copy the 31 parameter targets and the filter coefficients out of the engine.
// process then does everything else itself, block by block: it picks the routing from the mode,
// applies the input stage and direct convolution, and then, for each sample, the smoothing,
// pre-delay, tone, mix, gains, duck and meters. parameterChanged must be called after every change
// the engine receives, or the targets fall out of step.
class ReferenceChain
{
public:
    ReferenceChain (Engine& dsp, std::vector<float> response)
        : fs (dsp.sampleRate),
          numInputs (dsp.numInputs),
          numOutputs (dsp.numOutputs),
          ir (std::move (response)),
          smoothing (1.0 - std::exp (-1.0 / (0.05 * dsp.sampleRate))),
          current (targetSlots (dsp)),
          target (targetSlots (dsp)),
          duckCountdown ((int) dsp.sampleRate),
          rateGain (probe (dsp).rateGain()),
          preDelay (2, std::vector<double> ((std::size_t) dsp.sampleRate, 0.0))
    {
        bassCut = asArray (probe (dsp).bassCutCoefficients());
        duck = asArray (probe (dsp).duckFilterCoefficients());
        meterFilter = asArray (probe (dsp).meterFilterCoefficients());
    }

    // Follows a parameter change the engine has just received.
    void parameterChanged (Engine& dsp, int index, float value)
    {
        if (index == VEN::paramMode)
        {
            // A mode change turns the duck on and restarts its one-second countdown. An
            // out-of-range mode still does this but keeps the previous routing.
            target[5] = 1.0;
            const int m = (int) value;
            if (m >= 0 && m <= 2)
                mode = m;
            duckCountdown = (int) fs;
            return;
        }

        const auto targets = targetSlots (dsp);
        // Slot 5 is skipped because the countdown here owns the duck target, not the engine.
        for (int slot = 0; slot < 31; ++slot)
            if (slot != 5)
                target[(std::size_t) slot] = targets[(std::size_t) slot];

        bassCut = asArray (probe (dsp).bassCutCoefficients());
    }

    // One block, in place, with the engine's channel conventions.
    void process (Channels& io, std::size_t start, std::size_t n)
    {
        // Mono, Stereo, Mono2Stereo.
        const int stagesOfMode[3] = { 1, 2, 1 };
        const int averagedOfMode[3] = { 2, 1, 2 };
        const int pathsOfMode[3] = { 1, 2, 2 };
        const int stageOfPath1[3] = { 0, 1, 0 };
        const int pathOfOutput1[3] = { 0, 1, 1 };

        // With a single output, every mode falls back to one stage that reads one channel, feeding
        // one path.
        const int numStages = std::min (stagesOfMode[mode], numOutputs);
        const int numAveraged = std::min (averagedOfMode[mode], numOutputs);
        const int numPaths = std::min (pathsOfMode[mode], numOutputs);
        const int stageOf[2] = { 0, stageOfPath1[mode] };
        const int pathOf[2] = { 0, pathOfOutput1[mode] };

        // Read channels: with one input and two outputs both read input 0.
        auto read = [&] (int k, std::size_t i) -> double {
            if (k < numInputs)
                return io[(std::size_t) k][start + i];
            // Any other channel beyond the inputs reads as silence.
            if (numInputs == 1 && numOutputs == 2 && k == 1)
                return io[0][start + i];
            return 0.0;
        };

        std::vector<std::vector<double>> dry (2, std::vector<double> (n));
        for (int k = 0; k < 2; ++k)
            for (std::size_t i = 0; i < n; ++i)
                dry[(std::size_t) k][i] = read (k, i);

        // Input stage, gains as they stand at the start of the block.
        std::vector<std::vector<float>> filtered (2, std::vector<float> (n, 0.0f));
        for (int j = 0; j < numStages; ++j)
        {
            // These gains are read before the per-sample smoothing below, so they hold for the
            // whole block.
            const double gain = current[j == 0 ? 1 : 2];
            for (std::size_t i = 0; i < n; ++i)
            {
                double s = 0.0;
                // Stage j averages channels j to j+numAveraged-1. In Mono, channel values 0.4 and
                // 0.2 give 0.3.
                for (int k = j; k < j + numAveraged; ++k)
                    s += dry[(std::size_t) k][i] * (1.0 / numAveraged);
                // Rounded to float before the bass cut, so the model works on float samples like
                // the engine.
                const float v = (float) (s * gain);
                filtered[(std::size_t) j][i] = (float) tdf2 (bassCut.data(), bassCutState[(std::size_t) j], v);
            }
        }

        // Each path's convolver sees only the blocks in which it runs.
        std::vector<std::vector<double>> convolved (2, std::vector<double> (n, 0.0));
        for (int p = 0; p < numPaths; ++p)
        {
            auto& history = convolverInput[(std::size_t) p];
            const auto& in = filtered[(std::size_t) stageOf[p]];
            // The history keeps every sample this path has ever received, so the convolution spans
            // block boundaries.
            history.insert (history.end(), in.begin(), in.end());
            const std::size_t base = history.size() - n;

            for (std::size_t i = 0; i < n; ++i)
            {
                double acc = 0.0;
                // The m <= base + i bound stops the sum at the first sample ever received, so the
                // response starts out truncated.
                for (std::size_t m = 0; m < ir.size() && m <= base + i; ++m)
                    acc += (double) ir[m] * history[base + i - m];
                convolved[(std::size_t) p][i] = (double) ((float) acc * 0.014f);
            }
        }

        for (std::size_t i = 0; i < n; ++i)
        {
            // Each slot moves a fraction of the way to its target at every sample, before any of
            // them is used.
            for (std::size_t s = 0; s < 31; ++s)
                current[s] += (target[s] - current[s]) * smoothing;

            double wet[2] = { 0.0, 0.0 };
            for (int p = 0; p < numPaths; ++p)
            {
                // Path 1 is delayed by another 12 ms; at 48 kHz that is 576 samples.
                const double delay = current[7] + (p >= 1 ? 12.0 * fs / 1000.0 : 0.0);
                auto& line = preDelay[(std::size_t) p];
                const auto length = line.size();
                auto& position = preDelayPosition[(std::size_t) p];
                // The sample is written before the read, so a delay of zero returns the current
                // sample.
                line[position] = convolved[(std::size_t) p][i];
                const auto whole = (std::size_t) delay;
                const double fraction = delay - (double) whole;
                const double a = line[(position + length - whole) % length];
                const double b = line[(position + length - whole - 1) % length];
                position = (position + 1) % length;

                // Linear interpolation between whole and whole+1 samples back. A delay of 10.25
                // gives 0.75 of the sample 10 back plus 0.25 of the one 11 back.
                double w = a + (b - a) * fraction;
                for (int band = 0; band < 3; ++band)
                    w = tdf2 (&current[15 + 5 * (std::size_t) band], toneState[(std::size_t) band][(std::size_t) p], w);
                wet[p] = w * rateGain * current[30];
            }

            double meterIn[2] = { 0.0, 0.0 };
            for (int ch = 0; ch < std::min (numOutputs, 2); ++ch)
            {
                const double r = dry[(std::size_t) ch][i];
                const double d = r * current[ch == 0 ? 1 : 2] * current[13];
                // d is the dry signal with input gain and slot 13 applied; slot 12 blends from d
                // (0) to wet (1).
                double x = (wet[pathOf[ch]] - d) * current[12] + d;
                x *= current[ch == 0 ? 3 : 4];
                // The duck filter runs even when slot 5 is zero, so its state stays current.
                const double y = tdf2 (duck.data(), duckState[(std::size_t) ch], x);

                if (current[5] > 0.0)
                {
                    // The countdown drops once per output channel per sample, so with two outputs
                    // it ends after half a second.
                    const int q = duckCountdown--;
                    if (q <= 1)
                        target[5] = 0.0;
                }

                const double z = (y - x) * current[5] + x;
                meterIn[ch] = z * 5.3088444423098835;
                // Slot 0 blends from the raw input (0) to the processed signal (1).
                io[(std::size_t) ch][start + i] = (float) ((z - r) * current[0] + r);
            }

            // In Mono, pathOf[1] is 0, so both meters follow channel 0.
            const double meterInputs[2] = { std::abs (meterIn[0]), std::abs (meterIn[pathOf[1]]) };
            for (int k = 0; k < 2; ++k)
            {
                auto& s = meterState[(std::size_t) k]; // x1, x2, y1, y2
                const double* c = meterFilter.data();
                const double x = meterInputs[k];
                // A direct-form biquad with the same coefficient layout as tdf2: b0, b1, a1, b2,
                // a2.
                const double y = c[0] * x + c[1] * s[0] + c[3] * s[1] - c[2] * s[2] - c[4] * s[3];
                // Only the fed-back output is clamped to 0..1; meters gets the unclamped value.
                s = { x, s[0], std::min (std::max (y, 0.0), 1.0), s[2] };
                meters[k] = y;
            }
        }
    }

    // Holds the meter outputs for the last sample of the most recent block.
    double meters[2] = { 0.0, 0.0 };

private:
    // A transposed direct-form II biquad with c = b0, b1, a1, b2, a2 and its two-value state.
    static double tdf2 (const double* c, std::array<double, 2>& s, double x)
    {
        const double y = c[0] * x + s[0];
        s[0] = c[1] * x - c[2] * y + s[1];
        s[1] = c[3] * x - c[4] * y;
        return y;
    }

    double fs;
    int numInputs;
    int numOutputs;
    std::vector<float> ir;
    double smoothing;
    std::array<double, 31> current;
    std::array<double, 31> target;
    // Starts in Stereo routing until a mode change arrives.
    int mode = 1;
    int duckCountdown;
    double rateGain;
    std::array<double, 5> bassCut {};
    std::array<double, 5> duck {};
    std::array<double, 5> meterFilter {};
    std::array<std::array<double, 2>, 2> bassCutState {};
    std::array<std::array<double, 2>, 2> duckState {};
    std::array<std::array<std::array<double, 2>, 2>, 3> toneState {};
    std::array<std::array<double, 4>, 2> meterState {};
    std::vector<std::vector<double>> preDelay;
    std::array<std::size_t, 2> preDelayPosition {};
    std::array<std::vector<float>, 2> convolverInput;
};

} // namespace VEN::enginetest
