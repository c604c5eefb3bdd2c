#pragma once

// State of the presses on the controls around the note canvas: the help strip's buttons, the
// Save as Pattern dialog, the custom chord editor and palette, and the EXPRESSION panel's
// resize press. Rectangles are stored by the drawing that shows each control and are empty
// while it is hidden.

#include "pianoroll/core/RollGeometry.h"
#include "pianoroll/core/RollPointer.h"
#include "pianoroll/stamps/Stamp.h"
#include "platform/DesktopOpen.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tq
{

// The press lies in the rectangle (never in an empty one).
inline bool pressIn (const juce::Rectangle<float>& r, const RollPointer& p) { return rectHolds (r, p.position.x, p.position.y); }

// Runs a command hook when it is set.
template <typename Hook, typename... Args>
void callHook (const Hook& hook, Args&&... args)
{
    if (hook)
        hook (std::forward<Args> (args)...);
}

// The UI scales of the help strip's buttons, in per cent.
inline constexpr std::array<int, 6> kHelpStripScales { 75, 100, 125, 150, 175, 200 };

struct RollHelpStripState
{
    juce::Rectangle<float> docsRect, shortcutsRect, closeRect, showOnStartupRect, themeRect, trackpadRect, rendererRect;
    juce::Rectangle<float> laggyRect;  // "Laggy or glitchy?": shows or hides the renderer row
    bool rendererOptionsOpen = false;
    std::vector<juce::Rectangle<float>> tabRects;
    std::array<juce::Rectangle<float>, kHelpStripScales.size()> scaleRects;
    bool trackpad = false;  // the tips name trackpad gestures rather than mouse ones
    juce::Rectangle<float> ownerPanel;  // the owner's panel over the roll (the editor's mixer), roll coordinates
    // A strip lower than what it holds scrolls under its title row with the wheel: how far, and
    // how far it can.
    float scrollY = 0.0f, maxScrollY = 0.0f;
    // Opens a page in the system browser (tests replace it).
    std::function<void (const juce::URL&)> openPage = [] (const juce::URL& url) { platform::openWebAddress (url.toString (true)); };

    // The strip's tab, one for every roll of the process.
    static int& currentTab()
    {
        static int tab = 0;
        return tab;
    }
};

// The Save as Pattern dialog (pianoroll/stamps/RollPatternFeature.h draws and presses it).
struct RollPatternDialogState
{
    Stamp pendingStamp;  // built from the selection when the dialog opens
    juce::String pendingPatternName;
    juce::StringArray pendingPatternTags;
    std::unique_ptr<juce::TextEditor> patternNameEditor;  // "stampName", while the dialog is open
    juce::String saveError;  // why the last save failed; empty after a good one
};

// The card of the Save as Pattern dialog, 320 x 370, centred in a roll of this size.
inline juce::Rectangle<float> patternDialogCard (int width, int height)
{
    return { static_cast<float> (width) / 2.0f - 160.0f, static_cast<float> (height) / 2.0f - 185.0f, 320.0f, 370.0f };
}

struct RollCustomChordEditor
{
    bool open = false;
    juce::String name;
    std::vector<int> intervals;
    bool allowInversions = true;
    int mode = 0;
    double scratchA = 0.0, scratchB = 0.0;
    int editingIndex = -1;
};

inline constexpr int kChordFamilyCustom = 6;

// The press on the EXPRESSION panel's top edge, read by the drag and the release.
struct RollPanelResizePress
{
    bool active = false;
    float pressY = 0.0f;
    int panelHeight = 0;
};

struct RollBandPressState
{
    RollHelpStripState helpStrip;
    RollPatternDialogState patternDialog;
    RollCustomChordEditor chordEditor;
    RollPanelResizePress panelResize;
};

} // namespace tq
