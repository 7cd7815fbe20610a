#pragma once

#include "SpringBankLayout.h"

namespace VEN::DSP
{

// The engine's bank: every spring in every size, spring s (0 = "Spring A")
// and size z (0 = "1/2" ... 6 = "2") at entry s * numSizes + z. The stored
// sizes come from the bank file; size "2" is size "1" stretched.
constexpr int numSprings = IR::NUMGROUPS;
constexpr int numSizes = IR::NUMSIZES;
constexpr int numStoredSizes = IR::NUMSTOREDSIZES;
constexpr int numBankEntries = numSprings * numSizes;
constexpr int sizeOne = 3;            // "1"
constexpr int sizeTwo = numSizes - 1; // "2", the stretched one

constexpr int bankEntry (int spring, int size)
{
    return spring * numSizes + size;
}

static_assert (numBankEntries == 42 && sizeTwo == numStoredSizes, "six springs in six stored sizes and size \"2\"");

} // namespace VEN::DSP
