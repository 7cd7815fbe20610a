#include "SpringIrs.h"

#include "SpringBankSearch.h"

#include <cstdlib>
#include <string>

namespace VEN::IR
{
const SpringBankFile& installedSpringBank()
{
    // Never destroyed: an engine may be torn down after static destruction
    // has begun (plug-in instances a host frees late), and must not find the
    // responses it refers to unmapped.
    static const SpringBankFile* const bank = [] {
        // A bank named in the environment is the only one tried: to try out
        // another, or to see how the programs do without one.
        const char* chosen = std::getenv ("ZERVB_SPRING_BANK");
        if (chosen == nullptr || *chosen == '\0')
            return findSpringBank (springBankFolders()).release();

        auto named = SpringBankFile::open (chosen);
        if (! named->isOpen())
            named = SpringBankFile::unavailable (named->problem()
                                                 + " ZERVB_SPRING_BANK names it; without it the reverb passes the signal dry.");
        return named.release();
    }();
    return *bank;
}

SpringIr springIr (int group, int sizeIndex, int family)
{
    return installedSpringBank().array (group, sizeIndex, family);
}

SpringIr springIrOfSpring (int springIndex, int sizeIndex, int family)
{
    return installedSpringBank().arrayOfSpring (springIndex, sizeIndex, family);
}
} // namespace VEN::IR
