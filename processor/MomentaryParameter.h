#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace VEN
{

// A switch played as a button (a knock): it counts its presses, the changes
// from Off to On, on whichever thread makes them (the audio thread for a
// host's automation, the message thread for the panel), for the audio thread
// to take before its next block. Values set while a StoredValues scope is
// open on the same thread (a restore, a program, a host's activation) move
// the switch without pressing it, so that a session saved with it On does
// not knock when it is opened.
class MomentaryParameter : private juce::AudioProcessorParameter::Listener
{
public:
    MomentaryParameter (juce::RangedAudioParameter& parameter, int index);
    ~MomentaryParameter() override;

    // The parameter's index in the processor.
    int index() const { return parameterIndex; }

    // Audio thread: the presses made since the last call.
    int takePresses();
    // Preparing thread, with no block running: presses not taken are dropped.
    void dropPresses();

    // While one exists, values set on its thread are stored values, not
    // presses. Scopes nest.
    class StoredValues
    {
    public:
        StoredValues();
        ~StoredValues();
        StoredValues (const StoredValues&) = delete;
        StoredValues& operator= (const StoredValues&) = delete;

        static bool active();
    };

private:
    void parameterValueChanged (int, float newValue) override;
    void parameterGestureChanged (int, bool) override {}

    juce::RangedAudioParameter& parameter;
    const int parameterIndex;
    std::atomic<bool> on;
    std::atomic<unsigned int> presses { 0 };
    std::atomic<unsigned int> taken { 0 };
};

} // namespace VEN
