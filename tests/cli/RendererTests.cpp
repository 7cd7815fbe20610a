/*
 * Runs the built renderer as a child process inside a fresh scratch folder and checks its exit
 * code, its output lines and the files it leaves behind, for bad input, refused outputs, formats,
 * warnings, batches, knocks and impulse responses. runRenderer sets the working directory for each
 * call and puts the previous one back, so relative names in the cases resolve inside the scratch
 * folder. Other tests call the option parser, the batch planner, batchOutputFile and
 * renderThroughProcessor directly in this process, with no child.
 */
#include "AudioFiles.h"
#include "BatchPlan.h"
#include "RenderOptions.h"
#include "RenderUsage.h"
#include "Renderer.h"
#include "ZERVBProcessor.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <unistd.h>

namespace
{

struct Run
{
    // Stays -1 when the process could not be started.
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
    // Changes the working directory of the whole test process, which the child then inherits.
    workingDirectory.setAsCurrentWorkingDirectory();

    Run run;
    juce::ChildProcess process;
    if (process.start (command))
    {
        // Reads everything the child writes, stdout and stderr together under ChildProcess's
        // default flags, until it closes its output; only then waits for it to exit, for up to two
        // minutes.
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
        // createTempFile gives a fresh name without creating anything; the next line makes that
        // name a folder.
        scratch = juce::File::createTempFile ("zervb-render-test");
        ASSERT_TRUE (scratch.createDirectory());
    }

    void TearDown() override { scratch.deleteRecursively(); }

    // Writes a 24-bit file in which channel ch carries a sine at 220 × (ch + 1) Hz and amplitude
    // 0.3, so the channels differ. For example, 0.2 s at 48 kHz gives 9600 samples. An empty
    // string from writeAudioFile means success.
    juce::File writeTone (const juce::String& name, int channels, double sampleRate, double seconds)
    {
        juce::AudioBuffer<float> tone (channels, (int) (seconds * sampleRate));
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < tone.getNumSamples(); ++i)
                tone.setSample (ch, i, 0.3f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * (ch + 1) * i / sampleRate));

        const auto file = scratch.getChildFile (name);
        EXPECT_EQ (VEN::cli::writeAudioFile (tone, sampleRate, file, 24), "");
        return file;
    }

    void writeOggTone (const juce::String& name, int channels, double sampleRate, double seconds)
    {
        juce::AudioBuffer<float> tone (channels, (int) (seconds * sampleRate));
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < tone.getNumSamples(); ++i)
                tone.setSample (ch, i, 0.3f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 330.0 * i / sampleRate));

        // Ogg Vorbis is written here directly, with quality index 5 and 16 bits, at 330 Hz on
        // every channel.
        juce::OggVorbisAudioFormat ogg;
        auto stream = scratch.getChildFile (name).createOutputStream();
        ASSERT_NE (stream, nullptr);
        std::unique_ptr<juce::AudioFormatWriter> writer (
            ogg.createWriterFor (stream.get(), sampleRate, (unsigned int) channels, 16, {}, 5));
        ASSERT_NE (writer, nullptr);
        // The writer now owns the stream, so the unique_ptr lets go of it. If createWriterFor had
        // failed, the stream would still have been freed by the unique_ptr.
        stream.release();
        writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples());
    }

    // Lists only the top level of the scratch folder, sorted with case counted and symlinks not
    // followed, so that a before and after can be compared directly.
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
    // Exit 2 goes with a command line the options themselves rule out, and 1 with a well-formed
    // call that fails on its input, a setting or the output.
    const char* message; // part of the one line on stderr
    int exitCode;
};

