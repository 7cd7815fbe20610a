#include "AudioFiles.h"
#include "RenderOptions.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

namespace
{

struct Run
{
    int exitCode = -1;
    juce::String output;
};

Run runRenderer (const juce::StringArray& args, const juce::File& workingDirectory)
{
    juce::StringArray command { ZERVB_RENDER };
    command.addArray (args);

    // ChildProcess runs in our own working directory; relative paths in the
    // cases are made absolute against the test's scratch folder instead.
    const auto previous = juce::File::getCurrentWorkingDirectory();
    workingDirectory.setAsCurrentWorkingDirectory();

    Run run;
    juce::ChildProcess process;
    if (process.start (command))
    {
        run.output = process.readAllProcessOutput();
        process.waitForProcessToFinish (120000);
        run.exitCode = (int) process.getExitCode();
    }

    previous.setAsCurrentWorkingDirectory();
    return run;
}

class Renderer : public testing::Test
{
protected:
    void SetUp() override
    {
        scratch = juce::File::createTempFile ("zervb-render-test");
        ASSERT_TRUE (scratch.createDirectory());
    }

    void TearDown() override { scratch.deleteRecursively(); }

    juce::File writeTone (const juce::String& name, int channels, double sampleRate, double seconds)
    {
        juce::AudioBuffer<float> tone (channels, (int) (seconds * sampleRate));
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < tone.getNumSamples(); ++i)
                tone.setSample (ch, i, 0.3f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * (ch + 1) * i / sampleRate));

        const auto file = scratch.getChildFile (name);
        EXPECT_EQ (zervb::cli::writeAudioFile (tone, sampleRate, file, 24), "");
        return file;
    }

    juce::StringArray filesInScratch() const
    {
        juce::StringArray names;
        for (const auto& f : scratch.findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no))
            names.add (f.getFileName());
        names.sort (false);
        return names;
    }

    juce::File scratch;
};

struct BadCase
{
    const char* what;
    std::vector<const char*> args;
    const char* message; // part of the one line on stderr
    int exitCode;
};

// Every bad input gets one clear line, a non-zero exit and no output file:
// neither the result nor a temporary file is left behind.
TEST_F (Renderer, BadInputFailsCleanlyWithoutLeavingAFile)
{
    writeTone ("tone.wav", 1, 48000.0, 0.2);
    scratch.getChildFile ("notes.wav").replaceWithText ("this is not audio\n");

    const std::vector<BadCase> cases {
        { "missing input", { "missing.wav", "-o", "out.wav" }, "no such file", 1 },
        { "not audio", { "notes.wav", "-o", "out.wav" }, "is not an audio file", 1 },
        { "unknown program", { "tone.wav", "--program", "Cathedral", "-o", "out.wav" }, "unknown program", 1 },
        { "program index out of range", { "tone.wav", "--program", "8", "-o", "out.wav" }, "unknown program", 1 },
        { "unknown parameter", { "tone.wav", "--set", "Wobble=3", "-o", "out.wav" }, "unknown parameter", 1 },
        { "unparsable value", { "tone.wav", "--set", "Pre Delay=soon", "-o", "out.wav" }, "cannot read a value", 1 },
        { "unknown choice", { "tone.wav", "--set", "Spring=Spring Z", "-o", "out.wav" }, "is not a choice", 1 },
        { "normalised out of range", { "tone.wav", "--set", "Mix=norm:1.5", "-o", "out.wav" }, "between 0 and 1", 1 },
        { "folder missing", { "tone.wav", "-o", "no/such/folder/out.wav" }, "folder does not exist", 1 },
        { "unwritable place", { "tone.wav", "-o", "/proc/zervb-out.wav" }, "cannot write", 1 },
        { "unknown format", { "tone.wav", "-o", "out.mp3" }, "cannot write", 1 },
        { "flac cannot float", { "tone.wav", "--bits", "32", "-o", "out.flac" }, "cannot hold", 1 },
        { "unknown option", { "tone.wav", "--reverb-forever" }, "unknown option", 2 },
        { "bad block size", { "tone.wav", "--block", "0" }, "--block", 2 },
        { "bad bit depth", { "tone.wav", "--bits", "12" }, "--bits", 2 },
        { "bad tail", { "tone.wav", "--tail", "long" }, "--tail", 2 },
        { "two inputs", { "tone.wav", "tone.wav" }, "only one input", 2 },
        { "set without value", { "tone.wav", "--set", "Mix" }, "NAME=VALUE", 2 },
    };

    const auto before = filesInScratch();

    for (const auto& c : cases)
    {
        juce::StringArray args;
        for (const char* a : c.args)
            args.add (a);

        const auto run = runRenderer (args, scratch);
        EXPECT_EQ (run.exitCode, c.exitCode) << c.what << ": " << run.output;
        EXPECT_TRUE (run.output.contains (c.message)) << c.what << ": " << run.output;
        EXPECT_TRUE (run.output.startsWith ("zervb-render: ")) << c.what;
        EXPECT_EQ (run.output.trimEnd().indexOfChar ('\n'), -1) << c.what << ": more than one line";
        EXPECT_EQ (filesInScratch(), before) << c.what;
    }
}

