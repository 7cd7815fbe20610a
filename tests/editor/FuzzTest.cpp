// Damaged input the editor reads or writes: settings files of any content,
// and preset files written after the processor took a corrupted session.

#include "EditorFixture.h"
#include "PresetFile.h"
#include "SettingsFile.h"
#include "StateBlobs.h"

#include <random>

namespace VEN::EditorTest
{
namespace
{

    bool isKnown (VEN::MenuChoice choice, std::initializer_list<VEN::MenuChoice> known)
    {
        // A linear search; the lists hold at most six choices.
        return std::find (known.begin(), known.end(), choice) != known.end();
    }

    // Seeded contents: random bytes, a good file cut or with flipped bytes, and
    // odd JSON (deep nesting, huge numbers, wrong types, duplicate keys).
    std::vector<std::string> damagedSettings (unsigned seed, int count)
    {
        // A valid file that the cut and the bit-flipped cases start from.
        const std::string good = R"({"knob_mode": "circular", "knob_sensitivity": "low", "gui_size": "xxl"})";
        // Hand-made inputs that stress the parser: very deep nesting, numbers beyond the range of
        // a double, null values, duplicate keys, an escaped zero byte, a lone surrogate escape, a
        // one-megabyte string and an unterminated run of quotes.
        const std::vector<std::string> odd {
            std::string (200000, '['),
            std::string (200000, '{'),
            "{\"knob_mode\": " + std::string (100000, '[') + "}",
            R"({"knob_mode": 1e999, "gui_size": -1e999, "knob_sensitivity": null})",
            R"({"gui_size": "xl", "gui_size": "xs"})",
            R"({"knob_mode": "circular\u0000linear"})",
            R"({"knob_mode": "\ud800"})",
            std::string ("{\"gui_size\": \"") + std::string (1 << 20, 'x') + "\"}",
            "\xff\xfe{\x00\"\x00}",
            "{\"a\":" + std::string (50000, '"'),
        };

        // std::mt19937 gives the same sequence for a given seed on every platform, so a failing
        // content comes back on every run.
        std::mt19937 random (seed);
        // Uniform in [0, n - 1]; n must be at least 1, because n - 1 would wrap around for an
        // unsigned 0.
        const auto below = [&random] (size_t n) { return (size_t) std::uniform_int_distribution<size_t> (0, n - 1) (random); };
        std::vector<std::string> contents;

        for (int i = 0; i < count; ++i)
        {
            std::string c;
            // The four kinds take turns, so 400 contents give 100 of each.
            switch (i % 4)
            {
                case 0:
                    // Between 0 and 399 bytes, each one any of 256 values.
                    c.resize (below (400));
                    for (auto& ch : c)
                        ch = (char) below (256);
                    break;
                case 1:
                    // A prefix 0 to size - 1 bytes long, so the file is always cut, possibly down
                    // to nothing.
                    c = good.substr (0, below (good.size()));
                    break;
                case 2:
                    c = good;
                    // One to four bit flips at random positions; two flips can land on the same
                    // bit and cancel.
                    for (size_t k = 0, n = 1 + below (4); k < n; ++k)
                        c[below (c.size())] ^= (char) (1 << below (8));
                    break;
                default:
                    c = odd[below (odd.size())];
                    break;
            }
            contents.push_back (std::move (c));
        }
        return contents;
    }

    // Whatever the content, every preference read back must be one of its known choices; a good
    // file read after all the damage must still give exactly its own values.
    TEST (SettingsFuzz, AnyContentReadsAsKnownPreferencesAndAGoodFileStillReads)
    {
        juce::TemporaryFile temporary (".json");
        const auto file = temporary.getFile();

        for (const auto& content : damagedSettings (20261213u, 400))
        {
            // One temporary file is overwritten for each content, and it is removed when the
            // TemporaryFile goes out of scope.
            file.replaceWithData (content.data(), content.size());
            const auto p = VEN::SettingsFile::read (file);
            EXPECT_TRUE (isKnown (p.knobMode, { VEN::knobModeLinear, VEN::knobModeCircular }));
            EXPECT_TRUE (isKnown (p.knobSensitivity,
                                  { VEN::knobSensitivityNormal, VEN::knobSensitivityMedium, VEN::knobSensitivityLow }));
            EXPECT_TRUE (isKnown (p.uiSize, { VEN::guiSizeXS, VEN::guiSizeS, VEN::guiSizeM, VEN::guiSizeL, VEN::guiSizeXL,
                                              VEN::guiSizeXXL }));
        }

        // gui_size is xs here, unlike the generator's xxl, so a value left over from the damaged
        // reads cannot pass.
        const std::string good = R"({"knob_mode": "circular", "knob_sensitivity": "low", "gui_size": "xs"})";
        file.replaceWithData (good.data(), good.size());
        const auto p = VEN::SettingsFile::read (file);
        EXPECT_EQ (p.knobMode, VEN::knobModeCircular);
        EXPECT_EQ (p.knobSensitivity, VEN::knobSensitivityLow);
        EXPECT_EQ (p.uiSize, VEN::guiSizeXS);
    }

    using PresetFuzz = EditorFixture;

    // Whatever session the processor was handed, a preset file holds one
    // finite, in-range number per control.
    TEST_F (PresetFuzz, PresetFilesHoldOnlyFiniteInRangeValuesAfterCorruptSessions)
    {
        // The editor supplies the knobs, the toggles and the first later parameter that createText
        // needs.
        auto& e = openEditor();
        juce::MemoryBlock good;
        // The state saved from a good session is the seed for the corrupted ones: 200 of them,
        // made from seed 5.
        processor.getStateInformation (good);

        for (const auto& corrupt : VEN::test::corruptStates (good, 5u, 200))
        {
            // The result of loading is not checked; the preset text is built from whatever state
            // the processor kept.
            processor.setStateInformation (corrupt.blob.getData(), (int) corrupt.blob.getSize());
            const auto text = VEN::PresetFile::createText ("ZE-RVB", e.getKnobs(), e.getToggles(), processor.getParameters(),
                                                           e.getFirstLaterParameter());

            juce::StringArray lines;
            lines.addLines (text);
            for (const auto& line : lines)
            {
                // Only lines with a colon carry a value; any other line is skipped.
                if (! line.containsChar (':'))
                    continue;
                // From a line shaped like "name: number unit", this keeps the text between ": "
                // and the next space, which is the number.
                const auto number = line.fromFirstOccurrenceOf (": ", false, false).upToFirstOccurrenceOf (" ", false, false);
                const double v = number.getDoubleValue();
                // The character check rejects texts such as inf or nan, whose parsed value alone
                // would not reveal them; the range 0 to 6 must hold for every control.
                EXPECT_TRUE (number.containsOnly ("0123456789.-e") && std::isfinite (v) && v >= 0.0 && v <= 6.0)
                    << corrupt.kind << ": " << line;
            }
        }
    }

} // namespace
} // namespace VEN::EditorTest
