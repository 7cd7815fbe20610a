// How long opening the spring bank file takes (map, check the header and the
// table) and checking one family's arrays (what a first preparation does,
// beside the stretch of size "2"), then the other's, with the file in the
// system's cache and without (its pages dropped from the cache first), and
// what the process then holds resident.
//
//   zervb_bench_bank [BANKFILE]     the process's bank by default

#include "ResidentMemory.h"
#include "SpringBankFile.h"
#include "SpringIrs.h"

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace
{
// Only this file's pages leave the cache, nothing else of the machine's.
void dropFromCache (const char* path)
{
    const int fd = ::open (path, O_RDONLY);
    if (fd < 0)
        return;
    ::fdatasync (fd);
    ::posix_fadvise (fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close (fd);
}

struct Times
{
    double open, family, otherFamily;
};

Times openOnce (const char* path, bool cold)
{
    if (cold)
        dropFromCache (path);
    using Clock = std::chrono::steady_clock;
    const auto ms = [] (Clock::time_point from) { return std::chrono::duration<double, std::milli> (Clock::now() - from).count(); };

    auto start = Clock::now();
    const auto bank = VEN::IR::SpringBankFile::open (path);
    Times times { ms (start), 0.0, 0.0 };
    if (! bank->isOpen())
        std::fprintf (stderr, "%s\n", bank->problem().c_str());

    start = Clock::now();
    const char* damage = bank->damageIn (24000);
    times.family = ms (start);
    start = Clock::now();
    if (damage == nullptr)
        damage = bank->damageIn (22050);
    times.otherFamily = ms (start);
    if (damage != nullptr)
        std::fprintf (stderr, "%s\n", damage);
    return times;
}
} // namespace

int main (int argc, char** argv)
{
    const std::string path = argc > 1 ? argv[1] : VEN::IR::installedSpringBank().path();
    if (path.empty())
    {
        std::fprintf (stderr, "%s\n", VEN::IR::installedSpringBank().problem().c_str());
        return 1;
    }
    std::printf ("%s\n", path.c_str());

    for (const bool cold : { true, false })
    {
        std::printf ("%s, ms (open + one family + the other):", cold ? "not cached" : "cached");
        for (int run = 0; run < 5; ++run)
        {
            const auto t = openOnce (path.c_str(), cold);
            std::printf ("  %.1f + %.1f + %.1f", t.open, t.family, t.otherFamily);
        }
        std::printf ("\n");
    }

    const double before = residentMegabytes();
    const auto bank = VEN::IR::SpringBankFile::open (path);
    bank->damageIn (22050);
    bank->damageIn (24000);
    const double opened = residentMegabytes();
    double sum = 0.0;
    for (int f : { 22050, 24000 })
        for (int g = 0; g < 6; ++g)
            for (int z = 0; z < 6; ++z)
            {
                const auto ir = bank->array (g, z, f);
                for (std::size_t i = 0; i < ir.length; ++i)
                    sum += ir.data[i];
            }
    std::printf ("resident MB: %.1f before opening, %.1f once opened and checked, %.1f once every array is read"
                 " (sum %.3f)\n",
                 before, opened, residentMegabytes(), sum);
    return 0;
}
