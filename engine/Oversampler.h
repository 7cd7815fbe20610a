#pragma once

#include <vector>

namespace VEN
{
class ZERVBDspProbe;
} // namespace VEN

namespace VEN::DSP
{

// One channel at four times its rate and back, for a nonlinearity that
// would otherwise fold its harmonics back into the audio: two halvings, each
// a linear-phase windowed-sinc FIR run polyphase. The outer one (rate to
// twice the rate) is the sharp one: flat to 20/24 of the Nyquist frequency
// (20 kHz at 48 kHz) and at least 90 dB down from the Nyquist frequency on,
// so that harmonics made above it do not come back on the way down. The
// inner one (twice to four times) is a short half-band: on the way down it
// only has to keep out what would fold into the audio band (from 3/8 of the
// four-times rate up); what folds between that band and twice the rate's
// Nyquist frequency, the outer filter takes out after it.
// Up then down is a pure delay of `latency` samples below 20/24 of Nyquist.
class Oversampler
{
public:
    static constexpr int factor = 4;

    // Half the length of each filter, in taps at its higher rate: the outer
    // one is the Kaiser length for 90 dB over a transition of 1/24 of twice
    // the rate; the half-band's is even, so that the whole delay is a whole
    // number of samples.
    static constexpr int outerHalfLength = 69;
    static constexpr int innerHalfLength = 12;
    // Up then down, in samples at the base rate.
    static constexpr int latency = outerHalfLength + innerHalfLength / 2;

    // Preparing thread: filters designed, memory for blocks of up to `maxBlockSize`.
    void prepare (int maxBlockSize);
    // Preparing thread, or the audio thread between blocks: the filters' memory cleared.
    void reset();

    // Audio thread: `numSamples` (at most the prepared block size) at the
    // base rate, to factor * numSamples at four times the rate. The result
    // lives in the oversampler until the next call of up, and may be
    // changed in place before it is handed to down.
    float* up (const float* input, int numSamples);
    // Audio thread: factor * numSamples at four times the rate (usually
    // what up returned) back to `numSamples` at the base rate.
    void down (const float* input, float* output, int numSamples);

    // The taps of one phase of a polyphase filter: out[i] is the sum of
    // coefficient[t] * in[i + firstOffset + t].
    struct Phase
    {
        std::vector<float> coefficient;
        int firstOffset = 0;
    };

private:
    // Tests and benchmarks look inside through this (ZERVBDspProbe.h).
    friend class VEN::ZERVBDspProbe;

    // A filter's two phases, as interpolation and decimation use them.
    struct Halving
    {
        Phase upEven, upOdd;     // the higher rate's even and odd samples from the lower rate
        Phase downEven, downOdd; // the lower rate from the higher rate's even and odd samples
        int halfLength = 0;
    };

    static Halving designHalving (int halfLength, double cutoff, double attenuationDb, bool halfBand);
    // The block after the history in `history` up to twice its rate.
    static void upHalving (const Halving& filter, std::vector<float>& history, float* output, float* evenScratch,
                           float* oddScratch, int numSamples);
    static void downHalving (const Halving& filter, std::vector<float>& evenHistory, std::vector<float>& oddHistory,
                             const float* input, float* output, int numSamples);

    Halving outer, inner;
    int maxBlock = 0;

    // Each filter's input: its history (halfLength samples) followed by the
    // block. Going down, the higher rate's even and odd samples apart.
    std::vector<float> outerUpInput, innerUpInput;
    std::vector<float> innerDownEven, innerDownOdd, outerDownEven, outerDownOdd;
    std::vector<float> fourTimes, twoTimes, evenScratch, oddScratch;
};

} // namespace VEN::DSP
