/*
 * Renders an audio buffer through an AudioProcessor block by block, the way a host plays it, and
 * returns the output buffer or an error text. renderThroughProcessor sets the bus layout,
 * precision and rate, prepares the processor, and hands over to render. render plays a warm-up
 * block, runs the configure callback and a silent pre-roll, then plays the input and a reverb tail
 * until a length limit or enough silence. BlockRunner converts each block between float and the
 * processing precision. KnockButton cuts blocks so every requested knock starts a block, and holds
 * Knock on for just that block.
 */
#include "Renderer.h"

#include "ParameterSettings.h"

#include <cmath>
#include <limits>
#include <utility>

namespace VEN::cli
{

namespace
{
    template <typename Sample>
    class BlockRunner
    {
    public:
        // The work buffer gets enough channels for both the input and the output layout.
        BlockRunner (juce::AudioProcessor& p, int channels, int blockSize) : processor (p), buffer (channels, blockSize) {}

        // Runs one block of `numSamples` with `input` (or silence) at
        // `inputStart`; returns the block's output in `output` at `outputStart`.
        void run (const juce::AudioBuffer<float>* input, int inputStart, int numSamples,
                  juce::AudioBuffer<float>* output, int outputStart)
        {
            // Changes the length without giving up the allocation. Clearing makes channels beyond
            // the input's, and samples past its end, silent.
            buffer.setSize (buffer.getNumChannels(), numSamples, false, false, true);
            buffer.clear();

            if (input != nullptr)
            {
                for (int ch = 0; ch < input->getNumChannels(); ++ch)
                {
                    // Only the input that remains is copied. With 1000 input samples, inputStart
                    // 960 and numSamples 512, 40 samples are copied and 472 stay zero; past the
                    // end nothing is copied.
                    const int available = juce::jlimit (0, numSamples, input->getNumSamples() - inputStart);
                    const float* from = input->getReadPointer (ch, inputStart);
                    Sample* to = buffer.getWritePointer (ch);
                    for (int i = 0; i < available; ++i)
                        to[i] = (Sample) from[i];
                }
            }

            // The same empty MIDI buffer goes with every block.
            processor.processBlock (buffer, midi);

            // Writes all numSamples for each output channel, so the caller must leave that much
            // room after outputStart. render does this by sizing the output to maxLength and
            // capping each block at the samples left.
            if (output != nullptr)
            {
                for (int ch = 0; ch < output->getNumChannels(); ++ch)
                {
                    const Sample* from = buffer.getReadPointer (ch);
                    float* to = output->getWritePointer (ch, outputStart);
                    for (int i = 0; i < numSamples; ++i)
                        to[i] = (float) from[i];
                }
            }
        }

    private:
        juce::AudioProcessor& processor;
        juce::AudioBuffer<Sample> buffer;
        juce::MidiBuffer midi;
    };

    juce::AudioBuffer<float> mixDown (const juce::AudioBuffer<float>& input)
    {
        // Each channel is added at a gain of 1/channels, so stereo becomes the average of left and
        // right at 0.5 each.
        juce::AudioBuffer<float> mono (1, input.getNumSamples());
        mono.clear();
        for (int ch = 0; ch < input.getNumChannels(); ++ch)
            mono.addFrom (0, 0, input, ch, 0, input.getNumSamples(), 1.0f / (float) input.getNumChannels());
        return mono;
    }

    // The Knock button, pressed as a host's automation presses it: Off, then
    // On before the block that starts at a knock, Off again after it.
    class KnockButton
    {
    public:
        // A null parameter is an error only when knocks are wanted (isMissing). Otherwise pressAt
        // and release never touch it, because no time matches and nothing is ever held.
        KnockButton (juce::AudioProcessor& processor, const juce::Array<double>& seconds, double sampleRate)
            : parameter (findParameter (processor, "Knock"))
        {
            for (const double t : seconds)
                times.add ((int) std::llround (t * sampleRate));
            times.sort();
        }

        bool isMissing() const { return parameter == nullptr && ! times.isEmpty(); }
        // The sample after the last knock, or 0.
        int end() const { return times.isEmpty() ? 0 : times.getLast() + 1; }
        // How many samples from `position` a block may run before the next knock.
        int samplesUntilNext (int position) const
        {
            // Only strictly later knocks count, so at a knock's own position it returns the
            // distance to the following one. With knocks at 1000 and a block size of 512, blocks
            // run 0-512, 512-1000, then from 1000.
            for (const int t : times)
                if (t > position)
                    return t - position;
            return std::numeric_limits<int>::max();
        }

        void pressAt (int position)
        {
            // Setting Off before On gives the parameter a change to On even if it was left On. A
            // duplicate time presses again at the same position.
            for (const int t : times)
                if (t == position)
                {
                    parameter->setValueNotifyingHost (0.0f);
                    parameter->setValueNotifyingHost (1.0f);
                    held = true;
                }
        }

        void release()
        {
            // Sends Off only if this block pressed, and clears held so the next release does
            // nothing.
            if (std::exchange (held, false))
                parameter->setValueNotifyingHost (0.0f);
        }

    private:
        juce::RangedAudioParameter* parameter;
        juce::Array<int> times;
        bool held = false;
    };

    float peakOf (const juce::AudioBuffer<float>& buffer, int start, int numSamples)
    {
        // The largest absolute sample over all channels within the range.
        float peak = 0.0f;
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            peak = juce::jmax (peak, buffer.getMagnitude (ch, start, numSamples));
        return peak;
    }

