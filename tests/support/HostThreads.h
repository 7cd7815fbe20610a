#pragma once

// What hosts do to a plug-in from several threads at once, written once for
// the processor itself and for the built plug-in loaded through JUCE's VST3
// and LV2 hosting: the audio thread processes and automates while other
// threads create, prepare, destroy, save, restore and move parameters.
//
// Every case runs under a watchdog: a case that has not finished within its
// limit is reported as a hang and ends the test program (its threads cannot
// be stopped), so a deadlock shows as a named failure rather than a CI
// timeout. The time each case took is printed; it is never asserted.

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace VEN::test::threads
{

class Watchdog
{
public:
    Watchdog (std::string caseName, int limitSeconds)
        : name (std::move (caseName)), limit (limitSeconds), start (std::chrono::steady_clock::now()),
          guard ([this] {
              std::unique_lock<std::mutex> lock (mutex);
              if (! finished.wait_for (lock, std::chrono::seconds (limit), [this] { return done; }))
              {
                  std::fprintf (stderr, "HANG: %s has not finished within %d s (a deadlock); stopping the tests\n",
                                name.c_str(), limit);
                  std::fflush (stderr);
                  std::_Exit (3);
              }
          })
    {
    }

    ~Watchdog()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            done = true;
        }
        finished.notify_all();
        guard.join();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        std::printf ("[ threads  ] %s finished in %.1f s (limit %d s)\n", name.c_str(), took.count(), limit);
    }

private:
    std::string name;
    int limit;
    std::chrono::steady_clock::time_point start;
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::thread guard;
};

inline juce::AudioProcessorParameter* parameterNamed (juce::AudioProcessor& plugin, const juce::String& name)
{
    for (auto* parameter : plugin.getParameters())
        if (parameter->getName (1024) == name)
            return parameter;

    return nullptr;
}

// The same input for every instance: a noise burst, then silence for the
// reverb to ring in.
inline std::vector<float> testSignal (int samples)
{
    std::vector<float> signal ((size_t) samples, 0.0f);
    std::minstd_rand random (1234);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);

    for (int i = 0; i < samples / 8; ++i)
        signal[(size_t) i] = noise (random);

    return signal;
}

struct Render
{
    std::vector<float> samples; // both channels, block after block
    bool finite = true;
};

// Processes the test signal in blocks, as a host's audio thread does;
// `beforeBlock` runs on the same thread before each block (automation).
// Goes on past `blocks` while `goOn` says so (the signal repeats).
inline Render render (juce::AudioProcessor& plugin, int blockSize, int blocks,
                      const std::function<void (int)>& beforeBlock = {},
                      const std::function<bool()>& goOn = {})
{
    const auto signal = testSignal (blockSize * blocks);
    Render out;
    out.samples.reserve ((size_t) (2 * blockSize * blocks));
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    for (int b = 0; b < blocks || (goOn && goOn()); ++b)
    {
        const auto* in = signal.data() + (b % blocks) * blockSize;
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, in, blockSize);

        {
            // JUCE's players hold this around each block, and its hosting
            // takes it to restore a state while the audio runs.
            const juce::ScopedLock callback (plugin.getCallbackLock());

            if (beforeBlock)
                beforeBlock (b);

            plugin.processBlock (buffer, midi);
        }

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
            {
                const float v = buffer.getSample (ch, i);
                out.finite = out.finite && std::isfinite (v);
                if (b < blocks)
                    out.samples.push_back (v);
            }
    }

    return out;
}

inline void prepare (juce::AudioProcessor& plugin, double rate, int blockSize)
{
    plugin.setPlayConfigDetails (2, 2, rate, blockSize);
    plugin.prepareToPlay (rate, blockSize);
}

// JUCE's hosting prepares its instances the way JUCE's own hosts do: one at
// a time, with the message thread held (its LV2 hosting shares one lilv
// world between instances and makes a new instance of the plug-in in
// prepareToPlay while its event loop may read the old one). The plug-ins
// themselves are prepared on any thread at once.
inline void prepareAsJuceHostsDo (juce::AudioProcessor& plugin, double rate, int blockSize)
{
    static std::mutex preparing;
    const std::lock_guard<std::mutex> lock (preparing);
    const juce::MessageManagerLock messageThreadHeld;
    prepare (plugin, rate, blockSize);
}

// Runs `work(i)` on `count` threads at once and waits for all of them,
// turning the message thread's event loop meanwhile as a host's does (JUCE's
// hosting waits for it while preparing and releasing a plug-in).
inline void onThreads (int count, const std::function<void (int)>& work, const std::function<void()>& idle)
{
    std::atomic<int> running { count };
    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i)
        threads.emplace_back ([&, i] {
            work (i);
            --running;
        });

    while (running > 0)
        idle();

    for (auto& t : threads)
        t.join();
}

// A parameter's value as the plug-in itself holds it.
using ValueReader = std::function<float (juce::AudioProcessor&, const juce::String& name)>;

