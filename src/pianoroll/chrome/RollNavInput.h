#pragma once

// The drags of the navigation strip and popup: which one is under way and its start values.
// At most one is active; the release ends all of them.

#include <juce_graphics/juce_graphics.h>

namespace tq
{

// Edges and corners of the view window a drag may hold.
enum class NavEdge
{
    none = 0,
    left = 1,
    right = 2,
    top = 3,
    bottom = 4,
    topLeft = 5,
    topRight = 6,
    bottomLeft = 7,
    bottomRight = 8,
};

struct RollNavDragState
{
    bool popupMoving = false;
    juce::Point<float> popupGrabOffset;  // mouse minus the popup's top-left at the press
    bool popupResizing = false;
    juce::Point<float> resizeStartMouse;
    juce::Rectangle<int> resizeStartBounds;
    bool viewDragging = false;
    juce::Point<float> viewDragStartMouse;
    float viewDragStartBeat = 0.0f;
    float viewDragStartRows = 0.0f;
    bool edgeDragging = false;
    NavEdge edge = NavEdge::none;

    bool any() const { return popupMoving || popupResizing || viewDragging || edgeDragging; }
};

// The edge or corner of `view` near p: corners first (top-left, top-right, bottom-left,
// bottom-right), then sides (left, right, top, bottom); `vertical` false tests only the left
// and right sides.
NavEdge navEdgeAt (juce::Rectangle<float> view, juce::Point<float> p, float margin, bool vertical);

} // namespace tq
