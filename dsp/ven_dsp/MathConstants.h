// The circle constants, one definition for the kernels, the offline spring
// tools and their tests. Header only: the spring generator includes it
// without linking the kernels.
#pragma once

namespace VEN::DSP
{
constexpr double PI = 3.14159265358979323846;
constexpr double TWO_PI = 2.0 * PI; // exact: doubling only changes the exponent
} // namespace VEN::DSP
