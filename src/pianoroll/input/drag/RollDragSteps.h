#pragma once

// The drag chain's vocabulary: what a step did with a drag event, the steps whose bodies live
// with the view, panel, scan and tool drags, and the per-gesture drag state the release clears.

namespace tq
{

// pass: not this step's event, the chain goes on; stop: the handler returns without a
// repaint; done: the handler ends with a repaint of the whole roll.
enum class RollDragResult
{
    pass,
    stop,
    done
};

// The chain steps carried out by `PianoRollEditor::secondaryDrag`, in chain order.
enum class RollSecondaryDrag
{
    scrubAudition,           // ruler scrub audition
    themeModalMove,          // the theme design modal being moved
    scanSetupSection,        // the "Scan Audio" set-up modal's section
    repeatSpan,              // the repeat-span handle
    spectrogramShift,        // the spectrogram layer shifted in time
    shortcutScrollbar,       // the shortcut sheet's scrollbar
    recordingModal,          // the recording modal's sliders, then the modal moved
    keyColumnWidth,          // the piano-key column width
    scanTrace,               // the trace over the scan
    linkDragPreview,         // the Link drag preview
    midiDragOut,             // the export modal's MIDI drag-out
    designPitchBoxes,        // MIN/MAX pitch boxes of the note design modal
    settingsModalSliders,    // MPE defaults, Preferences and Camera modal sliders
    expressionPanelHeight,   // the expression panel's height
    stampPanel,              // the Stamp tool panel, palette and ghost
    keyGlissando,            // the piano-key glissando
    brushPanel,              // the brush panel and its slider
    brushStroke,             // the brush stroke
    panelsAndSliders,        // theme, Perform and design sliders, scan and Link panels, overlay sliders, design modal
    playbackCursorAndRange,  // playback cursor and time-range selection
    loopMarkersAndClips,     // loop start and end markers, trigger clips
    panAndZoom,              // middle-button pan and the zoom drag
    boxSelection,            // the rubber band
    cameraKeyframes,         // Camera tool keyframes
    cutLine,                 // the Cut tool's line
    cameraKeyframeHandles    // Camera tool keyframe handles
};

} // namespace tq
