// Iteration over the 72 arrays of the bank file for the bank tests.
#pragma once

#include "Analysis.h"
#include "SpringIrs.h"

#include <string>
#include <vector>

// One stored spring response together with the indices that chose it; name() is what the bank
// tests print when an array fails.
struct BankArray
{
    int springIndex;
    int family;
    int sizeIndex;
    VEN::SpringGen::Response response;

    std::string name() const
    {
        return std::string (VEN::IR::SPRINGNAMES[springIndex]) + " size " + std::to_string (sizeIndex) + " family "
             + std::to_string (family);
    }
};

inline BankArray bankArray (int springIndex, int family, int sizeIndex)
{
    // The response points at the samples springIrOfSpring returns and carries its family's sample
    // rate.
    const auto ir = VEN::IR::springIrOfSpring (springIndex, sizeIndex, family);
    return { springIndex, family, sizeIndex, { ir.data, ir.length, VEN::IR::familyRate (family) } };
}

inline std::vector<BankArray> allBankArrays()
{
    std::vector<BankArray> all;
    // The order is spring, then family, then stored size, with size changing fastest.
    for (int s = 0; s < 6; ++s)
        for (int family : VEN::IR::FAMILIES)
            for (int z = 0; z < VEN::IR::NUMSTOREDSIZES; ++z)
                all.push_back (bankArray (s, family, z));
    return all;
}
