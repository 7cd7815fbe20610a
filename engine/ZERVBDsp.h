#pragma once

#include "BankLayout.h"
#include "BaseDsp.h"
#include "InputStage.h"
#include "KnockSource.h"
#include "Meters.h"
#include "ModeDuck.h"
#include "ModeRouting.h"
#include "SampleRateFamily.h"
#include "SharedResponses.h"
#include "SmoothedControls.h"
#include "SpringBank.h"
#include "SpringBankFile.h"
#include "SpringLoader.h"
#include "SpringSlots.h"
#include "WetChain.h"
#include "ZERVBParameterId.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <future>
#include <memory>
#include <vector>

namespace VEN
{

// The spring reverb: a convolution with the selected spring's impulse
// response between an input stage (averaging, input gain, bass cut, dwell)
// and a per-sample wet chain (slot cross-fades, pre-delay, three-band tone,
// spring and sample-rate gain), mixed with the dry signal, then output gain,
// the mode-change duck and the power cross-fade. Knocks join the input of
// the tank in use. Responses are loaded into rotating convolver slots so
// that a change rings out instead of cutting off.
class ZERVBDsp : public BaseDsp
{
public:
    explicit ZERVBDsp (BaseProcessor* owner);
    ~ZERVBDsp() override;

    // The longest tail the reverb can produce: the longest response the bank
    // can load (size "2" of the 44.1 kHz family, 2 x 262144 samples at
    // 44100 Hz), plus the longest pre-delay and the second path's 12 ms.
    static constexpr double maxTailSeconds = 2.0 * 262144.0 / 44100.0 + 0.5 + 0.012;

    // Above this rate the responses would take gigabytes (their length grows
    // with the rate) for frequencies no one hears: the engine then passes
    // the signal dry, as bypassed, and says so. It does the same when the
    // process has no usable spring bank file.
    static constexpr double maxReverbSampleRate = 384000.0;
    // The largest block the engine is prepared for; longer host blocks are
    // processed in pieces.
    static constexpr int maxPreparedBlockSize = 8192;

    static constexpr int numSlots = DSP::SpringSlots::numSlots;
    static constexpr int numConvolvers = DSP::SpringSlots::numConvolvers;
    static constexpr int numBankEntries = DSP::numBankEntries;
    static constexpr int maxChannels = maxEngineChannels;

    void prepareToPlay (double newSampleRate, int newBlockSize, int newNumInputs, int newNumOutputs) override;
    void releaseResources() override;
    void parameterChanged (int index, float value) override;
    // The Knock button: the tank in use is knocked at the start of the next block.
    void pressed (int index) override;
    void processFloat (int numSamples, const float* const* inputs, float* const* outputs) override;
    void processDouble (int numSamples, const double* const* inputs, double* const* outputs) override;
    void processBypassedFloat (int numSamples, const float* const* inputs, float* const* outputs) override;
    void processBypassedDouble (int numSamples, const double* const* inputs, double* const* outputs) override;
    double getMeterValue (int index) override;
    const char* getLimitation() const override;

    // Preparing thread, or the audio thread between blocks: does the rest of
    // a load at once (used before a re-preparation).
    void finishLoad();

private:
    // Tests and benchmarks look inside through this (ZERVBDspProbe.h).
    friend class ZERVBDspProbe;

    // Records a spring, size or decay change and asks for a load once the
    // control has rested (reloadTrigger, then loadSpring).
    void setSpring (float value, ZERVBParameterId id);
    void setLevels (float value, ZERVBParameterId id);

    // The signal path, in order: input stage, spring slots (loaded from the
    // bank by the loader), wet chain, then mix and output gain, mode duck,
    // power and meters.
    DSP::InputStage inputStage;
    DSP::SpringBank bank;
    DSP::SpringSlots slots;
    DSP::SpringLoader loader { bank, slots };
    DSP::WetChain wetChain;
    DSP::ModeDuck duck;
    DSP::Meters meters;
    // Knocks go into the tank in use, after the input stage: knockBlock holds
    // a block of them, knockedInput each wet path's input with them.
    DSP::KnockSource knock;
    std::vector<float> knockBlock;
    std::array<std::vector<float>, maxWetPaths> knockedInput;

