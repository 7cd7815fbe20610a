// The spectra of a convolver's past input blocks: a ring of slots, each
// holding the block of a known number, in a store of its own or in spectra
// borrowed from a pool (shared with other convolvers) while a block is within
// the response's reach. A silent block holds no spectrum: it adds nothing to
// any product, so it is neither transformed nor multiplied, and responses
// that ring out after their input has been faded away cost little that way.
#pragma once

#include "fftconvolver/SpectrumSet.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace VEN::fftconvolver
{

class InputHistory
{
public:
    // Message thread. `slots` empty slots of `bins` bins each, in an own
    // store, or borrowed from `pool` when given (which must outlive this
    // object or its next init or clear).
    void init (size_t slots, size_t bins, SpectrumPool* pool);
    // Message thread. Empties the slots into the pool from here on.
    void borrowFrom (SpectrumPool& lender);
    // Message thread. Borrowed spectra go back.
    void clear();

    // Audio thread, from here on.
    size_t size() const { return spectra.size(); }
    // The spectrum the block of `samples` (blockSize of them) is to be
    // transformed into at `slot`, or null when it is silent (or the pool is
    // empty) and needs none; either way the slot holds no block until
    // written().
    SplitComplex* spectrumForBlock (size_t slot, const float* samples, size_t blockSize);
    void written (size_t slot, uint64_t block) { blocks[slot] = block; }
    // Whether `slot` holds exactly block number `block`: after a change of
    // segment count, slots the ring has not passed through since hold input
    // from long ago, which must count as silence rather than be heard again.
    bool holds (size_t slot, uint64_t block) const { return blocks[slot] == block; }
    // A slot that holds its block.
    const SplitComplex& operator[] (size_t slot) const { return *spectra[slot]; }
    SplitComplex& operator[] (size_t slot) { return *spectra[slot]; }
    // Borrowed spectra go back once no segment can reach them: blocks
    // `reach` or more older than `current`, but for the slot being filled.
    void returnUnreachable (size_t fillingSlot, uint64_t current, size_t reach);

private:
    static constexpr uint64_t noBlock = ~uint64_t { 0 };
    void empty (size_t slot);

    SpectrumSet spectra;           // null: a silent (or dropped) block
    std::vector<uint64_t> blocks; // the number of the block each slot holds
};

} // namespace VEN::fftconvolver
