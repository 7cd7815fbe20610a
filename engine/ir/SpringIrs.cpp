#include "SpringIrs.h"

namespace VEN::IR
{
namespace
{
    struct StoredPair
    {
        const float* family22050;
        const float* family24000;
    };

#define ZERVB_SPRING_IR_PAIR(k, g, z) { IR##k##_22050, IR##k##_24000 },
    // In group-major order, so entry 6 g + z is array k = 14 g + 2 z.
    constexpr StoredPair STOREDARRAYS[NUMGROUPS * NUMSTOREDSIZES] = { ZERVB_SPRING_IR_LIST (ZERVB_SPRING_IR_PAIR) };
#undef ZERVB_SPRING_IR_PAIR

    // The written-out list must be the layout's, or the build would generate,
    // embed and look up different arrays.
    struct ListedArray
    {
        int k, group, sizeIndex;
    };
#define ZERVB_SPRING_IR_LISTED(k, g, z) ListedArray { k, g, z },
    constexpr ListedArray LISTED[] = { ZERVB_SPRING_IR_LIST (ZERVB_SPRING_IR_LISTED) };
#undef ZERVB_SPRING_IR_LISTED
    constexpr int LISTEDFAMILIES[] = { ZERVB_SPRING_FAMILIES };

    constexpr bool listFollowsLayout()
    {
        for (int i = 0; i < NUMGROUPS * NUMSTOREDSIZES; ++i)
        {
            const auto& a = LISTED[i];
            if (a.group != i / NUMSTOREDSIZES || a.sizeIndex != i % NUMSTOREDSIZES
                || a.k != arrayNumber (a.group, a.sizeIndex))
                return false;
        }
        for (int f = 0; f < NUMFAMILIES; ++f)
            if (LISTEDFAMILIES[f] != FAMILIES[f])
                return false;
        return true;
    }
    static_assert (sizeof (LISTED) / sizeof (LISTED[0]) == NUMGROUPS * NUMSTOREDSIZES, "one entry per stored array");
    static_assert (sizeof (LISTEDFAMILIES) / sizeof (LISTEDFAMILIES[0]) == NUMFAMILIES, "one entry per family");
    static_assert (listFollowsLayout(), "SpringIrList.h differs from SpringBankLayout.h");
} // namespace

SpringIr springIr (int group, int sizeIndex, int family)
{
    if (group < 0 || group >= NUMGROUPS || sizeIndex < 0 || sizeIndex >= NUMSTOREDSIZES)
        return {};
    const auto& pair = STOREDARRAYS[group * NUMSTOREDSIZES + sizeIndex];
    if (family == 22050)
        return { pair.family22050, arrayLength (group, sizeIndex, family) };
    if (family == 24000)
        return { pair.family24000, arrayLength (group, sizeIndex, family) };
    return {};
}

SpringIr springIrOfSpring (int springIndex, int sizeIndex, int family)
{
    return springIr (groupOfSpring (springIndex), sizeIndex, family);
}
} // namespace VEN::IR
