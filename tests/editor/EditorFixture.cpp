/*
 * Implements the fixture that each editor test builds on: every test starts and ends with the
 * settings folder deleted, and the editor is created on demand from the fixture's processor and
 * destroyed before the folder is cleared again. Parameters are set and read by index, which the
 * processor turns into an ID before the lookup in its parameter tree. Two free helpers fake the
 * mouse: one builds a single left-button event aimed straight at a component, and the other sends
 * a move, a press, four drag steps and a release through the window's peer, so JUCE's hit testing
 * picks the receiver.
 */
#include "EditorFixture.h"

namespace VEN::EditorTest
{

void EditorFixture::SetUp()
{
    // settingsFile throws unless the home folder is the temporary one, so a run without the test
    // program's main stops here instead of deleting a real user's settings.
    settingsFile().getParentDirectory().deleteRecursively();
}

void EditorFixture::TearDown()
{
    // The editor goes first, so anything it leaves in the settings folder while being destroyed is
    // removed by the next line.
    editor.reset();
    settingsFile().getParentDirectory().deleteRecursively();
    // Tests may change the global scale, and it is a desktop-wide setting that would otherwise
    // carry over into the next test.
    juce::Desktop::getInstance().setGlobalScaleFactor (1.0f);
}

VEN::ZERVBEditor& EditorFixture::openEditor()
{
    // createEditor returns the base editor type, and the cast turns any other editor class into
    // null, which the next check reports.
    editor.reset (dynamic_cast<VEN::ZERVBEditor*> (processor.createEditor()));
    EXPECT_NE (editor, nullptr);
    return *editor;
}

void EditorFixture::setParameter (int index, float normalisedValue)
{
    auto* parameter = processor.getParameters().getParameter (processor.getParameterId (index));
    // Going through setValueNotifyingHost makes the change reach the parameter's listeners, the
    // editor included, as host automation would.
    parameter->setValueNotifyingHost (normalisedValue);
}

float EditorFixture::parameterValue (int index)
{
    return processor.getParameters().getParameter (processor.getParameterId (index))->getValue();
}

juce::File EditorFixture::settingsFile()
{
    // The test program has moved the home folder; never touch the real one.
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    // The test program's main creates the home folder with this prefix, so this check separates a
    // test run from a real session.
    if (! home.getFileName().startsWith ("zervb-editor-tests"))
        throw std::runtime_error ("the editor tests must run with a temporary home folder");
    // The application data folder is resolved from the moved home folder, so this path lies inside
    // the temporary tree.
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Vennfield/settings.json");
}

juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<float> position)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    // The event time and the mouse-down time are the same instant, with a click count of 1.
    return juce::MouseEvent (source, position, juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &component, &component, now, position, now, 1, false);
}

void dragInWindow (juce::Component& window, juce::Point<int> from, juce::Point<int> to)
{
    if (! window.isOnDesktop())
    {
        // Only a component on the desktop has a peer, and only a peer can take raw mouse events;
        // after the first call the window is reused.
        window.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        window.setVisible (true);
    }
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);

    const auto source = juce::MouseInputSource::InputSourceType::mouse;
    // Static, so the timestamps keep rising across calls and across tests instead of restarting at
    // the current time.
    static juce::int64 time = juce::Time::currentTimeMillis();
    const auto send = [&] (juce::Point<int> at, juce::ModifierKeys mods) {
        time += 400; // far enough apart not to make double clicks
        peer->handleMouseEvent (source, at.toFloat(), mods, juce::MouseInputSource::defaultPressure, 0.0f, time);
    };

    // A move with no buttons first, so the component under `from` is entered before it is pressed.
    send (from, {});
    send (from, juce::ModifierKeys::leftButtonModifier);
    // Four evenly spaced points with the button held; dragging from (x, y) to (x, y - 60) passes y
    // - 15, y - 30, y - 45 and y - 60 before the release at `to`.
    for (int step = 1; step <= 4; ++step)
        send (from + (to - from) * step / 4, juce::ModifierKeys::leftButtonModifier);
    send (to, {});
}

} // namespace VEN::EditorTest
