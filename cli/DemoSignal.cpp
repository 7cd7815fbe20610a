#include "DemoSignal.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace VEN::cli
{

namespace
{
    // A fixed pseudo-random sequence, so the demo never changes.
    struct Noise
    {
        std::uint32_t state = 0x2545f491u;

        float next()
        {
            state = state * 1664525u + 1013904223u;
            return (float) ((state >> 8) * (1.0 / 8388608.0) - 1.0);
        }
    };

    // Karplus-Strong plucked string: a noise burst circulating in a delay
    // line one period long, averaged (and so darkened) on every pass.
    void pluck (juce::AudioBuffer<float>& out, double sampleRate, double startSeconds, double frequency,
                double seconds, float gain, Noise& noise)
    {
        const int period = juce::jmax (2, (int) std::lround (sampleRate / frequency));
        std::vector<float> line ((size_t) period);
        for (auto& s : line)
            s = noise.next();

        const int start = (int) (startSeconds * sampleRate);
        const int length = juce::jmin ((int) (seconds * sampleRate), out.getNumSamples() - start);
        auto* data = out.getWritePointer (0);
        float previous = 0.0f;

        for (int i = 0; i < length; ++i)
        {
            const size_t k = (size_t) (i % period);
            const float current = line[k];
            line[k] = 0.996f * 0.5f * (current + previous);
            previous = current;

            // A short fade at the end so the note stops without a click.
            const float release = (float) juce::jmin (1.0, (length - i) / (0.02 * sampleRate));
            data[start + i] += gain * current * release;
        }
    }

    // A snare-like hit: a decaying noise burst over a short low drum tone.
    void snare (juce::AudioBuffer<float>& out, double sampleRate, double startSeconds, float gain, Noise& noise)
    {
        const int start = (int) (startSeconds * sampleRate);
        const int length = juce::jmin ((int) (0.35 * sampleRate), out.getNumSamples() - start);
        auto* data = out.getWritePointer (0);
        float lowPassed = 0.0f;

        for (int i = 0; i < length; ++i)
        {
            const double t = i / sampleRate;
            const float n = noise.next();
            lowPassed += 0.35f * (n - lowPassed);
            const float rattle = (n - lowPassed) * (float) std::exp (-t / 0.06);
            const float body = (float) (std::sin (2.0 * juce::MathConstants<double>::pi * 185.0 * t) * std::exp (-t / 0.045));
            data[start + i] += gain * (0.7f * rattle + 0.6f * body);
        }
    }
}

juce::AudioBuffer<float> makeDemoPhrase (double sampleRate)
{
    juce::AudioBuffer<float> phrase (1, (int) (4.0 * sampleRate));
    phrase.clear();
    Noise noise;

    struct Note
    {
        double start, frequency, length;
    };

    // E minor, picked: E3 G3 B3 E4, D4 B3 ... and a last low E.
    const Note notes[] = {
        { 0.00, 164.81, 1.2 }, { 0.25, 196.00, 1.0 }, { 0.50, 246.94, 1.0 }, { 0.75, 329.63, 0.9 },
        { 1.50, 293.66, 0.8 }, { 1.75, 246.94, 0.8 }, { 2.00, 196.00, 1.0 }, { 2.75, 164.81, 1.2 },
    };

    for (const auto& note : notes)
        pluck (phrase, sampleRate, note.start, note.frequency, note.length, 0.35f, noise);

    snare (phrase, sampleRate, 1.0, 0.5f, noise);
    snare (phrase, sampleRate, 2.5, 0.5f, noise);
    return phrase;
}

} // namespace VEN::cli
