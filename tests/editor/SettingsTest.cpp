// The per-user settings file: what reading makes of any content, what the
// editor applies at start-up, and what a menu choice writes.

#include "EditorFixture.h"
#include "SettingsFile.h"

namespace VEN::EditorTest
{
namespace
{

using VEN::MenuChoice;

// One parameterised row: name labels the test, content is written to the file as given, and the
// three values are what reading must produce.
struct ReadCase
{
    const char* name;
    const char* content; // nullptr: no file at all
    MenuChoice mode, sensitivity, size;
};

// Any content that cannot be used gives the defaults linear, normal and m. Values match in lower
// case only, so "XL" fails; a value of the wrong JSON type is ignored; each key stands alone, so a
// good sensitivity survives a bad size; a leading byte-order mark and unknown keys do not stop the
// read.
const ReadCase readCases[] = {
    { "missing file", nullptr, VEN::knobModeLinear, VEN::knobSensitivityNormal, VEN::guiSizeM },
    { "empty file", "", VEN::knobModeLinear, VEN::knobSensitivityNormal, VEN::guiSizeM },
    { "not JSON", "knob_mode = circular", VEN::knobModeLinear, VEN::knobSensitivityNormal, VEN::guiSizeM },
    { "truncated object", "{\"knob_mode\": \"circular\"", VEN::knobModeLinear, VEN::knobSensitivityNormal, VEN::guiSizeM },
    { "array", "  [\"circular\", \"low\"]", VEN::knobModeLinear, VEN::knobSensitivityNormal, VEN::guiSizeM },
    { "bare string", "\"circular\"", VEN::knobModeLinear, VEN::knobSensitivityNormal, VEN::guiSizeM },
    { "upper case value", "{\"gui_size\": \"XL\"}", VEN::knobModeLinear, VEN::knobSensitivityNormal, VEN::guiSizeM },
    { "wrong types", "{\"knob_mode\": 2, \"knob_sensitivity\": [\"low\"], \"gui_size\": {\"v\": \"xl\"}}",
      VEN::knobModeLinear, VEN::knobSensitivityNormal, VEN::guiSizeM },
    { "all set", "{\"knob_mode\": \"circular\", \"knob_sensitivity\": \"low\", \"gui_size\": \"xxl\"}",
      VEN::knobModeCircular, VEN::knobSensitivityLow, VEN::guiSizeXXL },
    { "one good, one bad", "{\"knob_sensitivity\": \"medium\", \"gui_size\": \"huge\"}", VEN::knobModeLinear,
      VEN::knobSensitivityMedium, VEN::guiSizeM },
    { "byte-order mark and extra keys", "\xEF\xBB\xBF{\"gui_size\": \"xs\", \"colour\": \"red\"}", VEN::knobModeLinear,
      VEN::knobSensitivityNormal, VEN::guiSizeXS },
};

// Lets googletest print a failing row by its name instead of dumping the struct's bytes.
void PrintTo (const ReadCase& c, std::ostream* out)
{
    *out << c.name;
}

class SettingsRead : public testing::TestWithParam<ReadCase>
{
};

TEST_P (SettingsRead, GivesTheDefaultsForAnythingItCannotUse)
{
    const auto& c = GetParam();
    juce::TemporaryFile temporary (".json");
    const auto file = temporary.getFile();
    // For the missing-file row nothing is written, so read finds no file at that path.
    if (c.content != nullptr)
        file.replaceWithData (c.content, strlen (c.content));

    const auto preferences = VEN::SettingsFile::read (file);
    EXPECT_EQ (preferences.knobMode, c.mode);
    EXPECT_EQ (preferences.knobSensitivity, c.sensitivity);
    EXPECT_EQ (preferences.uiSize, c.size);
}

INSTANTIATE_TEST_SUITE_P (Contents, SettingsRead, testing::ValuesIn (readCases),
                          [] (const testing::TestParamInfo<ReadCase>& paramInfo) {
                              // googletest names take only letters, digits and underscores, so
                              // every character outside a-z is dropped: "one good, one bad"
                              // becomes "onegoodonebad". The names stay distinct only while the
                              // rows' names differ in their letters.
                              return juce::String (paramInfo.param.name).retainCharacters ("abcdefghijklmnopqrstuvwxyz").toStdString();
                          });

TEST (SettingsReadPath, AFolderInsteadOfAFileGivesTheDefaults)
{
    // createTempFile only picks an unused path; the directory is then made at it, so read is
    // pointed at a folder.
    const auto folder = juce::File::createTempFile ("settings-folder");
    folder.createDirectory();
    EXPECT_EQ (VEN::SettingsFile::read (folder).uiSize, VEN::guiSizeM);
    folder.deleteRecursively();
}

using SettingsTest = EditorFixture;

juce::var readJson (const juce::File& file)
{
    // juce::JSON::parse gives a void var when the text is not JSON, and the property checks that
    // follow then fail.
    return juce::JSON::parse (file.loadFileAsString());
}

// A valid file is applied as the editor opens: circular gives Rotary knobs, low gives a drag
// sensitivity of 370 and xl a global scale of 1.5. Comparing the file afterwards shows that
// opening the editor only reads it.
TEST_F (SettingsTest, EditorAppliesTheFileAtStartUpWithoutWritingIt)
{
    settingsFile().getParentDirectory().createDirectory();
    const juce::String content = "{\"knob_mode\": \"circular\", \"knob_sensitivity\": \"low\", \"gui_size\": \"xl\"}";
    settingsFile().replaceWithText (content);

    auto& e = openEditor();
    for (auto* knob : e.getKnobs())
    {
        EXPECT_EQ (knob->getSliderStyle(), juce::Slider::Rotary);
        EXPECT_EQ (knob->getMouseDragSensitivity(), 370);
    }
    EXPECT_FLOAT_EQ (juce::Desktop::getInstance().getGlobalScaleFactor(), 1.5f);
    EXPECT_EQ (settingsFile().loadFileAsString(), content);
}

TEST_F (SettingsTest, OpeningAnEditorNeverCreatesTheFile)
{
    auto& e = openEditor();
    EXPECT_FALSE (settingsFile().exists());
    // With no file the editor keeps the defaults: linear drag style, sensitivity 215 and scale
    // 1.0.
    EXPECT_EQ (e.getKnobs()[0]->getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    EXPECT_EQ (e.getKnobs()[0]->getMouseDragSensitivity(), 215);
    EXPECT_FLOAT_EQ (juce::Desktop::getInstance().getGlobalScaleFactor(), 1.0f);
}

TEST_F (SettingsTest, MenuChoiceWritesAllThreeSettingsAndDropsOthers)
{
    settingsFile().getParentDirectory().createDirectory();
    // The file mixes a rejected size, an unknown key and a valid mode, so the next write shows
    // what reading kept.
    settingsFile().replaceWithText ("{\"gui_size\": \"XL\", \"theme\": \"dark\", \"knob_mode\": \"circular\"}");

    auto& e = openEditor();
    // The upper-case size was rejected, so the menu holds the default m.
    EXPECT_EQ (e.getMenu().uiSize, VEN::guiSizeM);
    e.getMenu().handleMenuResult (VEN::knobSensitivityMedium);

    const auto written = readJson (settingsFile());
    auto* object = written.getDynamicObject();
    ASSERT_NE (object, nullptr);
    const auto& properties = object->getProperties();
    // A write stores exactly the three known keys in a fixed order and drops theme. It keeps
    // circular from the file, and gui_size becomes "m" because XL was never taken in.
    ASSERT_EQ (properties.size(), 3);
    EXPECT_EQ (properties.getName (0).toString(), "knob_mode");
    EXPECT_EQ (properties.getName (1).toString(), "knob_sensitivity");
    EXPECT_EQ (properties.getName (2).toString(), "gui_size");
    EXPECT_EQ (written["knob_mode"].toString(), "circular");
    EXPECT_EQ (written["knob_sensitivity"].toString(), "medium");
    EXPECT_EQ (written["gui_size"].toString(), "m");
}

TEST_F (SettingsTest, EveryPreferenceChoiceAppliesAndIsStored)
{
    struct Case
    {
        MenuChoice choice;
        const char* key;
        const char* stored;
    };
    // For each key, every choice differs from the one before it, so every write has to change the
    // stored value; each group ends on its default: linear, normal and m.
    const Case cases[] = {
        { VEN::knobModeCircular, "knob_mode", "circular" },    { VEN::knobModeLinear, "knob_mode", "linear" },
        { VEN::knobSensitivityMedium, "knob_sensitivity", "medium" },
        { VEN::knobSensitivityLow, "knob_sensitivity", "low" }, { VEN::knobSensitivityNormal, "knob_sensitivity", "normal" },
        { VEN::guiSizeXS, "gui_size", "xs" },  { VEN::guiSizeS, "gui_size", "s" },   { VEN::guiSizeL, "gui_size", "l" },
        { VEN::guiSizeXXL, "gui_size", "xxl" }, { VEN::guiSizeXL, "gui_size", "xl" }, { VEN::guiSizeM, "gui_size", "m" },
    };

    auto& e = openEditor();
    for (const auto& c : cases)
    {
        e.getMenu().handleMenuResult (c.choice);
        EXPECT_EQ (readJson (settingsFile())[c.key].toString(), c.stored) << c.stored;
    }

    const std::pair<MenuChoice, int> sensitivities[] = { { VEN::knobSensitivityNormal, 215 },
                                                         { VEN::knobSensitivityMedium, 290 },
                                                         { VEN::knobSensitivityLow, 370 } };
    // Knob 5 stands for any knob: each sensitivity choice sets the drag distance of 215, 290 or
    // 370 at once.
    for (auto [choice, pixels] : sensitivities)
    {
        e.getMenu().handleMenuResult (choice);
        EXPECT_EQ (e.getKnobs()[5]->getMouseDragSensitivity(), pixels);
    }

    // The sizes map to scales from 0.8 for xs up to 2.0 for xxl; this loop leaves the editor at
    // xxl.
    const std::pair<MenuChoice, float> sizes[] = { { VEN::guiSizeXS, 0.8f }, { VEN::guiSizeS, 0.9f }, { VEN::guiSizeL, 1.1f },
                                                   { VEN::guiSizeXL, 1.5f }, { VEN::guiSizeXXL, 2.0f } };
    for (auto [choice, scale] : sizes)
    {
        e.getMenu().handleMenuResult (choice);
        EXPECT_FLOAT_EQ (juce::Desktop::getInstance().getGlobalScaleFactor(), scale);
    }
}

TEST_F (SettingsTest, APlainFileInThePlaceOfTheFolderIsLeftAlone)
{
    const auto folder = settingsFile().getParentDirectory();
    folder.getParentDirectory().createDirectory();
    // A plain file now sits where the settings folder belongs, so the folder cannot be made and
    // the settings file cannot be written.
    folder.replaceWithText ("the user's own notes");

    auto& e = openEditor();
    e.getMenu().handleMenuResult (VEN::knobModeCircular);

    EXPECT_TRUE (folder.existsAsFile());
    EXPECT_EQ (folder.loadFileAsString(), "the user's own notes");
    // The choice still takes effect in the open editor although it could not be stored, and the
    // user's file keeps its text.
    EXPECT_EQ (e.getKnobs()[0]->getSliderStyle(), juce::Slider::Rotary);
    // The plain file is removed so it cannot block the settings folder in later tests.
    folder.deleteFile();
}

} // namespace
} // namespace VEN::EditorTest
