/*
 * Builds and tears down the roll, and holds the small state changes that other code asks of it:
 * playhead, view, scale, hints, voice trace and groove. The constructor copies settings, hands
 * each paint phase a callback, lets the features install themselves and ends by starting the
 * timer; the destructor unhooks from the sequence and puts back what an open dialog was
 * previewing. View positions are clamped against values derived from the zoom, the timeline length
 * and the folded row table, so those must be current before a clamp runs. Groove values live both
 * here and in the sequence, and are pushed to it on an edit and read back after undo or redo.
 */
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/chrome/RollDialogHint.h"
#include "pianoroll/recording/RollRecordingPanels.h"
#include "pianoroll/link/RollLinkPanel.h"
#include "pianoroll/states/RollStatesPanel.h"
#include "pianoroll/states/RollStrikeLabelTick.h"
#include "pianoroll/stamps/RollChordFeature.h"
#include "pianoroll/stamps/RollPatternFeature.h"
#include "pianoroll/design/RollColourPicker.h"
#include "pianoroll/paint/PitchReadout.h"

#include "app/AppSettings.h"
#include "app/Theme.h"
#include "pianoroll/tools/RollSimplifyPanelHooks.h"
#include "pianoroll/scan/RollScanUpkeep.h"
#include "pianoroll/scan/RollSpectrogram.h"
#include "pianoroll/tools/RollWarpTools.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <cmath>

