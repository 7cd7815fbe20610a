/*
 * Builds the printed scale for each panel knob. legendFor picks a caption, a list of marks and the
 * size flag by parameter id, and the helpers place each mark at a proportion from 0 to 1 of the
 * rotary arc. Unit scales map their values through the inverse of the control laws, so a mark sits
 * where the parameter's text reads that value. Marks are not sorted and may share a position.
 */
#include "Scales.h"

#include "ControlLaws.h"

#include <cmath>
#include <cstdlib>
#include <initializer_list>

namespace VEN::ArtGen
{

// The scales follow the parameters' own text laws, so a knob pointing at a
// printed number shows that number in the host as well.
static std::vector<ScaleMark> zeroToTen()
{
    std::vector<ScaleMark> marks;
    // Eleven labelled long ticks: 0 at proportion 0, 5 at 0.5 and 10 at 1.
    for (int i = 0; i <= 10; ++i)
        marks.push_back ({ (float) i / 10.0f, juce::String (i), true });
    return marks;
}

// Labelled long ticks and bare short ones at values of the parameter's unit.
template <typename ToProportion>
static std::vector<ScaleMark> unitMarks (std::initializer_list<std::pair<float, const char*>> labelled,
                                         std::initializer_list<float> bare, ToProportion toProportion)
{
    std::vector<ScaleMark> marks;
    for (auto [value, text] : labelled)
        marks.push_back ({ toProportion (value), text, true });
    for (float value : bare)
        marks.push_back ({ toProportion (value), {}, false });
    return marks;
}

static std::vector<ScaleMark> frequencyMarks()
{
    using namespace VEN::ControlLaw;
    // Bass cut is linear in hertz, so a mark's proportion is its offset from bassCutLowestHz
    // divided by bassCutSpanHz.
    return unitMarks ({ { 10.0f, "10" }, { 200.0f, "200" }, { 400.0f, "400" }, { 600.0f, "600" }, { 800.0f, "800" },
                        { 1000.0f, "1k" } },
                      { 100.0f, 300.0f, 500.0f, 700.0f, 900.0f },
                      [] (float hz) { return (hz - bassCutLowestHz) / bassCutSpanHz; });
}

static std::vector<ScaleMark> timeMarks()
{
    return unitMarks ({ { 0.0f, "0" }, { 10.0f, "10" }, { 20.0f, "20" }, { 50.0f, "50" }, { 100.0f, "100" },
                        { 200.0f, "200" }, { 500.0f, "500" } },
                      { 5.0f, 15.0f, 30.0f, 300.0f },
                      [] (float ms) {
                          using namespace VEN::ControlLaw;
                          const double t = ms;
                          // Up to the knee the proportion grows linearly with the milliseconds.
                          // Above it the proportion grows with the logarithm, so each equal ratio
                          // of times takes an equal share of arc.
                          return (float) (t <= preDelayKneeMs ? t / preDelayLinearMs
                                                              : std::log (t / preDelayCurveMs) / preDelayCurveRate);
                      });
}

static std::vector<ScaleMark> gainMarks()
{
    // The dB range is truncated to a whole number, and ticks step by 5 from -range up to the last
    // step not above +range.
    const int range = (int) VEN::ControlLaw::toneRangeDb;
    std::vector<ScaleMark> marks;
    for (int db = -range; db <= range; db += 5)
    {
        // With a range of 15, this gives labelled long ticks at -15, -10, 0, +10 and +15, and bare
        // ones at -5 and +5. -15 maps to 0, 0 to 0.5 and +15 to 1.
        const bool labelled = db % 10 == 0 || std::abs (db) == range;
        // Positive values get an explicit plus sign, negatives carry their own minus, and zero
        // stays unsigned.
        const juce::String text = labelled ? (db > 0 ? "+" + juce::String (db) : juce::String (db)) : juce::String();
        marks.push_back ({ (float) (db + range) / (float) (2 * range), text, labelled });
    }
    return marks;
}

static std::vector<ScaleMark> mixMarks()
{
    std::vector<ScaleMark> marks;
    // Long ticks fall at 0, 0.5 and 1, and short ones at each tenth between. None of them is
    // labelled.
    for (int i = 0; i <= 10; ++i)
        marks.push_back ({ (float) i / 10.0f, {}, i % 5 == 0 });
    // The end words are separate marks at the same positions as the first and last long ticks, so
    // those positions appear twice.
    marks.push_back ({ 0.0f, "DRY", true });
    marks.push_back ({ 1.0f, "WET", true });
    return marks;
}

// The dwell's own text is a percentage, so its scale reads in percent too:
// long ticks at every 20 %, short ones between.
static std::vector<ScaleMark> percentMarks()
{
    std::vector<ScaleMark> marks;
    for (int percent = 0; percent <= 100; percent += 10)
        marks.push_back ({ (float) percent / 100.0f, percent % 20 == 0 ? juce::String (percent) : juce::String(), percent % 20 == 0 });
    return marks;
}

static std::vector<ScaleMark> choiceMarks (const juce::StringArray& names)
{
    std::vector<ScaleMark> marks;
    for (int i = 0; i < names.size(); ++i)
        marks.push_back ({ (float) i / (float) (names.size() - 1), names[i], true });
    return marks;
}

KnobLegend legendFor (VEN::ZERVBParameterId parameter)
{
    using namespace VEN;
    switch (parameter)
    {
        // Only the four level knobs are large. An id not listed gets an empty caption and no
        // marks.
        case paramInputA: return { "INPUT A", zeroToTen(), true };
        case paramInputB: return { "INPUT B", zeroToTen(), true };
        case paramOutputA: return { "OUTPUT A", zeroToTen(), true };
        case paramOutputB: return { "OUTPUT B", zeroToTen(), true };
        case paramMode: return { "MODE", choiceMarks ({ "MONO", "STEREO", "MONO2ST" }), false };
        case paramSpringSize: return { "SIZE", choiceMarks ({ "1/2", "2/3", "5/6", "1", "4/3", "5/3", "2" }), false };
        case paramBassCut: return { "BASS CUT", frequencyMarks(), false };
        case paramPreDelay: return { "PRE DELAY", timeMarks(), false };
        case paramDecay: return { "DECAY", zeroToTen(), false };
        case paramLow: return { "LOW", gainMarks(), false };
        case paramMid: return { "MID", gainMarks(), false };
        case paramHigh: return { "HIGH", gainMarks(), false };
        case paramMix: return { "MIX", mixMarks(), false };
        case paramDwell: return { "DWELL", percentMarks(), false };
        default: return { {}, {}, false };
    }
}

} // namespace VEN::ArtGen
