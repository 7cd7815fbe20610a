#pragma once

#include "memory/PageAllocation.h"

#include <functional>
#include <memory>
#include <vector>

namespace VEN::DSP
{

// Responses that preparation computes from the bank file (the stretched
// size "2") are the same for every engine of that family, so the process
// keeps one copy while any engine uses it: a second instance on another
// track neither waits for them again nor holds them twice. Each response is
// megabytes long, so is mapped like the engine's own large arrays.
using ResponseSet = std::vector<std::vector<float, fftconvolver::PageAllocator<float>>>;

struct ResponseSetKey
{
    int what; // whatever the caller computes; one number per kind
    int family;
    int interpolation;
    int decimation;

    bool operator<(const ResponseSetKey& other) const;
};

// The set under `key`, made by `make` if no engine holds it now. Called while
// preparing, never on the audio thread (it may wait for another preparation).
std::shared_ptr<const ResponseSet> sharedResponses (const ResponseSetKey& key, const std::function<ResponseSet()>& make);

} // namespace VEN::DSP
