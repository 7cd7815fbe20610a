// zervb_springanalyse: measures the embedded spring bank and draws its
// spectrograms.
//
//   zervb_springanalyse [--png DIR] [--all-sizes]
//
// For every tank and family it prints, at size "1" (and with --all-sizes at
// every size, size "2" made by a 2x stretch as in the engine): the echo period
// by autocorrelation, T60 by Schroeder decay, the -20 dB upper band edge, the
// wet-to-dry loudness through the chain, and the arrival time of the first
// echo at fractions of fC and the spacing of the echoes there (both must
// rise with frequency), and the level (dB
// against the peak) of the last 10 ms and of the 10 ms before the end fade. With --png it writes
// one spectrogram per tank at size "1" (22050 family) as spring-a.png ... .
#include "Analysis.h"
#include "ChainLevel.h"
#include "Spectrogram.h"
#include "SpringIrs.h"
#include "SpringModel.h"
#include "TankRender.h"
#include "TankTable.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace VEN;
using namespace VEN::SpringGen;

namespace
{
const std::vector<double> ARRIVALFRACTIONS = { 0.1, 0.3, 0.5, 0.7, 0.8, 0.9 };

void printRow (int springIndex, int family, int sizeIndex, const Response& r)
{
    const double ratio = IR::SIZERATIOS[sizeIndex].value();
    const double fC = TANKS[springIndex].springs[0].cutoffHz / ratio;
    std::vector<double> frequencies;
    for (double f : ARRIVALFRACTIONS)
        frequencies.push_back (f * fC);
    const auto arrivals = arrivalSeconds (r, frequencies, 0.02 * fC);
    const double period = echoPeriodSeconds (r, fC / 3.0);
    const auto spacings = echoSpacingSeconds (r, frequencies, 0.02 * fC, 0.6 * period, 3.0 * period);

    // Level of the last 10 ms and of the 10 ms before the end fade, against the peak.
    const auto tenMs = std::size_t (0.01 * r.rate);
    const auto fadeStart = r.count - std::size_t (double (r.count) * ENDFADE);
    const double peak = peakOf (r.samples, r.count);
    const double endDb = 20.0 * std::log10 (rms (r.samples, r.count - tenMs, r.count) / peak + 1e-30);
    const double preFadeDb = 20.0 * std::log10 (rms (r.samples, fadeStart - tenMs, fadeStart) / peak + 1e-30);

    std::printf ("%-9s %5d %4d/%d %8.1f %6.2f %7.0f %7.2f %7.2f %6.0f %6.0f  ", IR::SPRINGNAMES[springIndex], family,
                 IR::SIZERATIOS[sizeIndex].numerator, IR::SIZERATIOS[sizeIndex].denominator,
                 1000.0 * period, t60Seconds (r), bandEdgeHz (r),
                 wetToDryDb (r.samples, r.count, r.rate, springIndex), wetToDryUnweightedDb (r.samples, r.count, r.rate, springIndex), endDb, preFadeDb);
    for (double t : arrivals)
        std::printf (" %5.1f", 1000.0 * t);
    std::printf ("  ");
    for (double t : spacings)
        std::printf (" %5.1f", 1000.0 * t);
    std::printf ("\n");
}
// The tank table with each spring's derived loop.
void printModel()
{
    std::printf ("%-9s %-30s %6s %6s %5s  %6s %6s %5s %4s %7s %7s %7s %7s\n", "tank", "character", "T60 s", "Td ms",
                 "fC Hz", "a", "M", "gain", "K", "rate", "fwd", "return", "g");
    for (int s = 0; s < 6; ++s)
    {
        const TankSpec& tank = TANKS[s];
        for (int i = 0; i < tank.numSprings; ++i)
        {
            const SpringSpec& spring = tank.springs[i];
            const LoopDesign d = designLoop (spring, tank);
            std::printf ("%-9s %-30s %6.2f %6.1f %5.0f  %6.2f %6d %5.2f %4d %7.0f %7zu %7.1f %7.3f\n",
                         i == 0 ? IR::SPRINGNAMES[s] : "", i == 0 ? tank.character : "", tank.t60, spring.echoMs,
                         spring.cutoffHz, spring.dispersion, spring.stages, spring.gain, d.stretch, d.rate,
                         d.forwardDelay, d.returnDelay, d.feedback);
        }
    }
    std::printf ("\n");
}
} // namespace

int main (int argc, char** argv)
{
    std::string pngDirectory;
    bool allSizes = false;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp (argv[i], "--png") == 0 && i + 1 < argc)
            pngDirectory = argv[++i];
        else if (std::strcmp (argv[i], "--all-sizes") == 0)
            allSizes = true;
        else
        {
            std::fprintf (stderr, "usage: zervb_springanalyse [--png DIR] [--all-sizes]\n");
            return 2;
        }
    }

    printModel();
    std::printf ("%-9s %5s %6s %8s %6s %7s %7s %7s %6s %6s   first-echo arrival ms at fC x", "tank", "family", "size",
                 "echo ms", "T60 s", "edge Hz", "LK dB", "pink dB", "end", "fade");
    for (double f : ARRIVALFRACTIONS)
        std::printf (" %5.1f", f);
    std::printf ("   echo spacing ms at the same");
    std::printf ("\n");

    for (int s = 0; s < 6; ++s)
        for (int family : IR::FAMILIES)
        {
            const double rate = IR::familyRate (family);
            for (int z = 0; z < IR::NUMSIZES; ++z)
            {
                if (! allSizes && z != IR::SIZEONE)
                    continue;
                if (z < IR::NUMSTOREDSIZES)
                {
                    const auto ir = IR::springIrOfSpring (s, z, family);
                    printRow (s, family, z, { ir.data, ir.length, rate });
                }
                else
                {
                    const auto one = IR::springIrOfSpring (s, IR::SIZEONE, family);
                    const auto two = stretchTwice (one.data, one.length);
                    printRow (s, family, z, { two.data(), two.size(), rate });
                }
            }
        }

    if (! pngDirectory.empty())
        for (int s = 0; s < 6; ++s)
        {
            const auto ir = IR::springIrOfSpring (s, IR::SIZEONE, 22050);
            const std::string path = pngDirectory + "/spring-" + char ('a' + s) + ".png";
            SpectrogramView view;
            view.title = std::string (IR::SPRINGNAMES[s]) + ", size 1";
            view.subtitle = std::string (TANKS[s].character) + ", 44.1 kHz";
            if (! writeSpectrogramPng (path, { ir.data, ir.length, 44100.0 }, view))
            {
                std::fprintf (stderr, "cannot write %s\n", path.c_str());
                return 1;
            }
            std::printf ("wrote %s\n", path.c_str());
        }
    return 0;
}
