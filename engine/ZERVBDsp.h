#pragma once

#include "BackgroundFaultIn.h"
#include "BankEntry.h"
#include "BankLayout.h"
#include "BaseDsp.h"
#include "InputStage.h"
#include "IrResampler.h"
#include "Meters.h"
#include "ModeDuck.h"
#include "ModeRouting.h"
#include "ResponseResampler.h"
#include "SharedResponses.h"
#include "SmoothedControls.h"
#include "WetChain.h"
#include "ZERVBParameterId.h"

#include "fftconvolver/PageAllocation.h"
#include "fftconvolver/TwoStageFFTConvolver.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

namespace VEN
{

// The spring reverb: a convolution with the selected spring's impulse
// response between an input stage (averaging, input gain, bass cut) and a
// per-sample wet chain (slot cross-fades, pre-delay, three-band tone, spring
// and sample-rate gain), mixed with the dry signal, then output gain, the
// mode-change duck and the power cross-fade. Responses are loaded into ten
// rotating convolver slots so that a change rings out instead of cutting off.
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
    // the signal dry, as bypassed, and says so.
    static constexpr double maxReverbSampleRate = 384000.0;

    static constexpr int numSlots = 10;
    static constexpr int numConvolvers = 2 * numSlots;
    static constexpr int numBankEntries = DSP::numBankEntries;
    static constexpr int maxChannels = 2;

    void prepareToPlay (double newSampleRate, int newBlockSize, int newNumInputs, int newNumOutputs) override;
    void releaseResources() override;
    void parameterChanged (int index, float value) override;
    void processFloat (int numSamples, const float* const* inputs, float* const* outputs) override;
    void processDouble (int numSamples, const double* const* inputs, double* const* outputs) override;
    void processBypassedFloat (int numSamples, const float* const* inputs, float* const* outputs) override;
    void processBypassedDouble (int numSamples, const double* const* inputs, double* const* outputs) override;
    double getMeterValue (int index) override;
    const char* getLimitation() const override;

    // Store mode records a spring, size or decay change and asks for a load
    // once the control has rested; load mode (loadNow) builds and loads it.
    void setSpring (float value, ZERVBParameterId id);
    void setLevels (float value, ZERVBParameterId id);

    //==============================================================================
    // Engine state. Public so that tests can observe the engine exactly.
    double smoothingCoefficient = 0.0;
    DSP::SmoothedControls currentValues;
    DSP::SmoothedControls targetValues;
    double decay = 1.0;  // 0.1 to 1; read when a load is made, not smoothed
    bool linked = false; // stored only: the processor implements the link
    std::atomic<bool> powerOn { true };
    std::atomic<bool> reverbAvailable { true };
    std::array<std::vector<float>, numConvolvers> convolverOutputs;
    std::array<DSP::BankEntry, numBankEntries> bank;
    std::vector<float, fftconvolver::PageAllocator<float>> shapedIr;
    // The input history of the second tail stages, one pool per wet path
    // (declared before the convolvers, which give their spectra back).
    std::array<fftconvolver::SpectrumPool, maxChannels> tailInputPools;
    std::array<fftconvolver::TwoStageFFTConvolver, numConvolvers> convolvers;
    std::vector<float, fftconvolver::PageAllocator<float>> silentIr;
    std::size_t headSize = 0;
    std::size_t tailSize = 0;
    std::array<std::vector<double>, maxChannels> dryInput;
    DSP::InputStage inputStage;
    int springIndex = 0;
    int sizeIndex = 3;
    int activeConvolvers[2] = { 0, 1 };
    int slotCounter = -1;
    bool loadNow = false;
    int decimationFactor = 1;
    int interpolationFactor = 1;
    std::size_t maxIrLength = 0;
    DSP::InterpolatorTaps interpolatorTaps {};
    double decimatorTaps[DSP::resamplerMaxDecimatorTaps] {};
    DSP::WetChain wetChain;
    bool monoToStereo = false;
    DSP::ModeDuck duck;
    int tailsActive = 0;
    int reloadCountdown = 0;
    int tailRemaining[numSlots] {};
    int irLength = 0;
    ModeRouting routing = MODEROUTING[modeStereo];
    bool initialising = true;
    DSP::Meters meters;
    double rateGain = 1.0;
    double fadeInPosition[2] {};
    double fadeOutPosition[numConvolvers] {};

