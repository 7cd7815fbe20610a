#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

namespace VEN::DSP
{

// One response of the bank, read-only to the engine: the embedded array
// itself, or a response made at preparation (stretched, resampled) that every
// engine at the same rate shares, or a copy of its own (which tests install).
// Nothing is copied to refer to a response.
class BankEntry
{
public:
    void refer (const float* samples, std::size_t length, std::shared_ptr<const void> keepAlive = {})
    {
        own.clear();
        own.shrink_to_fit();
        keep = std::move (keepAlive);
        first = samples;
        count = length;
    }

    BankEntry& operator= (std::vector<float> response)
    {
        own = std::move (response);
        keep.reset();
        first = own.data();
        count = own.size();
        return *this;
    }

    void clear() { refer (nullptr, 0); }

    const float* data() const { return first; }
    std::size_t size() const { return count; }
    bool empty() const { return count == 0; }
    const float* begin() const { return first; }
    const float* end() const { return first + count; }
    float operator[] (std::size_t i) const { return first[i]; }

    friend bool operator== (const BankEntry& entry, const std::vector<float>& response)
    {
        return entry.count == response.size() && std::equal (entry.begin(), entry.end(), response.begin());
    }

private:
    const float* first = nullptr;
    std::size_t count = 0;
    std::vector<float> own;
    std::shared_ptr<const void> keep;
};

} // namespace VEN::DSP
