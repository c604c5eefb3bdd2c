/*
 * Keeps a film in step with a musical beat. The host calls syncTo with the beat; it is turned into
 * a film time, the policy compares that with the engine's position, and the resulting pause, seek
 * and play commands go to the engine. The session holds what is remembered (path, anchor, rate,
 * markers), while loaded, primed and fitted track how far the current film has come: opened, seen
 * ready by a sync, and sized. The content component shows the state and is refreshed by hand after
 * changes. With the trace on, syncs are also recorded for export as CSV.
 */
#include "video/VideoDocumentWindow.h"

#include "platform/AppFolders.h"
#include "platform/NativeWindowOps.h"
#include "platform/OutsideFile.h"
#include "platform/PrivateFolder.h"
#include "video/VideoWindowContent.h"
#include "video/core/Mp4Probe.h"
#include "video/core/VideoClock.h"
#include "video/core/VideoErrors.h"
#include "video/core/VideoFiles.h"
#include "video/platform/MpvPlayer.h"

#include <algorithm>
#include <cmath>

namespace tq
{

// Replaceable before a window is made. With an empty function the window opens without an engine
// and loadVideo reports that playback is unavailable.
std::function<std::unique_ptr<VideoEngine>()> VideoDocumentWindow::makeEngine = []
{ return std::unique_ptr<VideoEngine> (std::make_unique<MpvPlayer>()); };

namespace
{
const VideoWindow::Palette& builtInPalette()
{
    static const VideoWindow::Palette p { { juce::Colour (0xff0a0e1a), juce::Colour (0xff11151f), juce::Colour (0xff334155),
                                            juce::Colour (0xff161d2b), juce::Colour (0xffe2e8f0), juce::Colour (0xff94a3b8),
                                            juce::Colour (0xff3b82f6), juce::Colour (0xfffbbf24), juce::Colour (0xfff87171),
                                            juce::Colour (0xe0080c14), juce::Colour (0xf0040810), juce::Colour (0x15ffffff),
                                            juce::Colour (0xff2a3444), juce::Colour (0xff0d1117), juce::Colour (0xffd6dde8),
                                            juce::Colour (0xfffbbf24) } };
    return p;
}
} // namespace

// The settings are copied and no film is opened here, even if they name one; reloadRemembered does
// that.
VideoDocumentWindow::VideoDocumentWindow (const VideoSessionState& settings, HostCallbacks h)
    : juce::DocumentWindow (kTitle, juce::Colour (kBackground), juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton),
      session (settings),
      hooks (std::move (h)),
      engine (makeEngine ? makeEngine() : nullptr)
{
    // Silent until loadVideo applies the state of the mute button.
    if (engine != nullptr)
        engine->setMuted (true);
    setBackgroundColour (getPalette().colours[0]);
    setUsingNativeTitleBar (true);
    setResizable (true, false);
    setResizeLimits (kMinWidth, kMinHeight, kMaxSize, kMaxSize);
    // The window owns the component through setContentOwned; content is a plain second pointer to
    // it.
    auto* c = new VideoWindowContent (*this);
    content = c;
    setContentOwned (c, false);
    centreWithSize (kStartWidth, kStartHeight);
    setVisible (true);
    // Needs the native peer and does nothing without one, hence after the window has been made
    // visible.
    applyOnTop();
    c->grabKeyboardFocus();
    c->refreshFpsText();
    c->refreshStatus();
}

// Background work ends first, then the engine stops, and the content goes last. The content holds
// a reference to this window, so it is deleted here while the members still exist; left to the
// base class it would outlive them.
VideoDocumentWindow::~VideoDocumentWindow()
{
    content->cancelWaveJob();
    waitForVideoJobs();
    traceWriters.joinAll();
    if (engine != nullptr)
        engine->stop();
    clearContentComponent();
    content = nullptr;
}

VideoWindow::Palette VideoDocumentWindow::getPalette() const
{
    return hooks.palette ? hooks.palette() : builtInPalette();
}

// Tells the host that the settings changed, except while applySettings is putting in the host's
// own values.
void VideoDocumentWindow::notify()
{
    if (! suppressNotify && hooks.settingsChanged)
        hooks.settingsChanged();
}

void VideoDocumentWindow::showMessage (const juce::String& text) const
{
    if (hooks.showHint)
        hooks.showHint (text);
}

void VideoDocumentWindow::resetSync()
{
    policy.reset();
}

// Beats per minute, 120 without a host callback. The floor of 1 keeps the division in syncTo away
// from zero.
double VideoDocumentWindow::tempo() const
{
    return hooks.currentBpm ? std::max (1.0, hooks.currentBpm()) : 120.0;
}

void VideoDocumentWindow::applyOnTop()
{
    if (auto* peer = getPeer())
        platform::setKeepAbove (reinterpret_cast<platform::NativeWindowHandle> (peer->getNativeHandle()), session.videoOnTop);
}

void VideoDocumentWindow::restoreAndFront()
{
    if (isMinimised())
        setMinimised (false);
    toFront (true);
}

void VideoDocumentWindow::setStatusLabel (const juce::String& label)
{
    clockLabel = label;
    content->refreshStatus();
}

// Kept for the trace records that follow; the syncing itself does not use these times.
void VideoDocumentWindow::setTickTimes (double tickStart, double positionSampled)
{
    trace.tickEntry = tickStart;
    trace.beatRead = positionSampled;
}

// ---- commands ---------------------------------------------------------------------------------

juce::String VideoDocumentWindow::loadVideo (const juce::String& path)
{
    // Remembered before any check, so a path that fails to open stays in the session.
    session.videoPath = path;
    primed = false;
    const juce::File file (path);
    // A rate already in the session is kept together with its time offset; the file is probed only
    // when the rate is unset.
    if (session.videoFps <= 0.0 && isOpenableVideoFile (path))
    {
        double offset = session.videoTimeOffset;
        session.videoFps = probeMp4FrameRate (file, &offset);
        session.videoTimeOffset = offset;
    }
    resetSync();
    pendingSeekTarget = kVideoUnsetTime;
    edge = 0;
    // No fit is pending, so loading keeps the window's size; fit() clears this flag to ask for
    // one.
    fitted = true;
    juce::String error;
    const auto read = juce::File::isAbsolutePath (path) ? platform::checkOutsideFile (file, platform::kOutsideFileNoLimit, true)
                                                        : platform::FileRead {};
    // The first failing test supplies the message, and the engine gets the file only when all the
    // others pass. An empty string means success, both here and for the caller.
    if (engine == nullptr)
        error = "Video playback is not available in this build.";
    else if (! read.ok())
        error = platform::couldNotRead (file, read.reason());
    else if (! isOpenableVideoFile (path))
        error = "The file could not be read.";
    else
        error = engine->load (file);
    errorText = error;
    loaded = error.isEmpty();
    setName (loaded ? file.getFileName() + " - Tonquill" : juce::String (kTitle));
    if (engine != nullptr)
        engine->setMuted (content->button (VideoWindowContent::muteButton).active);
    // The job for the previous film is cancelled before its peaks are cleared, and this happens
    // even if the new film failed to load.
    content->cancelWaveJob();
    content->peaks.clear();
    content->decodedDuration = 0.0;
    // Does not depend on the engine: a readable film gets its waveform even when the engine
    // refused it. The second argument is true while the frame rate is still unknown.
    if (isOpenableVideoFile (path) && read.ok())
        content->startWaveJob (path, session.videoFps <= 0.0);
    content->refreshFpsText();
    content->refreshStatus();
    content->resized();
    notify();
    return error;
}

// Closes the film but leaves path, markers and anchor in the session, so reloadRemembered can open
// it again. clearVideo also forgets the path.
void VideoDocumentWindow::unloadVideo()
{
    content->cancelWaveJob();
    if (engine != nullptr)
        engine->stop();
    resetSync();
    pendingSeekTarget = kVideoUnsetTime;
    loaded = false;
    primed = false;
    errorText.clear();
    content->peaks.clear();
    content->decodedDuration = 0.0;
    setName (kTitle);
    content->refreshStatus();
    notify();
}

void VideoDocumentWindow::clearVideo()
{
    unloadVideo();
    session.videoPath.clear();
    content->refreshStatus();
}

void VideoDocumentWindow::reloadRemembered()
{
    if (isOpenableVideoFile (session.videoPath))
        loadVideo (session.videoPath);
}

// A rate of 0 makes the next loadVideo probe the file again. Nothing is refreshed or reported to
// the host here.
void VideoDocumentWindow::resetAnchors()
{
    session.videoMarkers.clear();
    session.videoAnchorBeat = session.videoAnchorSec = session.videoFps = 0.0;
}

void VideoDocumentWindow::applySettings (const VideoSessionState& s)
{
    // Also covers the notify inside unloadVideo below.
    const juce::ScopedValueSetter<bool> quiet (suppressNotify, true);
    // Compared before the session is overwritten, since afterwards both paths are equal.
    const bool pathChanged = s.videoPath != session.videoPath;
    session = s;
    resetSync();
    pendingSeekTarget = kVideoUnsetTime;
    // A changed path closes the old film but does not open the new one; that takes a call of
    // reloadRemembered.
    if (loaded && pathChanged)
        unloadVideo();
    content->refreshFpsText();
    applyOnTop();
    content->refreshStatus();
}

void VideoDocumentWindow::addMarker (double t, const juce::String& label)
{
    auto& m = session.videoMarkers;
    // Times before the start become 0. An empty label is numbered by the count, so the fourth
    // marker becomes M4.
    VideoMarker marker { std::max (0.0, t), label.isNotEmpty() ? label : "M" + juce::String (static_cast<int> (m.size()) + 1) };
    // Keeps the list sorted by time, which the binary search itself relies on; a marker at an
    // equal time goes after the existing ones.
    m.insert (std::upper_bound (m.begin(), m.end(), marker.time, [] (double v, const VideoMarker& x) { return v < x.time; }),
              marker);
    content->refreshStatus();
    content->repaint();
    notify();
}

void VideoDocumentWindow::removeMarker (int index)
{
    auto& m = session.videoMarkers;
    if (index < 0 || index >= static_cast<int> (m.size()))
        return;
    m.erase (m.begin() + index);
    content->refreshStatus();
    content->repaint();
    notify();
}

// Index of the closest marker strictly nearer than maxDistance, or -1. With markers at 2.0 and
// 3.0, t = 2.4 and a limit of 0.5, the first is 0.4 away and wins. Of two equally near, the
// earlier index stays.
int VideoDocumentWindow::nearestMarker (double t, double maxDistance) const
{
    int best = -1;
    double bestDistance = maxDistance;
    for (size_t i = 0; i < session.videoMarkers.size(); ++i)
        if (const double d = std::abs (session.videoMarkers[i].time - t); d < bestDistance)
        {
            bestDistance = d;
            best = static_cast<int> (i);
        }
    return best;
}

// For changes to how beats map to film time: the policy starts afresh, so it does not judge the
// new target by the old mapping.
void VideoDocumentWindow::alignmentChanged()
{
    resetSync();
    notify();
    content->refreshFpsText();
    content->refreshStatus();
}

void VideoDocumentWindow::setFpsOverride (int item)
{
    // Item 1 goes back to the file's own rate, or 0 if the path cannot be opened. The null pointer
    // leaves the time offset as it is.
    if (item == 1)
    {
        session.videoFps = isOpenableVideoFile (session.videoPath) ? probeMp4FrameRate (juce::File (session.videoPath), nullptr) : 0.0;
        content->fpsOverrideItem = 0;
    }
    else if (item >= 10 && item <= 17)
    {
        // Items 10 to 17 are entries 0 to 7 of the table, so item 12 takes entry 2. Other items
        // return without any change or notice.
        session.videoFps = kFpsChoices[item - 10];
        content->fpsOverrideItem = item;
    }
    else
        return;
    alignmentChanged();
}

void VideoDocumentWindow::toggleOnTop()
{
    session.videoOnTop = ! session.videoOnTop;
    applyOnTop();
    notify();
    content->refreshFpsText();
    content->refreshStatus();
}

void VideoDocumentWindow::setMuted (bool muted)
{
    if (engine != nullptr)
        engine->setMuted (muted);
}

// Asks for a fit that the next syncTo with a ready engine carries out. A window narrower than the
// film gets full size, otherwise half, so repeated calls can alternate: for a film 1280 wide, a
// window of 900 gives 1.0 and one of 1280 gives 0.5. An unknown film size counts as full.
void VideoDocumentWindow::fit()
{
    int w = 0, h = 0;
    const bool known = engine != nullptr && engine->nativeSize (w, h);
    fitScale = (! known || getWidth() < w - 2) ? 1.0 : 0.5;
    fitted = false;
}

// Pauses and leaves the rest to the host's callback; the window neither hides nor deletes itself.
void VideoDocumentWindow::closeButtonPressed()
{
    if (engine != nullptr && engine->isPlaying())
        engine->pause();
    if (hooks.closed)
        hooks.closed();
}

// ---- sync -------------------------------------------------------------------------------------

double VideoDocumentWindow::videoTimeToBeat (double t) const
{
    // The reverse of the target in syncTo, for times without the offset. With 2 s anchored to beat
    // 4 at 120 bpm, 3 s is beat (3 - 2) * 2 + 4 = 6.
    return (t - session.videoAnchorSec) * tempo() / 60.0 + session.videoAnchorBeat;
}

// Position in the film time that anchor and markers use, with the offset taken off; 0 until a sync
// has found the engine ready. Not const, because it drops a seek target once reached.
double VideoDocumentWindow::currentVideoTime()
{
    if (! primed || engine == nullptr || ! engine->isReady())
        return 0.0;
    double t = engine->position();
    // After a seek while paused the engine may still report the old position, so the target is
    // returned until the engine is within half a frame of it, 0.02 s at 25 fps. While playing, the
    // engine's own position is used.
    if (pendingSeekTarget != kVideoUnsetTime && ! engine->isPlaying())
    {
        if (std::abs (t - pendingSeekTarget) <= 0.5 * frameDuration())
            pendingSeekTarget = kVideoUnsetTime;
        else
            t = pendingSeekTarget;
    }
    return t - session.videoTimeOffset;
}

double VideoDocumentWindow::videoDuration() const
{
    if (! primed || engine == nullptr || ! engine->isReady())
        return 0.0;
    return std::max (0.0, engine->duration() - session.videoTimeOffset);
}

// Record for a sync that ends before the policy runs. It reads nothing from the engine, so it also
// works when there is none.
void VideoDocumentWindow::traceEarlyRecord (int state, double now, double beat, bool playing)
{
    if (! trace.enabled)
        return;
    auto& r = trace.appendRecord();
    r.tickEntry = trace.tickEntry;
    r.beatRead = trace.beatRead;
    r.syncCall = now;
    r.state = state;
    r.beat = beat;
    r.playing = playing;
    r.clock = videoClockCode (clockLabel);
    r.bpm = hooks.currentBpm ? hooks.currentBpm() : 0.0;
}

// The caller must have checked that the engine exists. The time these queries take is recorded
// too, so their own cost can be told from a late sync.
void VideoDocumentWindow::queryEngineForTrace (VideoSyncTraceRecord& r, double now)
{
    const double start = videoNowSeconds();
    r.paused = engine->isPaused();
    r.ended = engine->isEnded();
    r.seeking = engine->isSeeking();
    r.readyState = engine->readyState();
    const auto events = engine->eventCounts();
    std::copy (events.begin(), events.end(), r.events.begin());
    auto& s = trace.stats;
    // The statistics are asked for at most four times a second; records in between repeat the
    // stored values, and statAge tells how old they are.
    if (s.queryTime < 0.0 || now - s.queryTime >= 0.25)
    {
        s.framesRendered = engine->statistic (VideoEngine::framesRendered, &s.resultCode, &s.variantType);
        s.framesDropped = engine->statistic (VideoEngine::framesDropped, nullptr, nullptr);
        s.jitter = engine->statistic (VideoEngine::jitter, nullptr, nullptr);
        s.frameDelay = engine->statistic (VideoEngine::frameDelay, nullptr, nullptr);
        s.queryTime = now;
    }
    r.queryCostMs = static_cast<float> ((videoNowSeconds() - start) * 1000.0);
}

// The stages run in order: not loaded, media error, not ready, then the policy. The first three
// leave a short trace record and send the engine no command.
void VideoDocumentWindow::syncTo (double beat, bool playing)
{
    const double now = videoNowSeconds();
    if (! loaded || engine == nullptr)
    {
        traceEarlyRecord (VideoSyncTraceRecord::notLoaded, now, beat, playing);
        return;
    }
    if (engine->hasMediaError())
    {
        traceEarlyRecord (VideoSyncTraceRecord::failed, now, beat, playing);
        // The text is worked out once per failure, so the film's first bytes are not read again on
        // each call. loadVideo and unloadVideo reset it.
        if (errorText.isEmpty())
        {
            // Bytes of no film at all are said to be that, not a codec the system lacks.
            const juce::File film (session.videoPath);
            const int code = engine->errorCode();
            errorText = code >= 2 && code <= 4 && juce::File::isAbsolutePath (session.videoPath) && ! startsLikeFilm (film)
                            ? platform::couldNotRead (film, "not a video file")
                            : videoMediaErrorText (code);
            content->refreshStatus();
        }
        return;
    }
    if (! engine->isReady())
    {
        traceEarlyRecord (VideoSyncTraceRecord::notReady, now, beat, playing);
        return;
    }
    if (! primed)
    {
        // The first sync that finds the engine ready starts from a fresh policy, and from here on
        // the position and duration getters answer.
        primed = true;
        resetSync();
    }
    if (! fitted)
    {
        fitted = true;
        fitToVideo();
    }
    const double bpm = tempo();
    VideoSyncInput in;
    // With beat 4 anchored to 2 s, 120 bpm and an offset of 0.1 s, beat 6 gives 2 * 60 / 120 + 2 +
    // 0.1 = 3.1 s on the engine's time line.
    in.target = (beat - session.videoAnchorBeat) * 60.0 / bpm + session.videoAnchorSec + session.videoTimeOffset;
    in.playing = playing;
    in.enginePos = engine->position();
    in.enginePlaying = engine->isPlaying();
    in.duration = engine->duration();
    in.start = session.videoTimeOffset;
    in.frameDur = frameDuration();
    in.now = now;

    // The engine's state is taken before the commands change it; the record is appended after
    // them, so that it can also hold their results.
    VideoSyncTraceRecord scratch;
    if (trace.enabled)
        queryEngineForTrace (scratch, now);

    // One step can give several commands; they are carried out as pause, seek, play, so playback
    // starts from the new position.
    const auto cmd = policy.step (in);
    if (cmd.pause)
        engine->pause();
    if (cmd.seek)
    {
        engine->seekTo (std::max (0.0, cmd.seekTo));
        // Remembered only for a paused film, where currentVideoTime shows it until the engine
        // arrives. In playback the position moves on, so a fixed target would be wrong.
        pendingSeekTarget = playing ? kVideoUnsetTime : cmd.seekTo;
    }
    if (cmd.play)
        engine->play();

    if (trace.enabled)
    {
        auto& r = trace.appendRecord();
        r = scratch;
        r.tickEntry = trace.tickEntry;
        r.beatRead = trace.beatRead;
        r.syncCall = now;
        r.state = VideoSyncTraceRecord::step;
        r.clock = videoClockCode (clockLabel);
        r.beat = beat;
        // The host's value as it came, or 0 without a callback, whereas the target above uses the
        // tempo with its floor and default.
        r.bpm = hooks.currentBpm ? hooks.currentBpm() : 0.0;
        r.playing = playing;
        r.target = in.target;
        r.enginePos = in.enginePos;
        r.enginePlaying = in.enginePlaying;
        r.drift = policy.drift;
        r.driftTol = policy.driftTol;
        r.discResidual = policy.discResidual;
        r.discTol = policy.discTol;
        r.discontinuity = policy.discontinuity;
        r.cooldownLeft = policy.cooldownLeft;
        r.reason = cmd.reason;
        r.edge = cmd.edge;
        r.cmdSeek = cmd.seek;
        r.seekTo = cmd.seekTo;
        // The last result belongs to an earlier seek unless one was issued in this step, hence the
        // marker value; play and pause are treated alike.
        r.hrSeek = cmd.seek ? engine->lastSeekResult : kVideoResultNotIssued;
        r.cmdPlay = cmd.play;
        r.hrPlay = cmd.play ? engine->lastPlayResult : kVideoResultNotIssued;
        r.cmdPause = cmd.pause;
        r.hrPause = cmd.pause ? engine->lastPauseResult : kVideoResultNotIssued;
        const auto& s = trace.stats;
        r.statAge = s.queryTime < 0.0 ? -1.0 : now - s.queryTime;
        r.statHr = s.resultCode;
        r.statVt = s.variantType;
        r.framesRendered = s.framesRendered;
        r.framesDropped = s.framesDropped;
        r.jitter = s.jitter;
        r.frameDelay = s.frameDelay;
        // Slots 0 to 7 count the policy's seeks by reason, with others clamped into that range;
        // slot 8 is used by fitToVideo.
        if (cmd.seek)
            ++trace.seekCounts[static_cast<size_t> (std::clamp (cmd.reason, 0, 7))];
        if (playing)
            trace.lastDrift = policy.drift;
    }
    // A changed edge shows at once. Otherwise the status is refreshed at intervals above 0.08 s,
    // about twelve times a second at most, however often syncs come.
    if (cmd.edge != edge)
    {
        edge = cmd.edge;
        content->refreshStatus();
    }
    if (now - lastStatusRefresh > 0.08)
    {
        lastStatusRefresh = now;
        content->refreshStatus();
    }
}

// Pauses the picture without asking the policy or moving it. The trace notes it with beat 0 and
// playing set.
void VideoDocumentWindow::holdVideo()
{
    traceEarlyRecord (VideoSyncTraceRecord::hold, videoNowSeconds(), 0.0, true);
    if (isLoadedAndReady() && engine->isPlaying())
        engine->pause();
}

// Called with an engine that is ready. Sizes the window to the film, then seeks to the anchor.
void VideoDocumentWindow::fitToVideo()
{
    int w = 0, h = 0;
    if (engine->nativeSize (w, h) && w > 0 && h > 0)
    {
        const int width = std::clamp (juce::roundToInt (w * fitScale), kMinFitWidth, kMaxFitWidth);
        // The height follows the clamped width, so the proportions hold until the height itself is
        // clamped. A 1280 x 720 film at half scale, if 640 is within the limits, gives 360 + 126 +
        // 30 = 516.
        int height = juce::roundToInt (static_cast<double> (h) * width / w) + 126 + (width < 958 ? 30 : 0);
        height = std::clamp (height, kMinFitHeight, kMaxFitHeight);
        setSize (width, height);
    }
    content->updatePicture();
    // An anchor before the film's start seeks to the start, which lies at the time offset on the
    // engine's time line.
    const double target = std::max (0.0, session.videoAnchorSec) + session.videoTimeOffset;
    engine->seekTo (target);
    if (trace.enabled)
    {
        auto& r = trace.appendRecord();
        r.tickEntry = trace.tickEntry;
        r.beatRead = trace.beatRead;
        r.syncCall = videoNowSeconds();
        r.state = VideoSyncTraceRecord::externalSeek;
        r.origin = 1;
        r.cmdSeek = true;
        r.seekTo = target;
        r.hrSeek = engine->lastSeekResult;
        ++trace.seekCounts[8];
    }
}

// ---- trace ------------------------------------------------------------------------------------

void VideoDocumentWindow::setTraceEnabled (bool on)
{
    trace.setEnabled (on);
    showMessage (on ? "Video sync trace ON - play the clip, then Ctrl+Shift+E in the video window to export"
                    : "Video sync trace off");
    content->refreshStatus();
}

// Describes the film, anchor and policy as they are at export, not at the time of the records. An
// unknown picture size is written as 0x0.
juce::StringArray VideoDocumentWindow::traceHeaderLines() const
{
    int w = 0, h = 0;
    if (engine == nullptr || ! engine->nativeSize (w, h))
        w = h = 0;
    const double duration = engine != nullptr ? engine->duration() : 0.0;
    juce::StringArray lines;
    lines.add ("Tonquill video sync trace - diagnostic only (F-107); times are monotonic seconds");
    lines.add ("records " + juce::String (trace.count()) + " of " + juce::String (VideoSyncTrace::kCapacity));
    lines.add ("beat_read is when the ROLL transport beat was read; a playlist / DAW-cursor beat is read at sync time");
    lines.add ("file " + juce::File (session.videoPath).getFileName());
    lines.add ("native " + juce::String (w) + "x" + juce::String (h) + " | fps_model " + juce::String (session.videoFps, 4)
               + " | frame_dur " + juce::String (frameDuration(), 6) + " | duration " + juce::String (duration, 4)
               + " | time_offset " + juce::String (session.videoTimeOffset, 6));
    lines.add ("anchor beat " + juce::String (session.videoAnchorBeat, 4) + " = " + juce::String (session.videoAnchorSec, 4)
               + " s | muted " + (content->button (VideoWindowContent::muteButton).active ? "1" : "0") + " | clock_now "
               + (clockLabel.isNotEmpty() ? clockLabel : juce::String ("roll/local")));
    lines.add ("policy driftTolFrames " + juce::String (policy.driftTolFrames, 2) + " driftTolMin "
               + juce::String (policy.driftTolMin, 3) + " driftCooldown " + juce::String (policy.driftCooldown, 2)
               + " scrubMinGap " + juce::String (policy.scrubMinGap, 3) + " discontinuitySlack "
               + juce::String (policy.discontinuitySlack, 3));
    if (hooks.diagnostics)
        lines.addArray (hooks.diagnostics());
    return lines;
}

void VideoDocumentWindow::exportSyncTrace()
{
    if (trace.count() == 0)
    {
        showMessage ("Video sync trace is empty - turn it on first (Ctrl+Shift+T)");
        return;
    }
    // Without an application data folder, the user's own folder in the temporary folder.
    auto folder = platform::getApplicationDataFolder();
    if (folder == juce::File())
        folder = platform::getOwnTempFolder();
    if (folder == juce::File())
    {
        showMessage ("Video sync trace could not be written: there is no folder of this user's alone");
        return;
    }
    folder.createDirectory();
    // A file of its own for every export, claimed here so two exports never share one.
    auto file = folder.getChildFile ("video_sync_trace_" + juce::Time::getCurrentTime().formatted ("%Y%m%d_%H%M%S") + ".csv")
                    .getNonexistentSibling (false);
    // If the file cannot be created, the writer skips the writing and the failure is still
    // reported through the message below.
    const bool claimed = file.create().wasOk();
    lastTraceFile = file;
    // Header and records are copied here, so the writer works on its own data while the window
    // goes on recording.
    auto header = traceHeaderLines();
    auto records = trace.copyRecords();
    // The destructor waits for the writer, but the message it posts can arrive after the window is
    // gone; the pointer is then null and nothing is shown.
    juce::Component::SafePointer<juce::Component> safe (this);
    traceWriters.start ([file, claimed, header = std::move (header), records = std::move (records), safe]
    {
        bool ok = false;
        if (claimed)
            if (juce::FileOutputStream out (file, 16384); out.openedOk())
            {
                // A JUCE file stream opens at the end of an existing file, so it is moved to the
                // start and cut there.
                out.setPosition (0);
                out.truncate();
                // The stream is buffered, so a full disk may show only at the flush; the status is
                // read after it.
                ok = out.writeText (videoSyncTraceCsv (header, records), false, false, "\n") && (out.flush(), out.getStatus().wasOk());
            }
        // Back to the message thread, where the window may be touched.
        juce::MessageManager::callAsync ([safe, file, ok]
        {
            if (auto* w = dynamic_cast<VideoDocumentWindow*> (safe.getComponent()))
                w->showMessage (ok ? "Video sync trace -> " + file.getFullPathName()
                                   : "Video sync trace could not be written to " + file.getFullPathName());
        });
    });
}

} // namespace tq
