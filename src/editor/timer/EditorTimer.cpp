// The editor's timer: one tick's items in their fixed order, the tick rate and the small
// duties. Larger steps live in their own files (playhead, exchange, tracking, trace).

#include "editor/core/EditorWindowTitle.h"
#include "editor/core/TonquillAudioProcessorEditor.h"
#include "editor/fx/FxMixerPanel.h"
#include "editor/synths/PanelUnderModals.h"
#include "pianoroll/core/RollCanvasOwner.h"
#include "pianoroll/modals/settings/RollHelpStripPlacement.h"

#include "app/AppSettings.h"
#include "app/PendingOpenFiles.h"
#include "app/Theme.h"
#include "hosting/PluginBreadcrumbs.h"
#include "editor/services/StandaloneAudioRuns.h"
#include "platform/NativeWindows.h"
#include "processor/block/GiveWayToHost.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <cmath>

namespace tq
{
namespace
{

// An unset hook is skipped, so the tick keeps its order with only some hooks installed.
void call (const std::function<void()>& hook)
{
    if (hook)
        hook();
}

// Keeps the roll's banner saying that no audio device runs the transport, and where to choose
// one, for as long as this is called on each tick; after that it fades as the others do.
void holdNoAudioDeviceBanner (PianoRollEditor& roll)
{
    static const juce::String title ("No audio device");
    auto& c = roll.canvas;
    // Shown again only when the banner is gone or carries another title; resetting the alpha and
    // offset below on each call is what holds it against the fade.
    if (! c.bannerVisible || c.bannerTitle != title)
        roll.showBanner (title, "Playback runs on the audio output: choose one in gear > Audio Settings...");
    c.bannerAlpha = 1.0f;
    c.bannerYOffset = 0.0f;
}

// Closes the tick's two timing scopes when the tick ends (also after the first-tick cut).
struct TickTimingScope
{
    // The clock, the statistics and the trace switch are held by reference and must outlive the
    // scope. The switch is therefore read at the end of the tick, so turning it on midway already
    // counts.
    TickTimingScope (const RollClock& c, BlockTimingStats& t, const bool& traceOn)
        : clock (c), timing (t), trace (traceOn), startMs (c.highResolutionMs())
    {
    }
    ~TickTimingScope()
    {
        const auto duration = static_cast<float> (clock.highResolutionMs() - startMs);
        // This maximum rises only while tracing and never decays here, unlike the peak below.
        if (trace && duration > timing.uiTimerMaxMs.load())
            timing.uiTimerMaxMs.store (duration);
        // The peak sinks by half a percent per tick unless a longer tick replaces it: after 10 ms,
        // a 2 ms tick leaves 9.95 ms.
        timing.uiTickPeakMs.store (std::max (timing.uiTickPeakMs.load() * 0.995f, duration));
    }
    const RollClock& clock;
    BlockTimingStats& timing;
    const bool& trace;
    const double startMs;
};

// Folds the background, the accent and the theme's number into one value, so a theme change can be
// noticed by comparing a single integer. The arithmetic is unsigned and may wrap.
int themeColourId()
{
    const auto& theme = getTheme();
    const auto bg = theme.getBackgroundColour().getARGB(), accent = theme.getAccentColour().getARGB();
    return static_cast<int> ((bg * 31u) ^ (accent * 17u) ^ static_cast<juce::uint32> (theme.current));
}

} // namespace

// One instance for the whole process, so the banner cooldowns and last seen values survive closing
// and reopening an editor.
ProcessTimerValues& processTimerValues()
{
    static ProcessTimerValues values;
    return values;
}

// ---- pure decisions ----------------------------------------------------------------------------

TickRateChoice chooseTickRate (bool transportRunning, bool mouseHeldOverRoll, int activeTab, int runningPeriodMs)
{
    TickRateChoice c;
    if ((transportRunning || mouseHeldOverRoll) && activeTab == 0)
    {
        c.ticksPerSecond = 60;
        c.referenceMs = 16;
    }
    // The tolerance keeps the timer from being restarted over small differences. A period of 33 ms
    // against a reference of 16 is 17 apart and restarts; 16 or 20 ms leaves it running.
    c.restart = std::abs (runningPeriodMs - c.referenceMs) > 5;
    return c;
}

BannerDecision paceBanners (ProcessTimerValues& v, int outputChannels, bool anyTransportPlays, int latchedNotes)
{
    BannerDecision d;
    // Lowered before it is tested, so a cooldown of 180 lets the banner return on the 180th tick
    // after it was shown, if the channels are still that busy.
    if (v.polyphonyCooldown > 0)
        --v.polyphonyCooldown;
    if (outputChannels >= 15 && v.polyphonyCooldown == 0)
    {
        d.polyphony = true;
        v.polyphonyCooldown = 180;
    }
    if (v.stuckCooldown > 0)
        --v.stuckCooldown;
    // Counts only an unbroken run of ticks with sounding notes while nothing plays and no key is
    // latched; one tick that fails any of these starts it over.
    if (outputChannels >= 1 && ! anyTransportPlays && latchedNotes == 0)
        ++v.stuckCount;
    else
        v.stuckCount = 0;
    // First true on the 91st tick in a row. The count is not reset by showing the banner, so if
    // the state lasts, the cooldown alone spaces the repeats 300 ticks apart.
    if (v.stuckCount > 90 && v.stuckCooldown == 0)
    {
        d.stuckNotes = true;
        v.stuckCooldown = 300;
    }
    return d;
}

TempoFeedResult feedTempo (double tempo, bool untouched, bool followsHost, double& firstValue, double& secondValue)
{
    TempoFeedResult r;
    // Once the user's own value is in use, a display that follows the host is left alone here.
    if (! untouched && followsHost)
        return r;
    // The chosen slot is the caller's variable: it serves both as the last shown value and as the
    // place the new one is written to.
    double& slot = untouched ? firstValue : secondValue;
    // Written as a negated comparison so that NaN is turned away too, which a plain test for zero
    // or less would let through.
    if (! (tempo > 0.0) || tempo == slot)
        return r;
    const auto fractional = [] (double t) { return std::abs (t - std::round (t)) > 0.0005; };
    r.repaint = true;
    // Compared before the slot is overwritten. Going from 120 to 121 only repaints, while 120 to
    // 120.5 also lays out again because decimals appear. Differences up to 0.0005 from a whole
    // number count as whole.
    r.relayout = fractional (slot) != fractional (tempo);
    slot = tempo;
    return r;
}

WhatsNewAction decideWhatsNew (const WhatsNewInputs& in, const juce::String& currentVersion)
{
    if (in.sinceOpenMs < 1400 || ! in.settingOn)
        return WhatsNewAction::wait;
    // A first run has no earlier version to compare with, so the news are marked as seen and not
    // shown.
    if (in.firstRun)
        return WhatsNewAction::markSeen;
    if (in.unseenNews > 0 || in.lastSeenVersion != currentVersion)
        return WhatsNewAction::markAndShow;
    return WhatsNewAction::wait;
}

// ---- the tick ------------------------------------------------------------------------------------

void TonquillAudioProcessorEditor::runTick()
{
    auto& p = *processor;
    auto& ts = timerState;
    // Returns before anything is timed, logged or counted, so a skipped tick leaves no mark in the
    // tick counter or the timing statistics.
    if (skipsForHost (p, ts.giveWay))
        return;
    auto& pv = processTimerValues();
    // Logs the item before its step runs and whether or not the step finds work, so a log shows
    // the order of the items and not what they did.
    const auto item = [&ts] (TickItem i)
    {
        if (ts.tickLog != nullptr)
            ts.tickLog->push_back (i);
    };
    const float s = AppSettings::getInstance().getUiScale();

    // 1
    item (TickItem::stamp);
    // Read once, so the editor's and the playhead's start times for this tick are the same
    // instant.
    const double tickStartMs = clock->highResolutionMs();
    ts.lastTickStartSeconds = tickStartMs / 1000.0;
    playheadState.tickStartSeconds = ts.lastTickStartSeconds;
    // Its destructor records the duration on every way out of the tick below this line, so it has
    // to stay a named local.
    const TickTimingScope timing (*clock, p.block.timing, perf.on);
    ++ts.tickCounter;
    // 2
    item (TickItem::perfTraceLine);
    if (perf.on)
        appendPerfTraceLine();
    // 3
    item (TickItem::publishedNotes);
    p.refreshPublishedNotesIfChanged();
    // 4
    item (TickItem::windowFit);
    if (! isStandalone())
        checkHostWindowFit();
    // 5, 6
    item (TickItem::mappingStrip);
    call (tickHooks.mappingStrip);
    item (TickItem::loopTooltip);
    call (tickHooks.loopTooltip);
    // 7
    item (TickItem::fxLatency);
    p.updateFxLatency();
    // 8, 9
    item (TickItem::autosave);
    call (tickHooks.autosave);
    item (TickItem::voiceRouteTexts);
    call (tickHooks.voiceRouteTexts);
    // 10
    item (TickItem::nativeTitleBar);
    // Tried on each tick until a top-level document window is found, then never again. It counts
    // as done in fullscreen too, where the title bar is left as it is.
    if (isStandalone() && ! ts.nativeTitleBarDone)
        if (auto* window = dynamic_cast<juce::DocumentWindow*> (getTopLevelComponent()))
        {
            ts.nativeTitleBarDone = true;
            if (! fullscreen)
                window->setUsingNativeTitleBar (true);
        }
    if (isStandalone())
        showSketchNameInTitle (*this, p.getSketchFile());
    // 11 - 13
    item (TickItem::analysisMode);
    call (tickHooks.analysisMode);
    item (TickItem::feedbackCheck);
    call (tickHooks.feedbackCheck);
    item (TickItem::firstRunMidiInputs);
    call (tickHooks.firstRunMidiInputs);
    // 14
    item (TickItem::liveNoteStrip);
    updateLiveNoteStrip();
    // 15, 16
    item (TickItem::voiceInputPoll);
    call (tickHooks.voiceInputPoll);
    item (TickItem::onceASecondTrace);
    call (tickHooks.onceASecondTrace);
    // 17
    item (TickItem::popupMenuColours);
    updatePopupMenuColours();
    // 18 - 22
    item (TickItem::undoRedoButtons);
    // Compares with the last painted state of whichever sequence is shown, so switching patterns
    // refreshes the button as well as an edit does.
    if (const bool u = shownSequence().canUndo(); u != ts.lastCanUndo)
    {
        ts.lastCanUndo = u;
        undoButton.repaint();
    }
    if (const bool r = shownSequence().canRedo(); r != ts.lastCanRedo)
    {
        ts.lastCanRedo = r;
        redoButton.repaint();
    }
    // Read once here and used by the later play-state items, so the header, the banners and the
    // audio device notice agree within one tick.
    const bool internalPlays = p.ownTransportPlaying.load(), hostPlays = p.isHostPlaying();
    item (TickItem::headerRepaint);
    if (internalPlays != ts.lastInternalPlaying || hostPlays != ts.lastHostPlaying)
    {
        ts.lastInternalPlaying = internalPlays;
        ts.lastHostPlaying = hostPlays;
        repaint (0, 0, getWidth(), static_cast<int> (48.0f * s));
    }
    item (TickItem::quickStartFade);
    if (notice.visible && notice.fade < 1.0f)
    {
        // Adds 0.08 per tick and stops at 1, so a fade from 0 is complete on the 13th tick; after
        // that the condition above ends the repaints.
        notice.fade = std::min (1.0f, notice.fade + 0.08f);
        repaint();
    }
    item (TickItem::recordButton);
    item (TickItem::outputPill);
    updateHeaderButtons();
    // 23, 24
    item (TickItem::updateBanner);
    call (tickHooks.updateBanner);
    item (TickItem::whatsNew);
    runWhatsNewDecision();
    // 25
    item (TickItem::quickStart);
    // Waits 1400 ms after opening. The flag is cleared as it fires, so the strip opens by itself
    // once and stays closed if the user closes it.
    if (roll.quickStartOnOpen && clock->millisecondCounter() - openTimeMs >= 1400)
    {
        roll.quickStartOnOpen = false;
        roll.helpStripOpen = true;
        roll.repaint();
    }
    // 26
    item (TickItem::headerStrip);
    if (const bool anyPlays = hostPlays || internalPlays; anyPlays != pv.lastHeaderPlaying)
    {
        pv.lastHeaderPlaying = anyPlays;
        repaint (0, 0, getWidth(), 40);
    }
    // 27
    item (TickItem::tempoDisplay);
    feedTempoDisplay();
    // 28
    item (TickItem::perfOverlay);
    // Repainted on each tick while tracing, as its figures change all the time; the margin of 2
    // covers its edges.
    if (perf.on && ! perf.overlayBounds.isEmpty())
        repaint (perf.overlayBounds.expanded (2));
    // 29
    item (TickItem::fadeAnimation);
    roll.tickFadeAnimation();
    // 30, 31
    const auto banners = paceBanners (pv, p.engine.getActiveMemberCount(), hostPlays || internalPlays,
                                      p.publishedTriggerKeyCount.load());
    item (TickItem::polyphonyBanner);
    if (banners.polyphony)
        roll.showMaxPolyphonyBanner();
    item (TickItem::stuckNotesBanner);
    if (banners.stuckNotes)
        roll.showStuckNotesBanner();
    // Only the standalone's own transport depends on the audio device chosen here. When the
    // condition ends, the calls stop and the banner fades by itself.
    if (internalPlays && isStandalone() && ! standaloneAudioRuns())
        holdNoAudioDeviceBanner (roll);
    // 32
    item (TickItem::timedPreviewAndHover);
    call (tickHooks.timedPreviewAndHover);
    // 33
    item (TickItem::builtInKeyboard);
    // The keys are compared with the last ones painted, and only the keyboard column is repainted,
    // not the notes beside it.
    if (p.hasBuiltInInstrument() && roll.timerHooks.builtInKeysDown)
        if (const auto keys = roll.timerHooks.builtInKeysDown(); keys != ts.builtInKeys)
        {
            ts.builtInKeys = keys;
            roll.repaint (0, 0, roll.keyboardWidth + 4, roll.getHeight());
        }
    // 34
    item (TickItem::timedSequence);
    call (tickHooks.timedSequence);
    // 35
    item (TickItem::followRevealButtons);
    {
        // A value outside 1 to 3 is shown as 0, so a stored 7 cannot reach the button.
        const int follow = roll.uiFollow >= 1 && roll.uiFollow <= 3 ? roll.uiFollow : 0;
        followButton.setField (followButton.followMode, follow);
        revealButton.setField (revealButton.revealOn, static_cast<bool> (roll.uiReveal));
    }
    // 36
    item (TickItem::computerKeyRelease);
    // With the focus gone from the roll or the application in the background, the key release
    // would arrive elsewhere and the note would hang, so the held notes are released here.
    if (activeTab == Tab::Synth && tickHooks.computerKeysHeld && tickHooks.computerKeysHeld())
    {
        // The hook, when set, replaces the real query; the argument makes focus on a child of the
        // roll count as well.
        const bool rollFocus = tickHooks.rollHasKeyboardFocus ? tickHooks.rollHasKeyboardFocus() : roll.hasKeyboardFocus (true);
        if (! rollFocus || ! juce::Process::isForegroundProcess())
            call (tickHooks.releaseComputerKeyboardNotes);
    }
    // 37
    item (TickItem::beatIndicator);
    updateBeatIndicator();
    // 38
    item (TickItem::queuedFiles);
    // The list before the window: asking whether it shows is a round trip to the X server.
    if (sketchOpenDialog == nullptr && ! getPendingOpenFiles().isEmpty() && clock->isShowing (*this))
        if (const auto file = takeSketchToOpen(); file && onOpenQueuedSketch)
            onOpenQueuedSketch (*file);
    // 39
    item (TickItem::statusBar);
    updateStatusBar();
    keepPanelUnderCanvasModals (mixerPanel.get(), isInCanvasModalOpen (roll), AppSettings::getInstance().mixerPanelOpen,
                                services.showMixerPanel);
    // The mixer at its first place follows the roll's panels shown, leaving them free.
    if (const auto& settings = AppSettings::getInstance();
        mixerPanel != nullptr && mixerPanel->isVisible() && (settings.mixerPanelX < 0 || settings.mixerPanelY < 0))
        placeMixerPanelInEditor();
    // The Quick Start strip opens beside the shown mixer rather than under it; where no room is
    // left beside it, the mixer stays whole over the strip.
    setHelpStripOwnerPanel (roll, mixerPanelShownInRoll().toFloat());
    // 40
    item (TickItem::hostedTracking);
    trackHostedInstrument();
    // 41
    item (TickItem::firstTickCut);
    // The first tick ends here, so the view exchange, playhead, tick rate and recording items
    // begin with the second. The flag is set before returning, and the timing scope still closes.
    if (! ts.firstTickDone)
    {
        ts.firstTickDone = true;
        return;
    }

    // 42
    item (TickItem::viewExchange);
    exchangeViewState();
    // 43
    item (TickItem::playheadFollow);
    followPlayhead();
    // 44
    item (TickItem::spaceLock);
    pollSpaceLock();
    // 45
    item (TickItem::soundButton);
    soundButton.refresh (p.outputEnabled.load(), p.block.meters.peak.load());
    if (mixerPanel != nullptr)
        mixerPanel->wakeIfChanged();
    // 46
    item (TickItem::playheadStrips);
    // The strips are moved only while the roll is in view; the items after this one run on every
    // tab.
    if (activeTab == Tab::PianoRoll)
    {
        updatePlayheadStrips();
        updateHostCursorStrip();
    }
    // 47
    item (TickItem::tickRate);
    chooseTickRate();
    // 48 - 51
    item (TickItem::recordingReset);
    // These last items run in this order: reset, modal inputs, recorded notes, then controller
    // takes.
    call (tickHooks.recordingReset);
    item (TickItem::recordingModalInputs);
    call (tickHooks.recordingModalInputs);
    item (TickItem::recordedNoteDrain);
    call (tickHooks.recordedNoteDrain);
    item (TickItem::controllerTakes);
    call (tickHooks.controllerTakes);
}

// ---- small duties ------------------------------------------------------------------------------

bool TonquillAudioProcessorEditor::isMouseHeldOverRoll() const
{
    // The pointer first: the buttons as they are now and the window's state are round trips to
    // the X server, asked only while the pointer is over the roll.
    bool over = false;
    // A drag counts when the component it belongs to is the roll or lies inside it, which spares
    // the pointer query below.
    for (auto& source : juce::Desktop::getInstance().getMouseSources())
        if (source.isDragging())
            if (auto* under = source.getComponentUnderMouse(); under == &roll || roll.isParentOf (under))
                over = true;
    if (! over && ! clock->isPointerOver (roll))
        return false;
    return clock->isAnyMouseButtonDown() && clock->isShowing (roll);
}

void TonquillAudioProcessorEditor::chooseTickRate()
{
    // Asked on every tick, so the faster rate starts and ends with the mouse button. The qualified
    // name below is needed because this method hides the free function. 1000 / 60 gives 16 in
    // whole numbers, which matches the reference of 16 and so causes no restart on the next tick.
    const bool held = isMouseHeldOverRoll();
    const auto c = tq::chooseTickRate (playheadState.transportRunning, held, static_cast<int> (activeTab), ticker.getPeriodMs());
    if (c.restart)
        ticker.start (1000 / c.ticksPerSecond);
}

void TonquillAudioProcessorEditor::updateLiveNoteStrip()
{
    auto& b = processor->block;
    auto& pv = processTimerValues();
    const auto low = b.heldNoteMask[0].load(), high = b.heldNoteMask[1].load();
    const auto channels = b.heldChannelMask.load() & 0xFFFFu;
    // Adds up the pitch of the held channels only, so a moving pitch on a silent channel causes no
    // repaint.
    float sum = 0.0f;
    for (int ch = 0; ch < 16; ++ch)
        if ((channels >> ch) & 1u)
            sum += b.channelPitch[static_cast<size_t> (ch)].load();
    if (low == pv.liveNotesLow && high == pv.liveNotesHigh && channels == pv.liveChannels
        && std::abs (sum - pv.liveBendSum) <= 0.002f)
        return;
    // Stored only when repainting, so slow movement is not lost: steps of 0.001 add up against the
    // old sum, and the third one passes the limit of 0.002.
    pv.liveNotesLow = low;
    pv.liveNotesHigh = high;
    pv.liveChannels = channels;
    pv.liveBendSum = sum;
    roll.repaint (0, 0, roll.keyboardWidth + 24, roll.getHeight());
}

void TonquillAudioProcessorEditor::updatePopupMenuColours()
{
    auto& pv = processTimerValues();
    const int id = themeColourId();
    // Compared first because the rest sets five colours on the look and feel, which is wasted work
    // while the theme stays the same.
    if (id == pv.lastThemeColourId)
        return;
    pv.lastThemeColourId = id;
    const auto& theme = getTheme();
    using PM = juce::PopupMenu;
    const bool light = isLightColour (theme.getBackgroundColour());
    // A light theme gets fixed greys, with white text on a dark highlight; a dark one takes its
    // colours from the theme.
    const std::pair<int, juce::Colour> colours[] = {
        { PM::backgroundColourId, light ? juce::Colour (0xFFF0F0F0) : theme.getPanelColour() },
        { PM::textColourId, light ? juce::Colour (0xFF111111) : theme.getSecondaryTextColour() },
        { PM::highlightedBackgroundColourId, light ? juce::Colour (0xFF333333) : theme.getAccentColour() },
        { PM::highlightedTextColourId, juce::Colours::white },
        { PM::headerTextColourId, light ? juce::Colour (0xFF444444) : theme.getFaintTextColour() },
    };
    for (const auto& [id, colour] : colours)
        getLookAndFeel().setColour (id, colour);
}

void TonquillAudioProcessorEditor::updateHeaderButtons()
{
    auto& p = *processor;
    auto& ts = timerState;
    // Record button: pulses while armed and the host plays.
    recordButton.tick (p.recordingArmed.load(), p.isHostPlaying());
    metronomeButton.setField (metronomeButton.on, p.block.metronome.on.load());

    // Output-mode pill.
    const bool wheel = p.midiOutputMode.load() == 1;
    // The order here must match the indices read below. In pitch wheel mode the range comes from
    // the mono setting, otherwise from the MPE one; a global wheel range of 0 means that wheel is
    // off.
    const std::array<int, 6> values { wheel ? 1 : 0,
                                      wheel ? p.monoBendRange.load() : p.mpePitchBendRange.load(),
                                      p.block.mpeWheelEnabled.load() ? p.block.mpeManagerBendRange.load() : 0,
                                      p.multiChannelOut.load() ? 1 : 0,
                                      p.multiChLo.load(),
                                      p.multiChHi.load() };
    if (values != ts.lastPillValues)
    {
        ts.lastPillValues = values;
        auto& pill = outputModePill.values;
        pill.pitchWheelMode = values[0] == 1;
        pill.bendRange = values[1];
        pill.globalWheelRange = values[2];
        pill.multiChannel = values[3] == 1;
        pill.firstChannel = values[4];
        pill.lastChannel = values[5];
        outputModePill.repaint();
        // Reached only when a value changed, as laying out the whole editor on each tick would be
        // costly.
        resized();
    }
}

void TonquillAudioProcessorEditor::feedTempoDisplay()
{
    // Both tempo fields go in by reference and are updated inside, so the repaint below already
    // draws the new value.
    const auto r = feedTempo (processor->tempoBpm.load(), bpmDisplay.showingFollowedTempo, bpmDisplay.lockedToHost,
                              bpmDisplay.followedTempo, bpmDisplay.tempo);
    if (r.repaint)
        bpmDisplay.repaint();
    if (r.relayout)
        resized();
}

void TonquillAudioProcessorEditor::pollSpaceLock()
{
    auto& ts = timerState;
    if (! AppSettings::getInstance().synthSpaceLock || ! processor->synthHost.isPluginLoaded())
        return;
    const bool down = tickHooks.spaceKeyDown ? tickHooks.spaceKeyDown()
                                             : juce::KeyPress::isKeyCurrentlyDown (juce::KeyPress::spaceKey);
    const bool wentDown = down && ! ts.spaceWasDown;
    // Stored before the returns below, so a press made while a modal window is open is used up
    // there and does not fire once the window closes.
    ts.spaceWasDown = down;
    if (! wentDown || juce::Component::getCurrentlyModalComponent() != nullptr)
        return;
    // Stays false when there is neither a hook nor a native window, and the press is then left
    // alone.
    bool focusInside = false;
    if (tickHooks.focusInsideEditor)
        focusInside = tickHooks.focusInsideEditor();
    else if (auto* peer = getPeer())
    {
        // The focus lies in a foreign window inside ours or inside the floating window, not in
        // one of our own components (those get Space themselves).
        const auto own = reinterpret_cast<platform::NativeWindowHandle> (peer->getNativeHandle());
        // Zero stands for no floating window and is tested before the handle is used.
        const auto floating = hostedView != nullptr ? hostedView->getFloatWindowHandle() : 0;
        focusInside = (platform::windowContainsKeyboardFocus (own)
                       || (floating != 0 && platform::windowContainsKeyboardFocus (floating)))
                      && ! hasKeyboardFocus (true);
    }
    if (! focusInside)
        return;
    logHostBreadcrumb (juce::String ("space lock: poll fired - focus inside the hosted synth, handing Space to the roll (mode: ")
                              + (roll.spaceBarDAW ? "DAW" : "PLUGIN") + ")");
    // Handed straight to the roll's key handler, since the focus is in another window and the key
    // would not reach it by itself. The edge test above limits this to once per press.
    roll.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey));
}

