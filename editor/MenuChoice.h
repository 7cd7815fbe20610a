#pragma once

namespace VEN
{

// Result ids of the settings menu; the preferences are stored as these too.
enum MenuChoice : int
{
    knobModeLinear = 1,
    knobModeCircular = 2,
    knobSensitivityNormal = 3,
    knobSensitivityMedium = 4,
    knobSensitivityLow = 5,
    guiSizeXS = 6,
    guiSizeS = 7,
    guiSizeM = 8,
    guiSizeL = 9,
    guiSizeXL = 10,
    guiSizeXXL = 11,
    menuOpenManual = 13,
    menuAbout = 14,
    menuInfo = 15,
    menuSavePreset = 16
};

// One choice of a preference: its menu text, its text in the settings file
// and what it sets (drag pixels or scale factor; unused for knob modes).
struct PreferenceChoice
{
    MenuChoice id;
    const char* menuText;
    const char* storedText;
    double amount;
};

struct PreferenceGroup
{
    const char* title; // sub-menu text
    const char* key;   // settings-file property
    const PreferenceChoice* choices;
    int numChoices;
    MenuChoice fallback; // for a missing or unknown stored text
};

inline constexpr PreferenceChoice knobModeChoices[] = {
    { knobModeLinear, "Linear", "linear", 0.0 },
    { knobModeCircular, "Circular", "circular", 0.0 },
};

inline constexpr PreferenceChoice knobSensitivityChoices[] = {
    { knobSensitivityNormal, "Normal", "normal", 215.0 },
    { knobSensitivityMedium, "Medium", "medium", 290.0 },
    { knobSensitivityLow, "Low", "low", 370.0 },
};

inline constexpr PreferenceChoice guiSizeChoices[] = {
    { guiSizeXS, "XS (80%)", "xs", 0.8 },
    { guiSizeS, "S (90%)", "s", 0.9 },
    { guiSizeM, "M (100%)", "m", 1.0 },
    { guiSizeL, "L (110%)", "l", 1.1 },
    { guiSizeXL, "XL (150%)", "xl", 1.5 },
    { guiSizeXXL, "XXL (200%)", "xxl", 2.0 },
};

// In the order the menu shows them and the settings file stores them.
inline constexpr PreferenceGroup knobModeGroup { "Knob Mode", "knob_mode", knobModeChoices, 2, knobModeLinear };
inline constexpr PreferenceGroup knobSensitivityGroup { "Knob Sensitivity", "knob_sensitivity", knobSensitivityChoices, 3,
                                                        knobSensitivityNormal };
inline constexpr PreferenceGroup guiSizeGroup { "GUI Size", "gui_size", guiSizeChoices, 6, guiSizeM };

inline const PreferenceChoice& findChoice (const PreferenceGroup& group, int id)
{
    for (int i = 0; i < group.numChoices; ++i)
        if (group.choices[i].id == id)
            return group.choices[i];
    return findChoice (group, group.fallback);
}

inline bool isInGroup (const PreferenceGroup& group, int id)
{
    return id >= group.choices[0].id && id <= group.choices[group.numChoices - 1].id;
}

} // namespace VEN
