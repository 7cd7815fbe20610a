// zervb-render: runs a sound file (or a built-in phrase) through ZE-RVB.

#include "AudioFiles.h"
#include "DemoSignal.h"
#include "ParameterSettings.h"
#include "RenderOptions.h"
#include "Renderer.h"
#include "ZERVBProcessor.h"

#include <cstdio>
#include <iostream>
#include <unistd.h>

using namespace zervb::cli;

namespace
{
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

        ~ProgressBar()
        {
            if (shown)
                std::fputs ("\n", stderr);
        }

        void update (double fraction)
        {
            if (! active)
                return;

            const int percent = juce::jlimit (0, 100, (int) (fraction * 100.0));
            if (percent == lastPercent)
                return;

            lastPercent = percent;
            shown = true;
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
}

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juceSystems;

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    const auto parsed = parseArguments (args);

    if (parsed.error.isNotEmpty())
        return failWith (parsed.error, 2);

    const auto& options = parsed.options;

    if (options.showHelp)
    {
        std::cout << usageText();
        return 0;
    }

    VEN::ZERVBProcessor processor;

    if (options.showList)
    {
        std::cout << describeParametersAndPrograms (processor);
        return 0;
    }

    LoadedAudio source;

    if (options.inputPath.isEmpty())
    {
        source.sampleRate = demoSampleRate;
        source.samples = makeDemoPhrase (demoSampleRate);
    }
    else
    {
        source = readAudioFile (juce::File::getCurrentWorkingDirectory().getChildFile (options.inputPath));
        if (source.error.isNotEmpty())
            return failWith (source.error);
    }

    const auto outputFile = options.outputPath.isNotEmpty()
                              ? juce::File::getCurrentWorkingDirectory().getChildFile (options.outputPath)
                              : defaultOutputFile (options);

    const bool longRender = source.samples.getNumSamples() > progressAfterSeconds * source.sampleRate;
    ProgressBar bar (longRender && isatty (STDERR_FILENO));

    const auto result = renderThroughProcessor (
        processor, source.samples, source.sampleRate, options,
        [&options] (juce::AudioProcessor& p) { return applyOptions (p, options); },
        [&bar] (double fraction) { bar.update (fraction); });

    if (result.error.isNotEmpty())
        return failWith (result.error);

    if (auto error = writeAudioFile (result.output, source.sampleRate, outputFile, options.bitDepth); error.isNotEmpty())
        return failWith (error);

    std::cerr << "zervb-render: wrote " << outputFile.getFullPathName() << " ("
              << juce::String (result.output.getNumSamples() / source.sampleRate, 2) << " s)" << std::endl;
    return 0;
}
