// What one more instance costs: resident memory of a process holding 1 and 8
// instances, and the time each preparation takes, per sample rate. Each
// configuration runs in a fresh process (this program started again), so
// one rate's memory never counts towards another's.
//
//   zervb_bench_footprint                      the whole table
//   zervb_bench_footprint RATE INSTANCES       one configuration

#include "ResidentMemory.h"
#include "ZERVBProcessor.h"

#include <juce_events/juce_events.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

int runOne (double rate, int instances)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const double before = residentMegabytes();
    std::vector<std::unique_ptr<VEN::ZERVBProcessor>> processors;
    std::vector<double> preparations;

    for (int i = 0; i < instances; ++i)
    {
        auto p = std::make_unique<VEN::ZERVBProcessor>();
        p->setPlayConfigDetails (2, 2, rate, 64);
        const auto start = std::chrono::steady_clock::now();
        p->prepareToPlay (rate, 64);
        preparations.push_back (std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count());

        juce::AudioBuffer<float> buffer (2, 64);
        buffer.clear();
        juce::MidiBuffer midi;
        p->processBlock (buffer, midi);
        processors.push_back (std::move (p));
    }

    // Memory an instance needs only later is faulted in by a background
    // thread after its preparation: count it once it has all arrived.
    const double prepared = residentMegabytes();
    double settled = prepared;
    for (int stable = 0, polls = 0; stable < 5 && polls < 400; ++polls)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
        const double now = residentMegabytes();
        stable = std::abs (now - settled) < 0.5 ? stable + 1 : 0;
        settled = now;
    }

    std::printf ("%9.1f Hz  %d instance%s  resident %7.1f MB (%7.1f MB when prepared, %5.1f MB before the first)"
                 "  preparation ms:",
                 rate, instances, instances == 1 ? " " : "s", settled, prepared, before);
    for (double ms : preparations)
        std::printf (" %.0f", ms);
    std::printf ("\n");
    return 0;
}

} // namespace

int main (int argc, char** argv)
{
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
    return 0;
}