// The linked pairs, which start level and must stay level.
inline void expectLinkedPairsAgree (juce::AudioProcessor& plugin, const ValueReader& valueOf, const char* when)
{
    const std::pair<const char*, const char*> pairs[] = { { "Input A", "Input B" }, { "Output A", "Output B" } };

    for (const auto& [a, b] : pairs)
    {
        const float first = valueOf (plugin, a), second = valueOf (plugin, b);
        EXPECT_NEAR (first, second, 1.0e-5f) << a << " and " << b << " drifted apart " << when;
    }
}

// How a test makes instances and moves their parameters: the processor
// itself, or the built plug-in through JUCE's hosting.
struct Host
{
    std::function<std::unique_ptr<juce::AudioProcessor>()> create;
    // JUCE's hosting creates and destroys instances on the message thread
    // only; the processor may be made and dropped on any thread.
    bool createsAnywhere = false;
    // Prepares an instance on a thread other than the message thread.
    std::function<void (juce::AudioProcessor&, double, int)> prepare;
    // A value set on the audio thread right before a block (automation).
    std::function<void (juce::AudioProcessorParameter&, float)> automate;
    // A value set from any other thread (an editor, a host's own threads).
    std::function<void (juce::AudioProcessorParameter&, float)> move;
    // One turn of the message thread's event loop.
    std::function<void()> idle;
    ValueReader valueOf;
};

constexpr double rate = 48000.0;

// The reference: one instance alone on this thread.
inline Render referenceRender (const Host& host, int blockSize, int blocks)
{
    auto plugin = host.create();
    prepare (*plugin, rate, blockSize);
    return render (*plugin, blockSize, blocks);
}

// Instances created, prepared, processed and destroyed on several threads at
// once, round after round; every one must render what one alone renders.
inline void instancesOnSeveralThreads (const Host& host, int threadCount, int rounds)
{
    constexpr int blockSize = 256, blocks = 24;
    const auto reference = referenceRender (host, blockSize, blocks);
    ASSERT_TRUE (reference.finite);

    Watchdog watchdog ("instances on " + std::to_string (threadCount) + " threads", 300);

    for (int round = 0; round < rounds; ++round)
    {
        std::vector<std::unique_ptr<juce::AudioProcessor>> made ((size_t) threadCount);
        if (! host.createsAnywhere)
            for (auto& m : made)
                m = host.create();

        std::vector<Render> renders ((size_t) threadCount);
        onThreads (threadCount, [&] (int i) {
            auto& mine = made[(size_t) i];
            if (host.createsAnywhere)
                mine = host.create();
            host.prepare (*mine, rate, blockSize);
            renders[(size_t) i] = render (*mine, blockSize, blocks);
            if (host.createsAnywhere)
                mine.reset();
        }, host.idle);
        made.clear();

        for (int i = 0; i < threadCount; ++i)
        {
            EXPECT_TRUE (renders[(size_t) i].finite) << "round " << round << ", thread " << i;
            EXPECT_TRUE (renders[(size_t) i].samples == reference.samples)
                << "round " << round << ", thread " << i << " rendered other samples than one instance alone";
        }
    }
}

// Instances destroyed right after preparation (while memory is still being
// faulted in behind it) and in the middle of a spring load.
inline void destructionWhileBusy (const Host& host, int threadCount, int rounds)
{
    constexpr int blockSize = 512;
    // The changed spring rests 24576 samples at 48 kHz, then loads over the
    // next 100 ms: destroyed 4 blocks into the load.
    constexpr int blocksIntoLoad = 24576 / blockSize + 4;

    Watchdog watchdog ("destruction while busy on " + std::to_string (threadCount) + " threads", 300);

    for (int round = 0; round < rounds; ++round)
    {
        std::vector<std::unique_ptr<juce::AudioProcessor>> made ((size_t) (2 * threadCount));
        if (! host.createsAnywhere)
            for (auto& m : made)
                m = host.create();

        std::vector<char> finite ((size_t) threadCount, 1);
        onThreads (threadCount, [&] (int i) {
            auto& first = made[(size_t) (2 * i)];
            auto& second = made[(size_t) (2 * i + 1)];
            if (host.createsAnywhere)
            {
                first = host.create();
                second = host.create();
            }

            host.prepare (*first, rate, blockSize);
            if (host.createsAnywhere)
                first.reset();

            host.prepare (*second, rate, blockSize);
            auto* spring = parameterNamed (*second, "Spring");
            const auto out = render (*second, blockSize, blocksIntoLoad + 4, [&] (int block) {
                if (block == 4)
                    host.automate (*spring, 0.4f + 0.2f * (float) (round % 2)); // Spring C or Spring D
            });
            finite[(size_t) i] = out.finite ? 1 : 0;
            if (host.createsAnywhere)
                second.reset();
        }, host.idle);
        made.clear();

        for (int i = 0; i < threadCount; ++i)
            EXPECT_TRUE (finite[(size_t) i]) << "round " << round << ", thread " << i;
    }
}

