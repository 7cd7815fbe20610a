// The LV2 plug-in's entry point: instances of Lv2Instance behind LV2's
// descriptor, with the state interface.

#include "Lv2Instance.h"
#include "Lv2Features.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>

#include <cstring>
#include <limits>

namespace VEN::lv2
{

namespace
{
    // The longest block the host promises, read from whichever integer form
    // it gives (Audacity passes an atom:Int of eight bytes).
    int maxBlockLengthOf (const LV2_Options_Option* options, const LV2_URID_Map* map)
    {
        // Without options or a map no length can be read; 0 makes the caller fall back to
        // assumedBlockLength.
        if (options == nullptr || map == nullptr)
            return 0;

        const auto intType = map->map (map->handle, LV2_ATOM__Int);
        const auto longType = map->map (map->handle, LV2_ATOM__Long);
        const auto maxKey = map->map (map->handle, LV2_BUF_SIZE__maxBlockLength);
        const auto nominalKey = map->map (map->handle, LV2_BUF_SIZE__nominalBlockLength);
        int nominal = 0;

        // The options array ends at an entry whose key is 0 and whose value is null.
        for (const auto* o = options; o->key != 0 || o->value != nullptr; ++o)
        {
            long long value = 0;

            // An option whose type is neither Int nor Long, or whose size is too small for its
            // type, is skipped.
            if (o->type == intType && o->size >= sizeof (std::int32_t))
                value = *static_cast<const std::int32_t*> (o->value);
            else if (o->type == longType && o->size >= sizeof (std::int64_t))
                value = *static_cast<const std::int64_t*> (o->value);
            else
                continue;

            // A positive maximum wins at once and is capped at the largest int; for example, an
            // Int64 of 8192 returns 8192.
            if (o->key == maxKey && value > 0)
                return (int) juce::jmin (value, (long long) std::numeric_limits<int>::max());

            // A nominal length is kept only as a fallback, in case no maximum follows in the
            // array.
            if (o->key == nominalKey && value > 0)
                nominal = (int) juce::jmin (value, (long long) std::numeric_limits<int>::max());
        }

        return nominal;
    }

    // Without a length from the host, the engine is prepared for a usual
    // one; it takes longer blocks in pieces.
    constexpr int assumedBlockLength = 4096;

    LV2_Handle instantiate (const LV2_Descriptor*, double sampleRate, const char*, const LV2_Feature* const* features)
    {
        const auto* map = static_cast<const LV2_URID_Map*> (findFeature (features, LV2_URID__map));

        // Written as a negated comparison so that NaN is refused as well as zero and negative
        // rates.
        if (! (sampleRate > 0.0))
            return nullptr;

        const auto* options = static_cast<const LV2_Options_Option*> (findFeature (features, LV2_OPTIONS__options));
        const int blockLength = maxBlockLengthOf (options, map);

        try
        {
            // The instance takes the host's block length when one was found and 4096 otherwise.
            return new Lv2Instance (sampleRate, blockLength > 0 ? blockLength : assumedBlockLength, map);
        }
        catch (const std::exception&)
        {
            // An exception thrown while building the instance ends in a null handle rather than
            // leaving this function.
            return nullptr;
        }
    }

    Lv2Instance& instanceOf (LV2_Handle handle) { return *static_cast<Lv2Instance*> (handle); }

    // Both callbacks ignore the flags and features and pass the host's function and handle on to
    // the instance.
    const LV2_State_Interface stateInterface {
        [] (LV2_Handle h, LV2_State_Store_Function store, LV2_State_Handle handle, std::uint32_t, const LV2_Feature* const*) {
            return instanceOf (h).store (store, handle);
        },
        [] (LV2_Handle h, LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle, std::uint32_t,
            const LV2_Feature* const*) { return instanceOf (h).retrieve (retrieve, handle); }
    };

    // Deactivate does nothing; cleanup deletes the instance that instantiate created with new.
    const LV2_Descriptor descriptor {
        ZERVB_LV2_URI,
        instantiate,
        [] (LV2_Handle h, std::uint32_t port, void* data) { instanceOf (h).connect (port, data); },
        [] (LV2_Handle h) { instanceOf (h).activate(); },
        [] (LV2_Handle h, std::uint32_t numSamples) { instanceOf (h).run (numSamples); },
        [] (LV2_Handle) {},
        [] (LV2_Handle h) { delete &instanceOf (h); },
        [] (const char* uri) -> const void* {
            // The state interface is the only extension data offered; any other URI gets null.
            return std::strcmp (uri, LV2_STATE__interface) == 0 ? &stateInterface : nullptr;
        }
    };
}

} // namespace VEN::lv2

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (std::uint32_t index)
{
    // There is one plug-in in this library, at index 0.
    return index == 0 ? &VEN::lv2::descriptor : nullptr;
}
