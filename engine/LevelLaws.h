#pragma once

namespace VEN
{

// The taper of the level controls at tenths of their travel.
constexpr double AUDIOTAPER[11] = { 0.0, 0.011, 0.035, 0.068, 0.101, 0.143, 0.258, 0.479, 0.703, 0.909, 1.0 };

// Make-up gain of each spring's wet signal in decibels, by spring index.
constexpr double GAINSPRINGDB[6] = { 14.4, 14.6, 15.6, 11.7, 12.6, 12.0 };

// Inputs get this much more gain than outputs for the same knob position.
constexpr double inputLevelScale = 2.6181830082189852;

// +14.5 dB: the meters read the output this much hotter.
constexpr double meterScale = 5.3088444423098835;

// Linear gain of a level control at value x (0 to 1; outside is clamped).
double level (double x);

// Wet-signal gain of the response family played at `baseRate` (44100 or
// 48000 Hz) as it is stored.
double familyRateGain (int baseRate);

// Wet-signal gain at a host rate served by the family at `baseRate`
// resampled by `interpolation` / `decimation` (1 / 1 when not resampled).
double sampleRateGain (int baseRate, int interpolation, int decimation);

// Linear gain of a spring's make-up gain.
double springGain (int springIndex);

// The level of a knock on each spring's tank, in decibels of a knock that
// peaks at full scale, by spring index: with the controls at their defaults
// and Mix at 100 %, the tank's answer peaks near -12 dBFS on every spring.
constexpr double KNOCKLEVELDB[6] = { -0.9, -4.7, -1.9, -4.8, -2.1, -0.8 };

// Linear gain of a knock on a spring's tank.
double knockGain (int springIndex);

} // namespace VEN
