#include "memory/PageAllocation.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#define ZERVB_MAPPED_BLOCKS 1
#endif

#if defined(__SANITIZE_ADDRESS__)
#define ZERVB_POISON_SHARED_PAGES 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZERVB_POISON_SHARED_PAGES 1
#endif
#endif
#if ZERVB_POISON_SHARED_PAGES
#include <sanitizer/asan_interface.h>
#endif

namespace VEN::fftconvolver
{

#if ZERVB_MAPPED_BLOCKS
namespace
{
    constexpr size_t hugePage = size_t { 2 } << 20;
    constexpr size_t smallPage = 4096;

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

    size_t pageSize()
    {
        static const size_t size = static_cast<size_t> (sysconf (_SC_PAGESIZE));
        return size;
    }

    // What is mapped for `bytes`: whole huge pages when that adds at most an
    // eighth, since the end of a mapping that does not fill its last huge page
    // stays on small pages (slow to fault in and to reach); otherwise whole
    // small pages.
    size_t mappedLength (size_t bytes)
    {
        const size_t huge = (bytes + hugePage - 1) & ~(hugePage - 1);
        if (huge - bytes <= bytes / 8)
            return huge;
        return (bytes + pageSize() - 1) & ~(pageSize() - 1);
    }

    // The mapping is made one huge page longer than asked, so that its start
    // can be moved to a huge-page boundary; the unused ends are given back.
    void* mapAligned (size_t bytes)
    {
        const size_t length = mappedLength (bytes);
        const size_t span = length + hugePage;
        void* raw = mmap (nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (raw == MAP_FAILED)
            return nullptr;
        const auto start = reinterpret_cast<uintptr_t> (raw);
        const uintptr_t aligned = (start + hugePage - 1) & ~(uintptr_t { hugePage } - 1);
        if (aligned > start)
            munmap (raw, aligned - start);
        const uintptr_t tail = aligned + length;
        if (tail < start + span)
            munmap (reinterpret_cast<void*> (tail), start + span - tail);
        return reinterpret_cast<void*> (aligned);
    }

    // Populating maps the pages, but a virtual machine may still back a small
    // page with host memory only at its first write (pages the guest knows to be
    // zero are not cleared again), which would then fall on the audio thread:
    // so every page is also written once. Kernels before 5.14 know no
    // MADV_POPULATE_WRITE; there the writes alone fault the block in.
    void faultIn (void* block, size_t bytes)
    {
        madvise (block, bytes, MADV_POPULATE_WRITE);
        auto* bytesOf = static_cast<volatile unsigned char*> (block);
        for (size_t i = 0; i < bytes; i += pageSize())
            bytesOf[i] = 0;
    }

    // The huge pages medium-sized blocks are cut from, for the whole process,
    // by start address. A block goes into the fullest page that still has
    // room for it (the engine's come in a few sizes, and a page that a large
    // one no longer fits still takes smaller ones): little more than one page
    // is left part empty, rather than the end of one for every preparation.
    // Space once cut is never cut again, so every block is zero as mapped; a
    // page is unmapped with its last block. Never destroyed (blocks may be
    // given back after static destruction has begun).
    struct SharedPage
    {
        size_t used = 0;
        size_t blocks = 0;
    };

    std::mutex& sharedPageLock()
    {
        static auto* lock = new std::mutex;
        return *lock;
    }

    std::map<uintptr_t, SharedPage>& sharedPages()
    {
        static auto* pages = new std::map<uintptr_t, SharedPage>;
        return *pages;
    }

    bool isMediumSized (size_t bytes) { return bytes >= sharedPageMinimumBytes && bytes <= sharedPageMaximumBytes; }

    // A block of `bytes` from a shared page, and that page's start; the lock
    // is held.
    std::pair<char*, char*> cutShared (size_t bytes, size_t alignment)
    {
        auto& pages = sharedPages();
        const size_t step = alignment < 64 ? 64 : alignment;
        const auto placeIn = [step] (const SharedPage& page) { return (page.used + step - 1) & ~(step - 1); };
        auto page = pages.end();
        for (auto p = pages.begin(); p != pages.end(); ++p)
            if (placeIn (p->second) + bytes <= hugePage && (page == pages.end() || p->second.used > page->second.used))
                page = p;
        if (page == pages.end())
        {
            void* start = mapAligned (hugePage);
            if (start == nullptr)
                throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
            madvise (start, hugePage, MADV_HUGEPAGE);
#endif
#if ZERVB_POISON_SHARED_PAGES
            ASAN_POISON_MEMORY_REGION (start, hugePage);
#endif
            page = pages.emplace (reinterpret_cast<uintptr_t> (start), SharedPage {}).first;
        }
        const size_t at = placeIn (page->second);
        page->second.used = at + bytes;
        ++page->second.blocks;
        char* pageStart = reinterpret_cast<char*> (page->first);
#if ZERVB_POISON_SHARED_PAGES
        ASAN_UNPOISON_MEMORY_REGION (pageStart + at, bytes);
#endif
        return { pageStart + at, pageStart };
    }

    // False when `block` is not from a shared page; the lock is held.
    bool releaseShared (void* block, size_t bytes)
    {
        auto& pages = sharedPages();
        const auto address = reinterpret_cast<uintptr_t> (block);
        auto page = pages.upper_bound (address);
        if (page == pages.begin())
            return false;
        --page;
        if (address >= page->first + hugePage)
            return false;
#if ZERVB_POISON_SHARED_PAGES
        ASAN_POISON_MEMORY_REGION (block, bytes);
#else
        (void) bytes;
#endif
        if (--page->second.blocks == 0)
        {
#if ZERVB_POISON_SHARED_PAGES
            // The next mapping at this address is not ours to poison.
            ASAN_UNPOISON_MEMORY_REGION (reinterpret_cast<void*> (page->first), hugePage);
#endif
            munmap (reinterpret_cast<void*> (page->first), hugePage);
            pages.erase (page);
        }
        return true;
    }
} // namespace
#endif

namespace
{
    thread_local DeferredFaultIn* deferring = nullptr;
}

DeferredFaultIn::DeferredFaultIn() : outer (deferring) { deferring = this; }

DeferredFaultIn::~DeferredFaultIn() { deferring = outer; }

std::vector<DeferredFaultIn::Range> DeferredFaultIn::take() { return std::move (ranges); }

void* allocateZeroed (size_t bytes, size_t alignment)
{
    assert (alignment > 0 && alignment <= 4096 && (alignment & (alignment - 1)) == 0);
#if ZERVB_MAPPED_BLOCKS
    if (bytes >= largeAllocationBytes)
    {
        void* block = mapAligned (bytes);
        if (block == nullptr)
            throw std::bad_alloc();
        const size_t length = mappedLength (bytes);
#ifdef MADV_HUGEPAGE
        madvise (block, length, MADV_HUGEPAGE);
#endif
        // Only whole huge pages are left for later: populating them backs
        // them completely, which is not so for small pages (see faultIn).
        const size_t later = deferring != nullptr ? length & ~(hugePage - 1) : 0;
        if (later > 0)
            deferring->ranges.push_back ({ block, later });
        faultIn (static_cast<char*> (block) + later, length - later);
        return block;
    }
    if (deferring != nullptr && isMediumSized (bytes))
    {
        const std::lock_guard<std::mutex> guard (sharedPageLock());
        const auto [block, page] = cutShared (bytes, alignment);
        // A page another preparation began may not be faulted in yet.
        auto& ranges = deferring->ranges;
        if (std::none_of (ranges.begin(), ranges.end(), [page = page] (const DeferredFaultIn::Range& r) { return r.start == page; }))
            ranges.push_back ({ page, hugePage });
        return block;
    }
#endif
    void* block = ::operator new[] (bytes, std::align_val_t (alignment));
    std::memset (block, 0, bytes);
    return block;
}

void populate (void* start, size_t bytes)
{
#if ZERVB_MAPPED_BLOCKS
    // Kernels before 5.14 cannot fault a page in without writing to it, which
    // the block's user may be doing: there its pages fault in at first use.
    // The range is widened to whole pages, which the kernel requires.
    const auto first = reinterpret_cast<uintptr_t> (start) & ~(smallPage - 1);
    const auto end = reinterpret_cast<uintptr_t> (start) + bytes;
    madvise (reinterpret_cast<void*> (first), end - first, MADV_POPULATE_WRITE);
#else
    (void) start;
    (void) bytes;
#endif
}

void useSmallPages (void* start, size_t bytes)
{
#if ZERVB_MAPPED_BLOCKS && defined(MADV_NOHUGEPAGE)
    const auto first = (reinterpret_cast<uintptr_t> (start) + smallPage - 1) & ~(smallPage - 1);
    const auto end = (reinterpret_cast<uintptr_t> (start) + bytes) & ~(smallPage - 1);
    if (end > first)
        madvise (reinterpret_cast<void*> (first), end - first, MADV_NOHUGEPAGE);
#else
    (void) start;
    (void) bytes;
#endif
}

void releaseZeroed (void* block, size_t bytes, size_t alignment) noexcept
{
    if (block == nullptr)
        return;
#if ZERVB_MAPPED_BLOCKS
    if (bytes >= largeAllocationBytes)
    {
        munmap (block, mappedLength (bytes));
        return;
    }
    if (isMediumSized (bytes))
    {
        const std::lock_guard<std::mutex> guard (sharedPageLock());
        if (releaseShared (block, bytes))
            return;
    }
#endif
    ::operator delete[] (block, std::align_val_t (alignment));
}

} // namespace VEN::fftconvolver
