#include "EditorFixture.h"

namespace EditorTest
{

void EditorFixture::SetUp()
{
    settingsFile().getParentDirectory().deleteRecursively();
}

void EditorFixture::TearDown()
{
    editor.reset();
    settingsFile().getParentDirectory().deleteRecursively();
    juce::Desktop::getInstance().setGlobalScaleFactor (1.0f);
}

VEN::ZERVBEditor& EditorFixture::openEditor()
{
    editor.reset (dynamic_cast<VEN::ZERVBEditor*> (processor.createEditor()));
    EXPECT_NE (editor, nullptr);
    return *editor;
}

void EditorFixture::setParameter (int index, float normalisedValue)
{
    auto* parameter = processor.getParameters().getParameter (processor.getParameterId (index));
    parameter->setValueNotifyingHost (normalisedValue);
}

float EditorFixture::parameterValue (int index)
{
    return processor.getParameters().getParameter (processor.getParameterId (index))->getValue();
}

juce::File EditorFixture::settingsFile()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Vennfield/settings.json");
}

juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<float> position)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (source, position, juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &component, &component, now, position, now, 1, false);
}

} // namespace EditorTest