    double smoothingCoefficient = 0.0;
    DSP::SmoothedControls currentValues;
    DSP::SmoothedControls targetValues;
    DSP::ControlGlide glide;
    double decay = 1.0;  // 0.1 to 1; read when a load is made, not smoothed
    bool linked = false; // recorded only: the processor's link switch (ParameterLinkSwitch) acts on it
    std::atomic<bool> powerOn { true };
    // Why the reverb is off at the prepared rate (null while it works).
    std::atomic<const char*> limitation { nullptr };
    // The process's bank, opened at the first preparation that needs it
    // (tests give one of their own).
    const IR::SpringBankFile* springs = nullptr;
    std::array<std::vector<double>, maxChannels> dryInput;
    // A block's wet paths, output channels and meter inputs, when the
    // controls rest (runSteadyWetAndOutput).
    std::array<std::vector<double>, maxWetPaths> wetBlock;
    std::array<std::vector<double>, maxChannels> outputBlock;
    std::array<std::vector<double>, maxChannels> meterBlock;
    int springIndex = 0;
    int sizeIndex = DSP::sizeOne;
    int reloadCountdown = 0; // 0, or blocks since a spring, size or decay change
    bool monoToStereo = false;
    ModeRouting routing = MODEROUTING[modeStereo];
    bool initialising = true;
    double rateGain = 1.0;

    // The floating-point mode the last processed block ran in (instrumentation:
    // denormals must be flushed while processing).
    unsigned int processingFloatMode = 0;
    // Long work spread over blocks and denormals flushed; only benchmarks
    // turn it off (ZERVBDspProbe::setRealtimeSafeguards).
    bool realtimeSafeguards = true;

    void setPower (float value);
    void setMode (float value);
    void setTone (DSP::BiquadCoefficients& band, ZERVBParameterId id, float value);
    double preDelaySamples (float value) const;

    bool needsFullPreparation (double newSampleRate, int newBlockSize, int newNumInputs, int newNumOutputs) const;
    const char* reverbLimitation();
    void prepareSignalChain();
    void prepareSprings (const SampleRateFamily& family, std::future<std::shared_ptr<const DSP::ResponseSet>>& stretched);
    static int bankFamilyOf (const SampleRateFamily& family);
    std::size_t tailPoolSize (std::size_t maxIrLength) const;
    std::size_t fadeTailBlocks() const;
    static std::shared_ptr<const DSP::ResponseSet> stretchedSizeTwo (const IR::SpringBankFile& bankFile, int family);
    void sizeBlockBuffers();
    void initialiseConvolvers();
    void releaseConvolvers();
    void applyDefaults();
    void resetRunningState();

    void loadSpring();
    void reloadTrigger (int numSamples);
    int reloadWaitSamples() const;

    template <typename Sample>
    void processPiece (int numSamples, const Sample* const* inputs, Sample* const* outputs);

    template <typename Sample>
    void process (int numSamples, const Sample* const* inputs, Sample* const* outputs);

    void runConvolvers (int numSamples);

    template <typename Sample>
    void runWetAndOutput (int numSamples, Sample* const* outputs);
    template <typename Sample>
    void runSteadyWetAndOutput (int numSamples, Sample* const* outputs);
    void duckReleased();
    // No control glides and no duck is heard: the block can take the steady path.
    bool controlsAtRest() const { return glide.isStopped() && currentValues.duck == 0.0; }
    double outputSample (int channel, double raw, double wet);

    template <typename Sample>
    void processBypassed (int numSamples, const Sample* const* inputs, Sample* const* outputs);
};

} // namespace VEN
