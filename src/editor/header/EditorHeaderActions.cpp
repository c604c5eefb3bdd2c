// The header's buttons and menus: undo and redo, follow and reveal, record arming and its menu,
// mute, the settings menu, the mixer and playlist toggles, loop, metronome and tempo.

#include "editor/core/TonquillAudioProcessorEditor.h"
#include "ui/WindowMenuOptions.h"

#include "app/AppSettings.h"
#include "pianoroll/commands/RollToolDialogSwitch.h"
#include "pianoroll/lanes/RollExpressionPanelState.h"
#include "processor/core/TonquillAudioProcessor.h"

namespace tq
{

namespace
{
const juce::String kTick = juce::String::fromUTF8 ("\xe2\x9c\x93 ");

juce::String ticked (bool on, const juce::String& text) { return on ? kTick + text : text; }
} // namespace

// MIDI Settings is listed but disabled while its dialog is absent, whereas Audio Settings is
// listed in standalone mode only. The Fullscreen item is not made here; showSettingsMenu appends
// it at the end.
RollMenuItems settingsMenuItems (bool standalone, bool fullscreen, bool midiSettingsBuilt, bool audioSettingsBuilt)
{
    RollMenuItems items;
    items.push_back ({ settingsPreferences, "User Preferences..." });
    items.push_back ({ settingsMidi, "MIDI Settings...", midiSettingsBuilt });
    if (standalone)
        items.push_back ({ settingsAudio, "Audio Settings...", audioSettingsBuilt });
    items.push_back ({ settingsRecording, "Recording Settings..." });
    items.push_back (RollMenuItem::separator());
    items.push_back ({ settingsDesign, "Change Design" });
    items.push_back ({ settingsShortcuts, "Customize Shortcuts" });
    items.push_back (RollMenuItem::separator());
    items.push_back ({ settingsCamera, "Camera Settings..." });
    return items;
}

RollMenuItems recordMenuItems (bool armed, bool expression, const CCLaneList& lanes, const std::map<int, bool>& laneFlags)
{
    RollMenuItems items;
    items.push_back ({ recordNotes, ticked (armed, "Notes") });
    items.push_back ({ recordExpressionCurves, ticked (expression, "Record Expression") });
    items.push_back (RollMenuItem::separator());
    items.push_back ({ recordSettings, "Recording Settings..." });
    // Returning before the next separator keeps a menu without lanes from ending in an empty
    // section.
    if (lanes.empty())
        return items;
    items.push_back (RollMenuItem::separator());
    items.push_back ({ 0, "CC Automation" });
    for (size_t i = 0; i < lanes.size(); ++i)
    {
        // A lane without an entry counts as unarmed. The lookup uses find because operator[] would
        // add an entry, which a const map does not allow.
        const auto flag = laneFlags.find (lanes[i].id);
        const bool on = flag != laneFlags.end() && flag->second;
        // The id carries the lane's index: index 2 becomes 102, and handleRecordMenuResult
        // subtracts the base again. The base of 100 lies above the fixed ids 1, 2 and 20.
        items.push_back ({ kRecordLaneBase + static_cast<int> (i), ticked (on, controllerLaneLabel (lanes[i])) });
    }
    return items;
}

// ---- menus -----------------------------------------------------------------------------------

void TonquillAudioProcessorEditor::showEditorMenu (const RollMenuItems& items, juce::Component& target,
                                                   std::function<void (TonquillAudioProcessorEditor&, int)> onResult)
{
    // The answer can arrive after the editor was closed. The safe pointer turns null when the
    // editor is deleted and deliver then drops the result, so handlers get a live editor as their
    // argument and need not capture one.
    juce::Component::SafePointer<TonquillAudioProcessorEditor> safe (this);
    auto deliver = [safe, onResult = std::move (onResult)] (int result)
    {
        if (safe != nullptr && onResult)
            onResult (*safe, result);
    };
    // Both branches move deliver away, so the return is needed to keep the second from using an
    // emptied callback and opening a second menu.
    if (headerActions.menuPresenter)
    {
        headerActions.menuPresenter (items, target, std::move (deliver));
        return;
    }
    showWindowMenu (buildRollPopupMenu (items), windowMenuOptions (target), std::move (deliver));
}

void TonquillAudioProcessorEditor::ensureRollView()
{
    // The menu handlers come through here before they open something in the roll, which would stay
    // unseen while the roll is hidden. With the roll already visible the tab is left alone.
    if (! roll.isVisible())
        setActiveTab (Tab::PianoRoll);
}

// ---- install -----------------------------------------------------------------------------

void TonquillAudioProcessorEditor::installHeaderActions()
{
    auto& settings = AppSettings::getInstance();
    undoButton.onClick = [this] { undoOrRedoFromHeader (false); };
    redoButton.onClick = [this] { undoOrRedoFromHeader (true); };
    settingsButton.onClick = [this] { showSettingsMenu(); };
    fileButton.onClick = [this] { showFileMenu(); };
    followButton.onClick = [this] { toggleFollow(); };
    revealButton.onClick = [this]
    {
        roll.uiReveal = ! roll.uiReveal;
        revealButton.setField (revealButton.revealOn, roll.uiReveal);
        revealButton.repaint();
        roll.repaint();
    };
    recordButton.onClick = [this] { toggleRecordArm(); };
    recordButton.onRightClick = [this] { showRecordMenu(); };
    soundButton.onClick = [this] { toggleAudioOutput(); };
    loopButton.onClick = [this] { toggleLoopFromHeader(); };
    metronomeButton.onClick = [this] { toggleMetronome(); };
    metronomeButton.onRightClick = [this] { showMetronomePopup(); };

    // Features built elsewhere: their controls act only once the feature is there.
    if (headerActions.toggleFullscreen)
        fullscreenButton.onClick = [this]
        {
            headerActions.toggleFullscreen();
            fullscreenButton.repaint();
        };
    // Capturing settings by reference binds to the AppSettings instance itself, not to the local
    // name, so the lambda stays valid after this function returns and reads the current setting at
    // each call.
    mixerNavButton.isActive = [&settings] { return settings.mixerPanelOpen; };
    if (headerActions.setMixerPanelOpen)
        mixerNavButton.onClick = [this, &settings] { headerActions.setMixerPanelOpen (! settings.mixerPanelOpen); };
    playlistNavButton.isActive = [&settings] { return settings.playlistOpen; };
    if (headerActions.showPlaylistView)
        playlistNavButton.onClick = [this] { togglePlaylist(); };
    if (headerActions.showMidiSettings)
        outputModePill.onClick = [this] { headerActions.showMidiSettings (0); };

    bpmDisplay.onTempoChanged = [this] (double bpm)
    {
        processor->tempoBpm.exchange (bpm);
        resized();
    };
    if (headerActions.stretchSketchToTempo)
        bpmDisplay.onStretchMidiToBpm = [this] { headerActions.stretchSketchToTempo (processor->tempoBpm.load()); };
    bpmDisplay.onLockedClick = [this] { roll.showHint ("Tempo follows your DAW - change it there", 4000); };

    // A feature that fills its hook later installs again: its control becomes usable then.
    for (auto [control, wired] : { std::pair<juce::Component*, bool> { &fullscreenButton, fullscreenButton.onClick != nullptr },
                                   { &mixerNavButton, mixerNavButton.onClick != nullptr },
                                   { &playlistNavButton, playlistNavButton.onClick != nullptr },
                                   { &outputModePill, outputModePill.onClick != nullptr } })
        control->setEnabled (wired);
}

HeaderScopeHooks makeHeaderScopeHooks (TonquillAudioProcessorEditor& editor)
{
    auto* e = &editor;
    HeaderScopeHooks h;
    h.soundingPitches = [e]
    {
        std::vector<double> pitches;
        for (const auto& s : e->roll.collectSoundingPitches())
            pitches.push_back (s.pitch);
        return pitches;
    };
    h.openVisualizer = [e]
    {
        // The action hook is looked up when the scope calls, so it may be filled after these hooks
        // were made; while it is empty only the repaint happens.
        if (e->headerActions.openVisualizer)
            e->headerActions.openVisualizer();
        e->roll.repaint();
    };
    h.anyVisualizerOpen = [e] { return e->headerActions.openVisualizerCount && e->headerActions.openVisualizerCount() > 0; };
    h.relayout = [e] { e->resized(); };
    h.openTuningSnap = [e]
    {
        e->roll.tuningSnapOpen = true;
        e->roll.repaint();
    };
    return h;
}

// ---- buttons -------------------------------------------------------------------------------

void TonquillAudioProcessorEditor::undoOrRedoFromHeader (bool redo)
{
    // The pattern shown, as the roll's own keys step it.
    auto& sequence = shownSequence();
    // A request that comes while a tool preview holds it back, or with no step left, is dropped
    // and not queued, so the sequence is left as it is.
    if (undoWaitsForToolPreview (roll, redo) || ! (redo ? sequence.canRedo() : sequence.canUndo()))
        return;
    if (redo)
        sequence.redo();
    else
        sequence.undo();
    roll.afterUndoRedo();
    roll.repaint();
}

void TonquillAudioProcessorEditor::toggleFollow()
{
    // The header knows only on and off: from 0 it goes to mode 1, and from another mode, say 3,
    // back to 0 and not on to the next.
    if (roll.uiFollow == 0)
    {
        roll.uiFollow = 1;
    }
    else
    {
        roll.uiFollow = 0;
        // Switching off also forgets the followed note, so its id does not linger until follow is
        // switched on again.
        roll.camera.followNoteId = -1;
    }
    const int mode = roll.uiFollow >= 1 && roll.uiFollow <= 3 ? roll.uiFollow : 0;
    followButton.setField (followButton.followMode, mode);
    followButton.repaint();
}

void TonquillAudioProcessorEditor::toggleRecordArm()
{
    auto& p = *processor;
    const bool wasArmed = p.recordingArmed.load();
    // Arming stops an audition preview first.
    if (! wasArmed && p.previewActive.load())
        p.stopPreview (-1);
    p.recordingArmed.exchange (! wasArmed);
    recordButton.armed = ! wasArmed;
    recordButton.repaint();
    // JUCE can give keyboard focus only to a component on screen, so a hidden roll is passed over.
    if (roll.isShowing())
        roll.grabKeyboardFocus();
}

void TonquillAudioProcessorEditor::toggleAudioOutput()
{
    const bool wasOn = processor->outputEnabled.load();
    processor->outputEnabled.exchange (! wasOn);
    soundButton.outputOn = ! wasOn;
    soundButton.repaint();
    roll.repaint();
}

// The button is wired to this only once showPlaylistView is filled, and the hook is called below
// without a test. Another caller has to check it first, as an empty std::function throws.
void TonquillAudioProcessorEditor::togglePlaylist()
{
    auto& settings = AppSettings::getInstance();
    settings.playlistOpen = ! settings.playlistOpen;
    settings.saveSettings();
    // The pattern list is tied to the main sequence before the view is told to show, so the view
    // finds that binding in place.
    processor->patternList.bindMainSequence (processor->mainSequence);
    headerActions.showPlaylistView (settings.playlistOpen);
    playlistNavButton.repaint();
    resized();
}

void TonquillAudioProcessorEditor::toggleLoopFromHeader()
{
    roll.toggleLoop();
    // The fields are read back from the roll and not assumed flipped, because toggleLoop decides
    // what the loop becomes.
    loopButton.setField (loopButton.loopOn, roll.isLoopOn());
    loopButton.setField (loopButton.canLoopSelection, roll.canLoopTimeSelection());
    loopButton.setTooltip (roll.getLoopTooltip());
    loopButton.repaint();
}

void TonquillAudioProcessorEditor::toggleMetronome()
{
    auto& on = processor->block.metronome.on;
    const bool now = ! on.load();
    on.exchange (now);
    metronomeButton.on = now;
    metronomeButton.repaint();
}

void TonquillAudioProcessorEditor::showMetronomePopup()
{
    auto& m = processor->block.metronome;
    MetronomeVolumePopup::MidiClick click;
    click.channel = m.midiChannel.load();
    click.note = m.midiNote.load();
    // The popup starts within 0..2 whatever is stored: 2.5 opens as 2.0, and the stored value
    // stays 2.5 until the popup reports a change.
    auto popup = std::make_unique<MetronomeVolumePopup> (juce::jlimit (0.0f, 2.0f, m.volume.load()), m.sound.load(), click);
    const float s = AppSettings::getInstance().getUiScale();
    popup->setSize (static_cast<int> (214.0f * s), static_cast<int> (148.0f * s));
    // The popup's callbacks hold the processor and not the editor, so a change goes straight to
    // the atomics; the processor has to outlive the popup.
    auto* p = processor;
    popup->onVolumeChange = [p] (float v) { p->block.metronome.volume.exchange (v); };
    popup->onModeChange = [p] (int sound) { p->block.metronome.sound.exchange (sound); };
    popup->onMidiClickChange = [p] (const MetronomeVolumePopup::MidiClick& c)
    {
        p->block.metronome.midiChannel.exchange (c.channel);
        p->block.metronome.midiNote.exchange (c.note);
    };
    // A component does not own the look and feel it is given, so the editor holds this one, made
    // at first use and shared by later popups.
    if (glassCallOutLookAndFeel == nullptr)
        glassCallOutLookAndFeel = std::make_unique<GlassCallOutLookAndFeel>();
    // The box takes over the popup and deletes itself once dismissed. With a parent given, the
    // target area is read in the parent's coordinates.
    auto& box = juce::CallOutBox::launchAsynchronously (std::move (popup), metronomeButton.getBounds(), this);
    if (&box.getLookAndFeel() != glassCallOutLookAndFeel.get())
        box.setLookAndFeel (glassCallOutLookAndFeel.get());
}

// ---- settings menu -------------------------------------------------------------------------

void TonquillAudioProcessorEditor::showSettingsMenu()
{
    auto items = settingsMenuItems (isStandalone(), fullscreen, headerActions.showMidiSettings != nullptr,
                                    headerActions.showAudioSettings != nullptr);
    if (isStandalone())
        items.push_back ({ settingsFullscreen, ticked (fullscreen, "Fullscreen  (F11)"), headerActions.toggleFullscreen != nullptr });
    showEditorMenu (items, settingsButton, [] (TonquillAudioProcessorEditor& e, int id) { e.handleSettingsMenuResult (id); });
}

void TonquillAudioProcessorEditor::handleSettingsMenuResult (int id)
{
    // Switches to the roll first and then raises the flag given as a pointer to member, so the
    // cases below differ mainly in the flag they name.
    const auto openInRoll = [this] (bool PianoRollEditor::* flag)
    {
        ensureRollView();
        roll.*flag = true;
        roll.repaint();
    };
    switch (id)
    {
        case settingsPreferences: openInRoll (&PianoRollEditor::preferencesOpen); break;
        case settingsRecording: openInRoll (&PianoRollEditor::mpeRecordOpen); break;
        case settingsDesign: openInRoll (&PianoRollEditor::designModalOpen); break;
        case settingsCamera: openInRoll (&PianoRollEditor::cameraModalOpen); break;
        case settingsShortcuts:
            // The sheet's leftovers are cleared before it opens: no search text, no key capture
            // under way, scrolled to the top, and with the key editor on.
            roll.shortcutSheet.searchText.clear();
            roll.shortcutSheet.keyEditorOpen = true;
            roll.shortcutSheet.captureActive = false;
            roll.shortcutScrollbar.offset = 0.0f;
            openInRoll (&PianoRollEditor::shortcutOverlayOpen);
            break;
        case settingsMidi:
            if (headerActions.showMidiSettings)
                headerActions.showMidiSettings (-1);
            break;
        case settingsAudio:
            if (headerActions.showAudioSettings)
                headerActions.showAudioSettings();
            break;
        case settingsFullscreen:
            if (headerActions.toggleFullscreen)
                headerActions.toggleFullscreen();
            break;
        // This also takes 0, the result of a menu dismissed without a choice.
        default: break;
    }
    settingsButton.repaint();
}

// ---- record menu ---------------------------------------------------------------------------

void TonquillAudioProcessorEditor::showRecordMenu()
{
    // getCCLanes copies the lanes under the sequence's mutex.
    auto lanes = std::make_shared<CCLaneList> (processor->mainSequence.getCCLanes());
    const auto items = recordMenuItems (processor->recordingArmed.load(), processor->recordExpression.load(), *lanes,
                                        roll.expr.ccLaneRecArmed);
    // The lane item ids are indices into this copy of the lanes, so the callback shares ownership
    // of it until the answer comes. Lanes added or removed while the menu is open cannot shift an
    // id onto another lane.
    showEditorMenu (items, recordButton, [lanes] (TonquillAudioProcessorEditor& e, int id)
    {
        if (id != 0)
            e.handleRecordMenuResult (id, *lanes);
    });
}

void TonquillAudioProcessorEditor::handleRecordMenuResult (int id, const CCLaneList& lanes)
{
    if (id == recordNotes)
    {
        const bool now = ! processor->recordingArmed.load();
        processor->recordingArmed.exchange (now);
        recordButton.armed = now;
        recordButton.repaint();
    }
    else if (id == recordExpressionCurves)
    {
        processor->recordExpression.store (! processor->recordExpression.load());
    }
    else if (id == recordSettings)
    {
        ensureRollView();
        roll.showMpeRecordModal();
    }
    else if (id >= kRecordLaneBase && id < kRecordLaneBase + static_cast<int> (lanes.size()))
    {
        // Id 102 picks lanes[2], but the flag is stored under that lane's own id, so it stays with
        // the lane if the order changes. operator[] adds a missing entry as false, which the flip
        // then turns on.
        auto& flag = roll.expr.ccLaneRecArmed[lanes[static_cast<size_t> (id - kRecordLaneBase)].id];
        flag = ! flag;
    }
    roll.repaint();
}

} // namespace tq
