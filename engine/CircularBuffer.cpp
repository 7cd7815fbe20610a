/*
 * Allocates and clears a multichannel buffer of doubles that keeps one write position per channel.
 */
#include "CircularBuffer.h"

#include <algorithm>

namespace VEN::DSP
{

std::unique_ptr<CircularBuffer> CircularBuffer::realloc (std::unique_ptr<CircularBuffer> replaced, int newNumChannels,
                                                         int newLength)
{
    // Drops the replaced buffer's own predecessor, so at most one earlier buffer is kept alive
    // behind the new one.
    if (replaced != nullptr)
        replaced->previous.reset();

    auto successor = std::make_unique<CircularBuffer>();
    successor->numChannels = newNumChannels;
    successor->length = newLength;
    // Each channel holds 2 × newLength zeroed samples, so a length of 100 gives 200.
    successor->data.assign ((size_t) newNumChannels, std::vector<double> (2 * (size_t) newLength, 0.0));
    successor->writePositions.assign ((size_t) newNumChannels, 0);
    successor->previous = std::move (replaced);
    return successor;
}

void CircularBuffer::clear()
{
    for (auto& channel : data)
        std::fill (channel.begin(), channel.end(), 0.0);

    std::fill (writePositions.begin(), writePositions.end(), 0);
}

} // namespace VEN::DSP