// Every bad input gets one clear line, a non-zero exit and no output file:
// neither the result nor a temporary file is left behind.
TEST_F (Renderer, BadInputFailsCleanlyWithoutLeavingAFile)
{
    // Gives the cases a real tone, a text file named as a WAV, and a folder to pass as input.
    writeTone ("tone.wav", 1, 48000.0, 0.2);
    scratch.getChildFile ("notes.wav").replaceWithText ("this is not audio\n");
    ASSERT_TRUE (scratch.getChildFile ("takes").createDirectory());

    const std::vector<BadCase> cases {
        { "missing input", { "missing.wav", "-o", "out.wav" }, "no such file", 1 },
        { "not audio", { "notes.wav", "-o", "out.wav" }, "is not an audio file", 1 },
        { "a folder as input", { "takes", "-o", "out.wav" }, "it is a folder, not a sound file", 1 },
        { "unknown program", { "tone.wav", "--program", "Cathedral", "-o", "out.wav" }, "unknown program", 1 },
        { "program index out of range", { "tone.wav", "--program", "8", "-o", "out.wav" }, "unknown program", 1 },
        { "unknown parameter", { "tone.wav", "--set", "Wobble=3", "-o", "out.wav" }, "unknown parameter", 1 },
        { "unparsable value", { "tone.wav", "--set", "Pre Delay=soon", "-o", "out.wav" }, "takes 0 to 500 ms", 1 },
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
        { "knock at no time", { "tone.wav", "--knock", "soon" }, "--knock needs a time", 2 },
        { "knock before the start", { "tone.wav", "--knock", "-1" }, "--knock needs a time", 2 },
        { "knock into an impulse response", { "--ir", "ir.wav", "--knock", "1" }, "leave out --knock", 2 },
        { "two inputs", { "tone.wav", "tone.wav" }, "only one input", 2 },
        { "set without value", { "tone.wav", "--set", "Mix" }, "NAME=VALUE", 2 },
        { "-d without input", { "-d", "out" }, "-d needs at least one input", 2 },
        { "-o with -d", { "tone.wav", "-d", "out", "-o", "x.wav" }, "with -d the outputs are named", 2 },
        { "one input twice in a batch", { "tone.wav", "tone.wav", "-d", "out" }, "is given twice", 2 },
        { "batch output over its input", { "tone.wav", "-d", "." }, "would replace the input", 2 },
        { "batch with a bad program", { "tone.wav", "-d", "out", "--program", "Cathedral" }, "unknown program", 1 },
        { "--ir with an input", { "tone.wav", "--ir", "ir.wav" }, "--ir renders an impulse", 2 },
        { "--rate without --ir", { "tone.wav", "--rate", "44100" }, "--rate sets the rate of --ir only", 2 },
        { "rate out of range", { "--ir", "ir.wav", "--rate", "12" }, "--rate needs", 2 },
        { "--ir without a name", { "--ir" }, "--ir needs a file name", 2 },
        { "impulse response in an unknown format", { "--ir", "ir.mp3" }, "cannot write", 1 },
        { "impulse response with a bad setting", { "--ir", "ir.wav", "--set", "Wobble=1" }, "unknown parameter", 1 },
        { "silent impulse response", { "--ir", "ir.wav", "--set", "Output A=0 %", "--set", "Output B=0 %" }, "silent", 1 },
    };

    // Taken once; each case must leave the folder exactly as it was.
    const auto before = filesInScratch();

    for (const auto& c : cases)
    {
        juce::StringArray args;
        for (const char* a : c.args)
            args.add (a);

        const auto run = runRenderer (args, scratch);
        EXPECT_EQ (run.exitCode, c.exitCode) << c.what << ": " << run.output;
        EXPECT_TRUE (run.output.contains (c.message)) << c.what << ": " << run.output;
        // Every message carries the program's name as its prefix.
        EXPECT_TRUE (run.output.startsWith ("zervb-render: ")) << c.what;
        // With trailing whitespace trimmed, a single line has no newline left in it.
        EXPECT_EQ (run.output.trimEnd().indexOfChar ('\n'), -1) << c.what << ": more than one line";
        EXPECT_EQ (filesInScratch(), before) << c.what;
    }
}

TEST_F (Renderer, AFailedRenderLeavesAnExistingOutputAlone)
{
    writeTone ("tone.wav", 1, 48000.0, 0.2);
    const auto existing = scratch.getChildFile ("out.wav");
    // An output that already exists must still hold this text after the render fails on an unknown
    // parameter.
    existing.replaceWithText ("precious");

    const auto run = runRenderer ({ "tone.wav", "--set", "Wobble=1", "-o", "out.wav" }, scratch);
    EXPECT_NE (run.exitCode, 0);
    EXPECT_EQ (existing.loadFileAsString(), "precious");
}

