#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace VEN::cli
{

// What the command line asks for. Parameter settings stay as texts here; they
// are checked against the real processor's parameters when it exists.
struct RenderOptions
{
    struct Setting
    {
        juce::String name;
        juce::String value;
        bool normalised = false; // "NAME=norm:0.25"
    };

    juce::StringArray inputPaths; // empty: render the built-in demo phrase
    juce::String outputPath;
    juce::String outputFolder;        // -d: one output per input, named after it
    juce::String impulseResponsePath; // --ir: the settings' response instead of a render
    std::optional<double> impulseSampleRate;
    juce::String program; // name or index; empty: the defaults
    juce::Array<Setting> settings;
    int blockSize = 512;
    int bitDepth = 24;
    bool doublePrecision = false;
    bool monoOutput = false;
    std::optional<double> tailSeconds; // empty: until the reverb has died away
    juce::Array<double> knockSeconds;  // --knock: times of the output the tank is knocked at
    bool showList = false;
    bool showHelp = false;
    bool showVersion = false;
    // --complete OPTION: the values OPTION takes, for the shell's completion
    // (not in --help).
    juce::String completeValuesOf;

    bool isBatch() const { return outputFolder.isNotEmpty(); }
};

struct ParseResult
{
    RenderOptions options;
    juce::String error; // empty on success
};

ParseResult parseArguments (const juce::StringArray& args);

juce::String usageText();

// Where the result goes when no -o is given.
juce::File defaultOutputFile (const RenderOptions& options);

} // namespace VEN::cli
