#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "ZERVBEditor.h"
#include "ZERVBProcessor.h"

namespace VEN::EditorTest
{

// A processor and (on demand) its editor; leaves the settings folder empty
// and the global scale at 100 % for the next test.
class EditorFixture : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    VEN::ZERVBEditor& openEditor();
    void closeEditor() { editor.reset(); }

    // Sets a parameter as the host would, through its normalised value.
    void setParameter (int index, float normalisedValue);
    float parameterValue (int index);

    static juce::File settingsFile();

    VEN::ZERVBProcessor processor;
    std::unique_ptr<VEN::ZERVBEditor> editor;
};

// A left click's release at `position` inside `component`.
juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<float> position);

// Puts `window` on the desktop and drags the mouse from `from` to `to`
// through its window, so JUCE's own hit testing decides who gets the events.
// from == to makes a plain click.
void dragInWindow (juce::Component& window, juce::Point<int> from, juce::Point<int> to);

} // namespace VEN::EditorTest
