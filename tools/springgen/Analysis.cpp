/*
 * Measures a spring impulse response with FFT-based tools. Low-passed autocorrelation finds the
 * echo period, and a Schroeder backward integral gives the decay time. A smoothed power spectrum
 * gives the band edge, and Gaussian analytic bands give per-frequency envelopes for arrival times
 * and echo spacings. Each function takes a Response view and builds its own Fft of power-of-two
 * size, so they share no state and can be called in any order. Several measurements use only the
 * first second, or the whole response when it is shorter.
 */
#include "Analysis.h"

#include "Fft.h"

#include <algorithm>
#include <cmath>

namespace VEN::SpringGen
{
namespace
{
    // Sample count of the first second, or the whole response when it is shorter; e.g. 48000 at 48
    // kHz.
    std::size_t firstSecond (const Response& r) { return std::min (r.count, std::size_t (r.rate)); }

    // Sub-sample position of a peak from its two neighbours.
    double parabolicOffset (double left, double centre, double right)
    {
        // Vertex of the parabola through three equally spaced points. With left=1, centre=3 and
        // right=2, d=-3 and the offset is 0.5*(1-2)/-3 = +1/6 sample, toward the larger neighbour.
        // A straight line (d=0) gives no shift.
        const double d = left - 2.0 * centre + right;
        return d == 0.0 ? 0.0 : 0.5 * (left - right) / d;
    }

