#pragma once

// The user's preferences: one process-wide object and one JSON file, "settings.json", in the
// per-user application folder. The object starts from built-in defaults, reads the file over
// them key by key on first use, and every setter rewrites the whole file at once. Nothing is
// cached and nothing is saved at exit.
//
// The object has no lock: the message thread reads and writes it. The few readers on other
// threads copy what they need (getCustomScanPathsCopy for the plug-in scan worker,
// getRecordOffsetMsShared for the processor's prepare step).

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

namespace tq
{

using Argb = std::uint32_t;

class ToolRegistry;

class AppSettings
{
public:
    // Built-in defaults only; the file is the one of getSettingsFile(), the key bindings go
    // to getToolRegistry().
    AppSettings();

    // Built-in defaults only, bound to the given file and registry (tests, tools).
    AppSettings (const juce::File& settingsFile, ToolRegistry& registry);

    AppSettings (const AppSettings&) = delete;
    AppSettings& operator= (const AppSettings&) = delete;

    // The process-wide object, built on first use (openForFirstUse); thread-safe construction.
    static AppSettings& getInstance();

    // What first use does after construction: read the file, make a session id when there is
    // none yet and save.
    void openForFirstUse();

    // Reads the settings file over the current members.
    void loadSettings();

    // Rewrites the whole settings file from the members through a temporary file that then
    // replaces it. Returns false when the file could not be written (callers ignore it).
    bool saveSettings();

    const juce::File& getFile() const noexcept { return settingsFile; }
    ToolRegistry& getRegistry() const noexcept { return *registry; }

    // ---- UI scale -------------------------------------------------------------------------

    int getUiScalePercent() const;  // 75..200
    // The scale the settings ask for, before the standalone's screen or the plug-in window holds
    // it back; 75..200.
    int getChosenUiScalePercent() const;
    float getUiScale() const;       // 0.75..2.0
    // The preferences panel's setter: clamps to 75..200 and stores "uiScalePlugin" in a
    // plug-in, else "uiScale" and "uiScaleChosen"; then saves.
    void setUiScalePercent (int percent);

    // ---- plain setters: apply the key's read rule, store and save ------------------------

    void set (bool AppSettings::*member, bool value);
    void set (int AppSettings::*member, int value);
    void set (float AppSettings::*member, float value);
    void set (double AppSettings::*member, double value);
    void set (juce::String AppSettings::*member, const juce::String& value);

    // Slider-driven values: stored at every step, saved only when asked (end of a drag).
    void setNoteShadingDepth (float value, bool save);
    void setCameraFollowSmoothing (float value, bool save);
    void setBrushSimplify (float value, bool save);
    void setRecordSimplifyStrength (float value, bool save);
    void setRecordSimplifyStrengthExpr (float value, bool save);
    void setCameraShakeAmount (float value, bool save);

    void setBrushColour (Argb colour);
    void setGridOpacity (const juce::String& themeName, float value);
    void setGridTone (const juce::String& themeName, float value);
    void setStampAuditionKey (const juce::String& text);
    void markMidiInputsChosen();
    void setAssignWidthSource (int value);
    void setCustomScanPaths (const juce::StringArray& folders);
    juce::StringArray getCustomScanPathsCopy() const;

    // "recordOffsetMs" as last loaded or saved, safe to read from any thread (the processor's
    // prepare step).
    int getRecordOffsetMsShared() const noexcept { return recordOffsetShared.load(); }

    // ---- remembered folders ---------------------------------------------------------------

    // lastBrowseDirectory when it names an existing folder, else the documents folder.
    juce::File getBrowseStartFolder() const;
    // lastSketchDirectory when it names an existing folder, else the default sketch folder
    // (documents, "Tonquill", "Sketches"; created when missing), else the documents folder.
    juce::File getSketchesStartFolder() const;
    // Remember the folder (a file or a missing path gives its parent) and save.
    void setLastSketchDirectory (const juce::File& fileOrFolder);
    void setLastBrowseDirectory (const juce::File& fileOrFolder);

    // ---- keys of the file, in the writer's order ------------------------------------------

