#include "editor/core/TonquillAudioProcessorEditor.h"

#include "app/XErrorShield.h"
#include "editor/timer/StatusBarYield.h"
#include "editor/core/WindowScaleFit.h"
#include "app/FloatingWindowYield.h"
#include "pianoroll/commands/RollToolDialogSwitch.h"
#include "pianoroll/core/RollCanvasOwner.h"
#include "pianoroll/modals/settings/RollWindowScale.h"
#include "editor/core/EditorStartup.h"
#include "editor/files/EditorTemplates.h"
#include "editor/synths/MixerRoom.h"

#include "editor/files/AutosaveNames.h"
#include "editor/files/EditorSession.h"
#include "editor/files/UnkeptWork.h"

#include "app/AppSettings.h"
#include "app/UiScaleScreenLimit.h"
#include "app/UiStyle.h"
#include "app/WindowDisplays.h"
#include "editor/core/EditorDeferred.h"
#include "editor/core/EditorPageAndPattern.h"
#include "editor/core/EditorRules.h"
#include "editor/core/EditorSizing.h"
#include "editor/core/EditorViewExchange.h"
#include "editor/export/AudioExportState.h"
#include "editor/fx/FxMixerPanel.h"
#include "editor/fx/FxPluginLoader.h"
#include "editor/fx/FxSlotEditors.h"
#include "editor/hosted/HostedPluginEditor.h"
#include "editor/midi/MidiSettingsState.h"
#include "editor/midi/MpeCheckState.h"
#include "pianoroll/playlist/PlaylistView.h"
#include "platform/NativeWindows.h"
#include "processor/plugins/PluginWrapper.h"
#include "processor/core/TonquillAudioProcessor.h"

namespace tq
{

namespace
{

// Sets the editor's hover help text while the mouse is over one child.
class HoverHelp : public juce::MouseListener
{
public:
    HoverHelp (TonquillAudioProcessorEditor& e, juce::String t) : editor (e), text (std::move (t)) {}
    void mouseEnter (const juce::MouseEvent&) override { editor.hoverHelpText = text; }
    void mouseExit (const juce::MouseEvent&) override { editor.hoverHelpText.clear(); }

private:
    TonquillAudioProcessorEditor& editor;
    juce::String text;
};

// The same for a control whose help is its own tooltip (it can change, as the fullscreen
// button's does), or, for the tempo display, the zone under the mouse.
class TooltipHoverHelp : public juce::MouseListener
{
public:
    explicit TooltipHoverHelp (TonquillAudioProcessorEditor& e) : editor (e) {}
    void mouseEnter (const juce::MouseEvent& e) override { show (e); }
    void mouseMove (const juce::MouseEvent& e) override { show (e); }
    void mouseExit (const juce::MouseEvent&) override { editor.hoverHelpText.clear(); }

private:
    void show (const juce::MouseEvent& e)
    {
        auto* c = e.eventComponent;
        if (auto* bpm = dynamic_cast<BpmDisplay*> (c); bpm != nullptr && ! bpm->lockedToHost)
        {
            const int zone = tempoZoneAt (e.position.x, static_cast<float> (bpm->getWidth()), getUiScaleFactor());
            if (zone != 0)
            {
                editor.hoverHelpText = zone < 0 ? "Tempo down - click: 1 BPM slower (Shift: 0.1)"
                                                : "Tempo up - click: 1 BPM faster (Shift: 0.1)";
                return;
            }
        }
        if (auto* tip = dynamic_cast<juce::TooltipClient*> (c))
            editor.hoverHelpText = tip->getTooltip();
    }

    TonquillAudioProcessorEditor& editor;
};

ChordReadoutPacer& chordReadoutPacer()
{
    static ChordReadoutPacer pacer;
    return pacer;
}

} // namespace

std::function<juce::File()> TonquillAudioProcessorEditor::findDefaultTemplate;
std::function<void (TonquillAudioProcessorEditor&, const juce::File&)> TonquillAudioProcessorEditor::applyDefaultTemplate;

// The two sides of the view exchange for this editor.
struct TonquillAudioProcessorEditor::EditorSides
{
    explicit EditorSides (TonquillAudioProcessorEditor& e)
        : view (e.processor->copyViewState()),
          processorSide { view, *e.processor },
          editorSide { e.roll, e.roll.savedDesigns, e.roll.savedExprGradients, e.tabValue, e.isStandalone(),
                       AppSettings::getInstance().jiRootSource }
    {
    }

