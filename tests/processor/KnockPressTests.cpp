// The Knock button as the processor hands it to the engine: one press for
// each change from Off to On that a host, automation or the panel makes,
// and none for a value a restore, a program, an activation or a preparation
// brings.
#include "RecordingProcessor.h"
#include "StateBlobs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

namespace
{

using namespace VEN::test;

// A processor prepared at 48 kHz with 64-sample blocks, run for one block, with any presses from
// that start-up drained, so every case begins with an empty record.
struct Ready : RecordingProcessor
{
    Ready()
    {
        prepareToPlay (48000.0, 64);
        runBlock (*this);
        recorder->takePresses();
    }
};

// What the engine hears before the next block after `action`.
std::vector<int> pressesAfter (Ready& p, const std::function<void (Ready&)>& action)
{
    // Presses reach the engine only when a block runs, so one block follows the action before the
    // record is read.
    action (p);
    runBlock (p);
    return p.recorder->takePresses();
}

// One parameterised case: its name, what it does to the processor, and how many Knock presses the
// engine must then see.
struct PressCase
{
    const char* what;
    std::function<void (Ready&)> action;
    int presses;
};

// Lets gtest print a failing case by its description rather than its bytes.
void PrintTo (const PressCase& c, std::ostream* out) { *out << c.what; }

class KnockPresses : public testing::TestWithParam<PressCase> {};

TEST_P (KnockPresses, ReachTheEngineOncePerPress)
{
    Ready p;
    const auto& c = GetParam();
    // Each expected press is an entry of VEN::paramKnock, repeated as many times as the case
    // counts.
    EXPECT_EQ (pressesAfter (p, c.action), std::vector<int> ((size_t) c.presses, VEN::paramKnock));
}

const auto knockBlob = [] (const char* value) {
    // Saved state with Knock at the given value and Mix at 0.3, turned into a blob for
    // setStateInformation.
    return blobFor (juce::String (R"(<OK><PARAM id="Knock" value=")") + value + R"("/><PARAM id="Mix" value="0.3"/></OK>)");
};

INSTANTIATE_TEST_SUITE_P (
    Actions, KnockPresses,
    testing::Values (
        PressCase { "a host switching it On", [] (Ready& p) { move (p, "Knock", 1.0f); }, 1 },
        PressCase { "On, Off and On again before one block", [] (Ready& p) {
                       // Two Off-to-On changes before a single block must both arrive, not merge
                       // into one.
                       move (p, "Knock", 1.0f);
                       move (p, "Knock", 0.0f);
                       move (p, "Knock", 1.0f);
                   }, 2 },
        PressCase { "switching it Off", [] (Ready& p) {
                       move (p, "Knock", 1.0f);
                       runBlock (p);
                       // The cases below drain the first press, so only what the second move
                       // causes is counted.
                       p.recorder->takePresses();
                       move (p, "Knock", 0.0f);
                   }, 0 },
        PressCase { "On again, unchanged", [] (Ready& p) {
                       move (p, "Knock", 1.0f);
                       runBlock (p);
                       p.recorder->takePresses();
                       // Setting On again without an Off between is no change, so there is no
                       // press.
                       move (p, "Knock", 1.0f);
                   }, 0 },
        PressCase { "the panel pressing it", [] (Ready& p) { p.setParameterValue (VEN::paramKnock, 1.0f); }, 1 },
        PressCase { "a control port on the audio thread", [] (Ready& p) { p.setParameterOnAudioThread (VEN::paramKnock, 1.0f); }, 1 },
        PressCase { "a session restored with it On", [] (Ready& p) {
                       const auto blob = knockBlob ("1");
                       p.setStateInformation (blob.getData(), (int) blob.getSize());
                   }, 0 },
        PressCase { "a program while it is On", [] (Ready& p) {
                       const auto blob = knockBlob ("1");
                       p.setStateInformation (blob.getData(), (int) blob.getSize());
                       // Loading a program after a restore left Knock On must not press.
                       p.setCurrentProgram (3);
                   }, 0 },
        PressCase { "a press, then a preparation", [] (Ready& p) {
                       move (p, "Knock", 1.0f);
                       // A pending press must not survive a new preparation.
                       p.prepareToPlay (44100.0, 64);
                   }, 0 },
        PressCase { "a press while bypassed", [] (Ready& p) {
                       move (p, "Knock", 1.0f);
                       juce::AudioBuffer<float> buffer (2, 64);
                       juce::MidiBuffer midi;
                       // A pending press must not survive a bypassed block either, not even to the
                       // block after it.
                       p.processBlockBypassed (buffer, midi);
                   }, 0 },
        PressCase { "Off and On after a restore left it On", [] (Ready& p) {
                       const auto blob = knockBlob ("1");
                       p.setStateInformation (blob.getData(), (int) blob.getSize());
                       move (p, "Knock", 0.0f);
                       // Once a restore has left it On, a real Off then On is still one press.
                       move (p, "Knock", 1.0f);
                   }, 1 }));

TEST (KnockState, ARestoredOnIsKeptAndSaved)
{
    Ready p;
    const auto blob = knockBlob ("1");
    p.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_EQ (param (p, "Knock").getCurrentValueAsText(), "On");

    juce::MemoryBlock saved;
    // The restored On must survive a save and a load into a fresh processor, and q's first block
    // must not turn it into a press.
    p.getStateInformation (saved);
    Ready q;
    q.setStateInformation (saved.getData(), (int) saved.getSize());
    runBlock (q);
    EXPECT_EQ (param (q, "Knock").getCurrentValueAsText(), "On");
    EXPECT_TRUE (q.recorder->takePresses().empty());
}

// Restores on one thread while the audio thread runs: a restore's values
// never count as presses, whichever block sees them.
TEST (KnockState, RestoresOnAnotherThreadNeverPress)
{
    Ready p;
    const auto on = knockBlob ("1"), off = knockBlob ("0");
    std::atomic<bool> done { false };

    // Alternates On and Off restores 2000 times while this thread keeps running blocks.
    std::thread restorer ([&] {
        for (int k = 0; k < 2000; ++k)
        {
            const auto& blob = (k % 2 == 0) ? on : off;
            p.setStateInformation (blob.getData(), (int) blob.getSize());
        }
        // done is atomic, so the block loop below sees this store and stops.
        done = true;
    });

    int presses = 0;
    while (! done)
    {
        runBlock (p);
        presses += (int) p.recorder->takePresses().size();
    }
    restorer.join();
    // One more block after the join catches anything the last restore left pending.
    runBlock (p);
    presses += (int) p.recorder->takePresses().size();
    EXPECT_EQ (presses, 0);
}

} // namespace