// However the output names the input (its own name, "./", the full path, a
// symlink or a hard link to it, or a -d folder that is the inputs' own
// through a symlink), the render is refused and the recording kept.
TEST_F (Renderer, RenderingOntoTheInputIsRefusedHoweverTheOutputNamesIt)
{
    const auto tone = writeTone ("take.wav", 1, 48000.0, 0.2);
    juce::MemoryBlock original;
    ASSERT_TRUE (tone.loadFileAsData (original));

    ASSERT_TRUE (tone.createSymbolicLink (scratch.getChildFile ("link.wav"), false));
    // A hard link, made with POSIX link, which returns 0 on success; it shares the tone's data
    // while having a name of its own.
    ASSERT_EQ (::link (tone.getFullPathName().toRawUTF8(), scratch.getChildFile ("hard.wav").getFullPathName().toRawUTF8()), 0);
    // A symlink to the scratch folder itself, so a -d into it writes into the input's own folder.
    ASSERT_TRUE (scratch.createSymbolicLink (scratch.getChildFile ("same-folder"), false));

    const std::vector<std::pair<const char*, juce::StringArray>> cases {
        { "its own name", { "take.wav", "-o", "take.wav" } },
        { "through ./", { "take.wav", "-o", "./take.wav" } },
        { "the full path", { "take.wav", "-o", tone.getFullPathName() } },
        { "a symlink to it", { "take.wav", "-o", "link.wav" } },
        { "a hard link to it", { "take.wav", "-o", "hard.wav" } },
        { "the input through a symlink", { "link.wav", "-o", "take.wav" } },
        { "a batch into a symlink of its folder", { "take.wav", "-d", "same-folder" } },
    };

    // Each way of naming the input must be refused with exit 2, and the take's bytes must stay
    // exactly as first written.
    for (const auto& [what, args] : cases)
    {
        const auto run = runRenderer (args, scratch);
        EXPECT_EQ (run.exitCode, 2) << what << ": " << run.output;
        EXPECT_TRUE (run.output.contains ("would replace the input")) << what << ": " << run.output;

        juce::MemoryBlock now;
        ASSERT_TRUE (tone.loadFileAsData (now));
        EXPECT_TRUE (now == original) << what << ": the recording was changed";
    }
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
        EXPECT_FALSE (run.output.contains ("warning")) << c.what << ": " << run.output;

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (
            wav.createReaderFor (scratch.getChildFile ("result.wav").createInputStream().release(), true));
        ASSERT_NE (reader, nullptr) << c.what;
        EXPECT_EQ ((int) reader->numChannels, c.outputChannels) << c.what;
        EXPECT_EQ (reader->sampleRate, c.sampleRate) << c.what;
        EXPECT_EQ ((int) reader->bitsPerSample, c.bits) << c.what;
        // The output holds the input's samples plus the tail rounded up. At 48 kHz, 0.3 s is 14400
        // and 0.5 s is 24000, which makes 38400; at 44.1 kHz it makes 13230 + 22050 = 35280.
        EXPECT_EQ (reader->lengthInSamples, (juce::int64) (0.3 * c.sampleRate) + (juce::int64) std::ceil (0.5 * c.sampleRate)) << c.what;

        juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
        // A peak above 0.01 shows the file holds sound and not silence.
        EXPECT_GT (audio.getMagnitude (0, audio.getNumSamples()), 0.01f) << c.what;

        // Deleted so that the next case cannot read this case's file.
        scratch.getChildFile ("result.wav").deleteFile();
    }
}

// Without its spring bank the renderer still writes the file, holding the
// dry input, and warns once with the engine's reason and the file it wanted.
TEST_F (Renderer, WithoutASpringBankRendersDryAndSaysWhy)
{
    const auto input = writeTone ("in.wav", 2, 48000.0, 0.3);
    const auto missing = scratch.getChildFile ("elsewhere/zervb-springs.bank").getFullPathName();
    ::setenv ("ZERVB_SPRING_BANK", missing.toRawUTF8(), 1);
    const auto run = runRenderer ({ "in.wav", "--tail", "0", "--set", "Mix=norm:1", "-o", "dry.wav" }, scratch);
    ::unsetenv ("ZERVB_SPRING_BANK");

    ASSERT_EQ (run.exitCode, 0) << run.output;
    // The whole output must be exactly two lines.
    EXPECT_EQ (juce::StringArray::fromLines (run.output.trim()).size(), 2) << run.output;
    EXPECT_TRUE (run.output.contains ("zervb-render: warning: The spring bank " + missing + " cannot be used")) << run.output;
    EXPECT_TRUE (run.output.contains ("passes the signal dry")) << run.output;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> in (wav.createReaderFor (input.createInputStream().release(), true));
    std::unique_ptr<juce::AudioFormatReader> out (
        wav.createReaderFor (scratch.getChildFile ("dry.wav").createInputStream().release(), true));
    ASSERT_NE (out, nullptr);
    // With --tail 0 the dry file is exactly as long as the input.
    ASSERT_EQ (out->lengthInSamples, in->lengthInSamples);
    juce::AudioBuffer<float> a (2, (int) in->lengthInSamples), b (2, (int) out->lengthInSamples);
    in->read (&a, 0, a.getNumSamples(), 0, true, true);
    out->read (&b, 0, b.getNumSamples(), 0, true, true);
    // Sample for sample equal: the dry path must leave the input's values unchanged.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            ASSERT_EQ (b.getSample (ch, i), a.getSample (ch, i)) << ch << ", " << i;
}

