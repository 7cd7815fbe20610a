#include "fftconvolver/PageAllocation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

using fftconvolver::allocateZeroed;
using fftconvolver::releaseZeroed;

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
    std::vector<fftconvolver::DeferredFaultIn::Range> ranges;
    {
        fftconvolver::DeferredFaultIn later;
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
        fftconvolver::populate (range.start, range.bytes);
    }

    for (const auto& [block, bytes] : blocks)
    {
        for (size_t i = 0; i < bytes; i += 4096)
            ASSERT_EQ (block[i], (unsigned char) (i / 4096 + 1)) << "byte " << i << " of " << bytes;
        releaseZeroed (block, bytes, 64);
    }
}

} // namespace
