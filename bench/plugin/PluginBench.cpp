// The whole plug-in (VEN::ZERVBProcessor::processBlock, as a host calls it):
//
//  RealTimeFactor/<program>/<rate>/<block>: audio seconds per CPU second for
//    each factory program in steady state (its spring loaded and rung in,
//    the mode duck over), stereo, and the worst and the 99th-percentile block
//    as fractions of the block's period (on a shared machine the worst block
//    also catches other programs' interference; the percentile does not).
//  ColdCache/<rate>/<block>: the default program as RealTimeFactor runs it,
//    but with the caches' contents pushed out between blocks (8 MB written),
//    as a host's other work does between its periods: the spectra then come
//    from memory, which a warm benchmark never shows.
//  SpringChange/<rate>/<block>/<spread|at_once>: from steady state, a Spring
//    change to Spring F at size "2" (the longest response); the block at the
//    end of which the load runs, and the worst block of the two seconds after
//    it (where a spread load does its work and the old slot rings out), as
//    fractions of the block period, the worst over the repetitions. "at_once"
//    turns the engine's real-time safeguards off for comparison.
//
// Block times are taken on the calling thread's CPU clock, so that other
// programs on a shared machine do not count; worst_wall_us is the worst on
// the wall clock.

#include "ZERVBDsp.h"
#include "ZERVBDspProbe.h"
#include "ZERVBProcessor.h"
#include "ZERVBPrograms.h"

#include <benchmark/benchmark.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ThreadClock.h"

namespace
{

using VEN::bench::threadSeconds;

// One prepared plug-in at a time: preparing at 96 kHz takes a few hundred MB
// and seconds, so consecutive benchmarks of one rate and block size share it.
class Host
{
public:
    static Host& get (double sampleRate, int blockSize)
    {
        static std::unique_ptr<Host> current;

        if (current == nullptr || current->sampleRate != sampleRate || current->blockSize != blockSize)
        {
            current.reset();
            current = std::make_unique<Host> (sampleRate, blockSize);
        }

        return *current;
    }

    Host (double rate, int block) : sampleRate (rate), blockSize (block), buffer (2, block)
    {
        processor.setRateAndBufferSizeDetails (rate, block);
        processor.prepareToPlay (rate, block);
        engine = dynamic_cast<VEN::ZERVBDsp*> (processor.getDsp());
        jassert (engine != nullptr);
        runBlock(); // hosts run a block before a program change counts
    }

    // One block of noise at about -16 dBFS RMS, in place, like a host;
    // returns the CPU seconds processBlock took.
    double runBlock()
    {
        std::uniform_real_distribution<float> noise (-0.25f, 0.25f);

        for (int ch = 0; ch < 2; ++ch)
        {
            auto* samples = buffer.getWritePointer (ch);
            for (int i = 0; i < blockSize; ++i)
                samples[i] = noise (rng);
        }

        const double start = threadSeconds();
        processor.processBlock (buffer, midi);
        return threadSeconds() - start;
    }

    // Until no load is waiting or spreading, no old slot rings and the duck
    // is over (at most a minute of audio).
    void settle()
    {
        for (int b = 0; b < (int) (60.0 * sampleRate / blockSize); ++b)
        {
            runBlock();

            if (VEN::ZERVBDspProbe (*engine).reloadCountdown() == 0 && ! VEN::ZERVBDspProbe (*engine).loading().active && VEN::ZERVBDspProbe (*engine).tailsActive() == 0
                && VEN::ZERVBDspProbe (*engine).currentValues().duck < 1e-9)
                return;
        }
    }

    void set (const char* parameterId, float normalised)
    {
        processor.getParameters().getParameter (parameterId)->setValueNotifyingHost (normalised);
    }

