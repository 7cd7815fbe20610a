// Writes the LV2 bundle's Turtle beside the plug-in's library:
//   zervb_lv2turtle BUNDLE_FOLDER LIBRARY_FILE_NAME URI MINOR MICRO

#include "BundleTurtle.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

int main (int argc, char** argv)
{
    if (argc != 6)
    {
        std::cerr << "usage: zervb_lv2turtle BUNDLE_FOLDER LIBRARY_FILE_NAME URI MINOR MICRO\n";
        return 2;
    }

    const std::string folder = argv[1];
    VEN::lv2turtle::Bundle bundle { argv[3], argv[2], std::stoi (argv[4]), std::stoi (argv[5]) };

    for (const auto& [name, text] : VEN::lv2turtle::bundleTurtle (bundle))
    {
        // Written beside and renamed over the old file, so that a failed
        // write never leaves a half file in the bundle.
        const auto path = folder + "/" + name;
        const auto temporary = path + ".writing";
        {
            std::ofstream out (temporary, std::ios::binary | std::ios::trunc);
            out << text;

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
    }

    return 0;
}
