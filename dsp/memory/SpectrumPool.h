// Spectra lent to convolvers for their input history. Several convolvers of
// one signal rarely hold input at the same time (a response that rings out
// has had its input faded to silence), so they can share a store sized for
// what they hold together instead of each keeping a full history of its own.
#pragma once

#include "memory/SpectrumStore.h"

#include <cassert>
#include <cstddef>
#include <vector>

namespace fftconvolver
{

class SpectrumPool
{
public:
    // Allocates all of them; taking and giving back never allocate.
    void init (size_t count, size_t bins)
    {
        unused.clear();
        spectra.init (count, bins);
        unused.reserve (count);
        for (size_t i = 0; i < count; ++i)
            unused.push_back (&spectra[count - 1 - i]);
        misses = 0;
    }

    // Null when every spectrum is lent out (counted as a miss).
    SplitComplex* take()
    {
        if (unused.empty())
        {
            ++misses;
            return nullptr;
        }
        SplitComplex* s = unused.back();
        unused.pop_back();
        return s;
    }

    // Only what take lent: more would make push_back allocate.
    void giveBack (SplitComplex* s)
    {
        assert (s != nullptr);
        assert (unused.size() < spectra.size());
        unused.push_back (s);
    }

    size_t size() const { return spectra.size(); }
    size_t available() const { return unused.size(); }
    size_t bins() const { return spectra.empty() ? 0 : spectra[0].size; }
    // Requests that found the pool empty since init.
    size_t missCount() const { return misses; }

private:
    SpectrumStore spectra;
    std::vector<SplitComplex*> unused;
    size_t misses = 0;
};

} // namespace fftconvolver
