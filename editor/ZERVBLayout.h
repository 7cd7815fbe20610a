#pragma once

#include "ZERVBParameterId.h"

// Where every control of the spring-reverb panel sits, in base pixels of the
// 1280 x 559 editor. The editor places its controls from these tables and
// the artwork generator prints the panel's labels and scales around the same
// positions, so panel picture and controls cannot drift apart.

namespace VEN::ZERVBLayout
{

struct Box
{
    int x, y, width, height;
};

struct KnobPlacement
{
    ZERVBParameterId parameter;
    const char* resourceName;
    int frames;
    int centreX, centreY;
};

struct TogglePlacement
{
    ZERVBParameterId parameter;
    const char* resourceName;
    Box bounds;
    int columns;
};

// A button that holds its parameter On only while it is pressed.
struct ButtonPlacement
{
    ZERVBParameterId parameter;
    const char* resourceName;
    Box bounds;
};

struct MeterPlacement
{
    int meterIndex;
    const char* resourceName;
    int frames;
    Box bounds;
};

// Every knob is this size around its centre.
inline constexpr int knobSize = 100;

// In registration order, which is also the order of the preset text file
// (whose lines for parameters added since the first release come after all
// the others, so that an earlier file's lines keep their places).
inline constexpr KnobPlacement knobs[] = {
    { paramMode, "KnobSpringMode_png", 3, 1030, 149 },
    { paramSpringSize, "KnobSpringLength_png", 7, 188, 437 },
    { paramInputA, "KnobInputA_png", 128, 190, 250 },
    { paramInputB, "KnobInputB_png", 128, 308, 250 },
    { paramOutputA, "KnobOutputA_png", 128, 971, 250 },
    { paramOutputB, "KnobOutputB_png", 128, 1090, 250 },
    { paramBassCut, "KnobBassCut_png", 128, 318, 437 },
    { paramPreDelay, "KnobPreDelay_png", 128, 447, 437 },
    { paramDecay, "KnobDecay_png", 128, 576, 437 },
    { paramLow, "KnobEQLow_png", 128, 704, 437 },
    { paramMid, "KnobEQMid_png", 128, 832, 437 },
    { paramHigh, "KnobEQHigh_png", 128, 962, 437 },
    { paramMix, "KnobDryWet_png", 128, 1092, 437 },
    // Added later, in the free corner right of Mode: its caption lines up
    // with MODE's.
    { paramDwell, "KnobDwell_png", 128, 1160, 145 },
};

// In registration order.
inline constexpr TogglePlacement toggles[] = {
    { paramPower, "KnobPower_png", { 162, 118, 55, 55 }, 1 },
    { paramDryMute, "KnobDryMute_png", { 284, 108, 50, 70 }, 1 },
    { paramLink, "SwitchLink_png", { 238, 197, 22, 22 }, 2 },
};

// Between the meters and Mode, level with Power on the other side. No
// preset file lists it: it rests Off whatever the setting.
inline constexpr ButtonPlacement momentaryButtons[] = {
    { paramKnock, "ButtonKnock_png", { 892, 118, 55, 55 } },
};

inline constexpr ZERVBParameterId springSelectorParameter = paramSpring;
inline constexpr const char* springSelectorResource = "SwitchSpringType_png";
inline constexpr Box springSelector { 415, 248, 450, 50 };
inline constexpr int springChoices = 6;

inline constexpr MeterPlacement meters[] = {
    { 0, "VUNeedle_png", 128, { 425, 92, 200, 100 } },
    { 1, "VUNeedle_png", 128, { 648, 92, 200, 100 } },
};

// The product name printed on the panel; a click on it opens the about page.
inline constexpr Box aboutHotspot { 540, 20, 195, 40 };

// Where the about page's version label sits, clear of its artwork.
inline constexpr int versionLabelX = 95;
inline constexpr int versionLabelY = 35;

} // namespace VEN::ZERVBLayout
