// Renders one tank into its twelve stored arrays (six sizes, two families).
#pragma once

#include "SpringBankLayout.h"

#include <vector>

namespace VEN::SpringGen
{
struct TankArrays
{
    // [family index][size index], the exact stored lengths.
    std::vector<float> arrays[IR::NUMFAMILIES][IR::NUMSTOREDSIZES];
    double calibrationDb[IR::NUMFAMILIES] = {}; // gain applied to reach 0 dB wet to dry
};

// Share of every array, at its end, over which it is faded to zero.
constexpr double ENDFADE = 0.05;

TankArrays renderTank (int springIndex);
} // namespace VEN::SpringGen
