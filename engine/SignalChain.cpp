#include "ZERVBDsp.h"

#include "DenormalGuard.h"
#include "LevelLaws.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace VEN
{

namespace
{
    // The convolver outputs' scale, applied in single precision.
    constexpr float convolverScale = 0.014f;

    inline double fadeInGain (double position, double sampleRate)
    {
        return std::min (std::max (position / sampleRate, 0.0), 1.0);
    }

    inline double fadeOutGain (double position, double sampleRate)
    {
        const double x = position / sampleRate;
        return x > 1.0 ? 0.0 : 1.0 - std::max (x, 0.0);
    }
}

//==============================================================================
void ZERVBDsp::processFloat (int numSamples, const float* const* inputs, float* const* outputs)
{
    process (numSamples, inputs, outputs);
}

void ZERVBDsp::processDouble (int numSamples, const double* const* inputs, double* const* outputs)
{
    process (numSamples, inputs, outputs);
}

template <typename Sample>
void ZERVBDsp::process (int numSamples, const Sample* const* inputs, Sample* const* outputs)
{
    std::optional<DSP::DenormalGuard> noDenormals;
    if (spreadLoads)
        noDenormals.emplace();
    processingFloatMode = DSP::DenormalGuard::currentMode();

    if (numSamples <= 0)
    {
        initialising = false;
        return;
    }

    // A prepared size of 0 leaves nothing to process into, and above the
    // highest rate there is no reverb: pass the audio.
    if (blockSize <= 0 || ! reverbAvailable.load (std::memory_order_relaxed))
    {
        processBypassed (numSamples, inputs, outputs);
        return;
    }

    // Hosts must not send more than the prepared size; should one, work in
    // prepared-size pieces rather than write past the per-block buffers.
    const Sample* pieceInputs[maxChannels] {};
    Sample* pieceOutputs[maxChannels] {};
    const int ins = std::min (numInputs, maxChannels);
    const int outs = std::min (numOutputs, maxChannels);

    for (int done = 0; done < numSamples;)
    {
        const int n = std::min (blockSize, numSamples - done);

        for (int ch = 0; ch < ins; ++ch)
            pieceInputs[ch] = inputs[ch] + done;
        for (int ch = 0; ch < outs; ++ch)
            pieceOutputs[ch] = outputs[ch] + done;

        processPiece (n, pieceInputs, pieceOutputs);
        done += n;
    }
}

template <typename Sample>
void ZERVBDsp::processPiece (int numSamples, const Sample* const* inputs, Sample* const* outputs)
{
    initialising = false;

    // The whole input is read (into dryInput) before any output is written,
    // so in-place processing is safe.
    const int numRead = std::min (numInputs + (monoToStereo ? 1 : 0), maxChannels);

    for (int k = 0; k < numRead; ++k)
    {
        const Sample* in = inputs[monoToStereo ? 0 : k];
        auto& dry = dryInput[(size_t) k];

        for (int i = 0; i < numSamples; ++i)
            dry[(size_t) i] = (double) in[i];
    }

    for (int k = numRead; k < maxChannels; ++k)
        std::fill (dryInput[(size_t) k].begin(), dryInput[(size_t) k].begin() + numSamples, 0.0);

    inputStage.process (numSamples, routing, numOutputs, dryInput, currentValues.inputGain);
    runConvolvers (numSamples);
    runWetAndOutput (numSamples, outputs);
    continueLoad (numSamples, false);
    reloadTrigger (numSamples);
}

void ZERVBDsp::runConvolvers (int numSamples)
{
    const int numPaths = std::min (routing.numPaths, numOutputs);
    const int stageOf[2] = { 0, routing.stageOfPath1 };

    if (tailsActive > 0)
        runRingingSlots (numSamples);

    for (int p = 0; p < numPaths; ++p)
    {
        const int c = activeConvolvers[p];
        convolvers[(size_t) c].process (inputStage.filteredInput[(size_t) stageOf[p]].data(), convolverOutputs[(size_t) c].data(),
                                        (std::size_t) numSamples);
    }
}

// Slots that still ring out get their input faded out; the active slot,
// when it rings at the same time, is run by the main pass.
void ZERVBDsp::runRingingSlots (int numSamples)
{
    const int numPaths = std::min (routing.numPaths, numOutputs);
    const int stageOf[2] = { 0, routing.stageOfPath1 };
    const auto n = (std::size_t) numSamples;
    const auto& inA = inputStage.filteredInput[(size_t) stageOf[0]];
    const auto& inB = inputStage.filteredInput[(size_t) stageOf[1]];
    tailsActive = 0;

    for (int s = 0; s < numSlots; ++s)
    {
        if (tailRemaining[s] <= 0)
            continue;

        tailsActive += tailRemaining[s];
        tailRemaining[s] -= numSamples;

        double& positionA = fadeOutPosition[2 * s];
        double& positionB = fadeOutPosition[2 * s + 1];

        for (int i = 0; i < numSamples; ++i)
        {
            ringOutA[(size_t) i] = (float) (inA[(size_t) i] * fadeOutGain (positionA, sampleRate));
            positionA += 1.0;
            ringOutB[(size_t) i] = (float) (inB[(size_t) i] * fadeOutGain (positionB, sampleRate));
            positionB += 1.0;
        }

        if (2 * s != activeConvolvers[0])
        {
            convolvers[(size_t) (2 * s)].process (ringOutA.data(), convolverOutputs[(size_t) (2 * s)].data(), n);
            convolvers[(size_t) (2 * s + 1)].process (ringOutB.data(), convolverOutputs[(size_t) (2 * s + 1)].data(), n);
        }
        else if (numPaths <= 1)
        {
            const int second = activeConvolvers[1];
            convolvers[(size_t) second].process (ringOutB.data(), convolverOutputs[(size_t) second].data(), n);
        }
    }
}

template <typename Sample>
void ZERVBDsp::runWetAndOutput (int numSamples, Sample* const* outputs)
{
    const int numPaths = std::min (routing.numPaths, numOutputs);
    const int pathOf[2] = { 0, routing.pathOfOutput1 };

    for (int i = 0; i < numSamples; ++i)
    {
        currentValues.glideTowards (targetValues, smoothingCoefficient);

        double wet[2] = { 0.0, 0.0 };
        for (int p = 0; p < numPaths; ++p)
            wet[p] = wetSample (p, i);

        double meterInput[2] = { 0.0, 0.0 };
        for (int ch = 0; ch < std::min (numOutputs, maxChannels); ++ch)
        {
            const double raw = dryInput[(size_t) ch][(size_t) i];
            const double z = outputSample (ch, raw, wet[pathOf[ch]]);
            meterInput[ch] = z * meterScale;
            outputs[ch][i] = (Sample) ((z - raw) * currentValues.power + raw);
        }

        meters.update (std::abs (meterInput[0]), std::abs (meterInput[pathOf[1]]));
    }
}

// Path p's wet sample i: the slots' outputs (the active slot fading in),
// through the wet chain.
double ZERVBDsp::wetSample (int p, int i)
{
    double w = 0.0;

    if (tailsActive > 0)
    {
        for (int s = 0; s < numSlots; ++s)
        {
            const int c = 2 * s + p;
            double term = (double) (convolverOutputs[(size_t) c][(size_t) i] * convolverScale);

            if (c == activeConvolvers[p])
            {
                term *= fadeInGain (fadeInPosition[p], sampleRate);
                fadeInPosition[p] += 1.0;
            }

            w += term;
        }
    }
    else
    {
        w = (double) (convolverOutputs[(size_t) activeConvolvers[p]][(size_t) i] * convolverScale);
    }

    return wetChain.process (p, w, currentValues, rateGain);
}

// Output channel ch before the power switch: wet and dry mixed, the output
// gain, and the mode-change duck.
double ZERVBDsp::outputSample (int ch, double raw, double wet)
{
    const auto& cur = currentValues;
    const double dry = raw * cur.inputGain[ch] * cur.dry;
    double x = (wet - dry) * cur.mix + dry;
    x *= cur.outputGain[ch];

    return duck.process (ch, x, cur.duck, targetValues.duck);
}

//==============================================================================
void ZERVBDsp::processBypassedFloat (int numSamples, const float* const* inputs, float* const* outputs)
{
    processBypassed (numSamples, inputs, outputs);
}

void ZERVBDsp::processBypassedDouble (int numSamples, const double* const* inputs, double* const* outputs)
{
    processBypassed (numSamples, inputs, outputs);
}

// The engine has no latency, so bypassed audio passes as it is.
template <typename Sample>
void ZERVBDsp::processBypassed (int numSamples, const Sample* const* inputs, Sample* const* outputs)
{
    const int outs = std::min (numOutputs, maxChannels);

    for (int ch = 0; ch < outs; ++ch)
    {
        const Sample* in = inputs[std::min (ch, std::max (numInputs, 1) - 1)];
        if (in != outputs[ch])
            std::copy (in, in + numSamples, outputs[ch]);
    }
}

template void ZERVBDsp::process (int, const float* const*, float* const*);
template void ZERVBDsp::process (int, const double* const*, double* const*);

} // namespace VEN
