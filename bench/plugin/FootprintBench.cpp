// What one more instance costs: resident memory of a process holding 1 and 8
// instances, and the time each preparation takes, per sample rate; and where
// one instance's memory goes. Each configuration runs in a fresh process
// (this program started again), so one rate's memory never counts towards
// another's. Every instance plays 10 s of white noise after its preparation,
// so that its input history is as full as in use.
//
//   zervb_bench_footprint                          the whole table
//   zervb_bench_footprint RATE INSTANCES           one configuration
//   zervb_bench_footprint --breakdown RATE         where one instance's memory goes

#include "ResidentMemory.h"
#include "ZERVBDspProbe.h"
#include "ZERVBProcessor.h"

#include <juce_events/juce_events.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

constexpr int blockSize = 64;

void playNoise (VEN::ZERVBProcessor& p, double rate, double seconds)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    std::minstd_rand rng (7);
    std::uniform_real_distribution<float> noise (-0.25f, 0.25f);
    for (int done = 0; done < (int) (seconds * rate); done += blockSize)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (ch, i, noise (rng));
        p.processBlock (buffer, midi);
    }
}

// Memory an instance needs only later is faulted in by a background thread
// after its preparation: count it once it has all arrived.
double settledMegabytes()
{
    double settled = residentMegabytes();
    for (int stable = 0, polls = 0; stable < 5 && polls < 400; ++polls)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
        const double now = residentMegabytes();
        stable = std::abs (now - settled) < 0.5 ? stable + 1 : 0;
        settled = now;
    }
    return settled;
}

std::unique_ptr<VEN::ZERVBProcessor> makeProcessor (double rate)
{
    auto p = std::make_unique<VEN::ZERVBProcessor>();
    p->setPlayConfigDetails (2, 2, rate, blockSize);
    return p;
}

int runOne (double rate, int instances)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const double before = residentMegabytes();
    std::vector<std::unique_ptr<VEN::ZERVBProcessor>> processors;
    std::vector<double> preparations;

    for (int i = 0; i < instances; ++i)
    {
        auto p = makeProcessor (rate);
        const auto start = std::chrono::steady_clock::now();
        p->prepareToPlay (rate, blockSize);
        preparations.push_back (std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count());
        playNoise (*p, rate, 10.0);
        processors.push_back (std::move (p));
    }

    const double settled = settledMegabytes();
    std::printf ("%9.1f Hz  %d instance%s  resident %7.1f MB (%5.1f MB before the first)  preparation ms:", rate, instances,
                 instances == 1 ? " " : "s", settled, before);
    for (double ms : preparations)
        std::printf (" %.0f", ms);
    std::printf ("\n");
    return 0;
}

//==============================================================================
// Resident bytes of [start, start + bytes): pages of this process's memory
// that are in use (anonymous memory is resident exactly when touched).
double residentIn (const void* start, std::size_t bytes)
{
    if (start == nullptr || bytes == 0)
        return 0.0;
    const auto page = (std::uintptr_t) ::sysconf (_SC_PAGESIZE);
    const auto first = (std::uintptr_t) start & ~(page - 1);
    const auto end = ((std::uintptr_t) start + bytes + page - 1) & ~(page - 1);
    std::vector<unsigned char> in ((end - first) / page);
    if (::mincore ((void*) first, end - first, in.data()) != 0)
        return 0.0;
    std::size_t pages = 0;
    for (unsigned char c : in)
        pages += c & 1;
    return (double) (pages * page);
}

double poolResident (VEN::fftconvolver::SpectrumPool& pool)
{
    return residentIn (pool.storageStart(), pool.bytesOf (pool.size()));
}

// The process's resident pages of mappings whose path contains `name`.
double mappedFileResident (const char* name)
{
    double kilobytes = 0.0;
    bool inside = false;
    if (FILE* f = std::fopen ("/proc/self/smaps", "r"))
    {
        char line[4096];
        while (std::fgets (line, sizeof (line), f) != nullptr)
        {
            unsigned long from = 0, to = 0;
            if (std::sscanf (line, "%lx-%lx ", &from, &to) == 2)
                inside = std::strstr (line, name) != nullptr;
            else if (inside && std::strncmp (line, "Rss:", 4) == 0)
                kilobytes += std::atof (line + 4);
        }
        std::fclose (f);
    }
    return kilobytes * 1024.0;
}

