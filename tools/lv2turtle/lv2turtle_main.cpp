// Rewrites the Turtle JUCE's LV2 helper wrote for the plug-in, in place,
// right after it was written (see ChoiceParameters.h for what and why).
//   zervb_lv2turtle BUNDLE/dsp.ttl

#include "ChoiceParameters.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: zervb_lv2turtle FILE.ttl\n";
        return 2;
    }

    const std::string path = argv[1];
    std::ifstream in (path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();

    if (! in)
    {
        std::cerr << "zervb_lv2turtle: cannot read " << path << "\n";
        return 1;
    }

    std::string placed;

    try
    {
        placed = zervb::lv2turtle::placeChoiceScalePoints (text.str());
    }
    catch (const std::exception& e)
    {
        std::cerr << "zervb_lv2turtle: " << path << ": " << e.what() << "\n";
        return 1;
    }

    // Written beside the original and renamed over it, so a failed write
    // never leaves a half file in the bundle.
    const auto temporary = path + ".placing";
    {
        std::ofstream out (temporary, std::ios::binary | std::ios::trunc);
        out << placed;

        if (! out.flush())
        {
            std::cerr << "zervb_lv2turtle: cannot write " << temporary << "\n";
            return 1;
        }
    }

    if (std::rename (temporary.c_str(), path.c_str()) != 0)
    {
        std::cerr << "zervb_lv2turtle: cannot replace " << path << "\n";
        std::remove (temporary.c_str());
        return 1;
    }

    return 0;
}
