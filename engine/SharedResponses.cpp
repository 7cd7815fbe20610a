#include "SharedResponses.h"

#include <map>
#include <mutex>
#include <tuple>

namespace VEN::DSP
{

bool ResponseSetKey::operator< (const ResponseSetKey& other) const
{
    return std::tie (what, family, interpolation, decimation)
         < std::tie (other.what, other.family, other.interpolation, other.decimation);
}

std::shared_ptr<const ResponseSet> sharedResponses (const ResponseSetKey& key, const std::function<ResponseSet()>& make)
{
    static std::mutex lock;
    static std::map<ResponseSetKey, std::weak_ptr<const ResponseSet>> sets;

    const std::lock_guard<std::mutex> guard (lock);
    auto& slot = sets[key];

    if (auto existing = slot.lock())
        return existing;

    auto made = std::make_shared<const ResponseSet> (make());
    slot = made;
    return made;
}

} // namespace VEN::DSP
