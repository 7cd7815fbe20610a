#include "PresetManager.h"

namespace VEN
{

PresetManager::PresetManager (BaseProcessor& owner) : processor (owner)
{
    comboBox.setTextWhenNothingSelected ("No preset Selected");
    for (int program = 0; program < processor.getNumPrograms(); ++program)
        comboBox.addItem (processor.getProgramName (program), program + 1);

    // Dark enough for the bottom bar, with the panel's amber for the text.
    comboBox.setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xff1e1d1c));
    comboBox.setColour (juce::ComboBox::outlineColourId, juce::Colour (0xff3a3937));
    comboBox.setColour (juce::ComboBox::textColourId, juce::Colour (0xffd8d3c8));
    comboBox.setColour (juce::ComboBox::arrowColourId, juce::Colour (0xffffb341));

    comboBox.setLookAndFeel (&lookAndFeel);
    showCurrentProgram();
    comboBox.onChange = [this] { selectionChanged(); };
    addAndMakeVisible (comboBox);

    // Hosts change programs without telling the editor; a glance a few
    // times a second keeps the box true.
    startTimerHz (4);
}

PresetManager::~PresetManager()
{
    comboBox.setLookAndFeel (nullptr);
}

void PresetManager::resized()
{
    comboBox.setBounds (getLocalBounds());
}

void PresetManager::showCurrentProgram()
{
    const int id = processor.getCurrentProgram() + 1;
    if (comboBox.getSelectedId() != id)
        comboBox.setSelectedId (id, juce::dontSendNotification);
}

void PresetManager::timerCallback()
{
    showCurrentProgram();
}

void PresetManager::selectionChanged()
{
    int index = comboBox.indexOfItemId (comboBox.getSelectedId());
    if (comboBox.getText() != comboBox.getItemText (index))
        index = -1;
    processor.setCurrentProgram (index);
}

} // namespace VEN
