/*
 * Turns the command-line words into a RenderOptions in one left-to-right pass, then rejects
 * combinations that cannot go together. It also gives the usage text and the default output file.
 * An option that takes a value consumes the next word, so that value is never read again as an
 * option or an input. Words that are not options, including a lone "-", become input paths. The
 * first error stops parsing and is returned in ParseResult::error, next to whatever options were
 * filled in so far.
 */
#include "RenderOptions.h"

#include "AudioFiles.h"
#include "RenderUsage.h"

namespace VEN::cli
{

namespace
{
    // Accepts only unsigned decimal digits, with optional whitespace around them, so signs,
    // decimals and "1e3" fail. It allows at most nine digits, so any accepted text (up to
    // 999999999) fits an int. result is written only on success.
    bool parseWholeNumber (const juce::String& text, int& result)
    {
        const auto trimmed = text.trim();
        if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789"))
            return false;
        if (trimmed.length() > 9)
            return false;
        result = trimmed.getIntValue();
        return true;
    }

    // Only digits and dots are allowed, so negative values and exponents fail and 0 is the implied
    // lower bound. Text whose parsed value is not finite is rejected by the isfinite check.
    bool parseSeconds (const juce::String& text, double& result)
    {
        const auto trimmed = text.trim();
        if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789."))
            return false;
        result = trimmed.getDoubleValue();
        return std::isfinite (result);
    }
}

juce::String usageText()
{
    return usage::helpText;
}

ParseResult parseArguments (const juce::StringArray& args)
{
    ParseResult result;
    auto& o = result.options;

    // Returns a copy of the partly filled result with the message set, so every failure leaves
    // parseArguments at once.
    auto fail = [&] (const juce::String& message) {
        result.error = message;
        return result;
    };

    // A repeated single-value option keeps its last value, while --set and --knock accumulate in
    // the order given.
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];

        // Advances i past the value so the loop does not read it as an option. A value that starts
        // with '-' is taken as given, so "-o -x" names the file "-x".
        auto needValue = [&] (juce::String& value) {
            if (i + 1 >= args.size())
                return false;
            value = args[++i];
            return true;
        };

        juce::String value;

