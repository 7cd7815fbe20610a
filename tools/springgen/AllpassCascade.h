// A chain of identical first-order all-passes A(z) = (a + z^-K) / (1 + a z^-K).
// With K > 1 ("stretched") the chain delays frequencies near fs / (2K) most,
// which is what turns each echo of a spring into a rising chirp.
#pragma once

#include <vector>

namespace VEN::SpringGen
{
class AllpassCascade
{
public:
    AllpassCascade (int stages, int stretch, double coefficient);

    double process (double x)
    {
        // y = a x + w[n-K] with w = x - a y: one state line per stage.
        double* row = state.data() + position * stages;
        for (int i = 0; i < stages; ++i)
        {
            const double y = a * x + row[i];
            row[i] = x - a * y;
            x = y;
        }
        position = position + 1 == stretch ? 0 : position + 1;
        return x;
    }

    // Group delay in samples at normalised angular frequency w.
    double groupDelay (double w) const;

private:
    int stages;
    int stretch;
    double a;
    int position = 0;
    std::vector<double> state;
};
} // namespace VEN::SpringGen
