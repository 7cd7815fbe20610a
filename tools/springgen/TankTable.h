// The six spring tanks of the bank, as the physical model builds them.
// All times and frequencies are those of size "1"; every other size is the same
// tank time-scaled by its size ratio.
#pragma once

#include <cstdint>

namespace VEN::SpringGen
{
constexpr int MAXSPRINGS = 3;

struct SpringSpec
{
    double echoMs;      // round-trip echo period Td at low frequencies
    double cutoffHz;    // fC: the chirps converge here and the response dies above it
    double dispersion;  // coefficient a of the stretched all-passes (larger: longer drips)
    int stages;         // all-passes per round trip (split over the two halves)
    double gain;        // share of this spring in the tank's sum
    std::uint64_t seed; // of its delay modulation
};

struct TankSpec
{
    const char* character;
    int numSprings;
    SpringSpec springs[MAXSPRINGS];
    double t60;         // seconds, broadband
    double dampingDb;   // extra loss near fC per round trip
    double resonanceHz; // the mild low body resonance
    double resonanceDb;
};

// Indexed by springIndex (0 = "Spring A").
extern const TankSpec TANKS[6];

// Settings that all tanks share.
struct ModelConstants
{
    double dcBlockerHz = 40.0;
    double loopShare = 3.0;          // the feedback loop alone would ring loopShare times T60
    double loopLowPassRatio = 1.15;  // in-loop low-pass (4th order) at this multiple of fC
    double outputLowPassRatio = 1.0; // steep output low-pass (8th order) at this multiple of fC
    int highStages = 200;            // unstretched all-passes of the high chirp loop
    double highDispersion = -0.6;
    double highLoopRatio = 2.3; // its echo period is Td / highLoopRatio
    double highFeedback = -0.77;
    double highMixDb = -60.0;
    double highCoupling = 0.05;              // share of the high loop fed into the low loop
    double modulationMicroseconds = 70.0;    // peak deviation of the return delay
    double modulationIntervalSeconds = 0.25; // spacing of its random control points
    double bandLimitHz = 9500.0;             // nothing above this (model time) reaches the arrays
};
constexpr ModelConstants MODEL {};
} // namespace VEN::SpringGen
