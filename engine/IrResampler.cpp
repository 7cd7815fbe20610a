/*
 * Resamples an impulse response by interpolation / decimation. A polyphase low-pass raises the
 * rate, then a second low-pass keeps one output in every decimation. Both filters are sincs of
 * order 32 × factor under a Dolph–Chebyshev window. The design functions fill tap tables that
 * resampleIr takes ready-made, and each stage reads its history from a single-channel
 * CircularBuffer, whose doubled storage gives every convolution one contiguous run.
 */
#include "IrResampler.h"

#include "ven_dsp/MathConstants.h"

#include <cmath>

namespace VEN::DSP
{

namespace
{
    constexpr double sidelobeRatio = 3981.0717055349733; // 72 dB

    // Computes T_order(y) by cosine inside [-1, 1] and by hyperbolic cosine above it; beta
    // exceeding 1 is what takes y above 1.
    double chebyshev (int order, double y)
    {
        return std::abs (y) <= 1.0 ? std::cos (order * std::acos (y)) : std::cosh (order * std::acosh (y));
    }

    double sinc (double x)
    {
        // Within double epsilon of zero the limit 1 is returned, which the centre tap m = order /
        // 2 needs.
        return std::abs (x) <= 2.220446049250313e-16 ? 1.0 : std::sin (x) / x;
    }

    // Radians per sample of the higher rate.
    double cutoff (int factor)
    {
        // The corner sits a fixed margin below pi / factor, the lower rate's Nyquist: about 0.746
        // rad per sample for a factor of 4.
        return factor == 1 ? PI : 2.9845130209103035 / factor;
    }
}

std::vector<double> dolphChebyshevWindow (int order)
{
    const int n = order;
    const double beta = std::cosh (std::acosh (sidelobeRatio) / n);
    const int halfOrder = n / 2;

    std::vector<double> t ((size_t) halfOrder + 1, 0.0);
    double sum = 0.0;

    for (int k = 1; k <= halfOrder; ++k)
    {
        t[(size_t) k] = chebyshev (n, beta * std::cos (k * PI / (n + 1)));
        sum += t[(size_t) k];
    }

    const double scale = 2.0 / sidelobeRatio;
    // norm is the sum at the centre, where 2m = n and every cosine is 1, so the even orders used
    // here peak at exactly 1.
    const double norm = 1.0 + scale * sum;
    std::vector<double> window ((size_t) n + 1);

    // The cosines' arguments are pi q / (n + 1) for whole q = k (2m - n), so
    // one period of 2 (n + 1) values serves all (n + 1) n / 2 terms: the
    // orders of the largest ratios would otherwise take seconds of cosines.
    const long long period = 2LL * (n + 1);
    std::vector<double> cosines ((size_t) period);
    for (long long q = 0; q < period; ++q)
        cosines[(size_t) q] = std::cos (PI * (double) q / (double) (n + 1));

    // Symmetric about its centre: the second half mirrors the first.
    for (int m = 0; 2 * m <= n; ++m)
    {
        // step is (2m - n) brought into [0, period). Adding it k times gives q = k (2m - n) mod
        // period without multiplying. For n = 64 and m = 0, step is -64 mod 130 = 66.
        const long long step = (((long long) (2 * m - n)) % period + period) % period;
        long long q = 0;
        double s = 0.0;
        for (int k = 1; k <= halfOrder; ++k)
        {
            q += step;
            if (q >= period)
                q -= period;
            s += t[(size_t) k] * cosines[(size_t) q];
        }

        window[(size_t) m] = window[(size_t) (n - m)] = (1.0 + scale * s) / norm;
    }

    return window;
}

void designInterpolatorTaps (InterpolatorTaps& taps, int interpolation)
{
    const int order = 32 * interpolation;
    const double wc = cutoff (interpolation);
    const auto window = dolphChebyshevWindow (order);

    for (int i = 0; i < interpolation; ++i)
    {
        for (int j = 0; j < resamplerTapsPerPhase; ++j)
        {
            const int m = j * interpolation + i;
            // Phase i takes every interpolation-th tap of one prototype, starting at tap i; taps
            // past order are 0. The gain interpolation × wc / pi makes up for the zeros that
            // interpolation inserts.
            taps[i][j] = m <= order ? sinc (wc * (m - order / 2.0)) * (interpolation * wc / PI) * window[(size_t) m] : 0.0;
        }
    }
}

void designDecimatorTaps (double* taps, int decimation)
{
    // taps must hold 32 × decimation + 1 doubles.
    const int order = 32 * decimation;
    const double wc = cutoff (decimation);
    const auto window = dolphChebyshevWindow (order);

    for (int m = 0; m <= order; ++m)
        taps[m] = sinc (wc * (m - order / 2.0)) * (wc / PI) * window[(size_t) m];
}

namespace
{
    // The polyphase interpolating stage: `interpolation` outputs per input.
    std::vector<float> interpolate (const std::vector<float>& input, int interpolation,
                                    const InterpolatorTaps& interpolatorTaps, CircularBuffer& history)
    {
        std::vector<float> interpolated;
        interpolated.reserve (input.size() * (size_t) interpolation);

        for (const float x : input)
        {
            // Because x is written before reading, newest[-j] is the input j steps back, with
            // zeros before the response began.
            history.write (0, x);
            // The newest sample and the 32 before it, oldest first.
            const double* newest = history.data[0].data() + history.writePositions[0] + history.length;

            for (int i = 0; i < interpolation; ++i)
            {
                double sum = 0.0;
                for (int j = 0; j < resamplerTapsPerPhase; ++j)
                    sum += interpolatorTaps[i][j] * newest[-j];

                interpolated.push_back ((float) sum);
            }

            history.advance (0);
        }
        return interpolated;
    }

