#pragma once

#include <cstddef>

namespace zervb::test
{

// Counts heap allocations made on the calling thread while a scope is open;
// the test binary replaces the global operator new to do so.
struct AllocationCounter
{
    AllocationCounter();
    ~AllocationCounter();

    std::size_t count() const;

private:
    std::size_t start;
};

} // namespace zervb::test
