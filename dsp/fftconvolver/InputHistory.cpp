/*
 * Keeps, per ring slot, an input block's spectrum and the number of the block it holds, so a slot
 * can be asked whether it holds a given block. Silent blocks free their slot, and borrowed spectra
 * go back once out of the response's reach.
 */
#include "fftconvolver/InputHistory.h"

#include <algorithm>

namespace VEN::fftconvolver
{

void InputHistory::init (size_t slots, size_t bins, SpectrumPool* pool)
{
    spectra.init (slots, bins, pool);
    blocks.assign (slots, noBlock);
}

void InputHistory::borrowFrom (SpectrumPool& lender)
{
    spectra.borrowFrom (lender);
    // Every recorded block is forgotten, so no slot claims a block it no longer holds.
    std::fill (blocks.begin(), blocks.end(), noBlock);
}

void InputHistory::clear()
{
    spectra.clear();
    blocks.clear();
}

// Holds no block; a borrowed spectrum goes back.
void InputHistory::empty (size_t slot)
{
    blocks[slot] = noBlock;
    spectra.giveBack (slot);
}

SplitComplex* InputHistory::spectrumForBlock (size_t slot, const float* samples, size_t blockSize)
{
    const bool silent = std::all_of (samples, samples + blockSize, [] (float x) { return x == 0.0f; });
    if (silent)
    {
        empty (slot);
        return nullptr;
    }

    SplitComplex* spectrum = spectra.writable (slot);
    if (spectrum == nullptr)
        blocks[slot] = noBlock;
    return spectrum;
}

void InputHistory::returnUnreachable (size_t fillingSlot, uint64_t current, size_t reach)
{
    if (! spectra.borrows())
        return;
    for (size_t slot = 0; slot < spectra.size(); ++slot)
    {
        if (spectra[slot] == nullptr || slot == fillingSlot)
            continue;
        // With current 10 and reach 3, blocks 8 to 10 stay; block 7 differs by 3 and is released.
        const bool reachable = blocks[slot] != noBlock && current - blocks[slot] < reach;
        if (! reachable)
            empty (slot);
    }
}

} // namespace VEN::fftconvolver
