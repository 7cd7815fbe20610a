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

    // JUCE's JSON parser recurses once per nesting level, so a damaged file of
    // nothing but brackets would overflow the stack of the thread that opens the
    // editor. Our file is one flat object; anything nested deeper is not ours.
    bool nestsAtMost (const juce::String& text, int limit)
    {
        int depth = 0;
        bool inString = false;

        for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        {
            const auto c = *p;

            if (inString)
            {
                if (c == '\\')
                {
                    ++p;
                    if (p.isEmpty())
                        break;
                }
                else if (c == '"')
                {
                    inString = false;
                }
            }
            else if (c == '"')
            {
                inString = true;
            }
            else if (c == '[' || c == '{')
            {
                if (++depth > limit)
                    return false;
            }
            else if (c == ']' || c == '}')
            {
                --depth;
            }
        }

        return true;
    }

    // Far more than the three short properties ever take.
    constexpr juce::int64 largestSettingsFile = 64 * 1024;

} // namespace

Preferences read (const juce::File& file)
{
    if (file == juce::File() || ! file.existsAsFile() || file.getSize() > largestSettingsFile)
        return {};

    const auto text = file.loadFileAsString();

    if (! nestsAtMost (text, 8))
        return {};

    const auto settings = juce::JSON::parse (text);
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
