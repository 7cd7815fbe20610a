// Storage for the large arrays a convolver sizes once at preparation (the
// response spectra, the input history, whole responses).
//
// Fresh memory costs more to fault in than to fill: on a 4 KiB page, each
// page is one trap into the kernel, which over the hundred megabytes an
// engine prepares took most of its preparation time. Large blocks are
// therefore mapped directly, asked to be backed by huge pages (where the
// system allows it: transparent huge pages "always" or "madvise"), and
// faulted in at once, here, so that the audio thread later never touches a
// page for the first time. Small blocks use the ordinary aligned heap.
#pragma once

#include <cstddef>
#include <vector>

namespace VEN::fftconvolver
{

// Blocks of at least this many bytes are mapped; smaller ones come from the
// heap.
constexpr size_t largeAllocationBytes = size_t { 1 } << 20;

// Except while a DeferredFaultIn is alive: blocks from this size up to a
// quarter of a huge page are then cut from huge pages that the process
// shares out (a convolver's smaller arrays add up to megabytes, which the
// heap would fault in small page by small page, each a trap into the
// kernel).
constexpr size_t sharedPageMinimumBytes = 4096;
constexpr size_t sharedPageMaximumBytes = size_t { 512 } << 10;

// Preparing thread (any thread but the audio thread), as is every function
// here but populate, which the background fault-in thread runs.
//
// Zero-filled, resident, aligned to `alignment` (a power of two up to 4096)
// or to a huge page when mapped. Throws std::bad_alloc on failure.
void* allocateZeroed (size_t bytes, size_t alignment);

// Gives back a block from allocateZeroed, of the same size and alignment.
void releaseZeroed (void* block, size_t bytes, size_t alignment) noexcept;

// Large blocks allocated on this thread while a DeferredFaultIn is alive are
// mapped, and zero, but their whole huge pages are not yet faulted in, and
// so are the huge pages that the medium-sized blocks are cut from; the
// object collects those ranges for populate, which faults memory in without
// touching what it holds, so it may run on another thread while the blocks
// are in use (a page used before it is reached is simply faulted in then).
// A huge page that medium-sized blocks are cut from is given back with the
// last of them.
// Preparation is then quick, and memory needed only later (slots for later
// loads, input history for rapid changes) is made resident meanwhile.
class DeferredFaultIn
{
public:
    struct Range
    {
        void* start;
        size_t bytes;
    };

    DeferredFaultIn();
    ~DeferredFaultIn();
    DeferredFaultIn (const DeferredFaultIn&) = delete;
    DeferredFaultIn& operator= (const DeferredFaultIn&) = delete;

    // The ranges collected so far; the object collects on until destroyed.
    std::vector<Range> take();

private:
    friend void* allocateZeroed (size_t, size_t);
    std::vector<Range> ranges;
    DeferredFaultIn* outer;
};

// Faults in [start, start + bytes) of a deferred range, contents unchanged.
void populate (void* start, size_t bytes);

// Backs the whole pages of [start, start + bytes), not yet touched, with
// small pages: for memory that is faulted in a little at a time as it is
// used, where huge pages would make it resident two megabytes at once.
void useSmallPages (void* start, size_t bytes);

// For a std::vector of samples that is sized once at preparation and may be
// megabytes long.
template <typename T>
struct PageAllocator
{
    using value_type = T;

    PageAllocator() = default;
    template <typename U>
    PageAllocator (const PageAllocator<U>&) noexcept
    {
    }

    T* allocate (size_t n) { return static_cast<T*> (allocateZeroed (n * sizeof (T), alignof (T) < 64 ? 64 : alignof (T))); }
    void deallocate (T* p, size_t n) noexcept { releaseZeroed (p, n * sizeof (T), alignof (T) < 64 ? 64 : alignof (T)); }

    template <typename U>
    bool operator== (const PageAllocator<U>&) const noexcept
    {
        return true;
    }
    template <typename U>
    bool operator!= (const PageAllocator<U>&) const noexcept
    {
        return false;
    }
};

} // namespace VEN::fftconvolver
