#pragma once

// Every picture the editor draws, with the pixel size and frame layout the
// controls rely on. The artwork generator draws exactly these, the build
// embeds them under these names (resources/CMakeLists.txt reads the rows
// below), and the tests check the embedded images against them.
//
// Keep one row per line: the build picks the names out of this file.

#include <string_view>

namespace VEN::Artwork
{

// Product pictures go to PluginBinaryData, maker-wide ones to CommonBinaryData.
enum class Table
{
    product,
    common
};

struct Entry
{
    const char* resourceName;
    Table table;
    int width;
    int height;
    int frames;  // stacked vertically, frame 0 at the top
    int columns; // side by side; only column 0 is drawn by this product
};

inline constexpr Entry entries[] = {
    { "Background_png", Table::product, 2560, 1060, 1, 1 },
    { "BackgroundOff_png", Table::product, 2560, 1060, 1, 1 },
    { "About_png", Table::product, 2560, 1058, 1, 1 },
    { "KnobInputA_png", Table::product, 200, 25600, 128, 1 },
    { "KnobInputB_png", Table::product, 200, 25600, 128, 1 },
    { "KnobOutputA_png", Table::product, 200, 25600, 128, 1 },
    { "KnobOutputB_png", Table::product, 200, 25600, 128, 1 },
    { "KnobBassCut_png", Table::product, 200, 25600, 128, 1 },
    { "KnobPreDelay_png", Table::product, 200, 25600, 128, 1 },
    { "KnobDecay_png", Table::product, 200, 25600, 128, 1 },
    { "KnobEQLow_png", Table::product, 200, 25600, 128, 1 },
    { "KnobEQMid_png", Table::product, 200, 25600, 128, 1 },
    { "KnobEQHigh_png", Table::product, 200, 25600, 128, 1 },
    { "KnobDryWet_png", Table::product, 200, 25600, 128, 1 },
    { "KnobDwell_png", Table::product, 200, 25600, 128, 1 },
    { "KnobSpringMode_png", Table::product, 200, 600, 3, 1 },
    { "KnobSpringLength_png", Table::product, 200, 1400, 7, 1 },
    { "KnobPower_png", Table::product, 110, 220, 2, 1 },
    { "KnobDryMute_png", Table::product, 100, 280, 2, 1 },
    { "SwitchLink_png", Table::product, 90, 90, 2, 2 },
    { "ButtonKnock_png", Table::product, 110, 220, 2, 1 },
    { "SwitchSpringType_png", Table::product, 900, 1200, 12, 1 },
    { "VUNeedle_png", Table::product, 400, 25600, 128, 1 },
    { "banner_png", Table::common, 342, 108, 2, 1 },
    { "settings_png", Table::common, 46, 108, 2, 1 },
};

// The spring selector's strip: one frame per lit button, then unlit frames.
inline constexpr int springSelectorFrames = 12;
inline constexpr int springSelectorUnlitFrame = 6;

// Every picture is made for a 2x display and drawn at half its pixel size.
inline constexpr int pixelsPerBasePixel = 2;

inline const Entry* find (std::string_view resourceName)
{
    for (const auto& entry : entries)
        if (resourceName == entry.resourceName)
            return &entry;
    return nullptr;
}

} // namespace VEN::Artwork
