/*
 * Runs audio through a ZE-RVB processor and writes it as a sound file, returning a FileResult with
 * the written length and any warnings. renderFileToFile reads the input and checks the output
 * path, then hands over to renderToFile. renderToFile builds a fresh processor, applies the
 * options through renderThroughProcessor and passes the output to written. writeImpulseResponse
 * sends a one-sample unit impulse down the same path with the mix forced to wet only, then trims
 * the tail below silenceLevel before writing. Each call builds its own processor, so no processor
 * is shared between calls.
 */
#include "FileRender.h"

#include "DemoSignal.h"
#include "ParameterSettings.h"
#include "ZERVBProcessor.h"

#include <algorithm>
#include <cmath>

namespace VEN::cli
{

namespace
{
    // Writes first and collects warnings only afterwards, so a failed write returns just its
    // error. The reported length is samples over rate: 96000 samples at 48000 Hz give 2.0 s.
    FileResult written (const juce::AudioBuffer<float>& samples, double sampleRate, const juce::File& output,
                        const RenderOptions& options, const VEN::ZERVBProcessor& processor)
    {
        if (auto error = writeAudioFile (samples, sampleRate, output, options.bitDepth); error.isNotEmpty())
            return FileResult::failure (error);

        FileResult result { {}, samples.getNumSamples() / sampleRate, {} };
        // What the engine could not do, as the panel's information box says
        // it: without a spring bank the file holds the dry signal only.
        if (const auto* dsp = processor.getDsp())
            if (const char* limitation = dsp->getLimitation())
                result.warnings.add (limitation);
        // Clipping is measured on the same buffer that was written, at the requested bit depth.
        if (auto clipping = describeClipping (samples, options.bitDepth); clipping.isNotEmpty())
            result.warnings.add (clipping);
        return result;
    }

    // Whatever the settings, another convolver mixes the dry signal itself:
    // the response holds the wet path only.
    juce::String makeWetOnly (juce::AudioProcessor& processor)
    {
        // Mix is given as a normalised 1, fully wet, and Dry Mute is set On; the first setting
        // that fails stops the loop and its message is returned.
        for (const auto& setting : { RenderOptions::Setting { "Mix", "1", true }, RenderOptions::Setting { "Dry Mute", "On" } })
            if (auto error = applySetting (processor, setting); error.isNotEmpty())
                return error;
        return {};
    }

    int lengthAboveSilence (const juce::AudioBuffer<float>& samples)
    {
        int length = 0;
        for (int ch = 0; ch < samples.getNumChannels(); ++ch)
        {
            const float* data = samples.getReadPointer (ch);
            // Each channel is scanned backwards but stops at the length already found, so later
            // channels only look beyond it. If channel 0's last sample at or above silenceLevel is
            // at index 999, length becomes 1000 and channel 1 checks only indices 1000 and up. The
            // result is one past the latest such sample on any channel, or 0 when no sample
            // reaches silenceLevel.
            for (int i = samples.getNumSamples(); i > length; --i)
                if (std::abs (data[i - 1]) >= silenceLevel)
                {
                    length = i;
                    break;
                }
        }
        return length;
    }
}

juce::String describeClipping (const juce::AudioBuffer<float>& samples, int bitDepth)
{
    // A float file keeps what lies beyond full scale.
    if (bitDepth == 32)
        return {};

    long long clipped = 0;
    float peak = 0.0f;
    for (int ch = 0; ch < samples.getNumChannels(); ++ch)
    {
        const float* data = samples.getReadPointer (ch);
        for (int i = 0; i < samples.getNumSamples(); ++i)
        {
            const float level = std::abs (data[i]);
            peak = std::max (peak, level);
            // Every sample above full scale is counted, on every channel; a sample of exactly 1.0
            // is not.
            clipped += level > 1.0f ? 1 : 0;
        }
    }

    if (clipped == 0)
        return {};

    // A peak of 1.5 gives about +3.5 dBFS; the plus sign is added here because the number
    // formatting does not supply one.
    const auto peakDb = juce::Decibels::gainToDecibels (peak);
    return juce::String (clipped) + " samples clipped at full scale (peak " + (peakDb > 0.0f ? "+" : "")
         + juce::String (peakDb, 1) + " dBFS); lower Output A and B, or write 32-bit float with --bits 32";
}

FileResult renderToFile (const LoadedAudio& source, const juce::File& output, const RenderOptions& options,
                         const Progress& progress)
{
    VEN::ZERVBProcessor processor;
    const auto result = renderThroughProcessor (
        processor, source.samples, source.sampleRate, options,
        [&options] (juce::AudioProcessor& p) { return applyOptions (p, options); }, progress);

    if (result.error.isNotEmpty())
        return FileResult::failure (result.error);

    auto file = written (result.output, source.sampleRate, output, options, processor);
    // The source's own warning goes first in the list, and only on success; a failed render
    // returns just its error.
    if (file.error.isEmpty() && source.warning.isNotEmpty())
        file.warnings.insert (0, source.warning);
    return file;
}

FileResult renderFileToFile (const juce::File& input, const juce::File& output, const RenderOptions& options,
                             const Progress& progress)
{
    // The input is read and the output path checked before any processor is built.
    const auto source = readAudioFile (input);
    if (source.error.isNotEmpty())
        return FileResult::failure (source.error);

    if (auto error = checkOutputFile (output, options.bitDepth); error.isNotEmpty())
        return FileResult::failure (error);

    return renderToFile (source, output, options, progress);
}

FileResult writeImpulseResponse (const juce::File& output, const RenderOptions& options)
{
    if (auto error = checkOutputFile (output, options.bitDepth); error.isNotEmpty())
        return FileResult::failure (error);

    // When no rate is requested, the response is made at demoSampleRate, 48000 Hz.
    const double sampleRate = options.impulseSampleRate.value_or (demoSampleRate);
    juce::AudioBuffer<float> impulse (1, 1);
    impulse.setSample (0, 0, 1.0f);

    VEN::ZERVBProcessor processor;
    auto result = renderThroughProcessor (processor, impulse, sampleRate, options, [&options] (juce::AudioProcessor& p) {
        // The user's options are applied first, then makeWetOnly overrides whatever they set for
        // Mix and Dry Mute.
        if (auto error = applyOptions (p, options); error.isNotEmpty())
            return error;
        return makeWetOnly (p);
    });

    if (result.error.isNotEmpty())
        return FileResult::failure (result.error);

    const int length = lengthAboveSilence (result.output);
    if (length == 0)
        return FileResult::failure ("the impulse response is silent with these settings (are the output levels at 0?)");

    // With keepExistingContent true, the samples are kept and only the silent tail is dropped.
    result.output.setSize (result.output.getNumChannels(), length, true);
    return written (result.output, sampleRate, output, options, processor);
}

} // namespace VEN::cli
