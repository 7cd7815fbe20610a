#pragma once

#include <lv2/core/lv2.h>

#include <cstring>

namespace VEN::lv2
{

// The data of the host's feature with this URI, or null when it offers none.
inline const void* findFeature (const LV2_Feature* const* features, const char* uri)
{
    for (auto* const* f = features; f != nullptr && *f != nullptr; ++f)
        if (std::strcmp ((*f)->URI, uri) == 0)
            return (*f)->data;

    return nullptr;
}

} // namespace VEN::lv2