// A WAV or AIFF cut off in copying renders what it holds, and says so with
// both lengths, rather than padding the promised length with silence.
TEST_F (Renderer, ACutOffFileRendersWhatItHoldsWithAWarning)
{
    for (const char* name : { "take.wav", "take.aif" })
    {
        const auto whole = writeTone (name, 2, 48000.0, 2.0);
        juce::MemoryBlock bytes;
        ASSERT_TRUE (whole.loadFileAsData (bytes));
        const auto cut = scratch.getChildFile (juce::String ("cut") + whole.getFileExtension());
        // Keeps the first quarter of the bytes. For 2 s the audio left is about 0.5 s, a little
        // less because the header is counted in that quarter.
        ASSERT_TRUE (cut.replaceWithData (bytes.getData(), bytes.getSize() / 4));

        const auto run = runRenderer ({ cut.getFileName(), "--tail", "0", "-o", "out.wav" }, scratch);
        ASSERT_EQ (run.exitCode, 0) << name << ": " << run.output;
        EXPECT_TRUE (run.output.contains ("warning: " + cut.getFullPathName() + " is cut off: it holds 0.50 s of the 2.00 s its header promises"))
            << name << ": " << run.output;

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (
            wav.createReaderFor (scratch.getChildFile ("out.wav").createInputStream().release(), true));
        ASSERT_NE (reader, nullptr) << name;
        // The 48-sample (1 ms) tolerance allows for the header's share of the cut.
        EXPECT_NEAR ((double) reader->lengthInSamples, 0.5 * 48000.0, 48.0) << name << ": rendered the promised length";
    }

    // Cut inside the header: nothing to render.
    const auto whole = scratch.getChildFile ("take.wav");
    juce::MemoryBlock bytes;
    ASSERT_TRUE (whole.loadFileAsData (bytes));
    // 30 bytes ends inside the header, so there is no audio to render; the call must fail with
    // exit 1 and write no file.
    ASSERT_TRUE (scratch.getChildFile ("stub.wav").replaceWithData (bytes.getData(), 30));
    const auto run = runRenderer ({ "stub.wav", "-o", "out2.wav" }, scratch);
    EXPECT_EQ (run.exitCode, 1) << run.output;
    EXPECT_FALSE (scratch.getChildFile ("out2.wav").exists());
}

// Levels that push the wet signal past full scale: the integer file clips and
// the renderer says how much and how to avoid it; a float file keeps it all.
TEST_F (Renderer, ClippingIsReportedWithThePeakAndTheRemedy)
{
    writeTone ("loud.wav", 2, 48000.0, 0.5);
    // Input A and Output A at 100, the top of their range, push the wet signal past full scale.
    const juce::StringArray hot { "loud.wav", "--tail", "0.5", "--set", "Input A=100", "--set", "Output A=100" };

    auto args = hot;
    args.addArray ({ "-o", "out24.wav" });
    const auto clipped = runRenderer (args, scratch);
    ASSERT_EQ (clipped.exitCode, 0) << clipped.output;
    // At the default 24 bits, the warning gives the peak and points to --bits 32.
    EXPECT_TRUE (clipped.output.contains ("samples clipped at full scale (peak +")) << clipped.output;
    EXPECT_TRUE (clipped.output.contains ("--bits 32")) << clipped.output;

    args = hot;
    args.addArray ({ "--bits", "32", "-o", "out32.wav" });
    const auto floating = runRenderer (args, scratch);
    ASSERT_EQ (floating.exitCode, 0) << floating.output;
    // At --bits 32 the same levels must produce no clipping report.
    EXPECT_FALSE (floating.output.contains ("clipped")) << floating.output;
}

TEST_F (Renderer, WithoutInputRendersTheDemoPhraseUntilTheReverbDiesAway)
{
    // With no arguments, the renderer writes zervb-demo.wav into the working directory.
    const auto run = runRenderer ({}, scratch);
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const auto demo = scratch.getChildFile ("zervb-demo.wav");
    ASSERT_TRUE (demo.existsAsFile());
    const auto loaded = VEN::cli::readAudioFile (demo);
    ASSERT_EQ (loaded.error, "");
    EXPECT_EQ (loaded.samples.getNumChannels(), 2);
    // Four seconds of phrase, then a tail that ends in silence.
    EXPECT_GT (loaded.samples.getNumSamples(), (int) (5.0 * loaded.sampleRate));
    const int n = loaded.samples.getNumSamples();
    // The last 4800 samples, 0.1 s at 48 kHz, must be below 1e-4, so the file ends only once the
    // tail has died away.
    EXPECT_LT (loaded.samples.getMagnitude (n - 4800, 4800), 1.0e-4f);
}

