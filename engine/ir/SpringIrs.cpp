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
