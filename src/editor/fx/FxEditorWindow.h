#pragma once

// A hosted effect's editor in a native top-level window of its own, under an FxFloatHost strip.
// Kept above other windows while pinned (the keep-above operation, never setAlwaysOnTop on a
// shown window). The close button only calls onClose; the owner deletes the window.

#include "editor/fx/FxFloatHost.h"
#include "hosting/FloatWindows.h"

#include <memory>

namespace tq
{

class FxEditorWindow : public FloatingPanelWindow
{
public:
    // Sizes the host around the editor, centres the window and shows it.
    FxEditorWindow (const juce::String& title, std::unique_ptr<juce::Component> editor, std::function<void()> onClose);
    ~FxEditorWindow() override;

    // Calls a copy of onClose, which may delete this window.
    void closeButtonPressed() override;

    // Takes the editor out of the window (the window is then empty).
    std::unique_ptr<juce::Component> takeEditor();
    juce::Component* getEditor() const { return editor.get(); }
    FxFloatHost& getHost() { return *host; }

private:
    std::unique_ptr<juce::Component> editor;
    std::unique_ptr<FxFloatHost> host;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FxEditorWindow)
};

} // namespace tq
