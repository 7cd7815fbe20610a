#pragma once

namespace VEN
{

// Index of every host parameter; processor, engine, editor and programs all
// address parameters by it. The order is the order of the parameter table.
enum ZERVBParameterId : int
{
    paramPower = 0,
    paramInputA,
    paramInputB,
    paramOutputA,
    paramOutputB,
    paramMode,
    paramSpring,
    paramBassCut,
    paramPreDelay,
    paramSpringSize,
    paramDecay,
    paramLow,
    paramMid,
    paramHigh,
    paramMix,
    paramLink,
    paramDryMute,
    // Added after the first release: appended, so that no saved index moves.
    paramKnock,
    paramDwell,

    numZERVBParameters
};

// What a new instance holds: the normalised value of each parameter, or the
// index of a choice's item. The parameter table shows them to the host and
// the engine starts from them.
constexpr float parameterDefaults[numZERVBParameters] = {
    1.0f, // Power: On
    0.5f, // Input A, level knobs at the middle of their travel
    0.5f, // Input B
    0.5f, // Output A
    0.5f, // Output B
    1.0f, // Mode: Stereo
    0.0f, // Spring: Spring A
    0.1f, // Bass Cut
    0.0f, // Pre Delay
    3.0f, // Spring Size: 1
    1.0f, // Decay
    0.5f, // Low: 0 dB
    0.5f, // Mid
    0.5f, // High
    0.5f, // Mix
    1.0f, // Link: On
    0.0f, // Dry Mute: Off
    0.0f, // Knock: Off
    0.0f, // Dwell: 0 %, the tank driven as before there was a dwell
};

// The parameters of the first release; later ones follow them.
constexpr int numFirstReleaseParameters = paramKnock;

} // namespace VEN
