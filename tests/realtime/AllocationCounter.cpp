#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
    thread_local int countingDepth = 0;
    thread_local std::size_t allocations = 0;

    void* allocate (std::size_t size, std::size_t alignment)
    {
        if (countingDepth > 0)
        {
            ++allocations;
            if (std::getenv ("ZERVB_TRAP_ALLOCATION") != nullptr)
                std::abort();
        }

        if (size == 0)
            size = 1;

        void* p = alignment > alignof (std::max_align_t)
                    ? std::aligned_alloc (alignment, (size + alignment - 1) / alignment * alignment)
                    : std::malloc (size);

        if (p == nullptr)
            throw std::bad_alloc();

        return p;
    }
}

void* operator new (std::size_t size) { return allocate (size, 0); }
void* operator new[] (std::size_t size) { return allocate (size, 0); }
void* operator new (std::size_t size, std::align_val_t a) { return allocate (size, (std::size_t) a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocate (size, (std::size_t) a); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }

namespace zervb::test
{

AllocationCounter::AllocationCounter() : start (allocations) { ++countingDepth; }
AllocationCounter::~AllocationCounter() { --countingDepth; }
std::size_t AllocationCounter::count() const { return allocations - start; }

} // namespace zervb::test
