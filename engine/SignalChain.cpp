#include "ZERVBDsp.h"

#include "DenormalGuard.h"
#include "LevelLaws.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace VEN
{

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
    if (realtimeSafeguards)
        noDenormals.emplace();
    processingFloatMode = DSP::DenormalGuard::currentMode();

    if (numSamples <= 0)
    {
        initialising = false;
        return;
    }

    // A prepared size of 0 leaves nothing to process into, and above the
    // highest rate or without a bank there is no reverb: pass the audio.
    if (blockSize <= 0 || limitation.load (std::memory_order_relaxed) != nullptr)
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
    const bool loading = loader.isLoading();
    loader.continueLoad (numSamples, false, blockSize);
    if (loading && ! loader.isLoading())
        slots.loadRead();
    reloadTrigger (numSamples);
}

void ZERVBDsp::runConvolvers (int numSamples)
{
    const float* const pathInput[2] = { inputStage.filteredInput (0), inputStage.filteredInput (routing.stageOfPath1) };
    const int paths = std::min (routing.numPaths, numOutputs);

    if (! knock.isRinging())
    {
        slots.process (numSamples, pathInput, pathInput, paths, sampleRate);
        return;
    }

    // A knock shakes the tank in use, not those still ringing out.
    std::fill (knockBlock.begin(), knockBlock.begin() + numSamples, 0.0f);
    knock.addTo (knockBlock.data(), numSamples);

    for (int p = 0; p < paths; ++p)
        for (int i = 0; i < numSamples; ++i)
            knockedInput[(size_t) p][(size_t) i] = pathInput[p][i] + knockBlock[(size_t) i];

    const float* const activeInput[2] = { knockedInput[0].data(), knockedInput[1].data() };
    slots.process (numSamples, activeInput, pathInput, paths, sampleRate);
}

template <typename Sample>
void ZERVBDsp::runWetAndOutput (int numSamples, Sample* const* outputs)
{
    glide.checkForChanges (currentValues, targetValues, smoothingCoefficient);
    if (controlsAtRest())
    {
        runSteadyWetAndOutput (numSamples, outputs);
        return;
    }

    const int numPaths = std::min (routing.numPaths, numOutputs);
    const int pathOf[2] = { 0, routing.pathOfOutput1 };

    for (int i = 0; i < numSamples; ++i)
    {
        glide.step (currentValues, targetValues, smoothingCoefficient);

        double wet[2] = { 0.0, 0.0 };
        for (int p = 0; p < numPaths; ++p)
            wet[p] = wetChain.process (p, slots.wetSample (p, i, sampleRate), currentValues, rateGain);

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

// Output channel ch before the power switch: wet and dry mixed, the output
// gain, and the mode-change duck.
double ZERVBDsp::outputSample (int ch, double raw, double wet)
{
    const auto& cur = currentValues;
    const double dry = raw * cur.inputGain[ch] * cur.dry;
    double x = (wet - dry) * cur.mix + dry;
    x *= cur.outputGain[ch];

    const double y = duck.process (ch, x, cur.duck);
    duckReleased();
    return y;
}

// Once the duck has run its course its amount glides out. (Only a change
// restarts the glide: a stopped one stays stopped, and blocks can take the
// steady path.)
void ZERVBDsp::duckReleased()
{
    if (duck.isReleased() && targetValues.duck != 0.0)
    {
        targetValues.duck = 0.0;
        glide.targetChanged();
    }
}

// The block with the glide stopped and no duck: the same arithmetic as
// runWetAndOutput in the same order per channel, a stage at a time over the
// block, with every control a constant.
template <typename Sample>
void ZERVBDsp::runSteadyWetAndOutput (int numSamples, Sample* const* outputs)
{
    const auto& cur = currentValues;
    const int numPaths = std::min (routing.numPaths, numOutputs);
    const int pathOf[2] = { 0, routing.pathOfOutput1 };
    const int outs = std::min (numOutputs, maxChannels);

    double* const wetPaths[maxWetPaths] = { wetBlock[0].data(), wetBlock[1].data() };
    wetChain.processBlock (
        numPaths, [this] (int p, int i) { return slots.wetSample (p, i, sampleRate); }, wetPaths, numSamples, cur,
        rateGain);
    for (int p = numPaths; p < maxWetPaths; ++p)
        std::fill (wetBlock[(std::size_t) p].begin(), wetBlock[(std::size_t) p].begin() + numSamples, 0.0);

    double* const mixed[maxChannels] = { outputBlock[0].data(), outputBlock[1].data() };
    for (int ch = 0; ch < outs; ++ch)
    {
        const double* raw = dryInput[(std::size_t) ch].data();
        const double* wet = wetBlock[(std::size_t) pathOf[ch]].data();
        double* x = mixed[ch];
        const double inputGain = cur.inputGain[ch];
        const double outputGain = cur.outputGain[ch];

        for (int i = 0; i < numSamples; ++i)
        {
            const double dry = raw[i] * inputGain * cur.dry;
            x[i] = ((wet[i] - dry) * cur.mix + dry) * outputGain;
        }
    }

    duck.processBlock (mixed, outs, numSamples, cur.duck);
    duckReleased();

    for (int ch = 0; ch < outs; ++ch)
    {
        const double* raw = dryInput[(std::size_t) ch].data();
        const double* x = mixed[ch];
        double* meter = meterBlock[(std::size_t) ch].data();
        Sample* out = outputs[ch];
        for (int i = 0; i < numSamples; ++i)
        {
            const double z = x[i];
            meter[i] = std::abs (z * meterScale);
            out[i] = (Sample) ((z - raw[i]) * cur.power + raw[i]);
        }
    }
    for (int ch = outs; ch < maxChannels; ++ch)
        std::fill (meterBlock[(std::size_t) ch].begin(), meterBlock[(std::size_t) ch].begin() + numSamples, 0.0);

    meters.updateBlock (meterBlock[0].data(), meterBlock[(std::size_t) pathOf[1]].data(), numSamples);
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
