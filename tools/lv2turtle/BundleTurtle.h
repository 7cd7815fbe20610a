#pragma once

#include <map>
#include <string>

namespace VEN::lv2turtle
{

struct Bundle
{
    std::string uri;      // the plug-in's
    std::string binary;   // the library's file name inside the bundle
    int minorVersion = 0; // LV2 versions have no major: the URI holds it
    int microVersion = 0;
};

// The bundle's Turtle files by name: manifest.ttl (what hosts read first),
// dsp.ttl (the plug-in and its ports), ui.ttl (the panel) and presets.ttl
// (the factory programs as port values).
std::map<std::string, std::string> bundleTurtle (const Bundle& bundle);

} // namespace VEN::lv2turtle
