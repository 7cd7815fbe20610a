#include "ZERVBDsp.h"

#include "ControlLaws.h"
#include "LevelLaws.h"

#include "ven_dsp/FilterDesign.h"

#include <algorithm>
#include <cmath>

namespace VEN
{

namespace
{
    constexpr double pi = 3.14159265358979323846;

    // (b0, b1, a1, b2, a2) -> the section with the exact reciprocal response.
    void invert (double* c)
    {
        const double b0 = c[0], b1 = c[1], a1 = c[2], b2 = c[3], a2 = c[4];
        c[0] = 1.0 / b0;
        c[1] = a1 / b0;
        c[2] = b1 / b0;
        c[3] = a2 / b0;
        c[4] = b2 / b0;
    }

    // First-order low shelf: gain g at 0 Hz, 1 at half the sample rate.
    void lowShelf (double* c, double sampleRate, double frequency, double g)
    {
        const double w = 2.0 * pi * frequency / sampleRate;
        const double s = std::sin (w);
        const double c1 = std::cos (w) + 1.0;
        c[0] = (g * s + c1) / (s + c1);
        c[1] = (g * s - c1) / (s + c1);
        c[2] = (s - c1) / (s + c1);
        c[3] = 0.0;
        c[4] = 0.0;
    }
}

ZERVBDsp::ZERVBDsp (BaseProcessor* owner)
    : BaseDsp (owner),
      preDelayBuffer (new DSP::CircularBuffer()),
      interpolatorBuffer (new DSP::CircularBuffer()),
      decimatorBuffer (new DSP::CircularBuffer()),
      bypassDelayBuffer (new DSP::CircularBuffer())
{
}

ZERVBDsp::~ZERVBDsp()
{
    delete preDelayBuffer;
    delete interpolatorBuffer;
    delete decimatorBuffer;
    delete bypassDelayBuffer;
}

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
        case paramPower:
            powerOn.store (value > 0.5f, std::memory_order_relaxed);
            targetValues[slotPower] = value > 0.5f ? 1.0 : 0.0;
            break;

        case paramInputA:
        case paramInputB:
        case paramOutputA:
        case paramOutputB:
            setLevels (value, (ZERVBParameterId) index);
            break;

        case paramMode:
        {
            targetValues[slotDuck] = 1.0;
            const int mode = (int) value;
            if (mode >= 0 && mode <= 2)
                routing = MODEROUTING[mode];
            duckCountdown = (int) sampleRate;
            break;
        }

        case paramSpring:
        case paramSpringSize:
        case paramDecay:
            setSpring (value, (ZERVBParameterId) index);
            break;

        case paramBassCut:
            setBassCut (value);
            break;

        case paramPreDelay:
            targetValues[slotPreDelay] = preDelaySamples (value);
            break;

        case paramLow:
            setTone (slotLow, value);
            break;

        case paramMid:
            setTone (slotMid, value);
            break;

        case paramHigh:
            setTone (slotHigh, value);
            break;

        case paramMix:
            targetValues[slotMix] = value;
            break;

        case paramLink:
            targetValues[slotLink] = value > 0.5f ? 1.0 : 0.0;
            break;

        case paramDryMute:
            targetValues[slotDry] = value > 0.5f ? 0.0 : 1.0;
            break;

        default:
            break;
    }
}

void ZERVBDsp::setLevels (float value, ZERVBParameterId id)
{
    if (id < paramInputA || id > paramOutputB)
        return;

    const bool isInput = id == paramInputA || id == paramInputB;
    targetValues[(size_t) id] = level (value) * (isInput ? inputLevelScale : 1.0);
}

// A high-pass on the convolvers' input, 10 Hz to 1000 Hz linear in the value;
// it acts at once, it is not smoothed.
void ZERVBDsp::setBassCut (float value)
{
    const float hertz = value * ControlLaw::bassCutSpanHz + ControlLaw::bassCutLowestHz;
    const double f = std::min ((double) hertz, 0.995 * sampleRate / 2.0);
    constexpr double q = 0.7071067811865475;
    const double w = 2.0 * pi * f / sampleRate;
    const double alpha = std::sin (w) / (2.0 * q);
    const double a0 = 1.0 + alpha;
    const double cosw = std::cos (w);

    bassCutCoefficients[0] = (1.0 + cosw) / 2.0 / a0;
    bassCutCoefficients[1] = -(1.0 + cosw) / a0;
    bassCutCoefficients[2] = -2.0 * cosw / a0;
    bassCutCoefficients[3] = bassCutCoefficients[0];
    bassCutCoefficients[4] = (1.0 - alpha) / a0;
}

// -15 dB to +15 dB per band. Cuts are the exact inverse of the matching
// boost, so a band at 0 undoes the same band at 1.
void ZERVBDsp::setTone (int firstSlot, float value)
{
    const double decibels = 2.0 * ControlLaw::toneRangeDb * value - ControlLaw::toneRangeDb;
    const double gain = std::pow (10.0, decibels / 20.0);
    const double boost = gain > 1.0 ? gain : 1.0 / gain;
    double* c = targetValues.data() + firstSlot;

    if (firstSlot == slotLow)
        lowShelf (c, sampleRate, std::min (200.0, 0.995 * sampleRate / 2.0), boost);
    else if (firstSlot == slotMid)
        DSP::prewarped (c, DSP::Peak, sampleRate, 400.0, 0.3, boost);
    else
        DSP::prewarped (c, DSP::HighShelf, sampleRate, 900.0, 0.14, boost);

    if (gain < 1.0)
        invert (c);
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

    const double v = powerOn.load (std::memory_order_relaxed) ? meters[index].load (std::memory_order_relaxed) : 0.0;
    return (double) (float) std::clamp (v, 0.0, 1.0);
}

void ZERVBDsp::updateMeters (double meter0, double meter1)
{
    const double* c = meterFilterCoefficients;
    const double inputs[2] = { meter0, meter1 };

    for (int k = 0; k < 2; ++k)
    {
        double* s = meterState[k]; // x1, x2, y1, y2
        const double x = inputs[k];
        const double y = c[0] * x + c[1] * s[0] + c[3] * s[1] - c[2] * s[2] - c[4] * s[3];
        s[1] = s[0];
        s[0] = x;
        s[3] = s[2];
        s[2] = std::clamp (y, 0.0, 1.0);
        meters[k].store (y, std::memory_order_relaxed);
    }
}

} // namespace VEN
