#pragma once

// JUCE's X11 declarations, for the message thread a plug-in runs on Linux.
#ifndef JUCE_GUI_BASICS_INCLUDE_XHEADERS
 #define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#endif

#include "Lv2Ports.h"
#include "ZERVBParameters.h"
#include "ZERVBProcessor.h"

#include <juce_audio_plugin_client/utility/juce_LinuxMessageThread.h>

#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <array>
#include <atomic>
#include <memory>

namespace VEN::lv2
{

// One instance of the plug-in as an LV2 host holds it: the processor behind
// its ports. Each parameter is an input control port in the unit its text
// shows; a value the host writes there is applied at the start of the next
// block, and only when it differs from the one it wrote before, so that a
// change made inside the plug-in (its panel, a link, a program) stands until
// the host moves that control itself.
class Lv2Instance
{
public:
    // Any thread the host instantiates on; prepares the processor at once.
    // Without a URI map (lilv's lv2apply gives none) it runs, but keeps no
    // session state.
    Lv2Instance (double sampleRate, int maxBlockSize, const LV2_URID_Map* map);
    ~Lv2Instance();

    // Audio thread (or the host's setup before it runs).
    void connect (std::uint32_t port, void* data);
    void run (std::uint32_t numSamples);

    // The host's setup thread, never during run: LV2 asks an activated
    // instance to start afresh. It starts at the values the host has set
    // (an offline host such as Audacity sets its preset just before), with
    // everything a start sets in motion already over.
    void activate();

    // The host's state thread, never during run.
    LV2_State_Status store (LV2_State_Store_Function storeValue, LV2_State_Handle handle);
    LV2_State_Status retrieve (LV2_State_Retrieve_Function retrieveValue, LV2_State_Handle handle);

    // Message thread: the processor, for the panel.
    VEN::ZERVBProcessor& getProcessor() noexcept { return *processor; }

    // Any thread: the value the host last gave a parameter's port, plain.
    float hostValue (int parameterIndex) const noexcept { return hostValues[(size_t) parameterIndex].load(); }

private:
    void takeHostValues();
    void applyChangedPorts();
    void takePortsAsTheyAre();

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    juce::SharedResourcePointer<juce::MessageThread> messageThread;
    std::unique_ptr<VEN::ZERVBProcessor> processor;
    std::array<juce::RangedAudioParameter*, VEN::numZERVBParameters> parameters {};
    juce::MidiBuffer noMidi;

    std::array<const float*, VEN::numZERVBParameters> parameterPorts {};
    std::array<std::atomic<float>, VEN::numZERVBParameters> hostValues;
    // After a restored state the ports hold the host's copy of the same
    // session; they are taken as they are rather than applied over it.
    std::atomic<bool> portsFollowState { false };

    std::array<const float*, numAudioChannels> audioIn {};
    std::array<float*, numAudioChannels> audioOut {};
    float* latencyPort = nullptr;
    const float* enabledPort = nullptr;
    const float* freeWheelingPort = nullptr;

    LV2_URID stateKeyUrid = 0, stringUrid = 0;
};

} // namespace VEN::lv2
