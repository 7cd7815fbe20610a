// The stored arrays' names, written out once for the reader that cannot
// call SpringBankLayout.h: the build's list of the generator's files, which
// the bank file is written from (CMake reads the lines below as text).
// zervb_springbank checks the list against the layout at compile time.
#pragma once

// The families, as in FAMILIES.
#define ZERVB_SPRING_FAMILIES 22050, 24000

// Every stored array as X (k, group, sizeIndex), group-major, k = arrayNumber (group, sizeIndex).
// clang-format off
#define ZERVB_SPRING_IR_LIST(X) \
    X (0, 0, 0) X (2, 0, 1) X (4, 0, 2) X (6, 0, 3) X (8, 0, 4) X (10, 0, 5) \
    X (14, 1, 0) X (16, 1, 1) X (18, 1, 2) X (20, 1, 3) X (22, 1, 4) X (24, 1, 5) \
    X (28, 2, 0) X (30, 2, 1) X (32, 2, 2) X (34, 2, 3) X (36, 2, 4) X (38, 2, 5) \
    X (42, 3, 0) X (44, 3, 1) X (46, 3, 2) X (48, 3, 3) X (50, 3, 4) X (52, 3, 5) \
    X (56, 4, 0) X (58, 4, 1) X (60, 4, 2) X (62, 4, 3) X (64, 4, 4) X (66, 4, 5) \
    X (70, 5, 0) X (72, 5, 1) X (74, 5, 2) X (76, 5, 3) X (78, 5, 4) X (80, 5, 5)
// clang-format on