// The host saves and restores the session on the message thread while its
// audio thread processes and automates one level of each linked pair.
inline void restoreWhileAutomating (const Host& host, int blocks, int minRestores)
{
    constexpr int blockSize = 64;
    auto plugin = host.create();
    prepare (*plugin, rate, blockSize);

    juce::MemoryBlock saved;
    plugin->getStateInformation (saved);

    auto* inputA = parameterNamed (*plugin, "Input A");
    auto* outputB = parameterNamed (*plugin, "Output B");
    std::atomic<bool> audioDone { false };
    std::atomic<int> restores { 0 };
    Render out;

    {
        Watchdog watchdog ("restore while automating", 300);
        std::thread audio ([&] {
            std::minstd_rand random (7);
            std::uniform_real_distribution<float> level (0.45f, 0.55f);
            out = render (
                *plugin, blockSize, blocks,
                [&] (int) {
                    host.automate (*inputA, level (random));
                    host.automate (*outputB, level (random));
                },
                [&] { return restores < minRestores; });
            audioDone = true;
        });

        // The message thread: save, restore what was saved, now and then the
        // first state again.
        while (! audioDone)
        {
            juce::MemoryBlock now;
            plugin->getStateInformation (now);
            const auto& state = (restores % 4 == 3) ? saved : now;
            plugin->setStateInformation (state.getData(), (int) state.getSize());
            ++restores;
            host.idle();
        }

        audio.join();
    }

    // What the threads left for the next block and the event loop.
    render (*plugin, blockSize, 4);
    for (int i = 0; i < 10; ++i)
        host.idle();
    render (*plugin, blockSize, 4);

    std::printf ("[ threads  ] %d restores during the automation\n", restores.load());
    EXPECT_TRUE (out.finite);
    expectLinkedPairsAgree (*plugin, host.valueOf, "after restores during automation");
}

// Three threads move parameters (levels, tone, mix, pre-delay, spring,
// size) while a fourth processes.
inline void parametersFromSeveralThreads (const Host& host, int blocks, int minMovesPerThread)
{
    constexpr int blockSize = 128;
    auto plugin = host.create();
    prepare (*plugin, rate, blockSize);

    const char* const names[] = { "Input A", "Input B", "Output A", "Output B", "Bass Cut", "Pre Delay",
                                  "Low",     "Mid",     "High",     "Mix",      "Decay",    "Spring",
                                  "Spring Size" };
    std::vector<juce::AudioProcessorParameter*> moved;
    for (const char* name : names)
        moved.push_back (parameterNamed (*plugin, name));

    std::atomic<bool> audioDone { false };
    std::atomic<int> movesLeft { 3 * minMovesPerThread };
    Render out;
    {
        Watchdog watchdog ("parameters from three threads", 300);
        std::thread audio ([&] {
            out = render (*plugin, blockSize, blocks, {}, [&] { return movesLeft > 0; });
            audioDone = true;
        });

        onThreads (3, [&] (int t) {
            std::minstd_rand random ((unsigned) (100 + t));
            std::uniform_int_distribution<size_t> which (0, moved.size() - 1);
            // Moves of both sides of a pair that meet between two passes
            // all count, so the pair wanders as a whole by the sum of their
            // steps; the levels' steps are kept tiny so that it never
            // reaches an end, where a partner clamps and the pair's offset
            // changes by design.
            std::uniform_real_distribution<float> value (0.3f, 0.7f), level (0.4995f, 0.5005f);
            while (! audioDone)
            {
                const auto i = which (random);
                host.move (*moved[i], i < 4 ? level (random) : value (random));
                --movesLeft;
            }
        }, host.idle);
        audio.join();
    }

    render (*plugin, blockSize, 4);
    for (int i = 0; i < 10; ++i)
        host.idle();
    render (*plugin, blockSize, 4);

    EXPECT_TRUE (out.finite);
    expectLinkedPairsAgree (*plugin, host.valueOf, "after moves from three threads");
}

// A dozen instances in one process, processed by two audio threads as a
// host's process graph shares them out; each renders what one alone does.
inline void aDozenInstances (const Host& host)
{
    constexpr int count = 12, blockSize = 256, blocks = 16;
    const auto reference = referenceRender (host, blockSize, blocks);

    Watchdog watchdog ("a dozen instances", 300);
    std::vector<std::unique_ptr<juce::AudioProcessor>> plugins;
    for (int i = 0; i < count; ++i)
        plugins.push_back (host.create());
    for (auto& p : plugins)
        prepare (*p, rate, blockSize);

    std::vector<Render> renders (count);
    onThreads (2, [&] (int t) {
        for (int i = t; i < count; i += 2)
            renders[(size_t) i] = render (*plugins[(size_t) i], blockSize, blocks);
    }, host.idle);

    for (int i = 0; i < count; ++i)
    {
        EXPECT_TRUE (renders[(size_t) i].finite) << "instance " << i;
        EXPECT_TRUE (renders[(size_t) i].samples == reference.samples) << "instance " << i;
    }
    plugins.clear();
}

} // namespace VEN::test::threads
