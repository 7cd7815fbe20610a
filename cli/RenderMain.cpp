// zervb-render: runs sound files (or a built-in phrase) through ZE-RVB.

#include "BatchRender.h"
#include "DemoSignal.h"
#include "FileRender.h"
#include "ParameterSettings.h"
#include "ZERVBProcessor.h"

#include <cstdio>
#include <iostream>
#include <unistd.h>

using namespace VEN::cli;

namespace
{
// Prefixes the program name, flushes with endl and returns the exit code: 1 by default, 2 where
// the arguments or names cannot be used.
int failWith (const juce::String& message, int code = 1)
{
    std::cerr << "zervb-render: " << message << std::endl;
    return code;
}

// A bar on stderr for renders long enough to wait for, only on a terminal.
class ProgressBar
{
public:
    explicit ProgressBar (bool enabled) : active (enabled) {}

    // Ends the bar's line, so later messages start on a fresh line.
    ~ProgressBar()
    {
        if (shown)
            std::fputs ("\n", stderr);
    }

    void update (double fraction)
    {
        if (! active)
            return;

        // Only whole-percent changes redraw, and the carriage return draws the new bar over the
        // previous one.
        const int percent = juce::jlimit (0, 100, (int) (fraction * 100.0));
        if (percent == lastPercent)
            return;

        lastPercent = percent;
        shown = true;
        // With a width of 40, 50% fills 20 cells with # and pads the other 20 with spaces, so the
        // bar keeps its length.
        const int filled = percent * width / 100;
        std::fprintf (stderr, "\r[%s%s] %3d%%", juce::String::repeatedString ("#", filled).toRawUTF8(),
                      juce::String::repeatedString (" ", width - filled).toRawUTF8(), percent);
        std::fflush (stderr);
    }

private:
    static constexpr int width = 40;
    bool active;
    bool shown = false;
    int lastPercent = -1;
};

// Renders longer than this get a progress bar.
constexpr double progressAfterSeconds = 5.0;

// Relative paths are resolved against the directory the program was started in.
juce::File fromWorkingDirectory (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

// Success prints the path and length, then each warning on its own line, and returns exit code 0.
int reportWritten (const juce::File& file, const FileResult& result)
{
    if (result.error.isNotEmpty())
        return failWith (result.error);

    std::cerr << "zervb-render: wrote " << file.getFullPathName() << " (" << juce::String (result.seconds, 2) << " s)"
              << std::endl;

    for (const auto& warning : result.warnings)
        std::cerr << "zervb-render: warning: " << warning << std::endl;

    return 0;
}

int renderOne (const RenderOptions& options)
{
    const auto outputFile = options.outputPath.isNotEmpty() ? fromWorkingDirectory (options.outputPath)
                                                            : defaultOutputFile (options);
    LoadedAudio source;

    if (options.inputPaths.isEmpty())
    {
        // Knocks alone are the tank's own sound; otherwise the demo phrase.
        source.sampleRate = demoSampleRate;
        // With knock times given, a zero-length stereo buffer lets the knocks alone sound the
        // tank.
        source.samples = options.knockSeconds.isEmpty() ? makeDemoPhrase (demoSampleRate) : juce::AudioBuffer<float> (2, 0);
    }
    else
    {
        // A single render uses only the first input path.
        const auto inputFile = fromWorkingDirectory (options.inputPaths[0]);

        // Checked before the input is read, with exit code 2, so no render can overwrite its own
        // input.
        if (sameFile (inputFile, outputFile))
            return failWith ("the output would replace the input " + options.inputPaths[0] + "; choose another -o name", 2);

        source = readAudioFile (inputFile);
        if (source.error.isNotEmpty())
            return failWith (source.error);
    }

    if (auto error = checkOutputFile (outputFile, options.bitDepth); error.isNotEmpty())
        return failWith (error);

    // At 48000 Hz, a source longer than 240000 samples counts as long.
    const bool longRender = source.samples.getNumSamples() > progressAfterSeconds * source.sampleRate;
    // The bar appears only when stderr is a terminal, so redirected output gets no carriage
    // returns.
    ProgressBar bar (longRender && isatty (STDERR_FILENO));

    const auto result = renderToFile (source, outputFile, options, [&bar] (double fraction) { bar.update (fraction); });
    return reportWritten (outputFile, result);
}

int renderAll (const RenderOptions& options)
{
    const auto folder = fromWorkingDirectory (options.outputFolder);
    const auto plan = planBatch (options.inputPaths, folder, juce::File::getCurrentWorkingDirectory());

    if (plan.error.isNotEmpty())
        return failWith (plan.error, 2);

    // Settings that one file cannot take, none can: say so once, before any work.
    {
        // A throwaway processor tries the options once; any error stops the batch before the
        // folder is created or any file is read.
        VEN::ZERVBProcessor probe;
        if (auto error = applyOptions (probe, options); error.isNotEmpty())
            return failWith (error);
    }

    if (! folder.isDirectory() && ! folder.createDirectory())
        return failWith ("cannot create the folder " + folder.getFullPathName());

    // Any number of failed files above zero becomes exit code 1.
    return renderBatch (plan.jobs, options, isatty (STDERR_FILENO)) == 0 ? 0 : 1;
}
}

int main (int argc, char* argv[])
{
    // Sets up JUCE's systems for the program's lifetime, before any processor is built.
    juce::ScopedJuceInitialiser_GUI juceSystems;

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    const auto parsed = parseArguments (args);

    if (parsed.error.isNotEmpty())
        return failWith (parsed.error, 2);

    const auto& options = parsed.options;

    // Help is checked first, then completion, version and list; each prints to stdout and exits
    // with 0 before any render starts.
    if (options.showHelp)
    {
        std::cout << usageText();
        return 0;
    }

    if (options.completeValuesOf.isNotEmpty())
    {
        VEN::ZERVBProcessor processor;
        std::cout << completionsFor (processor, options.completeValuesOf);
        return 0;
    }

    if (options.showVersion)
    {
        std::cout << "zervb-render " << ZERVB_VERSION << std::endl;
        return 0;
    }

    if (options.showList)
    {
        VEN::ZERVBProcessor processor;
        std::cout << describeParametersAndPrograms (processor);
        return 0;
    }

    if (options.impulseResponsePath.isNotEmpty())
    {
        const auto file = fromWorkingDirectory (options.impulseResponsePath);
        // An impulse-response request renders only the response, even when input files were also
        // given.
        return reportWritten (file, writeImpulseResponse (file, options));
    }

    return options.isBatch() ? renderAll (options) : renderOne (options);
}
