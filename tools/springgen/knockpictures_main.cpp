// zervb_knockpictures: a knock on each tank, through the reverb as a host
// plays it (48 kHz, every control at its default but Mix at 100 %), drawn
// as a spectrogram.
//
//   zervb_knockpictures DIR
//
// Writes knock-a.png ... knock-f.png into DIR and prints each knock's peak
// and decay time.
#include "Analysis.h"
#include "Spectrogram.h"
#include "SpringIrs.h"
#include "ZERVBDsp.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

using namespace VEN;
using namespace VEN::SpringGen;

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 64;

// `seconds` of the left output, the knock pressed before the first block.
std::vector<float> knockOn (int spring, double seconds)
{
    ZERVBDsp dsp (nullptr);
    dsp.prepareToPlay (rate, block, 2, 2);
    dsp.parameterChanged (paramSpring, (float) spring);
    dsp.parameterChanged (paramMix, 1.0f);

    std::vector<float> left (block), right (block), out;
    float* channels[2] = { left.data(), right.data() };
    const auto play = [&] (double length, bool keep) {
        for (int done = 0; done < (int) (length * rate); done += block)
        {
            std::fill (left.begin(), left.end(), 0.0f);
            std::fill (right.begin(), right.end(), 0.0f);
            dsp.processFloat (block, channels, channels);
            if (keep)
                out.insert (out.end(), left.begin(), left.end());
        }
    };

    // The changed spring loads once the control has rested, then fades in.
    play (3.0, false);
    dsp.pressed (paramKnock);
    play (seconds, true);
    return out;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: zervb_knockpictures DIR\n");
        return 2;
    }

    for (int s = 0; s < 6; ++s)
    {
        const auto knock = knockOn (s, 4.0);
        const Response r { knock.data(), knock.size(), rate };
        const std::string path = std::string (argv[1]) + "/knock-" + char ('a' + s) + ".png";
        SpectrogramView view;
        view.title = std::string ("A knock on ") + IR::SPRINGNAMES[s];
        view.subtitle = "Mix 100 %, 48 kHz";
        if (! writeSpectrogramPng (path, r, view))
        {
            std::fprintf (stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf ("wrote %s: peak %.1f dBFS, T60 %.2f s\n", path.c_str(), 20.0 * std::log10 (peakOf (knock.data(), knock.size())),
                     t60Seconds (r));
    }
    return 0;
}
