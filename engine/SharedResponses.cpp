#include "SharedResponses.h"

#include <map>
#include <mutex>
#include <tuple>

namespace VEN::DSP
{

bool ResponseSetKey::operator<(const ResponseSetKey& other) const
{
    return std::tie (what, family, interpolation, decimation)
         < std::tie (other.what, other.family, other.interpolation, other.decimation);
}

std::shared_ptr<const ResponseSet> sharedResponses (const ResponseSetKey& key, const std::function<ResponseSet()>& make)
{
    // Never destroyed: an engine may be torn down after static destruction
    // has begun (plug-in instances a host frees late).
    static auto* lock = new std::mutex;
    static auto* sets = new std::map<ResponseSetKey, std::weak_ptr<const ResponseSet>>;

    const std::lock_guard<std::mutex> guard (*lock);
    auto& slot = (*sets)[key];

    if (auto existing = slot.lock())
        return existing;

    auto made = std::make_shared<const ResponseSet> (make());
    slot = made;
    return made;
}

} // namespace VEN::DSP
