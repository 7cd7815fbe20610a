/*
 * Checks the spring bank's lookup layer against figures written out by hand. Each group maps to
 * its spring index, and each array has a fixed length that is long or short depending on group and
 * family. The records read straight from the installed bank file must agree with the pointers and
 * lengths springIr returns. Stored lengths must follow the size ratios, and out-of-range lookups
 * must come back empty.
 */
#include "SpringBankFormat.h"
#include "SpringIrList.h"
#include "SpringIrs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <vector>

using namespace VEN::IR;

namespace
{
// Written out as the bank's description lists it, independently of the tables.
struct Expected
{
    // Group number as passed to springIr.
    int group;
    // Spring index that GROUPSPRING must give for this group.
    int springIndex;
    // True when this group's arrays in the 22050 family take the SHORT lengths instead of the LONG
    // ones.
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
// Sample counts per size index; SHORT is close to half of LONG but not always exactly, e.g.
// SHORT[5] is 218452 where half of LONG[5] is 218453.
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
            // The same group and size is looked up in both families.
            const auto a = springIr (e.group, z, 22050);
            const auto b = springIr (e.group, z, 24000);
            ASSERT_NE (a.data, nullptr);
            ASSERT_NE (b.data, nullptr);
            EXPECT_EQ (a.length, e.short22050 ? SHORT[z] : LONG[z]) << "group " << e.group << " size " << z;
            EXPECT_EQ (b.length, e.short24000 ? SHORT[z] : LONG[z]) << "group " << e.group << " size " << z;
            // Looking up by spring index must return the very same pointer as looking up by group,
            // not merely equal data.
            EXPECT_EQ (springIrOfSpring (e.springIndex, z, 24000).data, b.data);
        }
    }
}

TEST (SpringBankLayout, ListedArraysAreLookedUpWhereTheFileTableSaysTheyAre)
{
    // The records come from the bank file itself, the names from the build's list.
    const auto& bank = installedSpringBank();
    ASSERT_TRUE (bank.isOpen()) << bank.problem();
    // NUMARRAYS raw BankRecord structs are read from BANKTABLEOFFSET, so the struct must match the
    // on-disk record byte for byte.
    std::vector<BankRecord> table (NUMARRAYS);
    std::ifstream file (bank.path(), std::ios::binary);
    file.seekg ((std::streamoff) BANKTABLEOFFSET);
    // A short read leaves the stream failed, which stops the test here.
    ASSERT_TRUE (file.read (reinterpret_cast<char*> (table.data()), (std::streamsize) (table.size() * sizeof (BankRecord))));
    // The base of the mapped bank is found by taking the first record's offset back off the first
    // array's pointer; this treats table[0] as group 0, size 0 at 22050.
    const auto* start = reinterpret_cast<const char*> (springIr (0, 0, 22050).data) - table[0].offset;

    int index = 0;
// Each list entry must be numbered 14g + 2z (group 1, size 2 gives 18). The record index f * 36 +
// index assumes the table holds all 36 entries of one family before the next, in list order.
#define ZERVB_CHECK_NAMES(k, g, z)                                                                                \
    EXPECT_EQ (k, 14 * (g) + 2 * (z));                                                                            \
    for (int f = 0; f < NUMFAMILIES; ++f)                                                                         \
    {                                                                                                             \
        const auto& record = table[(std::size_t) (f * 36 + index)];                                               \
        const auto ir = springIr (g, z, FAMILIES[f]);                                                             \
        EXPECT_EQ (record.number, (unsigned) (k)) << "IR" #k;                                                    \
        EXPECT_EQ (record.family, (unsigned) FAMILIES[f]) << "IR" #k;                                             \
        EXPECT_EQ (record.length, arrayLength (g, z, FAMILIES[f])) << "IR" #k;                                   \
        EXPECT_EQ (reinterpret_cast<const char*> (ir.data), start + record.offset) << "IR" #k << "_" << FAMILIES[f]; \
        EXPECT_EQ (ir.length, record.length) << "IR" #k << "_" << FAMILIES[f];                                    \
    }                                                                                                             \
    ++index;
    ZERVB_SPRING_IR_LIST (ZERVB_CHECK_NAMES)
#undef ZERVB_CHECK_NAMES
    EXPECT_EQ (index, 36);
}

TEST (SpringBankLayout, StoredLengthsFollowTheSizeRatiosWithinTwoSamples)
{
    // Both length sets must equal the size-one length times each ratio, give or take two samples
    // of rounding.
    for (const auto* set : { LONG, SHORT })
        for (int z = 0; z < 6; ++z)
            EXPECT_LE (std::abs (double (set[z]) - SIZERATIOS[z].value() * double (set[SIZEONE])), 2.0) << z;
}

TEST (SpringBankLayout, OutOfRangeLookupsAreEmpty)
{
    // Groups and sizes just outside 0 to 5 on both sides, and a family the bank does not hold.
    for (auto [g, z, family] : { std::tuple { -1, 0, 22050 }, { 6, 0, 22050 }, { 0, -1, 24000 }, { 0, 6, 24000 }, { 0, 0, 44100 } })
    {
        const auto ir = springIr (g, z, family);
        EXPECT_EQ (ir.data, nullptr);
        EXPECT_EQ (ir.length, 0u);
    }
    // Spring indices stop at 5 as well.
    EXPECT_EQ (springIrOfSpring (6, 0, 22050).data, nullptr);
}
