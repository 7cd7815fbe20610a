/*
 * Designs the five coefficients of one IIR section. prototype works out bilinear-transform
 * formulas from the sine and cosine of the clamped, normalised frequency. prewarped sends Peak,
 * HighShelf, LowPass and HighPass to matched designs and every other type to prototype. Each
 * matched design samples the analog prototype's magnitude, through the magnitude helpers, at one
 * or two frequencies. It maps those frequencies through the bilinear tangent and solves for
 * coefficients whose digital response meets the sampled values, with the Nyquist gain taken from
 * the analog one. Nothing is kept between calls; each routine writes only through c.
 */
#include "ven_dsp/FilterDesign.h"

#include "ven_dsp/MathConstants.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace VEN::DSP
{

namespace
{

    // Divides all five by a0 and stores them in the header's order, so a1 lands in c[2], ahead of
    // b2.
    void writeNormalised (double* c, double b0, double b1, double b2, double a0, double a1, double a2)
    {
        c[0] = b0 / a0;
        c[1] = b1 / a0;
        c[2] = a1 / a0;
        c[3] = b2 / a0;
        c[4] = a2 / a0;
    }

    // Analog magnitudes of the prototypes the matched designs fit, at the
    // angular frequency w (rad/s); w0 = 2 pi f.
    double magnitudeLowPass (double w, double w0, double q)
    {
        // At w = w0 the first term vanishes and the second is 1/q², so this returns q; for q = 2
        // it returns 2.
        const double r = w / w0;
        return 1.0 / std::sqrt ((1.0 - r * r) * (1.0 - r * r) + (w / (q * w0)) * (w / (q * w0)));
    }

    double magnitudeHighPass (double w, double w0, double q)
    {
        // The low pass with the ratio inverted: this also returns q at w = w0, and it tends to 1
        // as w grows.
        const double r = w0 / w;
        return 1.0 / std::sqrt ((w0 / (q * w)) * (w0 / (q * w)) + (1.0 - r * r) * (1.0 - r * r));
    }

    double magnitudeHighShelf (double w, double w0, double q, double g)
    {
        // Starts at 1 for w = 0 and tends to g as w grows, because num is led by g² r⁴ and den by
        // r⁴.
        const double r = w / w0;
        const double rq = w / (w0 * q);
        const double num = g * rq * rq + (1.0 - g * r * r) * (1.0 - g * r * r);
        const double den = (1.0 - r * r) * (1.0 - r * r) + rq * rq;
        return std::sqrt (num / den);
    }

    double peakMagnitude (double w2, double w0, double q, double gPeak)
    {
        // w2 is the squared angular frequency, so callers can form it as they need.
        const double d = w2 - w0 * w0;
        // Equals gPeak at w2 = w0², where d is zero, and equals 1 at w2 = 0.
        const double qd = q * q * d * d;
        return std::sqrt ((qd + gPeak * gPeak * w0 * w0 * w2) / (qd + w0 * w0 * w2));
    }

    void designPeak (double* c, double fs, double f, double q, double g)
    {
        const double w0 = TWO_PI * f;
        // A cut is designed as the boost by 1/g and then inverted below; g = 0.5 designs a boost
        // of 2.
        double gPeak = g < 1.0 ? 1.0 / g : g;
        // Keeps gPeak above 1, because at unity both d and e come out as exactly 1, and e - 1 and
        // d2 - 1 are divisors below.
        gPeak = std::max (gPeak, 1.000001);

        // The match frequency is w0, but never beyond this multiple of fs; that keeps w / (2 fs)
        // below pi/2, so t1 stays finite.
        const double w = std::min (w0, 3.1384510609362035 * fs);
        const double t1 = std::tan (w / (2.0 * fs));
        const double d = peakMagnitude (w * w, w0, q, gPeak);
        const double e = std::sqrt (d) * std::sqrt (d);
        const double g2 = gPeak * gPeak;
        const double q2 = q * q;
        const double s1 = std::sqrt ((g2 - e) * (g2 - e + 4.0 * e * q2 - 4.0 * q2));
        const double t2 = std::tan (w0 * std::sqrt (2.0 * (2.0 * e * q2 + g2 - e - 2.0 * q2 - s1) / (e - 1.0)) / (2.0 * q)
                                    / (2.0 * fs));

        // The Nyquist frequency's powers are formed as fs^2 pi^2 (and fs^4 pi^4
        // inside the magnitude), matching the design's reference values.
        const double nyq2 = fs * fs * PI * PI;
        // This is q² (Nyquist² - w0²)², the peakMagnitude term taken at w = pi fs, so g1 is the
        // analog magnitude at Nyquist.
        const double qdn = q2 * (fs * fs * fs * fs * PI * PI * PI * PI - 2.0 * nyq2 * w0 * w0 + w0 * w0 * w0 * w0);
        double g1 = std::sqrt ((qdn + g2 * w0 * w0 * nyq2) / (qdn + w0 * w0 * nyq2));
        // Capped just under d so that d2 - g1² stays positive under v's root; with d = 2 the cap
        // is 1.999999.
        g1 = std::min (g1, 1.0 + 0.999999 * (d - 1.0));

        const double d2 = d * d;
        const double v = std::sqrt ((d2 - g1 * g1) / (d2 - 1.0)) * t1 * t1;
        const double o = 2.0 * v * (d2 - g1 - std::sqrt ((d2 - 1.0) * (d2 - g1 * g1)));
        const double f2 = t2 * t2;
        const double aq = std::sqrt ((o * f2 + e * (f2 - v) * (f2 - v) - (g1 * f2 - v) * (g1 * f2 - v)) / ((d2 - e) * f2));
        const double bq = std::sqrt (aq * aq * d2 - o);

        // At z = -1 the boost sums to 4 g1 and the reference sums to 4, so the boost's Nyquist
        // gain is g1 and the swapped cut's Nyquist gain is 1/g1.
        const double boost[3] = { g1 + v + bq, -2.0 * (g1 - v), g1 + v - bq };
        const double reference[3] = { 1.0 + v + aq, -2.0 * (1.0 - v), 1.0 + v - aq };
        const bool cut = g < 1.0; // a NaN gain designs the boost
        const double* num = cut ? reference : boost;
        const double* den = cut ? boost : reference;
        writeNormalised (c, num[0], num[1], num[2], den[0], den[1], den[2]);
    }

    void designHighShelf (double* c, double fs, double f, double q, double g)
    {
        const double w0 = TWO_PI * f;
        // gn is the analog shelf's gain at Nyquist, and the section reproduces it exactly (see
        // c[0]).
        const double nyq = PI * fs;
        // Caps the match frequency at 0.7 pi fs, which keeps the tangent argument well below pi/2.
        const double wc = std::min (w0, 0.7 * PI * fs);
        const double gn = magnitudeHighShelf (nyq, w0, q, g);
        const double x = std::tan (wc / (2.0 * fs));
        // y is the zeros' tangent, x scaled by 1/sqrt(gn); this makes the DC gain gn y²/x² come
        // out as 1.
        const double y = x / std::sqrt (gn);
        // omega1 and omega2 undo the prewarp to give the analog frequencies being matched: h1 for
        // the poles, and r2, the reciprocal magnitude, for the zeros.
        const double omega1 = 2.0 * fs * std::atan (x);
        const double omega2 = 2.0 * fs * std::atan (y);
        const double h1 = magnitudeHighShelf (omega1, w0, q, g);
        const double r2 = 1.0 / magnitudeHighShelf (omega2, w0, q, g);
        const double fGap = (gn - 1.0) * (gn - 1.0);
        const double dn = 1.0 / gn;
        const double eGap = (dn - 1.0) * (dn - 1.0);

        // Alternating fit of the pole and zero quality factors; the round count
        // is part of the design.
        double qp = h1 / std::sqrt (gn / (q * q) + fGap);
        double qz = 0.0;
        for (int round = 0; round < 8; ++round)
        {
            qz = r2 / std::sqrt (dn / (qp * qp) + eGap);
            qp = h1 / std::sqrt (gn / (qz * qz) + fGap);
        }
        // One last zero update, so that qz agrees with the final qp.
        qz = r2 / std::sqrt (dn / (qp * qp) + eGap);

        const double a0 = 1.0 + x * x + x / qp;
        // At z = -1 the numerator sums to 4 gn/a0 and the denominator to 4/a0, giving a Nyquist
        // gain of gn; at z = 1 they give 4 gn y² and 4 x², a DC gain of 1.
        c[0] = gn * (1.0 + y * y + y / qz) / a0;
        c[1] = 2.0 * gn * (y * y - 1.0) / a0;
        c[2] = 2.0 * (x * x - 1.0) / a0;
        c[3] = gn * (1.0 + y * y - y / qz) / a0;
        c[4] = (1.0 + x * x - x / qp) / a0;
    }

    void designLowPass (double* c, double fs, double f, double q, double g)
    {
        const double w0 = TWO_PI * f;
        const double fq = fs / (f * q);
        const double nr = 2.0 - (0.7071067811865476 * fs / f) * (0.7071067811865476 * fs / f);
        // k is the analog magnitude at Nyquist. With w = pi fs, fq and nr are twice the two terms
        // under magnitudeLowPass's root, so 2 over their length equals that magnitude.
        double k = 2.0 / std::sqrt (fq * fq + nr * nr);
        // (k - 1)² divides beta0 and beta1, so k is held at least 1e-6 away from 1.
        if (std::fabs (k - 1.0) < 0.000001)
            k = k >= 1.0 ? 1.000001 : 0.999999;

        double x;
        // Above this q the analog response has a peak, and the match uses the peak frequency w0
        // sqrt(1 - 1/(2q²)), capped so that its tangent stays finite.
        if (q > 0.7071077811865476)
        {
            const double wp = std::min (w0 * std::sqrt (1.0 - 1.0 / (2.0 * q * q)), 3.1258846903218442 * fs);
            // Holds hp above k so that hp² - k² in x stays positive.
            const double hp = std::max (magnitudeLowPass (wp, w0, q), 1.000001 * k);
            double t = std::fabs (std::tan (wp / (2.0 * fs)));
            // Clamping t to [1e-6, 1e6] keeps x from being zero or unbounded.
            if (t < 0.000001)
                t = 0.000001;
            if (t > 1000000.0)
                t = 1000000.0;
            x = t * std::pow ((hp * hp - k * k) / (hp * hp - 1.0), 0.25);
        }
        else
        {
            const double q2 = q * q;
            const double wb = w0 * std::sqrt (0.5 * ((2.0 - 1.0 / q2) + std::sqrt (4.0 / k + (1.0 - 4.0 * q2) / (q2 * q2))));
            x = std::min (w0 * std::pow (1.0 - k * k, 0.25) / (2.0 * fs), std::tan (wb / (2.0 * fs)));
        }

        // x and x / sqrt(k) are the prewarped tangents; mapping them back gives the analog
        // frequencies at which h1 and h2 are taken.
        const double omega1 = 2.0 * fs * std::atan (x);
        const double omega2 = 2.0 * fs * std::atan (x / std::sqrt (k));
        const double h1 = magnitudeLowPass (omega1, w0, q);
        const double h2 = magnitudeLowPass (omega2, w0, q);
        const double h1s = h1 * h1;
        const double h2s = h2 * h2;
        const double km1 = (k - 1.0) * (k - 1.0);
        const double beta0 = std::sqrt (k * (h1s - h2s) / (km1 * (k + h2s)));
        const double beta1 = std::sqrt (k * k * (h1s - h2s) / (km1 * (k + h1s) * h2s));

        const double x2 = x * x;
        const double sk = std::sqrt (k);
        const double a0 = beta1 * (beta0 * x2 + x + beta0);
        // At z = 1 both sides sum to 4 beta0 beta1 x², times g on top, so DC gain is g. At z = -1
        // they give 4 g beta0 beta1 k over 4 beta0 beta1, so Nyquist gain is g k.
        c[0] = g * beta0 * (beta1 * (k + x2) + sk * x) / a0;
        c[1] = 2.0 * g * beta0 * beta1 * (x2 - k) / a0;
        c[2] = 2.0 * beta0 * beta1 * (x2 - 1.0) / a0;
        c[3] = g * beta0 * (beta1 * (k + x2) - sk * x) / a0;
        c[4] = beta1 * (beta0 * x2 - x + beta0) / a0;
    }

    void designHighPass (double* c, double fs, double f, double q, double g)
    {
        const double w0 = TWO_PI * f;
        // Caps the match frequency at 0.85 pi fs so that tan(wc / (2 fs)) stays finite.
        const double wc = std::min (w0, 0.85 * PI * fs);
        // The second matching frequency is the square root of the number wc
        // itself, taken as an angular frequency; it is part of the design.
        const double sw = std::sqrt (wc);
        const double h1 = magnitudeHighPass (wc, w0, q);
        // This is magnitudeHighPass written out at sw, with w0²/wc standing for (w0/sw)², since
        // sw² = wc.
        const double h2 = 1.0 / std::sqrt ((w0 / (q * sw)) * (w0 / (q * sw)) + (1.0 - w0 * w0 / wc) * (1.0 - w0 * w0 / wc));
        const double t1 = std::tan (wc / (2.0 * fs));
        const double t2 = std::tan (sw / (2.0 * fs));
        const double ratio = h1 * t2 / h2;
        // The floor keeps the root real when ratio is below t1.
        const double qh = std::sqrt (std::max (ratio * ratio - t1 * t1, 0.000001)) * t2 / (t1 * t1 - t2 * t2);

        // The numerator d(1, -2, 1) puts a double zero at DC. At z = -1 the sums are 4d/a0 and
        // 4/a0, so the Nyquist gain is d = g h1 / qh.
        const double d = g * h1 / qh;
        const double a0 = 1.0 + t1 * t1 + t1 / qh;
        c[0] = d / a0;
        c[1] = -2.0 * d / a0;
        c[2] = 2.0 * (t1 * t1 - 1.0) / a0;
        c[3] = d / a0;
        c[4] = (1.0 + t1 * t1 - t1 / qh) / a0;
    }

} // namespace

void prototype (double* c, PrototypeFilterType type, double fs, double frequency, double q, double g)
{
    // alpha divides by 2q and w divides by fs, hence the positive q and fs.
    assert (c != nullptr && fs > 0.0 && q > 0.0);
    // Clamps the frequency to 0.995 of Nyquist; at fs = 48000, f is capped at 23880.
    const double f = std::min (frequency, 0.995 * fs * 0.5);
    const double w = f * TWO_PI / fs;
    const double s = std::sin (w);
    const double co = std::cos (w);
    const double alpha = s / (q + q);
    // a = sqrt(g), so the shelves settle at gain a² = g, and the peak reaches g at its centre.
    const double a = std::sqrt (g);
    const double h = co + 1.0;
    const double sa = 2.0 * std::sqrt (a) * alpha;

    switch (type)
    {
        case FirstOrderLowShelf:
            // At z = 1 this section gives 2gs / 2s = g; at z = -1 it gives 2h / 2h = 1. The high
            // shelf below swaps which end gets g.
            writeNormalised (c, g * s + h, g * s - h, 0.0, s + h, s - h, 0.0);
            break;
        case FirstOrderHighShelf:
            writeNormalised (c, s + g * h, s - g * h, 0.0, s + h, s - h, 0.0);
            break;
        case FirstOrderAllPass:
            writeNormalised (c, g * (s - h), g * (s + h), 0.0, s + h, s - h, 0.0);
            break;
        case LowPass:
            // For the second-order pass, notch and all-pass types, g scales only the numerator;
            // Peak ignores it except through a.
            writeNormalised (c, g * (1.0 - co) / 2.0, g * (1.0 - co), g * (1.0 - co) / 2.0, 1.0 + alpha, -2.0 * co, 1.0 - alpha);
            break;
        case HighPass:
            writeNormalised (c, g * (1.0 + co) / 2.0, -g * (1.0 + co), g * (1.0 + co) / 2.0, 1.0 + alpha, -2.0 * co, 1.0 - alpha);
            break;
        case BandPass:
            writeNormalised (c, g * alpha, 0.0, -g * alpha, 1.0 + alpha, -2.0 * co, 1.0 - alpha);
            break;
        case Notch:
            writeNormalised (c, g, -2.0 * g * co, g, 1.0 + alpha, -2.0 * co, 1.0 - alpha);
            break;
        case AllPass:
            writeNormalised (c, g * (1.0 - alpha), -2.0 * g * co, g * (1.0 + alpha), 1.0 + alpha, -2.0 * co, 1.0 - alpha);
            break;
        case LowShelf:
            writeNormalised (c, a * ((a + 1.0) - (a - 1.0) * co + sa), 2.0 * a * ((a - 1.0) - (a + 1.0) * co),
                             a * ((a + 1.0) - (a - 1.0) * co - sa), (a + 1.0) + (a - 1.0) * co + sa,
                             -2.0 * ((a - 1.0) + (a + 1.0) * co), (a + 1.0) + (a - 1.0) * co - sa);
            break;
        case HighShelf:
            writeNormalised (c, a * ((a + 1.0) + (a - 1.0) * co + sa), -2.0 * a * ((a - 1.0) + (a + 1.0) * co),
                             a * ((a + 1.0) + (a - 1.0) * co - sa), (a + 1.0) - (a - 1.0) * co + sa,
                             2.0 * ((a - 1.0) - (a + 1.0) * co), (a + 1.0) - (a - 1.0) * co - sa);
            break;
        case Peak:
            writeNormalised (c, 1.0 + alpha * a, -2.0 * co, 1.0 - alpha * a, 1.0 + alpha / a, -2.0 * co, 1.0 - alpha / a);
            break;
        default:
            // No design exists for other values; leave a pass-through section.
            writeNormalised (c, 1.0, 0.0, 0.0, 1.0, 0.0, 0.0);
            break;
    }
}

// f is passed on unclamped. prototype clamps it itself, while the matched designs cap only their
// match frequencies.
void prewarped (double* c, PrototypeFilterType type, double fs, double f, double q, double g)
{
    assert (c != nullptr && fs > 0.0 && q > 0.0);
    switch (type)
    {
        case Peak:
            designPeak (c, fs, f, q, g);
            break;
        case HighShelf:
            designHighShelf (c, fs, f, q, g);
            break;
        case LowPass:
            designLowPass (c, fs, f, q, g);
            break;
        case HighPass:
            designHighPass (c, fs, f, q, g);
            break;
        default:
            prototype (c, type, fs, f, q, g);
            break;
    }
}

} // namespace VEN::DSP
