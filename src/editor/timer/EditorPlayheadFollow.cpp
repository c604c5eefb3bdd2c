// The timer's playhead steps: reading the transport, handing the smoothed playhead to the roll,
// the display-refresh callback between ticks, and the strips repainted when it moves.

#include "editor/core/TonquillAudioProcessorEditor.h"

#include "processor/block/GiveWayToHost.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <cmath>

namespace tq
{
namespace
{

// Gathers the transport values once per tick, so that running flag, wrapping, hold and prediction
// all work from the same reading.
TransportReading readTransport (TonquillAudioProcessor& p)
{
    TransportReading r;
    r.internalPlays = p.ownTransportPlaying.load();
    r.internalPosition = p.ownTransportPosition.load();
    r.hostPlays = p.isHostPlaying();
    r.hostPosition = p.getHostPosition();
    r.previewPlays = p.previewActive.load();
    r.previewLocal = p.previewMode.load() == 1;
    r.playbackMode = p.block.playbackMode.load();
    for (size_t i = 0; i < r.cues.size(); ++i)
    {
        const auto& slot = p.publishedTriggerSlots[i];
        // Filled by position, so the order must match CueVoice: active, start, offset, loopLength,
        // loopBack.
        r.cues[i] = { slot.active.load(), slot.startBeat.load(), slot.patternOffset.load(), slot.loopLength.load(),
                      slot.loopBackOffset.load() };
    }
    r.loopStartBar = p.block.loopStartBar.load();
    r.barLength = p.getBarLengthInQuarters();
    // One call supplies all the loop fields, so they are not picked from separate calls.
    const auto loop = p.getTransportChannel().current();
    r.loopOn = loop.loopOn;
    r.loopStart = loop.loopStart;
    r.loopEnd = loop.loopEnd;
    r.loopEndEffective = loop.loopEndEffective;
    r.loopWrapStart = loop.loopWrapStart;
    r.loopCount = p.block.loopCount.load();
    r.tempo = p.tempoBpm.load();
    return r;
}

// Calling an empty std::function throws, so a hook nobody has set is skipped.
void call (const std::function<void()>& hook)
{
    if (hook)
        hook();
}

} // namespace

// For thickness 2 the marker is wider, 5.2 against 3, which gives 6 + 1 = 7. Strips narrower than
// the drawn playhead would leave traces behind.
int playheadHalfWidth (float thickness)
{
    // The wider of the glow band (1.5 x thickness) and the marker (0.6 x thickness + 4), with a
    // pixel either side for the antialiased edge.
    return static_cast<int> (std::ceil (std::max (1.5f * thickness, 0.6f * thickness + 4.0f))) + 1;
}

// The playhead step of a timer tick. It measures the position, feeds the video window, hands the
// roll its beat and stores the basis from which onDisplayRefresh extrapolates until the next tick.
void TonquillAudioProcessorEditor::followPlayhead()
{
    auto& p = *processor;
    auto& st = playheadState;
    const auto r = readTransport (p);
    const auto t = readTransportPosition (r);
    // Taken right after the reading and before feedVideoWindow, which passes this time on together
    // with the position.
    st.positionSampledSeconds = clock->highResolutionMs() / 1000.0;
    bool justStopped = false;
    // Wrapping comes before the hold, so held is in the same wrapped beats as the position it is
    // compared with.
    const double position = holdPosition (st.hold, t.running, wrapTransportPosition (r, t.position), r.tempo, justStopped);
    if (justStopped && roll.uiFollow != 0)
        roll.repaint();
    st.playPosition = position;
    const bool runningChanged = st.transportRunning != t.running;
    st.transportRunning = t.running;

    feedVideoWindow (t.running, position);

    if (playbackSource == 1)
    {
        // A zero rate makes onDisplayRefresh return early, so it does not move the roll's playhead
        // while the playlist hook is in charge.
        st.prediction.shownRate = 0.0;
        call (tickHooks.playlistPlayhead);
    }
    else
    {
        const double now = clock->highResolutionMs() / 1000.0;
        // When stopped or in trigger cue mode the rate is 0, and smoothPlayhead then returns the
        // measured position unchanged. At 120 bpm it is 2 beats per second.
        const double rate = t.running && r.playbackMode != 1 ? std::max (0.0, r.tempo) / 60.0 : 0.0;
        // Has to run before the prediction is overwritten below, because it compares the position
        // with what the previous tick predicted.
        const double shown = smoothPlayhead (st.prediction, now, position, rate, roll.getPlayheadBeat());
        roll.setPlayheadBeat (shown);
        roll.setPlaying (t.running);
        st.prediction.shownPlayhead = shown;
        st.prediction.shownAt = now;
        st.prediction.shownRate = rate;
        st.prediction.loopEnd = predictionLoopEnd (r);
    }

    // The refresh callback exists only while it has something to move. A live attachment is kept
    // and not rebuilt every tick.
    if (! t.running || r.playbackMode == 1 || activeTab != Tab::PianoRoll)
        vblankAttachment.reset();
    else if (vblankAttachment == nullptr)
        vblankAttachment = std::make_unique<juce::VBlankAttachment> (&roll, [this] { onDisplayRefresh(); });

    call (onSyncNavigationPanels);
    if (roll.uiMarker != st.lastMarkerBeat)
    {
        // Moving the marker switches the source back to the roll, which the branch above takes up
        // at the next tick. On the first tick the stored beat is still -1.0e9, so the marker is
        // merely recorded.
        if (st.lastMarkerBeat > -1.0e8)
            playbackSource = 0;
        st.lastMarkerBeat = roll.uiMarker;
    }
    stepPlaylistSongMode (t.running, position);
    call (tickHooks.learnCompletion);
    if (runningChanged)
        playButton.repaint();
}

void TonquillAudioProcessorEditor::feedVideoWindow (bool running, double position)
{
    if (videoWindow == nullptr)
        return;
    auto& p = *processor;
    VideoFeedInputs in;
    in.running = running;
    in.position = position;
    in.markerBeat = roll.uiMarker;
    in.playlistPlay = playbackSource == 1;
    // Without a playing clip clipBeat stays empty, and computeVideoFeed then decides between the
    // marker and the bare clock.
    if (in.playlistPlay && playingClipBeat)
        in.clipBeat = playingClipBeat();
    in.pluginBuild = ! isStandalone();
    in.hostCursorValid = p.block.published.hostReportedPosition.load();
    in.hostCursor = p.block.published.lastHostPosition.load();
    in.loopStartBar = p.block.loopStartBar.load();
    in.barLength = p.getBarLengthInQuarters();
    const auto feed = computeVideoFeed (videoFeedState, in);
    if (feed.label != videoWindow->getStatusLabel())
        videoWindow->setStatusLabel (feed.label);
    videoWindow->setTickTimes (playheadState.tickStartSeconds, playheadState.positionSampledSeconds);
    // In a playlist gap there is no beat to follow, so the window only steps its clock.
    if (feed.followBeat)
        videoWindow->pollPlayerEvents (feed.beat, feed.playing);
    else
        videoWindow->stepSyncClock();
}

// Runs on display refreshes between ticks. It leaves the prediction untouched, so each refresh
// extrapolates from the last tick; smoothPlayhead learns of the progress made here through the
// roll's own playhead beat.
void TonquillAudioProcessorEditor::onDisplayRefresh()
{
    if (skipsForHost (*processor, timerState.refreshGiveWay))
        return;
    auto& st = playheadState;
    const auto& pr = st.prediction;
    // Also stands back during note edits and recording, when only the timer's steps move the
    // playhead.
    if (pr.shownPlayhead < 0.0 || pr.shownRate <= 0.0 || activeTab != Tab::PianoRoll || roll.noteDragging
        || roll.noteResizing || processor->recordingArmed.load())
        return;
    const double predicted = predictPlayhead (pr, clock->highResolutionMs() / 1000.0);
    // Moves forward only. Written as a negation, the test also rejects a NaN, for which every
    // comparison is false.
    if (! (predicted > roll.getPlayheadBeat()))
        return;
    roll.setPlayheadBeat (predicted);
    const int x = roll.beatToXRounded (predicted);
    const auto strip = playheadStrip (st.playheadX, x, playheadHalfWidth (roll.playheadThickness), roll.getHeight());
    if (x != st.playheadX && ! strip.isEmpty())
        roll.repaint (strip);
    // Shared with updatePlayheadStrips, which must know the last column to repaint the right
    // strip.
    st.playheadX = x;
}

// Repaints only what a moved playhead touches. playheadX -1 means that no earlier column is known,
// in which case the whole roll is repainted instead of a strip. It relies on followPlayhead having
// set transportRunning and playPosition.
void TonquillAudioProcessorEditor::updatePlayheadStrips()
{
    auto& st = playheadState;
    const int h = playheadHalfWidth (roll.playheadThickness);
    const int height = roll.getHeight();
    if (! st.transportRunning)
    {
        // Done once after a stop: with playheadX at -1, later idle ticks repaint nothing here.
        if (st.playheadX >= 0)
        {
            st.playheadX = -1;
            st.navBarPlayheadRect = {};
            roll.repaint();
        }
        return;
    }

    const double viewStart = roll.getViewStartBeat(), rows = roll.getScrollRows(), zoom = roll.getZoomX();
    // After a scroll or zoom the stored column no longer matches the picture, so a strip would
    // clear the wrong place.
    const bool viewMoved = viewStart != st.lastViewStart || rows != st.lastViewRows || zoom != st.lastViewZoomX;
    st.lastViewStart = viewStart;
    st.lastViewRows = rows;
    st.lastViewZoomX = zoom;
    double m = -1.0;
    if (roll.uiFollow != 0 || roll.uiReveal || processor->recordingArmed.load() || viewMoved)
    {
        roll.repaint();
        st.playheadX = -1;
        st.navBarPlayheadRect = {};
    }
    else
    {
        const auto clip = playbackSource == 1 && playingClipBeat ? playingClipBeat() : std::nullopt;
        // -1 stands for a playlist gap, where no clip is playing and the roll shows no playhead.
        m = playbackSource == 1 ? clip.value_or (-1.0) : st.playPosition;
        // Clears the last playhead once on entering the gap.
        if (m < 0.0 && st.playheadX >= 0)
        {
            roll.repaint (st.playheadX - h, 0, 2 * h, height);
            st.playheadX = -1;
        }
        if (m >= 0.0)
        {
            const int x = roll.beatToXRounded (m);
            if (st.playheadX < 0)
                roll.repaint();
            else if (x != st.playheadX)
                roll.repaint (playheadStrip (st.playheadX, x, h, height));
            st.playheadX = x;
        }
    }

    if (const auto nav = roll.nav.stripRect.toNearestInt(); ! nav.isEmpty())
        roll.repaint (nav);
    const auto marker = m >= 0.0 ? roll.getNavBarPlayheadRect (m) : juce::Rectangle<int>();
    // Both rectangles are needed: the old one to clear the marker, the new one to draw it.
    if (marker != st.navBarPlayheadRect)
    {
        roll.repaint (st.navBarPlayheadRect);
        roll.repaint (marker);
        st.navBarPlayheadRect = marker;
    }

    if (processor->block.triggerPolyMode.load() != 1)
        return;
    for (size_t j = 0; j < 8; ++j)
    {
        const auto& slot = processor->publishedTriggerSlots[j];
        auto& cx = st.cueCursorX[j];
        if (slot.active.load())
        {
            // A cue whose start still lies ahead gives a negative time and gets no cursor yet.
            const double elapsed = st.playPosition - slot.startBeat.load();
            if (elapsed >= 0.0)
            {
                const double t = wrapLoopTime (elapsed, slot.patternOffset.load(), slot.loopLength.load(), slot.loopBackOffset.load());
                // Converting a NaN or infinity to a pixel column would be undefined, so such a
                // time leaves the cursor where it was.
                if (std::isfinite (t))
                {
                    // The limits keep far-off columns in a range where the strip arithmetic cannot
                    // overflow.
                    const int x = std::clamp (roll.beatToXRounded (t), -10000, roll.getWidth() + 10000);
                    if (cx >= 0 && cx != x)
                        roll.repaint (cx - h, 0, 2 * h, height);
                    roll.repaint (x - h, 0, 2 * h, height);
                    cx = x;
                }
            }
            // Set even if no column was stored, which is why the clean-up below checks cx again.
            st.cueCursorShown[j] = true;
        }
        else if (st.cueCursorShown[j])
        {
            if (cx >= 0)
                roll.repaint (cx - h, 0, 2 * h, height);
            cx = -1;
            st.cueCursorShown[j] = false;
        }
    }
}

// Follows the host's cursor in plug-in builds while the transport is stopped, or in trigger cue
// mode. -1 means hidden, and showing, moving and hiding all pass through the same comparison with
// the last column.
void TonquillAudioProcessorEditor::updateHostCursorStrip()
{
    auto& st = playheadState;
    auto& p = *processor;
    int d = -1;
    const auto& published = p.block.published;
    const bool cursorValid = published.hostReportedPosition.load();
    if (! isStandalone() && cursorValid && (! st.transportRunning || p.block.playbackMode.load() == 1))
    {
        // With loop start bar 3 and 4 beats per bar, host beat 10 is shown at 2; anything before
        // that bar is hidden.
        const double beat = published.lastHostPosition.load() - (p.block.loopStartBar.load() - 1.0) * p.getBarLengthInQuarters();
        d = beat >= 0.0 ? roll.beatToXRounded (beat) : -1;
    }
    if (d == st.dawCursorX)
        return;
    // At thickness 2 this is 10, so each strip is 20 pixels wide.
    const int half = 6 + static_cast<int> (2.0f * roll.playheadThickness);
    if (st.dawCursorX >= 0)
        roll.repaint (st.dawCursorX - half, 0, 2 * half, roll.getHeight());
    if (d >= 0)
        roll.repaint (d - half, 0, 2 * half, roll.getHeight());
    st.dawCursorX = d;
}

} // namespace tq
