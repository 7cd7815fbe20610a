// Layout of the stored spring impulse responses: which array belongs to
// which tank and size, and how long each one is. The generator, the embedded
// bank and the tests all read these tables, so they are the only copy.
#pragma once

#include <cstddef>

namespace VEN::IR
{
constexpr int NUMGROUPS = 6;
constexpr int NUMSTOREDSIZES = 6; // sizes "1/2" ... "5/3"; size "2" is made by the engine
constexpr int NUMSIZES = 7;
constexpr int NUMFAMILIES = 2;
constexpr int NUMARRAYS = NUMGROUPS * NUMSTOREDSIZES * NUMFAMILIES;
constexpr int FAMILIES[NUMFAMILIES] = { 22050, 24000 };

// The family is named after half the rate its arrays are played at.
constexpr double familyRate (int family) { return 2.0 * family; }

// Group g holds the arrays k = 14 g + 2 z of one tank; this is its springIndex
// (0 = "Spring A" ... 5 = "Spring F").
constexpr int GROUPSPRING[NUMGROUPS] = { 4, 3, 0, 1, 2, 5 };

constexpr int groupOfSpring (int springIndex)
{
    for (int g = 0; g < NUMGROUPS; ++g)
        if (GROUPSPRING[g] == springIndex)
            return g;
    return -1;
}

constexpr int arrayNumber (int group, int sizeIndex) { return 14 * group + 2 * sizeIndex; }

constexpr std::size_t LONGLENGTHS[NUMSTOREDSIZES] = { 131072, 174762, 218453, 262144, 349524, 436906 };
constexpr std::size_t SHORTLENGTHS[NUMSTOREDSIZES] = { 65536, 87381, 109226, 131072, 174762, 218452 };

// Spring B is short everywhere, Spring D only in the 22050 family.
constexpr bool usesShortSet (int springIndex, int family)
{
    return springIndex == 1 || (springIndex == 3 && family == 22050);
}

constexpr std::size_t arrayLength (int group, int sizeIndex, int family)
{
    return usesShortSet (GROUPSPRING[group], family) ? SHORTLENGTHS[sizeIndex] : LONGLENGTHS[sizeIndex];
}

// Length of each size relative to size "1" (index 3), as the Spring Size texts
// "1/2", "2/3", "5/6", "1", "4/3", "5/3", "2" say.
struct SizeRatio
{
    int numerator;
    int denominator;
    constexpr double value() const { return double (numerator) / denominator; }
};
constexpr SizeRatio SIZERATIOS[NUMSIZES] = { { 1, 2 }, { 2, 3 }, { 5, 6 }, { 1, 1 }, { 4, 3 }, { 5, 3 }, { 2, 1 } };
constexpr int SIZEONE = 3;

constexpr const char* SPRINGNAMES[NUMGROUPS] = { "Spring A", "Spring B", "Spring C", "Spring D", "Spring E", "Spring F" };
} // namespace VEN::IR
