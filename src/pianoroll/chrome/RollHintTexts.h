/*
 * Keeps the wording of the roll's hover hints apart from the code that decides when to show them.
 * Some entries are complete texts; others are halves that a caller joins around a value, so the
 * spaces and bars at their ends are part of the text. Variants for an on, off or chosen state sit
 * side by side, and the caller picks one from the current state. Arrays are read by position, so
 * their order carries meaning. The constants are inline and can be included anywhere, while the
 * scan tip table is only declared here and defined once in the .cpp.
 */
#pragma once

// Every hover hint and tip text of the roll's hover chain, in one UTF-8 table. Texts with a
// variable part are built by the functions below from these pieces.

#include <juce_core/juce_core.h>

#include <array>

namespace tq::hints
{

// Decodes the bytes as UTF-8. The plain juce::String constructor from const char* expects 7-bit
// ASCII, so the middle dot in the loop texts (the two bytes c2 b7) would turn into wrong
// characters without this. For pure ASCII both ways give the same string, which is why
// hoverLoopFlag can send all five loop texts through here alike.
inline juce::String u8 (const char* text) { return juce::String::fromUTF8 (text); }

// chain, record chip, expression toggle, key column
inline constexpr const char* recordChip = "Click: what gets recorded  |  Right-click: capture + reduction settings";
inline constexpr const char* recArmPanel = "Click a row to arm or disarm it";
// For the open panel; the next text is for the collapsed one. Each names what the click will do,
// not the state the panel is in.
inline constexpr const char* expressionCollapse = "Expression  |  Click to collapse the panel";
inline constexpr const char* expressionExpand = "Expression  |  Click to expand the panel";
inline constexpr const char* keyColumnEdge = "Drag: resize key column  |  Double-click: auto-fit";

// tool buttons ("(K) " is put in front while the tool has a key)
inline constexpr const char* pencilRightErase = "Pencil  |  LClick: Draw  |  DblClick: Pitch pt  |  RClick: Erase  |  Hold RClick: Menu  |  Esc: Stop all notes";
// Used when the rightClickMode setting is anything but 1; the value 1 selects the erase wording
// above. The two differ only in what the right button does.
inline constexpr const char* pencilRightDelete = "Pencil  |  LClick: Draw  |  DblClick: Pitch pt  |  RDrag: Delete  |  RClick: Menu  |  Esc: Stop all notes";
// Ends with a separator because hoverToolbarStrip appends one of the two right-click texts below.
// Without that tail the hint would stop at a dangling bar.
inline constexpr const char* pointTool = "Point  |  DblClick: Add pt  |  Shift: XY snap  |  Drag: Highlight  |  Ctrl+RDrag: Select pts  |  ";
// Appended when rightClickPointsMode is 1; any other value appends pointRightMenu.
inline constexpr const char* pointRightDelete = "RClick: Delete pt  |  Hold RClick: Menu";
inline constexpr const char* pointRightMenu = "RClick: Menu";
inline constexpr const char* selectTool = "Select  |  Drag: Select  |  Shift: Add  |  Ctrl+A: All  |  Del: Delete";
inline constexpr const char* cutTool = "Cut  |  Drag: Slice  |  Alt: Free  |  Ctrl: delete after  |  Shift: delete before";
inline constexpr const char* brushTool = "Brush  |  Click+Drag: Paint  |  +RClick: Note lock  |  Ctrl+Q: Reduce pts";
// Starts with a slash because it follows the name of the audition key: the finished hint reads
// "Stamp [family > chord]  |  ", then the key text, then " / Hold Space: ...".
inline constexpr const char* stampToolTail = " / Hold Space: Preview active chord  |  Scroll: Chord  |  Ctrl+Scroll: Family  |  Shift+Scroll: Inversion";
inline constexpr const char* performTool = "Perform  |  Play then click+drag to record sliding pitch";

// mode pills, top to bottom
inline constexpr std::array<const char*, 4> modePills {
    "Pitch - note pitch bend curve (semitones)", "MPE (X) - Pan / stereo position",
    "MPE (Y) - Slide / Timbre (CC74)", "MPE (Z) - Pressure / Aftertouch"
};

// transport strip
inline constexpr const char* startBar = "Start At Bar  |  Sets when Tonquill's playback begins relative to the DAW timeline";
inline constexpr const char* loopCount = "Loop Count  |  How many times Tonquill loops during DAW playback";
inline constexpr const char* playbackOff = "Playback Off  |  No MIDI output - mode is remembered, AUTO or TRIGGER re-enables";
// Both texts hold the same two halves in opposite order, so the target that Space drives now is
// read first. spaceBarDAW chooses between them.
inline constexpr const char* spaceToHost = "DAW: Space triggers DAW transport (host-dependent)  |  PLUGIN: Space plays in-plugin preview";
inline constexpr const char* spaceToPlugin = "PLUGIN: Space plays in-plugin preview  |  DAW: Space triggers DAW transport (host-dependent)";
inline constexpr const char* autoMode = "Auto Mode  |  Playback follows DAW transport automatically";
inline constexpr const char* triggerMode = "Trigger Mode  |  Play MIDI notes on your keyboard to start/stop playback from cue points";
// Shares one gear with playbackSettings: this one shows in playback mode 1 (trigger), the other in
// any other mode.
inline constexpr const char* configureTriggers = "Configure Triggers  |  Set up MIDI note cues for trigger mode";
inline constexpr const char* playbackSettings = "Playback Settings  |  Configure start bar and loop count";
// Needs the grid division label after it, hence the open end.
inline constexpr const char* gridSettings = "Grid settings  |  Current: ";
// Joined as prefix, tuning name, tail: a tuning named "Meantone" gives "Tuning  |  Meantone  -
// click to change". With an empty name tuningNone replaces the whole text, so the prefix never
// stands before a gap.
inline constexpr const char* tuningPrefix = "Tuning  |  ";
inline constexpr const char* tuningLoadedTail = "  -  click to change";
inline constexpr const char* tuningNone = "Tuning  |  just intonation, scales and reference pitch  -  click to open";
// The swing goes between this and the tail as a whole number, and the percent sign belongs to the
// tail: a swing of 0.56 gives "swing 56%  -  click to change or remove".
inline constexpr const char* grooveOnPrefix = "Groove  |  swing ";
inline constexpr const char* grooveOnTail = "%  -  click to change or remove";
// The shortcut is written into the text, unlike the tool keys, which come from the registry's
// prefix. A changed key has to be changed here too.
inline constexpr const char* grooveOff = "Groove  |  swing, accent and feel  (Shift+G)";
// Covers time and pitch snapping together: one of them being on is enough for this text, and the
// Off text needs both off.
inline constexpr const char* snappingOn = "Snapping  (On)  |  Click to configure";
inline constexpr const char* snappingOff = "Snapping  (Off)  |  Click to configure";
// Needs the highlight and the lock both on. Highlight alone gives scaleHighlightOn; with the
// highlight off, scaleHighlightOff shows whatever the lock is.
inline constexpr const char* scaleLockOn = "Scale Lock  (On)  |  Click to configure";
inline constexpr const char* scaleHighlightOn = "Scale Highlight  (On)  |  Click to configure";
inline constexpr const char* scaleHighlightOff = "Scale Highlight  (Off)  |  Click to configure";

// ruler and panels
inline constexpr const char* timeSelectionBadge = "Time selection  |  Click: clear it";
// Follows "Cue " and a number counted from 1, so the first cue in the list reads "Cue 1  |  Click
// to select, ...".
inline constexpr const char* cueTail = "  |  Click to select, drag to move start point";
// Goes to statusText, as does statesTiming, while the transport texts go to status.hoverHint.
inline constexpr const char* statesDawRow = "States from your DAW: automate the \"State\" parameter - Off, 1, 2, 3... picks the numbered row (click for more)";
inline constexpr const char* statesTiming = "When a DAW-automated state change lands: instantly, on the next bar line, or at the next loop";
// "ON" or "OFF" stands between this and the tail, taken from the rulerSound setting at the moment
// of the hover.
inline constexpr const char* rulerSoundPrefix = "Hear the ruler: ";
inline constexpr const char* rulerSoundTail = "  |  Click: toggle  |  Drag the ruler to hear what's under it  |  Alt+Right-drag the grid: hear any moment";
// Checked before the other loop texts, since the roll's own flag state does not matter while the
// host's loop is in charge.
inline constexpr const char* loopHost = "Loop  |  Your DAW's loop is in charge while it plays";
// The spaces after \xb7 are needed: a hex escape swallows every hex digit that follows it, so
// "\xb7Drag" would take the D as part of the number.
inline constexpr const char* loopNone = "Loop  |  Click the flag = loop to the last bar  \xc2\xb7  Drag it right = set the end";
// Needs a pinned end as well as a loop that is switched off.
inline constexpr const char* loopOffPinned = "Loop (off)  |  Click = on  \xc2\xb7  Drag = move the end";
inline constexpr const char* loopPinned = "Loop end  |  Click = off  \xc2\xb7  Drag = move  \xc2\xb7  Right-click = menu";
// The last choice in hoverLoopFlag, reached when the end is not pinned and neither the host text
// nor loopNone applied.
inline constexpr const char* loopFollows = "Loop end (follows the last note)  |  Click = off  \xc2\xb7  Drag = pin it";

// scan panel
inline constexpr const char* scanPanel = "Scan  |  Right-click: hide settings or lock the panel";
// One row of the scan panel's tips. The table fills the fields by position, and the first three
// have the same type, so swapped texts would compile without complaint. The pointers refer to
// string literals, which live as long as the program, so copying a row is cheap and nothing has to
// be freed.
struct ScanTip { const char* title; const char* body; const char* tip; bool fixed; };
// Stands in for row 0's body when levels are measured against the frame's peak instead of the
// layer's loudest. Only the body has a second wording; there is no second title or tip.
inline constexpr const char* scanLevelCurveFrameBody = "x = dB below the frame's peak, y = how strongly it draws, painted in the layer's colours.";
// The size appears here and at the definition, and both must change together. Too many rows fail
// to compile, but too few do not: std::array fills the rest with null pointers and false.
extern const std::array<ScanTip, 36> scanTips;
// Counted from 0, so it names the 34th row, "Analyze", with "Accept" and "Discard" after it. A row
// inserted or removed before it shifts the table under this number, and nothing checks that the
// two still agree. The classic variant below is a separate constant and so leaves the row numbers
// alone.
inline constexpr size_t scanTipAnalyze = 33;  // the extraction page's run button
// The same button while the classic engine is chosen.
inline constexpr ScanTip scanClassicExtractTip { "Extract (classic)",
                                                 "Runs the previous grid extractor on the whole active layer and inserts its notes straight away, cleaned like a voice take.",
                                                 "TIP: Click again to cancel; undo reverts the whole insertion.", false };

// LFO and badges
inline constexpr const char* lfoAddBadge = "LFO  |  Drag up: add modulation (sine)  -  release tiny to cancel";
inline constexpr const char* smartCopyBadge = "Smart copy link  |  Click: unlink";
// The start and end texts share their last part, because locking both ends has one joint effect:
// the cycle count is kept.
inline constexpr const char* speedLockStart = "Speed lock: START  |  Locked: the wave leaves the start cleanly  |  Both locked: keep the cycle count";
inline constexpr const char* speedLockEnd = "Speed lock: END  |  Locked: the wave arrives cleanly at the end  |  Both locked: keep the cycle count";
inline constexpr const char* lfoPhase = "LFO phase  |  Click: flip the waveform vertically";
inline constexpr const char* lfoShape = "LFO shape  |  Click: advanced settings";
inline constexpr const char* lfoBound = "LFO bound  |  Drag: move start/end point in time";
inline constexpr const char* lfoSpeedActive = "LFO Speed  |  Drag: cycles (Alt = free)  -  Dbl-click: window";
// Differs from lfoSpeedActive by the extra "Tap" action.
inline constexpr const char* lfoSpeedOther = "LFO Speed  |  Drag: cycles (Alt = free)  -  Tap: edit on note  -  Dbl-click: window";
inline constexpr const char* speedPoint = "Speed point  |  Drag: move (Alt = no snap)  -  RClick: delete";
inline constexpr const char* lfoSpeedStrip = "LFO Speed  |  Click: add point (Alt = no snap)  -  Dbl-click: window";
inline constexpr const char* lfoEnvelopeAlt = "LFO envelope  |  Alt+Click: add point with handles";
inline constexpr const char* lfoDepth = "LFO Depth  |  Drag up/down: depth  -  sideways: rate (Alt = free)";
inline constexpr const char* selectionLfo = "LFO  |  Add an LFO to this selection";
inline constexpr const char* selectionChop = "Chop  |  Slice this selection";
inline constexpr const char* dragToShape = "Drag to shape  |  Alt: detach pair  -  Right: reset";
inline constexpr const char* lfoEnvelopeEdit = "LFO envelope edit  |  Drag: height  -  Dbl-click: add  -  Mid/Alt: bezier  -  Click away: done";

// note area
inline constexpr const char* movePoints = "Drag to move selected points";
inline constexpr const char* scalePoints = "Drag to scale selected points";
inline constexpr const char* bezierHandle = "Drag to adjust bezier handle  |  Alt+Click point: reset handles";
// States what is on now and puts the result of a click in brackets; the Off text mirrors it. Both
// say what happens to the song, since the switch concerns only the Stamp's own sound.
inline constexpr const char* stampPreviewOn = "Chord preview ON: the Stamp sounds its chords as they change and as the playhead crosses the ghost. The song is not affected (click: off)";
inline constexpr const char* stampPreviewOff = "Chord preview OFF: the Stamp makes no sound of its own. The song still plays (click: on)";
inline constexpr const char* endEdge = "Drag: Extend/shorten end  |  Alt+Drag: Unsnapped";
inline constexpr const char* edgeShared = "Drag: Extend/shorten  |  Alt+Drag: Unsnapped";
inline constexpr const char* startEdge = "Drag: Trim start  |  Alt+Drag: Unsnapped";
inline constexpr const char* pencilPoint = "Pencil  |  Pitch Point: Drag to bend  |  Alt/MidBtn+Drag: Bezier  |  Alt/MidBtn Click: Remove bezier  |  Ctrl+Drag: Free (unsnapped)";
inline constexpr const char* pencilSegment = "Pencil  |  Segment: Hold+Drag to move note  |  Alt/MidBtn+Drag: Bend curve";
inline constexpr const char* pencilNote = "Pencil  |  Note: Drag to move  |  Shift+Drag: Duplicate  |  DblClick: Add pitch point";
inline constexpr const char* pencilEmpty = "Pencil  |  Click: Place note  |  DblClick note: Add pitch point";

// lanes panel
inline constexpr std::array<const char*, 8> collapsedLaneButtons {
    "Pitch Division  |  Click to open Tuning Snap (EDO, tunings, reference)",
    "Grid  |  Click to pick the snap division (straight, triplet, dotted)",
    "Time Snap  |  Click to toggle snapping options",
    "Pitch Snap  |  Click to toggle snapping options",
    "Tuning  |  Click: tuning settings",
    "Scale Lock  |  Click: key & scale settings",
    "Points  |  Click: show or hide the pitch point dots",
    "Expression  |  Click to expand the panel"
};
inline constexpr const char* laneRuler = "Ruler  |  LClick: Set paste cursor  |  RDrag: Select range  |  Ctrl+C: Copy selection";
// Velocity comes first here but is absent from expressionLaneNames, so the same lane has different
// positions in the two arrays: Pressure is 1 here and 0 there, Pan is 3 here and 2 there.
inline constexpr std::array<const char*, 4> laneTabs {
    "Velocity  |  Note strike intensity (MIDI velocity 0-127)",
    "Pressure / MPE Z  |  Aftertouch per note (channel pressure or MPE Z-axis)",
    "Slide / MPE Y  |  Timbre control per note (CC74 or MPE Y-axis)",
    "Pan / MPE X  |  Left-right stereo position (CC10 or MPE X-axis)"
};
inline constexpr const char* controllerTab = "Automation lane  |  LClick: Show  |  RClick: Lane options";
inline constexpr const char* addLaneTab = "Add an automation lane  |  MIDI CC, or Learn a synth parameter";
inline constexpr const char* strikeTab = "Strike  |  Edit note-on velocity (how hard the note is hit)";
inline constexpr const char* releaseTab = "Release  |  Edit note-off velocity (how fast the key is released)";
inline constexpr const char* laneTabRow = "Lane tabs  |  Wheel: scroll the row (more lanes than fit)";
inline constexpr const char* snapStatus = "Snap expression points to beat grid";
// A longer form of the one-line status text, split into title, body and tip. Lock, record arm and
// simplify have the same set of pieces.
inline constexpr const char* snapTitle = "Snap";
inline constexpr const char* snapBody = "Expression points land on the beat grid as you draw and drag them.";
// On and Off in these names mean the current state, while the text tells what a click changes.
// With snapping on, the tip therefore offers drawing off the grid.
inline constexpr const char* snapTipOn = "TIP: Click to draw freely, off the grid.";
inline constexpr const char* snapTipOff = "TIP: Click to snap points to the grid.";
inline constexpr const char* lockStatusOn = "Locked: CC points move with notes  |  Click to unlock";
inline constexpr const char* lockStatusOff = "Lock CC points to move with notes when dragged";
inline constexpr const char* lockTitle = "Lock to notes";
// Describes both states at once, so the lock needs one body and only its status and tip come in
// two versions.
inline constexpr const char* lockBody = "CC points travel with their notes when the notes move. Unlocked, the automation stays put in time.";
inline constexpr const char* lockTipOn = "TIP: Click to unlock.";
inline constexpr const char* lockTipOff = "TIP: Click to lock.";
inline constexpr const char* armStatusOn = "Recording armed  |  Press Record on transport + Play to capture  |  Click to disarm";
// Arming alone does not capture, so this text and armBody both mention the transport's Record as
// well.
inline constexpr const char* armStatusOff = "Arm recording for this lane  |  Also enable Record on transport bar to capture";
inline constexpr const char* armTitle = "Record arm";
inline constexpr const char* armBody = "Arms this lane for recording. With it armed, press Record on the transport and Play to capture incoming expression here.";
inline constexpr const char* armTipOn = "TIP: Click to disarm.";
inline constexpr const char* armTipOff = "TIP: Only armed lanes are written to.";
// Ctrl+Q is spelled out in brushTool, here and in simplifyTip; a new shortcut means editing all
// three.
inline constexpr const char* simplifyStatus = "Simplify  |  Reduce automation points while preserving shape  |  Ctrl+Q";
inline constexpr const char* simplifyTitle = "Simplify";
inline constexpr const char* simplifyBody = "Thins out the automation points in this lane while keeping its shape, so the curve is easier to edit.";
inline constexpr const char* simplifyTip = "TIP: Ctrl+Q does the same.";
inline constexpr const char* velocityLane = "Velocity  |  Click/Drag: Set velocity  |  Ctrl+A: Select all";
// Names without a separator at the end: laneNoNote and laneOneNote bring their own at the front,
// giving for example "Slide / Y (CC74)  |  Select a note to edit expression".
inline constexpr std::array<const char*, 3> expressionLaneNames { "Pressure / Z (Aftertouch)", "Slide / Y (CC74)", "Pan / X (CC10)" };
inline constexpr const char* laneNoNote = "  |  Select a note to edit expression";
inline constexpr const char* laneOneNote = "  |  Click: Add point  |  Drag point: Move  |  Ctrl+Click: Select multi  |  RClick: Add LFO (2+ pts)  |  Ruler: Time select";
// Starts with a space because a count goes before it, as in "3 notes selected". The wording is
// plural, so it does not suit a count of 1, which has laneOneNote.
inline constexpr const char* laneNotesTail = " notes selected  |  Click + drag: paint the point onto ALL of them (one Undo)  |  Select one note to edit it alone";
// Also takes a count in front, this time of points: "4 pts selected".
inline constexpr const char* lanePointsTail = " pts selected  |  RClick: Add LFO  |  Del: Delete  |  Ctrl+C: Copy  |  Drag: Move";
inline constexpr const char* laneHandle = "Drag: mirrored handle  |  Alt+Drag: independent handle  |  Alt+Click: remove it";
inline constexpr const char* lanePoint = "Drag to move  |  Alt+Click: bezier handles  |  RClick: menu";
inline constexpr const char* laneSegment = "Segment  |  Alt+Drag: Bend curve  |  Alt+Click: clear its handles  |  RClick: Add LFO  |  Click: Add point";


} // namespace tq::hints
