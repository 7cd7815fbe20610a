#include "SpringIrs.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace VEN::IR;

extern "C" const unsigned long long zervbSpringIrBytes[72];

namespace
{
// Written out as the bank's description lists it, independently of the tables.
struct Expected
{
    int group;
    int springIndex;
    bool short22050;
    bool short24000;
};
constexpr Expected GROUPS[6] = {
    { 0, 4, false, false }, // Spring E
    { 1, 3, true, false },  // Spring D
    { 2, 0, false, false }, // Spring A
    { 3, 1, true, true },   // Spring B
    { 4, 2, false, false }, // Spring C
    { 5, 5, false, false }, // Spring F
};
constexpr std::size_t LONG[6] = { 131072, 174762, 218453, 262144, 349524, 436906 };
constexpr std::size_t SHORT[6] = { 65536, 87381, 109226, 131072, 174762, 218452 };
} // namespace

TEST (SpringBankLayout, EveryArrayHasItsGroupAndExactLength)
{
    for (const auto& e : GROUPS)
    {
        EXPECT_EQ (GROUPSPRING[e.group], e.springIndex);
        for (int z = 0; z < 6; ++z)
        {
            const auto a = springIr (e.group, z, 22050);
            const auto b = springIr (e.group, z, 24000);
            ASSERT_NE (a.data, nullptr);
            ASSERT_NE (b.data, nullptr);
            EXPECT_EQ (a.length, e.short22050 ? SHORT[z] : LONG[z]) << "group " << e.group << " size " << z;
            EXPECT_EQ (b.length, e.short24000 ? SHORT[z] : LONG[z]) << "group " << e.group << " size " << z;
            EXPECT_EQ (springIrOfSpring (e.springIndex, z, 24000).data, b.data);
        }
    }
}

TEST (SpringBankLayout, NamedArraysAreTheLookedUpOnesAndHoldTheirDeclaredBytes)
{
    // The byte counts come from the embedded files, the lengths from the C++ side.
    int index = 0;
#define ZERVB_CHECK_NAMES(k, g, z)                                                          \
    EXPECT_EQ (springIr (g, z, 22050).data, IR##k##_22050);                                 \
    EXPECT_EQ (springIr (g, z, 24000).data, IR##k##_24000);                                 \
    EXPECT_EQ (k, 14 * (g) + 2 * (z));                                                      \
    EXPECT_EQ (zervbSpringIrBytes[index], sizeof (IR##k##_22050)) << "IR" #k "_22050";      \
    EXPECT_EQ (zervbSpringIrBytes[index + 36], sizeof (IR##k##_24000)) << "IR" #k "_24000"; \
    ++index;
    ZERVB_SPRING_IR_LIST (ZERVB_CHECK_NAMES)
#undef ZERVB_CHECK_NAMES
    EXPECT_EQ (index, 36);
}

TEST (SpringBankLayout, StoredLengthsFollowTheSizeRatiosWithinTwoSamples)
{
    for (const auto* set : { LONG, SHORT })
        for (int z = 0; z < 6; ++z)
            EXPECT_LE (std::abs (double (set[z]) - SIZERATIOS[z].value() * double (set[SIZEONE])), 2.0) << z;
}

TEST (SpringBankLayout, OutOfRangeLookupsAreEmpty)
{
    for (auto [g, z, family] : { std::tuple { -1, 0, 22050 }, { 6, 0, 22050 }, { 0, -1, 24000 }, { 0, 6, 24000 }, { 0, 0, 44100 } })
    {
        const auto ir = springIr (g, z, family);
        EXPECT_EQ (ir.data, nullptr);
        EXPECT_EQ (ir.length, 0u);
    }
    EXPECT_EQ (springIrOfSpring (6, 0, 22050).data, nullptr);
}
