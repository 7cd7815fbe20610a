// Spectra lent to convolvers: their input history, or the spectra of a long
// response. Several convolvers of one signal rarely hold input at the same
// time (a response that rings out has had its input faded to silence), and
// a response that rings out holds its spectra only until it ends, so they
// can share a store sized for what they hold together instead of each
// keeping a full set of its own.
//
// The lowest spectra are lent first and the last given back is lent next, so
// the spectra ever lent are always [0, the most lent at once): memory past
// that is never touched. The store is mapped but not faulted in; a keeper
// thread (BackgroundFaultIn) faults in just ahead of what is lent, reading
// residentWanted() when the pool wakes it, so that the audio thread does not
// touch a page first.
#pragma once

#include "memory/SpectrumStore.h"
#include "memory/WakeSignal.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstddef>
#include <vector>

namespace VEN::fftconvolver
{

class SpectrumPool
{
public:
    SpectrumPool() = default;
    SpectrumPool (const SpectrumPool&) = delete;
    SpectrumPool& operator= (const SpectrumPool&) = delete;

    // Preparing thread. Allocates all of them; taking and giving back never
    // allocate, and, like everything below but residentWanted and the
    // storage's place, belong to the audio thread.
    // `keepAhead` spectra past the most lent at once are to be kept resident.
    void init (size_t count, size_t bins, size_t keepAhead = 0)
    {
        unused.clear();
        spectra.init (count, bins);
        unused.reserve (count);
        for (size_t i = 0; i < count; ++i)
            unused.push_back (&spectra[count - 1 - i]);
        misses = 0;
        lent = 0;
        mostLent = 0;
        ahead = keepAhead;
        wanted.store (std::min (count, keepAhead), std::memory_order_relaxed);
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
        if (++lent > mostLent)
        {
            mostLent = lent;
            expect (0);
        }
        return s;
    }

    // Only what take lent: more would make push_back allocate.
    void giveBack (SplitComplex* s)
    {
        assert (s != nullptr);
        assert (unused.size() < spectra.size());
        unused.push_back (s);
        --lent;
    }

    // `extra` spectra beyond those lent now are about to be taken (a load
    // is coming): have them resident in time.
    void expect (size_t extra)
    {
        const size_t w = std::min (spectra.size(), std::max (mostLent, lent + extra) + ahead);
        if (w > wanted.load (std::memory_order_relaxed))
        {
            wanted.store (w, std::memory_order_relaxed);
            if (WakeSignal* k = keeper.load (std::memory_order_acquire))
                k->post();
        }
    }

    // Message thread: `signal` is posted whenever residentWanted()
    // grows, until called with null (before the signal goes away).
    void wakeOnGrowth (WakeSignal* signal) { keeper.store (signal, std::memory_order_release); }

    // Any thread: spectra [0, residentWanted()) should be resident, and they
    // lie in the first bytesOf (residentWanted()) bytes from storageStart().
    size_t residentWanted() const { return wanted.load (std::memory_order_relaxed); }
    void* storageStart() { return spectra.empty() ? nullptr : spectra[0].re.get(); }
    size_t bytesOf (size_t count) const { return count * spectra.bytesPerSpectrum(); }

    size_t size() const { return spectra.size(); }
    size_t available() const { return unused.size(); }
    size_t bins() const { return spectra.empty() ? 0 : spectra[0].size; }
    // Requests that found the pool empty since init.
    size_t missCount() const { return misses; }
    // The most spectra lent at once since init.
    size_t mostLentAtOnce() const { return mostLent; }

private:
    SpectrumStore spectra;
    std::vector<SplitComplex*> unused;
    size_t misses = 0;
    size_t lent = 0;
    size_t mostLent = 0;
    size_t ahead = 0;
    std::atomic<size_t> wanted { 0 };
    std::atomic<WakeSignal*> keeper { nullptr };
};

} // namespace VEN::fftconvolver