    // The decimating stage: one output per `decimation` inputs.
    std::vector<float> decimate (const std::vector<float>& interpolated, int decimation, const double* decimatorTaps,
                                 CircularBuffer& history)
    {
        const int decimatorOrder = 32 * decimation;
        // Samples that do not fill a group are dropped: 2000 inputs at decimation 3 give 666
        // outputs.
        const size_t groups = interpolated.size() / (size_t) decimation;
        std::vector<float> result;
        result.reserve (groups);

        for (size_t g = 0; g < groups; ++g)
        {
            for (int k = 0; k < decimation; ++k)
            {
                history.write (0, interpolated[g * (size_t) decimation + (size_t) k]);
                // There is no advance after a group's last sample, so newest points at it and the
                // output is the filter's value at that sample.
                if (k + 1 < decimation)
                    history.advance (0);
            }

            const double* newest = history.data[0].data() + history.writePositions[0] + history.length;
            double sum = 0.0;
            for (int m = 0; m <= decimatorOrder; ++m)
                sum += decimatorTaps[m] * newest[-m];

            result.push_back ((float) sum);
            history.advance (0);
        }
        return result;
    }
}

void resampleIr (const std::vector<float>& input, std::vector<float>& output, int interpolation, int decimation,
                 const InterpolatorTaps& interpolatorTaps, const double* decimatorTaps,
                 std::unique_ptr<CircularBuffer>& interpolatorBuffer, std::unique_ptr<CircularBuffer>& decimatorBuffer)
{
    // realloc hands back silent buffers, so no history carries over from an earlier response.
    interpolatorBuffer = CircularBuffer::realloc (std::move (interpolatorBuffer), 1, resamplerTapsPerPhase);
    decimatorBuffer = CircularBuffer::realloc (std::move (decimatorBuffer), 1, 32 * decimation + 1);

    std::vector<float> interpolated =
        interpolation < 2 ? input : interpolate (input, interpolation, interpolatorTaps, *interpolatorBuffer);

    output = decimation < 2 ? std::move (interpolated)
                            : decimate (interpolated, decimation, decimatorTaps, *decimatorBuffer);
}

} // namespace VEN::DSP
