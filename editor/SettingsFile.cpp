#include "SettingsFile.h"

namespace VEN::SettingsFile
{

namespace
{

MenuChoice choiceFor (const juce::var& settings, const PreferenceGroup& group)
{
    const auto& fallback = findChoice (group, group.fallback);
    const auto text = settings.getProperty (group.key, fallback.storedText).toString();
    for (int i = 0; i < group.numChoices; ++i)
        if (text == group.choices[i].storedText)
            return group.choices[i].id;
    return group.fallback;
}

} // namespace

Preferences read (const juce::File& file)
{
    if (file == juce::File() || ! file.existsAsFile())
        return {};

    const auto settings = juce::JSON::parse (file.loadFileAsString());
    return { choiceFor (settings, knobModeGroup), choiceFor (settings, knobSensitivityGroup),
             choiceFor (settings, guiSizeGroup) };
}

void write (const juce::File& file, const juce::var& properties)
{
    const auto folder = file.getParentDirectory();
    // A plain file where the folder belongs is the user's, not ours to delete:
    // then the settings are simply not saved.
    if (! folder.isDirectory() && (folder.exists() || ! folder.createDirectory()))
        return;

    juce::TemporaryFile temporary (file);
    {
        juce::FileOutputStream out (temporary.getFile(), 32768);
        if (! out.openedOk())
            return;
        juce::JSON::writeToStream (out, properties);
        out.flush();
        if (out.getStatus().failed())
            return;
    }
    temporary.overwriteTargetFileWithTemporary();
}

} // namespace VEN::SettingsFile
