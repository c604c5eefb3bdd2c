#pragma once

// The process's default look-and-feel. Its changes from the framework's: a font never resolves
// to no typeface (when the standard resolution yields none, as fontconfig may for the default
// sans-serif name, the embedded Saira typeface is used), popup menus follow the UI scale, and a
// combo box's list closes on a click in its window that then does nothing else.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tq
{

class SafeFontLookAndFeel : public juce::LookAndFeel_V4
{
public:
    using Resolver = std::function<juce::Typeface::Ptr (const juce::Font&)>;

    // The standard resolution is the framework's unless a resolver is given.
    explicit SafeFontLookAndFeel (Resolver standardResolution = {});

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;

    // Popup menus follow the UI scale: the framework's font and separator heights times it.
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight, int& idealWidth,
                                    int& idealHeight) override;
    // A combo box's list is attached to its window (see WindowMenuOptions.h).
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label) override;

private:
    Resolver resolver;
};

// The shared instance, created on first call and made the default look-and-feel; top-level
// desktop components are told of the change, last to first. It lives until
// releaseSafeFontLookAndFeel or the framework's shutdown (a later call after either creates a
// new one). Message thread.
SafeFontLookAndFeel& getSafeFontLookAndFeel();

// Puts the framework's own default back and deletes the shared instance, if there is one. The
// last editor to close calls it: a host may unload the plug-in off the message thread, where the
// framework's shutdown must find no default of ours to reset. Message thread (or its lock held).
void releaseSafeFontLookAndFeel();

} // namespace tq