    SketchViewState view;
    ProcessorViewSide processorSide;
    EditorViewSide editorSide;
};

TonquillAudioProcessorEditor::TonquillAudioProcessorEditor (TonquillAudioProcessor& p)
    : juce::AudioProcessorEditor (p), processor (&p), roll (p.mainSequence)
{
    // Saved size and the first view values, then the size and limits before any child is added.
    setSize (std::max (1, p.editorW), std::max (1, p.editorH));
    restoreFirstViewValues();
    applyInitialSize();
    // A host may destroy its window, and ours inside it, before the editor: the framework's
    // questions about it then raise X errors that must not reach the host's handler.
    shieldFrameworkXConnection();

    synthTabButton.setLabel ("SYNTH");
    synthTabButton.onClick = [this] { setActiveTab (activeTab == Tab::PianoRoll ? Tab::Synth : Tab::PianoRoll); };
    addAndMakeVisible (synthTabButton);

    addHeaderControls();
    registerHoverHelp();

    // The roll, bound to the processor; the first editor of the processor claims the flag.
    firstEditor = ! p.firstEditorClaimed.exchange (true);
    addAndMakeVisible (roll);
    installWindowHelpers();
    installHostedPluginEditor();
    installMixerPanel();
    installPlaylistView();
    installFxEditors();
    synthTabButton.setLabel (tq::rollViewTabLabel (p.synthHost.isPluginLoaded(), p.synthHost.getPluginName(),
                                               static_cast<int> (p.getBuiltInKind())));
    bindRoll();
    roll.onExportMidi = [this] (int) { exportMidiFile(); };
    roll.inputHooks.buildMidiExportFile = [this] (const MidiExportRequest& r) { return buildRollExportFile (roll, r); };
    // The MIDI export's Song range: every clip of the playlist, not the pattern open in the roll.
    roll.inputHooks.arrangementNotes = [this] (NoteList& out) { return processor->getSongNotes (out); };
    setWantsKeyboardFocus (true);
    // The tick releases computer-keyboard notes held while the synth view shows.
    tickHooks.computerKeysHeld = [this] { return ! roll.computerKeyboard.heldNotes.empty(); };
    tickHooks.releaseComputerKeyboardNotes = [this] { roll.releaseComputerKeyboardNotes(); };
    tickHooks.learnCompletion = [this] { roll.completeControllerLearn(); };
    tickHooks.recordedNoteDrain = [this] { drainRecordedTakes(); };
    tickHooks.controllerTakes = [this] { commitControllerTakeIfEnded(); };
    // Sketch files: autosave on the tick, the roll's save and open requests, start-up files.
    juce::Random tagRandom;
    sketchFiles.editorTag = autosave::makeEditorTag (tagRandom);
    tickHooks.autosave = [this] { autosaveSketch(); };
    roll.onSaveSketch = [this] { saveSketch(); };
    processor->refreshPreviewFree = [this] { processor->setPreviewFree (previewFreeNotes (roll)); };
    roll.commandHooks.keepPreviewFreeNotes = [this] { processor->setPreviewFree (notesAsTheyStand (roll)); };
    roll.commandHooks.carryPreviewFreeNotes = [this] (const NoteSequence& s, std::int64_t revision)
    { processor->carryPreviewFree (s, revision); };
    roll.commandHooks.takePreviewFreeNotes = [this] (std::shared_ptr<PreviewFreeNotes> kept) { processor->setPreviewFree (std::move (kept)); };
    roll.onSaveSketchAs = [this] { saveSketchAs(); };
    roll.onOpenSketchFile = [this] (const juce::File& f) { openSketchFile (f); };
    onOpenQueuedSketch = [this] (const juce::File& f) { openQueuedSketch (f); };
    if (isStandalone())
        installStandaloneSession (*this);

    restoreRemainingViewValues();
    installServiceHooks();
    installWindowReportAndGamepad();
    installStartupHooks();
    installBuiltInPanels();
    installMappingPanels();
    installSynthViews();
    installOnlineServices();

    scheduleOneShots();
    ticker.start (33);
    openTimeMs = juce::Time::getMillisecondCounter();

    if (activeTab == Tab::Synth)
        setActiveTab (Tab::Synth);
    openProcessorPattern (*this);
    checkDefaultTemplate();
    installAudioExport();
    installMidiSettings();
    installVoiceInput();
    // What the jobs a deleted editor left (a print, a render) did: said in this window, and
    // their scan layers join the roll's.
    processor->setClosedEditorNewsShown ([this] (const juce::String& title, const juce::String& text) {
        roll.attachScanListeners();
        roll.syncActiveScanLayer();
        roll.showHeaderTip (title, text);
        roll.repaint();
    });
    // Header actions and menus; hooks of features built elsewhere are filled before this.
    installHeaderActions();
    enableWiredHeaderControls();
    // A sketch restored as its file holds it has nothing unsaved.
    markKeptWhenItsFileHoldsIt (*this);
    resized();
}

TonquillAudioProcessorEditor::~TonquillAudioProcessorEditor()
{
    processor->setClosedEditorNewsShown ({});
    shutdownAudioExport();  // the render thread is joined before anything it touches goes
    processor->refreshPreviewFree = nullptr;  // the roll's previews close with it
    roll.commandHooks.keepPreviewFreeNotes = nullptr;
    roll.commandHooks.carryPreviewFreeNotes = nullptr;
    roll.commandHooks.takePreviewFreeNotes = nullptr;
    processor->setPreviewFree (nullptr);
    shutdownVoiceInput();
    removeStandaloneSession (*this);
    processor->perfTraceEnabled.store (false);
    ticker.stop();
    releaseGamepad();
    copyViewStateToProcessor (true);
    roll.onTogglePlayback = nullptr;
    dockFloatingSynthContent();
    removeWindowHelpers();
    for (auto& l : hoverHelpListeners)
        for (auto* child : getChildren())
            child->removeMouseListener (l.get());
    removeAllChildren();
    releaseSharedUiIfLast();
}

bool TonquillAudioProcessorEditor::isStandalone() const
{
    return wrapperKindOf (*processor) == WrapperKind::standalone;
}

// ---- construction steps ----------------------------------------------------------------------

void TonquillAudioProcessorEditor::restoreFirstViewValues()
{
    EditorSides sides (*this);
    restoreViewValues (sides.processorSide, sides.editorSide, kRestoreFirst);
    const auto& s = AppSettings::getInstance();
    roll.timeSnapping = s.timeSnapping;
    roll.pitchSnapping = s.pitchSnapping;
    roll.updateKeyboardWidth();
}

void TonquillAudioProcessorEditor::restoreRemainingViewValues()
{
    EditorSides sides (*this);
    restoreViewValues (sides.processorSide, sides.editorSide, kRestoreRest);
    activeTab = tabValue == 1 ? Tab::Synth : Tab::PianoRoll;
    roll.loadThemeGridSettings();
    roll.resized();
}

void TonquillAudioProcessorEditor::applyInitialSize()
{
    const auto reference = isStandalone() ? primaryWindowDisplay() : windowDisplayForPoint (juce::Desktop::getMousePosition());
    std::optional<juce::Rectangle<int>> userArea;
    if (reference.has_value())
        userArea = reference->userArea;
    const auto limits = computeEditorSize (processor->editorW, processor->editorH, AppSettings::getInstance().getUiScale(),
                                           getDisplayUnion(), userArea);
    // A first start (no size saved yet) opens the standalone window at the size its scale gives
    // on the screen, as a scale chosen on a panel sizes it.
    const bool firstSize = isStandalone() && processor->editorW == kFirstEditorWidth && processor->editorH == kFirstEditorHeight;
    const int savedW = processor->editorW, savedH = processor->editorH;
    setResizable (true, true);
    setResizeLimits (limits.minWidth, limits.minHeight, limits.maxWidth, limits.maxHeight);
    setBounds (getX(), getY(), limits.width, limits.height);

    callAsyncIfAlive (*this, [limits, firstSize, savedW, savedH] (TonquillAudioProcessorEditor& e)
    {
        auto* top = e.getTopLevelComponent();
        const bool managed = (e.roll.commandHooks.isWindowManaged && e.roll.commandHooks.isWindowManaged())
                             || (e.roll.isFullscreen && e.roll.isFullscreen());
        const bool ownWindow = e.isStandalone() && top != &e && top->isOnDesktop() && (firstSize || ! managed);
        if (ownWindow)
        {
            // The first start's size for the scale, a later start's the size saved, both fitted
            // with the window's frame: a size the first start gave comes back the same.
            const auto fit = [firstSize, savedW, savedH] (TonquillAudioProcessorEditor& ed)
            {
                if (firstSize)
                    sizeWindowForUiScale (ed.roll);
                else
                    fitSavedWindowSize (ed.roll, savedW, savedH);
            };
            fit (e);
            // Once more where the window has come to lie with its frame, unless a scale was chosen since.
            e.oneShots.after (400, [&e, fit, choices = uiScaleChoices()]
            {
                if (uiScaleChoices() == choices)
                    fit (e);
            });
            return;
        }
        e.setBounds (e.getX(), e.getY(), limits.width, limits.height);
        const auto clampNow = [limits] (TonquillAudioProcessorEditor& ed)
        {
            int w = ed.getWidth(), h = ed.getHeight();
            if (clampSizeToDisplayArea (ed, w, h, limits.minWidth, limits.minHeight, 8))
                ed.setSize (w, h);
        };
        clampNow (e);
        // Once more where the window has come to lie, unless a scale chosen since has sized it.
        e.oneShots.after (400, [&e, clampNow, choices = uiScaleChoices()]
        {
            if (uiScaleChoices() == choices)
                clampNow (e);
        });
    });
}

void TonquillAudioProcessorEditor::addHeaderControls()
{
    auto& p = *processor;
    addAndMakeVisible (fileButton);
    undoButton.setTooltip ("Undo (Ctrl+Z)");
    redoButton.setTooltip ("Redo (Ctrl+Shift+Z)");
    addAndMakeVisible (undoButton);
    addAndMakeVisible (redoButton);
    addAndMakeVisible (settingsButton);
    if (isStandalone())
        addAndMakeVisible (fullscreenButton);
    fullscreenButton.isFullscreen = [this] { return fullscreen; };
    addAndMakeVisible (followButton);
    addAndMakeVisible (revealButton);
    installHeaderScope();
    recordButton.setTooltip (juce::String::fromUTF8 ("Arm MIDI recording \xe2\x80\x94 right-click for record options"));
    addAndMakeVisible (recordButton);
    // The mic button joins the header with its hooks (installVoiceInput).
    micButton.setTooltip ("Voice input on/off - right-click for voice settings");
    addAndMakeVisible (statusBar);

    playButton.onClick = [this]
    {
        if (roll.onTogglePlayback)
            roll.onTogglePlayback (roll.uiMarker);
        else
            processor->togglePlayback (roll.uiMarker);
    };
    addAndMakeVisible (playButton);
    addAndMakeVisible (loopButton);
    soundButton.outputOn = p.outputEnabled.load();
    addAndMakeVisible (soundButton);

    bpmDisplay.lockedToHost = bpmDisplay.highlightSetTempo = ! isStandalone();
    bpmDisplay.followedTempo = bpmDisplay.tempo = p.tempoBpm.load();
    if (bpmDisplay.lockedToHost)
        bpmDisplay.setTooltip ("Tempo - follows your DAW");
    addAndMakeVisible (bpmDisplay);

    auto& pill = outputModePill.values;
    pill.pitchWheelMode = p.midiOutputMode.load() == 1;
    pill.bendRange = pill.pitchWheelMode ? p.monoBendRange.load() : p.mpePitchBendRange.load();
    pill.globalWheelRange = p.block.mpeWheelEnabled.load() ? p.block.mpeManagerBendRange.load() : 0;
    pill.multiChannel = p.multiChannelOut.load();
    pill.firstChannel = p.multiChLo.load();
    pill.lastChannel = p.multiChHi.load();
    addAndMakeVisible (outputModePill);

    addAndMakeVisible (metronomeButton);
    addAndMakeVisible (mixerNavButton);
    addAndMakeVisible (playlistNavButton);
}

void TonquillAudioProcessorEditor::registerHoverHelp()
{
    const std::pair<juce::Component*, const char*> texts[] = {
        { &recordButton, "Record - capture MIDI input as you play" },
        { &micButton, "Mic - voice input on/off: sing or play into Tonquill and it writes notes. Right-click for voice settings" },
        { &loopButton, "Loop - click: loop on/off. Drag on the ruler to set the range, right-click the ruler for loop options" },
        { &followButton, "Follow playback - click: on/off. Right-click a note > Follow Note to set a camera path" },
        { &revealButton, "Reveal mode - highlights active notes during playback" },
        { &fileButton, "File menu - load, save, import, undo/redo" },
        { &undoButton, "Undo last action (Ctrl+Z)" },
        { &redoButton, "Redo last undone action (Ctrl+Shift+Z)" },
        { &synthTabButton, "Switch between Piano Roll and Synth view - right-click to unload" },
        { &playButton, "Play/Pause - toggle local playback from the playhead marker" },
        { &soundButton, "Mute/unmute audio output" },
        { &metronomeButton, "Metronome - toggle click track during playback. Right-click: sound (click / tone / MIDI note), volume" },
    };
    for (const auto& [child, text] : texts)
    {
        hoverHelpListeners.push_back (std::make_unique<HoverHelp> (*this, juce::String::fromUTF8 (text)));
        child->addMouseListener (hoverHelpListeners.back().get(), false);
    }
    // The other header controls say what their tooltips say (the editor shows no tooltips).
    for (auto* child : std::initializer_list<juce::Component*> { &bpmDisplay, &outputModePill, &playlistNavButton,
                                                                 &mixerNavButton, &settingsButton, &fullscreenButton })
    {
        hoverHelpListeners.push_back (std::make_unique<TooltipHoverHelp> (*this));
        child->addMouseListener (hoverHelpListeners.back().get(), false);
    }
}

void TonquillAudioProcessorEditor::bindRoll()
{
    auto& p = *processor;
    roll.scanLayers = &p.scanLayers;
    roll.processor = processor;
    roll.onOwnerRelayout = [this] { callAsyncIfAlive (*this, [] (TonquillAudioProcessorEditor& e) { e.resized(); }); };
}

void TonquillAudioProcessorEditor::scheduleOneShots()
{
    if (isStandalone())
        oneShots.after (400, [this]
        {
            auto& e = *this;
            // The standalone window's own options button.
            if (auto* top = e.getTopLevelComponent())
                for (auto* child : top->getChildren())
                    if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == "Options")
                    {
                        button->setVisible (false);
                        break;
                    }
        });
    if (! isStandalone())
        oneShots.after (4000, [this]
        {
            if (onWriteWindowReport)
                onWriteWindowReport();
        });
    oneShots.after (600, [this]
    {
        if (onOfferOutputModeOnboarding)
            onOfferOutputModeOnboarding();
    });
    const auto& s = AppSettings::getInstance();
    if (shouldScheduleBitwigHint (wrapperKindOf (*processor), isBitwigHost(), s.bitwigTipShown, s.clapNoteExpressions))
        oneShots.after (2500, [this]
        {
            if (onShowBitwigTip)
                onShowBitwigTip();
        });
}