int breakdown (double rate)
{
    constexpr double mb = 1024.0 * 1024.0;
    const double start = residentMegabytes();
    juce::ScopedJuceInitialiser_GUI juce;
    auto p = makeProcessor (rate);
    const double constructed = residentMegabytes();

    p->prepareToPlay (rate, blockSize);
    playNoise (*p, rate, 10.0);
    const double played = settledMegabytes();

    auto* engine = dynamic_cast<VEN::ZERVBDsp*> (p->getDsp());
    if (engine == nullptr)
        return 1;
    VEN::ZERVBDspProbe probe (*engine);

    const double responses = poolResident (probe.tailResponsePool());
    const double histories = poolResident (probe.tailInputPools()[0]) + poolResident (probe.tailInputPools()[1]);
    const auto& shaped = probe.shapedIr();
    const double shapedBytes = residentIn (shaped.data(), shaped.size() * sizeof (float));
    double sizeTwo = 0.0;
    for (int spring = 0; spring < VEN::DSP::numSprings; ++spring)
    {
        const auto& entry = probe.bank().entry (spring, VEN::DSP::numSizes - 1);
        const float* samples = entry.isMadeWhenNeeded() ? entry.sourceData() : entry.data();
        const std::size_t length = entry.isMadeWhenNeeded() ? entry.sourceSize() : entry.size();
        sizeTwo += residentIn (samples, length * sizeof (float));
    }
    const double bankPages = mappedFileResident ("zervb-springs.bank");
    const double engineTotal = (played - constructed) * mb;
    const double rest = engineTotal - responses - histories - shapedBytes - sizeTwo - bankPages;

    std::printf ("One instance at %.0f Hz, %d-sample blocks, after 10 s of white noise (resident MB):\n", rate, blockSize);
    std::printf ("  %-66s %6.1f\n", "process before the plug-in", start);
    std::printf ("  %-66s %6.1f\n", "plug-in wrapper, JUCE and the processor, before preparation", constructed - start);
    std::printf ("  %-66s %6.1f\n", "long tail stages' response spectra (the slots' pool)", responses / mb);
    std::printf ("  %-66s %6.1f\n", "long tail stages' input histories (two paths' pools)", histories / mb);
    std::printf ("  %-66s %6.1f\n", "shaped response the loader transforms from", shapedBytes / mb);
    std::printf ("  %-66s %6.1f\n", "size \"2\" set (once per process and family)", sizeTwo / mb);
    std::printf ("  %-66s %6.1f\n", "spring bank file pages mapped", bankPages / mb);
    std::printf ("  %-66s %6.1f\n", "rest: slots' head and late stages, work arrays, buffers, heap", rest / mb);
    std::printf ("  %-66s %6.1f\n", "total over the process before the plug-in", played - start);

    // The most an instance holds: the longest size, the spring changed as
    // soon as each load has happened (a load waits 0.51 s), for 20 s, while
    // noise plays.
    engine->parameterChanged (VEN::paramSpringSize, (float) (VEN::DSP::numSizes - 1));
    for (int change = 0; change < 27; ++change)
    {
        engine->parameterChanged (VEN::paramSpring, (float) (change % VEN::DSP::numSprings));
        playNoise (*p, rate, 0.75);
    }
    std::printf ("  %-66s %6.1f\n", "total after 20 s of spring changes every 0.75 s at size \"2\"", settledMegabytes() - start);
    return 0;
}

} // namespace

int main (int argc, char** argv)
{
    if (argc == 3 && std::strcmp (argv[1], "--breakdown") == 0)
        return breakdown (std::atof (argv[2]));
    if (argc == 3)
        return runOne (std::atof (argv[1]), std::atoi (argv[2]));

    char path[4096] = {};
    if (readlink ("/proc/self/exe", path, sizeof (path) - 1) <= 0)
        return 1;
    const std::string self = std::string ("'") + path + "'";
    for (const char* rate : { "44100", "48000", "88200", "96000", "192000", "32000", "37013" })
        for (const char* count : { "1", "8" })
            if (std::system ((self + " " + rate + " " + count).c_str()) != 0)
                return 1;
    for (const char* rate : { "48000", "96000" })
        if (std::system ((self + " --breakdown " + rate).c_str()) != 0)
            return 1;
    return 0;
}
