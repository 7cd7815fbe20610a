// The 72 spring impulse responses compiled into the program, under their
// stored names IRk_22050 and IRk_24000, and a lookup by group, size and family.
// The sample data is produced at build time by tools/springgen.
#pragma once

#include "SpringBankLayout.h"
#include "SpringIrList.h"

#include <cstddef>

#define ZERVB_DECLARE_SPRING_IR(k, g, z)                                      \
    extern "C" const float IR##k##_22050[VEN::IR::arrayLength (g, z, 22050)]; \
    extern "C" const float IR##k##_24000[VEN::IR::arrayLength (g, z, 24000)];
ZERVB_SPRING_IR_LIST (ZERVB_DECLARE_SPRING_IR)
#undef ZERVB_DECLARE_SPRING_IR

namespace VEN::IR
{
struct SpringIr
{
    const float* data = nullptr;
    std::size_t length = 0;
};

// Group 0..5, size index 0..5 (size "2" is not stored), family 22050 or 24000;
// anything else gives an empty result.
SpringIr springIr (int group, int sizeIndex, int family);

// The same by springIndex (0 = "Spring A").
SpringIr springIrOfSpring (int springIndex, int sizeIndex, int family);
} // namespace VEN::IR
