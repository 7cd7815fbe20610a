// zervb_springgen: writes the spring impulse-response bank as raw native
// float32 files IRk_22050.f32 and IRk_24000.f32.
//
//   zervb_springgen OUTDIR [--tank A..F]... [--threads N]
//
// Each tank is rendered on its own, so the bytes do not depend on the number
// of threads or their timing.
#include "TankRender.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace VEN;

namespace
{
// Writes the samples as raw native float32 to a `.part` file. It renames that file to `IRk_F.f32`
// only after a full write and a successful close, so any failure returns false and leaves the
// final name untouched.
bool writeArray (const std::string& directory, int k, int family, const std::vector<float>& samples)
{
    const std::string path = directory + "/IR" + std::to_string (k) + "_" + std::to_string (family) + ".f32";
    const std::string partial = path + ".part";
    FILE* file = std::fopen (partial.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite (samples.data(), sizeof (float), samples.size(), file) == samples.size();
    return std::fclose (file) == 0 && written && std::rename (partial.c_str(), path.c_str()) == 0;
}

// Renders one tank and writes each of its family-by-stored-size arrays under the array numbers of
// the spring's group.
bool writeTank (const std::string& directory, int springIndex)
{
    const auto tank = SpringGen::renderTank (springIndex);
    const int group = IR::groupOfSpring (springIndex);
    bool ok = true;
    // `ok` comes after the call in the `&&`, so every array is still attempted after one fails.
    for (int f = 0; f < IR::NUMFAMILIES; ++f)
        for (int z = 0; z < IR::NUMSTOREDSIZES; ++z)
            ok = writeArray (directory, IR::arrayNumber (group, z), IR::FAMILIES[f], tank.arrays[f][z]) && ok;
    return ok;
}

// Accepts a single letter A–F or a single digit 0–5, both mapping to 0..5 (for example "C" and "2"
// both give 2). Anything else gives -1.
int tankIndex (const char* text)
{
    if (std::strlen (text) == 1 && text[0] >= 'A' && text[0] <= 'F')
        return text[0] - 'A';
    if (std::strlen (text) == 1 && text[0] >= '0' && text[0] <= '5')
        return text[0] - '0';
    return -1;
}

int usage()
{
    std::fprintf (stderr, "usage: zervb_springgen OUTDIR [--tank A..F]... [--threads N]\n");
    return 2;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
        return usage();
    const std::string directory = argv[1];
    std::vector<int> tanks;
    // `hardware_concurrency` may report 0, so the count is raised to at least 1.
    unsigned threads = std::max (1u, std::thread::hardware_concurrency());
    for (int i = 2; i < argc; ++i)
    {
        if (std::strcmp (argv[i], "--tank") == 0 && i + 1 < argc && tankIndex (argv[i + 1]) >= 0)
            tanks.push_back (tankIndex (argv[++i]));
        else if (std::strcmp (argv[i], "--threads") == 0 && i + 1 < argc && std::atoi (argv[i + 1]) > 0)
            threads = (unsigned) std::atoi (argv[++i]);
        else
            return usage();
    }
    // With no `--tank`, all six tanks are rendered.
    if (tanks.empty())
        tanks = { 0, 1, 2, 3, 4, 5 };

    const auto start = std::chrono::steady_clock::now();
    std::atomic<std::size_t> next { 0 };
    std::atomic<bool> failed { false };
    auto worker = [&] {
        // Each worker claims the next index with an atomic post-increment, so each index goes to
        // one worker only. A worker stops when its claimed index passes the end.
        for (std::size_t i = next++; i < tanks.size(); i = next++)
            if (! writeTank (directory, tanks[i]))
                failed = true;
    };
    std::vector<std::thread> pool;
    // The calling thread also runs `worker`, so one fewer thread is started than min(threads,
    // tanks). With 8 threads and 3 tanks, 2 extra threads start.
    for (unsigned t = 1; t < std::min<std::size_t> (threads, tanks.size()); ++t)
        pool.emplace_back (worker);
    worker();
    for (auto& t : pool)
        t.join();

    const double seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    // `failed` is read only after every thread has joined, so it reflects all tanks.
    if (failed)
    {
        std::fprintf (stderr, "zervb_springgen: could not write to %s\n", directory.c_str());
        return 1;
    }
    std::printf ("zervb_springgen: %zu tank(s) in %.2f s\n", tanks.size(), seconds);
    return 0;
}
