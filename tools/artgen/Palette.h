#pragma once

#include <juce_graphics/juce_graphics.h>

// The colours of the whole unit, so panel, controls and about page match.
namespace VEN::ArtGen::Palette
{

inline const juce::Colour ink { 0xff1c1b19 };    // printing on the metal
inline const juce::Colour inkRed { 0xffb3261e }; // accents and the red zone
inline const juce::Colour aluminiumLight { 0xffd9dbdc };
inline const juce::Colour aluminiumDark { 0xffa9adb0 };
inline const juce::Colour bakeliteLight { 0xff3a3836 };
inline const juce::Colour bakeliteDark { 0xff0b0a0a };
inline const juce::Colour chromeLight { 0xfff4f5f6 };
inline const juce::Colour chromeDark { 0xff5c6065 };
inline const juce::Colour bezel { 0xff121212 };
inline const juce::Colour meterFaceLit { 0xfff6e3aa };
inline const juce::Colour meterFaceGlow { 0xfffff4d2 };
inline const juce::Colour meterFaceUnlit { 0xff8e8672 };
inline const juce::Colour amberLit { 0xffffb341 };
inline const juce::Colour amberCore { 0xfffff0c8 };
inline const juce::Colour ivory { 0xffe9e2cf };
inline const juce::Colour lampRedLit { 0xffff3b1f };
inline const juce::Colour lampRedOff { 0xff4d1510 };
inline const juce::Colour aboutBackground { 0xff17181a };

} // namespace VEN::ArtGen::Palette