    template <typename Sample>
    RenderResult render (juce::AudioProcessor& processor, const juce::AudioBuffer<float>& input, double sampleRate,
                         const RenderOptions& options, const Configure& configure, const Progress& progress,
                         int outputChannels)
    {
        RenderResult result;
        const int block = options.blockSize;
        const int inputChannels = input.getNumChannels();
        BlockRunner<Sample> runner (processor, juce::jmax (inputChannels, outputChannels), block);

        // A first block before any setting: plug-ins may ignore a program
        // change that arrives before they have processed anything.
        runner.run (nullptr, 0, block, nullptr, 0);

        // An error from configure ends the render with no output.
        if (configure != nullptr)
            if (auto error = configure (processor); error.isNotEmpty())
            {
                result.error = error;
                return result;
            }

        // Whole blocks run until at least ceil(preRollSeconds * sampleRate) samples have passed,
        // so the pre-roll may overshoot by up to block - 1 samples. The output of these blocks is
        // discarded.
        for (int done = 0; done < (int) std::ceil (preRollSeconds * sampleRate); done += block)
            runner.run (nullptr, 0, block, nullptr, 0);

        // Built after the pre-roll so knock times count from the first input sample, which is also
        // the start of the returned output.
        KnockButton knock (processor, options.knockSeconds, sampleRate);
        if (knock.isMissing())
        {
            result.error = "the plug-in has no Knock to knock with";
            return result;
        }

        // The reverb tail follows the input and the last knock alike.
        const int inputLength = input.getNumSamples();
        // For example, 48000 input samples and a knock at 2 s at 48000 Hz give end() 96001, so
        // 96001 samples are played before the tail begins.
        const int playedLength = juce::jmax (inputLength, knock.end());
        // An explicit --tail is a fixed length. Otherwise the processor's tail length, at least 1
        // s, is only an upper bound for the silence stop.
        const double maxTail = options.tailSeconds.value_or (juce::jmax (processor.getTailLengthSeconds(), 1.0));
        const int maxLength = playedLength + (int) std::ceil (maxTail * sampleRate);
        // Truncated toward zero: 1.0 s at 44100 Hz gives 44100 samples of silence.
        const int silentRunToStop = (int) (silenceToStopSeconds * sampleRate);

        result.output.setSize (outputChannels, maxLength);
        result.output.clear();

        int position = 0;
        int silentRun = 0;

        while (position < maxLength)
        {
            // Each block is cut short at the end and at the next knock, so pressAt sees a block
            // that starts exactly at every knock.
            const int n = juce::jmin (block, maxLength - position, knock.samplesUntilNext (position));
            knock.pressAt (position);
            runner.run (&input, position, n, &result.output, position);
            knock.release();
            position += n;

            // Silence counts only after the played part, so with a fixed tail the loop always runs
            // to maxLength. Any block whose peak reaches silenceLevel resets the run, so stopping
            // needs silenceToStopSeconds of consecutive quiet blocks.
            if (! options.tailSeconds.has_value() && position > playedLength)
            {
                silentRun = peakOf (result.output, position - n, n) < silenceLevel ? silentRun + n : 0;
                if (silentRun >= silentRunToStop)
                    break;
            }

            if (progress != nullptr)
                progress ((double) position / maxLength);
        }

        // Trims the buffer to the samples actually rendered, keeping its contents.
        result.output.setSize (outputChannels, position, true);
        return result;
    }
}

juce::String applyOptions (juce::AudioProcessor& processor, const RenderOptions& options)
{
    // Settings are the session's values: one that switches Knock On does not
    // knock (--knock does).
    const MomentaryParameter::StoredValues settings;

    // The program goes first so the settings change its values. The first error stops the loop,
    // and later settings are not applied.
    if (options.program.isNotEmpty())
        if (auto error = applyProgram (processor, options.program); error.isNotEmpty())
            return error;

    for (const auto& setting : options.settings)
        if (auto error = applySetting (processor, setting); error.isNotEmpty())
            return error;

    return {};
}

RenderResult renderThroughProcessor (juce::AudioProcessor& processor, const juce::AudioBuffer<float>& input,
                                     double sampleRate, const RenderOptions& options, const Configure& configure,
                                     const Progress& progress)
{
    // Only one or two input channels are accepted. A mono input still gives stereo output unless
    // --mono is set.
    if (input.getNumChannels() < 1 || input.getNumChannels() > 2)
        return { {}, "only mono and stereo input can be processed (the input has "
                         + juce::String (input.getNumChannels()) + " channels)" };

    // With --mono, a stereo input is averaged to one channel, so both the input and output buses
    // are mono.
    const auto source = options.monoOutput && input.getNumChannels() == 2 ? mixDown (input) : input;
    const int outputChannels = options.monoOutput ? 1 : 2;

    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::canonicalChannelSet (source.getNumChannels()));
    layout.outputBuses.add (juce::AudioChannelSet::canonicalChannelSet (outputChannels));

    if (! processor.setBusesLayout (layout))
        return { {}, "the plug-in refused the channel layout " + juce::String (source.getNumChannels()) + " in, "
                         + juce::String (outputChannels) + " out" };

    // Double precision is used only when it is both requested and supported; otherwise the render
    // runs in float without notice.
    const bool useDouble = options.doublePrecision && processor.supportsDoublePrecisionProcessing();
    processor.setProcessingPrecision (useDouble ? juce::AudioProcessor::doublePrecision
                                                : juce::AudioProcessor::singlePrecision);
    // The rate and block size are set before prepareToPlay.
    processor.setRateAndBufferSizeDetails (sampleRate, options.blockSize);
    processor.prepareToPlay (sampleRate, options.blockSize);

    auto result = useDouble ? render<double> (processor, source, sampleRate, options, configure, progress, outputChannels)
                            : render<float> (processor, source, sampleRate, options, configure, progress, outputChannels);
    // Runs on every path after prepareToPlay, including a configure or Knock error inside render.
    processor.releaseResources();
    return result;
}

} // namespace VEN::cli