void TonquillAudioProcessorEditor::checkDefaultTemplate()
{
    const bool checked = processor->templateChecked.exchange (true);
    if (checked)
        return;
    const bool hasNotes = processor->mainSequence.getNumNotes() > 0;  // under the sequence's lock
    const auto file = findDefaultTemplate ? findDefaultTemplate() : getTemplatesFolder().getChildFile (kDefaultTemplateName);
    if (! shouldApplyDefaultTemplate (false, processor->hasRestoredState.load(), hasNotes, file.existsAsFile()))
        return;
    if (applyDefaultTemplate)
        applyDefaultTemplate (*this, file);
    else
        applyTemplateFile (file, true);
}

// A header control whose action is not wired is disabled (and drawn dimmed) rather than inert.
void TonquillAudioProcessorEditor::enableWiredHeaderControls()
{
    const auto wired = [] (juce::Component& c, bool hasAction) { c.setEnabled (hasAction); };
    wired (fileButton, fileButton.onClick != nullptr);
    wired (undoButton, undoButton.onClick != nullptr);
    wired (redoButton, redoButton.onClick != nullptr);
    wired (settingsButton, settingsButton.onClick != nullptr);
    wired (fullscreenButton, fullscreenButton.onClick != nullptr);
    wired (mixerNavButton, mixerNavButton.onClick != nullptr);
    wired (playlistNavButton, playlistNavButton.onClick != nullptr);
    wired (followButton, followButton.onClick != nullptr);
    wired (revealButton, revealButton.onClick != nullptr);
    wired (recordButton, recordButton.onClick != nullptr || recordButton.onRightClick != nullptr);
    wired (micButton, micButton.onClick != nullptr || micButton.onRightClick != nullptr);
    wired (playButton, playButton.onClick != nullptr);
    wired (soundButton, soundButton.onClick != nullptr);
    wired (metronomeButton, metronomeButton.onClick != nullptr || metronomeButton.onRightClick != nullptr);
    wired (loopButton, loopButton.onClick != nullptr);
    wired (bpmDisplay, bpmDisplay.onTempoChanged != nullptr);
    wired (outputModePill, outputModePill.onClick != nullptr);
}

