/*
 * Holds one convolver's response segments in one of two ways. With no pool, each segment points
 * into an own zeroed store. With a pool, each segment is a pointer borrowed on first write and
 * given back on silence, and a null pointer means the segment is silent.
 */
#include "fftconvolver/ResponseSpectra.h"

namespace VEN::fftconvolver
{

void ResponseSpectra::init (size_t count, size_t bins, SpectrumPool* lender)
{
    // Any spectra borrowed under the previous pool go back to that pool before `pool` is replaced.
    clear();
    pool = lender;
    if (pool == nullptr)
    {
        own.init (count, bins);
        for (size_t i = 0; i < count; ++i)
            segments.push_back (&own[i]);
    }
    else
    {
        segments.assign (count, nullptr);
    }
}

void ResponseSpectra::clear()
{
    // This must run while `pool` still names the lender, because silenceFrom does nothing once
    // `pool` is null.
    silenceFrom (0);
    pool = nullptr;
    segments.clear();
    own.clear();
}

SplitComplex* ResponseSpectra::writable (size_t segment)
{
    if (segments[segment] == nullptr && pool != nullptr)
        segments[segment] = pool->take();
    return segments[segment];
}

void ResponseSpectra::silence (size_t segment)
{
    if (pool == nullptr)
    {
        segments[segment]->setZero();
        return;
    }
    if (segments[segment] != nullptr)
        pool->giveBack (segments[segment]);
    segments[segment] = nullptr;
}

void ResponseSpectra::silenceFrom (size_t first)
{
    if (pool == nullptr)
        return;
    for (size_t i = first; i < segments.size(); ++i)
        silence (i);
}

} // namespace VEN::fftconvolver
