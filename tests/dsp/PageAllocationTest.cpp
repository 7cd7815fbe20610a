#include "fftconvolver/PageAllocation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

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

} // namespace
