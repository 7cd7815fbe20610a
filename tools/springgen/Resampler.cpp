/*
 * Resamples a signal by table-driven windowed-sinc interpolation. The constructor tabulates a
 * Kaiser-windowed sinc at PHASES+1 fractional offsets. For each output sample, render dots the
 * nearby input with the two neighbouring phase rows and blends the results linearly.
 */
#include "Resampler.h"

#include "ven_dsp/MathConstants.h"

#include <cmath>

namespace VEN::SpringGen
{
namespace
{
    using DSP::PI;

    double besselI0 (double x)
    {
        double sum = 1.0, term = 1.0;
        // Power series of the modified Bessel function I0, stopped once a term is negligible or
        // after 200 terms.
        for (int k = 1; k < 200 && term > sum * 1e-17; ++k)
        {
            term *= (x / (2.0 * k)) * (x / (2.0 * k));
            sum += term;
        }
        return sum;
    }

    double dot (const double* x, const double* taps, int count)
    {
        // Four independent partial sums, combined at the end.
        double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
        int i = 0;
        for (; i + 4 <= count; i += 4)
        {
            s0 += x[i] * taps[i];
            s1 += x[i + 1] * taps[i + 1];
            s2 += x[i + 2] * taps[i + 2];
            s3 += x[i + 3] * taps[i + 3];
        }
        for (; i < count; ++i)
            s0 += x[i] * taps[i];
        return (s0 + s1) + (s2 + s3);
    }
} // namespace

Resampler::Resampler (double rate, double cutoffHz, double halfWidthSeconds, double kaiserBeta) : inputRate (rate)
{
    const double width = halfWidthSeconds * rate; // in input samples
    // Taps span ceil(width) samples on each side; e.g. 1 ms at 48 kHz gives 48 on each side and 96
    // in all.
    halfTaps = (int) std::ceil (width);
    const int taps = 2 * halfTaps;
    const double bandwidth = 2.0 * cutoffHz / rate; // of the sinc, in cycles per input sample
    const double norm = besselI0 (kaiserBeta);
    // PHASES+1 rows, so the blend from the last phase can read the row for a whole-sample offset.
    table.assign (std::size_t ((PHASES + 1) * taps), 0.0);
    for (int p = 0; p <= PHASES; ++p)
        for (int j = 0; j < taps; ++j)
        {
            // Tap j weighs input sample floor(c) - halfTaps + 1 + j at offset u from the centre c.
            const double u = double (p) / PHASES + double (halfTaps - 1 - j);
            if (std::abs (u) >= width)
                continue;
            const double x = PI * bandwidth * u;
            const double sinc = x == 0.0 ? 1.0 : std::sin (x) / x;
            const double r = u / width;
            // The bandwidth factor keeps the passband gain near 1, and dividing by I0(beta) makes
            // the window 1 at the centre.
            table[std::size_t (p * taps + j)] = bandwidth * sinc * besselI0 (kaiserBeta * std::sqrt (1.0 - r * r)) / norm;
        }
}

void Resampler::render (const std::vector<double>& input, double outputRate, double gain, double* out, std::size_t count) const
{
    const int taps = 2 * halfTaps;
    // Zero padding on both sides spares the inner loop any bounds checks.
    std::vector<double> padded (input.size() + std::size_t (2 * taps), 0.0);
    std::copy (input.begin(), input.end(), padded.begin() + taps);

    // Input samples advanced per output sample; e.g. 48 kHz to 44.1 kHz steps about 1.088.
    const double step = inputRate / outputRate;
    for (std::size_t n = 0; n < count; ++n)
    {
        const double centre = double (n) * step;
        const double whole = std::floor (centre);
        const double phase = (centre - whole) * PHASES;
        const int p = (int) phase;
        const double blend = phase - p;
        // Shifted by taps to index the padded copy.
        const long first = long (whole) - halfTaps + 1 + taps;
        // An output whose taps would fall outside the padded input is written as zero.
        if (first < 0 || std::size_t (first + taps) > padded.size())
        {
            out[n] = 0.0;
            continue;
        }
        const double* x = padded.data() + first;
        const double* row = table.data() + std::size_t (p * taps);
        // Blends rows p and p+1 linearly to fill in offsets between the tabulated phases.
        const double value = (1.0 - blend) * dot (x, row, taps) + blend * dot (x, row + taps, taps);
        out[n] = gain * value;
    }
}
} // namespace VEN::SpringGen