void TonquillAudioProcessorEditor::updateBeatIndicator()
{
    auto& p = *processor;
    auto& metronome = p.block.metronome;
    const bool playing = p.isHostPlaying() || p.ownTransportPlaying.load();
    const double now = clock->highResolutionMs();
    const auto r = readBeatRing (beatIndicator, metronome, now, playing);
    // The audio side gets the standalone's output delay when one can be asked for, and 0 in a
    // host.
    if (r.latencyDue)
    {
        const double latency = isStandalone() && standaloneOutputLatencyMs ? standaloneOutputLatencyMs() : 0.0;
        metronome.latencyOffsetMs.exchange (latency);
    }
    // The display copies the beat that readBeatRing left in beatIndicator, so this has to follow
    // the call above.
    if (r.repaintTempo)
    {
        bpmDisplay.currentBeat = beatIndicator.shownBeat;
        bpmDisplay.beatsPerBar = beatIndicator.shownBeatsPerBar;
        bpmDisplay.repaint();
    }
    // An accented beat is passed on as 0 and any other as 1, with the time of the flash rather
    // than the time of this tick.
    if (r.flashed)
        metronomeButton.noteBeat (r.flashTimeMs, r.accent ? 0 : 1);
    // Called on every tick, also without a new beat, so that a flash already begun can run on.
    metronomeButton.tick();
}