namespace tq
{

PianoRollEditor::PianoRollEditor (NoteSequence& sequenceToEdit)
    : sequence (&sequenceToEdit)
{
    auto& settings = AppSettings::getInstance();
    tuneRootSrc = settings.jiRootSource;

    setWantsKeyboardFocus (true);
    // The true also delivers the mouse events of nested child components to the watcher.
    addMouseListener (&foldReleaseWatcher, true);
    scanAnchorSnap = settings.scanAnchorSnap;
    // An opaque component must fill its whole area when painting, because JUCE does not draw what
    // lies behind it.
    setOpaque (true);

    helpStripOpen = false;
    quickStartOnOpen = settings.showQuickStartOnOpen;
    quickBarCollapsed = settings.quickBarCollapsed;
    loadThemeGridSettings();
    navBarVisible = settings.navBarVisible;
    updateHeaderLayout();
    buildToolIcons();
    // The slot callbacks capture this roll by pointer, so they may be called only while it exists.
    paintSlots.fill (PaintSlot::headerTip, [this] (juce::Graphics& g) { drawHeaderTip (g); });
    paintSlots.fill (PaintSlot::voiceTrace, [this] (juce::Graphics& g) { drawVoiceTrace (g); });
    paintSlots.fill (PaintSlot::imageOverlayPanel, [this] (juce::Graphics& g) { drawImageOverlayPanel (g); });
    paintSlots.fill (PaintSlot::exportModal, [this] (juce::Graphics& g) { drawExportModal (g); });
    paintSlots.fill (PaintSlot::notes, [this] (juce::Graphics& g) { drawNotes (g); });
    paintSlots.fill (PaintSlot::noteStrikeImages, [this] (juce::Graphics& g) { drawNoteStrikeFlashes (g); });
    paintSlots.fill (PaintSlot::shortcutOverlay, [this] (juce::Graphics& g) { drawShortcutOverlay (g); });
    paintSlots.fill (PaintSlot::gamepadCursor, [this] (juce::Graphics& g) { drawGamepadOverlay (*this, g); });
    deleteFxTimer.onTick = [this] { tickNoteStrikes(); };
    pointMarks.gradientColourAt = [this] (const NoteData& n, double t) { return getNoteColourAt (n, t); };
    fillChromeSlots();
    initToolChrome();
    fillSelectionBoxSlots();
    fillNavSlots();
    fillTransportSlots();
    fillOverlaySlots();
    // A performed take's note gets the take clean-up: strict detector, vibrato capture allowed.
    timerHooks.polishNoteCurve = [this] (int id) { polishNoteCurve (id, false, true); };
    installLfoUpkeep();
    installPointActions();
    installKeyCommands();
    installNoteCommands();
    installPointAndJoinCommands();
    installSettingsModals();
    RollRecordingPanels::installInto (*this);
    brushTool.install();
    performTool.install();
    traceTool.install();
    // The tool borrows a pointer into a member of the roll and does not own the extraction data.
    traceTool.setExtractor (&scanExtraction.trace);
    setSimplifyPanels (makeRollSimplifyHooks());
    setNoteDialogs ({});  // the panels' own factories
    installTuningSnap();
    chordFeature = std::make_unique<RollChordFeature> (*this);
    chordFeature->install();
    patternFeature = std::make_unique<RollPatternFeature> (*this);
    patternFeature->install();
    RollWarpTools::installInto (*this);
    RollScanUpkeep::installInto (*this);
    spectrogram = std::make_unique<RollSpectrogram> (*this);
    spectrogram->install();
    installScanPanels();
    installDialogCallbacks();
    installTriggerDialogHooks();
    RollStatesPanel::installInto (*this);
    RollStrikeLabelTick::installInto (*this);
    RollLinkPanel::installInto (*this);
    RollDialogHint::installInto (*this);
    installDesignModal();
    colourPickerFeature = std::make_unique<RollColourPicker> (*this);
    colourPickerFeature->install();
    // 33 ms is the idle rate, about 30 ticks a second; setPlaying switches to 16 ms during
    // playback. It starts last, after every feature has filled its hooks.
    startTimer (33);
}

// The sequence outlives the roll, so whatever the roll left in it is undone here while the members
// still exist: first the undo filter, then the previews of open dialogs. The timer and the
// audition notes end last.
PianoRollEditor::~PianoRollEditor()
{
    removeMouseListener (&foldReleaseWatcher);
    sequence->setUndoStepFilter ({});
    if (processor != nullptr)
        processor->block.releaseStateSwitch();  // the previews close with the roll

    // An open Quantize or Groove dialog leaves the notes as they were before it opened.
    // The Quantize dialog saved the selected notes only: the others stay.
    if (! quantizeSnapshot.empty())
        sequence->replaceNotesById (quantizeSnapshot);
    // A non-empty snapshot means a preview is still open. The groove settings go back together
    // with the notes.
    if (! grooveSnapshot.empty())
    {
        sequence->setNotesKeepingIds (grooveSnapshot);
        grooveSettings = savedGrooveSettings;
    }
    // An open LFO dialog leaves its curve (and an edited region) as it was before it opened.
    cancelOpenLfoDialog();

    detachScanListeners();
    scanWaveform.latest->store (-1);  // a running waveform read stops at its next block
    stopTimer();
    releaseAllAuditionNotes();
}

std::unique_ptr<tq::ScaledFileChooser> PianoRollEditor::choosePlayheadPicture (const juce::File& initialLocation) const
{
    return std::make_unique<tq::ScaledFileChooser> ("Choose a playhead picture", initialLocation,
                                                "*.png;*.jpg;*.jpeg;*.gif;*.svg");
}

// Moves floating dialogs back into the new size, then picks the first vertical scroll position
// once.
void PianoRollEditor::resized()
{
    for (auto* child : getChildren())
        childBoundsChanged (child);

    if (initialScrollDone || getHeight() <= 0)
        return;
    const float v = 128.0f / zoomY;
    // With one visible row or less there is nothing to centre. The flag stays unset, so a later
    // resize tries again.
    if (! (v > 1.0f))
        return;
    initialScrollDone = true;
    // Exactly 55 marks a scroll position nobody has set; any other value is kept. The flag above
    // is already set, so this check happens once.
    if (scrollRows != 55.0f)
        return;

    // Centres pitch 72 in the view. Unfolded with zoomY 4, v is 32 and the pitch sits on row 55,
    // so wanted is 55 - 16 + 0.5 = 39.5; the view then spans rows 39.5 to 71.5, whose middle is
    // the centre of row 55. The limits here are -8 and 104.
    const double r = pitchToRow (72.0);
    float lo = -v / 4.0f;
    const float rows = rowsFolded ? static_cast<float> (rowNoteTable.size()) : 128.0f;
    float hi = rows - v + v / 4.0f;
    if (lo > hi)
        lo = hi = (lo + hi) / 2.0f;
    const float wanted = static_cast<float> (r - v / 2.0 + 0.5);
    scrollRows = wanted < lo ? lo : std::min (wanted, hi);
}

// Keeps floating note dialogs inside the side panel area whenever they move or resize; other
// children are left alone.
void PianoRollEditor::childBoundsChanged (juce::Component* child)
{
    if (child == nullptr || childBoundsGuard)
        return;
    if (dynamic_cast<FloatingNoteDialog*> (child) == nullptr)
        return;

    const auto area = getSidePanelArea();
    const int w = area.getWidth();
    const int h = area.getHeight();

    const auto b = child->getBounds();
    // A dialog larger than the area cannot fit at any position, so it stays where it is.
    if (b.getWidth() > w || b.getHeight() > h)
        return;

    // With an area 800 wide, a dialog 300 wide at x 700 is moved to x 500.
    const int x = b.getX() < 0 ? 0 : std::min (b.getX(), std::max (0, w - b.getWidth()));
    const int y = b.getY() < headerHeight ? headerHeight
                                          : std::min (b.getY(), headerHeight + std::max (0, h - b.getHeight()));
    if (x == b.getX() && y == b.getY())
        return;

    const bool previous = childBoundsGuard;
    // setBounds reports the move through this same callback; the guard makes that nested call
    // return at once.
    childBoundsGuard = true;
    child->setBounds (x, y, b.getWidth(), b.getHeight());
    childBoundsGuard = previous;
}

// ---- transport ------------------------------------------------------------------------------

void PianoRollEditor::setPlayheadBeat (double beat) { playheadBeat.exchange (beat); }

double PianoRollEditor::getPlayheadBeat() const { return playheadBeat.load(); }

void PianoRollEditor::setPlaying (bool isPlaying)
{
    // The exchange gives the previous state, so a repeated call with the same value can be told
    // from a real change.
    const bool was = playing.exchange (isPlaying);
    const bool running = getTimerInterval() > 0;
    if (isPlaying)
    {
        // Restarting a running timer would reset its countdown, so repeated calls during playback
        // leave it alone. A timer that had stopped is started again.
        if (! (was && running))
            startTimer (16);
    }
    else if (was && running)
    {
        // Falls back to the idle rate. A timer that was not running stays stopped.
        startTimer (33);
    }
}

// ---- view state -----------------------------------------------------------------------------

float PianoRollEditor::getLeadInMargin() const
{
    if (! AppSettings::getInstance().viewBeforeBarOne)
        return 0.0f;
    // A quarter of the visible beats: a timeline of 128 beats at zoomX 4 shows 32, so the view may
    // start 8 beats before beat 0.
    return static_cast<float> (timelineBeats) / zoomX / 4.0f;
}

float PianoRollEditor::getNavTimelineBeats() const
{
    return std::max (128.0f, static_cast<float> (timelineBeats));
}

int PianoRollEditor::getTotalRows() const
{
    return rowsFolded ? static_cast<int> (rowNoteTable.size()) : 128;
}

// Allows scrolling a quarter of a screen past the first and last row.
float PianoRollEditor::clampScrollRows (float rows) const
{
    const float v = 128.0f / zoomY;
    const float m = v / 4.0f;
    float lo = -m;
    float hi = static_cast<float> (getTotalRows()) - v + m;
    // The limits cross when there are fewer rows than half a screen; their midpoint then centres
    // the rows. With 10 rows and v 32 the limits are -8 and -14, giving -11, so the view spans -11
    // to 21 around row 5.
    if (lo > hi)
        lo = hi = (lo + hi) / 2.0f;
    return rows < lo ? lo : std::min (rows, hi);
}

float PianoRollEditor::clampViewStartBeat (float maxStart, float start) const
{
    const float lo = -getLeadInMargin();
    // jlimit needs its lower limit not to exceed the upper one, so the lead-in limit wins when
    // they cross.
    if (lo > maxStart)
        return lo;
    return juce::jlimit (lo, maxStart, start);
}

// The order matters: the note cache is refreshed before the timeline length is read, the length
// limits zoomX, and zoomY must be set before clampScrollRows uses it.
void PianoRollEditor::restoreViewState (float startBeat, float rows, float savedZoomX, float savedZoomY)
{
    refreshNoteCache();
    timelineBeats = std::max (1, getTimelineLengthBeats());

    if (savedZoomX < 1.0f)
        zoomX = 1.0f;
    else
        zoomX = std::min (savedZoomX, static_cast<float> (std::max (128, timelineBeats)));
    zoomY = savedZoomY;

    const float v = 128.0f / zoomY;
    // A saved 55 counts as the untouched default, as in resized, and is replaced by a view centred
    // on pitch 72.
    if (rows == 55.0f && v > 1.0f)
        scrollRows = clampScrollRows (static_cast<float> (pitchToRow (72.0) - v / 2.0 + 0.5));
    else
        scrollRows = clampScrollRows (rows);

    const float tb = static_cast<float> (timelineBeats);
    // The last start that still fills the view: 200 beats at zoom 4 show 50, so a saved start of
    // 170 becomes 150.
    const float maxStart = tb - tb / zoomX;
    const float lo = -getLeadInMargin();
    if (lo > startBeat)
        viewStartBeat = lo;
    else
        viewStartBeat = std::min (std::max ({ maxStart, 0.0f, lo }), startBeat);
}

// ---- scale ----------------------------------------------------------------------------------

void PianoRollEditor::setScaleHighlight (bool on, int root, int mode, bool flats)
{
    scaleHighlight = on;
    scaleRoot = root;
    scaleMode = mode;
    scaleFlats = flats;
    repaint();
}

void PianoRollEditor::setScaleFold (bool on)
{
    scaleFold = on;
    repaint();
}

std::uint16_t PianoRollEditor::getScalePitchClassMask() const
{
    // An out-of-range mode reads the nearest table entry, while scaleMode itself keeps its value.
    const int i = juce::jlimit (0, kNumScaleTypes - 1, scaleMode);
    return pitchClassMaskFromFlags (ScaleTable[static_cast<size_t> (i)]);
}

// ---- EXPRESSION panel, hint, live input -----------------------------------------------------

void PianoRollEditor::setExpressionPanelOpen (bool open)
{
    expressionPanelOpen = open;
    // Progress jumps straight to its end value, so the panel opens or closes here without a
    // transition.
    expressionPanelProgress = open ? 1.0 : 0.0;
}

void PianoRollEditor::showHint (const juce::String& text, int durationMs)
{
    hintText = text;
    // A new hint replaces the text and the expiry of the one before it; hints do not queue.
    hintExpiry = clock->millisecondCounter() + static_cast<juce::uint32> (durationMs);
    repaint();
    if (auto* beside = RollDialogHint::of (*this))
        beside->update();
}

void PianoRollEditor::setLiveInputPitch (float referencePitch, float pitch)
{
    // Repeated identical values cause no repaint, which matters for input that arrives
    // continuously.
    if (liveInputPitch[0] == referencePitch && liveInputPitch[1] == pitch)
        return;
    liveInputPitch = { referencePitch, pitch };
    repaint (0, headerHeight, keyboardWidth + 24, getHeight() - headerHeight);
}

void PianoRollEditor::resetVoiceTrace (int routeKind)
{
    voiceTrace.clear();
    // clear keeps the capacity, so the buffer is reserved once. Appending stops at the same 8192
    // points and therefore does not reallocate.
    if (voiceTrace.capacity() < 8192)
        voiceTrace.reserve (8192);
    voiceTraceTake = routeKind;
}

void PianoRollEditor::appendVoiceTracePoint (double beat, float referencePitch, float pitch, float routeValue,
                                             int routeKind, float pressure, float slide, float pan)
{
    if (routeKind != voiceTraceTake)
    {
        // Earlier points hold values of the previous route, which cannot be compared with the new
        // one. They are marked -1, while their pitches stay.
        for (auto& p : voiceTrace)
            p.routeValue = -1.0f;
        voiceTraceTake = routeKind;
    }
    // Once full, the trace drops new points until resetVoiceTrace empties it.
    if (voiceTrace.size() >= 8192)
        return;
    voiceTrace.push_back ({ static_cast<float> (beat), referencePitch, pitch, routeValue, pressure, slide, pan });

    // Repaints a 48 pixel strip around the new point. For a width of 1100, a 100 pixel keyboard
    // and 32 visible beats, ppb is 31.25; beat 8 in a view from beat 0 lies at 350, so the strip
    // starts at 326.
    const double ppb = (getWidth() - keyboardWidth) / (static_cast<double> (timelineBeats) / zoomX);
    const int x = static_cast<int> (keyboardWidth + (beat - viewStartBeat) * ppb) - 24;
    repaint (x, headerHeight, 48, getHeight() - headerHeight);
}

// ---- groove ---------------------------------------------------------------------------------

NoteSequence::GrooveValues PianoRollEditor::grooveValuesOf (const GrooveSettings& g)
{
    NoteSequence::GrooveValues values;
    values.swing = g.swing;
    values.tighten = g.shape;
    // Active requires an effect as well as the switch: enabled with amount 1 but no offsets, swing
    // or accent still gives false. Values up to 0.0001 count as zero.
    values.active = g.enabled && g.amount > 0.0001f
                    && (! g.offsets.empty() || std::abs (g.swing) > 0.0001f || std::abs (g.accent) > 0.0001f);
    values.division = g.division;
    return values;
}

void PianoRollEditor::applyGrooveSettings (const GrooveSettings& g)
{
    grooveSettings = g;
    sequence->setGrooveValues (grooveValuesOf (g));
}

// Reads back four fields; amount, accent and offsets keep the roll's own values. Since enabled
// takes the active flag, a groove that was switched on but had no effect comes back as off.
void PianoRollEditor::syncGrooveFromSequence()
{
    const auto values = sequence->getGrooveValues();
    grooveSettings.enabled = values.active;
    grooveSettings.swing = values.swing;
    grooveSettings.shape = values.tighten;
    grooveSettings.division = values.division;
}

// Strike flashes belong to the notes as they were before the step, so they are dropped, and the
// groove fields follow the sequence again.
void PianoRollEditor::afterUndoRedo()
{
    clearNoteStrikes();
    syncGrooveFromSequence();
}

// Returns false and leaves start and end untouched when no selected id is found in the sequence.
// Notes at 4 to 6 and 5 to 9 give 4 to 9.
bool PianoRollEditor::getSelectedNotesTimeSpan (double& start, double& end) const
{
    bool found = false;
    for (const int id : selectedNoteIds)
    {
        // findNote takes the sequence mutex for the search.
        const auto* n = sequence->findNote (id);
        // The selection can hold ids of notes that are gone; they are skipped.
        if (n == nullptr)
            continue;
        const double s = n->start;
        const double e = n->start + n->len;
        if (! found)
        {
            start = s;
            end = e;
            found = true;
        }
        else
        {
            start = std::min (start, s);
            end = std::max (end, e);
        }
    }
    return found;
}

void PianoRollEditor::loadThemeGridSettings()
{
    auto& theme = getTheme();
    auto& settings = AppSettings::getInstance();
    const auto& skin = theme.getCurrentSkin();

    // A light background uses the skin's own grid opacity, a dark one a fixed 0.25. A value stored
    // under the skin's name overrides either.
    float opacity = isLightColour (juce::Colour (skin.background)) ? skin.gridOpacity : 0.25f;
    if (const auto it = settings.themeGridOpacity.find (skin.name); it != settings.themeGridOpacity.end())
        opacity = it->second;
    uiGridOp = opacity;

    float tone = 0.0f;
    if (const auto it = settings.themeGridTone.find (skin.name); it != settings.themeGridTone.end())
        tone = juce::jlimit (-1.0f, 1.0f, it->second);
    // The tone goes into the theme object, unlike the opacity, which is a member of this roll.
    // Without a stored value it is reset to 0, so the previous skin's tone does not carry over.
    theme.gridTone = tone;
}

} // namespace tq