        if (arg == "-h" || arg == "--help")
        {
            o.showHelp = true;
        }
        else if (arg == "--list")
        {
            o.showList = true;
        }
        else if (arg == "--version")
        {
            o.showVersion = true;
        }
        else if (arg == "--complete")
        {
            if (! needValue (value))
                return fail ("--complete needs an option");
            o.completeValuesOf = value;
        }
        else if (arg == "--double")
        {
            o.doublePrecision = true;
        }
        else if (arg == "--mono")
        {
            o.monoOutput = true;
        }
        else if (arg == "-o" || arg == "--output")
        {
            if (! needValue (value) || value.isEmpty())
                return fail (arg + " needs a file name");
            o.outputPath = value;
        }
        else if (arg == "-d" || arg == "--output-dir")
        {
            if (! needValue (value) || value.isEmpty())
                return fail (arg + " needs a folder");
            o.outputFolder = value;
        }
        else if (arg == "--ir")
        {
            if (! needValue (value) || value.isEmpty())
                return fail ("--ir needs a file name");
            o.impulseResponsePath = value;
        }
        else if (arg == "--rate")
        {
            int rate = 0;
            // Both bounds are inclusive, and the whole number is stored in the optional as a
            // double.
            if (! needValue (value) || ! parseWholeNumber (value, rate) || rate < minSampleRate || rate > maxSampleRate)
                return fail ("--rate needs a sample rate in Hz from " + juce::String (minSampleRate) + " to "
                             + juce::String (maxSampleRate));
            o.impulseSampleRate = rate;
        }
        else if (arg == "--program")
        {
            if (! needValue (value) || value.trim().isEmpty())
                return fail ("--program needs a program name or index");
            o.program = value.trim();
        }
        else if (arg == "--set")
        {
            if (! needValue (value) || ! value.containsChar ('='))
                return fail ("--set needs \"NAME=VALUE\", for example --set \"Pre Delay=25 ms\"");

            // The split is at the first '=', so the value may itself contain '='. For example,
            // "Mix = norm: 0.25" gives name "Mix", value "0.25" and normalised true; the prefix is
            // matched in any case.
            RenderOptions::Setting setting;
            setting.name = value.upToFirstOccurrenceOf ("=", false, false).trim();
            setting.value = value.fromFirstOccurrenceOf ("=", false, false).trim();

            if (setting.value.startsWithIgnoreCase ("norm:"))
            {
                setting.normalised = true;
                setting.value = setting.value.substring (5).trim();
            }

            if (setting.name.isEmpty() || setting.value.isEmpty())
                return fail ("--set needs \"NAME=VALUE\", for example --set \"Pre Delay=25 ms\"");

            o.settings.add (setting);
        }
        else if (arg == "--block")
        {
            if (! needValue (value) || ! parseWholeNumber (value, o.blockSize) || o.blockSize < 1 || o.blockSize > 65536)
                return fail ("--block needs a whole number of samples from 1 to 65536");
        }
        else if (arg == "--bits")
        {
            if (! needValue (value) || ! parseWholeNumber (value, o.bitDepth)
                || (o.bitDepth != 16 && o.bitDepth != 24 && o.bitDepth != 32))
                return fail ("--bits needs 16, 24 or 32");
        }
        else if (arg == "--tail")
        {
            double seconds = 0.0;
            if (! needValue (value) || ! parseSeconds (value, seconds) || seconds > 3600.0)
                return fail ("--tail needs a number of seconds from 0 to 3600");
            // Giving --tail, even as 0, sets the optional, which makes the renderer use a fixed
            // tail length instead of stopping on silence.
            o.tailSeconds = seconds;
        }
        else if (arg == "--knock")
        {
            double seconds = 0.0;
            if (! needValue (value) || ! parseSeconds (value, seconds) || seconds > 3600.0)
                return fail ("--knock needs a time of the output in seconds from 0 to 3600");
            // Times are kept in the order given, duplicates included; the renderer converts them
            // to samples and sorts them.
            o.knockSeconds.add (seconds);
        }
        else if (arg.startsWith ("-") && arg != "-")
        {
            return fail ("unknown option " + arg + " (see --help)");
        }
        else
        {
            o.inputPaths.add (arg);
        }
    }

    // Help, list, version and completion requests return before the checks below, so they succeed
    // even alongside options that would otherwise conflict.
    if (o.showHelp || o.showList || o.showVersion || o.completeValuesOf.isNotEmpty())
        return result;

    if (o.impulseResponsePath.isNotEmpty())
    {
        if (! o.inputPaths.isEmpty() || o.outputPath.isNotEmpty() || o.isBatch())
            return fail ("--ir renders an impulse, not a file: leave out INPUT, -o and -d");
        if (! o.knockSeconds.isEmpty())
            return fail ("--ir renders the response to an impulse; a knock would be heard in it: leave out --knock");
    }
    else if (o.impulseSampleRate.has_value())
    {
        return fail ("--rate sets the rate of --ir only; a render keeps its input's rate");
    }

    // isBatch is true exactly when -d gave a folder.
    if (o.isBatch())
    {
        if (o.inputPaths.isEmpty())
            return fail ("-d needs at least one input file");
        if (o.outputPath.isNotEmpty())
            return fail ("-o names one output; with -d the outputs are named after the inputs");
    }
    else if (o.inputPaths.size() > 1)
    {
        // Names only the first two inputs found.
        return fail ("only one input file can be given without -d OUTDIR (found " + o.inputPaths[0] + " and "
                     + o.inputPaths[1] + ")");
    }

    return result;
}

juce::File defaultOutputFile (const RenderOptions& options)
{
    // With no input the demo phrase is rendered, and its file is written to the current directory,
    // named for a knock when --knock was given.
    if (options.inputPaths.isEmpty())
        return juce::File::getCurrentWorkingDirectory().getChildFile (options.knockSeconds.isEmpty() ? "zervb-demo.wav"
                                                                                                     : "zervb-knock.wav");

    // A relative input path is resolved against the current directory, and the output goes beside
    // it: "takes/gtr.flac" becomes "takes/gtr-zervb.wav", always with the .wav extension.
    const auto input = juce::File::getCurrentWorkingDirectory().getChildFile (options.inputPaths[0]);
    return input.getSiblingFile (input.getFileNameWithoutExtension() + "-zervb.wav");
}

} // namespace VEN::cli
