#include "ZERVBDsp.h"

#include "ControlLaws.h"
#include "LevelLaws.h"

#include "ven_dsp/FilterDesign.h"

#include <algorithm>
#include <cmath>

namespace VEN
{

ZERVBDsp::ZERVBDsp (BaseProcessor* owner) : BaseDsp (owner) {}

ZERVBDsp::~ZERVBDsp() = default;

void ZERVBDsp::releaseResources() {}

//==============================================================================
void ZERVBDsp::parameterChanged (int index, float value)
{
    // The parameter set only sends 0 to 1 and choice indices, but the engine
    // takes any float: outside that (NaN included) a continuous control acts
    // as its nearest end, and a choice that is not a number is ignored.
    // Otherwise a negative or NaN pre-delay reads outside its line, a bass
    // cut below 0 Hz is unstable, and a NaN gain or tone silences the output
    // for good.
    const bool isChoice = index == paramMode || index == paramSpring || index == paramSpringSize;

    if (isChoice && std::isnan (value))
        return;

    if (! isChoice)
        value = value > 0.0f ? std::min (value, 1.0f) : 0.0f;

    switch (index)
    {
        // clang-format off
        case paramPower:      setPower (value); break;
        case paramInputA:
        case paramInputB:
        case paramOutputA:
        case paramOutputB:    setLevels (value, (ZERVBParameterId) index); break;
        case paramMode:       setMode (value); break;
        case paramSpring:
        case paramSpringSize:
        case paramDecay:      setSpring (value, (ZERVBParameterId) index); break;
        case paramBassCut:    inputStage.setBassCut (value, sampleRate); break;
        case paramPreDelay:   targetValues.preDelay = preDelaySamples (value); break;
        case paramLow:        setTone (targetValues.low, paramLow, value); break;
        case paramMid:        setTone (targetValues.mid, paramMid, value); break;
        case paramHigh:       setTone (targetValues.high, paramHigh, value); break;
        case paramMix:        targetValues.mix = value; break;
        case paramLink:       linked = value > 0.5f; break;
        case paramDryMute:    targetValues.dry = value > 0.5f ? 0.0 : 1.0; break;
        case paramDwell:      inputStage.setDwell (value); break;
        default:              break; // Knock acts by its presses, not its value
            // clang-format on
    }
}

void ZERVBDsp::pressed (int index)
{
    if (index == paramKnock)
        knock.trigger();
}

void ZERVBDsp::setPower (float value)
{
    powerOn.store (value > 0.5f, std::memory_order_relaxed);
    targetValues.power = value > 0.5f ? 1.0 : 0.0;
}

// A mode change takes effect at once, under a duck that glides in and is
// released a second later.
void ZERVBDsp::setMode (float value)
{
    targetValues.duck = 1.0;
    const int mode = (int) value;
    if (mode >= 0 && mode <= 2)
        routing = MODEROUTING[mode];
    duck.start (sampleRate);
}

void ZERVBDsp::setLevels (float value, ZERVBParameterId id)
{
    if (id < paramInputA || id > paramOutputB)
        return;

    if (id == paramInputA || id == paramInputB)
        targetValues.inputGain[id == paramInputA ? 0 : 1] = level (value) * inputLevelScale;
    else
        targetValues.outputGain[id == paramOutputA ? 0 : 1] = level (value);
}

// -15 dB to +15 dB per band. Cuts are the exact inverse of the matching
// boost, so a band at 0 undoes the same band at 1.
void ZERVBDsp::setTone (DSP::BiquadCoefficients& band, ZERVBParameterId id, float value)
{
    const double decibels = 2.0 * ControlLaw::toneRangeDb * value - ControlLaw::toneRangeDb;
    const double gain = std::pow (10.0, decibels / 20.0);
    const double boost = gain > 1.0 ? gain : 1.0 / gain;

    // (A first-order shelf has no quality factor: any will do.)
    if (id == paramLow)
        band = DSP::designed (DSP::FirstOrderLowShelf, sampleRate, 200.0, 1.0, boost);
    else if (id == paramMid)
        band = DSP::prewarpedDesign (DSP::Peak, sampleRate, 400.0, 0.3, boost);
    else
        band = DSP::prewarpedDesign (DSP::HighShelf, sampleRate, 900.0, 0.14, boost);

    if (gain < 1.0)
        band = band.inverted();
}

// Linear to 20 ms at the middle of the knob, exponential to 500 ms.
double ZERVBDsp::preDelaySamples (float value) const
{
    const double v = value;
    using namespace ControlLaw;
    double ms = v <= 0.5 ? preDelayLinearMs * v : preDelayCurveMs * std::exp (preDelayCurveRate * v);
    if (ms > preDelayShownAsMaximumMs)
        ms = preDelayMaximumMs;
    return ms * sampleRate / 1000.0;
}

//==============================================================================
double ZERVBDsp::getMeterValue (int index)
{
    if (index < 0 || index > 1)
        return 0.0;

    const double v = powerOn.load (std::memory_order_relaxed) ? meters.value (index) : 0.0;
    return (double) (float) std::clamp (v, 0.0, 1.0);
}

} // namespace VEN
