// Coefficient design for one first- or second-order IIR section. Any thread;
// nothing allocates or locks.
//
// Every routine writes five doubles, normalised to a0 = 1, in the order
// b0, b1, a1, b2, a2 (the first three alone make a first-order section).
// The section is run in transposed direct form II:
//   y = c[0]*x + s1;  s1 = c[1]*x - c[2]*y + s2;  s2 = c[3]*x - c[4]*y.
#pragma once

namespace VEN::DSP
{

enum PrototypeFilterType
{
    FirstOrderLowShelf = 3,
    FirstOrderHighShelf = 4,
    FirstOrderAllPass = 5,
    LowPass = 6,
    HighPass = 7,
    BandPass = 8,
    Notch = 9,
    AllPass = 10,
    LowShelf = 11,
    HighShelf = 12,
    Peak = 13
};

// Bilinear-transform (cookbook) designs. gain is a linear factor.
void prototype (double* coefficients, PrototypeFilterType type, double sampleRate, double frequency,
                double q, double gain);

// LowPass, HighPass, HighShelf and Peak matched to the analog prototype's
// magnitude, so the response does not collapse towards Nyquist; every other
// type is designed exactly as by prototype.
void prewarped (double* coefficients, PrototypeFilterType type, double sampleRate, double frequency,
                double q, double gain);

} // namespace VEN::DSP
