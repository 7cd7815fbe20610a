#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>
#include <limits>
#include <memory>

#include "BaseDsp.h"
#include "MomentaryParameter.h"

namespace VEN
{

class ParameterLink;

// The maker's generic processor: owns one engine, a parameter state of up to
// 64 parameters addressed by index, up to 32 factory programs, and hands
// changed parameter values to the engine once per block.
class BaseProcessor : public juce::AudioProcessor
{
public:
    static constexpr int maxParameters = 64;
    static constexpr int maxPrograms = 32;
    static constexpr int maxProgramValues = 64;

    // A change smaller than this is held back until the accumulated movement
    // reaches it, so slow automation does not call the engine every block.
    static constexpr float sendThreshold = 0.0001f;

    struct Program
    {
        juce::String name;
        // A value of leftAsItIs leaves its parameter as it is.
        static constexpr float leftAsItIs = std::numeric_limits<float>::quiet_NaN();
        std::array<float, maxProgramValues> values {};
        int numValues = 0;
    };

    // The parameters come complete with the state: the parameter state runs a
    // timer from its construction that walks its parameters on the message
    // thread, so none may be added afterwards.
    BaseProcessor (const juce::String& productName, const juce::Identifier& stateType,
                   juce::AudioProcessorValueTreeState::ParameterLayout parameterLayout);
    ~BaseProcessor() override;

    // Product hooks, called from the product's constructor. createParameters
    // gives each parameter of the layout its index and creates the links.
    virtual void createParameters() = 0;
    virtual void createPresets();

    // Message thread: sets a parameter as an edit would, with its change
    // gesture, and moves a linked partner with it.
    void setParameterValue (int index, float value);

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlock (juce::AudioBuffer<double>&, juce::MidiBuffer&) override;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlockBypassed (juce::AudioBuffer<double>&, juce::MidiBuffer&) override;
    bool supportsDoublePrecisionProcessing() const override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    // The same, saying whether the data was a state of this product (a
    // foreign or damaged one changes nothing).
    bool restoreState (const void* data, int sizeInBytes);
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    BaseDsp* getDsp() const noexcept { return dsp.get(); }
    juce::AudioProcessorValueTreeState& getParameters() noexcept { return parameters; }
    const juce::String& getParameterId (int index) const { return parameterIds[(size_t) index]; }
    int getNumParameters() const noexcept { return numParameters; }

    // Configuration of the last preparation (0 before the first); read by the
    // editor's information box while the host may prepare again.
    std::atomic<double> preparedSampleRate { 0.0 };
    std::atomic<int> preparedBlockSize { 0 };
    std::atomic<int> preparedNumInputs { 0 };
    std::atomic<int> preparedNumOutputs { 0 };

    // Passes on every movement the parameter links still owe, waiting for a
    // pass another thread is making. Any thread but the audio thread, after
    // each value of a series it sets (restore, program, renderer settings).
    void settleParameterLinks();

    // How long everything a preparation or a first setting sets in motion
    // takes to be over (the duck after a preparation, glides, a spring's
    // cross-fade): hosts that must sound as programmed from their first
    // sample run this much silence first.
    static constexpr double settlingSeconds = 2.0;

    // Any thread but the audio thread, with no block running (a host's
    // activation): makes the engine start from the parameters' current
    // values as a preparation with them would (a spring load is finished, no
    // value glides), then runs `settlingSeconds` of silence, so that the
    // next block is the first of the sound as programmed. Hosts that prepare
    // and set their values right before an offline pass (Audacity) would
    // otherwise get its first half second ducked and seconds of a
    // cross-fade from the default spring.
    void startAtCurrentValues();

    // Audio thread, before its block: sets a parameter as a host's control
    // port does (normalised) and passes its movement on to a linked partner
    // at once, values only and never waiting, so that a value the host sets
    // next in the same block meets the pair where this one left it.
    void setParameterOnAudioThread (int index, float value);

protected:
    // Parameters for the layout given at construction; the ID is the name.
    static std::unique_ptr<juce::RangedAudioParameter> makeFloatParameter (const juce::String& name, float defaultValue,
                                                                           const juce::String& unit, bool isMeta);
    static std::unique_ptr<juce::RangedAudioParameter> makeFloatParameter (const juce::String& name, float defaultValue,
                                                                           std::function<juce::String (float, int)> valueToText,
                                                                           std::function<float (const juce::String&)> textToValue);
    static std::unique_ptr<juce::RangedAudioParameter> makeChoiceParameter (const juce::String& name,
                                                                            const juce::StringArray& choices,
                                                                            int defaultIndex);

    // Gives the layout's parameter with this ID the next index.
    void registerParameter (int index, const juce::String& id, float defaultValue);
    // Makes a registered Off/On parameter a button: each press reaches the
    // engine once, as BaseDsp::pressed, before the next block; presses made
    // while bypassed or before a preparation are dropped, and values a
    // restore or a program sets press nothing.
    void makeMomentary (int index);
    std::unique_ptr<ParameterLink> createParameterLink (int indexA, int indexB);

    void updateParameters();

    bool ignoreNextProgramChange = true;
    bool forceParameterUpdate = false;
    std::array<std::atomic<float>*, maxParameters> rawValues {};
    std::array<float, maxParameters> lastSentValues {};
    int numParameters = 0;
    std::array<Program, maxPrograms> programs;
    int numPrograms = 0;
    // Set wherever a host changes the program, read by the editor.
    std::atomic<int> currentProgram { 0 };
    std::unique_ptr<BaseDsp> dsp;
    const juce::String productName;
    juce::AudioProcessorValueTreeState parameters;
    std::array<juce::String, maxParameters> parameterIds;

private:
    static constexpr int maxLinks = 8;
    static constexpr int maxMomentary = 4;
    // More presses than this between two blocks are one burst of knocks;
    // the rest add nothing a listener could tell apart.
    static constexpr int maxPressesPerBlock = 4;

    void passPresses (bool toEngine);

    void applyPendingLinkMoves();
    void applyStoredValues (juce::ValueTree& restored);
    juce::RangedAudioParameter* parameterAt (int index) const;

    // The links created here, owned by the product, which destroys them
    // only when no block can run any more.
    std::array<ParameterLink*, maxLinks> links {};
    int numLinks = 0;
    // Declared after the parameter state, so that they stop listening first.
    std::array<std::unique_ptr<MomentaryParameter>, maxMomentary> momentary;
    int numMomentary = 0;

    template <typename Sample>
    void processBlockInternal (juce::AudioBuffer<Sample>& buffer);

    template <typename Sample>
    void processBlockBypassedInternal (juce::AudioBuffer<Sample>& buffer);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BaseProcessor)
};

} // namespace VEN
