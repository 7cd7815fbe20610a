#include "memory/PageAllocation.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

using VEN::fftconvolver::allocateZeroed;
using VEN::fftconvolver::releaseZeroed;

namespace
{

// Sizes the engine asks for: small blocks, blocks just past a huge page
// (which keep small pages at their end) and blocks just short of one (which
// are rounded up to whole huge pages).
const size_t blockSizes[] = {
    4096,
    (size_t { 1 } << 20) - 64,
    size_t { 1 } << 20,
    (size_t { 2 } << 20) + 8,
    8273664,
    (size_t { 8 } << 20) + 8,
    8519424,
    36312192,
};

TEST (PageAllocation, BlocksAreZeroAlignedAndWritableToTheirLastByte)
{
    for (const size_t bytes : blockSizes)
    {
        SCOPED_TRACE (bytes);
        for (int round = 0; round < 2; ++round)
        {
            auto* block = static_cast<unsigned char*> (allocateZeroed (bytes, 64));
            ASSERT_NE (block, nullptr);
            EXPECT_EQ (reinterpret_cast<std::uintptr_t> (block) % 64, 0u);
            EXPECT_TRUE (std::all_of (block, block + bytes, [] (unsigned char b) { return b == 0; }));

            // A second round gets zeros again, whatever the first one left.
            std::memset (block, 0xa5, bytes);
            EXPECT_EQ (block[bytes - 1], 0xa5);
            releaseZeroed (block, bytes, 64);
        }
    }
}

// Blocks allocated while faulting in is deferred are zero and usable at
// once; the deferred ranges lie inside them, are whole huge pages, and
// populating them (as another thread does while the block is in use) leaves
// what was written there.
TEST (PageAllocation, DeferredFaultInKeepsContents)
{
    const size_t sizes[] = { (size_t { 1 } << 20) - 64, 8273664, (size_t { 8 } << 20) + 8 };
    std::vector<std::pair<unsigned char*, size_t>> blocks;
    std::vector<VEN::fftconvolver::DeferredFaultIn::Range> ranges;
    {
        VEN::fftconvolver::DeferredFaultIn later;
        for (const size_t bytes : sizes)
            blocks.push_back ({ static_cast<unsigned char*> (allocateZeroed (bytes, 64)), bytes });
        ranges = later.take();
    }

    ASSERT_EQ (ranges.size(), 2u) << "the small block is not mapped, and so not deferred";
    for (const auto& [block, bytes] : blocks)
    {
        EXPECT_TRUE (std::all_of (block, block + bytes, [] (unsigned char b) { return b == 0; }));
        for (size_t i = 0; i < bytes; i += 4096)
            block[i] = (unsigned char) (i / 4096 + 1);
    }

    for (const auto& range : ranges)
    {
        const auto* start = static_cast<unsigned char*> (range.start);
        const bool inside = std::any_of (blocks.begin(), blocks.end(), [&] (const auto& b) {
            return start >= b.first && start + range.bytes <= b.first + ((b.second + (size_t { 2 } << 20) - 1) & ~((size_t { 2 } << 20) - 1));
        });
        EXPECT_TRUE (inside);
        EXPECT_EQ (range.bytes % (size_t { 2 } << 20), 0u);
        VEN::fftconvolver::populate (range.start, range.bytes);
    }

    for (const auto& [block, bytes] : blocks)
    {
        for (size_t i = 0; i < bytes; i += 4096)
            ASSERT_EQ (block[i], (unsigned char) (i / 4096 + 1)) << "byte " << i << " of " << bytes;
        releaseZeroed (block, bytes, 64);
    }
}

// A pool's keeper populates from one spectrum's end to another's, ranges
// that rarely start on a page (a spectrum of 8193 bins is 65664 bytes):
// every page of such a range becomes resident, small pages included.
TEST (PageAllocation, PopulateFaultsInRangesThatDoNotStartOnAPage)
{
    const size_t bytes = size_t { 8 } << 20;
    const size_t spectrum = 65664;
    unsigned char* block = nullptr;
    {
        VEN::fftconvolver::DeferredFaultIn later;
        block = static_cast<unsigned char*> (allocateZeroed (bytes, 64));
        later.take();
    }
    VEN::fftconvolver::useSmallPages (block, bytes);

    const auto residentPages = [block] (size_t from, size_t to) {
        const size_t page = 4096;
        const size_t first = from / page * page;
        std::vector<unsigned char> in ((to - first + page - 1) / page);
        EXPECT_EQ (::mincore (block + first, to - first, in.data()), 0);
        return (size_t) std::count_if (in.begin(), in.end(), [] (unsigned char c) { return (c & 1) != 0; });
    };
    ASSERT_EQ (residentPages (0, bytes), 0u) << "nothing is touched before populate";

    VEN::fftconvolver::populate (block, 3 * spectrum);
    VEN::fftconvolver::populate (block + 3 * spectrum, 5 * spectrum);
    const size_t end = 8 * spectrum;
    EXPECT_EQ (residentPages (0, end), (end + 4095) / 4096);
    EXPECT_TRUE (std::all_of (block, block + bytes, [] (unsigned char b) { return b == 0; }));
    releaseZeroed (block, bytes, 64);
}

// While faulting in is deferred, medium-sized blocks (a convolver's
// histories and work arrays) share huge pages that are left for later: each
// block is zero, aligned and apart from the others, lies in a deferred range,
// and keeps what it holds through populate and through other blocks of its
// page being given back.
TEST (PageAllocation, MediumBlocksShareDeferredHugePages)
{
    const size_t sizes[] = { 4096, 32772, 124800, 265984, 524288, 10240 };
    struct Block
    {
        unsigned char* start;
        size_t bytes;
        size_t alignment;
    };
    std::vector<Block> blocks;
    std::vector<VEN::fftconvolver::DeferredFaultIn::Range> ranges;
    {
        VEN::fftconvolver::DeferredFaultIn later;
        for (size_t i = 0; i < 60; ++i)
        {
            const size_t bytes = sizes[i % std::size (sizes)];
            const size_t alignment = i % 7 == 3 ? 4096 : 64;
            blocks.push_back ({ static_cast<unsigned char*> (allocateZeroed (bytes, alignment)), bytes, alignment });
        }
        ranges = later.take();
    }

    ASSERT_FALSE (ranges.empty());
    for (const auto& range : ranges)
        EXPECT_EQ (range.bytes % (size_t { 2 } << 20), 0u);

    for (size_t i = 0; i < blocks.size(); ++i)
    {
        const Block& b = blocks[i];
        SCOPED_TRACE (i);
        EXPECT_EQ (reinterpret_cast<std::uintptr_t> (b.start) % b.alignment, 0u);
        EXPECT_TRUE (std::all_of (b.start, b.start + b.bytes, [] (unsigned char v) { return v == 0; }));
        const bool inRange = std::any_of (ranges.begin(), ranges.end(), [&] (const auto& r) {
            const auto* start = static_cast<unsigned char*> (r.start);
            return b.start >= start && b.start + b.bytes <= start + r.bytes;
        });
        EXPECT_TRUE (inRange);
        for (size_t j = 0; j < i; ++j)
            EXPECT_TRUE (b.start + b.bytes <= blocks[j].start || blocks[j].start + blocks[j].bytes <= b.start) << j;
        std::memset (b.start, (int) (i + 1), b.bytes);
    }

    for (const auto& range : ranges)
        VEN::fftconvolver::populate (range.start, range.bytes);

    // Every other block first, then the rest: a page outlives its first
    // blocks given back.
    for (size_t pass = 0; pass < 2; ++pass)
    {
        for (size_t i = pass; i < blocks.size(); i += 2)
        {
            const Block& b = blocks[i];
            ASSERT_TRUE (std::all_of (b.start, b.start + b.bytes, [&] (unsigned char v) { return v == (unsigned char) (i + 1); })) << i;
            releaseZeroed (b.start, b.bytes, b.alignment);
        }
    }

    // Later scopes, and allocations outside any, get zeros again.
    for (int round = 0; round < 2; ++round)
    {
        VEN::fftconvolver::DeferredFaultIn again;
        for (const size_t bytes : sizes)
        {
            auto* block = static_cast<unsigned char*> (allocateZeroed (bytes, 64));
            EXPECT_TRUE (std::all_of (block, block + bytes, [] (unsigned char v) { return v == 0; }));
            std::memset (block, 0x5a, bytes);
            releaseZeroed (block, bytes, 64);
        }
    }
    for (const size_t bytes : sizes)
    {
        auto* block = static_cast<unsigned char*> (allocateZeroed (bytes, 64));
        EXPECT_TRUE (std::all_of (block, block + bytes, [] (unsigned char v) { return v == 0; }));
        releaseZeroed (block, bytes, 64);
    }
}

} // namespace