    // extra folders searched by the plug-in scan (guarded for the scan worker's copy)
    juce::StringArray customScanPaths;
    // identifiers of news items already seen
    juce::StringArray seenNewsIds;
    // marker of the last "What's New" content the user has seen
    juce::String lastSeenWhatsNewVersion;
    // show new items on startup
    bool showWhatsNewOnStartup = true;
    // default folder for MIDI files
    juce::String defaultMidiDirectory;
    // random identifier of this installation; sent as "session_id" by the optional usage ping ...
    juce::String sessionId;
    // show the quick-start guide when the editor opens
    bool showQuickStartOnOpen = true;
    // right mouse button on notes: 0 menu (right-drag erases); 1 quick delete (a tap removes the ...
    int rightClickMode = 0;
    // whether the view follows notes moved with Shift or Ctrl + Up/Down: 0 never, 1 only when a ...
    int transposeFollow = 1;
    // pitch labels in cents (true) or in semitones (false)
    bool pitchLabelsCents = true;
    // the header scope is shown
    bool headerScopeShown = true;
    // record of the MPE tips already shown
    juce::String mpeTipsShown;
    // time span of the header scope while unlocked (scrolling), in milliseconds; its menu offers ...
    int headerScopeRangeMs = 60;
    // header scope gain: 0 automatic, else the factor (its menu offers 1, 2 and 4)
    int headerScopeGain = 0;
    // header scope drawing: 0 line, 1 filled
    int headerScopeStyle = 0;
    // header scope coloured by volume
    bool headerScopeVolumeColour = false;
    // header scope locked to a note (false: scrolling)
    bool headerScopeLock = true;
    // note the locked scope follows: 0 lowest, 1 highest, 2 last played
    int headerScopeLockNote = 0;
    // cycles shown while locked; 0 automatic
    int headerScopeCycles = 0;
    // right mouse button on pitch points: 1 quick delete (a tap removes the point, holding opens ...
    int rightClickPointsMode = 1;
    // pitch points shown and editable (the roll's "Points" pill)
    bool showPitchPoints = true;
    // status hints on the bottom line
    bool showStatusHints = true;
    // when the playhead hits a note, its name pops up and drifts away
    bool noteStrikeAnim = false;
    // the callout of the output-mode pill was dismissed
    bool pillCalloutDismissed = false;
    // the stamp (chords and patterns) panel is collapsed
    bool stampPanelCollapsed = false;
    // open tab of the preferences panel
    int prefsTab2 = 0;
    // UI scale of the standalone program, percent
    int uiScale = 100;
    // the user chose the UI scale
    bool uiScaleChosen = false;
    // UI scale of the plug-in builds, percent
    int uiScalePlugin = -1;
    // the notice that opens with the Synth tab is shown; its do-not-show-again choice clears it
    bool showSynthQuickStart = true;
    // show the mode onboarding
    bool showModeOnboarding = true;
    // keyboard column drawn as white and black piano keys
    bool realisticPianoKeys = true;
    // note shading: 0 "Crisp", 1 "Edges", 2 "Outline", 3 "Soft"
    int noteShading = 0;
    // shading of MPE (bent) notes: 0 "Bevel", 1 "Crisp", 2 "Soft"
    int bentNoteShading = 0;
    // shading depth (shown as a percentage)
    float noteShadingDepth = 1.0f;
    // shading of bar groups in the grid
    bool barGroupShading = false;
    // CLAP build: per-note bends sent as CLAP note expressions (experimental)
    bool clapNoteExpressions = false;
    // file name of the custom playhead picture, kept in the application folder's "Playhead" ...
    juce::String playheadImageFile;
    // size of the playhead picture, pixels
    float playheadImageSize = 28.0f;
    // horizontal point of the picture where the playhead line meets it, as a fraction
    float playheadImageAnchorX = 0.5f;
    // vertical point, as a fraction
    float playheadImageAnchorY = 0.0f;
    // fill the picture's shape with the playhead colour
    bool playheadImageTint = true;
    // scan layers drawn over the notes
    bool scanOverlayOnTop = false;
    // notes found in scan layers shown as ghost notes
    bool scanGhostNotes = false;
    // timed autosave on
    bool autosaveEnabled = true;
    // autosave interval, minutes
    int autosaveIntervalMin = 2;
    // autosaves kept per sketch
    int autosaveKeep = 10;
    // autosaves written next to the sketch instead of the "Autosaves" folder
    bool autosaveNextToSketch = false;
    // one bit per section of the scan panel, toggled by its header
    int scanPanelSections2 = 33;
    // open tab of the scan panel
    int scanPanelTab = 1;
    // source of the just-intonation root, used when the processor's own value is unset (negative)
    int jiRootSource = 0;
    // the view may scroll before bar 1 by up to a quarter of the visible beats
    bool viewBeforeBarOne = true;
    // time snapping
    bool timeSnapping = true;
    // snapping of scan-layer anchors
    bool scanAnchorSnap = true;
    // pitch snapping
    bool pitchSnapping = true;
    // brightness of the tint on in-scale rows; 0 off
    float scaleWashBrightness = 1.0f;
    // pitch-bend range of the recording input, semitones
    int pitchBendRange = 48;
    // record timing offset in milliseconds; positive values shift recorded notes later
    int recordOffsetMs = 0;
    // lead-in in beats: playback started from the roll begins this much earlier, not before 0
    double followOffset = 0.0;
    // trackpad scroll speed
    float trackpadScrollSpeed = 4.0f;
    // mouse wheel speed
    float mouseWheelSpeed = 1.0f;
    // Ctrl + middle-drag zoom speed
    float middleDragZoomSpeed = 1.0f;
    // the timeline grows and shrinks when notes are placed or deleted
    bool autoExpandTimeline = false;
    // ghost notes hidden while the transport plays
    bool hideGhostsDuringPlayback = false;
    // a dashed line stays where playback stopped
    bool showStopLine2 = false;
    // a dashed line marks where the last playback started
    bool showStartLine = false;
    // chord and key readout while notes play or keys are held
    bool showChordReadout = true;
    // a deleted note lifts, flashes and fades out
    bool deleteAnimation = true;
    // the rail above a selected note from which an LFO is pulled up
    bool showLfoGenesis = true;
    // density of the automatic grid: 0 sparse, 1 normal, 2 dense
    int autoGridDensity = 1;
    // the automation side panel is open
    bool automationPanelOpen = false;
    // a game controller may move a crosshair and place notes
    bool gamepadEnabled = false;
    // Ctrl+T opens Free Transform on the selection
    bool freeTransformShortcut = true;
    // holding the erase key erases every note the cursor passes, without a click
    bool holdEraseHover = false;
    // key that, held with the Stamp tool, auditions the chord
    juce::String stampAuditionKey;
    // the "to Warp" hint at the selection was dismissed
    bool warpHintDismissed = false;
    // the one-time hint about per-note bends in Bitwig Studio was shown
    bool bitwigTipShown = false;
    // Free Transform snaps in time
    bool freeTransformSnapX2 = true;
    // Free Transform snaps in pitch
    bool freeTransformSnapY2 = true;
    // the Shift-scaling hint of Free Transform was dismissed
    bool shiftScaleHintDismissed2 = false;
    // voices of the quick detune rail
    int quickDetuneVoices = 3;
    // the navigation mini-map strip is shown
    bool navBarVisible = true;
    // spread of the quick detune rail
    double quickDetuneSpread = 0.5;
    // recording capture "High sample" (denser events, simplification bypassed) instead of "Standard"
    bool mpeHighSampleRecording = false;
    // take simplification: 0 musical, 1 geometric, 2 off
    int recordSimplifyMode = 0;
    // pitch detail kept by the simplification
    float recordSimplifyStrength = 1.0f;
    // the same for the pressure, slide and pan lanes
    float recordSimplifyStrengthExpr = 0.75f;
    // performed vibrato is replaced by editable LFOs
    bool recordCaptureLFOs = true;
    // the user has chosen MIDI inputs once; set, never cleared
    bool midiInputsChosen = false;
    // take clean-up keeps detunes off the semitone grid instead of snapping them to the nearest ...
    bool preserveFineTuning = false;
    // extra polish pass on voice takes
    bool voicePolishPass = true;
    // marker that the recording defaults are current
    bool recordDefaultsV2 = false;
    // the FX mixer panel is open
    bool mixerPanelOpen = true;
    // the pattern playlist is open
    bool playlistOpen = false;
    // height of the playlist, pixels
    int playlistHeight = 150;
    // a hosted synth's editor opens in its own window
    bool synthOpensDetached = true;
    // position of the mixer panel; -1 the default place
    int mixerPanelX = -1;
    // the same, vertical
    int mixerPanelY = -1;
    // bars covered by the key analysis
    int keyAnalysisBars = 4;
    // follow smoothness of the roll's camera
    float cameraFollowSmoothing = 0.5f;
    // adds the follow-note entry to the roll's right-click menu
    bool cameraRightClickFollow = true;
    // simplification of brush strokes
    float brushSimplify = 0.3f;
    // four beats of click before a recorded take
    bool recordCountIn = true;
    // notes drawn during playback sound at once (off: they stay silent until the playhead reaches ...
    bool auditionWhilePlaying = true;
    // sound of the ruler
    bool rulerSound = true;
    // brush strokes start on the grid
    bool brushSnapStart2 = false;
    // brush colour; 0 none
    Argb brushColour = 0;
    // width of the keyboard column in pixels; 0 automatic
    int pianoKeyUserWidth = 0;
    // the space bar toggles playback while the synth window has focus
    bool synthSpaceLock = false;
    // grid opacity of the current theme
    float gridOpacity = 0.65f;
    // MIDI export format: -1 automatic, 0 "Notes only", 1 "Note steps", 2 "Bend lane", 3 "MPE", 4 ...
    int exportMidiFormat = -1;
    // pitch-bend range written into exported MIDI, semitones
    int exportBendRange = 48;
    // export includes pressure (aftertouch)
    bool exportIncludePressure = true;
    // export includes slide (CC74)
    bool exportIncludeSlide = true;
    // export includes pan (CC10)
    bool exportIncludePan = true;
    // export writes one track per channel
    bool exportOneTrackPerChannel = false;
    // part of the sketch the MIDI export covers: 0 "All", 1 "Loop", 2 "Selection", 3 "Song"
    int exportMidiRange = 0;
    // display of hosted plug-in editors: 0 "Auto", 1 "Embedded", 2 "Native Window"
    int pluginHostingMode = 0;
    // the quick bar is collapsed
    bool quickBarCollapsed = false;
    // computer-keyboard layout of the keyboard MIDI: 0 "QWERTY", 1 "AZERTY", 2 "QWERTZ"
    int keyboardLayout = 0;
    // compatibility software renderer instead of the hardware renderer
    bool useSoftwareRenderer = false;
    // version of the file's layout; the current version is 1
    int settingsSchemaVersion = 0;
    // the detached synth window stays on top
    bool detachedSynthOnTop = true;
    // the optional usage ping may be sent
    bool usageTelemetryEnabled = false;
    // addresses of the news and update notice; empty: nothing is fetched or sent. An empty or
    // missing key keeps the build's value (OnlineDefaults.h).
    juce::String releaseNotesAddress, newsAddress, updateCheckAddress, usagePingAddress, downloadPageAddress;
    // the name of the official download site in the update banner's hint
    juce::String downloadSiteName;
    // the maker's own domains (comma separated) and the online service's storage domain
    juce::String makerDomains, storageDomain;
    // start folder of file choosers
    juce::String lastBrowseDirectory;
    // last folder of sketch files
    juce::String lastSketchDirectory;