// ---- view state --------------------------------------------------------------------------------

void TonquillAudioProcessorEditor::copyViewStateToProcessor (bool closing)
{
    EditorSides sides (*this);
    tabValue = activeTab == Tab::Synth ? 1 : 0;
    copyBackViewValues (sides.editorSide, sides.processorSide, closing);
    processor->setViewState (sides.view);
}

// ---- tabs ----------------------------------------------------------------------------------

juce::String TonquillAudioProcessorEditor::rollViewTabLabel() const
{
    return tq::rollViewTabLabel (processor->synthHost.isPluginLoaded(), processor->synthHost.getPluginName(),
                                 static_cast<int> (processor->getBuiltInKind()));
}

void TonquillAudioProcessorEditor::openQuickStartNotice()
{
    notice.visible = true;
    notice.dontShowAgain = false;
    notice.shownByThisEditor = true;
    notice.fade = 0.3f;
    if (noticeOverlay == nullptr)
    {
        // Covers the editor and hands its mouse to the notice while the card shows.
        noticeOverlay = makeModalOverlay();
        addAndMakeVisible (*noticeOverlay);
    }
    noticeOverlay->setBounds (getLocalBounds());
    noticeOverlay->toFront (false);
}

void TonquillAudioProcessorEditor::setActiveTab (Tab tab)
{
    activeTab = tab;
    flushPendingToast();
    tabValue = tab == Tab::Synth ? 1 : 0;
    {
        auto view = processor->copyViewState();
        view.uiTab = tabValue;
        processor->setViewState (view);
    }

    if (tab == Tab::Synth)
    {
        if (shouldOpenQuickStart (processor->synthHost.isPluginLoaded(), static_cast<int> (processor->getBuiltInKind()),
                                  synthLoading, notice.shownByThisEditor, AppSettings::getInstance().showSynthQuickStart))
            openQuickStartNotice();
        roll.setVisible (false);
        synthTabButton.setLabel ("Piano Roll");
        showBuiltInInstrumentOnSynthPage();
    }
    else
    {
        // Notes still held on the computer keyboard are released.
        roll.releaseComputerKeyboardNotes();
        roll.setVisible (true);
        // The keys go back to the roll shown, whatever the synth view left holding them.
        if (roll.isShowing())
            roll.grabKeyboardFocus();
        synthTabButton.setLabel (rollViewTabLabel());
    }
    hostMixerPanel();
    // The automation side panel belongs to the synth view only.
    updateSidePanelVisibility();
    resized();
    repaint();
}

