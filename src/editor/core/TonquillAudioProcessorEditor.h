#pragma once

// The main editor window: the header bar over the piano roll (or the synth view), bound to the
// processor's main sequence. It builds its children in a fixed order, restores the view the
// processor kept from the last editor, lays itself out from its size and the UI scale, feeds the
// status line and hands the view back to the processor when it closes.
//
// Children that later features add (hosted synth editor, built-in instrument shell, mixer, side
// panel, mapping strip, playlist, header scope, update banner) take their place in the
// construction table of docs/editor-names.md; until they exist the layout and paint treat them
// as hidden.

#include "app/FileChoosers.h"
#include "app/XConfigureEcho.h"
#include "app/XEventDrain.h"
#include "editor/header/EditorBeatIndicator.h"
#include "editor/core/EditorDeferred.h"
#include "editor/header/EditorHeaderActions.h"
#include "editor/synths/EditorInstrumentTracking.h"
#include "editor/core/EditorLayout.h"
#include "editor/timer/EditorPerfTrace.h"
#include "editor/timer/EditorPlayhead.h"
#include "editor/timer/EditorTimerState.h"
#include "editor/core/EditorViewExchange.h"
#include "editor/seams/HostedView.h"
#include "instruments/InstrumentPanels.h"
#include "editor/seams/MpeCheck.h"
#include "video/VideoWindowFeed.h"
#include "editor/services/EditorServicesState.h"
#include "editor/core/EditorPaint.h"
#include "editor/timer/EditorStatusFeed.h"
#include "editor/synths/EditorSynthViews.h"
#include "editor/core/SmartZOrderListener.h"
#include "editor/files/SketchFileState.h"
#include "editor/timer/TakeDrainState.h"
#include "editor/header/HeaderScope.h"
#include "editor/header/HeaderControls.h"
#include "editor/voice/VoiceEditorState.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "voice/panel/VoicePanelHost.h"
#include "voice/takes/VoiceTake.h"
#include "processor/plugins/PluginWrapper.h"
#include "processor/state/SketchViewState.h"
#include "ui/RefreshTicker.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <optional>
#include <memory>
#include <vector>