    // Envelope of a narrow Gaussian band around each frequency, over the first second.
    std::vector<std::vector<double>> bandEnvelopes (const Response& r, const std::vector<double>& frequencies, double bandwidthHz)
    {
        const std::size_t count = firstSecond (r);
        const std::size_t size = NextPowerOfTwo (count);
        const Spectrum s = spectrumOf (r.samples, count, size);
        const Fft fft (size);
        std::vector<std::vector<double>> envelopes;
        for (double centre : frequencies)
        {
            // Positive frequencies only, so the band's inverse is its analytic signal.
            Spectrum band (size, 0.0);
            // Bin 0 and the Nyquist bin stay zero along with the negative half, so the mean never
            // enters an envelope.
            for (std::size_t k = 1; k < size / 2; ++k)
            {
                // Distance from the centre in bandwidths; one bandwidth away the weight is
                // exp(-0.5), about 0.61.
                const double x = (double (k) * r.rate / double (size) - centre) / bandwidthHz;
                band[k] = s[k] * std::exp (-0.5 * x * x);
            }
            fft.inverse (band);
            std::vector<double> envelope (count);
            for (std::size_t i = 0; i < count; ++i)
                envelope[i] = std::abs (band[i]);
            envelopes.push_back (std::move (envelope));
        }
        return envelopes;
    }
} // namespace

double echoPeriodSeconds (const Response& r, double lowPassHz, double minSeconds, double maxSeconds)
{
    const std::size_t count = firstSecond (r);
    const std::size_t size = NextPowerOfTwo (2 * count);
    Spectrum s = spectrumOf (r.samples, count, size);
    for (std::size_t k = 0; k < size; ++k)
    {
        // min(k, size-k) folds each negative-frequency bin onto its positive frequency, so the
        // cutoff is applied symmetrically.
        const double hz = double (std::min (k, size - k)) * r.rate / double (size);
        // Squared magnitude below the cutoff; its inverse is the autocorrelation of the low-passed
        // signal, and padding to twice the length keeps the lags from wrapping.
        s[k] = hz < lowPassHz ? std::norm (s[k]) : 0.0;
    }
    Fft (size).inverse (s);

    const auto first = std::size_t (minSeconds * r.rate);
    // Stops two samples short of count so that best+1 still lies inside for the parabolic fit.
    const auto last = std::min (std::size_t (maxSeconds * r.rate), count - 2);
    std::size_t best = first;
    for (std::size_t lag = first; lag <= last; ++lag)
        if (std::abs (s[lag].real()) > std::abs (s[best].real()))
            best = lag;
    const double offset = parabolicOffset (std::abs (s[best - 1].real()), std::abs (s[best].real()), std::abs (s[best + 1].real()));
    return (double (best) + offset) / r.rate;
}

double t60Seconds (const Response& r)
{
    std::vector<double> decay (r.count);
    double sum = 0.0;
    // Running sum from the end: decay[i] is the energy from sample i onward, so sum ends as the
    // total.
    for (std::size_t i = r.count; i-- > 0;)
    {
        sum += double (r.samples[i]) * double (r.samples[i]);
        decay[i] = sum;
    }
    // A silent response has nothing to fit and yields 0.
    if (sum <= 0.0)
        return 0.0;
    // Least-squares line through the decay curve (dB) between -5 and -35 dB.
    double n = 0.0, st = 0.0, sd = 0.0, stt = 0.0, std_ = 0.0;
    for (std::size_t i = 0; i < r.count; ++i)
    {
        const double db = 10.0 * std::log10 (decay[i] / sum);
        // The curve only falls, so samples above -5 dB are skipped and the loop ends once it
        // passes -35 dB.
        if (db > -5.0)
            continue;
        if (db < -35.0)
            break;
        const double t = double (i) / r.rate;
        n += 1.0;
        st += t;
        sd += db;
        stt += t * t;
        std_ += t * db;
    }
    // Least-squares slope in dB per second; falling 60 dB at that rate gives the T60, e.g. a slope
    // of -30 dB/s gives 2 s.
    const double slope = (n * std_ - st * sd) / (n * stt - st * st);
    return -60.0 / slope;
}

double bandEdgeHz (const Response& r)
{
    const std::size_t size = NextPowerOfTwo (r.count);
    const Spectrum s = spectrumOf (r.samples, r.count, size);
    const std::size_t bins = size / 2;
    // Prefix sums of bin power, offset by one, let any bin range be averaged in constant time.
    std::vector<double> cumulative (bins + 2, 0.0);
    for (std::size_t k = 0; k <= bins; ++k)
        cumulative[k + 1] = cumulative[k] + std::norm (s[k]);
    const double binHz = r.rate / double (size);
    auto smoothed = [&] (double hz) {
        // The window spans a sixth of an octave below and above hz, a third of an octave in all,
        // clamped to the last bin and normally at least two bins wide.
        const auto lo = std::min (bins, std::size_t (hz / std::pow (2.0, 1.0 / 6.0) / binHz));
        const auto hi = std::min (bins, std::max (lo + 1, std::size_t (hz * std::pow (2.0, 1.0 / 6.0) / binHz)));
        return (cumulative[hi + 1] - cumulative[lo]) / double (hi + 1 - lo);
    };
    // A grid of 1/96 octave from 50 Hz to just below Nyquist.
    std::vector<double> grid;
    // Each step multiplies by 2^(1/96), giving 96 grid points per octave.
    for (double hz = 50.0; hz < 0.49 * r.rate; hz *= std::pow (2.0, 1.0 / 96.0))
        grid.push_back (hz);
    double top = 0.0;
    for (double hz : grid)
        top = std::max (top, smoothed (hz));
    double edge = grid.front();
    // The last grid point at or above 1% of the peak power (-20 dB) wins, so dips below the
    // threshold lower down do not end the band.
    for (double hz : grid)
        if (smoothed (hz) >= 0.01 * top)
            edge = hz;
    return edge;
}

std::vector<double> arrivalSeconds (const Response& r, const std::vector<double>& frequencies, double bandwidthHz)
{
    std::vector<double> arrivals;
    for (const auto& envelope : bandEnvelopes (r, frequencies, bandwidthHz))
    {
        const double top = *std::max_element (envelope.begin(), envelope.end());
        std::size_t i = 0;
        // Walks forward to the first sample reaching half the band's maximum; that index divided
        // by the rate is the arrival time.
        while (i < envelope.size() && envelope[i] < 0.5 * top)
            ++i;
        arrivals.push_back (double (i) / r.rate);
    }
    return arrivals;
}

std::vector<double> echoSpacingSeconds (const Response& r, const std::vector<double>& frequencies, double bandwidthHz,
                                        double minSeconds, double maxSeconds)
{
    std::vector<double> spacings;
    for (const auto& envelope : bandEnvelopes (r, frequencies, bandwidthHz))
    {
        const std::size_t size = NextPowerOfTwo (2 * envelope.size());
        Spectrum s = spectrumOf (envelope.data(), envelope.size(), size);
        s[0] = 0.0; // without the mean, only the repetition remains
        for (auto& v : s)
            v = std::norm (v);
        Fft (size).inverse (s);
        const auto first = std::size_t (minSeconds * r.rate);
        // Two samples short of the envelope length so that the parabolic fit can read best+1.
        const auto last = std::min (std::size_t (maxSeconds * r.rate), envelope.size() - 2);
        std::size_t best = first;
        // Signed comparison here: the wanted repetition shows as a positive correlation of the
        // mean-free envelope.
        for (std::size_t lag = first; lag <= last; ++lag)
            if (s[lag].real() > s[best].real())
                best = lag;
        const double offset = parabolicOffset (s[best - 1].real(), s[best].real(), s[best + 1].real());
        spacings.push_back ((double (best) + offset) / r.rate);
    }
    return spacings;
}

double rms (const float* x, std::size_t from, std::size_t to)
{
    double sum = 0.0;
    for (std::size_t i = from; i < to; ++i)
        sum += double (x[i]) * double (x[i]);
    // An empty or reversed range returns 0 instead of dividing by zero.
    return to > from ? std::sqrt (sum / double (to - from)) : 0.0;
}

double peakOf (const float* x, std::size_t count)
{
    double peak = 0.0;
    for (std::size_t i = 0; i < count; ++i)
        peak = std::max (peak, double (std::abs (x[i])));
    return peak;
}

std::vector<float> stretchTwice (const float* x, std::size_t count)
{
    const std::size_t size = NextPowerOfTwo (count);
    const Spectrum s = spectrumOf (x, count, size);
    // The spectrum moves into the lower half of a transform twice as long;
    // the Nyquist bin is shared between its two images.
    Spectrum wide (2 * size, 0.0);
    // Bins below Nyquist keep their indices in the twice-long transform and the negative ones move
    // to its top. The new middle stays empty, which interpolates the signal at twice the rate.
    for (std::size_t k = 0; k < size / 2; ++k)
        wide[k] = s[k];
    for (std::size_t k = 1; k < size / 2; ++k)
        wide[2 * size - k] = s[size - k];
    wide[size / 2] = 0.5 * s[size / 2];
    wide[2 * size - size / 2] = 0.5 * s[size / 2];
    // The inverse divides by 2*size rather than size, which halves the amplitude.
    Fft (2 * size).inverse (wide);
    std::vector<float> out (2 * count);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = float (wide[i].real());
    return out;
}
} // namespace VEN::SpringGen
