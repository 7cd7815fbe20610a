#include "fftconvolver/PageAllocation.h"

#include <cstdint>
#include <cstring>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#define ZERVB_MAPPED_BLOCKS 1
#endif

namespace fftconvolver
{

#if ZERVB_MAPPED_BLOCKS
namespace
{
constexpr size_t hugePage = size_t{2} << 20;

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

size_t pageSize()
{
    static const size_t size = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    return size;
}

// The mapping is made one huge page longer than asked, so that its start
// can be moved to a huge-page boundary; the unused ends are given back.
void* mapAligned(size_t bytes)
{
    const size_t span = bytes + hugePage;
    void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t aligned = (start + hugePage - 1) & ~(uintptr_t{hugePage} - 1);
    const size_t mappedEnd = (bytes + pageSize() - 1) & ~(pageSize() - 1);
    if (aligned > start)
        munmap(raw, aligned - start);
    const uintptr_t tail = aligned + mappedEnd;
    if (tail < start + span)
        munmap(reinterpret_cast<void*>(tail), start + span - tail);
    return reinterpret_cast<void*>(aligned);
}

// Kernels before 5.14 know no MADV_POPULATE_WRITE; there one write per page
// faults the block in (the pages are already zero).
void faultIn(void* block, size_t bytes)
{
    if (madvise(block, bytes, MADV_POPULATE_WRITE) == 0)
        return;
    auto* bytesOf = static_cast<volatile unsigned char*>(block);
    for (size_t i = 0; i < bytes; i += pageSize())
        bytesOf[i] = 0;
}
} // namespace
#endif

void* allocateZeroed(size_t bytes, size_t alignment)
{
#if ZERVB_MAPPED_BLOCKS
    if (bytes >= largeAllocationBytes)
    {
        void* block = mapAligned(bytes);
        if (block == nullptr)
            throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
        madvise(block, bytes, MADV_HUGEPAGE);
#endif
        faultIn(block, bytes);
        return block;
    }
#endif
    void* block = ::operator new[](bytes, std::align_val_t(alignment));
    std::memset(block, 0, bytes);
    return block;
}

void releaseZeroed(void* block, size_t bytes, size_t alignment) noexcept
{
    if (block == nullptr)
        return;
#if ZERVB_MAPPED_BLOCKS
    if (bytes >= largeAllocationBytes)
    {
        const size_t mapped = (bytes + pageSize() - 1) & ~(pageSize() - 1);
        munmap(block, mapped);
        return;
    }
#endif
    ::operator delete[](block, std::align_val_t(alignment));
}

} // namespace fftconvolver
