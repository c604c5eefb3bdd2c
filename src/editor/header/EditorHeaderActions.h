#pragma once

// The header's actions and menus, the File menu and the workspace reset: the item lists (plain
// data that tests read) and the hooks of features built elsewhere. An empty hook means the
// feature is absent; its control or menu item is then disabled.

#include "model/NoteData.h"
#include "pianoroll/commands/RollMenus.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>

namespace juce
{
class FileChooser;
}

namespace tq
{

class GlassCallOutLookAndFeel;

// Settings menu ids.
enum SettingsMenuId
{
    settingsShortcuts = 1,
    settingsDesign = 2,
    settingsPreferences = 3,
    settingsRecording = 4,
    settingsCamera = 5,
    settingsMidi = 6,
    settingsAudio = 7,
    settingsFullscreen = 8,
};

// Record menu ids: lanes are kRecordLaneBase + their index.
enum RecordMenuId
{
    recordNotes = 1,
    recordExpressionCurves = 2,
    recordSettings = 20,
    kRecordLaneBase = 100,
};

// File menu ids.
enum FileMenuId
{
    fileImportMidi = 1,
    fileUndo = 4,
    fileRedo = 5,
    fileScanAudio = 7,
    fileClearScans = 8,
    fileImportImage = 10,
    fileClearImage = 11,
    fileMergeMidi = 13,
    fileHelp = 14,
    fileNewWorkspace = 16,
    fileVisualizer = 17,
    fileOpenSketch = 20,
    fileSaveSketch = 21,
    fileExport = 23,
    fileOpenTemplate = 26,
    fileSaveTemplate = 27,
    fileWhatsNew = 28,
    fileReportProblem = 29,
    fileSaveSketchAs = 31,
    fileVideoWindow = 40,
    fileImportVideo = 41,
    fileCloseVideo = 42,
    fileHeaderWaveform = 44,
    fileEquation = 45,
    fileWindowReport = 46,
};

// An item with id 0 and a text is a section header.
RollMenuItems settingsMenuItems (bool standalone, bool fullscreen, bool midiSettingsBuilt, bool audioSettingsBuilt);
RollMenuItems recordMenuItems (bool armed, bool expression, const CCLaneList& lanes, const std::map<int, bool>& laneFlags);

// What the File menu's texts, enabled and tick states depend on.
struct FileMenuFacts
{
    bool canUndo = false, canRedo = false;
    bool hasScanLayers = false;
    bool overlayImageShown = false;
    bool videoKnown = false;   // a video path is held or the video window exists
    int openVisualizers = 0;
    bool headerScopeShown = false;
    int unseenNews = 0;
    // Features built elsewhere: their items are disabled while absent.
    bool templates = false, video = false, visualizer = false, equation = false, help = false, whatsNew = false,
         windowReport = false;
};
RollMenuItems fileMenuItems (const FileMenuFacts& facts);

// The support page's address.
juce::String supportPageAddress();

// Features built elsewhere that the header actions and the File menu call.
struct HeaderActionHooks
{
    // Every editor menu goes through this when set (tests read and answer the menus); empty: a
    // framework popup under the target control.
    std::function<void (const RollMenuItems&, juce::Component& target, std::function<void (int)>)> menuPresenter;
    // The stretch feature opens its dialog for the current tempo.
    std::function<void (double currentBpm)> stretchSketchToTempo;
    std::function<void()> toggleFullscreen;
    std::function<void (bool open)> setMixerPanelOpen;
    // The playlist view: bound to the processor's patterns and shown or hidden.
    std::function<void (bool visible)> showPlaylistView;
    std::function<void()> showAudioSettings;
    std::function<void (int tab)> showMidiSettings;  // a negative tab: the one shown last
    // File menu features.
    std::function<void()> chooseTemplateToOpen, chooseTemplateToSave;
    std::function<void (bool choose)> importVideo;
    std::function<void (bool forget)> closeVideo;
    std::function<bool()> hasVideo;  // a video path is held or the video window exists
    std::function<void()> openVisualizer;
    std::function<int()> openVisualizerCount;
    std::function<void()> showEquationDialog;
    std::function<void()> openHelpOverlay;  // the roll's help overlay, fading in
    std::function<juce::String()> buildWindowReport;
    std::function<void (const juce::String&)> copyToClipboard;  // empty: the system clipboard
    std::function<void (const juce::URL&)> openWebPage;         // empty: the default browser
    // The workspace reset's steps of features built elsewhere.
    std::function<void (int patternId)> selectPatternForEditing;
    std::function<void()> clearPlaylistClips;
    std::function<void()> refreshMappingStrip;  // relabel the slots, show the built-in synth
    std::function<void()> updateMixerPanelPlacement;
    // The audio export: the render start (purpose 0 export, 1 scan) and the copy of a finished
    // render to the chosen place.
    std::function<void (int purpose)> startAudioExportRender;
    std::function<void (const juce::File& rendered, const juce::String& extension, const juce::File& target)>
        copyRenderedAudio;
};

// The state the header actions keep.
struct HeaderActionState
{
    bool floatWindowHiddenForConfirm = false;
    std::unique_ptr<juce::Component> exportResultPanel;
};

class TonquillAudioProcessor;

// The render job's per-block call, made on its render thread: the processor's play head at the
// render tempo and the block's start, playing; inside the range, the block's automation.
using RenderBlockCallback = std::function<void (double startBeat, double lengthBeats, int numSamples, bool insideRange,
                                                juce::MidiBuffer& midi)>;
RenderBlockCallback makeRenderBlockCallback (TonquillAudioProcessor& processor, double renderBpm);

class TonquillAudioProcessorEditor;

// The output scope's queries and actions, installed on the scope by the scope feature. They
// hold the editor, which owns the scope.
struct HeaderScopeHooks
{
    std::function<std::vector<double>()> soundingPitches;  // at the playhead, with curve offsets
    std::function<void()> openVisualizer;
    std::function<bool()> anyVisualizerOpen;
    std::function<void()> relayout;
    std::function<void()> openTuningSnap;
};
HeaderScopeHooks makeHeaderScopeHooks (TonquillAudioProcessorEditor& editor);
// The render progress's cancel: sets the editor's render cancel flag while the editor exists.
std::function<void()> makeRenderCancel (TonquillAudioProcessorEditor& editor);

} // namespace tq