WhatsNewInputs TonquillAudioProcessorEditor::whatsNewInputs (juce::uint32 sinceOpenMs)
{
    const auto& settings = AppSettings::getInstance();
    WhatsNewInputs in;
    in.sinceOpenMs = sinceOpenMs;
    in.settingOn = settings.showWhatsNewOnStartup;
    in.firstRun = tickHooks.isFirstRun && tickHooks.isFirstRun();
    // Called without a check, so callers must make sure this hook is set; calling an empty
    // std::function throws. The first-run hook above may be missing and then counts as no.
    in.unseenNews = tickHooks.countUnseenNews();
    in.lastSeenVersion = settings.lastSeenWhatsNewVersion;
    return in;
}

bool TonquillAudioProcessorEditor::whatsNewStillToOpen()
{
    if (timerState.whatsNewHandled || ! tickHooks.countUnseenNews || ! tickHooks.showWhatsNew
        || ! AppSettings::getInstance().showWhatsNewOnStartup)
        return false;
    // Asks ahead whether the window will open: the elapsed time is raised to at least 1400, so at
    // 300 ms the answer is the one due after the wait. Nothing is marked or saved here.
    const juce::uint32 sinceOpen = clock->millisecondCounter() - openTimeMs;
    return decideWhatsNew (whatsNewInputs (std::max<juce::uint32> (sinceOpen, 1400)), kVersionText) == WhatsNewAction::markAndShow;
}

