/*
 * Defines the product's parameter table, one row per parameter in id order. The processor reads it
 * to build, register and flag each parameter, and the range and program code look rows up by
 * index. A choice row carries a function that returns its list rather than the list itself. Each
 * list is therefore a function-local static built on the first call, and its address stays valid
 * for the life of the program.
 */
#include "ZERVBParameters.h"

namespace VEN
{

namespace
{
    // Each list is built once, on first use; "Off"/"On" serves four switches.
    const juce::StringArray* offOn()
    {
        static const juce::StringArray list { "Off", "On" };
        return &list;
    }

    const juce::StringArray* modes()
    {
        // Three modes, indexed 0 to 2.
        static const juce::StringArray list { "Mono", "Stereo", "Mono2Stereo" };
        return &list;
    }

    const juce::StringArray* springs()
    {
        // Six springs, so neighbouring choices lie 1/5 apart when normalised.
        static const juce::StringArray list { "Spring A", "Spring B", "Spring C", "Spring D", "Spring E", "Spring F" };
        return &list;
    }

    const juce::StringArray* sizes()
    {
        // Seven sizes, so neighbouring choices lie 1/6 apart when normalised.
        static const juce::StringArray list { "1/2", "2/3", "5/6", "1", "4/3", "5/3", "2" };
        return &list;
    }

    using S = ParameterStyle;

    // clang-format off
    const std::array<ZERVBParameterInfo, numZERVBParameters> table { {
        { paramPower,      "Power",       S::choice,    parameterDefaults[paramPower], "",   offOn,   false, false },
        { paramInputA,     "Input A",     S::percent,   parameterDefaults[paramInputA], "",   nullptr, true, false },
        { paramInputB,     "Input B",     S::percent,   parameterDefaults[paramInputB], "",   nullptr, true, false },
        { paramOutputA,    "Output A",    S::percent,   parameterDefaults[paramOutputA], "",   nullptr, true, false },
        { paramOutputB,    "Output B",    S::percent,   parameterDefaults[paramOutputB], "",   nullptr, true, false },
        { paramMode,       "Mode",        S::choice,    parameterDefaults[paramMode], "",   modes,   false, false },
        { paramSpring,     "Spring",      S::choice,    parameterDefaults[paramSpring], "",   springs, false, false },
        { paramBassCut,    "Bass Cut",    S::frequency, parameterDefaults[paramBassCut], "",   nullptr, false, false },
        { paramPreDelay,   "Pre Delay",   S::time,      parameterDefaults[paramPreDelay], "",   nullptr, false, false },
        { paramSpringSize, "Spring Size", S::choice,    parameterDefaults[paramSpringSize], "",   sizes,   false, false },
        { paramDecay,      "Decay",       S::percent,   parameterDefaults[paramDecay], "",   nullptr, false, false },
        { paramLow,        "Low",         S::gain,      parameterDefaults[paramLow], "",   nullptr, false, false },
        { paramMid,        "Mid",         S::gain,      parameterDefaults[paramMid], "",   nullptr, false, false },
        { paramHigh,       "High",        S::gain,      parameterDefaults[paramHigh], "",   nullptr, false, false },
        { paramMix,        "Mix",         S::percent,   parameterDefaults[paramMix], " %", nullptr, false, false },
        { paramLink,       "Link",        S::choice,    parameterDefaults[paramLink], "",   offOn,   false, false },
        { paramDryMute,    "Dry Mute",    S::choice,    parameterDefaults[paramDryMute], "",   offOn,   false, false },
        { paramKnock,      "Knock",       S::choice,    parameterDefaults[paramKnock], "",   offOn,   false, true },
        { paramDwell,      "Dwell",       S::tenthPercent, parameterDefaults[paramDwell], " %", nullptr, false, false },
    } };
    // clang-format on
}

// Each row holds the id, the name (also the parameter ID), the style, the default, the unit, the
// choice list, and the meta and momentary flags. Only the four Input and Output levels are meta,
// and only Knock is momentary.
const std::array<ZERVBParameterInfo, numZERVBParameters>& zervbParameters()
{
    // Returns a reference to the one static table, so every caller shares the same rows.
    return table;
}

} // namespace VEN
