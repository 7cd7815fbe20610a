/*
 * Checks the eight factory programs through RecordingProcessor: their names, the texts a host
 * shows after each is applied, index clamping, and what applying one leaves alone. A program
 * request is dropped once after construction and again after the first preparation, until a block
 * has run since that preparation, so most tests start from Ready. Applying a program moves
 * parameters the ordinary way, so enabled links act on it. The engine also receives it with the
 * next block, and listeners get a program-changed notice.
 */
#include "ParameterLink.h"
#include "RecordingProcessor.h"

#include <gtest/gtest.h>

using namespace VEN::test;

namespace
{

// Listed in program index order.
const char* const programNames[] = { "Default", "Dense Bass", "Stoner Guitar", "Surf And Turf",
                                     "Interstellar", "Practice Room", "Front Of House", "Isolated Space" };

// Every program as a host shows it: choices and the texts of the
// continuous controls.
struct ShownProgram
{
    const char* mode;
    const char* spring;
    const char* size;
    const char* bassCut;
    const char* preDelay;
    const char* decay;
    const char* low;
    const char* mid;
    const char* high;
    const char* mix;
};

// Rows follow programNames; each field holds the current-value text of the parameter it names.
const ShownProgram shown[] = {
    { "Stereo", "Spring A", "1", "109.0 Hz", "0.000 ms", "100.0", "0.000 dB", "0.000 dB", "0.000 dB", "50.00 %" },
    { "Stereo", "Spring F", "2", "160.5 Hz", "19.79 ms", "0.00", "10.55 dB", "-10.5 dB", "5.758 dB", "50.80 %" },
    { "Mono2Stereo", "Spring A", "2", "370.1 Hz", "20.24 ms", "50.27", "-0.13 dB", "5.307 dB", "-5.34 dB", "15.29 %" },
    { "Stereo", "Spring C", "5/3", "370.1 Hz", "20.12 ms", "27.90", "-8.06 dB", "0.113 dB", "5.758 dB", "28.65 %" },
    { "Mono2Stereo", "Spring F", "2", "370.1 Hz", "20.24 ms", "50.27", "1.633 dB", "0.602 dB", "-4.76 dB", "50.15 %" },
    { "Stereo", "Spring B", "2/3", "109.0 Hz", "5.916 ms", "100.0", "0.000 dB", "0.000 dB", "5.456 dB", "15.37 %" },
    { "Mono2Stereo", "Spring D", "4/3", "109.0 Hz", "5.916 ms", "37.54", "5.485 dB", "-3.85 dB", "5.456 dB", "49.94 %" },
    { "Mono2Stereo", "Spring E", "2", "206.3 Hz", "20.24 ms", "12.03", "1.633 dB", "-3.85 dB", "7.325 dB", "64.31 %" },
};

// Text of the parameter's current value, as a host would display it.
juce::String textOf (RecordingProcessor& p, const char* id) { return param (p, id).getCurrentValueAsText(); }

// A processor past the dropped first request.
struct Ready : RecordingProcessor
{
    // Preparing and then running one block clears the dropped request; a block run before the
    // first preparation does not, as the q case below shows.
    Ready()
    {
        prepareToPlay (48000.0, 64);
        VEN::test::runBlock (*this);
    }
};

TEST (Programs, EightNamedProgramsWithClampedNames)
{
    RecordingProcessor p;
    ASSERT_EQ (p.getNumPrograms(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (p.getProgramName (i), programNames[i]);
    EXPECT_EQ (p.getProgramName (8), "Isolated Space");
    EXPECT_EQ (p.getProgramName (-1), "Default");
    // Renaming is ignored, so program names stay fixed.
    p.changeProgramName (0, "Renamed");
    EXPECT_EQ (p.getProgramName (0), "Default");
}

TEST (Programs, EveryProgramShowsItsDocumentedValues)
{
    for (int i = 0; i < 8; ++i)
    {
        SCOPED_TRACE (programNames[i]);
        Ready p;
        p.setCurrentProgram (i);
        EXPECT_EQ (p.getCurrentProgram(), i);
        const auto& s = shown[i];
        EXPECT_EQ (textOf (p, "Power"), "On");
        EXPECT_EQ (textOf (p, "Mode"), s.mode);
        EXPECT_EQ (textOf (p, "Spring"), s.spring);
        EXPECT_EQ (textOf (p, "Spring Size"), s.size);
        EXPECT_EQ (textOf (p, "Bass Cut"), s.bassCut);
        EXPECT_EQ (textOf (p, "Pre Delay"), s.preDelay);
        EXPECT_EQ (textOf (p, "Decay"), s.decay);
        EXPECT_EQ (textOf (p, "Low"), s.low);
        EXPECT_EQ (textOf (p, "Mid"), s.mid);
        EXPECT_EQ (textOf (p, "High"), s.high);
        EXPECT_EQ (textOf (p, "Mix"), s.mix);

        // No program moves any of the four levels off 0.5.
        for (const char* level : { "Input A", "Input B", "Output A", "Output B" })
            EXPECT_FLOAT_EQ (valueOf (p, level), 0.5f);
    }
}

TEST (Programs, FirstRequestAfterConstructionOrFirstPreparationIsDropped)
{
    RecordingProcessor p;
    // Dropped: the program stays 0 and Spring keeps its default.
    p.setCurrentProgram (3);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (textOf (p, "Spring"), "Spring A");
    p.setCurrentProgram (3);
    EXPECT_EQ (p.getCurrentProgram(), 3);
    EXPECT_EQ (textOf (p, "Spring"), "Spring C");

    RecordingProcessor q;
    runBlock (q);
    // This block runs before any preparation, so it does not clear the drop that the first
    // preparation brings.
    q.prepareToPlay (48000.0, 64);
    q.setCurrentProgram (1);
    EXPECT_EQ (q.getCurrentProgram(), 0) << "dropped after the first preparation";
    q.prepareToPlay (48000.0, 64);
    q.setCurrentProgram (1);
    EXPECT_EQ (q.getCurrentProgram(), 1) << "a later preparation does not drop again";

    RecordingProcessor r;
    r.prepareToPlay (48000.0, 64);
    runBlock (r);
    r.setCurrentProgram (2);
    EXPECT_EQ (r.getCurrentProgram(), 2) << "a processed block clears the drop";
}

TEST (Programs, OutOfRangeIndicesAreClamped)
{
    Ready p;
    // 99 clamps to 7, Isolated Space, whose Spring is Spring E; -5 clamps to 0.
    p.setCurrentProgram (99);
    EXPECT_EQ (p.getCurrentProgram(), 7);
    EXPECT_EQ (textOf (p, "Spring"), "Spring E");
    p.setCurrentProgram (-5);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (textOf (p, "Spring"), "Spring A");
}

TEST (Programs, LinkDryMuteAndKnockAreNeverSetAndDwellIsUndriven)
{
    Ready p;
    move (p, "Link", 0.0f);
    move (p, "Dry Mute", 1.0f);
    move (p, "Knock", 1.0f);
    for (int i = 0; i < 8; ++i)
    {
        // Dwell is moved off 0 before each program, so each time its return to 0.0 % comes from
        // applying the program.
        move (p, "Dwell", 0.7f);
        p.setCurrentProgram (i);
        EXPECT_EQ (textOf (p, "Link"), "Off");
        EXPECT_EQ (textOf (p, "Dry Mute"), "On");
        EXPECT_EQ (textOf (p, "Knock"), "On");
        EXPECT_EQ (textOf (p, "Dwell"), "0.0 %");
    }
}

TEST (Programs, EnabledLinksActWhileAProgramIsApplied)
{
    Ready p;
    p.inputLink->enabled = false;
    move (p, "Input A", 0.7f);
    move (p, "Input B", 0.6f);
    p.inputLink->enabled = true;

    // Trace with the link on: the program sets Input A from 0.7 to 0.5, so B follows by -0.2 to
    // 0.4. It then sets B to 0.5, a +0.1 move that takes A to 0.6.
    p.setCurrentProgram (0);
    EXPECT_FLOAT_EQ (valueOf (p, "Input A"), 0.6f);
    EXPECT_FLOAT_EQ (valueOf (p, "Input B"), 0.5f);
}

TEST (Programs, TheEngineReceivesTheProgramWithTheNextBlock)
{
    Ready p;
    // Drains what Ready's block sent, so only the program's values are seen.
    p.recorder->takeSent();
    p.setCurrentProgram (1); // Dense Bass: its stored Spring of 4 clamps to Spring F
    runBlock (p);
    bool sawSpring = false;
    for (const auto& [index, value] : p.recorder->takeSent())
    {
        if (index == VEN::paramSpring)
        {
            sawSpring = true;
            // Sent as the raw choice index, 5, the last of six springs.
            EXPECT_EQ (value, 5.0f);
        }
    }
    EXPECT_TRUE (sawSpring);
}

} // namespace

namespace
{

// Hosts that switch programs themselves (VST3) hear of the new values only
// through a program-changed notice.
TEST (Programs, ApplyingAProgramTellsTheHostToRereadItsParameters)
{
    struct Spy : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        // Counts only notices flagged programChanged; other change notices are ignored.
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& d) override { programChanges += d.programChanged ? 1 : 0; }
        int programChanges = 0;
    } spy;

    Ready p;
    p.addListener (&spy);
    p.setCurrentProgram (2);
    p.removeListener (&spy);
    EXPECT_EQ (spy.programChanges, 1);

    // The same spy carries over, so a count still at 1 means the fresh processor sent no notice.
    RecordingProcessor fresh;
    fresh.addListener (&spy);
    fresh.setCurrentProgram (2); // dropped: nothing to reread
    fresh.removeListener (&spy);
    EXPECT_EQ (spy.programChanges, 1);
}

} // namespace
