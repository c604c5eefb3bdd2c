#pragma once

// Keeps a detached synth window from covering the editor: while the pointer is over the editor
// (or any child), the floating window is put directly behind the editor's window; when the
// pointer leaves, the hosted view puts it back on top. Registered on the editor for all
// nested children. Nothing activates, moves or resizes a window.

#include "editor/seams/HostedView.h"
#include "platform/NativeWindows.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tq
{

class SmartZOrderListener : public juce::MouseListener
{
public:
    // The native calls, replaceable for tests.
    struct Ops
    {
        // The native window of a component's desktop window; 0 when it has none.
        std::function<platform::NativeWindowHandle (juce::Component&)> nativeWindowOf;
        // Puts the first window directly behind the second and ends its keep-above state.
        std::function<void (platform::NativeWindowHandle, platform::NativeWindowHandle)> placeBehind;
        std::function<bool()> modalActive;
    };
    static Ops nativeOps();

    explicit SmartZOrderListener (juce::Component& editor, Ops ops = nativeOps());

    // The editor's hosted view; an empty getter or none means nothing to stack.
    std::function<HostedView*()> hostedView;

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;

private:
    HostedView* currentHostedView() const { return hostedView ? hostedView() : nullptr; }

    juce::Component& editor;
    Ops ops;
};

// The stacking half of HostedView::raiseFloatTopmost: the window goes back on top of all
// windows, kept above them, without being activated.
void bringFloatingWindowToTop (juce::Component& floatingWindow);

} // namespace tq
