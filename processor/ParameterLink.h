#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <initializer_list>
#include <vector>

namespace VEN
{

// Ties two parameters together: while enabled, moving one moves the other by
// the same amount, so the pair keeps its offset (until one side clamps).
//
// Hosts move parameters from several threads at once, and JUCE holds a
// parameter's listener lock while it tells the link about a change. Moving
// the partner from inside that call takes the partner's locks too, so two
// threads moving the two sides would each wait for the other's. Instead a
// change only records the movement it owes the partner (any thread, lock
// free), and the movements are passed on from places that hold no
// parameter's lock:
//  - a change on the message thread (the editor, a host's own edits) is
//    passed on as soon as that thread is back in its event loop, with change
//    gestures;
//  - the audio thread passes on what was recorded at the start of each
//    block (values only: hosts expect change gestures from the message
//    thread alone);
//  - code that sets several parameters in a row (a restore, a program, the
//    renderer) settles the links after each value, so that each movement is
//    passed on before the next value is set.
// Only one thread passes movements on at a time, so two can never read and
// write the same partner over each other; one that finds another at it
// leaves its movements to that one's pass or to the next block.
class ParameterLink : public juce::AudioProcessorValueTreeState::Listener,
                      private juce::AsyncUpdater
{
public:
    // Message thread, at construction of the processor.
    ParameterLink (juce::AudioProcessorValueTreeState& state, const juce::String& idA, const juce::String& idB);
    ~ParameterLink() override;

    // Any thread, from the parameter state.
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    // Audio thread: passes on the movements recorded since the last pass,
    // without waiting and without change gestures.
    void applyPendingMoves();

    // Any thread but the audio thread, holding no parameter's lock: passes on
    // every recorded movement, waiting a little for a pass another thread is
    // making.
    void settle();

    // Switched from the "Link" parameter, which may change on the audio
    // thread (automation) while the message thread moves a level.
    std::atomic<bool> enabled { false };

private:
    void handleAsyncUpdate() override;

    enum class Pass
    {
        audio,   // values only
        message, // with change gestures
        other    // values only, as a host would set them itself
    };

    // Takes a side's new value; true when it owes the partner a movement.
    bool record (int side, float value);
    bool tryBeginPass() noexcept { return ! passing.exchange (true, std::memory_order_acquire); }
    void endPass() noexcept { passing.store (false, std::memory_order_release); }
    void moveSide (int side, Pass pass);
    void moveBothSides (Pass pass);
    static Pass passForThisThread();

    juce::AudioProcessorValueTreeState* state;
    juce::String ids[2];
    juce::RangedAudioParameter* sides[2];

    // Last value seen for A (0) and B (1), and the movement each side still
    // owes to follow its partner.
    std::atomic<float> lastValues[2];
    std::atomic<float> owed[2];
    std::atomic<bool> passing { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterLink)
};

// Switches links on and off with an On/Off parameter, so that the links
// follow it whether or not an editor is open (renderer, closed window,
// automation).
class ParameterLinkSwitch : public juce::AudioProcessorValueTreeState::Listener
{
public:
    ParameterLinkSwitch (juce::AudioProcessorValueTreeState& state, const juce::String& switchId,
                         std::initializer_list<ParameterLink*> links);
    ~ParameterLinkSwitch() override;

    // Any thread: only stores the links' flags.
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    // Any thread: sets the links from the switch as it stands.
    void follow();

private:
    juce::AudioProcessorValueTreeState* state;
    juce::String switchId;
    std::vector<ParameterLink*> links;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterLinkSwitch)
};

} // namespace VEN
