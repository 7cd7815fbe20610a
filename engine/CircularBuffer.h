#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace VEN::DSP
{

// A small multi-channel delay line of doubles. Every sample is written twice,
// at p and at p + length, so the last `length` samples can always be read as
// one contiguous run ending at p + length.
class CircularBuffer
{
public:
    CircularBuffer() = default;

    CircularBuffer (const CircularBuffer&) = delete;
    CircularBuffer& operator= (const CircularBuffer&) = delete;

    // Returns a new, silent buffer that replaces `replaced`, which its
    // successor keeps alive until the successor itself is replaced; the
    // buffer `replaced` kept is destroyed now.
    static std::unique_ptr<CircularBuffer> realloc (std::unique_ptr<CircularBuffer> replaced, int newNumChannels,
                                                    int newLength);

    // Silence on every channel, write positions back to 0.
    void clear();

    // Write-then-read: x at p, then the sample `delay` steps back (0 = x).
    void write (int channel, double x)
    {
        double* d = data[(std::size_t) channel].data();
        const int p = writePositions[(std::size_t) channel];
        d[p] = x;
        d[p + length] = x;
    }

    double readBack (int channel, int delay) const
    {
        return data[(std::size_t) channel][(std::size_t) (writePositions[(std::size_t) channel] + length - delay)];
    }

    // Read-then-write: the sample written `length` steps ago.
    double oldest (int channel) const
    {
        return data[(std::size_t) channel][(std::size_t) (writePositions[(std::size_t) channel] + length)];
    }

    void advance (int channel)
    {
        int& p = writePositions[(std::size_t) channel];
        if (++p >= length)
            p = 0;
    }

    int numChannels = 0;
    int length = 0;
    std::vector<std::vector<double>> data;
    std::vector<int> writePositions;
    std::unique_ptr<CircularBuffer> previous;
};

} // namespace VEN::DSP
