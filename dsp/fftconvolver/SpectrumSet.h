// A convolver's set of spectra (the segments of its response, or the slots of
// its input history): a store of its own, or spectra borrowed from a pool
// one by one as they are first written and given back as they fall silent.
// An entry without a spectrum is silent and costs nothing to multiply.
#pragma once

#include "memory/SpectrumPool.h"
#include "memory/SpectrumStore.h"

#include <cstddef>
#include <vector>

namespace VEN::fftconvolver
{

class SpectrumSet
{
public:
    SpectrumSet() = default;
    ~SpectrumSet() { clear(); }
    SpectrumSet (const SpectrumSet&) = delete;
    SpectrumSet& operator= (const SpectrumSet&) = delete;

    // Message thread. `count` entries of `bins` bins each: zeroed in an own
    // store, or none held yet when `pool` lends them (the pool must outlive
    // this object or its next init, borrowFrom or clear).
    void init (size_t count, size_t bins, SpectrumPool* pool);
    // Message thread. From here on the entries are borrowed from `lender`;
    // none is held now.
    void borrowFrom (SpectrumPool& lender);
    // Message thread. Borrowed spectra go back.
    void clear();

    // Audio thread, from here on.
    size_t size() const { return entries.size(); }
    bool borrows() const { return pool != nullptr; }
    // Null: the entry is silent (or holds nothing).
    const SplitComplex* operator[] (size_t i) const { return entries[i]; }
    SplitComplex* operator[] (size_t i) { return entries[i]; }
    // The entry's spectrum to write, borrowed if need be; null only when the
    // pool has none left.
    SplitComplex* writable (size_t i);
    // A borrowed spectrum goes back; an own one stays as it is.
    void giveBack (size_t i);
    // Silent from here on: a borrowed spectrum goes back, an own one is zeroed.
    void silence (size_t i);
    // Borrowed spectra of entries [first, size) go back; an own store keeps
    // what it holds there.
    void giveBackFrom (size_t first);

private:
    SpectrumStore own;
    std::vector<SplitComplex*> entries;
    SpectrumPool* pool = nullptr;
};

} // namespace VEN::fftconvolver
