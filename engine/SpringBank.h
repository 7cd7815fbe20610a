#pragma once

#include "BankEntry.h"
#include "BankLayout.h"
#include "IrResampler.h"
#include "ResponseResampler.h"
#include "SharedResponses.h"
#include "SpringBankFile.h"

#include <array>
#include <cstddef>
#include <memory>

namespace VEN
{
class ZERVBDspProbe;
} // namespace VEN

namespace VEN::DSP
{

// The spring responses at the engine's rate: the stored sizes read where
// they are mapped, size "2" from the process's stretched set, and at other
// rates than 44.1 and 48 kHz each entry resampled from its family's response
// when a load first reads it.
class SpringBank
{
public:
    // Preparing thread, as are referToStretched, resampleAt, clear and
    // longest: the stored sizes of `family` in `springs`; until
    // referToStretched, size "2" holds only its length (twice size "1"'s).
    void fill (const IR::SpringBankFile& springs, int family);
    void referToStretched (const std::shared_ptr<const ResponseSet>& stretched, bool resampled);
    // Entries are read resampled from here on; the bank only learns their
    // lengths at the new rate.
    void resampleAt (int interpolation, int decimation);
    void clear();

    const BankEntry& operator[] (std::size_t index) const { return bank[index]; }
    const BankEntry& entry (int spring, int size) const;
    static constexpr std::size_t size() { return numBankEntries; }
    auto begin() const { return bank.begin(); }
    auto end() const { return bank.end(); }

    // Audio thread (and the preparing thread): samples [begin, end) of an
    // entry at the engine's rate, into into[begin ..].
    void read (const BankEntry& entry, std::size_t begin, std::size_t end, float* into) const;
    // Multiply-adds per sample that reading an entry costs beyond a copy.
    std::size_t readTermsPerSample (const BankEntry& entry) const;

    // The longest entry since construction (convolvers are sized for it).
    std::size_t longest();

private:
    // Tests and benchmarks look inside through this (ZERVBDspProbe.h).
    friend class VEN::ZERVBDspProbe;

    std::array<BankEntry, numBankEntries> bank;
    std::size_t maxIrLength = 0; // never shrinks
    int decimationFactor = 1;
    int interpolationFactor = 1;
    InterpolatorTaps interpolatorTaps {};
    double decimatorTaps[resamplerMaxDecimatorTaps] {};
    ResponseResampler resampler;
};

} // namespace VEN::DSP
