#pragma once

// The editor timer's own state: the items of one tick in their fixed order, the hooks through
// which items of other features run, the change-detection values of the small duties, and the
// small decisions (tick rate, banner pacing, tempo feed, sound-button activity) as pure
// functions.

#include "processor/block/BlockThreadMark.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace tq
{

// The items of one tick, in the order they run. Items up to hostedTracking run on every tick;
// the first tick ends after firstTickCut; the rest run from the second tick on.
enum class TickItem : int
{
    stamp = 1,
    perfTraceLine,
    publishedNotes,
    windowFit,
    mappingStrip,
    loopTooltip,
    fxLatency,
    autosave,
    voiceRouteTexts,
    nativeTitleBar,
    analysisMode,
    feedbackCheck,
    firstRunMidiInputs,
    liveNoteStrip,
    voiceInputPoll,
    onceASecondTrace,
    popupMenuColours,
    undoRedoButtons,
    headerRepaint,
    quickStartFade,
    recordButton,
    outputPill,
    updateBanner,
    whatsNew,
    quickStart,
    headerStrip,
    tempoDisplay,
    perfOverlay,
    fadeAnimation,
    polyphonyBanner,
    stuckNotesBanner,
    timedPreviewAndHover,
    builtInKeyboard,
    timedSequence,
    followRevealButtons,
    computerKeyRelease,
    beatIndicator,
    queuedFiles,
    statusBar,
    hostedTracking,
    firstTickCut,
    viewExchange,
    playheadFollow,
    spaceLock,
    soundButton,
    playheadStrips,
    tickRate,
    recordingReset,
    recordingModalInputs,
    recordedNoteDrain,
    controllerTakes,
    count = controllerTakes
};

inline constexpr int kTickItemCount = static_cast<int> (TickItem::count);

// Steps that features built elsewhere fill; an empty hook is skipped (its item still counts
// as run in the tick log).
struct EditorTickHooks
{
    std::function<void()> mappingStrip;         // 5: strip visibility with an empty info text
    std::function<void()> loopTooltip;          // 6: the loop button's tooltip from the roll's loop facts
    std::function<void()> autosave;             // 8
    std::function<void()> voiceRouteTexts;      // 9: loaded route texts into the voice lists
    std::function<void()> analysisMode;         // 11: the input recorder's analysis mode
    std::function<void()> feedbackCheck;        // 12: every 30 ticks, and the plug-in voice takes
    std::function<void()> firstRunMidiInputs;   // 13
    std::function<void()> voiceInputPoll;       // 15: standalone voice input and tracker checks
    std::function<void()> onceASecondTrace;     // 16
    std::function<void()> updateBanner;         // 23
    // 24: the news store (the fetch starts at most once; the unseen count; whether no settings
    // file existed) and the what's-new dialog (true: there is unseen news). Without the count
    // or the dialog the decision waits.
    std::function<void()> startReleaseNotesFetch;
    std::function<int()> countUnseenNews;
    std::function<bool()> isFirstRun;
    std::function<void (bool unseenNews)> showWhatsNew;
    std::function<void()> timedPreviewAndHover; // 32: the roll's timed preview and debounced hover
    std::function<void()> timedSequence;        // 34
    std::function<void()> queuedFiles;          // 38: the standalone start-up files
    std::function<void()> playlistPlayhead;     // part of 43
    std::function<void()> learnCompletion;      // with 43: the roll's controller-learn completion
    std::function<void()> recordingReset;       // 48
    std::function<void()> recordingModalInputs; // 49
    std::function<void()> recordedNoteDrain;    // 50
    std::function<void()> controllerTakes;      // 51

    // Item 36: notes played from the computer keyboard are held, and the roll's keyboard focus.
    std::function<bool()> computerKeysHeld;
    std::function<bool()> rollHasKeyboardFocus;
    std::function<void()> releaseComputerKeyboardNotes;
    // Item 44: the Space key's physical state and whether the focus lies inside the editor or
    // the hosted editor's floating window (default: the platform layer).
    std::function<bool()> spaceKeyDown;
    std::function<bool()> focusInsideEditor;
};

// Change detection of the small duties (message thread only).
struct EditorTimerState
{
    // A host whose one thread runs its blocks and this window: the tick and the play head's
    // refreshes give it back while it is held here.
    HostThreadGiveWay giveWay, refreshGiveWay;
    bool firstTickDone = false;
    int tickCounter = 0;
    double lastTickStartSeconds = 0.0;
    bool lastCanUndo = false, lastCanRedo = false;
    bool lastInternalPlaying = false, lastHostPlaying = false;
    std::array<int, 6> lastPillValues { -1, -1, -1, -1, -1, -1 };
    bool nativeTitleBarDone = false;
    bool whatsNewHandled = false;
    int lastFollowMode = -1;
    bool lastReveal = false;
    bool lastSoundMuted = false;
    bool spaceWasDown = false;
    std::pair<std::uint64_t, std::uint64_t> builtInKeys { 0, 0 };
    bool lastTransportRunning = false;
    // The tick's items in the order they ran, kept only while a test sets it.
    std::vector<TickItem>* tickLog = nullptr;
};

// Values that outlive one editor (one set per process).
struct ProcessTimerValues
{
    int lastThemeColourId = -1;
    bool lastHeaderPlaying = false;
    int polyphonyCooldown = 0, stuckCooldown = 0, stuckCount = 0;
    std::uint64_t liveNotesLow = 0, liveNotesHigh = 0;
    std::uint32_t liveChannels = 0;
    float liveBendSum = 0.0f;
};
ProcessTimerValues& processTimerValues();

// ---- tick rate ------------------------------------------------------------------------------

struct TickRateChoice
{
    int ticksPerSecond = 30;
    int referenceMs = 33;
    bool restart = false;  // the running period is more than 5 ms off the reference
};

// 60 per second (reference 16 ms) while the roll tab shows a running transport or a held
// mouse button over the roll, else 30 (33 ms).
TickRateChoice chooseTickRate (bool transportRunning, bool mouseHeldOverRoll, int activeTab, int runningPeriodMs);

// ---- banners -------------------------------------------------------------------------------

struct BannerDecision
{
    bool polyphony = false;
    bool stuckNotes = false;
};

// One tick of the banner pacing: cooldowns fall by one while positive; 15 or more output
// channels show the polyphony banner (then 180 ticks of quiet); sounding channels with both
// transports stopped and nothing latched count up, and past 90 show the stuck-notes banner
// (then 300 ticks of quiet).
BannerDecision paceBanners (ProcessTimerValues& v, int outputChannels, bool anyTransportPlays, int latchedNotes);

// ---- tempo display feed --------------------------------------------------------------------

struct TempoFeedResult
{
    bool repaint = false;
    bool relayout = false;  // the text changed between whole and fractional
};

// Writes the processor's tempo into the display's shown value (the first while untouched,
// else the second unless the display follows the host).
TempoFeedResult feedTempo (double tempo, bool untouched, bool followsHost, double& firstValue, double& secondValue);

// ---- what's new ------------------------------------------------------------------------------

enum class WhatsNewAction
{
    wait,         // decide again on a later tick
    markSeen,     // first run: record the version as seen, show nothing
    markAndShow   // record the version as seen and open the dialog
};

struct WhatsNewInputs
{
    juce::uint32 sinceOpenMs = 0;
    bool settingOn = true;  // "showWhatsNewOnStartup"
    bool firstRun = false;
    int unseenNews = 0;
    juce::String lastSeenVersion;
};

// Not before 1400 ms after the editor was built; waits while the setting is off or there is
// nothing new.
WhatsNewAction decideWhatsNew (const WhatsNewInputs& in, const juce::String& currentVersion);

} // namespace tq