void TonquillAudioProcessorEditor::flushPendingToast()
{
    if (pendingToastTitle.isNotEmpty() && activeTab == Tab::PianoRoll)
        roll.setHeaderTip (roll.getLocalBounds().toFloat().withHeight (1.0f), pendingToastTitle, pendingToastText, {});
    if (activeTab == Tab::PianoRoll)
    {
        pendingToastTitle.clear();
        pendingToastText.clear();
    }
}

// ---- timer and status ------------------------------------------------------------------------

void TonquillAudioProcessorEditor::updateStatusBar()
{
    const auto& settings = AppSettings::getInstance();
    const int tab = static_cast<int> (activeTab);
    StatusInputs in;
    in.hoverHelp = hoverHelpText;
    in.activeTab = tab;
    in.showChordReadout = settings.showChordReadout;
    in.playing = processor->isHostPlaying() || processor->ownTransportPlaying.load();
    if (settings.showChordReadout && (tab == 0 || tab == 1))
        in.live = roll.describeLiveInput();

    const auto glyph = juce::String::charToString (StatusBar::kTwoLineGlyph);
    const auto choice = chooseStatus (in, chordReadoutPacer(), [this] { return roll.updateChordReadout(); });
    switch (choice.source)
    {
        case StatusSource::hoverHelp: statusBar.setMessage ({}, choice.text, {}); break;
        case StatusSource::liveInput:
        case StatusSource::chordReadout: statusBar.setMessage (glyph, choice.text, {}); break;
        case StatusSource::cleared: statusBar.clear(); break;
        case StatusSource::toolHint:
        {
            const juce::Image* icon = nullptr;
            statusBar.setMessage ({}, roll.updateStatusHint (icon), {});
            break;
        }
    }

    statusBar.hoverTarget = false;
    if (statusBar.isTwoLineMode() && ! statusBar.panelBounds.isEmpty() && isShowing())
        statusBar.hoverTarget = statusBar.panelBounds.contains (
            statusBar.getLocalPoint (nullptr, juce::Desktop::getMousePosition()).toFloat());
    statusBar.animate();

    // Where the bar goes and whether it shows are worked out first and set once: a bar set to
    // its area and then to its yielded part every tick would repaint what lies under it (the
    // roll's notes) at every tick.
    std::optional<juce::Rectangle<int>> area;
    if (statusArea.has_value())
    {
        if (const auto placed = placeStatusBar (*statusArea, roll.getPosition(), settings.getUiScale(), getWidth()))
        {
            area = placed->bounds;
            statusBar.centreX = placed->centringOffset;
        }
    }
    else
        area = layout.statusBar;
    const bool areaEmpty = statusArea.has_value() ? ! area.has_value() : layout.statusBar.isEmpty();
    const bool overlayOpen = routingDialog != nullptr || onboardingDialog != nullptr || guideDialog != nullptr
                             || exportSettingsOverlay != nullptr || exportProgressOverlay != nullptr;
    // The Quick Start panel and the shortcut sheet reach down to where the bar would lie.
    // The Tuning Snap modal's imports answer on the bar: a message just given shows over it.
    const bool hintDue = roll.tuningSnapOpen && roll.hintText.isNotEmpty() && roll.clock->millisecondCounter() < roll.hintExpiry;
    const bool rollCovered = (roll.isAnyModalOpen() && ! hintDue) || roll.helpStripOpen || roll.shortcutOverlayOpen;
    auto bounds = area.value_or (statusBar.getBounds());
    bool visible = isStatusBarVisible (settings.showStatusHints, rollCovered, overlayOpen, tab, areaEmpty);
    if (visible)
    {
        // The hint yields to the roll's controls: a dialog hides it, the mode pills cut it short.
        std::vector<juce::Rectangle<int>> dialogs, controls;
        for (auto* child : roll.getChildren())
            if (child == mixerRoom.get())
            {
                if (const auto mixer = mixerPanelShownInRoll(); ! mixer.isEmpty())
                    dialogs.push_back (mixer + roll.getPosition());  // (the room itself is empty)
            }
            else if (child->isVisible())
                dialogs.push_back (child->getBoundsInParent() + roll.getPosition());
        for (const auto& pill : roll.pills.rects)
            if (! pill.isEmpty())
                controls.push_back (pill.getSmallestIntegerContainer() + roll.getPosition());
        const float s = settings.getUiScale();
        const auto yielded = statusBarYielding (bounds, dialogs, controls, static_cast<int> (8.0f * s), static_cast<int> (100.0f * s));
        if (yielded.has_value())
            bounds = *yielded;
        else
            visible = false;
    }
    statusBar.setBounds (bounds);
    statusBar.setVisible (visible);
    // the roll keeps its bottom panels above the bar (kept while a modal hides the bar for a moment)
    const auto barInRoll = statusBar.getBounds() - roll.getPosition();
    if (statusBar.isVisible())
        setOwnerStatusBarArea (roll, barInRoll);
    else if (! settings.showStatusHints || areaEmpty || tab != 0)
        setOwnerStatusBarArea (roll, {});
}

