#include "CircularBuffer.h"

#include <algorithm>

namespace VEN::DSP
{

CircularBuffer::~CircularBuffer()
{
    delete previous;
}

CircularBuffer* CircularBuffer::realloc (int newNumChannels, int newLength)
{
    delete previous;
    previous = nullptr;

    auto* successor = new CircularBuffer();
    successor->numChannels = newNumChannels;
    successor->length = newLength;
    successor->data.assign ((size_t) newNumChannels, std::vector<double> (2 * (size_t) newLength, 0.0));
    successor->writePositions.assign ((size_t) newNumChannels, 0);
    successor->previous = this;
    return successor;
}

void CircularBuffer::clear()
{
    for (auto& channel : data)
        std::fill (channel.begin(), channel.end(), 0.0);

    std::fill (writePositions.begin(), writePositions.end(), 0);
}

} // namespace VEN::DSP
