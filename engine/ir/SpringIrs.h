// The 72 spring impulse responses compiled into the program, under their
// stored names IRk_22050 and IRk_24000, and a lookup by group, size and family.
// The sample data is produced at build time by tools/springgen.
#pragma once

#include "SpringBankLayout.h"

#include <cstddef>

// Every stored array as X (k, group, sizeIndex).
#define ZERVB_SPRING_IR_LIST(X) \
    X (0, 0, 0) X (2, 0, 1) X (4, 0, 2) X (6, 0, 3) X (8, 0, 4) X (10, 0, 5) \
    X (14, 1, 0) X (16, 1, 1) X (18, 1, 2) X (20, 1, 3) X (22, 1, 4) X (24, 1, 5) \
    X (28, 2, 0) X (30, 2, 1) X (32, 2, 2) X (34, 2, 3) X (36, 2, 4) X (38, 2, 5) \
    X (42, 3, 0) X (44, 3, 1) X (46, 3, 2) X (48, 3, 3) X (50, 3, 4) X (52, 3, 5) \
    X (56, 4, 0) X (58, 4, 1) X (60, 4, 2) X (62, 4, 3) X (64, 4, 4) X (66, 4, 5) \
    X (70, 5, 0) X (72, 5, 1) X (74, 5, 2) X (76, 5, 3) X (78, 5, 4) X (80, 5, 5)

#define ZERVB_DECLARE_SPRING_IR(k, g, z) \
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