namespace tq
{

class TonquillAudioProcessor;
class FloatingWindowYield;

class TonquillAudioProcessorEditor : public juce::AudioProcessorEditor,
                                     public VoicePanelHost,
                                     public VoiceTakeHost
{
public:
    enum class Tab
    {
        PianoRoll = 0,
        Synth = 1
    };

    using StatusBar = tq::StatusBar;
    using OutputModePill = tq::OutputModePill;

    explicit TonquillAudioProcessorEditor (TonquillAudioProcessor& processorToEdit);
    ~TonquillAudioProcessorEditor() override;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    bool keyStateChanged (bool isKeyDown) override;
    // The keyboard focus that lands on the editor itself (a dialog or chooser closed, the window
    // came back to the front) goes on to the roll while it shows: its shortcuts work at once.
    void focusGained (FocusChangeType cause) override;
    void resized() override;
    void setScaleFactor (float newScale) override;

    void setActiveTab (Tab tab);
    void flushPendingToast();
    Tab getActiveTab() const { return activeTab; }

    // One status feed step (the timer's status duty).
    void updateStatusBar();
    // The status area the roll reports (roll coordinates); until it reports one the bar keeps
    // the layout's place.
    void setStatusArea (juce::Rectangle<int> area);
    std::optional<juce::Rectangle<int>> statusArea;

    // The view values moved into the processor, as the destructor does (closing) or as the
    // timer does on every tick.
    void copyViewStateToProcessor (bool closing);

    // ---- members -------------------------------------------------------------------------

    TonquillAudioProcessor* const processor;
    Tab activeTab = Tab::PianoRoll;

    // X input left in Xlib's queue by a query of our timers reaches the components at once.
    juce::SharedResourcePointer<XEventDrain> xEventDrain;
    // A menu opened by a press stays open when the window manager answers the press with a
    // repeat of the window's place.
    juce::SharedResourcePointer<XConfigureEcho> xConfigureEcho;

    // Synth quick-start notice (its card is drawn by the synth views' feature).
    struct QuickStartNotice
    {
        bool visible = false;
        bool dontShowAgain = false;
        bool shownByThisEditor = false;
        float fade = 0.0f;
    } notice;
    std::unique_ptr<juce::Component> noticeOverlay;
    juce::String pendingToastTitle, pendingToastText;

    // Header controls, in construction order.
    SynthTabButton synthTabButton;
    FileButton fileButton;
    UndoRedoButton undoButton { false };
    UndoRedoButton redoButton { true };
    SettingsButton settingsButton;
    FullscreenButton fullscreenButton;
    MixerNavButton mixerNavButton;
    PlaylistNavButton playlistNavButton;
    FollowButton followButton;
    RevealButton revealButton;
    HeaderScope headerScope;
    RecordButton recordButton;
    MicButton micButton;
    PlayButton playButton;
    SoundButton soundButton;
    BpmDisplay bpmDisplay;
    MetronomeButton metronomeButton;
    LoopButton loopButton;
    OutputModePill outputModePill;
    StatusBar statusBar;
    PianoRollEditor roll;

    int currentPatternId = 1;
    int playbackSource = 0;  // 0 roll, 1 timeline

    // Help text of the header control under the mouse, and the listeners that set it.
    juce::String hoverHelpText;
    std::vector<std::unique_ptr<juce::MouseListener>> hoverHelpListeners;

    juce::uint32 openTimeMs = 0;
    juce::String hostScaleCalls;
    bool firstEditor = false;  // this editor claimed the processor's first-editor flag
    bool fullscreen = false;

    // The layout's results.
    HeaderFit headerFit;
    EditorLayout layout;

    // Paint's rectangles and the logo link.
    juce::Rectangle<float> calloutRect, calloutCloseRect, logoRect;
    bool logoCursor = false;
    std::unique_ptr<juce::Drawable> logo;
    LogoColours logoColours;
    juce::String statusLabelText;  // the status word and suffix paint drew
    juce::Colour statusLabelColour;

    // Overlay slots: full-window components owned by the editor (null while closed).
    std::unique_ptr<juce::Component> routingDialog, exportSettingsOverlay, exportProgressOverlay, whatsNewDialog,
        sketchOpenDialog, confirmDialog, onboardingDialog, guideDialog;

    // Hooks of features built elsewhere; an empty hook does nothing.
    std::function<void()> onOfferOutputModeOnboarding;  // 600 ms after opening
    std::function<void()> onWriteWindowReport;          // 4000 ms after opening, plug-in builds
    std::function<void()> onShowBitwigTip;              // 2500 ms after opening, CLAP in Bitwig
    // The default template: where it lies and how it is applied (quietly), installed once per
    // process by the template feature; the constructor calls them before any member hook is set.
    static std::function<juce::File()> findDefaultTemplate;
    static std::function<void (TonquillAudioProcessorEditor&, const juce::File&)> applyDefaultTemplate;
    // Whether a hosted synth is still loading (the synth picker sets it).
    bool synthLoading = false;

    bool isStandalone() const;

    // ---- window helpers (EditorWindowHelpers.cpp) ------------------------------------------
    using SmartZOrderListener = tq::SmartZOrderListener;
    // Registered on the editor and all its children; the hosted-editor feature sets its
    // hostedView getter.
    std::unique_ptr<SmartZOrderListener> smartZOrderListener;
    // Our floating windows stand below the editor's window while one of its dialogs is up.
    std::unique_ptr<FloatingWindowYield> floatingWindowYield;
    // One of the editor's dialogs or the roll's in-canvas modals is up.
    bool isOwnDialogUp() const;
    PianoRollEditor& getPianoRoll() { return roll; }
    // The built-in instrument's shell slot and its floating content, filled by the built-in
    // instrument panels; hideBuiltInSynthShell re-docks floating content and hides the shell.
    std::unique_ptr<juce::Component> builtInSynthShell;
    bool builtInSynthShown = false;
    std::function<bool()> isSynthContentFloating;
    std::function<void()> closeFloatingSynthContent;
    void hideBuiltInSynthShell();
    // ---- timer, playhead, view exchange, instrument tracking, beat display, performance trace
    // (EditorTimer.cpp, EditorPlayheadFollow.cpp, EditorExchangeTick.cpp,
    // EditorInstrumentTracking.cpp, EditorBeatIndicator.cpp, EditorPerfTraceSteps.cpp)

    // One tick (what the ticker runs on the window's refreshes, or on its own timer without
    // them), and the tick rate it runs at.
    void runTick();
    int getTickPeriodMs() const { return ticker.getPeriodMs(); }
    bool tickFollowsRefresh() const { return ticker.followsRefresh(); }
    void stopTicking() { ticker.stop(); }
    // Kind 0 synth, 1 sampler, 2 SoundFont player; unloadHosted also drops the hosted instrument.
    void selectBuiltInInstrument (int kind, bool unloadHosted);
    void updateBeatIndicator();
    void startPerfTrace();
    void stopPerfTrace();
    void appendPerfTraceLine();
    juce::String buildPerfReport() const;
    PerfFigures collectPerfFigures() const;
    // Steps of the tick with more than a few lines.
    void checkHostWindowFit();
    void trackHostedInstrument();
    void exchangeViewState();
    void followPlayhead();
    void updatePlayheadStrips();
    void updateHostCursorStrip();
    void onDisplayRefresh();
    void feedVideoWindow (bool running, double position);
    void updateLiveNoteStrip();
    void updatePopupMenuColours();
    void updateHeaderButtons();
    void feedTempoDisplay();
    void pollSpaceLock();
    void runWhatsNewDecision();
    // Whether the start's What's New is still to open (it may be waiting for its time).
    bool whatsNewStillToOpen();
    WhatsNewInputs whatsNewInputs (juce::uint32 sinceOpenMs);
    void chooseTickRate();
    void paintPerfOverlay (juce::Graphics& g);
    bool isMouseHeldOverRoll() const;

    RollClock* clock = &RollClock::system();
    // Whether the host keeps a view's opening size as its window's smallest (lowerHostSizeFloor).
    std::function<bool()> hostKeepsOpeningSize = [] { return isArdourHost(); };
    EditorTimerState timerState;
    EditorTickHooks tickHooks;
    PlayheadFollowState playheadState;
    std::unique_ptr<juce::VBlankAttachment> vblankAttachment;
    SnappingWatch snappingWatch;
    LaneRoutingWatch laneRoutingWatch;
    BeatIndicatorState beatIndicator;
    InstrumentTrackingState tracking;
    PerfTraceState perf;
    HostedView* hostedView = nullptr;
    BuiltInInstrumentShell* builtInShell = nullptr;
    ParamMappingStripView* mappingStrip = nullptr;
    VideoWindowFeed* videoWindow = nullptr;
    VideoFeedState videoFeedState;
    // Hooks of features built elsewhere that the tick's steps call.
    std::function<void (int patternId, double key)> onRestorePatternAfterLoad;  // pattern, playlist, video settings
    std::function<void()> onFullscreenAfterLoad;
    std::function<void()> onFullscreenUpkeep;
    std::function<void()> onSyncNavigationPanels;
    std::function<LaneOutputSource()> laneOutputs;       // the roll's lane output map
    std::function<bool()> loopDragActive;                // a loop drag of the roll is in progress
    std::function<void()> onUpdateLfoGeneratorPreview;
    std::function<void()> onRefreshMtsEspStatus;
    std::function<void()> onUpdateMixerPanelPlacement;
    std::function<double()> standaloneOutputLatencyMs;   // 0 without an open device
    std::function<void (const juce::File&)> onOpenQueuedSketch;   // a start-up file (".tq")
    std::function<std::optional<double>()> playingClipBeat;      // the playlist's clip under the playhead

    // ---- built-in instrument panels (EditorBuiltInPanels.cpp) --------------------------------
    // Makes the shell with the synth, sampler and SoundFont panels on the processor's engines and
    // fills builtInSynthShell / builtInShell; placeBuiltInShell shows it over the work area while
    // the synth page shows a built-in instrument.
    void installBuiltInPanels();
    void placeBuiltInShell();
    // ---- mapping strip and automation side panel (EditorMappingPanels.cpp) ------------------
    // Makes both, sets mappingStrip and synthViews.sidePanel and fills the tick's strip step;
    // placeMappingPanels gives them their layout rectangles.
    void installMappingPanels();
    void placeMappingPanels();
    std::unique_ptr<juce::Component> ownedMappingStrip, ownedSidePanel;
    // ---- header scope (EditorHeaderScope.cpp) ------------------------------------------------
    void installHeaderScope();
    // Layout step: the label width, bounds and visibility; showing starts the capture and the
    // scope's timer, hiding stops them (the capture stays on while a Visualizer needs it).
    void placeHeaderScope (const EditorLayout& l);
    // Paint step while the scope is shown: it draws the status word in the given colour.
    void giveStatusLabelToScope (const juce::String& text, juce::Colour colour);
    // ---- plug-in scan paths menu (EditorScanPaths.cpp) -------------------------------------
    // Item ids: 100 add a folder, 200 + index remove that custom path, 301..303 display mode.
    juce::PopupMenu buildPluginScanPathsMenu() const;
    // Shows the menu at the anchor (the synth browser's settings button; null: at the mouse).
    void showPluginScanPaths (juce::Component* anchor);
    void onScanPathsMenuResult (int result);
    void onScanPathChosen (const juce::File& chosen);
    // Filled by the hosted-editor feature: the browser's deep-scan question, and reopening a
    // loaded synth's editor after a display-mode change. Empty: nothing happens.
    std::function<void()> confirmDeepScan;
    std::function<void()> reopenHostedEditor;
    std::unique_ptr<tq::ScaledFileChooser> scanPathChooser;

    // ---- MPE advice and the notice overlay (EditorMpeAdvice.cpp) ---------------------------
    // Works out the loaded synth's MPE advice text and rating, hands them with the synth's name
    // to the mapping strip and keeps the text in hostedSynthGuideText (what the load completion,
    // the synth tab and the rating badge ask for).
    void updateMpeCompatibilityAdvice();
    juce::String hostedSynthGuideText;
    // The quick-start notice's controls (filled by the synth views' feature): whether a point
    // in editor coordinates lies on one, and a click while the notice is up. Empty: no control.
    std::function<bool (int x, int y)> hitTestMpeNoticeControls;
    std::function<void (int x, int y)> handleMpeNoticeClick;
    // The overlay that routes the mouse to the notice while it is up.
    std::unique_ptr<juce::Component> makeModalOverlay();
    // ---- hosted synth view and synth loading (EditorSynthLoad.cpp) ---------------------------
    // The synth view (owned; hostedView points at it) and its wiring; built by the constructor.
    std::unique_ptr<class HostedPluginEditor> hostedPluginEditor;
    void installHostedPluginEditor();
    // The synth menu: 50..52 built-in instruments, 1 browse, 100 + index a detected synth,
    // 3 scan, 2 unload. Built anew for every showing.
    juce::PopupMenu buildSynthMenu();
    void showSynthMenu();
    void onSynthMenuResult (int itemId);
    // The "Select a VST3 plugin" chooser (bundles are folders) and its result.
    void browseForVst3();
    void onVst3FileChosen (const juce::File& chosen);
    enum class SynthLoadSource { detectedSynth, chooser, browser };
    // Shows the loading screen and starts loading the plug-in file; the result arrives through a
    // posted message (onSynthLoadFinished) while this editor exists.
    void startSynthLoad (const juce::String& path, SynthLoadSource source);
    void onSynthLoadFinished (bool success, const juce::String& error, SynthLoadSource source);
    // Makes a freshly loaded plug-in the instrument and docks (or floats) its editor; a failed
    // load docks the still-loaded previous plug-in again and shows the error.
    void attachHostedPluginEditor (bool success, const juce::String& error);
    // Grows the window for a docked plug-in editor of w x h.
    void growWindowForHostedEditor (int w, int h);
    // Hide and restore the hosted synth's editor around a modal file dialog.
    void hideHostedSynthForModal();
    void restoreHostedSynthAfterModal();
    std::shared_ptr<tq::ScaledFileChooser> vst3Chooser;
    std::function<void()> onShowMpeAdvice;  // the synth's MPE advice and rating, after a load
    std::function<void()> onShowSynthHelp, onCheckMpe, onRatingBadge;
    // Fills the loading screen's name from a path: after the last backslash, before the last dot.
    static juce::String pluginDisplayName (const juce::String& path);
    void placeHostedView();  // the view's bounds and visibility from the layout and tab
    // ---- synth views, docking, instrument switches, automation lanes and guides, roll hooks and
    // the quick-start card (EditorSynthViews.cpp, EditorDocking.cpp, EditorSynthSwitch.cpp,
    // EditorAutomationHooks.cpp, EditorRollHooks.cpp, EditorQuickStartCard.cpp)
    void installSynthViews();
    // Floats the built-in instrument's selected panel in its own window; docks it back (also the
    // window's close and the host's "RE-DOCK"). closeFloatingSynthContent calls the second.
    void openDetachedSynthWindow();
    void dockFloatingSynthContent();
    // Shows the side panel while the synth view shows a hosted synth; then the placement.
    void updateSidePanelVisibility();
    // Lends the strip's four mapping controls to the side panel (shown) or the mixer panel.
    void updateMixerPanelPlacement();
    // The output-mode question while no mode was chosen and no state restored.
    void offerOutputModeOnboarding();
    static void setOutputMode (juce::Component::SafePointer<TonquillAudioProcessorEditor> editor, int mode);
    void backToSynthBrowser();
    void detachOrRedockSynth();
    // 900 x 700, host-resizable between 600 x 400 and 2000 x 1200 unless a host constrainer rules.
    void restoreEditorSize();
    void onHostedDetachedChanged (bool detached);
    void fitWindowToHostedEditor();
    // Hands the attached shell, strip or side panel the editor's hooks.
    void connectBuiltInShell();
    void connectMappingStrip();
    void connectSidePanel();
    BuiltInShellHooks makeBuiltInShellHooks();
    void useBuiltInSynth();
    void showBuiltInInstrumentOnSynthPage();
    void askSwitchSynth();
    void onSwitchSynthAnswered (bool confirmed);
    void onHostedSynthCrashed (const juce::String& pluginName);
    // Opens (creating it once) the controller lane of mappable slot 0..127.
    void openParameterLane (int slot, const juce::String& suggestedName);
    // The one guide dialog (guideDialog); the floating synth window hides while it shows.
    void showGuideDialog (const juce::String& title, const juce::String& text);
    void showAutomationGuide();
    void requestMpeGuide();
    float learnGlow() const;
    void onMappingRatingChanged (int rating);
    void installRollHooks();
    void togglePlaybackFromBeat (double beat);
    QuickStartCardGeometry getQuickStartCardGeometry() const;
    bool hitTestQuickStartCard (int x, int y) const;
    void clickQuickStartCard (int x, int y);
    void dismissQuickStartCard();
    void paintQuickStartCard (juce::Graphics& g);
    SynthViewsState synthViews;
    // ---- playlist view (EditorPlaylist.cpp) ---------------------------------------------------
    // Built by the constructor, shown above the roll while "playlistOpen" is set. Song mode is
    // playbackSource 1; the timer's playlist step decides the processor's mode, applies the
    // pattern switch and moves the view's song position.
    std::unique_ptr<class PlaylistView> playlistView;
    std::int64_t playlistRevisionSum = -1;
    void installPlaylistView();
    bool isPlaylistViewShown() const;
    // The pattern's position in the song: the first clip of it in each track gives clip start
    // minus pattern offset, a later track overriding an earlier one; 0 without clips.
    double patternSongOffset (int patternId) const;
    void stepPlaylistSongMode (bool running, double position);
    // ---- mixer panel (EditorMixerPanel.cpp) -------------------------------------------------
    // Built by the constructor; shown while "mixerPanelOpen" is set. toggleMixerPanel is the
    // mixer button's action; placeMixerPanelInEditor sizes it and puts it at its saved place.
    // hostMixerPanel puts it in the roll while the roll shows (beside the roll's tool dialogs,
    // which a later one then covers), else in the editor; its place in the editor is
    // mixerPanelPlaceInEditor. In the roll it lies in mixerRoom, below the roll's tool row.
    std::unique_ptr<class FxMixerPanel> mixerPanel;
    std::unique_ptr<class MixerRoom> mixerRoom;
    // The mixer's part that shows, in the roll's coordinates (empty while hidden or elsewhere).
    juce::Rectangle<int> mixerPanelShownInRoll() const;
    void installMixerPanel();
    void hostMixerPanel();
    void placeMixerPanelInEditor();
    juce::Point<int> mixerPanelPlaceInEditor() const;
    void toggleMixerPanel();

    // ---- effect and generator editors, pickers and loading (src/editor/fx) ----------------
    // What the mixer panel calls: fxLoader->openEffectPicker (slot), openGeneratorPicker();
    // fxEditors->openSlotEditor (slot), openGeneratorEditor(), swapSlotEditors (a, b); the
    // loader's status goes to the panel's status line.
    // Declared after the synth view, so the frames it holds go first.
    std::unique_ptr<class FxSlotEditors> fxEditors;
    std::unique_ptr<class FxPluginLoader> fxLoader;
    void installFxEditors();
    void connectMixerPanelToFxEditors();  // the panel's hooks -> fxLoader / fxEditors

    // ---- recorded takes (EditorTakeDrain.cpp, EditorControllerTake.cpp) -------------------
    // Timer item 50: the runaway and start reports, then at most 48 finished notes cleaned up
    // and written into the sketch; returns how many were drained.
    int drainRecordedTakes();
    // Timer item 51: controller values written live into their lanes, the end of the take (then
    // its commit) and a pending lane assignment.
    void commitControllerTakeIfEnded();
    // Replaces the stretch the controller take covered in every lane it touched by a reduced
    // copy, keeping the lane's points before and after it; clears the take.
    void commitCcTake();
    TakeDrainState takeDrain;
    // ---- audio export: options, offline render, result (src/editor/export) ------------------
    // "Export Audio": refuses while a render runs or without an instrument, else the options.
    void exportAudioFile();
    // Starts an offline render on its own thread (forScan: the Scan Audio render); the second
    // flag has no effect.
    void startAudioExportRender (bool forScan, bool unusedFlag);
    // The render's result on the message thread: live audio back, then the outcome.
    void finishAudioExport (bool ok, const juce::File& file, double totalSeconds, const juce::String& description,
                            bool outputWasEnabled, bool forScan, double startBeat, double bpm, const juce::String& label,
                            bool normalizeFailed = false);
    // "Save Audio As"'s chosen file: the extension fix, a question before replacing a file the
    // user did not name, then the copy.
    void onSaveRenderedAudioChosen (const juce::File& rendered, const juce::String& extension, const juce::File& chosen);
    void installAudioExport();
    // The destructor's first step: cancels and joins a running render, gives live audio back;
    // in a plug-in the render goes on with a keeper the processor holds (`ClosedEditorRender`).
    void shutdownAudioExport();
    // A kept render taken back: running, its progress and Cancel shown; ended, its card.
    void takeBackRender (std::unique_ptr<class ClosedEditorRender> kept);
    std::function<void (const struct RenderJobResult&)> landRenderHere();
    void showRenderProgress (bool forScan);
    // What a finished render tells: the silent warning, cancel, failure, scan layer or card.
    void showAudioExportOutcome (const RenderJobResult& r);
    std::unique_ptr<struct AudioExportState> audioExport;
    // ---- MIDI export command (EditorMidiExport.cpp) ----------------------------------------
    // Opens the save chooser; the chosen file goes to onExportMidiChosen.
    void exportMidiFile();
    // The chooser's result: remembers the folder, fixes the extension to ".mid", asks before
    // replacing an existing file, then writes it (finishMidiExport). Nothing for an empty result.
    void onExportMidiChosen (const juce::File& chosen);
    // Builds the export and copies it to `target`; the failure box on any failure.
    bool finishMidiExport (const juce::File& target);
    // The save-side chooser shared by the export commands; a new command replaces it.
    std::unique_ptr<tq::ScaledFileChooser> saveChooser;
    // Shows a warning box (title, text); empty: an asynchronous message box.
    std::function<void (const juce::String&, const juce::String&)> showWarningBox;

    // ---- sketch files (EditorSketchSave.cpp, EditorSketchOpen.cpp, EditorAutosave.cpp,
    // EditorScanAudio.cpp) ---------------------------------------------------------------------
    // What runs once the sketch was written (Save first on the cards that replace the sketch).
    using AfterSave = std::function<void (TonquillAudioProcessorEditor&)>;
    void saveSketch (AfterSave then = {});
    void saveSketchAs (AfterSave then = {});
    // Save As's completion: remembers the folder, fixes the extension to ".tq", asks before
    // replacing another file that the fix-up lands on, then writes and adopts the file.
    void onSaveSketchAsChosen (const juce::File& chosen, AfterSave then = {});
    // Writes the current state inside a revision of kind `reason`; the failure box unless quiet.
    // `failure`, when given, receives why the write failed (empty when the system gave no reason).
    bool writeSketchFile (const juce::File& target, bool quiet, const juce::String& reason,
                          juce::String* failure = nullptr);
    void openSketch();
    // Reads the file and asks what to take from it (a folder or missing file: nothing).
    void openSketchFile (const juce::File& file);
    void openQueuedSketch (const juce::File& file);  // a start's argument: also says why a folder is no sketch
    void onOpenSketchAnswered (int choice, bool add, bool keepLook, const juce::MemoryBlock& bytes,
                               const juce::File& file);
    void chooseMidiFileToMerge();
    void chooseMidiFileToImport();
    void onMergeSketchChosen (const juce::File& chosen);
    void onImportSketchChosen (const juce::File& chosen);
    // Called on every tick; writes a stamped copy when an interval passed with changes. A copy
    // that cannot be written is said once in the roll's banner, and tried again each interval.
    void autosaveSketch();
    // Keeps why `folder` took no autosave and says it (tellAutosaveFailure).
    void noteAutosaveFailure (const juce::File& folder, const juce::String& writerReason);
    // Says in the roll's banner why autosaves fail, once until one is written again.
    void tellAutosaveFailure();
    void showScanAudioDialog();
    void onScanAudioFileChosen (const juce::File& chosen);
    // Kind 2 the selection, 1 the loop, else the whole track: start and end beats.
    std::pair<double, double> getRenderRange (int kind);
    // The notes a render of that kind plays, those the MIDI export of the same range holds:
    // the arrangement for the whole track when the playlist is not trivial (the "Song" range),
    // else the roll's. `source` names them: "Song", the roll's pattern when the sketch has
    // several, else empty.
    NoteList getRenderNotes (int kind, juce::String* source = nullptr);
    // Launches a chooser into `slot` (replacing the one held); `handler` gets the result while
    // the editor exists. sketchHooks.launchChooser stands in for the system's chooser. A save
    // chooser asks before a file is replaced unless `chooserAsks` is off (the handler asks then).
    void launchSketchChooser (std::unique_ptr<tq::ScaledFileChooser>& slot, const juce::String& title, const juce::File& start,
                              const juce::String& patterns, bool saving,
                              std::function<void (TonquillAudioProcessorEditor&, const juce::File&)> handler,
                              bool chooserAsks = true);
    // Asks before replacing `target` when it exists (naming the file a link leads to), then runs
    // `write`.
    void confirmReplaceThen (const juce::File& target, std::function<void()> write);
    // A box with the warning or information icon (showWarningBox / sketchHooks.showInfoBox in tests).
    void showFailureBox (const juce::String& title, const juce::String& text);
    void showInfoBox (const juce::String& title, const juce::String& text);
    std::unique_ptr<tq::ScaledFileChooser> openChooser;
    std::unique_ptr<juce::Component> houseModal;  // the one HouseModal shown
    SketchFileState sketchFiles;
    SketchFileHooks sketchHooks;

    // ---- templates, overlay image, start-up hooks, synth unload and the MPE check's hidden copy
    // (EditorTemplates.cpp, EditorStartup.cpp, EditorSynthMenuHandlers.cpp, EditorHiddenCopy.cpp)
    void chooseTemplateToSave();
    void chooseTemplateToOpen();
    void onSaveTemplateChosen (const juce::File& chosen);
    void onOpenTemplateChosen (const juce::File& chosen);
    // Applies the template over the current notes, cues and lanes; false (nothing changed) when
    // the file is no template. Quiet: no header tip.
    bool applyTemplateFile (const juce::File& file, bool quiet);
    std::unique_ptr<tq::ScaledFileChooser> openTemplateChooser, saveTemplateChooser;
    void onOverlayImageChosen (const juce::File& chosen);
    void installStartupHooks();  // templates, the Bitwig hint, the synth tab's right click
    void showBitwigBendHint();
    // Destroys the floating window, clears the hosted editor, unloads the plug-in.
    void takeDownHostedSynth();
    juce::PopupMenu buildUnloadSynthMenu() const;
    void showUnloadSynthMenu();
    void onUnloadSynthMenuResult (int id);
    // The completion of a load by path: posts one message, from any thread.
    std::function<void (bool, const juce::String&)> makeSynthLoadCompletion (SynthLoadSource source);
    // After a scan-folder change: the deep-scan question and the synth view repainted.
    void askForDeepScan();
    // ~/.vst3 when it is a folder, else /usr/lib/vst3.
    static juce::File scanFolderChooserStart (const juce::File& home);
    // Set while the MPE check runs (cleared by its result or its load failure); the check's
    // outcome goes to evaluateMpeCheck (result, synth name), filled by the MPE check feature.
    bool mpeCheckRunning = false;
    std::function<void (const MpeCheckResult&, const juce::String&)> evaluateMpeCheck;

    // ---- header actions, File menu, New Workspace, export callbacks (EditorHeaderActions.cpp,
    // EditorFileMenu.cpp, EditorWorkspaceReset.cpp, EditorExportCallbacks.cpp) --------------
    void installHeaderActions();
    // Shows an editor menu under the target; onResult gets every result (0: dismissed) while
    // the editor exists.
    void showEditorMenu (const RollMenuItems& items, juce::Component& target, std::function<void (TonquillAudioProcessorEditor&, int)> onResult);
    void undoOrRedoFromHeader (bool redo);
    void toggleFollow();
    void toggleRecordArm();
    void toggleAudioOutput();
    void togglePlaylist();
    void toggleLoopFromHeader();
    void toggleMetronome();
    void showMetronomePopup();
    void showSettingsMenu();
    void handleSettingsMenuResult (int id);
    void showRecordMenu();
    void handleRecordMenuResult (int id, const CCLaneList& lanes);
    void ensureRollView();
    FileMenuFacts collectFileMenuFacts() const;
    void showFileMenu();
    void handleFileMenuResult (int id);
    void resetWorkspace();
    void onExportSettingsFinished (bool confirmed);
    void saveRenderedAudioAs (const juce::File& rendered, bool flac);
    void closeExportResult();
    HeaderActionHooks headerActions;
    HeaderActionState headerState;
    std::unique_ptr<GlassCallOutLookAndFeel> glassCallOutLookAndFeel;
    // ---- MIDI settings, port handling and the synth MPE check (src/editor/midi) -------------
    // Wires the header's MIDI settings action, the synth view's "Check MPE" and evaluateMpeCheck.
    void installMidiSettings();
    // Opens the "MIDI Settings" window on a tab (negative: the one shown last).
    void showMidiSettings (int tab);
    class RoutingDialog* getRoutingDialog() const;  // the open window, or null
    // The port lists and live fields of the open window (nothing while it is closed).
    void refreshMidiPorts();
    void openMidiInputPort (const juce::String& name, bool enable);
    // A failed switch keeps the port that was open.
    void openMidiOutputPort (const juce::String& name);
    void onPassthroughToggled (bool on);
    void copyMidiOutputSettings();
    void applyPerNoteBends (bool on);
    void closeMidiSettings();
    std::unique_ptr<struct MidiSettingsState> midiSettings;
    // The check of the hosted synth on a hidden copy; the report goes to the overlay.
    void startMpeCheck();
    void showMpeCheckDialog();
    void showMpeCheckReport (const MpeCheckResult& result, const juce::String& name);
    void onMpeCheckButton (int index, const juce::StringArray& buttons, int synthRange);
    void useMpePitchWheel();
    void closeMpeCheckDialog();
    std::unique_ptr<struct MpeCheckState> mpeCheck;
    // ---- window report and game controller (EditorWindowReport.cpp) -------------------------
    // Fills headerActions.buildWindowReport; in the standalone with "gamepadEnabled" on, starts
    // the game controller and hands its input to the roll.
    void installWindowReportAndGamepad();
    // Clears the controller's input hook and stops it, when this editor installed it.
    void releaseGamepad();
    bool gamepadInstalled = false;
    // ---- window and editing services (src/editor/services) ----------------------------------
    // Standalone only: the borderless fullscreen over the window's display (`fullscreen`).
    void toggleFullscreen();
    static juce::Rectangle<int> getAllDisplaysArea();
    static int getMaxEditorWidth();
    static int getMaxEditorHeight();
    void showWhatsNew (bool flag);
    static WhatsNewMaker makeWhatsNewDialog;
    void selectPatternForEditing (int patternId, double offset);
    // The notes of the pattern the roll shows: where imports land and what the header's undo
    // and redo step.
    NoteSequence& shownSequence() const;
    // The id of the pattern the roll shows (0 when no pattern holds its notes), and the notes
    // of a pattern a take holds (those shown when the id names none).
    int shownPatternId() const;
    NoteSequence& sequenceOfPattern (int patternId) const;
    // The pattern a recording or voice take under way lands in; 0 when none runs.
    int heldTakePatternId() const;
    void setMixerPanelOpen (bool open);
    void syncNavigationPanels();
    // The sketch stretched from one tempo to another (one undo step that also restores the
    // cues and loop end); stretchToTempo stretches from the current tempo and sets the new one.
    void stretchMidiToTempo (double from, double to, bool setTempo);
    void stretchToTempo (double newBpm);
    void importVideo (bool choose);
    void onVideoFileChosen (const juce::File& file);
    void closeVideo (bool forget);
    VideoSessionState buildVideoSettings() const;
    void refreshVideoWindowSettings();
    VideoWindow::HostCallbacks makeVideoHooks();
    juce::StringArray buildDiagnosticReport() const;
    // window-report.txt (installed as onWriteWindowReport): the report from
    // headerActions.buildWindowReport and the two host notes; false (nothing written) without one.
    bool writeWindowReportFile();
    // Standalone audio devices: the holder's device manager, or none.
    bool standaloneHasAudioInput() override;
    void showAudioSettings() override;
    class DeviceStateSaver;
    std::unique_ptr<juce::ChangeListener> deviceStateSaver;  // a DeviceStateSaver
    void installDeviceStateSaver();
    void installServiceHooks();  // constructor step 23
    EditorServicesState services;
    // The news and update notice: the store's hooks and the update banner (hidden until an
    // update check finds a newer version; built last among the children).
    void installOnlineServices();
    std::unique_ptr<juce::Component> updateBanner;  // an UpdateBanner

    // ---- voice input: mic button, switches, the settings window, what the voice panel asks,
    // the timer's voice and input steps, route lists and printing (src/editor/voice) ---------
    void installVoiceInput();   // constructor step 26
    void shutdownVoiceInput();  // destructor: the window and the recorder's consumer go first
    void setVoiceInputOn (bool on, bool openPanel) override;
    void syncMicButton();
    void setVoiceRecordArmed (bool armed) override;
    bool isVoiceRecordArmed() override { return voice.panelState.recordOn; }
    void stopVoicePreviewNote() override;
    // Opens the "Voice / Input Settings" window or brings it to the front.
    void showVoiceSettingsDialog();
    class VoiceSettingsComponent* getVoicePanel() const;  // the open window's panel, or null
    void recreateVoicePanel() override;
    bool isVoiceBusSenderAlive();
    // Route order and spacing texts in the processor (the sketch's "slots" and "spacing").
    void storeVoiceRouteLists() override;
    void loadVoiceRouteLists();
    void setVoiceRouteOrder (const juce::String& text);
    juce::String joinVoiceRouteOrder() const;
    int getVoiceRouteCc (int route);
    void applyTempoToVoiceTiming (double bpm) override;
    TrackPointMapper makeVoiceRouteMapper (int controller) override;
    void printVoiceToLanes (const std::vector<TrackPoint>& frames) override;  // a take's lanes
    void printVoiceToLanes (NoteSequence& target, const std::vector<TrackPoint>& frames);
    // Prints the panel's audio file at the playhead; the frames arrive in printFromFile.
    void printNotesFromVoiceFile() override;
    VoiceFilePlayer* getVoiceFilePlayer() override { return voice.filePlayer.get(); }
    // kitFrames: the file analysed as the trigger pads hear it, whose hits print too (none: no pads).
    int printFromFile (std::shared_ptr<std::vector<PitchTracker::Frame>> frames,
                       std::shared_ptr<std::vector<PitchTracker::Frame>> kitFrames = nullptr);
    // A PRINT still analysing goes on with the processor when the host deletes this editor.
    void keepFilePrintGoing();
    // Timer items 12, 13, 15, 16 and 49.
    void runVoiceFeedbackAndTakes();
    void runPluginVoiceTakes();
    void settleMidiInputs();
    void runVoiceTrackerUpkeep();
    void runOnceASecondTrace();
    void pollRecordingModalInputs();
    // VoicePanelHost.
    InputRecorder& getInputRecorder() override;
    VoiceTracker& getVoiceTracker() override;
    VoiceCalibration& getVoiceCalibration() override;
    VoicePanelState& getVoicePanelState() override;
    double getHostSampleRate() const override;
    int getHostBlockSize() const override;
    int getVoiceBusIndex() const override;
    VoiceInputFeed getVoiceInputFeed() const override;
    bool isStandaloneProgram() const override;
    bool isVoiceTrackerActive() const override;
    void setVoiceTrackerActive (bool active) override;
    void setVoiceFileTracking (bool on) override;
    void showHeaderTip (const juce::String& title, const juce::String& text) override;
    juce::String getBusRoutingHint (int busIndex) const override;
    void postTimedUiEvent (const juce::MidiMessage& m) override;
    bool isVoiceTraceOn() const override { return roll.voiceTraceVisible; }
    void setVoiceTraceOn (bool on) override;
    bool isVoicePolishPassOn() const override;
    void setVoicePolishPassOn (bool on) override;
    void repaintRoll() override { roll.repaint(); }
    // VoiceTakeHost (the rest is shared with VoicePanelHost).
    NoteSequence& getTakeSequence() override;
    void holdTakeTarget() override;
    bool isVoiceInputOn() const override { return voice.voiceInputOn; }
    double getProcessorTempo() const override;
    BeatRange getLoopRange() const override;
    VoicePrintSettings getVoicePrintSettings() const override { return voice.print; }
    bool addScanLayerFromFile (const juce::File& file, double startBeat, double tempo, const juce::String& name) override;
    bool canAddScanLayers() const override;
    juce::AudioDeviceManager* getStandaloneDeviceManager() override { return VoicePanelHost::getStandaloneDeviceManager(); }
    TonquillAudioProcessor* getVoiceProcessor() override { return processor; }
    double getPitchBendRange() const override;
    void setFilePlaying (bool on) override { if (voice.filePlayer != nullptr) voice.filePlayer->setFilePlaying (on); }
    void clearRecordArm() override;
    void resetVoiceTrace (int laneKind) override { roll.resetVoiceTrace (laneKind); }
    int getSelectedExpressionLaneKind() const override;
    void processExtraFrame (const PitchTracker::Frame& frame, double sampleRate) override;
    VoiceEditorState voice;
    std::unique_ptr<VoiceTake> voiceTake;
    std::unique_ptr<juce::DocumentWindow> voiceSettingsWindow;  // a VoiceSettingsWindow

private:
    void installVoiceTimerSteps();
    void installVoiceFrameConsumer (std::function<double()> rate);
    void clearVoiceFrameConsumer();
    // Starts or stops the recorder's analysis and the tracker that reads it.
    void runVoiceTracker (bool run);
    void startVoiceTrackerTake (double rate);
    MidiPortSystem& midiPorts();
    double voicePlayPosition() const;

private:
    bool isRecordingRunning() const;
    void takeRecordPassSnapshot (NoteSequence& sequence);
    void reportRecordingCounters();
    NoteSequence& recordTargetSequence() const;
    void captureControllerValues();
    void endControllerTakeIfDone();
    void assignPendingLaneLearn();

    void installWindowHelpers();
    void removeWindowHelpers();
    // Called last in the destructor, with the children gone: the last editor releases the shared
    // look-and-feel and the pointer tracking.
    void releaseSharedUiIfLast();

    void restoreFirstViewValues();
    void restoreRemainingViewValues();
    void applyInitialSize();
    void addHeaderControls();
    void enableWiredHeaderControls();
    void registerHoverHelp();
    void bindRoll();
    void scheduleOneShots();
    void checkDefaultTemplate();
    bool handleSpace();
    void openQuickStartNotice();
    juce::String rollViewTabLabel() const;
    EditorLayoutInputs makeLayoutInputs() const;
    void applyLayout (const EditorLayout& l);
    // In a host's window: the scale that the window's size holds (true when it changed).
    bool fitUiScaleToWindow();
    // Places the bar by the reported status area; false when there is none or it is empty.
    bool placeStatusBarInArea();

    struct EditorSides;
    int tabValue = 0;
    RefreshTicker ticker { *this, [this] { runTick(); } };
    // Declared last: pending one-shot calls go first when the editor is destroyed.
    OwnedDelayedCalls oneShots;  // activeTab as the view exchange table holds it
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TonquillAudioProcessorEditor)
};

} // namespace tq
