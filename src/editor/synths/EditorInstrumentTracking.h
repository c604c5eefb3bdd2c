#pragma once

// Keeping the editor in step with the hosted instrument (its tab label, its editor and the
// window size it needs) and shrinking a plug-in editor into a host window that offers less
// room. The size rules are pure functions; the editor applies them
// (EditorInstrumentTracking.cpp).

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <functional>
#include <optional>

namespace juce
{
class AudioProcessorEditor;
class Component;
}

namespace tq
{

// The editor's hosted-instrument and window-fit members.
struct InstrumentTrackingState
{
    bool hostedTrackingStarted = false;
    bool hostedWasLoaded = false;
    std::int64_t hostedLoadGeneration = 0;
    juce::uint32 fitCheckMs = 0;
    int fitStrikes = 0;
    juce::String hostFitNote;  // every shrink, for the window report file
    bool hostFloorLowered = false;  // lowerHostSizeFloor ran for this editor
};

struct HostedWindowSize
{
    int width = 0, height = 0;
    int minWidth = 600, minHeight = 400;
    int maxWidth = 0, maxHeight = 0;
};

// The window size for a hosted editor of compW x compH: large editors on a display scaled
// above 1 are divided by the scale; then room for the header and frame, never smaller than
// the editor now is, clamped to the display's user area when one is found.
HostedWindowSize sizeForHostedEditor (int compW, int compH, double displayScale,
                                      std::optional<juce::Rectangle<int>> userArea, int editorW, int editorH,
                                      int maxEditorW, int maxEditorH);

// One window-fit check's inputs (times in milliseconds, sizes in the editor's coordinates).
struct HostFitInputs
{
    juce::uint32 nowMs = 0, openedMs = 0;
    bool mouseDown = false;
    int editorW = 0, editorH = 0;
    bool hasParent = false;
    juce::Rectangle<int> parentArea;   // the parent's area in the editor's coordinates
    // The host window's free client area, asked only when a check is due; empty when unknown.
    std::function<juce::Rectangle<int>()> hostFreeArea;
    bool hasLimits = false;
    int minW = 0, minH = 0, maxW = 0, maxH = 0;
};

struct HostFitResult
{
    bool checked = false;  // a check ran at this time
    bool shrink = false;
    int width = 0, height = 0;
    bool newLimits = false;
    int minW = 0, minH = 0, maxW = 0, maxH = 0;
};

// At most every 500 ms, not in the first 2500 ms nor with a mouse button down; the second
// check in a row that finds the editor more than 2 pixels larger than the room shrinks it.
HostFitResult checkHostFit (InstrumentTrackingState& s, const HostFitInputs& in);

// The free width and height of a host window's client area right and below the editor's origin
// (physical pixels) in logical pixels: floor ((client - origin) / scale); none when the scale is
// not above 0 or either side is below 50.
std::optional<juce::Point<int>> hostFreeSize (int clientWidth, int clientHeight, int originX, int originY, double scale);

// The room the host's window offers the editor, in the editor's coordinates at 0, 0; empty when
// it cannot be told (no native window, no host window, too small).
juce::Rectangle<int> getHostFreeClientArea (juce::Component& editor);

// A host that takes the size a view has when its window is first shown as that window's
// smallest size lowers it only when a view that says it cannot be resized asks for a new size
// (Ardour). Once shown there, the editor asks that way for its smallest size, then for its own
// size again as a resizable view: the window keeps its size and shrinks down to the limits.
void lowerHostSizeFloor (juce::AudioProcessorEditor& editor);

} // namespace tq