TEST_F (Renderer, AFailedRenderLeavesAnExistingOutputAlone)
{
    writeTone ("tone.wav", 1, 48000.0, 0.2);
    const auto existing = scratch.getChildFile ("out.wav");
    existing.replaceWithText ("precious");

    const auto run = runRenderer ({ "tone.wav", "--set", "Wobble=1", "-o", "out.wav" }, scratch);
    EXPECT_NE (run.exitCode, 0);
    EXPECT_EQ (existing.loadFileAsString(), "precious");
}

struct GoodCase
{
    const char* what;
    int inputChannels;
    double sampleRate;
    std::vector<const char*> extra;
    int outputChannels;
    int bits;
};

TEST_F (Renderer, WritesTheRequestedFormatAtTheInputsRate)
{
    const std::vector<GoodCase> cases {
        { "mono in, stereo out", 1, 48000.0, {}, 2, 24 },
        { "stereo at 44.1 kHz, program and settings", 2, 44100.0,
          { "--program", "surf and turf", "--set", "Pre Delay=25 ms", "--set", "Mode=Mono", "--set", "Mix=norm:0.8" }, 2, 24 },
        { "mono output, 16 bit", 2, 48000.0, { "--mono", "--bits", "16" }, 1, 16 },
        { "double precision, float samples", 1, 48000.0, { "--double", "--bits", "32", "--block", "100" }, 2, 32 },
    };

    for (const auto& c : cases)
    {
        writeTone ("in.wav", c.inputChannels, c.sampleRate, 0.3);
        juce::StringArray args { "in.wav", "--tail", "0.5", "-o", "result.wav" };
        for (const char* a : c.extra)
            args.add (a);

        const auto run = runRenderer (args, scratch);
        ASSERT_EQ (run.exitCode, 0) << c.what << ": " << run.output;

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (
            wav.createReaderFor (scratch.getChildFile ("result.wav").createInputStream().release(), true));
        ASSERT_NE (reader, nullptr) << c.what;
        EXPECT_EQ ((int) reader->numChannels, c.outputChannels) << c.what;
        EXPECT_EQ (reader->sampleRate, c.sampleRate) << c.what;
        EXPECT_EQ ((int) reader->bitsPerSample, c.bits) << c.what;
        EXPECT_EQ (reader->lengthInSamples, (juce::int64) (0.3 * c.sampleRate) + (juce::int64) std::ceil (0.5 * c.sampleRate)) << c.what;

        juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
        EXPECT_GT (audio.getMagnitude (0, audio.getNumSamples()), 0.01f) << c.what;

        scratch.getChildFile ("result.wav").deleteFile();
    }
}

TEST_F (Renderer, WithoutInputRendersTheDemoPhraseUntilTheReverbDiesAway)
{
    const auto run = runRenderer ({}, scratch);
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const auto demo = scratch.getChildFile ("zervb-demo.wav");
    ASSERT_TRUE (demo.existsAsFile());
    const auto loaded = zervb::cli::readAudioFile (demo);
    ASSERT_EQ (loaded.error, "");
    EXPECT_EQ (loaded.samples.getNumChannels(), 2);
    // Four seconds of phrase, then a tail that ends in silence.
    EXPECT_GT (loaded.samples.getNumSamples(), (int) (5.0 * loaded.sampleRate));
    const int n = loaded.samples.getNumSamples();
    EXPECT_LT (loaded.samples.getMagnitude (n - 4800, 4800), 1.0e-4f);
}

TEST_F (Renderer, HelpAndListExitCleanly)
{
    const auto help = runRenderer ({ "--help" }, scratch);
    EXPECT_EQ (help.exitCode, 0);
    EXPECT_TRUE (help.output.contains ("Usage: zervb-render"));

    const auto list = runRenderer ({ "--list" }, scratch);
    EXPECT_EQ (list.exitCode, 0);
    EXPECT_TRUE (list.output.contains ("Pre Delay"));
    EXPECT_TRUE (list.output.contains ("Isolated Space"));
    EXPECT_TRUE (filesInScratch().isEmpty());
}

TEST (RenderOptions, ParsesEveryOption)
{
    const auto parsed = zervb::cli::parseArguments ({ "in.flac", "-o", "x.wav", "--program", "3", "--set", "Pre Delay = 25 ms",
                                                      "--set", "Mix=norm:0.25", "--block", "64", "--double", "--bits", "16",
                                                      "--tail", "2.5", "--mono" });
    ASSERT_EQ (parsed.error, "");
    const auto& o = parsed.options;
    EXPECT_EQ (o.inputPath, "in.flac");
    EXPECT_EQ (o.outputPath, "x.wav");
    EXPECT_EQ (o.program, "3");
    ASSERT_EQ (o.settings.size(), 2);
    EXPECT_EQ (o.settings[0].name, "Pre Delay");
    EXPECT_EQ (o.settings[0].value, "25 ms");
    EXPECT_FALSE (o.settings[0].normalised);
    EXPECT_EQ (o.settings[1].value, "0.25");
    EXPECT_TRUE (o.settings[1].normalised);
    EXPECT_EQ (o.blockSize, 64);
    EXPECT_TRUE (o.doublePrecision);
    EXPECT_EQ (o.bitDepth, 16);
    EXPECT_EQ (o.tailSeconds.value_or (-1.0), 2.5);
    EXPECT_TRUE (o.monoOutput);
}

} // namespace