void TonquillAudioProcessorEditor::runWhatsNewDecision()
{
    auto& ts = timerState;
    // Called on each tick, even after the decision is made, because it stands before the returns.
    call (tickHooks.startReleaseNotesFetch);
    if (ts.whatsNewHandled || ! tickHooks.countUnseenNews || ! tickHooks.showWhatsNew)
        return;
    auto& settings = AppSettings::getInstance();
    const juce::uint32 sinceOpen = clock->millisecondCounter() - openTimeMs;
    // Repeats the first test of decideWhatsNew so that the unseen news are not counted on every
    // tick of the wait.
    if (sinceOpen < 1400 || ! settings.showWhatsNewOnStartup)
        return;
    const auto in = whatsNewInputs (sinceOpen);
    const auto action = decideWhatsNew (in, kVersionText);
    // Leaves the decision open, so news arriving later in the session can still bring up the
    // window.
    if (action == WhatsNewAction::wait)
        return;
    // Marked and saved before the window opens, so the version counts as seen however the window
    // is closed, and later ticks return early. A first run passes here too, without a window.
    ts.whatsNewHandled = true;
    settings.lastSeenWhatsNewVersion = kVersionText;
    settings.saveSettings();
    if (action == WhatsNewAction::markAndShow)
        tickHooks.showWhatsNew (in.unseenNews > 0);
}

} // namespace tq
