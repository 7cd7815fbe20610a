#pragma once

#include <cstddef>

namespace VEN::test
{

// Counts heap allocations and releases made on the calling thread while a
// scope is open; the test binary replaces the global operators new and
// delete to do so.
struct AllocationCounter
{
    AllocationCounter();
    ~AllocationCounter();

    std::size_t count() const;
    std::size_t releases() const;

private:
    std::size_t start, releaseStart;
};

} // namespace VEN::test