TEST_F (Renderer, HelpAndListExitCleanly)
{
    const auto help = runRenderer ({ "--help" }, scratch);
    EXPECT_EQ (help.exitCode, 0);
    EXPECT_TRUE (help.output.contains ("Usage: zervb-render"));

    const auto version = runRenderer ({ "--version" }, scratch);
    EXPECT_EQ (version.exitCode, 0);
    // The version line starts with the name and ZERVB_VERSION, the two joined into one string
    // literal.
    EXPECT_TRUE (version.output.startsWith ("zervb-render " ZERVB_VERSION)) << version.output;

    const auto list = runRenderer ({ "--list" }, scratch);
    EXPECT_EQ (list.exitCode, 0);
    EXPECT_TRUE (list.output.contains ("Pre Delay"));
    EXPECT_TRUE (list.output.contains ("Isolated Space"));
    // The ranges --set takes, and how the levels read on the panel.
    EXPECT_TRUE (list.output.contains ("Pre Delay     0 to 500 ms (or s)")) << list.output;
    EXPECT_TRUE (list.output.contains ("Input A       0 to 100 (the panel's 0 to 10, times ten)")) << list.output;
    EXPECT_TRUE (list.output.contains ("Dwell         0 to 100 %, default 0.0 %")) << list.output;
    EXPECT_TRUE (list.output.contains ("Knock         Off | On (a button")) << list.output;
    // Neither --help, --version nor --list writes a file.
    EXPECT_TRUE (filesInScratch().isEmpty());
}

juce::AudioBuffer<float> readAll (const juce::File& file, double& sampleRate)
{
    // Uses EXPECT and not ASSERT, so a failed read is reported and the test goes on with whatever
    // samples came back.
    const auto loaded = VEN::cli::readAudioFile (file);
    EXPECT_EQ (loaded.error, "") << file.getFullPathName();
    sampleRate = loaded.sampleRate;
    return loaded.samples;
}

// Knocks alone: the tank answers at each knock's time, near -12 dBFS at Mix
// 100 %, and the render runs until the last one has died away. Knock set On
// as a setting, as a session would hold it, does not knock.
TEST_F (Renderer, KnocksAloneRingTheTankAtTheirTimes)
{
    // The knocks are given out of order. With no input the result is zervb-knock.wav, and --bits
    // 32 keeps the peaks from clipping.
    const auto run = runRenderer ({ "--knock", "1.5", "--knock", "0.25", "--set", "Mix=100 %", "--bits", "32" }, scratch);
    ASSERT_EQ (run.exitCode, 0) << run.output;

    double rate = 0.0;
    const auto knocks = readAll (scratch.getChildFile ("zervb-knock.wav"), rate);
    ASSERT_EQ (rate, 48000.0);
    const auto peakDb = [&] (double from, double seconds) {
        // The -200 dB floor stands in for the logarithm of exact silence.
        return juce::Decibels::gainToDecibels (knocks.getMagnitude ((int) (from * rate), (int) (seconds * rate)), -200.0f);
    };
    // The first 0.25 s must be all but silent, so the knock at 0.25 s is the first thing heard.
    EXPECT_LT (peakDb (0.0, 0.25), -150.0f) << "nothing before the first knock";
    EXPECT_NEAR (peakDb (0.25, 0.1), -12.0f, 1.0f);
    EXPECT_NEAR (peakDb (1.5, 0.1), -12.0f, 1.5f) << "the second knock, over the first one's tail";
    EXPECT_GT (knocks.getNumSamples(), (int) (3.0 * rate));
    // The last 0.1 s is below -90 dB, so the render ran on until the last knock had died away.
    EXPECT_LT (peakDb (knocks.getNumSamples() / rate - 0.1, 0.1), -90.0f);

    juce::AudioBuffer<float> silence (2, 48000);
    silence.clear();
    VEN::ZERVBProcessor processor;
    VEN::cli::RenderOptions options;
    options.settings.add ({ "Knock", "On" });
    options.tailSeconds = 1.0;
    // Renders one second of silence in this process with Knock=On as a setting; the callback
    // applies the options to the processor.
    const auto held = VEN::cli::renderThroughProcessor (processor, silence, 48000.0, options, [&] (juce::AudioProcessor& p) {
        return VEN::cli::applyOptions (p, options);
    });
    ASSERT_EQ (held.error, "");
    // Knock held On as a setting must give exactly zero output.
    EXPECT_EQ (held.output.getMagnitude (0, held.output.getNumSamples()), 0.0f);
}

struct BatchInput
{
    const char* name;
    int channels;        // 0: not audio at all; -1: missing
    double sampleRate;
    const char* output;  // expected in the output folder, or nullptr
    const char* error;   // part of its failure line, or nullptr
};

