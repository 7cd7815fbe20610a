#pragma once

#include "ZERVBDsp.h"

#include <cstddef>

namespace VEN
{

// What tests and benchmarks see inside an engine: its units' private state
// (each unit names this probe its friend) and the few values no unit holds,
// so that they can observe (and, to set up a case, change) the engine
// exactly. The processor and the editor see only BaseDsp.
class ZERVBDspProbe
{
public:
    explicit ZERVBDspProbe (ZERVBDsp& engine) : dsp (engine) {}

    // Input stage: the bass cut's design (set to pass a test signal untouched) and its filters' memory.
    DSP::BiquadCoefficients& bassCutCoefficients() { return dsp.inputStage.bassCutCoefficients; }
    const auto& bassCutState() const { return dsp.inputStage.bassCutState; }

    // Bank: its entries (one replaced to load a test response) and the resampling ratio of the prepared rate.
    const DSP::SpringBank& bank() const { return dsp.bank; }
    DSP::BankEntry& bankEntry (std::size_t index) { return dsp.bank.bank[index]; }
    std::size_t maxIrLength() const { return dsp.bank.maxIrLength; }
    int interpolationFactor() const { return dsp.bank.interpolationFactor; }
    int decimationFactor() const { return dsp.bank.decimationFactor; }

    // Slots: which is in use, the fades and ring-outs, the convolvers and the pools they borrow from.
    const DSP::SpringSlots& slots() const { return dsp.slots; }
    int slotCounter() const { return dsp.slots.slotCounter; }
    int irLength() const { return dsp.slots.irLength; }
    int tailsActive() const { return dsp.slots.tailsActive; }
    int tailRemaining (int slot) const { return dsp.slots.tailRemaining[slot]; }
    double fadeInPosition (int path) const { return dsp.slots.fadeInPosition[path]; }
    double fadeOutPosition (int convolver) const { return dsp.slots.fadeOutPosition[convolver]; }
    int activeConvolverIndex (int path) const { return dsp.slots.activeConvolvers[path]; }
    std::size_t headSize() const { return dsp.slots.headSize; }
    std::size_t tailSize() const { return dsp.slots.tailSize; }
    fftconvolver::ThreeStageConvolver& convolver (int index) { return dsp.slots.convolvers[(std::size_t) index]; }
    fftconvolver::SpectrumPool& tailResponsePool() { return dsp.slots.tailResponsePool; }
    auto& tailInputPools() { return dsp.slots.tailInputPools; }

    // Loader: the response it shapes and the load it runs.
    const auto& shapedIr() const { return dsp.loader.shapedIr; }
    const auto& loading() const { return dsp.loader.loading; }

    // Wet chain: the pre-delay line and the tone bands' memory.
    const DSP::CircularBuffer& preDelayBuffer() const { return *dsp.wetChain.preDelayBuffer; }
    const auto& toneState() const { return dsp.wetChain.toneState; }

    // Mode duck: its filter, and its countdown (set to start or skip a duck).
    const DSP::BiquadCoefficients& duckFilterCoefficients() const { return dsp.duck.duckFilterCoefficients; }
    const auto& duckFilterState() const { return dsp.duck.duckFilterState; }
    int& duckCountdown() { return dsp.duck.duckCountdown; }

    // Meters: their readings and their ballistics filter.
    const DSP::Meters& meters() const { return dsp.meters; }
    const DSP::BiquadCoefficients& meterFilterCoefficients() const { return dsp.meters.meterFilterCoefficients; }

    // The engine's own values.
    DSP::SmoothedControls& targetValues() { return dsp.targetValues; }
    DSP::SmoothedControls& currentValues() { return dsp.currentValues; }
    // The block just run took the steady path (see runSteadyWetAndOutput).
    bool ranSteady() const { return dsp.controlsAtRest(); }
    double decay() const { return dsp.decay; }
    bool linked() const { return dsp.linked; }
    bool powerOn() const { return dsp.powerOn.load(); }
    int springIndex() const { return dsp.springIndex; }
    int sizeIndex() const { return dsp.sizeIndex; }
    const ModeRouting& routing() const { return dsp.routing; }
    bool monoToStereo() const { return dsp.monoToStereo; }
    double& rateGain() { return dsp.rateGain; }
    int& reloadCountdown() { return dsp.reloadCountdown; }
    bool& initialising() { return dsp.initialising; }
    unsigned int processingFloatMode() const { return dsp.processingFloatMode; }
    // The bank the next preparation reads, instead of the process's.
    void useSprings (const IR::SpringBankFile& springs) { dsp.springs = &springs; }

    // Loads the selected response into the next slot now, as a rested
    // control does, and finishes the load.
    void loadNow()
    {
        dsp.loadSpring();
        dsp.finishLoad();
    }

    // On (the default): long work spread over blocks and denormals flushed.
    // Off: all of a load and of a long tail block done in the block that
    // needs it, and no flushing, as a plain implementation would do; for
    // benchmarks that compare the two in one run. Audio thread, between
    // blocks.
    void setRealtimeSafeguards (bool on)
    {
        dsp.realtimeSafeguards = on;
        dsp.loader.spreadLoads = on;
        dsp.slots.setTailScheduling (on ? fftconvolver::ThreeStageConvolver::TailScheduling::Spread
                                        : fftconvolver::ThreeStageConvolver::TailScheduling::AtOnce);
    }

private:
    ZERVBDsp& dsp;
};

} // namespace VEN
