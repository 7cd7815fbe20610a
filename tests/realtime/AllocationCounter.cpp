/*
 * Replaces the global operators new and delete so that heap use on a thread is counted while any
 * AllocationCounter is alive on that thread. The totals are thread_local, so other threads'
 * allocations never show in a count. A counter records the totals when it is built and reports how
 * far they have grown since.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
// A depth rather than a flag, so nested counters each keep counting until the outermost one ends.
thread_local int countingDepth = 0;
thread_local std::size_t allocations = 0;
thread_local std::size_t heapReleases = 0;

// With ZERVB_TRAP_ALLOCATION set, the first counted heap use stops the
// program where it happens, for a debugger.
void noteHeapUse (std::size_t& counter)
{
    if (countingDepth > 0)
    {
        ++counter;
        if (std::getenv ("ZERVB_TRAP_ALLOCATION") != nullptr)
            std::abort();
    }
}

void* allocate (std::size_t size, std::size_t alignment)
{
    noteHeapUse (allocations);

    // Zero-byte requests still get a distinct, non-null block.
    if (size == 0)
        size = 1;

    // aligned_alloc needs a size that is a multiple of the alignment: 100 bytes at 64-byte
    // alignment become 128.
    void* p = alignment > alignof (std::max_align_t)
                ? std::aligned_alloc (alignment, (size + alignment - 1) / alignment * alignment)
                : std::malloc (size);

    // operator new must throw, not return null, when memory runs out.
    if (p == nullptr)
        throw std::bad_alloc();

    return p;
}

// Giving memory back can take the allocator's locks just as taking it can.
void release (void* p) noexcept
{
    // Deleting a null pointer touches no allocator, so it is not counted.
    if (p != nullptr)
        noteHeapUse (heapReleases);

    std::free (p);
}
}

void* operator new (std::size_t size) { return allocate (size, 0); }
void* operator new[] (std::size_t size) { return allocate (size, 0); }
void* operator new (std::size_t size, std::align_val_t a) { return allocate (size, (std::size_t) a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocate (size, (std::size_t) a); }
void operator delete (void* p) noexcept { release (p); }
void operator delete[] (void* p) noexcept { release (p); }
void operator delete (void* p, std::size_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t) noexcept { release (p); }
void operator delete (void* p, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { release (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { release (p); }

namespace VEN::test
{

// Nested counters each start from the totals at their own construction.
AllocationCounter::AllocationCounter() : start (allocations), releaseStart (heapReleases) { ++countingDepth; }
AllocationCounter::~AllocationCounter() { --countingDepth; }
std::size_t AllocationCounter::count() const { return allocations - start; }
std::size_t AllocationCounter::releases() const { return heapReleases - releaseStart; }

} // namespace VEN::test