// Several inputs in one call: every good file is rendered exactly as it would
// be on its own (no state leaks between the parallel renders), every bad one
// fails alone with its own line, an existing output of a failed file is left
// alone, and no temporary file remains.
TEST_F (Renderer, BatchRendersEveryGoodFileAndReportsEachBadOne)
{
    // The Ogg input comes out as a WAV, and the two bad inputs must each fail on their own.
    const std::vector<BatchInput> cases {
        { "a.wav", 1, 48000.0, "a.wav", nullptr },
        { "b.flac", 2, 44100.0, "b.flac", nullptr },
        { "c.aiff", 2, 96000.0, "c.aiff", nullptr },
        { "d.ogg", 2, 48000.0, "d.wav", nullptr },
        { "notes.wav", 0, 0.0, nullptr, "is not an audio file" },
        { "missing.wav", -1, 0.0, nullptr, "no such file" },
    };

    juce::StringArray args;
    for (const auto& c : cases)
    {
        args.add (c.name);
        if (c.channels == 0)
            scratch.getChildFile (c.name).replaceWithText ("this is not audio\n");
        else if (c.channels > 0 && juce::String (c.name).endsWith (".ogg"))
            writeOggTone (c.name, c.channels, c.sampleRate, 0.3);
        else if (c.channels > 0)
            writeTone (c.name, c.channels, c.sampleRate, 0.3);
    }

    const auto folder = scratch.getChildFile ("out");
    ASSERT_TRUE (folder.createDirectory());
    // An existing output under the failed input's name must not be replaced.
    folder.getChildFile ("notes.wav").replaceWithText ("precious");

    args.addArray ({ "-d", "out", "--tail", "0.4" });
    const auto run = runRenderer (args, scratch);
    // Exit 1 because two of the six inputs fail.
    EXPECT_EQ (run.exitCode, 1) << run.output;

    juce::StringArray lines;
    lines.addLines (run.output.trimEnd());
    // One line per input plus the summary line.
    EXPECT_EQ (lines.size(), (int) cases.size() + 1) << run.output;
    EXPECT_TRUE (lines[lines.size() - 1].contains ("4 of 6 files rendered into out, 2 failed")) << run.output;

    juce::StringArray expectedFiles { "notes.wav" };
    for (std::size_t i = 0; i < cases.size(); ++i)
    {
        const auto& c = cases[i];
        // Each input's line is tagged with its one-based place among the six inputs, as given on
        // the command line.
        const auto tag = "zervb-render: [" + juce::String (i + 1) + "/6] " + c.name;
        juce::String mine;
        for (const auto& l : lines)
            if (l.startsWith (tag + " "))
                mine = l;
        ASSERT_TRUE (mine.isNotEmpty()) << c.name << ": no line in\n" << run.output;

        if (c.error != nullptr)
        {
            EXPECT_TRUE (mine.contains ("failed: ") && mine.contains (c.error)) << mine;
            continue;
        }

        expectedFiles.add (c.output);
        EXPECT_TRUE (mine.contains (folder.getChildFile (c.output).getFullPathName())) << mine;

        // The same input rendered on its own, in a process of its own.
        const auto single = runRenderer ({ c.name, "--tail", "0.4", "-o", "single.wav" }, scratch);
        ASSERT_EQ (single.exitCode, 0) << single.output;
        double batchRate = 0.0, singleRate = 0.0;
        const auto batchAudio = readAll (folder.getChildFile (c.output), batchRate);
        const auto singleAudio = readAll (scratch.getChildFile ("single.wav"), singleRate);
        EXPECT_EQ (batchRate, c.sampleRate) << c.name;
        EXPECT_EQ (singleRate, c.sampleRate) << c.name;
        // Two channels even for the mono input a.wav, which is written as stereo.
        ASSERT_EQ (batchAudio.getNumChannels(), 2) << c.name;
        ASSERT_EQ (batchAudio.getNumSamples(), singleAudio.getNumSamples()) << c.name;
        for (int ch = 0; ch < 2; ++ch)
            for (int n = 0; n < batchAudio.getNumSamples(); ++n)
                ASSERT_EQ (batchAudio.getSample (ch, n), singleAudio.getSample (ch, n)) << c.name << " channel " << ch << " sample " << n;
        scratch.getChildFile ("single.wav").deleteFile();
    }

    juce::StringArray written;
    for (const auto& f : folder.findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no))
        written.add (f.getFileName());
    written.sort (false);
    expectedFiles.sort (false);
    // The folder must hold the four outputs and the old notes.wav and nothing else, so no
    // temporary file is left.
    EXPECT_EQ (written, expectedFiles);
    EXPECT_EQ (folder.getChildFile ("notes.wav").loadFileAsString(), "precious");
}

TEST_F (Renderer, BatchMakesItsOutputFolder)
{
    writeTone ("tone.wav", 1, 48000.0, 0.1);
    const auto run = runRenderer ({ "tone.wav", "-d", "new/folder", "--tail", "0.1" }, scratch);
    EXPECT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (scratch.getChildFile ("new/folder/tone.wav").existsAsFile());
    // The summary names the folder as it was given.
    EXPECT_TRUE (run.output.contains ("1 of 1 files rendered into new/folder")) << run.output;
}

