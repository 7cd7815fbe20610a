// Preset text files and the preset selector.

#include "EditorFixture.h"
#include "PresetFile.h"

namespace juce
{
// JUCE's own message pump step (the product is built without modal loops).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace VEN::EditorTest
{
namespace
{

    using PresetTest = EditorFixture;

    // Builds the preset text the same way for every test here: product name "ZE-RVB", the editor's
    // knobs and toggles, the processor's parameter tree and the editor's getFirstLaterParameter()
    // value, all passed straight to PresetFile::createText.
    juce::String presetTextOf (VEN::ZERVBEditor& e, juce::AudioProcessorValueTreeState& parameters)
    {
        return VEN::PresetFile::createText ("ZE-RVB", e.getKnobs(), e.getToggles(), parameters, e.getFirstLaterParameter());
    }

    // Writes the default state to disk and compares the whole file: a title line, an empty line,
    // then one "Name: value" line per setting, each ending in CR LF, with each toggle's value
    // followed by On or Off.
    TEST_F (PresetTest, FileAtDefaultValuesMatchesByteForByte)
    {
        auto& e = openEditor();
        // The ".h" suffix only shapes the file name; JUCE's TemporaryFile deletes its file when
        // the object goes out of scope, so nothing is left behind.
        juce::TemporaryFile temporary (".h");
        ASSERT_TRUE (VEN::PresetFile::write (temporary.getFile(), presetTextOf (e, processor.getParameters())));

        const char* expected = "Preset for ZE-RVB\r\n"
                               "\r\n"
                               "Mode: 1\r\n"
                               "Spring Size: 3\r\n"
                               "Input A: 0.5\r\n"
                               "Input B: 0.5\r\n"
                               "Output A: 0.5\r\n"
                               "Output B: 0.5\r\n"
                               "Bass Cut: 0.1\r\n"
                               "Pre Delay: 0\r\n"
                               "Decay: 1\r\n"
                               "Low: 0.5\r\n"
                               "Mid: 0.5\r\n"
                               "High: 0.5\r\n"
                               "Mix: 0.5\r\n"
                               "Power: 1 On\r\n"
                               "Dry Mute: 0 Off\r\n"
                               "Link: 1 On\r\n"
                               "Dwell: 0\r\n";

        juce::MemoryBlock bytes;
        temporary.getFile().loadFileAsData (bytes);
        EXPECT_EQ (bytes.toString(), juce::String (expected));
        // The byte count is checked as well, which catches bytes that do not show after conversion
        // to a String, such as a trailing zero.
        EXPECT_EQ (bytes.getSize(), strlen (expected));
    }

    // A file written before Dwell and Knock existed is today's file less
    // its last line: every line it had is still where it was. Knock, a
    // button that rests Off, is no setting to note down.
    TEST_F (PresetTest, ParametersAddedSinceTheFirstReleaseComeAfterAllOtherLines)
    {
        auto& e = openEditor();
        setParameter (18, 0.25f);
        setParameter (17, 1.0f);

        juce::StringArray lines;
        lines.addLines (presetTextOf (e, processor.getParameters()));
        // addLines splits on the CR LF endings and removeEmptyStrings drops the empty second line,
        // so lines[i + 1] pairs with firstRelease[i].
        lines.removeEmptyStrings();

        const juce::StringArray firstRelease { "Mode", "Spring Size", "Input A", "Input B", "Output A", "Output B",
                                               "Bass Cut", "Pre Delay", "Decay", "Low", "Mid", "High", "Mix",
                                               "Power", "Dry Mute", "Link" };
        // Title, 16 first-release lines and one Dwell line make 18 in all; on failure the lines
        // are printed joined with | between them.
        ASSERT_EQ (lines.size(), 1 + firstRelease.size() + 1) << lines.joinIntoString ("|");
        EXPECT_EQ (lines[0], "Preset for ZE-RVB");
        for (int i = 0; i < firstRelease.size(); ++i)
            EXPECT_TRUE (lines[i + 1].startsWith (firstRelease[i] + ": ")) << lines[i + 1];
        // Dwell is written as its plain value, here the 0.25 given to index 18, with no On or Off
        // after it.
        EXPECT_EQ (lines[lines.size() - 1], "Dwell: 0.25");
        EXPECT_FALSE (lines.joinIntoString ("\n").contains ("Knock"));
    }

    // The old file holds 200 lines, far longer than a preset, so a write that only overwrote its
    // start would leave old lines at the end.
    TEST_F (PresetTest, SavingOverAnOldFileReplacesAllOfIt)
    {
        auto& e = openEditor();
        juce::TemporaryFile temporary (".h");
        const auto file = temporary.getFile();
        file.replaceWithText (juce::String::repeatedString ("old line\n", 200));

        // Index 16 is the one the last check reads as Dry Mute; set to 1, it must be written as "1
        // On" rather than the default "0 Off".
        setParameter (16, 1.0f);
        ASSERT_TRUE (VEN::PresetFile::write (file, presetTextOf (e, processor.getParameters())));

        const auto text = file.loadFileAsString();
        EXPECT_FALSE (text.contains ("old line"));
        EXPECT_TRUE (text.startsWith ("Preset for ZE-RVB\r\n\r\nMode: "));
        EXPECT_TRUE (text.contains ("\r\nDry Mute: 1 On\r\n"));
    }

    TEST_F (PresetTest, SelectorListsTheProgramsAndSwitchesThem)
    {
        auto& e = openEditor();
        auto& combo = e.getPresetManager().getComboBox();
        EXPECT_EQ (combo.getTextWhenNothingSelected(), "No preset Selected");
        EXPECT_EQ (combo.getText(), "Default") << "a new editor shows the program in use";
        // One box entry per program, with item ID i + 1 for index i, because a JUCE ComboBox does
        // not accept 0 as an item ID.
        ASSERT_EQ (combo.getNumItems(), processor.getNumPrograms());
        for (int i = 0; i < combo.getNumItems(); ++i)
        {
            EXPECT_EQ (combo.getItemId (i), i + 1);
            EXPECT_EQ (combo.getItemText (i), processor.getProgramName (i));
        }

        // A fresh processor drops the first program request (before any block).
        processor.setCurrentProgram (0);
        // sendNotificationSync runs the box's change handling before the call returns, so the
        // chosen program can be checked on the very next line.
        combo.setSelectedItemIndex (2, juce::sendNotificationSync);
        EXPECT_EQ (processor.getCurrentProgram(), 2);
        EXPECT_EQ (combo.getText(), processor.getProgramName (2));
    }

    // A program the host chooses shows in the open editor's box, and in the
    // next editor's from the start.
    TEST_F (PresetTest, SelectorShowsTheProgramTheHostChose)
    {
        processor.setCurrentProgram (0); // dropped: before any block
        processor.setCurrentProgram (5);
        auto& e = openEditor();
        auto& combo = e.getPresetManager().getComboBox();
        EXPECT_EQ (combo.getText(), processor.getProgramName (5));

        processor.setCurrentProgram (3);
        // The box follows a host change through the message queue, so the loop pumps messages for
        // up to two seconds; when none is pending it sleeps 5 ms instead of spinning.
        const auto until = juce::Time::getMillisecondCounter() + 2000;
        while (combo.getText() != processor.getProgramName (3) && juce::Time::getMillisecondCounter() < until)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (5);
        EXPECT_EQ (combo.getText(), processor.getProgramName (3));
        // Guards against the box's display update sending a new program request back to the
        // processor.
        EXPECT_EQ (processor.getCurrentProgram(), 3) << "showing it did not choose it again";
    }

} // namespace
} // namespace VEN::EditorTest
