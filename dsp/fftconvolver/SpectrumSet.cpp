/*
 * Holds a convolver's spectra as pointers, either into an own store or borrowed from a pool on
 * first write. Silencing zeroes an own entry but gives a borrowed one back and leaves it null. A
 * null entry is silent and is never multiplied.
 */
#include "fftconvolver/SpectrumSet.h"

#include <algorithm>

namespace VEN::fftconvolver
{

void SpectrumSet::init (size_t count, size_t bins, SpectrumPool* lender)
{
    clear();
    pool = lender;
    if (pool == nullptr)
    {
        own.init (count, bins);
        for (size_t i = 0; i < count; ++i)
            entries.push_back (&own[i]);
    }
    else
    {
        entries.assign (count, nullptr);
    }
}

void SpectrumSet::borrowFrom (SpectrumPool& lender)
{
    // Borrowed spectra go back to the old pool before `pool` changes. own.clear() frees the
    // storage that own-store entries point to, so every entry is reset to null afterwards. The
    // same order holds in clear: giveBack does nothing once `pool` is null.
    giveBackFrom (0);
    own.clear();
    std::fill (entries.begin(), entries.end(), nullptr);
    pool = &lender;
}

void SpectrumSet::clear()
{
    giveBackFrom (0);
    pool = nullptr;
    entries.clear();
    own.clear();
}

SplitComplex* SpectrumSet::writable (size_t i)
{
    if (entries[i] == nullptr && pool != nullptr)
        entries[i] = pool->take();
    return entries[i];
}

void SpectrumSet::giveBack (size_t i)
{
    if (pool == nullptr || entries[i] == nullptr)
        return;
    pool->giveBack (entries[i]);
    entries[i] = nullptr;
}

void SpectrumSet::silence (size_t i)
{
    if (pool == nullptr)
        entries[i]->setZero();
    else
        giveBack (i);
}

void SpectrumSet::giveBackFrom (size_t first)
{
    for (size_t i = first; i < entries.size(); ++i)
        giveBack (i);
}

} // namespace VEN::fftconvolver
