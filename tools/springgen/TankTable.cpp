#include "TankTable.h"

namespace VEN::SpringGen
{
// Every tank at size "1". Springs of one tank differ by a few to 15 % in
// length and a few % in fC; each has its own modulation seed. T60 must fit the
// tank's length set: B (short set in both families) and D (short set at
// 22050) have to fall below -90 dB within 2.7 s.
//
//            Td ms  fC Hz  a     M    gain  seed
const TankSpec TANKS[6] = {
    // Spring A: the classic medium three-spring tank.
    { "medium three-spring, classic", 3,
      { { 37.0, 4300.0, 0.65, 100, 1.00, 0xA1 },
        { 41.5, 4180.0, 0.65, 100, 0.85, 0xA2 },
        { 33.5, 4420.0, 0.65, 100, 0.70, 0xA3 } },
      2.4, 0.25, 95.0, 4.0 },
    // Spring B: short, bright, two springs.
    { "short bright two-spring", 2,
      { { 29.0, 5200.0, 0.60, 90, 1.00, 0xB1 },
        { 31.5, 5050.0, 0.60, 90, 0.80, 0xB2 },
        {} },
      1.25, 0.30, 120.0, 3.0 },
    // Spring C: long, dark, three springs.
    { "long dark three-spring", 3,
      { { 52.0, 3300.0, 0.70, 110, 1.00, 0xC1 },
        { 57.0, 3400.0, 0.70, 110, 0.85, 0xC2 },
        { 61.0, 3200.0, 0.70, 110, 0.75, 0xC3 } },
      3.2, 0.40, 80.0, 5.0 },
    // Spring D: short, two long drippy springs.
    { "short drippy two-spring", 2,
      { { 44.0, 3900.0, 0.75, 100, 1.00, 0xD1 },
        { 48.5, 4020.0, 0.75, 100, 0.90, 0xD2 },
        {} },
      1.45, 0.20, 100.0, 4.0 },
    // Spring E: medium, bright and tight, two springs.
    { "medium tight two-spring", 2,
      { { 34.0, 4700.0, 0.62, 100, 1.00, 0xE1 },
        { 38.0, 4850.0, 0.62, 100, 0.85, 0xE2 },
        {} },
      2.1, 0.25, 110.0, 3.0 },
    // Spring F: long, bright, three springs.
    { "long bright three-spring", 3,
      { { 45.0, 4500.0, 0.68, 100, 1.00, 0xF1 },
        { 49.0, 4650.0, 0.68, 100, 0.85, 0xF2 },
        { 53.0, 4380.0, 0.68, 100, 0.75, 0xF3 } },
      3.0, 0.20, 90.0, 4.0 },
};
} // namespace VEN::SpringGen
