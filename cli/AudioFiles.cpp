/*
 * Reads a mono or stereo sound file into a float buffer after checking that it is a file, in a
 * format the manager reads, at a supported rate and at most an hour long, and trims its length to
 * what a WAV or AIFF file really holds, with a warning when that is less than the header promises.
 * Writing goes the other way: the format follows the output name's extension and is checked
 * against the bit depth and the folder. The samples go to a hidden temporary file that replaces
 * the target only after the writer has finished. sameFile compares the paths first, then the
 * device and inode numbers from stat.
 */
#include "AudioFiles.h"

#include <memory>

#include <sys/stat.h>

namespace VEN::cli
{

namespace
{
    // Formats a sample count as seconds with two decimals: 96000 samples at 48000 Hz gives "2.00
    // s".
    juce::String seconds (juce::int64 samples, double sampleRate)
    {
        return juce::String ((double) samples / sampleRate, 2) + " s";
    }

    // How many of the samples a header promises are in the file. WAV and
    // AIFF keep them uncompressed after the header, so a file cut off in
    // copying or recording is seen by mapping it: the mapping stops at the
    // file's real end. (JUCE's readers fill a missing end with silence.)
    juce::int64 samplesPresent (juce::AudioFormatManager& formats, const juce::File& file, juce::int64 promised)
    {
        auto* format = formats.findFormatForFileExtension (file.getFileExtension());
        // Formats without a memory-mapped reader cannot be checked this way, so for them the
        // header's count is trusted as it is.
        if (format == nullptr)
            return promised;

        std::unique_ptr<juce::MemoryMappedAudioFormatReader> mapped (format->createMemoryMappedReader (file));
        if (mapped == nullptr)
            return promised;

        // A mappable format whose file cannot be mapped counts as holding nothing, which
        // readAudioFile reports as cut off before its audio.
        if (! mapped->mapEntireFile())
            return 0;

        // The mapping's end bounds the count: a header promising 480000 samples in a file whose
        // mapped section ends at 240000 gives 240000.
        return juce::jmin (promised, mapped->getMappedSection().getEnd());
    }
}

LoadedAudio readAudioFile (const juce::File& file)
{
    LoadedAudio result;

    if (file.isDirectory())
    {
        result.error = "cannot read " + file.getFullPathName() + ": it is a folder, not a sound file";
        return result;
    }

    if (! file.existsAsFile())
    {
        result.error = "cannot read " + file.getFullPathName() + ": no such file";
        return result;
    }

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

    if (reader == nullptr)
    {
        result.error = file.getFullPathName() + " is not an audio file this program reads (WAV, AIFF, FLAC or Ogg Vorbis)";
        return result;
    }

    if (reader->numChannels < 1 || reader->numChannels > 2)
    {
        result.error = file.getFullPathName() + " has " + juce::String (reader->numChannels)
                     + " channels; only mono and stereo can be processed";
        return result;
    }

    // Written as a negated range so that a NaN rate also fails the test, since every comparison
    // with NaN is false.
    if (! (reader->sampleRate >= minSampleRate && reader->sampleRate <= maxSampleRate))
    {
        result.error = file.getFullPathName() + " has an unsupported sample rate of " + juce::String (reader->sampleRate) + " Hz";
        return result;
    }

    // An hour of stereo audio is far beyond any sensible render.
    if (reader->lengthInSamples <= 0 || reader->lengthInSamples > (juce::int64) (3600.0 * reader->sampleRate))
    {
        result.error = file.getFullPathName() + " holds no audio, or more than an hour of it";
        return result;
    }

    // The same manager is passed on, so the mapped check picks its format by the same extension
    // rules as the reader.
    const auto present = samplesPresent (formats, file, reader->lengthInSamples);

    if (present <= 0)
    {
        result.error = file.getFullPathName() + " is cut off before its audio (its header promises "
                     + seconds (reader->lengthInSamples, reader->sampleRate) + ")";
        return result;
    }

    if (present < reader->lengthInSamples)
        result.warning = file.getFullPathName() + " is cut off: it holds " + seconds (present, reader->sampleRate)
                       + " of the " + seconds (reader->lengthInSamples, reader->sampleRate)
                       + " its header promises; rendering what it holds";

    result.sampleRate = reader->sampleRate;
    // The buffer is sized to the samples present, not to the header's length, so the silence JUCE
    // fills in for a missing end never reaches the render.
    result.samples.setSize ((int) reader->numChannels, (int) present);

    // On a failed read the error is set, but the sized buffer and the rate are still returned, so
    // callers must check error before using the samples.
    if (! reader->read (&result.samples, 0, (int) present, 0, true, true))
        result.error = "cannot read the audio of " + file.getFullPathName();

    return result;
}

bool sameFile (const juce::File& a, const juce::File& b)
{
    // Otherwise both names must exist for stat to succeed, so two different paths to a missing
    // file never compare as the same.
    if (a == b)
        return true;

    struct stat first {}, second {};
    return ::stat (a.getFullPathName().toRawUTF8(), &first) == 0 && ::stat (b.getFullPathName().toRawUTF8(), &second) == 0
        && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

namespace
{
    // The output format follows the file name's extension; none means WAV.
    std::unique_ptr<juce::AudioFormat> formatFor (const juce::File& file)
    {
        const auto extension = file.getFileExtension().toLowerCase();

        if (extension == ".aif" || extension == ".aiff")
            return std::make_unique<juce::AiffAudioFormat>();
        if (extension == ".flac")
            return std::make_unique<juce::FlacAudioFormat>();
        if (extension == ".wav" || extension.isEmpty())
            return std::make_unique<juce::WavAudioFormat>();
        // Any other extension, including a format that can be read but not written here, gives no
        // format, which checkOutputFile reports with the accepted names.
        return {};
    }
}

juce::String checkOutputFile (const juce::File& file, int bitDepth)
{
    const auto format = formatFor (file);

    if (format == nullptr)
        return "cannot write " + file.getFileName() + ": use a .wav, .aif, .aiff or .flac name";

    if (! format->getPossibleBitDepths().contains (bitDepth))
        return format->getFormatName() + " cannot hold " + juce::String (bitDepth) + "-bit samples";

    if (! file.getParentDirectory().isDirectory())
        return "cannot write " + file.getFullPathName() + ": the folder does not exist";

    return {};
}

juce::String writeAudioFile (const juce::AudioBuffer<float>& samples, double sampleRate, const juce::File& file,
                             int bitDepth)
{
    // The same check runs again here, so a direct call gets the same messages as a check made
    // before rendering.
    if (auto error = checkOutputFile (file, bitDepth); error.isNotEmpty())
        return error;

    const auto format = formatFor (file);
    // Any return before the move leaves the target untouched, and the TemporaryFile deletes its
    // file when it goes out of scope.
    juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);

    {
        // The inner scope destroys the writer, flushing and closing the stream, before the
        // temporary file is moved over the target.
        auto stream = temporary.getFile().createOutputStream();

        if (stream == nullptr)
            return "cannot write " + file.getFullPathName() + ": permission denied or the disk is not writable";

        std::unique_ptr<juce::AudioFormatWriter> writer (
            format->createWriterFor (stream.get(), sampleRate, (unsigned int) samples.getNumChannels(), bitDepth, {}, 0));

        if (writer == nullptr)
            return "cannot write " + file.getFullPathName() + " in this format";

        // Released only after the writer exists, so that on a failed createWriterFor the
        // unique_ptr still deletes the stream, and it is never deleted twice.
        stream.release(); // the writer owns it now

        if (! writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples()))
            return "writing " + file.getFullPathName() + " failed (is the disk full?)";
    }

    if (! temporary.overwriteTargetFileWithTemporary())
        return "cannot move the result into place at " + file.getFullPathName();

    return {};
}

} // namespace VEN::cli
