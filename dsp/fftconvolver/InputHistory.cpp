#include "fftconvolver/InputHistory.h"

#include <algorithm>

namespace VEN::fftconvolver
{

void InputHistory::init (size_t slots, size_t bins, SpectrumPool* lender)
{
    clear();
    pool = lender;
    if (pool == nullptr)
    {
        own.init (slots, bins);
        for (size_t i = 0; i < slots; ++i)
            spectra.push_back (&own[i]);
    }
    else
    {
        spectra.assign (slots, nullptr);
    }
    blocks.assign (slots, noBlock);
}

void InputHistory::borrowFrom (SpectrumPool& lender)
{
    for (size_t slot = 0; slot < spectra.size(); ++slot)
        empty (slot);
    own.clear();
    std::fill (spectra.begin(), spectra.end(), nullptr);
    pool = &lender;
}

void InputHistory::clear()
{
    for (size_t slot = 0; slot < spectra.size(); ++slot)
        empty (slot);
    pool = nullptr;
    spectra.clear();
    blocks.clear();
    own.clear();
}

// Holds no block; a borrowed spectrum goes back.
void InputHistory::empty (size_t slot)
{
    blocks[slot] = noBlock;
    if (pool == nullptr || spectra[slot] == nullptr)
        return;
    pool->giveBack (spectra[slot]);
    spectra[slot] = nullptr;
}

SplitComplex* InputHistory::spectrumForBlock (size_t slot, const float* samples, size_t blockSize)
{
    const bool silent = std::all_of (samples, samples + blockSize, [] (float x) { return x == 0.0f; });
    if (silent)
    {
        empty (slot);
        return nullptr;
    }

    if (spectra[slot] == nullptr && pool != nullptr)
        spectra[slot] = pool->take();
    if (spectra[slot] == nullptr)
        blocks[slot] = noBlock;
    return spectra[slot];
}

void InputHistory::returnUnreachable (size_t fillingSlot, uint64_t current, size_t reach)
{
    if (pool == nullptr)
        return;
    for (size_t slot = 0; slot < spectra.size(); ++slot)
    {
        if (spectra[slot] == nullptr || slot == fillingSlot)
            continue;
        const bool reachable = blocks[slot] != noBlock && current - blocks[slot] < reach;
        if (! reachable)
            empty (slot);
    }
}

} // namespace VEN::fftconvolver
