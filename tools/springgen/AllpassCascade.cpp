/*
 * Sets up the stretched all-pass chain, with one zeroed state slot per stage for each of the K
 * positions, and gives its closed-form group delay.
 */
#include "AllpassCascade.h"

#include <cmath>

namespace VEN::SpringGen
{
AllpassCascade::AllpassCascade (int stagesToUse, int stretchToUse, double coefficient)
    : stages (stagesToUse), stretch (stretchToUse), a (coefficient), state (std::size_t (stagesToUse * stretchToUse), 0.0)
{
}

double AllpassCascade::groupDelay (double w) const
{
    // One first-order section's delay, evaluated at w*K and scaled by K.
    const double perStage = stretch * (1.0 - a * a) / (1.0 + 2.0 * a * std::cos (w * stretch) + a * a);
    return stages * perStage;
}
} // namespace VEN::SpringGen
