#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

namespace VEN::DSP
{

// One response of the bank, read-only to the engine: the mapped array
// itself, or a response made at preparation (stretched) that every engine of
// the same family shares, or a copy of its own (which tests install), or, at
// a resampled rate, the family's response it is resampled from when the
// engine first needs it (then data() is null and size() is the length at the
// engine's rate). Nothing is copied to refer to a response.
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
        source = nullptr;
        sourceCount = 0;
    }

    void referToSource (const float* samples, std::size_t samplesLength, std::size_t length,
                        std::shared_ptr<const void> keepAlive = {})
    {
        refer (nullptr, length, std::move (keepAlive));
        source = samples;
        sourceCount = samplesLength;
    }

    // Turns the response this entry holds into the source of one of
    // `length` samples, made when first needed.
    void makeWhenNeeded (std::size_t length)
    {
        source = first;
        sourceCount = count;
        first = nullptr;
        count = length;
    }

    bool isMadeWhenNeeded() const { return first == nullptr && source != nullptr; }
    const float* sourceData() const { return source; }
    std::size_t sourceSize() const { return sourceCount; }

    BankEntry& operator= (std::vector<float> response)
    {
        own = std::move (response);
        keep.reset();
        first = own.data();
        count = own.size();
        source = nullptr;
        sourceCount = 0;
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
        return entry.count == response.size() && (entry.first != nullptr || entry.count == 0)
            && std::equal (entry.begin(), entry.end(), response.begin());
    }

private:
    const float* first = nullptr;
    std::size_t count = 0;
    const float* source = nullptr;
    std::size_t sourceCount = 0;
    std::vector<float> own;
    std::shared_ptr<const void> keep;
};

} // namespace VEN::DSP
