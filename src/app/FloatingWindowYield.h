#pragma once

// Our own dialogs and modals stand above our floating windows (the video window, the voice
// window, effect, synth and settings windows). While a dialog is up, each floating window drops
// its keep-above state and goes below the window that holds the dialog; once no dialog is up,
// the windows that were kept above get that state back (which raises them again). A window
// given its state back counts as kept above until the window manager shows it so: a dialog that
// comes up again at once would otherwise read the old state and never give it back.
//
// A floating window is any other visible top-level window of the program on the desktop that
// is not modal; a modal top-level window (a file chooser, an alert) is itself a dialog.

#include "platform/NativeWindows.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace tq
{

// The program's floating windows beside the main window (its top-level component excluded).
std::vector<juce::Component*> floatingWindowsBeside (const juce::Component& mainWindow);

// True while a modal top-level window of the program is on the desktop, itself or in a window
// that holds it (a dialog host window).
bool modalWindowUp();

// Whether the component is a desktop window the program shows a framework dialog in (the file
// dialogs' window drawn at the UI scale, app/FileChoosers.h).
bool isDialogHostWindow (const juce::Component* c);

class FloatingWindowYield : private juce::Timer
{
public:
    // The desktop operations (the platform layer's; tests give their own).
    struct Ops
    {
        std::function<platform::NativeWindowHandle (juce::Component&)> nativeWindowOf;
        std::function<bool (platform::NativeWindowHandle)> isKeptAbove;
        std::function<void (platform::NativeWindowHandle, bool)> setKeepAbove;
        std::function<void (platform::NativeWindowHandle window, platform::NativeWindowHandle sibling)> placeBelow;
        static Ops native();
    };

    // owner: a component of the main window; dialogUp: whether one of the owner's own dialogs
    // or modals is up (modal top-level windows count as well). The timer checks 20 times a
    // second; update runs one check.
    FloatingWindowYield (juce::Component& owner, std::function<bool()> dialogUp, Ops ops = Ops::native());
    ~FloatingWindowYield() override;

    void update();
    bool isYielding() const noexcept { return yielding; }

private:
    void timerCallback() override { update(); }
    void restore();

    struct Yielded
    {
        juce::Component::SafePointer<juce::Component> window;
        bool keptAbove = false;
    };

    juce::Component& owner;
    std::function<bool()> dialogUp;
    Ops ops;
    std::vector<Yielded> yielded;
    std::vector<juce::Component::SafePointer<juce::Component>> givenBack;
    bool yielding = false;
};

} // namespace tq
