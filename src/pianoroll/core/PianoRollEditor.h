#pragma once

// The piano roll: one immediate-mode canvas bound to one NoteSequence. Paint draws every
// toolbar, panel and modal; the mouse and key handlers hit-test the rectangles the drawing
// stored in members. Everything that works inside the roll keeps its state here, grouped by
// the feature that owns it, in a fixed declaration order (construction and destruction
// follow it).
//
// Units: beats (double, quarter notes from the sketch start), pitches (double, note number
// plus a fractional semitone), rows (row r shows note 127 - r unless the rows are folded to
// the scale) and pixels (float component coordinates).
//
// Threads: message thread only. playheadBeat and playing are the only members written with
// an atomic exchange. The processor and its value pointers are set by the owner after
// construction and may be null: every use tests them first.
//
// Names shared with the other roll files are listed in docs/pianoroll-names.md.

#include "app/FileChoosers.h"
#include "app/GrooveSettings.h"
#include "model/NoteData.h"
#include "model/NoteSequence.h"
#include "model/ScaleTable.h"
#include "pianoroll/core/NoteCache.h"
#include "pianoroll/core/RollOwnedListeners.h"
#include "pianoroll/tools/RollChordAudition.h"
#include "pianoroll/stamps/ChordSelection.h"
#include "pianoroll/tools/RollBrushTool.h"
#include "pianoroll/tools/RollPerformTool.h"
#include "pianoroll/tools/RollTraceTool.h"
#include "pianoroll/scan/RollScanExtraction.h"
#include "pianoroll/core/RollClock.h"
#include "pianoroll/core/RollFold.h"
#include "pianoroll/paint/notes/RollNotePassState.h"
#include "ui/RollPaintHelpers.h"
#include "pianoroll/chrome/PlayheadPicture.h"
#include "pianoroll/paint/RollPaintState.h"
#include "pianoroll/paint/RollGridDraw.h"
#include "pianoroll/chrome/RollNavBar.h"
#include "pianoroll/chrome/RollNavInput.h"
#include "pianoroll/commands/RollMenus.h"
#include "pianoroll/chrome/RollTransportBar.h"
#include "pianoroll/lanes/RollExpressionPanelState.h"
#include "pianoroll/playback/MidiTriggerDialog.h"
#include "pianoroll/playback/TriggerPopoutWindow.h"
#include "pianoroll/paint/RollSelectionBoxes.h"
#include "pianoroll/chrome/RollKeysColumn.h"
#include "pianoroll/paint/notes/RollStrikeLabels.h"
#include "pianoroll/chrome/RollRuler.h"
#include "pianoroll/modals/RollScanWaveform.h"
#include "pianoroll/scan/RollScanPanelState.h"
#include "pianoroll/chrome/RollStatus.h"
#include "pianoroll/core/RollTimerState.h"
#include "pianoroll/chrome/RollTips.h"
#include "pianoroll/tools/RollToolArt.h"
#include "pianoroll/tools/RollToolChrome.h"
#include "processor/state/SketchViewState.h"
#include "files/MidiExportFile.h"
#include "pianoroll/modals/RollExportModal.h"
#include "pianoroll/commands/RollFileDrop.h"
#include "pianoroll/paint/notes/RollNoteShapes.h"
#include "pianoroll/paint/notes/RollNoteDrawState.h"
#include "pianoroll/paint/notes/RollNoteLayer.h"
#include "pianoroll/paint/notes/RollNoteSprites.h"
#include "pianoroll/input/keys/GamepadState.h"
#include "pianoroll/modals/RollInlineEntry.h"
#include "pianoroll/input/keys/RollKeyboardState.h"
#include "pianoroll/commands/RollSelectionOpsState.h"
#include "pianoroll/modals/RollShortcutSheet.h"
#include "pianoroll/core/RollGeometry.h"
#include "pianoroll/input/hover/RollHoverState.h"
#include "pianoroll/seams/RollScopeWindow.h"
#include "pianoroll/visualizer/Oscilloscope.h"
#include "pianoroll/seams/RollCommandHooks.h"
#include "pianoroll/seams/RollTransformTools.h"
#include "pianoroll/seams/RollTuningSnap.h"
#include "pianoroll/lfo/RollLfoGeneratorState.h"
#include "pianoroll/lfo/RollLfoEditState.h"
#include "pianoroll/core/RollGestureUndo.h"
#include "pianoroll/input/press/RollPencilPressState.h"
#include "pianoroll/input/press/RollPressState.h"
#include "pianoroll/input/drag/RollDragSteps.h"
#include "pianoroll/input/drag/RollDragState.h"
#include "ui/RollTypes.h"
#include "ui/RollUtilities.h"
#include "pianoroll/commands/RollPointActions.h"
#include "pianoroll/input/press/RollBandPressState.h"
#include "pianoroll/input/press/RollChromePressState.h"
#include "pianoroll/input/drag/RollReleaseState.h"
#include "pianoroll/paint/RollOverlayState.h"
#include "pianoroll/seams/RollReleaseSeams.h"
#include "pianoroll/input/keys/RollKeyCommandState.h"
#include "pianoroll/lanes/RollSimplifyState.h"
#include "pianoroll/commands/RollNoteCommandsState.h"
#include "pianoroll/modals/RollSetPitchState.h"
#include "pianoroll/commands/RollNoteDialogsState.h"
#include "pianoroll/commands/RollDialogCallbacksState.h"
#include "pianoroll/modals/settings/RollSettingsModalsState.h"
#include "pianoroll/seams/RollPanelDragDispatch.h"
#include "pianoroll/tuningsnap/RollTuningSnapState.h"
#include "pianoroll/design/RollDesignModalState.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bitset>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace tq
{

class TonquillAudioProcessor;
struct DesignRows;
class RollChordFeature;
class RollSpectrogram;
class RollPatternFeature;
class RollColourPicker;
class ScanLayerList;
class ScanLayerAnalyzer;
class SpectralAnalyzer;
struct ScanWidgetPainter;

class PianoRollEditor : public juce::Component,
                        public juce::FileDragAndDropTarget,
                        public juce::SettableTooltipClient,
                        public juce::Timer
{
public:
    // The edited sequence must outlive the roll.
    explicit PianoRollEditor (NoteSequence& sequenceToEdit);
    ~PianoRollEditor() override;

    // ---- type names of the roll; the types live in their feature headers --------------------
    using DeleteFxTimer = RollDeleteFxTimer;            // core/RollOwnedListeners.h
    using FoldReleaseWatcher = RollFoldReleaseWatcher;  // core/RollOwnedListeners.h
    using ModTipPoll = RollModTipPoll;                  // chrome/RollTips.h
    using HoverTip = RollHoverTip;
    using CursorTip = RollCursorTip;
    using HeaderTipLayout = RollHeaderTipLayout;        // chrome/RollTips.h
    using TuningSnapSource = RollTuningSnapSource;      // seams/RollTuningSnap.h
    using NotePitchSpans = RollNotePitchSpans;          // paint/notes/RollNotePassState.h
    using LfoGenesisSpan = RollLfoGenesisSpan;          // lfo/RollLfoEditState.h
    using PitchResult = RollPitchResult;                // commands/RollSelectionOpsState.h
    using AuditionRelease = RollAuditionRelease;        // input/keys/RollKeyboardState.h
    using LoopBar = RollLoopBar;                        // chrome/RollTransportBar.h
    using PlaybackGroupLayout = RollPlaybackGroupLayout;  // chrome/RollTransportBar.h

    // ---- core/ ------------------------------------------------------------------------------------
    // the roll's class, state, view transform, caches, naming, timer, geometry and hit tests
    void resized() override;
    void childBoundsChanged (juce::Component* child) override;
    void timerCallback() override;
    void setPlayheadBeat (double beat);
    double getPlayheadBeat() const;
    void setPlaying (bool isPlaying);
    bool isPlaying() const { return playing.load(); }
    float getViewStartBeat() const { return viewStartBeat; }
    float getScrollRows() const { return scrollRows; }
    float getZoomX() const { return zoomX; }
    float getZoomY() const { return zoomY; }
    void restoreViewState (float startBeat, float rows, float savedZoomX, float savedZoomY);
    float clampScrollRows (float rows) const;
    float clampViewStartBeat (float maxStart, float start) const;
    float getLeadInMargin() const;
    float getNavTimelineBeats() const;
    int getTotalRows() const;
    NoteSequence* getSequence() const { return sequence; }
    // Arms one undo step for the gesture that starts now (nothing is pushed yet).
    void armGestureUndo();
    // Pushes the armed step before the gesture's first real change; later calls do nothing.
    void pushGestureUndoOnce();
    // Ends the gesture's undo arming (the release and a cancelled gesture).
    void endGestureUndo();
    const RollGestureUndo& getGestureUndo() const { return gestureUndo; }
    void sendRollMidi (const juce::MidiMessage& m);
    void setScaleHighlight (bool on, int root, int mode, bool flats);
    void setScaleFold (bool on);
    void setScaleLock (bool on) { scaleLock = on; }
    void setScaleKeyChosen (bool on) { scaleKeyChosen = on; }
    void setScalePredictor (bool on) { scalePredictor = on; }
    bool getScaleHighlight() const { return scaleHighlight; }
    int getScaleRoot() const { return scaleRoot; }
    int getScaleMode() const { return scaleMode; }
    bool getScaleFlats() const { return scaleFlats; }
    bool getScaleLock() const { return scaleLock; }
    bool getScaleKeyChosen() const { return scaleKeyChosen; }
    bool getScaleFold() const { return scaleFold; }
    bool getScalePredictor() const { return scalePredictor; }
    std::uint16_t getScalePitchClassMask() const;
    bool isExpressionPanelOpen() const { return expressionPanelOpen; }
    void setExpressionPanelOpen (bool open);
    int getExpressionLaneTab() const { return expressionLaneTab; }
    bool isLoopActive() const { return loopEndManual || ! loopMarkerGhosted; }
    bool isLoopMarkerShown() const { return ! loopMarkerGhosted; }
    void showHint (const juce::String& text, int durationMs);
    void setLiveInputPitch (float referencePitch, float pitch);
    void resetVoiceTrace (int routeKind);
    void appendVoiceTracePoint (double beat, float referencePitch, float pitch, float routeValue,
                                int routeKind, float pressure, float slide, float pan);
    void applyGrooveSettings (const GrooveSettings& g);
    // The grid groove values the sequence keeps for these settings.
    static NoteSequence::GrooveValues grooveValuesOf (const GrooveSettings& g);
    void syncGrooveFromSequence();
    void afterUndoRedo();
    bool getSelectedNotesTimeSpan (double& start, double& end) const;
    void loadThemeGridSettings();
    float getVisibleBeats() const { return static_cast<float> (timelineBeats) / zoomX; }
    float getVisibleRows() const { return 128.0f / zoomY; }
    float getPixelsPerBeat() const;
    float getRowHeight() const;
    float getHeightF() const { return static_cast<float> (getHeight()); }
    float beatToX (double beat) const;
    double xToBeat (float x) const;
    float groovedBeatToX (double beat) const;
    double pitchToRow (double pitch) const;
    double fractionalRowToPitch (double row) const;
    int rowToPitch (int row) const;
    float pitchToY (double pitch) const;
    float noteNumberToY (int note) const;
    double yToPitch (float y) const;
    int yToNoteNumber (float y) const;
    double yDeltaToPitchDelta (float dy) const { return -dy / static_cast<double> (getRowHeight()); }
    float pitchDeltaToY (double dp) const { return static_cast<float> (-dp * getRowHeight()); }
    double pixelsToPitchSpan (double pitch, float dy) const;
    float pitchSpanToPixels (double pitch, double span) const;
    bool areRowsFolded() const { return rowsFolded; }
    float rowCentreY (float pitch) const;
    void updateHeaderLayout();
    juce::Rectangle<float> getRollContentArea() const;
    juce::Rectangle<float> getAreaBelow() const;
    float getExpressionPanelTop() const;
    // The collapsed panel's free strip right of its label tab, where the owner lays its own
    // controls; empty where it is narrower than 60 s.
    juce::Rectangle<int> getCollapsedPanelStrip() const;
    float getBottomBarsTop() const;
    bool isExpressionPanelSettled() const;
    void updatePanelBounds (juce::Rectangle<int> bounds);
    void updateKeyboardWidth();
    bool hitTestKeyboardEdge (float x, float y) const;
    bool shouldFollowTranspose (int oldLow, int oldHigh, int newLow, int newHigh) const;
    bool isOverlayActive() const;
    void showMpeRecordModal();
    // Rebuilds the folded rows when their inputs changed and no mouse button is held, keeping
    // the pitch at the grid's centre; the only code that folds or unfolds the rows.
    void refreshFoldedRows();
    bool foldApplies() const;
    juce::String getPitchRowLabel (int note);
    int edoRowOfRoot() const;
    int gridDivisionsPerBeat() const;
    double snapBeatToGrid (double beat) const;
    double snapBeat (double beat, bool bypass) const;
    double snapBeatNonNegative (double beat, bool bypass) const;
    void drawGroovedGridLine (juce::Graphics& g, double beat, juce::Colour colour, juce::Rectangle<float> area);
    void drawStartLine (juce::Graphics& g, juce::Rectangle<float> area, double skipBeat, float thickness);
    bool isEdoGridActive() const { return edoDivisions >= 2 && edoDivisions != 12; }
    double getEdoStepSemitones() const;
    double snapPitchToEdoGrid (double pitch) const;
    double snapPitchDeltaToEdo (double pitch, double delta) const;
    bool rowsFollowTuning() const;
    bool isPitchClassInScale (int note) const;
    int snapNoteToScale (int note) const;
    const ScaleInfo& syncScaleSnapToProcessor();
    double getPitchBendUnitsPerSemitone() const;
    void refreshNoteCache();
    void refreshCCLaneCache();
    void showParameterLane (int parameterIndex, const juce::String& name);
    int getTimelineLengthBeats();
    double getContentLengthBeats() const;
    double getBeatsPerBar() const;
    double getBeatUnit() const { return 4.0 / timeSigDenominator; }
    double getBarStartBeat() const { return (loopStartBar - 1.0) * getBeatsPerBar(); }
    void clearScanLayers();
    juce::String formatPitchOrFrequency (double pitch);
    juce::String formatPitchLabel (double pitch) const;
    void splitChordBass (int root, int noteCount, int* rootOut, int* bassOut) const;
    juce::Colour getDefaultNoteColour() const;
    juce::Colour getThemeSelectionColour() const;
    juce::MouseCursor getThemedCursorImage (bool rightEdge, bool withSide);
    // Redraws the three cursor images when the accent changed; true when it redrew.
    bool ensureThemedCursorImages();
    int getCursorBuildCount() const { return cursorBuildCount; }
    void setFlatExpressionCurves (int noteId);
    void applyBrushDesignToNote (int noteId);
    void applyRowColourToNote (int noteId, int noteNumber);
    void strikeNotesById (const std::set<int>& ids);
    bool isPointInSelection (int noteId, int index) const;
    bool canShowPointLabels() const;
    void updateAuditionPitch();
    juce::KeyPress getStampAuditionKey() const;
    bool isPerfTraceOn() const;
    // Restarts the idle timer when it stopped; the next reveal step is short.
    void noteUserActivity();
    void openHeldContextMenus();
    int beatToXRounded (double beat) const;
    // Count-in before playback: one click per beat of the bar, then playback (or Space to
    // the host when forwardSpace is set).
    void startCountIn (double startBeat, double tempo, bool forwardSpace);
    void stepExpressionReveal();
    void stepCountIn();
    void stepPerformTake();
    // Turns the Brush stroke into notes, one per leg between reversals (RollBrushStroke.cpp).
    void commitBrushStroke();
    // Commits the take as one note (one undo step); withExpression also writes the wheel lane's
    // curve from the samples.
    void finishPerformTake (double endBeat, bool withExpression = false);
    // The pitch under a roll y: the row's note plus the offset from its centre, tuning rows included.
    double pitchUnderPoint (float y) const;
    // The Perform audition's bend towards the pitch and the wheel lane's message, channel 16.
    void sendPerformAudition (double pitch);
    void stepSegmentHold();
    void stepHostPlayhead();
    bool stepScanProgress();
    bool scanFailureNoticeShows();  // the failure box, kScanFailureNoticeMs from its first showing
    bool timerMayStop() const;
    // The file chooser of a playhead picture; the caller launches it and keeps it alive.
    std::unique_ptr<tq::ScaledFileChooser> choosePlayheadPicture (const juce::File& initialLocation) const;
    // Any in-canvas modal open (kModalOpenFlags) or any owned panel shown (ownedPanels).
    bool isAnyModalOpen() const;
    // Any drag or gesture flag set (kGestureFlags).
    bool isMouseGestureActive() const;
    // Empties the member, removes the dialog from the roll and deletes it on a later turn.
    void releaseOwnedDialog (std::unique_ptr<juce::Component>& dialog);
    bool isPointSelected (int noteId, int index) const;
    // The selected segments of a note merged into (first, last + 1) runs, ascending.
    std::vector<std::pair<int, int>> getSelectedSegmentRuns (int noteId) const;
    // Follow-playhead is on and the roll plays: no scroll operation moves the view then.
    bool isViewFollowingPlayhead() const { return uiFollow != 0 && playing.load(); }
    // The beat up to which the view may scroll.
    float getContentEndBeats();
    void scrollByBeats (float beats);
    void centreViewOnBeat (double beat);
    void centreViewOn (double beat, double pitch);
    // One tenth of the visible rows per step (the Up and Down arrows give -1 and +1).
    void scrollByRows (int delta);
    // The playhead marker in the docked navigation strip; empty when there is none.
    juce::Rectangle<int> getNavBarPlayheadRect (double beat);
    // A typed 12-TET pitch such as "C5", "F#3 +25" or "Eb" as a note number (60 = C5);
    // -1 when the text does not start with a note letter.
    static double parsePitchText (const juce::String& text);
    bool isPointInOpenPanel (float x, float y) const;
    bool isOutsideNoteRows (float y) const;
    double yToPitchCentred (float y) const;
    double clampTransposeForNote (int noteId, double delta) const;
    bool isSegmentSelected (int noteId, int segmentIndex) const;
    void setEditLane (int mode);
    void clearEditLane();
    void ensurePitchPoints (int noteId);
    void clearEditFlash();
    void applyBrushDesignToSelection();
    void applyColoursToSelection (Argb colourA, Argb colourB);
    void selectNotesAlongStroke (float x, float y);
    float getLoopEndX() const;
    // A note's place, the y of a curve offset on its centre line, a pitch point's place (a
    // point with the origin flag sits on the curve) and the y of an LFO segment's band curve
    // at a fraction u of the segment. The note drawing places through the same functions.
    NotePlace placeNote (const NoteData& note) const;
    float curveYAt (const NotePlace& place, double offset) const;
    juce::Point<float> pitchPointPosition (const NoteData& note, const NotePlace& place, int index) const;
    float lfoBandCurveY (const NoteData& note, const NotePlace& place, const NoteLfo& seg, double u) const;
    // Note tests give a note id or -1, pair tests (note id, index) or kNoHit.
    bool noteContainsPoint (const NoteData& note, float x, float y, bool curveOnly) const;
    int findNoteAt (float x, float y, bool curveOnly, bool includeGhosts) const;
    int hitTestNoteStartEdge (float x, float y) const;
    bool isNoteAtPitchAndBeat (double pitch, double beat) const;
    RollHit findPitchPointAt (float x, float y) const;
    // The point whose handle is hit, or -1; inHandle tells which handle.
    int hitTestPitchHandle (int noteId, float x, float y, bool& inHandle) const;
    RollHit hitTestPitchSegment (float x, float y) const;
    RollHit hitTestCurveLfoSegment (float x, float y) const;
    int hitTestNoteBadge (float x, float y) const;
    bool getNoteLfoTagRect (const NoteData& note, juce::Rectangle<float>& tag, juce::Rectangle<float>& hitBox) const;
    int hitTestNoteLfoTag (float x, float y) const;
    // The EXPRESSION panel's hover over a note's curve of the current tab; true when claimed.
    bool hoverExpressionCurve (const NoteData& note, juce::Rectangle<float> lane, float x, float y);
    bool isOverFloatingPanel (float x, float y) const;
    void trackRepeatSpanRange();
    const NoteData* findCachedNote (int noteId) const;
    void zoomXAround (float x, float factor);
    void zoomYAround (float y, float factor);
    // The middle-button zoom drag around zoomDragAnchor.
    void zoomDragHorizontal (float delta);
    void zoomDragVertical (float delta);
    void setInputSpeedFromSlider (int slider, float v);
    void snapNoteToTuning (int noteId);
    void snapNotesToTuning (const std::set<int>& noteIds);
    void snapDraggedNotesToTuning();
    void snapOverlappingNotesToTuning (double start, double end, const std::set<int>& skip);
    void snapPitchPointToTuning (int noteId, int pointIndex);
    void snapDraggedPointToTuning();
    void snapPointsToTuning (const std::set<std::pair<int, int>>& points);
    // ---- tuningsnap/: the Tuning Snap feature (RollTuningSnapInstall.cpp, RollTuningSnapModal.cpp)
    void installTuningSnap();
    TuningSnapController& tuningSnapControl() { return *tuningSnapUi.controller; }
    void refreshMtsEspStatus();
    void promptConformOnGridChange();
    void openCustomDivisionDialog();
    void launchScalaFileChooser();
    void loadChosenTuningFile (const juce::File& file);
    void showTuningSnapValueEditor();
    void openReferenceValueEditor();
    void finishReferenceEdit (bool commit);
    void drawTuningSnapModal (juce::Graphics& g);
    bool pressTuningSnapModal (const RollPointer& p);
    void closeJoinSettingsDialog();
    void closeScopeWindow (RollScopeWindow* scope);
    void postCloseJoinSettingsDialog();
    void postCloseScopeWindow (RollScopeWindow* scope);
    juce::Rectangle<int> getExportModalBounds() const;
    bool isFocusedOrSelected (int noteId) const;
    RollBeatWindow beatWindow (float x, float marginPx) const;
    bool lfoGeneratorHiddenSpan (const NoteData& note, double& a, double& b) const;
    bool inLfoTagHitBox (const NoteData& note, float x, float y) const;
    void clampViewAfterZoom();
    void clampRowsAfterZoom();
    void selectNoteAt (float x, float y);
    void selectNoteWithTwins (int noteId);

    // ---- design/: the Design modal, saved themes, the custom playhead and note designs ---------
    void installDesignModal();
    void drawDesignModal (juce::Graphics& g);
    bool pressDesignModal (const RollPointer& p);
    void drawDesignThemesTab (DesignRows& rows);
    void drawDesignLayoutTab (DesignRows& rows);
    void drawDesignOptionsTab (DesignRows& rows);
    void drawCustomPlayheadSection (DesignRows& rows);
    bool pressDesignLayoutTab (const RollPointer& p);
    bool pressCustomPlayheadSection (const RollPointer& p);
    void setDesignTab (int tab);
    // Closes the modal: naming ends, the inline editor closes unapplied, the eyedropper goes off;
    // Escape also scrolls back to the top.
    void closeDesignModal (bool byEscape);
    // The panel's place for the roll's size and the UI scale (RollDesignLayout).
    juce::Rectangle<float> getDesignModalBounds() const;
    // Makes the skin current and brings the roll's grid, note colours and playhead along.
    void selectDesignSkin (int index);
    // The saved theme with that file, applied as a skin choice is.
    void applySavedThemeFile (const juce::File& file);
    void deleteSavedThemeFile (const juce::File& file);
    void saveNamedTheme (const juce::String& typed);
    void showSavedThemesMenu();
    // A hue, saturation or brightness bar (0, 1, 2) at v: the selected slot of "Custom" takes
    // the colour; `first` copies a built-in skin into "Custom" before.
    void setDesignColourComponent (int bar, float v, bool first);
    void loadPlayheadImage();
    bool setPlayheadImage (const juce::File& file);
    void launchPlayheadImageChooser();
    void selectPlayheadPreset (int index);
    void clearPlayheadImage();
    void setPlayheadImageAnchor (juce::Point<float> at, bool save);
    void setPlayheadImageSize (float x, bool save);
    // Copies a note's design into the default design (brushDesign).
    void loadDesignOfNote (int noteId);

    // ---- paint/: the paint dispatch, the grid and the canvas overlays ---------------------------
    void paint (juce::Graphics& g) override;
    // Earliest start, latest end, lowest and highest pitch (with the pitch curves) of the
    // selected cached notes; zeros when none.
    SelectionExtent getSelectionBounds() const;
    // Earliest and latest beat, lowest and highest pitch of the selected pitch points.
    SelectionExtent getSelectedPointsBox() const;
    bool canShowRepeatSpan() const;
    bool isFreeTransformActive() const;
    BoxCanvas getBoxCanvas() const;
    void fillSelectionBoxSlots();
    void drawCameraPath (juce::Graphics& g);
    void drawHighlightRect (juce::Graphics& g);
    void drawSelectionBoundingBox (juce::Graphics& g);
    void drawPointSelectionBoundingBox (juce::Graphics& g);
    void drawRazorLine (juce::Graphics& g);
    juce::Rectangle<int> getSidePanelArea() const;
    bool isPluginBuild() const;
    void drawOverlayScrollbar (juce::Graphics& g, float x, float top, float visibleHeight, float contentHeight, float s);
    void autoScrollWhileDragging (float mouseX, float mouseY, bool horizontalOnly);
    void drawPitchPointMarker (juce::Graphics& g, const NoteData& note, float noteLeft, float noteWidth, float rowCentre,
                               int pointIndex) const;
    PaintTimeFigures getPaintTimeFigures() const;
    // "Bar", "1/8", "1/8T" ... for a number of divisions per beat.
    juce::String gridDivisionLabel (int divisionsPerBeat) const;
    // The current grid division: "1/8D" when dotted, "Auto 1/16" when automatic.
    juce::String getGridDivisionLabel() const;
    // Per-frame view work before the first phase: note cache, timeline length, zoom clamp,
    // background, camera follow and the view clamp.
    void preparePaintFrame (juce::Graphics& g);
    // The camera path's value at a beat (0 with fewer than two points).
    static double evaluateCameraPath (const std::vector<PitchPoint>& path, double beat);
    // Runs one row of the phase list.
    void runPaintRow (juce::Graphics& g, const RollPaintRow& row);
    // Mode 3 of the camera: eases the scroll toward the followed note.
    void followCameraNote (double beat);
    float* paintPeak (PaintPeak p) { return &paintPeaks[static_cast<size_t> (p)]; }
    void paintProbeStamp (const char* label);
    // Paints the roll once more into an image, logging the pixel at (x, y) after every phase,
    // and lists the components over that point.
    juce::String dumpPaintProbe (int x, int y);
    // The whole probe gesture: report, file, clipboard and hint.
    void runPaintProbe (int x, int y);
    static juce::File getPaintProbeFile();
    void setLinkedGhostIndex (juce::Graphics&);
    void drawOverlayPicture (juce::Graphics& g);
    void drawKeyboardEdgeShadow (juce::Graphics& g);
    void storePhysicalPixelScale (juce::Graphics& g);
    void drawHeaderShadow (juce::Graphics& g);
    void drawScanBoxes (juce::Graphics& g);
    void drawCrosshairGuides (juce::Graphics& g);
    void drawLiveInputMarkers (juce::Graphics& g);
    void drawCornerButtons (juce::Graphics& g);
    void layoutCornerButtons();
    void drawHelpStripWithFade (juce::Graphics& g);
    void forgetHelpStripFade();
    void drawBannersAndNotices (juce::Graphics& g);
    void drawDisabledBanner (juce::Graphics& g);
    void drawCentreBanner (juce::Graphics& g);
    // How far the centre banner is lifted: its fade's drift, and above the Quick Start strip
    // while the strip is open under it (the banner is translucent: it would print over its text).
    float centreBannerLift() const;
    void drawHoldRing (juce::Graphics& g);
    void drawHeldSegmentMarks (juce::Graphics& g);
    void drawKeyboardMidiNotice (juce::Graphics& g);
    void drawFileDragOverlay (juce::Graphics& g);
    void drawRecArmedPill (juce::Graphics& g);
    void countOldTuningNotesOnce (juce::Graphics&);
    void drawVoiceTrace (juce::Graphics& g);  // RollVoiceTrace.cpp
    void clearOldTuningCount();
    void clearScanSectionHitState();
    void clearStatesPanelHitState();
    void clearLinkPanelHitState();
    void clearRecArmHitState();
    bool isRecordArmed() const;
    float uiScale() const;
    void drawGrid (juce::Graphics& g);
    // All grid layers onto a context (the screen or the cached image).
    void renderGrid (juce::Graphics& g);
    std::uint64_t computeGridCacheKey() const;
    // Shades what lies below the lowest row, above the highest and left of beat 0.
    void drawScrollApron (juce::Graphics& g);
    void drawScrubTrace (juce::Graphics& g, bool onKeyboard);
    void drawRunner (juce::Graphics& g);
    void loadRunnerFrames();
    void tintRunnerFrames (juce::uint32 tint);

    // ---- paint/notes/: the note drawing: bodies, curves, decorations, layers, sprites, strikes --
    void clearNoteStrikes();
    void drawNoteChannelMarks (juce::Graphics& g);
    void followFocusedNoteChannel();
    void drawNoteStrikes (juce::Graphics& g);
    NoteStrikeLabelPlacement noteStrikeLabelBounds (const NoteStrikeLabel& label, double now) const;
    // Up to 8 pitches sounding now, lowest first.
    std::vector<SoundingPitch> collectSoundingPitches() const;
    // One note: body or curve, then its decorations. Changes nothing in the model.
    void drawNoteBody (juce::Graphics& g, const NoteData& note, bool selected);
    // The note's outline: rounded body box, or its curve stroked round.
    juce::Path getNoteOutlinePath (const NoteData& note) const;
    // Shadow, fill (selection colour, or the body fill the caller sets) and link tint of a
    // ribbon or curve outline.
    void fillNoteShape (juce::Graphics& g, const juce::Path& path, const NoteData& note, bool selected, float a,
                        const std::function<void()>& setBodyFill);
    // Edge lines and shading strips of a plain body.
    void drawNoteBodyShading (juce::Graphics& g, juce::Rectangle<float> body, float a);
    // The "drawNotes" phase.
    // Dashed lines at the base pitch of every curve note, from its curve's start.
    void drawBasePitchDashes (juce::Graphics& g, juce::Rectangle<float> content);
    void drawNotes (juce::Graphics& g);
    // The notes' static layer (base dashes to point markers) through its cached image; `direct`
    // draws it straight onto the context. renderNoteLayer draws it.
    void drawNoteLayer (juce::Graphics& g, juce::Rectangle<float> content, juce::Rectangle<float> clip, bool direct);
    void renderNoteLayer (juce::Graphics& g, juce::Rectangle<float> content, juce::Rectangle<float> clip);
    // Every input of the static layer besides the notes' own fields; 0 when it cannot be cached.
    std::uint64_t noteLayerKey (juce::Rectangle<float> content, juce::Rectangle<float> clip);
    // Those inputs besides the notes: the view, the rows, the areas and the emphasis.
    void addNoteLayerInputs (GridKeyHash& h, juce::Rectangle<float> content, juce::Rectangle<float> clip);
    // During a selection move, or the Pencil's drag of a selected note with the others, that
    // leaves every cached note where the press found it, moved by one shift (or held at the first
    // beat): that shift; none otherwise.
    std::optional<RollMoveShift> notesMoveShift() const;
    // The number of the move notesMoveShift reads (0 when none), and a new one for a press.
    std::uint64_t notesMoveGesture() const;
    static std::uint64_t nextNotesMoveGesture();
    // The layer as a selection move shifts it: its image of an earlier place of the move drawn by
    // whole pixels further, and the strips it leaves bare drawn (`stripsDrawn`: any were); false
    // when it cannot be shifted.
    bool drawShiftedNoteLayer (juce::Graphics& g, juce::Rectangle<float> content, juce::Rectangle<float> clip, bool& stripsDrawn);
    // Keeps the layer as it is now as the image a move of the notes shifts (before its first step).
    void keepNoteLayerForShift();
    // Alpha of a note's fills: opacity, ghosting and scan dimming.
    float getNoteAlpha (const NoteData& note, bool selected) const;
    juce::Colour getNoteSelectionColour (const NoteData& note) const;
    // Expression points on notes: hits (note id, point index), else (-1, -1).
    ExpressionPointHit hitTestPressureCurvePoint (float x, float y) const;
    ExpressionPointHit hitTestSlideCurvePoint (float x, float y) const;
    ExpressionPointHit hitTestPanCurvePoint (float x, float y) const;
    double pressureDragToValue (float dy) const { return expressionDragToValue (getRowHeight(), dy); }
    double slideDragToValue (float dy) const { return expressionDragToValue (getRowHeight(), dy); }
    double panDragToValue (float dy) const { return expressionDragToValue (getRowHeight(), dy); }
    float pressureValueToOffset (double v) const { return expressionValueToOffset (getRowHeight(), v); }
    float slideValueToOffset (double v) const { return expressionValueToOffset (getRowHeight(), v); }
    float panValueToOffset (double v) const { return expressionValueToOffset (getRowHeight(), v); }
    ExpressionPointView getExpressionPointView() const;
    // The curve of a curve note from its first point: envelope or polyline outline, fills and
    // shading; records the tops of its LFO segments. setBodyFill sets the unselected fill.
    void drawCurveNoteBody (juce::Graphics& g, const NoteData& note, bool selected, float x, float y, float w,
                            float a, const std::function<void()>& setBodyFill);
    // Name label, LFO base overlay and handles, after the body.
    void drawNoteDecorations (juce::Graphics& g, const NoteData& note, bool selected, float x, float y, float w);
    void drawNoteLabel (juce::Graphics& g, const NoteData& note, float x, float y, float w);
    void drawLfoBaseOverlay (juce::Graphics& g, const NoteData& note, float x, float y, float w);
    // The slices a chopped note is drawn as, from the slice cache.
    const std::vector<NoteData>& getChopSlices (const NoteData& note);
    // Sets the note's gradient design over area at alpha a; false when the note has none.
    bool setNoteGradientFill (juce::Graphics& g, const NoteData& note, juce::Rectangle<float> area, float a);
    const GradientPreset& getGradientPreset (int index) const;
    juce::ColourGradient buildNoteGradient (const NoteData& note, juce::Rectangle<float> area);
    // Colour of a note at a position 0..1 along it.
    juce::Colour getNoteColourAt (const NoteData& note, double t);
    NoteGradientContext makeNoteGradientContext (const NoteData& note);
    // In Reveal mode while playing, clips to the canvas left of the playhead; true when it did.
    bool clipToRevealedArea (juce::Graphics& g);
    // The band of the single mono bend along a note, where it differs from the note's curve.
    void drawMonoBendGlide (juce::Graphics& g, const NoteData& note);
    // Brings the stacked-note sets up to date when the cache version or the selection changed.
    void computeSelectionSignature();
    // After a step of a selection move that changed the cache: the stacked-note sets without a
    // search where the step moved every note as one (`stacksKnown`: the sets were those of a
    // step before that did).
    void followStacksOfMove (RollNotesMoveProgress& progress, bool stacksKnown);
    void drawStackedNoteMarks (juce::Graphics& g, const NoteData& note);
    const juce::Image& stackedHatchTile (float scale);
    void drawLfoTags (juce::Graphics& g);
    // The LFO tag of a note: its square, and its centre height; empty without a curve.
    juce::Rectangle<float> getLfoTagSquare (const NoteData& note) const;
    void drawQuantizePreviewOutlines (juce::Graphics& g);
    void drawLiveTakes (juce::Graphics& g);
    void drawChopRangeCurves (juce::Graphics& g);
    // Pitch point markers of one note, and the Bezier handles of its selected points.
    void drawPitchPoints (juce::Graphics& g, const NoteData& note, const NoteMarkerMetrics& metrics, bool soloActive);
    void drawPitchPointHandles (juce::Graphics& g, const NoteData& note, bool selected);
    juce::Colour getPointMarkerColour (const NoteData& note, double t) const;
    NoteMarkerMetrics getNoteMarkerMetrics() const;
    const juce::Image& quietMarkerSprite (juce::Colour c, float q, float d, float scale);
    // The marker of a point of a selected note (not itself selected or hovered), at alpha a.
    const juce::Image& selectedMarkerSprite (juce::Colour c, float a, float d, bool anchored, float scale);
    // Strike flashes over notes an edit just changed.
    void addNoteStrikes (const std::vector<int>& ids);
    void tickNoteStrikes();
    void drawNoteStrikeFlashes (juce::Graphics& g);
    void strikeNote (int id) { strikeNotesById ({ id }); }
    juce::Rectangle<float> getNoteStrikeRect (const NoteStrike& strike) const;
    // The output-channel overlay drawn once into an image while the notes and the view hold.
    void renderNoteChannelMarks (juce::Graphics& g);
    // Blits the note's cached image (drawing it first when its inputs changed), then its handles;
    // false when the note must be drawn directly.
    bool drawNoteSprite (juce::Graphics& g, const NoteData& note, bool selected);
    // Hash of the roll-wide inputs of a note's drawing.
    std::uint64_t noteSpriteViewKey() const;
    // The pixels per beat, and the x of beat 0, that the note images and layers are kept for.
    float keyedPixelsPerBeat() const;
    float keyedBeatZeroX() const;
    // After a change of the timeline and zoom: a scale that moved only in its last bits since
    // `scaleBefore` is keyed as that.
    void keepNoteImagesThroughRounding (float scaleBefore);
    // The shared note of the roll's list at that address; null for other notes.
    NotePtr findSharedNote (const NoteData* note);
    // Whether a selected body's glow is held at its left and right end by a touching neighbour.
    std::pair<bool, bool> getSelectionHolds (const NoteData& note) const;
    // marker drags and the panel drag seam (RollPointLabels.cpp, RollScrubTrace.cpp with the runner,
    // RollRepeatSpanOverlay.cpp, RollCurveEdits.cpp, RollLaneMarkers.cpp)
    void fillOverlaySlots();
    void drawPitchPointLabels (juce::Graphics& g);
    // The three texts of the tag of point `pointIndex` whose curve value is `value` semitones.
    PointLabel buildPointLabel (const NoteData& note, int pointIndex, double value);
    // The just-intonation text of a point at an absolute pitch; empty when none applies.
    juce::String formatJiPointLabel (const NoteData& note, int pointIndex, double absolutePitch) const;

    // ---- input/press/: the press chain and its presses ------------------------------------------
    // path (RollPencilPress.cpp, RollPointPress.cpp, RollExpressionCurvePress.cpp)
    // The last stage of the press chain: edges, bodies, empty space, pitch points, handles,
    // segments and (Point tool) the camera path. True when one of its entries took the press.
    bool pressPencilOrPoint (const RollPointer& pointer);
    // The centre notice that notes are placed in the pitch lane.
    void showPitchModeHint();
    void mouseDown (const juce::MouseEvent& e) override;
    // The whole press from its pointer record (mouseDown makes the record once).
    void pressAt (const RollPointer& p);
    // The chain in order; tests swap entries for fakes and read the names.
    static std::vector<RollPressEntry> makePressChain (PianoRollEditor& roll);
    // Focus grab and the 33 ms timer, at the points of the chain that ask for them.
    void grabPressFocusAndTimer();
    int getEditMode() const { return editMode; }
    // The selected-notes move that Pencil and Highlight presses start.
    void beginSelectionMove (const RollPointer& p, int pressedNoteId, bool sound);
    // Channel 16 preview of a pressed note: previous note off, bend, expression defaults, note on 80.
    void previewPressedNote (const NoteData& note, int bend);
    // Sounds a pressed note on channel 16: the previous one off, the bend, the expression, then
    // the note at velocity 80 (nothing without a processor).
    void auditionPressedNote (int noteNumber, int bend, const std::function<void()>& expression);
    // The entries of this group; the chain calls them in its order.
    bool pressEarlyGestures (const RollPointer& p);
    bool pressMiddleOrPaintSelect (const RollPointer& p);
    bool pressBeforeToolDispatch (const RollPointer& p);
    // The linked-copy badge's question and its confirmed result.
    void showUnlinkQuestion (const std::vector<int>& ids);
    void unlinkSmartCopies (const std::vector<int>& ids);
    // The curve value of a note at a note fraction: a covering LFO segment's rendered points,
    // else the pitch points.
    static double noteCurveValueAt (const NoteData& note, double fraction);
    // The index of the pitch point of a cached note nearest the note fraction t (-1: none).
    int nearestPitchPointIndex (int noteId, double t) const;
    // The right press on the note canvas; false when it is no right press or the stamp panel owns it.
    bool pressRightOnCanvas (const RollPointer& pointer);
    // The camera point nearest to the point within 14 pixels is deleted; false when none.
    bool deleteCameraPointNear (juce::Point<float> point);

    // ---- input/drag/: the drag chain, the drags and the release chain ---------------------------
    RollDragResult secondaryDrag (RollSecondaryDrag step, const RollPointer& p);
    // The drag handler reads each event into a pointer record and runs the chain on it.
    void mouseDrag (const juce::MouseEvent& e) override;
    void dragAt (const RollPointer& p);
    // The content drags the chain hands events to (RollNoteDrag.cpp, RollLengthDrags.cpp,
    // RollPointDrags.cpp, RollHandleDrags.cpp, RollExpressionDrags.cpp, RollLaneDrags.cpp,
    // RollLfoDrags.cpp); pass when the kind is not under way.
    RollDragResult dragNote (const RollPointer& p);
    RollDragResult dragSelectionMove (const RollPointer& p);
    // Lane points under the moved notes follow them while the lane is locked to notes.
    void carryControllerPoints (double beatDelta, const std::map<int, double>& originStarts);
    RollDragResult dragRightDeleteNote (const RollPointer& p);
    RollDragResult dragRightDeletePoint (const RollPointer& p);
    RollDragResult dragEraseStroke (const RollPointer& p);
    RollDragResult dragGhostStroke (const RollPointer& p);
    RollDragResult dragResizeStart (const RollPointer& p);
    RollDragResult dragResize (const RollPointer& p);
    RollDragResult dragPlacement (const RollPointer& p);
    RollDragResult dragSelectionBoxScale (const RollPointer& p);
    RollDragResult dragPitchPoint (const RollPointer& p);
    RollDragResult dragPointBox (const RollPointer& p);
    RollDragResult dragHandlePull (const RollPointer& p);
    RollDragResult dragPitchHandleOrSegment (const RollPointer& p);
    // Edge auto-scroll; the press positions given move with the view so deltas stay true.
    void autoScrollKeeping (const RollPointer& p, bool horizontalOnly, std::initializer_list<juce::Point<float>*> anchors);
    // Channel 16 pitch wheel at a semitone offset (only with a processor).
    void bendPreviewTo (double semitones);
    // The output mode's bend range (48 without a processor); a point value kept on its note's
    // 0..127 and inside that range, with the status text while the range clamps.
    double getDragBendRange() const;
    double clampDraggedPointValue (int noteNumber, double value);
    bool moveEndPointOfSelection (float x, float y);
    void stretchSelectionForEndPointDrag (bool stretch, double beatDelta, double pitchDelta, bool rawCtrl);
    void mouseUp (const juce::MouseEvent& e) override;
    // The whole release from its pointer record (mouseUp makes the record once).
    void releaseAt (const RollPointer& p);
    // The end of every release that does not return early: group shape sync, audition release.
    void syncGroupShapeAfterEdit();
    void restoreToolCursor();
    // Opens the note or point menu through the timer's hooks (the held-press opener's path).
    void openNoteContextMenu (int noteId, juce::Point<float> at);
    void openPointContextMenu (int noteId, int pointIndex, juce::Point<float> at);

    // ---- input/hover/: the hover chain, the wheel, double-click and long presses ----------------
    // The long press on a curve handle: arms the ring (kind, target, point, in-handle flag,
    // press position); the ring of the kinds of a layer is drawn by that layer.
    void startEditFlash (int kind, int target, int point, bool inHandle, float x, float y, const juce::MouseEvent& e);
    void drawEditFlash (juce::Graphics& g, int layer);
    // pitch-point deletion and menu (RollHandleToggle.cpp, RollEndPointDrag.cpp, RollSolo.cpp,
    // RollStrokes.cpp, RollPitchPointMenu.cpp) ---------------------------------------------
    void installPointActions();  // fills the hooks these features answer
    bool checkPendingHandleToggleDrag (float x, float y);
    void toggleHandlesLinked();
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void mouseMagnify (const juce::MouseEvent& e, float scaleFactor) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    // The handlers from the pointer record the overrides make once from the event.
    void hoverAt (const RollPointer& p);
    void wheelAt (const RollPointer& p, const juce::MouseWheelDetails& wheel);
    void doubleClickAt (const RollPointer& p);
    bool isOverPlayheadHandle (float x, float y) const;
    // The grab or grabbing hand, pinned against moves under 4 pixels for 450 ms.
    void setHandCursor (bool grabbing);
    void setHoverCursor (const juce::MouseCursor& c);
    // Region steps of the hover chain: true when the region claimed the move.
    bool hoverEarlyModals (const RollPointer& p);
    bool hoverModalGroup (const RollPointer& p, int group);
    bool hoverLfoAndBadges (const RollPointer& p);
    void hoverStampGhost (const RollPointer& p);
    void hoverNoteArea (const RollPointer& p);
    bool hoverByTool (const RollPointer& p);
    void hoverPencilNotes (const RollPointer& p);
    bool wheelPanels (const RollPointer& p, const juce::MouseWheelDetails& wheel);
    void wheelZoomAndScroll (const RollPointer& p, const juce::MouseWheelDetails& wheel);
    bool doubleClickLfoShape (const RollPointer& p);
    bool doubleClickLinkName();
    bool doubleClickLfoWindow (const RollPointer& p);
    void doubleClickPitchPoint (const RollPointer& p);

    // ---- input/keys/: the key chain, the shortcuts and the game controller ----------------------
    // Keeps the cursor tip in step with the keys.
    void modifierKeysChanged (const juce::ModifierKeys& modifiers) override;
    bool keyStateChanged (bool isKeyDown) override;
    void focusLost (FocusChangeType cause) override;
    void visibilityChanged() override;
    void beginToolHoldKey (int keyCode);
    bool isToolHoldKeyDown();
    void updateToolCursor();
    juce::MouseCursor getToolCursor (int toolNumber);
    bool isPointInEditableRoll (float x, float y) const;
    // The Stamp tool's audition key ("stampAuditionKey", Shift+Space by default).
    bool isAuditionKeyPress (const juce::KeyPress& key) const;
    juce::String formatAuditionKeyText() const;
    bool moveSelectionInTime (double deltaBeats);
    void handleGamepadInput (const GamepadState& state, const ButtonEdges& edges);
    double gamepadStepBeats() const;
    void gamepadBoxSelect();
    void gamepadDeleteSelection();
    void cycleTool (int delta);
    // The key chain: modal layers, then the edit shortcuts, then the tool, view and transport
    // keys; false only when nothing took the key.
    bool keyPressed (const juce::KeyPress& key) override;
    bool keyLayers (const juce::KeyPress& key);
    bool shortcutSheetKey (const juce::KeyPress& key);
    bool namingFieldKey (RollNamingField& field, const juce::KeyPress& key, int limit, const std::function<void()>& save);
    bool escapeClosesModal();
    void midiPanicFromKey();
    bool editShortcutKey (const juce::KeyPress& key);
    bool toolViewKey (const juce::KeyPress& key);
    // The edit commands, callable without a key press.
    void undoFromKey (bool redo);
    void selectAllFromKey();
    void deselectAllFromKey();
    bool simplifyFromKey();  // false: nothing to simplify, the key goes on
    bool alignNoteOnFromKey();
    void copyLaneRange();
    void copyExpressionRange();
    void pasteLaneRange();
    void pasteExpressionRange();
    void cutNotesFromKey();
    void duplicateSelectionFromKey (bool before);
    // Copies of the cached notes with the ids, and the beats they span (earliest > latest when none).
    std::vector<NoteData> cachedNotesOf (const std::set<int>& ids, double& earliest, double& latest) const;
    void togglePitchPointsHidden();
    // The tool, view and transport commands.
    void selectToolFromKey (PianoRollTool newTool);
    void zoomToFitNotes();
    bool spaceWithStampTool();  // true: Space ends here
    void deleteFromKey();
    void arrowTimeKey (bool left, bool shift);
    bool stepDuplicateSelection (int step);
    void movePointsFromKey (int direction, bool octave);
    bool transposeFromKey (int direction, bool ctrl, bool shift);
    void openLfoGeneratorFromKey (bool addStartPoint);
    void followPitchMove (int oldLow, int oldHigh, int newLow, int newHigh, int step);
    // Ends the Space latch of a stamp audition (and its mark).
    void releaseSpaceLatch();
    // Controller 123 and a centred bend on channels 2..15 while nothing plays.
    void silenceAuditionChannels();
    void installKeyCommands();
    // Installs the panels' factories and the reducer, and offers Simplify to the menus.
    void setSimplifyPanels (RollSimplifyHooks hooks);

    // ---- commands/: the menus and the edit commands behind them ---------------------------------
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragMove (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;
    // The drop's beat (snapped, never below 0) and octave shift for a point into the canvas state.
    void placeFileDrop (juce::Point<int> point, int lowestPitch);
    void dropFiles (const juce::StringArray& files, juce::Point<int> point, bool previewed, double previewBeat,
                    int previewShift);
    bool placeOverlayImage (const juce::File& file);
    void dropNotesFile (const juce::File& file, juce::Point<int> point, bool previewed, double previewBeat,
                        int previewShift);
    RollMenuItems getGridSettingsMenuItems() const;
    void handleGridSettingsChoice (int result);
    // A pitch division from the custom dialog: 2..128, else ignored.
    void applyPitchDivision (int divisions);
    // Runs the take clean-up passes on the stored note and writes it back (no undo snapshot);
    // the number of LFO regions captured, 0 when there is no such note. loose: a voice or audio
    // take; captureLfos: vibrato capture allowed (also needs "recordCaptureLFOs").
    int polishNoteCurve (int noteId, bool loose, bool captureLfos);
    juce::PopupMenu showSnapDivisionMenu() const;
    bool handleSnapDivisionChoice (unsigned int itemId);
    // Handle under the point of the selected-notes box (0..7) or the points box (0..8); -1 none.
    int hitTestNoteSelectionBox (float x, float y) const;
    int hitTestPointSelectionBox (float x, float y) const;
    double beginSelectionBoxDrag (int handle, float x, float y);
    void selectNotesInRect (float x1, float y1, float x2, float y2, bool addToSelection);
    void addPitchPointToNote (int noteId, double t, double value);
    void pasteNotes (bool linked);
    PitchResult transposeNotePitch (const NoteData& note, int steps) const;
    bool hasActivePointSelection() const;
    void pruneStaleSelection();
    juce::PopupMenu buildSelectionMenu() const;
    void showSelectionMenu();
    void handleSelectionMenuResult (int result);
    // One undo step, strike flash and commit for the selected notes still in the sequence.
    void deleteSelectedNotes();
    // Item lists of the two menus (the selection menu names the target note's solo state).
    RollMenuItems getGhostNoteMenuItems() const;
    RollMenuItems getNoteMenuItems (int targetNoteId) const;
    void showGhostNoteMenu (int targetNoteId, juce::Point<float> at);
    void showNoteMenu (int targetNoteId, juce::Point<float> at);
    void handleGhostNoteMenuResult (int targetNoteId, int result);
    // One undo step, then the note's strike flash and removal; it leaves the selection.
    void deleteNoteWithStrike (int noteId);
    void handleNoteMenuResult (int targetNoteId, int result);
    // Copy keeps starts relative to the earlier of the ruler range start and the earliest
    // selected start; cut copies, then removes the selected notes in one step.
    void copySelectionToClipboard();
    void cutSelection();
    NoteColourPickerStart getNoteColourPickerStart (int targetNoteId) const;
    // The Set Pitch prompt for the selection, and its result for the copied ids.
    RollTextPrompt makeSetPitchPrompt() const;
    void showSetPitchAlert();
    void applySetPitchAlert (int result, const juce::String& text, const std::vector<int>& ids);
    // Each selected note with pitch points becomes plain notes along its sounding pitches.
    void convertSelectionToStandardMidi();
    // repeats, chop rhythm files (RollNoteMenu.cpp, RollNoteMenuCommands.cpp,
    // RollNoteCurveCommands.cpp, RollSelectionTransforms.cpp, RollQuantizeApply.cpp,
    // RollChop.cpp, RollChopRhythmSave.cpp) ------------------------------------------------
    void installNoteCommands();  // fills the command, key and timer hooks these answer
    RollNoteMenuContext captureNoteMenuContext (int targetNoteId, juce::Point<float> at) const;
    RollMenuItems getNoteContextMenuItems (const RollNoteMenuContext& context) const;
    void showNoteContextMenu (int targetNoteId, juce::Point<float> at);
    void onNoteContextMenuResult (const RollNoteMenuContext& context, int itemId);
    // Selected ids in ascending order when the target is selected, else the target alone.
    std::vector<int> collectMenuTargetIds (int targetNoteId) const;
    void focusMenuTarget (int targetNoteId);
    // Starts relative to the earliest of the notes, never later than originCap.
    void copyNotesToClipboard (const std::set<int>& ids, double originCap);
    void cutNotes (const std::set<int>& ids);
    void duplicateNotes (const std::set<int>& ids, bool linked);
    void toggleGhostOfSelection();
    void resetColoursOf (const std::set<int>& ids);
    void setOpacityOf (const std::set<int>& ids, double opacity);
    void setOutputChannelOf (const std::set<int>& ids, int channel);
    void convertToStandardMidi (const std::set<int>& ids);
    void convertVibratoToLfo (int targetNoteId);
    void polishTake (int targetNoteId);
    void alignNoteOnOf (const std::set<int>& ids);
    void copyPitchOf (int noteId);
    void pastePitchOnto (const std::set<int>& ids);
    void bakeChopOf (int noteId);
    void reverseSelectionInTime();
    void invertSelectionPitches();
    void stretchSelection (double factor);
    void showTimeStretchDialog();
    void applyTimeStretchAnswer (int result, const juce::String& source, const juce::String& target);
    void quantizeNotesInPlace (const std::vector<NoteData>& notes, const QuantizeSettings& settings);
    void requantizeSelection();
    void previewQuantize (const QuantizeSettings& settings);
    void applyQuantize (const QuantizeSettings& settings);
    void cancelQuantize();
    void applyLastUnisonToSelection();
    void chopSelection();
    void writeChopPreview (const NoteChop& chop, bool skipAlreadyChopped);
    void closeChopDialog();
    void thinExpressionList (int noteId, const CCPointList& list, int kind);
    void showSaveChopRhythmDialog (int targetNoteId);
    void onSaveChopRhythmNamed (int result, const juce::String& name, const BeatPairs& pairs);
    void saveChopRhythm (const juce::File& file, const BeatPairs& pairs);
    void showRollMessage (const RollMessageBox& box, std::function<void (int)> done);
    void deletePitchPoint (int noteId, int index);
    PitchPointMenuContext capturePitchPointMenu (int noteId, int index) const;
    // Edits a copy of a note's expression list (lane 1 pressure, 2 slide, else pan) and stores it.
    void editExpressionPoints (int noteId, int lane, const std::function<void (CCPointList&)>& edit);
    // The completion of a background note extraction: it adds, cleans and selects the notes
    // while the roll lives.
    std::function<void (std::vector<NoteData>)> makeExtractionCompletion();
    // The classic extraction of the active scan layer: cancels a running one, else starts one
    // over the layer's analysis (scan/RollScanExtraction.cpp).
    void startOrCancelExtraction();
    void simplifySelection();
    void openPitchPointSimplify (int noteId, const std::set<std::pair<int, int>>& points);
    juce::Rectangle<int> pitchSimplifyDialogBounds() const;
    void previewPitchSimplify (int noteCount);
    void previewPitchStretch (int noteId, int first, int last);
    void finishPitchSimplify (bool cancel, int stretchNoteId);
    void closePitchSimplifyDialog();
    // Computer Keyboard and Scale Highlight panels (RollPointMenu.cpp, RollSetPitch.cpp,
    // RollSetPitchText.cpp, RollJoin.cpp, RollTune.cpp, RollNotePanels.cpp) ------------------
    RollMenuItems getPointMenuItems (const PitchPointMenuContext& menu) const;
    void showPointContextMenu (int noteId, int pointIndex, float x, float y);
    void joinSelectedNotes();
    int joinNoteGroup (std::vector<NoteData> group, int seed);
    void joinSelectedPoints();
    void showTuneDialog();
    void showTunePointsDialog();
    void applyLastTuningToSelection();
    void retunePitchPoint (int noteId, int index, const Tuning& tuning, int root, double referenceHz);
    void closeTuneDialog();
    void showJoinSettingsDialog();
    void showKeyboardMidiDialog();
    void showScaleHighlightDialog();
    void copyScalePanelIntoRoll (const RollScaleHighlightPanel& panel);
    void closeKeyboardMidiDialog();
    void closeScaleHighlightDialog();
    juce::Rectangle<int> floatingPanelBounds (int designWidth, int designHeight) const;
    int scalePanelHeight (bool on) const;
    void installPointAndJoinCommands();
    // Installs the panels' factories and services and offers their commands to the menus,
    // keys and presses (a command without its factory stays unavailable).
    void setNoteDialogs (RollNoteDialogHooks hooks);

    // ---- lanes/: the EXPRESSION panel and the controller lanes (lanes/RollLanesMethods.inc)
#include "pianoroll/lanes/RollLanesMethods.inc"

    // ---- lfo/: the LFO editing on notes: presses, drags, release, overlay, hit tests, menus -----
    // The amber bracket above the curve between two pitch points, where an upward drag makes
    // an LFO segment; records its hit area in lfoGenesisSpans. Index -1 or past the end means
    // the note's start (first) or end (last).
    void drawLfoGenesisBracket (juce::Graphics& g, const NoteData& note, int first, int last);
    bool getLfoSegmentCurveBounds (const NoteData& note, int seg, float& x, float& y, double& time) const;
    bool getLfoSegmentXRange (const NoteData& note, int seg, float& left, float& right, float& bandTop) const;
    float getLfoCurveY (const NoteData& note, int seg, float x) const;
    bool getLfoShapePointScreenPos (const NoteData& note, int seg, int k, float& x, float& y) const;
    bool getLfoDepthHandlePos (const NoteData& note, int seg, float& x, float& top, float& bottom) const;
    bool isLfoSegmentHighlighted (const NoteData& note, int seg) const;
    RollHit hitTestLfoSegmentArea (float x, float y) const;
    RollHit hitTestLfoCurve (float x, float y) const;
    RollHit hitTestLfoDepthHandle (float x, float y) const;
    RollHit hitTestLfoSegment (float x, float y) const;
    RollDragResult dragLfoGenerator (const RollPointer& p);
    RollDragResult dragNewLfoDepth (const RollPointer& p);
    RollDragResult dragLfoSegment (const RollPointer& p);
    bool inLfoXRange (const NoteData& note, float x, float margin) const;
    float lfoBandLift (const NoteData& note, const NotePlace& place, const NoteLfo& seg, float bandTop) const;
    // The start (false) or end (true) speed lock of the active pitch LFO region, toggled.
    void toggleSpeedLock (bool endLock);
    // Whether pressing notes may sound them while something plays.
    bool canAuditionWhilePlaying() const;
    // menus are in RollLfoRegionMenus.h)
    // Pitch (expression) regions of the note follow their anchor points and are rendered again.
    void reanchorLfoSegments (int noteId);
    void reanchorExpressionLfoSegments (int noteId);
    // A pitch generator's working copy takes edits of the live curve outside its stretch;
    // applyNow pushes them to the window at once, else marks lfoGen.dirty.
    void syncLfoGeneratorWithNote (bool applyNow);
    // The tick's cheap check of a pitch generator, and the work for a curve or lane generator.
    void updateLfoGeneratorPreview();
    void syncCurveLfoGenerator();
    // Shape points of a pitch generator: between its stretch's first and last point.
    int hitTestLfoGeneratorPoint (float x, float y) const;
    bool hitTestLfoGeneratorCurve (float x, float y, int& segment, bool& onCurve) const;
    bool lfoGeneratorMouseDown (juce::Point<float> point, juce::ModifierKeys mods);
    void addLfoGeneratorPointAt (float x, float y, juce::ModifierKeys mods);
    void setLfoGeneratorPoint (double time, double value);
    void removeLfoGeneratorPoint (int index);
    void pushLfoGeneratorShape();
    void copyLfoGeneratorHandlesFrom (const NoteData& live);
    // Fills the roll's hooks that wait for the functions above (called by the constructor).
    void installLfoUpkeep();
    void installLfoOverlay();
    void drawLFODepthHandles (juce::Graphics& g);
    // Draws nothing: it only empties the segment bar's two buttons.
    void drawSegmentButtonBar (juce::Graphics& g);
    // The segment whose curve bounds (widened by 4 px) hold the point: the active or dragged
    // segment first, then highlighted ones; none below 8 pixels per beat.
    RollHit hitTestLfoSegmentBounds (float x, float y) const;
    // Whether a shown Bezier handle of any cached note lies under the point.
    bool hitTestAnyPitchHandle (float x, float y) const;
    // The press on the active segment's overlay (envelope points, strip, locks, buttons, bounds).
    bool pressLfoSegmentOverlay (const RollPointer& p);
    // The Pencil and Point presses on generator points, segment menus, brackets and handles.
    bool pressLfoGeneratorPoint (const RollPointer& p);
    bool pressLfoSegmentMenu (const RollPointer& p);
    bool pressLfoBracketsAndHandles (const RollPointer& p);
    bool pressLfoSegmentArea (const RollPointer& p);
    void showLfoSegmentMenu (int noteId, int segment, juce::Point<float> at);
    // Arms the drag of a segment (scale state 0 pending, 2 rate) with its copies at the press.
    void startLfoSegmentDrag (const NoteData& note, int segment, int scaleState, juce::Point<float> at);
    // A new segment from bracket `index` of lfoGenesisSpans; false when none could be built.
    bool createLfoFromBracket (size_t index, float pressY);
    // The release of the LFO edits: true when one ended the release.
    bool releaseLfoPointEdit();
    void releaseLfoStripFlag();
    bool releaseLfoSegmentDrags (const RollPointer& p);

    // ---- modals/: the in-canvas modals: export, Set Pitch, shortcut sheet, confirm cards, entries 
    MidiExportSettings getMidiExportSettings() const;
    // Builds the export of `notes` with the roll's controller lanes into the temporary folder.
    juce::File buildMidiExportFile (const MidiExportSettings& settings, const NoteList& notes,
                                    const juce::String& namePrefix) const;
    void drawExportModal (juce::Graphics& g);
    void drawExportModalContents (juce::Graphics& g);  // the whole box in design units
    int selectedExportRange() const;
    bool canExportAudio() const;
    // The modal's pointer steps, called by the roll's press, drag, release and move handlers
    // while the modal is open. A press never reaches the roll below (always true).
    bool exportModalPress (juce::Point<float> point);
    // Opens the modal on `tab` (-1: the last one) over the roll's panels, which it hides until
    // it closes; closing shows them again.
    void openExportModal (int tab = -1);
    void closeExportModal();
    void exportModalMidiPress (juce::Point<float> point);
    void exportModalDrag (juce::Point<float> point);
    void exportModalRelease();
    void exportModalMove (juce::Point<float> point);
    int exportModalCursorAt (juce::Point<float> point) const;  // ExportModalCursor
    bool pressSavePatternDialog (const RollPointer& p);
    bool pressChordPillMenu (const RollPointer& p);
    bool pressHelpStrip (const RollPointer& p);
    void closePatternNameEditor();
    void handleChordPillMenuResult (int chord, int result);
    void setUiScaleFromHelpStrip (int percent);
    // Whether an export range choice (ExportRange) can be used.
    bool isExportRangeAvailable (int range) const;
    void drawLinkSwapConfirm (juce::Graphics& g);  // RollLinkSwapConfirm.cpp
    void drawImageOverlayPanel (juce::Graphics& g);  // RollImageOverlayPanel.cpp
    juce::Rectangle<int> getColorPickerBounds() const;
    // Starts reading the file's peak overview on a background thread (RollScanWaveform.cpp).
    void loadScanWaveform (const juce::String& path);
    juce::String exportDragFile();
    int resolveExportMidiFormat() const;
    void closeInlineTextEditor (bool commit);
    void openInlineNumberEditor (const juce::String& audioFilePath);
    void showDesignHexEditor (juce::Rectangle<int> bounds, const juce::String& text);
    void drawShortcutOverlay (juce::Graphics& g);
    // Key capture, chip clicks, modifier cycling and leaving of the key-binding editor.
    RollKeyBindingEditor keyBindingEditor();
    void openSetPitchModal (const std::vector<std::pair<int, int>>& points, const std::vector<int>& wholeNotes);
    std::unique_ptr<SetPitchTextEditor> makeSetPitchTextEditor (const juce::String& initialText);
    void focusSetPitchInput();
    void setSetPitchInputMode (int mode);
    // The grid's degree names (-1 on the 12-tone grid or for no degree name), the one reader of
    // typed pitches (degree names, then note names with cents; -1 refused) and the formatter.
    double parseSetPitchInput (const juce::String& text) const;
    double readSetPitchText (const juce::String& text) const;
    juce::String formatPitchText (double pitch) const;
    void applySetPitchText();
    void closeSetPitchModal();
    void drawSetPitchModal (juce::Graphics& g);
    bool pressSetPitchModal (const RollPointer& pointer);
    // panel (RollRulerPress.cpp, RollLanePress.cpp, RollLaneMenus.cpp, RollShortcutPress.cpp,
    // RollImageOverlayPress.cpp); each returns true when it took the press ------------------
    bool pressImageOverlayPanel (const RollPointer& pointer);
    bool pressShortcutSheet (const RollPointer& pointer);

    // ---- modals/settings/: Preferences, MPE defaults, Playback settings, Stretch to BPM and the
    // Quick Start panel (RollSettingsModals.cpp and one file per panel) ----------------------
    // Fills their paint slots, the playback settings hook, the panel drags and the openers.
    void installSettingsModals();
    void drawMpeDefaultsModal (juce::Graphics& g);
    bool pressMpeDefaultsModal (const RollPointer& p);
    void openPlaybackSettings();
    void closePlaybackSettings (bool apply);
    void drawPlaybackSettingsModal (juce::Graphics& g);
    bool pressPlaybackSettings (const RollPointer& p);
    void openStretchBpmModal (double tempo, std::function<void (double, double, bool)> stretch);
    // 0 cancel, 1 "Stretch", 2 "Stretch\n+ set BPM"
    void applyStretchBpm (int choice);
    void drawStretchBpmModal (juce::Graphics& g);
    bool pressStretchBpmModal (const RollPointer& p);
    void drawPreferencesModal (juce::Graphics& g);
    // Draws (or with measureOnly only measures) the selected page from contentTop; returns the
    // page's height.
    float drawPreferencePage (juce::Graphics& g, bool measureOnly, float contentTop);
    bool pressPreferencesModal (const RollPointer& p);
    void pressPreferenceRow (const RollPrefHit& hit, const RollPointer& p);
    void closePreferences();
    RollDragResult dragPreferences (RollPanelDrag panel, const RollPointer& p);
    void drawHelpStrip (juce::Graphics& g);

    // ---- tools/: the tool objects, their strip, artwork and cursors -----------------------------
    // The Highlight tool's marquee (also the Brush and Stamp tools' with the highlight modifier).
    void beginMarquee (const RollPointer& p);
    // The marquee's anchor at a point: the box, edit mode 12, the anchor beat and fractional row.
    void anchorMarquee (float x, float y, bool byRightButton);
    bool pressHighlightOrCut (const RollPointer& p);
    bool pressCamera (const RollPointer& p);
    void buildToolIcons();
    juce::MouseCursor makeEraserCursor (juce::Colour fill, juce::Colour rim);
    // The tool strip's layout for the current width and UI scale.
    PlaybackBarLayout getPlaybackBarLayout() const;
    void drawToolIcons (juce::Graphics& g);
    // `darkIcon` stands in for the white icon on a fill too light for it.
    void drawToolButton (juce::Graphics& g, int index, bool active, const juce::Drawable* icon, float iconSize,
                         const juce::Drawable* darkIcon);
    // Builds every run-time cursor and fills the phases and the timer step of this group.
    void initToolChrome();
    void rebuildPencilCursor();
    void setBrushCursorColour (Argb colour);
    // Rebuilds the brush cursor when the row under y gives another colour.
    void updateBrushCursorForY (float y);
    // The colour a new note gets on the row of this note number.
    juce::Colour getNoteColour (int noteNumber) const;
    void buildResizeCursors();
    // Shows a resize cursor and holds it for 450 ms.
    void setResizeCursor (bool horizontal);
    void buildArrowBadgeCursors();
    // The speaker cursors, rebuilt when the accent changed.
    const RollImageCursor& getScrubCursor (bool sounding);
    void ghostStrokeNote (int noteId);
    void ghostStrokeAt (float x, float y);
    bool eraseNoteAt (float x, float y, bool& undoTaken);
    bool eraseNotesAlongStroke (float x, float y, bool& undoTaken);
    bool holdEraseHover (float x, float y);
    bool holdEraseMouseDown (const RollPointer& p);
    void holdEraseRelease();
    bool isPointUnderMouseSelected (float x, float y) const;
    // Cuts the notes the line crosses; mode 1 also deletes the left pieces, 2 the right ones.
    void cutNotesAlongLine (float x0, float y0, float x1, float y1, int mode);
    // The Stamp preview chord: released (note-offs, then centred bends when asked), and
    // sounded on a row; both through sendRollMidi.
    void releaseStampChord (bool centreBends);
    void soundStampChord (int row);
    std::vector<int> currentStampIntervals() const;

    // ---- chrome/ ----------------------------------------------------------------------------------
    // the bars around the canvas: top bar, ruler, navigation strip, keys column, quick bar, pills, tips
    // buttons, toolbar band, tool strip, grid settings menu, EXPRESSION header (RollQuickBarPresses.cpp,
    // RollPatternPresses.cpp, RollHelpStripPresses.cpp, RollToolbarPresses.cpp,
    // RollGridSettingsMenu.cpp, RollExpressionHeaderPresses.cpp)
    bool pressQuickActionBar (const RollPointer& p);
    bool pressSideButtons (const RollPointer& p);
    bool pressToolbarBand (const RollPointer& p);
    bool pressToolStrip (const RollPointer& p);
    void quickActionPressed (int command);
    void openQuickActionSettings (int command);
    RollMenuItems getSnappingMenuItems() const;
    void handleSnappingMenuResult (int result);
    void fillNavSlots();
    void updateNavPitchRange();
    void drawNavBar (juce::Graphics& g);
    void drawNavPopup (juce::Graphics& g);
    void drawNavArrowButton (juce::Graphics& g, juce::Rectangle<float> r, bool left, bool highlighted);
    void renderNavNotes (juce::Graphics& g, juce::Rectangle<float> r, double firstBeat, double lastBeat, int lowestRow,
                         int highestRow);
    void drawNavViewport (juce::Graphics& g, juce::Rectangle<float> r, double firstBeat, double lastBeat, int lowestRow,
                          int highestRow, bool popup);
    void setHeaderTip (juce::Rectangle<float> anchor, const juce::String& title, const juce::String& text,
                       const juce::String& extra);
    HeaderTipLayout layoutHeaderTip() const;
    void drawHeaderTip (juce::Graphics& g);
    void drawCursorTip (juce::Graphics& g);
    // The cursor tip's rectangle for its texts and mousePos.
    juce::Rectangle<float> getHeaderTipBounds() const;
    // Recomputes the cursor tip from the gesture and the modifier keys at the pointer.
    void getCutToolHint (juce::Point<float> mouse);
    // Clears the cursor tip and repaints where it was.
    void clearHeaderTip();
    void pollModifierTip();
    // The mouse-move and mouse-exit duties of the tips.
    void trackTipsOnMouseMove (juce::Point<float> mouse);
    void clearTipsOnMouseExit();
    // Where the right-hand tools above the EXPRESSION panel end.
    float getRightToolsBottom() const;
    void drawQuickActionBar (juce::Graphics& g);
    void drawModePills (juce::Graphics& g);
    void drawPlaybackCursor (juce::Graphics& g);
    void drawPlayheadMarker (juce::Graphics& g, juce::Colour colour, float x, float halfWidth, float height, float alpha);
    // The dashed line where playback stopped (or the host will stop), when inside the content.
    void drawStopLine (juce::Graphics& g, double beat, float lastEnd);
    // A two-line notice in the roll's banner at full opacity.
    void showHeaderTip (const juce::String& title, const juce::String& text) { showBanner (title, text); }
    void drawPianoKeys (juce::Graphics& g);
    // Tuning Snap on with a tuning in force that holds data: the keys show interval names.
    bool isTuningLabelMode() const;
    // The pitch class the keys' interval names count from.
    int getTuningLabelRoot() const;
    // The key's label text (interval names in tuning-label mode, root pitch class r).
    juce::String getPianoKeyLabel (int note, int r);
    // The trigger cues on the ruler (the last step of drawTimelineBar).
    void drawTriggerCues (juce::Graphics& g);
    juce::String updateStatusHint (const juce::Image*& icon);
    juce::String getModalBlockerMessage() const;
    // The chord name of the notes played live, and of the cached notes under the playhead
    // while playing; empty when there are none.
    juce::String describeLiveInput();
    juce::String updateChordReadout();
    void showBanner (const juce::String& title, const juce::String& text);
    void showStuckNotesBanner();
    void showMaxPolyphonyBanner();
    void showOutputDisabledBanner();
    void showStoppedDawBanner();
    void tickFadeAnimation();
    void drawBeatNumbers (juce::Graphics& g);
    void drawTimelineBar (juce::Graphics& g);
    juce::Colour getRulerColour() const;
    // Fills the paint slots of the ruler, grid and keys column phases.
    void fillChromeSlots();
    void drawRepeatSpan (juce::Graphics& g);
    // The navigation strip's and popup's mouse handlers; the roll's mouse handlers call them
    // first and stop when they return true.
    bool navBarMouseMove (const juce::MouseEvent& e);
    bool navBarMouseDown (const juce::MouseEvent& e);
    bool navBarMouseDrag (const juce::MouseEvent& e);
    // Ends every navigation drag; true when one was under way.
    bool navBarMouseUp();
    // The map the navigation drags measure against: the popup's, or the strip between its arrows.
    juce::Rectangle<float> getNavMapArea() const;
    float clampNavViewStart (float start);
    // A press on the view window: an edge or corner drag, else a drag of the whole window.
    void startNavWindowDrag (juce::Point<float> p, NavEdge edge);
    // The top bar (RollTransportBar.cpp).
    void fillTransportSlots();
    void drawPlaybackBar (juce::Graphics& g);
    // A null output flag reads as enabled; disabled output shows OFF.
    bool isOutputEnabled() const;
    PlaybackGroupLayout getPlaybackGroupLayout() const;
    bool hoverScanPanel (const RollPointer& p);
    bool hoverQuickBar (const RollPointer& p);
    bool hoverToolbarStrip (const RollPointer& p);
    bool hoverRulerAndPanels (const RollPointer& p);
    bool hoverLoopFlag (const RollPointer& p);
    bool hoverRulerButtons (const RollPointer& p);
    bool pressRulerOrKeys (const RollPointer& pointer);
    void pressRulerRow (const RollPointer& pointer, float y, bool onLoopFlag);
    void pressKeyboardColumn (const RollPointer& pointer);

    // ---- playback/: audition, loop, solo, computer keyboard, triggers (playback/RollPlaybackMethods.inc)
#include "pianoroll/playback/RollPlaybackMethods.inc"

    // ---- the note-editing dialogs' callbacks (commands/RollDialogCallbacksMethods.inc)
#include "pianoroll/commands/RollDialogCallbacksMethods.inc"
    // ---- the LFO dialog's openers and the generator's Apply (lfo/RollLfoOpenersMethods.inc)
#include "pianoroll/lfo/RollLfoOpenersMethods.inc"
    // ---- scan layers, the "Scan Audio" modal, the scan panel and the extraction preview
#include "pianoroll/scan/RollScanMethods.inc"

    // ---- the members, in declaration order: construction and destruction follow it (core/) --
#include "pianoroll/core/PianoRollMembers.inc"

private:
    // The table step of refreshFoldedRows: the rows from a list of note numbers, highest
    // first (an empty list or all 128 notes unfolds).
    void setFoldedRows (const std::vector<int>& notesFromTop);
    void postExpressionMessages (int channel, double pressure, double slide, double pan);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PianoRollEditor)
};

// The open flags of the roll's in-canvas modals; isAnyModalOpen tests every one. Later
// features add their flags here.
inline constexpr bool PianoRollEditor::* kModalOpenFlags[] = {
    &PianoRollEditor::designModalOpen,   &PianoRollEditor::playbackSettingsOpen, &PianoRollEditor::stretchBpmOpen,
    &PianoRollEditor::setPitchOpen,      &PianoRollEditor::mpeRecordOpen,        &PianoRollEditor::mpeDefaultsOpen,
    &PianoRollEditor::preferencesOpen,   &PianoRollEditor::cameraModalOpen,      &PianoRollEditor::tuningSnapOpen,
    &PianoRollEditor::exportModalOpen,   &PianoRollEditor::aiConnectOpen,        &PianoRollEditor::scanConfirmOpen,
    &PianoRollEditor::colourPickerOpen,  &PianoRollEditor::saveStampDialogOpen,
};

// The drag and gesture flags the mouse-up handler clears; isMouseGestureActive tests every
// one. Later features add their flags here.
inline constexpr bool PianoRollEditor::* kGestureFlags[] = {
    &PianoRollEditor::noteDragging, &PianoRollEditor::noteResizing, &PianoRollEditor::cutDragActive,
    &PianoRollEditor::strokeActive, &PianoRollEditor::linkDragActive,
};

} // namespace tq
