#pragma once

namespace VEN
{

// The engine processes at most two channels (more are passed or left as the
// host gave them) and feeds at most two wet paths.
constexpr int maxEngineChannels = 2;
constexpr int maxWetPaths = 2;

// How one Mode routes the channels through the engine.
struct ModeRouting
{
    int pathOfOutput1;    // wet path feeding output channel 1 (channel 0 always takes path 0)
    int numStageChannels; // input-stage channels
    int numAveraged;      // input channels averaged into each input-stage channel
    int numPaths;         // wet paths
    int stageOfPath1;     // input-stage channel feeding wet path 1 (path 0 takes channel 0)
};

// By Mode value: Mono, Stereo, Mono2Stereo.
constexpr ModeRouting MODEROUTING[3] = {
    { 0, 1, 2, 1, 0 },
    { 1, 2, 1, 2, 1 },
    { 1, 1, 2, 2, 0 },
};

constexpr int modeStereo = 1;

} // namespace VEN