struct ImpulseCase
{
    const char* what;
    std::vector<const char*> extra;
    double sampleRate;
    int channels;
    // The samples before this time must be silent; 0.5 s at 48 kHz is 24000 samples.
    double silentBeforeSeconds; // the pre-delay: nothing may come out before it
};

// The response is the wet path alone (no dry impulse at the start, whatever
// Mix and Dry Mute say), at the asked rate, cut where it has died away; and
// it is what another convolver needs: the input convolved with it is what
// the plug-in makes of that input with its dry signal muted.
TEST_F (Renderer, ImpulseResponseIsTheWetResponseOfTheSettings)
{
    const std::vector<ImpulseCase> cases {
        { "defaults", {}, 48000.0, 2, 0.0 },
        { "factory program at 44.1 kHz", { "--program", "Surf And Turf", "--rate", "44100" }, 44100.0, 2, 0.0 },
        { "mono, short spring", { "--mono", "--set", "Spring=Spring D", "--set", "Spring Size=1/2" }, 48000.0, 1, 0.0 },
        { "longest pre-delay", { "--set", "Pre Delay=500 ms", "--set", "Dry Mute=Off", "--set", "Mix=0 %" }, 48000.0, 2, 0.5 },
    };

    for (const auto& c : cases)
    {
        juce::StringArray settings;
        for (const char* a : c.extra)
            settings.add (a);

        juce::StringArray args { "--ir", "ir.wav", "--bits", "32" };
        args.addArray (settings);
        const auto run = runRenderer (args, scratch);
        ASSERT_EQ (run.exitCode, 0) << c.what << ": " << run.output;

        double rate = 0.0;
        const auto ir = readAll (scratch.getChildFile ("ir.wav"), rate);
        EXPECT_EQ (rate, c.sampleRate) << c.what;
        ASSERT_EQ (ir.getNumChannels(), c.channels) << c.what;
        const int silentSamples = (int) (c.silentBeforeSeconds * rate);
        // jmax(1, …) makes a pre-delay of 0 still check sample 0, where a dry impulse would be.
        EXPECT_LT (ir.getMagnitude (0, juce::jmax (1, silentSamples)), 1.0e-6f) << c.what << ": dry impulse or early output";
        EXPECT_GT (ir.getMagnitude (silentSamples, ir.getNumSamples() - silentSamples), 0.01f) << c.what;
        const int n = ir.getNumSamples();
        // The last sample must be at least half of silenceLevel, so the file was cut where the
        // response died away and not padded.
        EXPECT_GE (ir.getMagnitude (n - 1, 1), VEN::cli::silenceLevel * 0.5f) << c.what << ": not cut at its end";

        // Three clicks through the plug-in, wet only, against the clicks
        // convolved with the response.
        struct Click { int at; float gain; };
        // Three clicks of different signs and sizes, at 0, 700 and 5000 samples, in a mono file of
        // 6000 samples.
        const Click clicks[] { { 0, 0.5f }, { 700, -0.25f }, { 5000, 0.125f } };
        juce::AudioBuffer<float> input (1, 6000);
        input.clear();
        for (const auto& click : clicks)
            input.setSample (0, click.at, click.gain);
        ASSERT_EQ (VEN::cli::writeAudioFile (input, rate, scratch.getChildFile ("clicks.wav"), 32), "");

        juce::StringArray renderArgs { "clicks.wav", "-o", "wet.wav", "--bits", "32" };
        // --rate and its value are left out, since the rate is set by --ir alone; the clicks file
        // already carries that rate.
        for (const auto& a : settings)
            if (a != "--rate" && a != "44100")
                renderArgs.add (a);
        // Appended after the case's own settings, which in the pre-delay case set Mix and Dry Mute
        // the other way.
        renderArgs.addArray ({ "--set", "Mix=100 %", "--set", "Dry Mute=On" });
        const auto render = runRenderer (renderArgs, scratch);
        ASSERT_EQ (render.exitCode, 0) << c.what << ": " << render.output;
        double wetRate = 0.0;
        const auto wet = readAll (scratch.getChildFile ("wet.wav"), wetRate);
        ASSERT_EQ (wet.getNumChannels(), c.channels) << c.what;

        float worst = 0.0f;
        for (int ch = 0; ch < c.channels; ++ch)
            for (int i = 0; i < juce::jmin (wet.getNumSamples(), n + 5000); ++i)
            {
                float expected = 0.0f;
                for (const auto& click : clicks)
                    if (i - click.at >= 0 && i - click.at < n)
                        expected += click.gain * ir.getSample (ch, i - click.at);
                const float got = i < wet.getNumSamples() ? wet.getSample (ch, i) : 0.0f;
                worst = juce::jmax (worst, std::abs (got - expected));
            }
        EXPECT_LT (worst, 1.0e-4f) << c.what;
    }
}

