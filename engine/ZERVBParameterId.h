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

    numZERVBParameters
};

} // namespace VEN
