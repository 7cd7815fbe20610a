#pragma once

#include "ZERVBParameterId.h"

#include <cstdint>
#include <string>

// The LV2 plug-in's ports, in index order: the plug-in and the Turtle that
// describes it are both written from this one list.
namespace VEN::lv2
{

constexpr std::uint32_t numAudioChannels = 2;

enum Port : std::uint32_t
{
    audioInFirst = 0,
    audioOutFirst = audioInFirst + numAudioChannels,
    // One input control port per parameter, in the parameter table's order:
    // those of the first release, then the host's ports, then the parameters
    // added since, so that no port a saved session or preset names moves.
    firstParameter = audioOutFirst + numAudioChannels,
    latency = firstParameter + VEN::numFirstReleaseParameters,
    enabled,
    freeWheeling,
    firstLaterParameter,
    numPorts = firstLaterParameter + (VEN::numZERVBParameters - VEN::numFirstReleaseParameters)
};

constexpr std::uint32_t parameterPort (int parameterIndex)
{
    return parameterIndex < VEN::numFirstReleaseParameters
             ? firstParameter + (std::uint32_t) parameterIndex
             : firstLaterParameter + (std::uint32_t) (parameterIndex - VEN::numFirstReleaseParameters);
}

// The parameter a port carries, or -1 for a port that carries none.
constexpr int parameterOfPort (std::uint32_t port)
{
    if (port >= firstParameter && port < latency)
        return (int) (port - firstParameter);
    if (port >= firstLaterParameter && port < numPorts)
        return VEN::numFirstReleaseParameters + (int) (port - firstLaterParameter);
    return -1;
}

// A parameter's port symbol, from its name: "Spring Size" is "spring_size".
inline std::string portSymbol (const char* parameterName)
{
    std::string symbol;

    for (const char* c = parameterName; *c != 0; ++c)
        symbol += (*c >= 'A' && *c <= 'Z') ? (char) (*c - 'A' + 'a') : (*c == ' ' ? '_' : *c);

    return symbol;
}

// The session state: the processor's whole state as one base64 string (the
// control ports carry the parameters too, but the state keeps every value
// exactly as the processor holds it).
inline std::string stateKey (const char* pluginUri) { return std::string (pluginUri) + ":StateString"; }

inline std::string uiUri (const char* pluginUri) { return std::string (pluginUri) + ":UI"; }

} // namespace VEN::lv2