    // recently used brush colours, most recent first; at most 6, never 0
    std::vector<Argb> brushRecentColours;
    // grid opacity (0..1) and grid tone (-1..1) per theme name
    std::map<juce::String, float> themeGridOpacity;
    std::map<juce::String, float> themeGridTone;
    // the user's overrides of the MPE rating of known synths, 0 or 1
    std::map<juce::String, int> synthTierOverrides;

    // ---- in memory only, never in the file -----------------------------------------------

    bool pluginContext = false;  // a plug-in build runs
    int uiScaleFit = 100;        // largest scale at which the plug-in editor fits the display
    int uiScaleDefault = 100;    // scale a plug-in uses before the user chose one
    bool recordRawAndSimplified = false;  // reset at every load
    float cameraShake = 0.0f;             // 0..1, reset at every load
    int assignWidthSource = 0;            // 0..3, mirrored from the sketch, reset at every load
    bool settingsFileMissing = false;     // the file did not exist at load
    // preferences toggles of the piano roll kept only while the program runs
    bool runtimeFlagA = false;
    bool runtimeFlagB = false;
    bool runtimeFlagC = true;
    juce::String folderOverride;          // never set: choosers start from their own default

    // Setters of the run-time-only values; they still rewrite the file.
    void setRuntimeFlagA (bool value);
    void setRuntimeFlagB (bool value);
    void setRuntimeFlagC (bool value);
    void setRecordingFlag (bool value);   // recordRawAndSimplified
    juce::String getFolderOverride() const { return {}; }

    // One line for the window report: the effective UI scale and what it was chosen from.
    juce::String describeUiScale() const;

private:
    void copyDamagedFileAside (const juce::String& reason) const;
    void setSliderValue (float AppSettings::*member, float value, bool save);

    juce::File settingsFile;
    ToolRegistry* registry;
    mutable std::mutex scanPathsLock;
    std::atomic<int> recordOffsetShared { 0 };
};

// Name of the scan display's colour map; the index is clamped to 0..4.
juce::String getColourMapName (int index);

// Application folder: the user's application-data folder, then "Tonquill"; empty when unknown.
juce::File getAppDataFolder();
// Creates the application folder if missing and returns its "settings.json".
juce::File getSettingsFile();
// Application folder, then "Autosaves" (not created here).
juce::File getAutosavesFolder();
// Start folder of the sketch choosers (AppSettings::getSketchesStartFolder of the instance).
juce::File getSketchesFolder();

} // namespace tq