void TonquillAudioProcessorEditor::setStatusArea (juce::Rectangle<int> area)
{
    statusArea = area;
    if (! placeStatusBarInArea())
        statusBar.setVisible (false);
}

bool TonquillAudioProcessorEditor::placeStatusBarInArea()
{
    const auto placed = statusArea.has_value()
                            ? placeStatusBar (*statusArea, roll.getPosition(), AppSettings::getInstance().getUiScale(), getWidth())
                            : std::nullopt;
    if (! placed.has_value())
        return false;
    statusBar.setBounds (placed->bounds);
    statusBar.centreX = placed->centringOffset;
    return true;
}

// ---- keys ------------------------------------------------------------------------------------

bool TonquillAudioProcessorEditor::handleSpace()
{
    const auto action = decideSpaceAction (! isStandalone(), roll.spaceBarDAW, processor->outputEnabled.load(),
                                           processor->isHostPlaying(), roll.playbackMode);
    const auto sendToHost = [this]
    {
        auto* peer = getPeer();
        if (peer == nullptr)
            return false;
        return platform::sendSpaceToOutermostWindow (reinterpret_cast<platform::NativeWindowHandle> (peer->getNativeHandle()));
    };
    switch (action)
    {
        case SpaceAction::sendToHost: sendToHost(); return true;
        case SpaceAction::outputDisabledBanner: roll.showOutputDisabledBanner(); return true;
        case SpaceAction::stoppedDawBanner: roll.showStoppedDawBanner(); return sendToHost();
        case SpaceAction::togglePlayback: playButton.onClick(); return true;
    }
    return false;
}

