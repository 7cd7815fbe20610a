// A small seeded generator (splitmix64), so the bank does not depend on the
// standard library's distributions, which differ between implementations.
#pragma once

#include <cstdint>

namespace VEN::SpringGen
{
class Random
{
public:
    explicit Random (std::uint64_t seed) : state (seed) {}

    std::uint64_t next()
    {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    // Uniform in [-1, 1).
    double bipolar() { return double (next() >> 11) * 0x1.0p-52 - 1.0; }

private:
    std::uint64_t state;
};
} // namespace VEN::SpringGen