    // The two temporary blocks of the ring-out pass, sized at preparation.
    std::vector<float> ringOutA;
    std::vector<float> ringOutB;

    // A load's work (shaping the response and transforming it into both
    // convolvers of the new slot) is spread over the blocks of the 100 ms
    // during which the new slot is still silent, so that no single block
    // carries it. The slot bookkeeping and the fades start at the load
    // itself, as if all of it were done at once.
    struct LoadInProgress
    {
        bool active = false;
        int samplesUntilAudible = 0;
        std::size_t workLeft = 0; // in work units, below
        std::size_t lastSliceWork = 0;
    };
    LoadInProgress loading;

    // The shaping of the response the next (or the running) load needs. It
    // already runs while a changed control rests before its load, so that
    // the load itself mostly has its transforms left.
    struct Shaping
    {
        const DSP::BankEntry* entry = nullptr;
        const float* samples = nullptr; // the entry's own, or those it is resampled from
        int length = 0;
        double curve = 0.0; // the envelope's exponent p; 0 at decay 1
        int shaped = 0;     // samples of shapedIr done
    };
    Shaping shaping;

    // The unit of the load's work budget is one sample of the spectrum
    // updates' transforms; shaping a sample costs about this many (one power
    // function), or far less at decay 1, where it is a copy.
    static constexpr std::size_t shapingCostPerSample = 5;

    // At a resampled rate every entry is resampled as part of its shaping,
    // into shapedIr, before the envelope applies in place.
    DSP::ResponseResampler resampler;
    bool spreadLoads = true;

    // The floating-point mode the last processed block ran in (instrumentation:
    // denormals must be flushed while processing).
    unsigned int processingFloatMode = 0;

    // Faults in what preparation left for later; declared last, so that it
    // stops before any memory it works on goes away.
    DSP::BackgroundFaultIn backgroundFaultIn;

    // Does the rest of a load at once (used before a re-preparation).
    void finishLoad();

    // On (the default): long work spread over blocks and denormals flushed.
    // Off: all of a load and of a long tail block done in the block that
    // needs it, and no flushing, as a plain implementation would do; kept so
    // benchmarks can compare the two in one run.
    void setRealtimeSafeguards (bool on);
    bool hasRealtimeSafeguards() const { return spreadLoads; }

private:
    void setPower (float value);
    void setMode (float value);
    void setTone (DSP::BiquadCoefficients& band, ZERVBParameterId id, float value);
    double preDelaySamples (float value) const;

    bool needsFullPreparation (double newSampleRate, int newBlockSize, int newNumInputs, int newNumOutputs) const;
    void prepareSignalChain();
    void prepareSprings();
    std::size_t tailPoolSize() const;
    static std::shared_ptr<const DSP::ResponseSet> stretchedSizeTwo (int family);
    void fillBank (int family);
    void referToStretched (const std::shared_ptr<const DSP::ResponseSet>& stretched, bool resampled);
    void resampleBank();
    void sizeBlockBuffers();
    void resetSlots();
    void initialiseConvolvers();
    void releaseConvolvers();
    void applyDefaults();
    void resetRunningState();

    void loadSpring();
    void planShaping();
    std::size_t shapeSome (std::size_t budget);
    bool shapingIsCopy() const;
    std::size_t shapingWorkLeft() const;
    std::size_t shapingWorkPerSample() const;
    void readEntry (const DSP::BankEntry& entry, std::size_t begin, std::size_t end, float* into) const;
    void continueLoad (int numSamples, bool justStarted);
    std::size_t doLoadWork (std::size_t budget);
    std::size_t loadWorkDueWithin (int samples) const;
    void reloadTrigger (int numSamples);
    int reloadWaitSamples() const;

    template <typename Sample>
    void processPiece (int numSamples, const Sample* const* inputs, Sample* const* outputs);

    template <typename Sample>
    void process (int numSamples, const Sample* const* inputs, Sample* const* outputs);

    void runConvolvers (int numSamples);
    void runRingingSlots (int numSamples);

    template <typename Sample>
    void runWetAndOutput (int numSamples, Sample* const* outputs);
    double wetSample (int path, int i);
    double outputSample (int channel, double raw, double wet);

    template <typename Sample>
    void processBypassed (int numSamples, const Sample* const* inputs, Sample* const* outputs);
};

} // namespace VEN
