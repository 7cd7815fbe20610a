// The spectra of a response's segments, for one convolver: a store of its
// own, or spectra borrowed from a pool one by one as segments are first
// written and given back as they fall silent. A segment without a spectrum
// is silent and costs nothing to multiply.
#pragma once

#include "memory/SpectrumPool.h"
#include "memory/SpectrumStore.h"

#include <cstddef>
#include <vector>

namespace VEN::fftconvolver
{

class ResponseSpectra
{
public:
    ResponseSpectra() = default;
    ~ResponseSpectra() { clear(); }
    ResponseSpectra (const ResponseSpectra&) = delete;
    ResponseSpectra& operator= (const ResponseSpectra&) = delete;

    // Message thread. `segments` silent segments of `bins` bins each: zeroed
    // in an own store, or none held yet when `pool` lends them (the pool
    // must outlive this object or its next init or clear).
    void init (size_t segments, size_t bins, SpectrumPool* pool);
    // Message thread. Borrowed spectra go back.
    void clear();

    // Audio thread, from here on.
    size_t capacity() const { return segments.size(); }
    // Null: the segment is silent.
    const SplitComplex* operator[] (size_t segment) const { return segments[segment]; }
    // The segment's spectrum to write, borrowed if need be; null only when
    // the pool has none left (the segment stays silent).
    SplitComplex* writable (size_t segment);
    void silence (size_t segment);
    // Borrowed spectra of segments [first, capacity) go back; an own store
    // keeps what it holds there (beyond the segment count, it is not used).
    void silenceFrom (size_t first);

private:
    SpectrumStore own;
    std::vector<SplitComplex*> segments;
    SpectrumPool* pool = nullptr;
};

} // namespace VEN::fftconvolver