bool TonquillAudioProcessorEditor::keyPressed (const juce::KeyPress& key)
{
    // The performance trace: F10 switches it, "c" copies the report while it runs.
    if (key.getKeyCode() == juce::KeyPress::F10Key)
    {
        if (perf.on)
            stopPerfTrace();
        else
            startPerfTrace();
        processor->perfTraceEnabled.store (perf.on);
        repaint();
        return true;
    }
    if (perf.on && key.getTextCharacter() == 'c')
    {
        juce::SystemClipboard::copyTextToClipboard (buildPerfReport());
        roll.showHint ("Perf report copied to clipboard", 4000);
        return true;
    }
    // While the roll is shown the computer keyboard plays notes before Space.
    if (roll.isVisible() && roll.canvas.keyboardMidiActive && roll.handleComputerKeyboardKey (key))
        return true;
    if (key.getKeyCode() == juce::KeyPress::spaceKey)
        return handleSpace();
    // Escape from the mixer panel itself closes it.
    if (key == juce::KeyPress (juce::KeyPress::escapeKey) && mixerPanel != nullptr && mixerPanel->isVisible())
    {
        setMixerPanelOpen (false);
        return true;
    }
    return false;
}

void TonquillAudioProcessorEditor::focusGained (FocusChangeType)
{
    // In fullscreen the editor keeps it: Escape, which the roll would take, leaves fullscreen.
    if (hasKeyboardFocus (false) && roll.isShowing() && ! fullscreen)
        roll.grabKeyboardFocus();
}

bool TonquillAudioProcessorEditor::keyStateChanged (bool isKeyDown)
{
    if (roll.isVisible() && roll.canvas.keyboardMidiActive)
        return roll.keyStateChanged (isKeyDown);
    return false;
}

// ---- layout ----------------------------------------------------------------------------------

EditorLayoutInputs TonquillAudioProcessorEditor::makeLayoutInputs() const
{
    const auto& settings = AppSettings::getInstance();
    const float s = settings.getUiScale();
    EditorLayoutInputs in;
    in.width = getWidth();
    in.height = getHeight();
    auto& h = in.header;
    h.width = in.width;
    h.scale = s;
    h.fullscreenVisible = fullscreenButton.isVisible();
    h.scopeSetting = settings.headerScopeShown;
    h.brandFullWidth = headerFit.brandFullWidth;
    h.logoEnd = headerFit.logoEnd;
    const auto labelFont = makeSairaBoldFont (9.0f);
    in.playlistVisible = isPlaylistViewShown();
    in.bannerVisible = updateBanner != nullptr && updateBanner->isVisible();
    in.playlistPatterns = static_cast<int> (processor->patternList.patterns.size());
    const bool timeline = playbackSource == 1;
    h.longLabelIsTimeline = timeline;
    h.longLabelWidth = labelFont.getStringWidthFloat (timeline ? "PLAYING TIMELINE" : "PLAYING");
    h.shortLabelWidth = labelFont.getStringWidthFloat ("PLAYING");
    h.tempo = bpmDisplay.getEffectiveTempo();
    h.pillTextWidth = OutputModePill::measureText (outputPillText (outputModePill.values, false));
    h.compactPillTextWidth = OutputModePill::measureText (outputPillText (outputModePill.values, true));
    h.followOn = followButton.followMode != 0;
    h.revealOn = revealButton.revealOn;
    in.stripVisible = mappingStrip != nullptr && mappingStrip->getComponent().isVisible();
    in.sidePanelVisible = synthViews.sidePanel != nullptr && synthViews.sidePanel->getComponent().isVisible();
    in.sidePanelOpen = settings.automationPanelOpen;
    return in;
}

