#include "ZERVBParameters.h"

namespace VEN
{

namespace
{
    // Each list is built once, on first use; "Off"/"On" serves three switches.
    const juce::StringArray* offOn()
    {
        static const juce::StringArray list { "Off", "On" };
        return &list;
    }

    const juce::StringArray* modes()
    {
        static const juce::StringArray list { "Mono", "Stereo", "Mono2Stereo" };
        return &list;
    }

    const juce::StringArray* springs()
    {
        static const juce::StringArray list { "Spring A", "Spring B", "Spring C", "Spring D", "Spring E", "Spring F" };
        return &list;
    }

    const juce::StringArray* sizes()
    {
        static const juce::StringArray list { "1/2", "2/3", "5/6", "1", "4/3", "5/3", "2" };
        return &list;
    }

    using S = ParameterStyle;

    // clang-format off
    const std::array<ZERVBParameterInfo, numZERVBParameters> table { {
        { paramPower,      "Power",       S::choice,    1.0f, "",   offOn,   false },
        { paramInputA,     "Input A",     S::percent,   0.5f, "",   nullptr, true },
        { paramInputB,     "Input B",     S::percent,   0.5f, "",   nullptr, true },
        { paramOutputA,    "Output A",    S::percent,   0.5f, "",   nullptr, true },
        { paramOutputB,    "Output B",    S::percent,   0.5f, "",   nullptr, true },
        { paramMode,       "Mode",        S::choice,    1.0f, "",   modes,   false },
        { paramSpring,     "Spring",      S::choice,    0.0f, "",   springs, false },
        { paramBassCut,    "Bass Cut",    S::frequency, 0.1f, "",   nullptr, false },
        { paramPreDelay,   "Pre Delay",   S::time,      0.0f, "",   nullptr, false },
        { paramSpringSize, "Spring Size", S::choice,    3.0f, "",   sizes,   false },
        { paramDecay,      "Decay",       S::percent,   1.0f, "",   nullptr, false },
        { paramLow,        "Low",         S::gain,      0.5f, "",   nullptr, false },
        { paramMid,        "Mid",         S::gain,      0.5f, "",   nullptr, false },
        { paramHigh,       "High",        S::gain,      0.5f, "",   nullptr, false },
        { paramMix,        "Mix",         S::percent,   0.5f, " %", nullptr, false },
        { paramLink,       "Link",        S::choice,    1.0f, "",   offOn,   false },
        { paramDryMute,    "Dry Mute",    S::choice,    0.0f, "",   offOn,   false },
    } };
    // clang-format on
}

const std::array<ZERVBParameterInfo, numZERVBParameters>& zervbParameters()
{
    return table;
}

} // namespace VEN
