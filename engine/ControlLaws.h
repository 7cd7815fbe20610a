#pragma once

// Where the continuous controls land in the engine. The parameters' display
// texts and the panel's printed scales are derived from the same numbers, so
// what a user reads is what the reverb does.
namespace VEN::ControlLaw
{

// Bass cut corner: linear from 10 Hz at 0 to 1000 Hz at 1.
constexpr float bassCutLowestHz = 10.0f;
constexpr float bassCutSpanHz = 990.0f;

// Each tone band: -15 dB at 0, flat at 0.5, +15 dB at 1.
constexpr double toneRangeDb = 15.0;

// Pre-delay: linear up to 20 ms at the middle of the knob, then exponential
// to 500 ms; anything beyond 499 ms is the full 500 ms.
constexpr double preDelayLinearMs = 40.0; // per unit of value, up to 0.5
constexpr double preDelayCurveMs = 0.8;
constexpr double preDelayCurveRate = 6.4378;
constexpr double preDelayKneeMs = 20.0;
constexpr double preDelayShownAsMaximumMs = 499.0;
constexpr double preDelayMaximumMs = 500.0;

} // namespace VEN::ControlLaw
