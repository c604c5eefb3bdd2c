#pragma once

// State of the roll's paint dispatch: the draw slots the features fill, the phase timings,
// the pixel probe, the camera follow and the small layers paint draws itself.

#include "model/NoteData.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace tq
{

class PianoRollEditor;
class RollClock;

// One draw call of the phase list that a feature of the roll fills. An empty slot draws
// nothing; its row is still stamped. docs/pianoroll-names.md lists each slot's owner.
enum class PaintSlot : int
{
    grid, scrollApron, linkedGhostNotes, spectrogramLayer, beatNumbers, playbackBar, timelineBar,
    navBar, loopMarker, toolIcons, cameraPath, notes, noteStrikeImages, extractPreview,
    noteGroupOutlines, lfoDepthHandles, segmentButtonBar, quickActionBar, highlightRect,
    selectionBoundingBox, repeatSpan, pointSelectionBoundingBox, freeTransform, quickDetune,
    razorLine, brushPreview, tracePreview, stampPreview, customStampGhost, stampPanel, brushPanel,
    playbackCursor, noteStrikes, pitchPointLabels, saveStampDialog, performOverlay, runner,
    gamepadCursor, scanPanel, pianoKeys, keyboardMarkers, velocityPanel, voiceTrace, modePills,
    imageOverlayPanel, statesHeaderBox, headerTip, timedNotice, colorPicker, helpStrip,
    designModal, exportModal, shortcutOverlay, preferencesModal, aiConnectModal, cameraModal,
    scanConfirmModal, navPopup, scanSectionPicker, statesPanel, linkPanel,
    linkDragPreview, recArmPanel, mpeDefaultsModal, mpeRecordModal, tuningSnapModal,
    setPitchModal, stretchBpmModal, playbackSettingsModal,
    count
};

struct RollPaintSlots
{
    using Draw = std::function<void (juce::Graphics&)>;

    void fill (PaintSlot slot, Draw draw) { draws[static_cast<size_t> (slot)] = std::move (draw); }
    const Draw& operator[] (PaintSlot slot) const { return draws[static_cast<size_t> (slot)]; }

    std::array<Draw, static_cast<size_t> (PaintSlot::count)> draws;
};

// The phase timings, decaying peaks in milliseconds.
enum class PaintPeak : int
{
    prep, grid, ghosts, spectro, image, headnav, notes, lfo, control, expr, dialogs, count
};

// The report labels of the peaks, 14 characters each.
const char* paintPeakLabel (PaintPeak peak);

// Times a stretch of painting into one peak: on finishing, when enabled, the peak becomes
// max(peak x 0.995, elapsed). Costs one flag test when disabled.
class PaintProbe
{
public:
    PaintProbe (const RollClock& clock, float* peakSlot, bool enabled);
    ~PaintProbe() { finish(); }
    void finish();

private:
    const RollClock& clock;
    float* peakSlot;
    bool enabled;
    double startMillis = 0.0;

    JUCE_DECLARE_NON_COPYABLE (PaintProbe)
};

// One row of the phase list. Rows run in order; a row whose condition fails is skipped and
// not stamped unless it is call-only, and runs `otherwise` instead.
struct RollPaintRow
{
    using Condition = bool (*) (const PianoRollEditor&);
    using Own = void (PianoRollEditor::*) (juce::Graphics&);

    const char* label = nullptr;  // stamped after the row; null: not stamped
    Condition condition = nullptr;  // null: always
    bool callOnly = false;
    Own before = nullptr;           // the roll's own drawing before the slot
    PaintSlot slot = PaintSlot::count;  // count: no slot
    Own after = nullptr;            // the roll's own drawing after the slot
    void (PianoRollEditor::*otherwise)() = nullptr;
    PaintPeak timed = PaintPeak::count;       // a peak timing this row alone
    PaintPeak groupStarts = PaintPeak::count; // a peak timing from this row on
    bool groupEnds = false;                   // the running group ends after this row
};

// The fixed phase list, 78 rows.
const std::vector<RollPaintRow>& rollPaintRows();

// The pixel probe: armed only while dumpPaintProbe paints into its image.
struct RollProbeState
{
    bool armed = false;
    juce::Image* image = nullptr;
    juce::Point<int> point;
    juce::uint32 lastPixel = 0;
    juce::StringArray log;
};

// Camera follow during playback.
struct RollCameraState
{
    std::vector<PitchPoint> path;  // t: beat, p: row offset from scroll 55
    int followNoteId = -1;
    float viewStart = 0.0f;
    float viewRows = 55.0f;
    bool viewRestored = true;
};

// The picture shown under the notes (the image overlay's placement).
struct RollOverlayPicture
{
    juce::Image image;
    double beat = 0.0;
    double note = 60.0;
    float scaleX = 1.0f, scaleY = 1.0f;
    float refZoomX = 2.0f, refZoomY = 5.12f;
    float opacity = 0.5f;
    bool aspectLocked = true;
    // the panel's hit rectangles, rewritten by every paint (empty while hidden)
    juce::Rectangle<float> panelRect, opacityRect, posXRect, posYRect, scaleXRect, scaleYRect, lockRect, clearRect;
};

// The small layers paint draws itself and the hit rectangles they leave.
struct RollCanvasOverlayState
{
    // corner buttons
    juce::Rectangle<float> statesButtonRect, linkButtonRect, helpButtonRect;
    // the centre banner
    bool bannerVisible = false;
    float bannerAlpha = 0.0f;
    float bannerYOffset = 0.0f;
    juce::String bannerTitle, bannerText;
    // press-and-hold on a note segment
    bool holdActive = false, segmentHoldActive = false;
    int holdNoteId = -1, holdPointA = -1, holdPointB = -1;
    float holdX = 0.0f, holdY = 0.0f;
    juce::uint32 holdStartMs = 0;
    // computer-keyboard MIDI notice
    bool keyboardMidiActive = false;
    juce::Rectangle<float> keyboardMidiNoticeRect;
    // an external drag over the roll
    bool fileDragHover = false, fileDragIsNotes = false;
    std::vector<NoteData> fileDragNotes;
    double fileDragBeat = 0.0;
    int fileDragPitch = 0, fileDragMouseX = 0, fileDragMouseY = 0;
    // crosshair guides
    bool crosshairVisible = false;
    float crosshairX = 0.0f, crosshairY = 0.0f;
    // "REC ARMED"
    juce::Rectangle<float> recArmPillRect;
    // the scan progress box's cancel button
    juce::Rectangle<float> scanCancelRect;
    // the help strip's fade start, 0: closed at the last paint
    double helpStripFadeStart = 0.0;
    bool helpStripFadeKnown = false;
};

// The confirmation card of a Link synth swap (the Link panel opens it and handles its buttons).
struct RollLinkSwapConfirm
{
    bool open = false;
    bool restore = false;  // give the own synth back; else take the peer's
    juce::String peerName;
    juce::Rectangle<float> confirmRect, cancelRect, cardRect;
};

// Pixel text: eight upper-case hex digits, alpha first; 00000000 outside the image.
juce::String paintProbePixelText (juce::uint32 argb);
juce::uint32 readProbePixel (const juce::Image& image, juce::Point<int> p);

} // namespace tq
