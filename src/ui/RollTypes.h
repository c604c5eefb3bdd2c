#pragma once

// The roll's tools and the small records its features share: floating note dialogs, the
// live voice trace, the brush design and the tuning the rows read.

#include "model/NoteData.h"
#include "ui/RollPaintHelpers.h"

#include <vector>

namespace tq
{

// The roll's tools.
using PianoRollTool = int;
inline constexpr PianoRollTool kToolPencil = 0;
inline constexpr PianoRollTool kToolPoint = 1;
inline constexpr PianoRollTool kToolHighlight = 2;
inline constexpr PianoRollTool kToolSelect = kToolHighlight;  // the earlier name
inline constexpr PianoRollTool kToolCut = 3;
inline constexpr PianoRollTool kToolBrush = 4;
inline constexpr PianoRollTool kToolStamp = 5;
inline constexpr PianoRollTool kToolPerform = 6;
inline constexpr PianoRollTool kToolCamera = 7;

// Base of the floating note dialogs that the roll keeps inside its note area
// (childBoundsChanged). Each dialog class derives from it.
class FloatingNoteDialog
{
public:
    virtual ~FloatingNoteDialog() = default;
};

// One point of the live voice trace.
struct VoiceTracePoint
{
    float beat = 0.0f;
    float referencePitch = 0.0f;  // 0 or less: none
    float pitch = 0.0f;
    float routeValue = -1.0f;     // below 0: none
    float pressure = -1.0f;
    float slide = -1.0f;
    float pan = -1.0f;
};

// The brush's note design.
struct BrushDesign
{
    int outputChannel = 0;  // 0 keeps the note's channel
    Argb colourA = 0xFF22C55E;
    Argb colourB = 0xFF16A34A;
    float lineWidth = -1.0f;
    bool pointColourSet = false;
    Argb pointColour = 0xFFFBBF24;
    int exprColour = 0;
    int exprGradient = 0;
    std::vector<GradientStop> gradientStops;
    int exprCCLane = -1;
    bool twoColour = false;  // colour B differs from colour A (a gradient pair)
    bool designOn = false;
    int index = -1;
};

// The custom tuning as far as the roll's rows read it (the tuning feature fills it).
struct RollTuningState
{
    bool enabled = false;
    bool loaded = false;
    int divisions = 12;
    bool rootDependent = false;
};

} // namespace tq