    double sampleRate;
    int blockSize;
    VEN::ZERVBProcessor processor;
    VEN::ZERVBDsp* engine = nullptr;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    std::mt19937 rng { 1 };
};

constexpr double measuredSeconds = 5.0;

// What a host's other work leaves of the caches between two periods.
class CachePusher
{
public:
    void push()
    {
        for (std::size_t i = 0; i < area.size(); i += 64)
            area[i] = (char) (area[i] + 1);
        benchmark::DoNotOptimize (area.data());
    }

private:
    std::vector<char> area = std::vector<char> (8u << 20, 0);
};

void realTimeFactor (benchmark::State& state, int program, double sampleRate, int blockSize, bool coldCache)
{
    auto& host = Host::get (sampleRate, blockSize);
    VEN::ZERVBDspProbe (*host.engine).setRealtimeSafeguards (true);
    host.processor.setCurrentProgram (program);
    host.settle();
    CachePusher pusher;

    const double period = blockSize / sampleRate;
    double total = 0.0, worst = 0.0, worstWall = 0.0;
    std::int64_t blocks = 0;
    std::vector<double> times;
    times.reserve ((std::size_t) state.max_iterations);

    for (auto _ : state)
    {
        if (coldCache)
            pusher.push();
        const auto wallStart = std::chrono::steady_clock::now();
        const double cpu = host.runBlock();
        worstWall = std::max (worstWall, std::chrono::duration<double> (std::chrono::steady_clock::now() - wallStart).count());
        state.SetIterationTime (cpu);
        total += cpu;
        worst = std::max (worst, cpu);
        times.push_back (cpu);
        ++blocks;
    }

    std::sort (times.begin(), times.end());

    state.counters["rtf"] = (double) blocks * period / total;
    state.counters["worst_block"] = worst / period;
    state.counters["p99_block"] = times[times.size() * 99 / 100] / period;
    state.counters["worst_wall_us"] = worstWall * 1e6;
}

void springChange (benchmark::State& state, double sampleRate, int blockSize, bool spread)
{
    auto& host = Host::get (sampleRate, blockSize);
    VEN::ZERVBDspProbe (*host.engine).setRealtimeSafeguards (spread);
    host.processor.setCurrentProgram (0);
    host.set ("Spring Size", 1.0f); // "2"

    const double period = blockSize / sampleRate;
    const int window = (int) (2.0 * sampleRate / blockSize);
    double worstLoad = 0.0, worstAfter = 0.0, steadyWorst = 0.0;

    for (auto _ : state)
    {
        // From Spring A at rest to Spring F: the load comes at the end of the
        // block that completes the wait.
        host.set ("Spring", 0.0f);
        host.settle();
        for (int b = 0; b < 200; ++b)
            steadyWorst = std::max (steadyWorst, host.runBlock());

        host.set ("Spring", 1.0f);
        const int before = VEN::ZERVBDspProbe (*host.engine).slotCounter();
        double loadBlock = 0.0;

        while (VEN::ZERVBDspProbe (*host.engine).slotCounter() == before)
            loadBlock = host.runBlock();

        double after = 0.0;
        for (int b = 0; b < window; ++b)
            after = std::max (after, host.runBlock());

        state.SetIterationTime (loadBlock);
        worstLoad = std::max (worstLoad, loadBlock);
        worstAfter = std::max (worstAfter, after);
    }

    state.counters["load_block"] = worstLoad / period;
    state.counters["worst_2s_after"] = worstAfter / period;
    state.counters["steady_worst"] = steadyWorst / period;
    VEN::ZERVBDspProbe (*host.engine).setRealtimeSafeguards (true);
}

void registerAll()
{
    const double rates[] = { 44100.0, 48000.0, 96000.0 };
    const int blocks[] = { 64, 512 };

    for (double rate : rates)
        for (int block : blocks)
        {
            const auto suffix = "/" + std::to_string ((int) rate) + "/" + std::to_string (block);

            for (int p = 0; p < VEN::numZERVBPrograms; ++p)
            {
                std::string name = VEN::zervbPrograms()[(size_t) p].name;
                std::replace (name.begin(), name.end(), ' ', '_');
                benchmark::RegisterBenchmark (("RealTimeFactor/" + name + suffix).c_str(), realTimeFactor, p, rate, block,
                                              false)
                    ->Iterations ((std::int64_t) (measuredSeconds * rate / block))
                    ->UseManualTime()
                    ->Unit (benchmark::kMicrosecond);
            }

            benchmark::RegisterBenchmark (("ColdCache" + suffix).c_str(), realTimeFactor, 0, rate, block, true)
                ->Iterations ((std::int64_t) (measuredSeconds * rate / block))
                ->UseManualTime()
                ->Unit (benchmark::kMicrosecond);

            for (bool spread : { true, false })
                benchmark::RegisterBenchmark (("SpringChange" + suffix + (spread ? "/spread" : "/at_once")).c_str(),
                                              springChange, rate, block, spread)
                    ->Iterations (3)
                    ->UseManualTime()
                    ->Unit (benchmark::kMicrosecond);
        }
}

} // namespace

int main (int argc, char** argv)
{
    // The parameter state runs a timer: JUCE's message system must exist.
    juce::ScopedJuceInitialiser_GUI juce;
    registerAll();
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