struct OutputNameCase
{
    const char* input;
    const char* output;
};

TEST (BatchPlan, OutputsAreNamedAfterTheirInputsInAWritableFormat)
{
    const std::vector<OutputNameCase> cases {
        { "a.wav", "a.wav" },   { "b.FLAC", "b.FLAC" },   { "c.aif", "c.aif" },     { "d.aiff", "d.aiff" },
        { "e.ogg", "e.wav" },   { "f", "f.wav" },         { "sub/g.flac", "g.flac" }, { "h.take2.wav", "h.take2.wav" },
    };

    const auto base = juce::File ("/tmp/in");
    const auto folder = juce::File ("/tmp/out");
    for (const auto& c : cases)
        EXPECT_EQ (VEN::cli::batchOutputFile (base.getChildFile (c.input), folder), folder.getChildFile (c.output)) << c.input;
}

struct PlanCase
{
    const char* what;
    juce::StringArray inputs;
    const char* folder;
    const char* error; // part of it, or "" when the plan is good
};

TEST (BatchPlan, RefusesOutputsThatCollideOrReplaceAnInput)
{
    const std::vector<PlanCase> cases {
        { "distinct names", { "a.wav", "b.wav", "a.flac" }, "/tmp/out", "" },
        { "one name from two folders", { "x/a.wav", "y/a.wav" }, "/tmp/out", "would both be written to /tmp/out/a.wav" },
        { "ogg and wav of one name", { "a.ogg", "a.wav" }, "/tmp/out", "would both be written" },
        { "one input twice", { "a.wav", "./a.wav" }, "/tmp/out", "is given twice" },
        { "into the inputs' own folder", { "a.wav" }, "/tmp/in", "would replace the input a.wav" },
        { "over another input", { "a.ogg", "sub/a.wav" }, "/tmp/in/sub", "would replace the input sub/a.wav" },
    };

    for (const auto& c : cases)
    {
        // Relative inputs are resolved against /tmp/in, so "./a.wav" is the same input as "a.wav"
        // and "sub/a.wav" lies in /tmp/in/sub.
        const auto plan = VEN::cli::planBatch (c.inputs, juce::File (c.folder), juce::File ("/tmp/in"));
        if (juce::String (c.error).isEmpty())
        {
            EXPECT_EQ (plan.error, "") << c.what;
            // A good plan has exactly one job per input.
            EXPECT_EQ ((int) plan.jobs.size(), c.inputs.size()) << c.what;
        }
        else
        {
            EXPECT_TRUE (plan.error.contains (c.error)) << c.what << ": " << plan.error;
        }
    }
}

// The help text and the parser are kept apart; the usage file lists the
// options both must know.
TEST (RenderOptions, UnderstandsEveryOptionTheHelpLists)
{
    // The usage text must be exactly the text in the usage file.
    EXPECT_EQ (VEN::cli::usageText(), juce::String (VEN::cli::usage::helpText));

    for (const auto& option : VEN::cli::usage::options)
    {
        juce::StringArray args { option.name };
        // An option that takes a value is given "1". Its value may still be refused, but the
        // option itself must never be unknown.
        if (juce::String (option.value).isNotEmpty())
            args.add ("1");
        const auto parsed = VEN::cli::parseArguments (args);
        EXPECT_FALSE (parsed.error.startsWith ("unknown option")) << option.name << ": " << parsed.error;
        EXPECT_TRUE (VEN::cli::usageText().contains (option.name)) << option.name;
    }
}

TEST (RenderOptions, ParsesEveryOption)
{
    // "Pre Delay = 25 ms" shows the spaces around = are trimmed, "norm:" is stripped and marks the
    // value as normalised, and the knocks keep the order in which they were given.
    const auto parsed = VEN::cli::parseArguments ({ "in.flac", "-o", "x.wav", "--program", "3", "--set", "Pre Delay = 25 ms",
                                                      "--set", "Mix=norm:0.25", "--block", "64", "--double", "--bits", "16",
                                                      "--tail", "2.5", "--mono", "--knock", "3", "--knock", "0.5" });
    ASSERT_EQ (parsed.error, "");
    const auto& o = parsed.options;
    EXPECT_EQ (o.inputPaths, juce::StringArray { "in.flac" });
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
    EXPECT_EQ (o.knockSeconds, juce::Array<double> ({ 3.0, 0.5 }));
}

} // namespace
