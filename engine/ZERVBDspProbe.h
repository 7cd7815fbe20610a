#pragma once

#include "ZERVBDsp.h"

namespace VEN
{

// What tests and benchmarks see inside an engine: its units and the few
// values no unit holds, so that they can observe (and, to set up a case,
// change) the engine exactly. The processor and the editor see only BaseDsp.
class ZERVBDspProbe
{
public:
    explicit ZERVBDspProbe (ZERVBDsp& engine) : dsp (engine) {}

    DSP::InputStage& inputStage() { return dsp.inputStage; }
    DSP::SpringBank& bank() { return dsp.bank; }
    DSP::SpringSlots& slots() { return dsp.slots; }
    DSP::SpringLoader& loader() { return dsp.loader; }
    DSP::WetChain& wetChain() { return dsp.wetChain; }
    DSP::ModeDuck& duck() { return dsp.duck; }
    DSP::Meters& meters() { return dsp.meters; }

    DSP::SmoothedControls& targetValues() { return dsp.targetValues; }
    DSP::SmoothedControls& currentValues() { return dsp.currentValues; }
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

private:
    ZERVBDsp& dsp;
};

} // namespace VEN
