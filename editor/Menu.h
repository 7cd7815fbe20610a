#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "MenuChoice.h"

namespace VEN
{

class BaseEditor;

// The editor's settings menu and keeper of the per-user preferences (knob
// mode, knob sensitivity, GUI size). Preferences are read from the settings
// file when an editor is built and written only after a menu choice.
class Menu
{
public:
    Menu (BaseEditor& editor, const juce::String& settingsPath);
    virtual ~Menu();

    // Apply one preference to the live editor and remember it for the next
    // save; the file is not touched.
    void setKnobMode (MenuChoice choice);
    void setKnobSensitivity (MenuChoice choice);
    void setUiSize (MenuChoice choice);

    // Reads the settings file (defaults for anything missing or malformed)
    // and applies it. Never writes.
    void loadSettings();
    void saveSettings();

    // Shows the popup asynchronously; the host's message loop keeps running.
    void show();
    juce::PopupMenu createPopupMenu() const;
    void handleMenuResult (int result);

    void savePreset();
    juce::String createInfoText() const;

    MenuChoice knobMode = knobModeLinear;
    MenuChoice knobSensitivity = knobSensitivityNormal;
    MenuChoice uiSize = guiSizeM;
    juce::DynamicObject::Ptr settings { new juce::DynamicObject() };
    juce::String settingsPath;

private:
    void openManual();

    BaseEditor& editor;
    std::unique_ptr<juce::FileChooser> presetChooser;
    std::unique_ptr<juce::ChildProcess> manualViewer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Menu)
};

} // namespace VEN
