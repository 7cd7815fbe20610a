#include "BankArrays.h"
#include "TankTable.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace VEN::SpringGen;
namespace IR = VEN::IR;

namespace
{
const std::vector<double> ARRIVALFRACTIONS = { 0.3, 0.5, 0.7, 0.8, 0.9 };

struct Measured
{
    double echoMs, t60, edgeHz;
    std::vector<double> arrivalsMs;
    std::vector<double> spacingsMs;
};

Measured measure (const BankArray& a)
{
    const double ratio = IR::SIZERATIOS[a.sizeIndex].value();
    const double fC = TANKS[a.springIndex].springs[0].cutoffHz / ratio;
    std::vector<double> frequencies;
    for (double f : ARRIVALFRACTIONS)
        frequencies.push_back (f * fC);
    Measured m { 1000.0 * echoPeriodSeconds (a.response, fC / 3.0), t60Seconds (a.response), bandEdgeHz (a.response), {}, {} };
    for (double t : arrivalSeconds (a.response, frequencies, 0.02 * fC))
        m.arrivalsMs.push_back (1000.0 * t);
    for (double t : echoSpacingSeconds (a.response, frequencies, 0.02 * fC, 0.6e-3 * m.echoMs, 3e-3 * m.echoMs))
        m.spacingsMs.push_back (1000.0 * t);
    return m;
}

class SpringTank : public testing::TestWithParam<int>
{
};
} // namespace

// Size "1" of each tank in both families against the tank table: the echo
// period of its main spring, its T60, an upper band edge just above fC and
// chirps that rise with frequency below fC.
TEST_P (SpringTank, MatchesItsTableEntryInBothFamiliesAlike)
{
    const int s = GetParam();
    const TankSpec& tank = TANKS[s];
    const SpringSpec& main = tank.springs[0];
    Measured byFamily[2];
    for (int f = 0; f < 2; ++f)
    {
        const auto a = bankArray (s, IR::FAMILIES[f], IR::SIZEONE);
        const Measured m = byFamily[f] = measure (a);
        EXPECT_NEAR (m.echoMs, main.echoMs, 0.03 * main.echoMs) << a.name();
        EXPECT_NEAR (m.t60, tank.t60, 0.1 * tank.t60) << a.name();
        EXPECT_GT (m.edgeHz, main.cutoffHz) << a.name();
        EXPECT_LT (m.edgeHz, 1.3 * main.cutoffHz) << a.name();
        // Dispersion: below fC higher frequencies arrive later in the first
        // echo and take longer for each round trip; near fC the drip lags
        // well behind the low frequencies.
        for (std::size_t i = 1; i < ARRIVALFRACTIONS.size(); ++i)
        {
            EXPECT_GT (m.arrivalsMs[i], m.arrivalsMs[i - 1]) << a.name() << " at " << ARRIVALFRACTIONS[i] << " fC";
            EXPECT_GT (m.spacingsMs[i], m.spacingsMs[i - 1]) << a.name() << " at " << ARRIVALFRACTIONS[i] << " fC";
        }
        EXPECT_GT (m.arrivalsMs.back() - m.arrivalsMs.front(), 5.0) << a.name();
        EXPECT_GT (m.spacingsMs.back() - m.spacingsMs.front(), 10.0) << a.name();
        EXPECT_NEAR (m.spacingsMs.front(), main.echoMs, 0.05 * main.echoMs) << a.name();
    }
    // The two families are one tank: the same figures in milliseconds.
    EXPECT_NEAR (byFamily[0].echoMs, byFamily[1].echoMs, 0.1);
    EXPECT_NEAR (byFamily[0].t60, byFamily[1].t60, 0.02 * tank.t60);
    EXPECT_NEAR (byFamily[0].edgeHz, byFamily[1].edgeHz, 0.02 * byFamily[0].edgeHz);
    for (std::size_t i = 0; i < ARRIVALFRACTIONS.size(); ++i)
    {
        EXPECT_NEAR (byFamily[0].arrivalsMs[i], byFamily[1].arrivalsMs[i], 0.3) << ARRIVALFRACTIONS[i] << " fC";
        EXPECT_NEAR (byFamily[0].spacingsMs[i], byFamily[1].spacingsMs[i], 0.3) << ARRIVALFRACTIONS[i] << " fC";
    }
}

INSTANTIATE_TEST_SUITE_P (AllTanks, SpringTank, testing::Range (0, 6),
                          [] (const testing::TestParamInfo<int>& paramInfo) { return std::string ("Spring") + char ('A' + paramInfo.param); });

// Every size is size "1" time-scaled by its ratio, including size "2" as the
// engine makes it: periods and decay grow with the ratio, the band edge falls.
TEST (SpringBankSizes, AreTimeScaledCopiesOfSizeOne)
{
    const int s = 0;
    const auto one = bankArray (s, 22050, IR::SIZEONE);
    const Measured reference = measure (one);
    const auto stretched = stretchTwice (one.response.samples, one.response.count);
    for (int z = 0; z < IR::NUMSIZES; ++z)
    {
        BankArray a = bankArray (s, 22050, std::min (z, IR::NUMSTOREDSIZES - 1));
        if (z == IR::NUMSTOREDSIZES)
            a = { s, 22050, z, { stretched.data(), stretched.size(), 44100.0 } };
        const double ratio = IR::SIZERATIOS[z].value();
        const Measured m = measure (a);
        EXPECT_NEAR (m.echoMs, ratio * reference.echoMs, 0.01 * ratio * reference.echoMs) << "size " << z;
        EXPECT_NEAR (m.t60, ratio * reference.t60, 0.03 * ratio * reference.t60) << "size " << z;
        EXPECT_NEAR (m.edgeHz, reference.edgeHz / ratio, 0.03 * reference.edgeHz / ratio) << "size " << z;
    }
}
