#include "RenderOptions.h"

namespace zervb::cli
{

namespace
{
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
    return "Usage: zervb-render [options] [INPUT] [-o OUTPUT]\n"
           "\n"
           "Runs a sound file through the ZE-RVB spring reverb, exactly as a host drives the plug-in.\n"
           "Without INPUT it renders a short built-in phrase (plucked notes and a snare hit).\n"
           "INPUT: WAV, AIFF, FLAC or Ogg Vorbis, mono or stereo. The output has the input's sample rate.\n"
           "\n"
           "Options:\n"
           "  -o, --output FILE      where to write (.wav, .aif/.aiff or .flac); default: zervb-demo.wav,\n"
           "                         or INPUT's name with -zervb.wav beside it\n"
           "  --program NAME|INDEX   start from a factory program (see --list)\n"
           "  --set \"NAME=TEXT\"      set a parameter from its display text, e.g. \"Pre Delay=25 ms\",\n"
           "                         \"Spring=Spring C\"; \"NAME=norm:0.25\" sets a normalised value 0 to 1.\n"
           "                         Repeatable; applied after --program, in order.\n"
           "  --block N              host block size in samples (default 512)\n"
           "  --double               process in double precision\n"
           "  --bits 16|24|32        output sample format (32 is floating point; default 24)\n"
           "  --mono                 mono output (a stereo input is mixed down first)\n"
           "  --tail SECONDS         how long to keep rendering after the input ends\n"
           "                         (default: until the reverb has died away)\n"
           "  --list                 list the parameters, their ranges and the programs\n"
           "  -h, --help             show this help\n";
}

ParseResult parseArguments (const juce::StringArray& args)
{
    ParseResult result;
    auto& o = result.options;

    auto fail = [&] (const juce::String& message) {
        result.error = message;
        return result;
    };

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];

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
            o.tailSeconds = seconds;
        }
        else if (arg.startsWith ("-") && arg != "-")
        {
            return fail ("unknown option " + arg + " (see --help)");
        }
        else if (o.inputPath.isEmpty())
        {
            o.inputPath = arg;
        }
        else
        {
            return fail ("only one input file can be given (found " + o.inputPath + " and " + arg + ")");
        }
    }

    return result;
}

juce::File defaultOutputFile (const RenderOptions& options)
{
    if (options.inputPath.isEmpty())
        return juce::File::getCurrentWorkingDirectory().getChildFile ("zervb-demo.wav");

    const auto input = juce::File::getCurrentWorkingDirectory().getChildFile (options.inputPath);
    return input.getSiblingFile (input.getFileNameWithoutExtension() + "-zervb.wav");
}

} // namespace zervb::cli