void TonquillAudioProcessorEditor::applyLayout (const EditorLayout& l)
{
    const auto place = [] (juce::Component& c, juce::Rectangle<int> r, bool visible)
    {
        c.setBounds (r);
        c.setVisible (visible);
    };
    const auto& fit = l.header.fit;
    if (fullscreenButton.getParentComponent() == this)
        fullscreenButton.setBounds (l.fullscreenButton);
    settingsButton.setBounds (l.settingsButton);
    synthTabButton.setBounds (l.synthTab);
    mixerNavButton.setBounds (l.mixerNav);
    playlistNavButton.setBounds (l.playlistNav);
    fileButton.setBounds (l.fileButton);
    place (undoButton, l.undoButton, fit.undoRedoShown);
    place (redoButton, l.redoButton, fit.undoRedoShown);
    outputModePill.setBounds (l.pill);
    outputModePill.compact = fit.compactPill;
    soundButton.setBounds (l.soundButton);
    playButton.setBounds (l.playButton);
    micButton.setBounds (l.micButton);
    recordButton.setBounds (l.recordButton);
    metronomeButton.setBounds (l.metronomeButton);
    loopButton.setBounds (l.loopButton);
    bpmDisplay.setBounds (l.tempo);
    place (followButton, l.followButton, l.followShown);
    place (revealButton, l.revealButton, l.revealShown);
    placeHeaderScope (l);
    if (playlistView != nullptr)
        playlistView->setBounds (l.playlist);
    if (updateBanner != nullptr && updateBanner->isVisible())
        updateBanner->setBounds (l.banner);
    roll.setBounds (l.roll);
    statusBar.setBounds (l.statusBar);
    statusBar.toFront (false);
}

void TonquillAudioProcessorEditor::resized()
{
    for (auto* overlay : { routingDialog.get(), exportSettingsOverlay.get(), exportProgressOverlay.get(),
                           whatsNewDialog.get(), sketchOpenDialog.get(), confirmDialog.get(), onboardingDialog.get(),
                           guideDialog.get() })
        if (overlay != nullptr)
            overlay->setBounds (getLocalBounds());

    if (shouldRememberEditorSize (activeTab == Tab::PianoRoll, getWidth(), getHeight(), fullscreen))
    {
        processor->editorW = getWidth();
        processor->editorH = getHeight();
    }

    const bool rescaled = fitUiScaleToWindow();
    layout = layoutEditor (makeLayoutInputs());
    const float brandFullWidth = headerFit.brandFullWidth, logoEnd = headerFit.logoEnd;
    headerFit = layout.header.fit;
    headerFit.brandFullWidth = brandFullWidth;
    headerFit.logoEnd = logoEnd;
    applyLayout (layout);
    roll.steadyModalArea = steadyRollArea (layout, makeLayoutInputs());
    // In the roll the mixer keeps its place in the editor as the roll moves; in the editor it moves
    // when the playlist row grew over its title bar.
    if (mixerPanel != nullptr
        && (mixerPanel->getParentComponent() == mixerRoom.get()
            || (! layout.playlist.isEmpty() && mixerPanelPlaceInEditor().y < layout.playlist.getBottom())))
        placeMixerPanelInEditor();
    placeHostedView();
    if (noticeOverlay != nullptr)
        noticeOverlay->setBounds (getLocalBounds());
    if (rescaled)
    {
        // The roll keeps its size when only the scale changed.
        roll.resized();
        repaint();
    }
}

bool TonquillAudioProcessorEditor::fitUiScaleToWindow()
{
    auto& settings = AppSettings::getInstance();
    if (! settings.pluginContext || getWidth() <= 0 || getHeight() <= 0)
        return false;
    // Worked out again for a new size or chosen scale and once the brand was measured, not for
    // each measure at the scale it led to (which could lead back).
    const juce::String key = juce::String (getWidth()) + "x" + juce::String (getHeight()) + "@"
                             + juce::String (settings.getChosenUiScalePercent()) + (headerFit.brandFullWidth > 0.0f ? "m" : "");
    static const juce::Identifier keyName ("tqWindowScaleKey");
    if (getProperties()[keyName].toString() == key)
        return false;
    getProperties().set (keyName, key);
    const int before = settings.getUiScalePercent();
    // The header's texts measured at each scale tried: the fonts follow the scale shown, so it is
    // set to the one tried while measuring. A scale above the chosen one is never shown.
    auto& limit = uiScaleWindowLimit();
    const int chosen = settings.getChosenUiScalePercent();
    const auto measureAt = [this, &limit, chosen] (float s)
    {
        const int percent = juce::roundToInt (s * 100.0f);
        const int held = limit;
        limit = percent;
        MeasuredHeader m;
        m.header = makeLayoutInputs().header;
        if (percent <= chosen && headerFit.brandFullWidth > 0.0f)
        {
            const auto brand = measureHeaderBrand (s);
            m.header.brandFullWidth = brand.brandFullWidth;
            m.header.logoEnd = brand.logoEnd;
        }
        if (percent > chosen)
            m.header = headerInputsAtScale (m.header, s);  // fonts go no higher than the chosen scale
        m.playbackLabelWidth = makeSairaSemiBoldFont (15.0f).getStringWidthFloat ("Playback:") + 8.0f;
        if (percent > chosen)
            m.playbackLabelWidth = (m.playbackLabelWidth - 8.0f) * s / (static_cast<float> (chosen) / 100.0f) + 8.0f;
        limit = held;
        return m;
    };
    limit = largestUiScaleForWindow (getWidth(), getHeight(), measureAt, roll.isPluginBuild());
    if (settings.getUiScalePercent() == before)
        return false;
    roll.updateHeaderLayout();
    return true;
}

void TonquillAudioProcessorEditor::setScaleFactor (float newScale)
{
    hostScaleCalls << juce::String (newScale, 3) << " ";
    juce::AudioProcessorEditor::setScaleFactor (newScale);
}

} // namespace tq
