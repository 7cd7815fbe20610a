#pragma once

namespace VEN::EditorTest
{

// JUCE only looks the window-manager atoms up, and sets window properties
// with whatever it found; on an X server without a window manager (Xvfb in
// CI) they do not exist yet and the first window fails with BadAtom. This
// defines them and keeps its connection open while alive, because an X
// server without clients resets and forgets its atoms.
class WindowManagerAtoms
{
public:
    WindowManagerAtoms();
    ~WindowManagerAtoms();

    WindowManagerAtoms (const WindowManagerAtoms&) = delete;
    WindowManagerAtoms& operator= (const WindowManagerAtoms&) = delete;

private:
    void* display = nullptr;
};

} // namespace VEN::EditorTest
