// The playhead: running and position per mode, loop wrapping, holding against host jitter, the
// prediction and its loop-end cap, the repainted strips and the display-refresh callback.

#include "editor/core/EditorFixture.h"
#include "app/AppSettings.h"
#include "pianoroll/playlist/PlaylistView.h"

#include "pianoroll/core/RollClock.h"

namespace tq
{
namespace
{

using test::EditorTest;
using Tab = TonquillAudioProcessorEditor::Tab;

TEST (EditorPlayhead, RunningAndPositionPerMode)
{
    // The inputs are the two transports, the preview flags, the mode and a cue; running and
    // position are the answer. A dialog preview stops the playhead of the own transport, while a
    // local one lets it run.
    struct Case
    {
        const char* name;
        bool internal, host, preview, previewLocal;
        int mode;
        bool cueActive;
        bool running;
        double position;
    };
    // internal position 3, host position 7
    const Case cases[] = {
        { "stopped", false, false, false, false, 0, false, false, 3.0 },
        { "own transport", true, false, false, false, 0, false, true, 3.0 },
        { "host plays: its position", false, true, false, false, 0, false, true, 7.0 },
        { "own transport under a dialog preview", true, false, true, false, 0, false, false, 3.0 },
        { "own transport under a local preview", true, false, true, true, 0, false, true, 3.0 },
        { "trigger mode ignores the host", false, true, false, false, 1, false, false, 3.0 },
        { "trigger mode runs with a cue", false, true, false, false, 1, true, true, 3.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TransportReading r;
        r.internalPlays = c.internal;
        r.internalPosition = 3.0;
        r.hostPlays = c.host;
        r.hostPosition = 7.0;
        r.previewPlays = c.preview;
        r.previewLocal = c.previewLocal;
        r.playbackMode = c.mode;
        // One active cue is enough, whichever place it has in the list, so an index other than the
        // first is used.
        r.cues[5].active = c.cueActive;
        const auto t = readTransportPosition (r);
        EXPECT_EQ (t.running, c.running);
        EXPECT_EQ (t.position, c.position);
    }
}

// The steps come in a fixed order: the host's bar offset is taken off, then a transport loop with
// some length wraps the position, and only without one does the loop region apply.
TEST (EditorPlayhead, WrapsTransportLoopAndCountedLoops)
{
    struct Case
    {
        const char* name;
        bool host;
        double startBar;
        bool loopOn;
        double loopStart, loopEnd;
        double endEffective, wrapStart, count;
        double in, expected;
    };
    // In the second row bar 3 lies two bars of 4 beats in, so 17.5 becomes 9.5 and then 4 + 5.5 -
    // 4 = 5.5. An endless region 4..16 takes 30 to 4 + (26 mod 12) = 6. With a count of 2 the
    // region is played twice, to beat 32: 18 shows 2, and 33 runs on.
    const Case cases[] = {
        { "transport loop 4..8, 9.5 shows 5.5", false, 1.0, true, 4.0, 8.0, 0.0, 0.0, 0.0, 9.5, 5.5 },
        { "host bar offset first", true, 3.0, true, 4.0, 8.0, 0.0, 0.0, 0.0, 17.5, 5.5 },
        { "before the loop end stays", false, 1.0, true, 4.0, 8.0, 0.0, 0.0, 0.0, 7.9, 7.9 },
        { "empty transport loop falls to the region", false, 1.0, true, 8.0, 8.0, 16.0, 4.0, 0.0, 18.0, 6.0 },
        { "endless region wraps", false, 1.0, false, 0.0, 0.0, 16.0, 4.0, 0.0, 30.0, 6.0 },
        { "count 0.5 never wraps", false, 1.0, false, 0.0, 0.0, 16.0, 0.0, 0.5, 18.0, 18.0 },
        { "count 1 never wraps", false, 1.0, false, 0.0, 0.0, 16.0, 0.0, 1.0, 18.0, 18.0 },
        { "count 2 wraps once", false, 1.0, false, 0.0, 0.0, 16.0, 0.0, 2.0, 18.0, 2.0 },
        { "count 2 runs past after one repeat", false, 1.0, false, 0.0, 0.0, 16.0, 0.0, 2.0, 33.0, 33.0 },
        { "wrap start too close to the end counts as 0", false, 1.0, false, 0.0, 0.0, 16.0, 15.5, 0.0, 17.0, 1.0 },
        { "negative wrap start counts as 0", false, 1.0, false, 0.0, 0.0, 16.0, -4.0, 0.0, 17.0, 1.0 },
        { "no region", false, 1.0, false, 0.0, 0.0, 0.0, 0.0, 0.0, 40.0, 40.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TransportReading r;
        r.hostPlays = c.host;
        r.loopStartBar = c.startBar;
        r.barLength = 4.0;
        r.loopOn = c.loopOn;
        r.loopStart = c.loopStart;
        r.loopEnd = c.loopEnd;
        r.loopEndEffective = c.endEffective;
        r.loopWrapStart = c.wrapStart;
        r.loopCount = c.count;
        EXPECT_DOUBLE_EQ (wrapTransportPosition (r, c.in), c.expected);
    }
    TransportReading trigger;
    // The loop end of 2 is far below 9, so an unchanged 9 shows that the mode is checked before
    // the loop.
    trigger.playbackMode = 1;
    trigger.loopOn = true;
    trigger.loopEnd = 2.0;
    EXPECT_EQ (wrapTransportPosition (trigger, 9.0), 9.0) << "trigger cue mode does not wrap";
}

// A small step back counts as jitter and keeps the shown position; a larger one is a real jump and
// is shown at once.
TEST (EditorPlayhead, HoldsSmallBackwardStepsOnly)
{
    // At 120 BPM the tolerance is max (0.02, 2 x 0.05) = 0.1 beat; at 20 BPM 0.02.
    struct Step
    {
        bool running;
        double in, tempo, shown, held;
        bool justStopped;
    };
    const Step steps[] = {
        { true, 4.0, 120.0, 4.0, 4.0, false },   // starts: held takes it
        { true, 3.95, 120.0, 4.0, 4.0, false },  // jitter back by 0.05: held
        { true, 4.2, 120.0, 4.2, 4.2, false },
        { true, 3.2, 120.0, 3.2, 3.2, false },   // a beat back moves at once
        { true, 3.17, 20.0, 3.17, 3.17, false }, // 0.03 at 20 BPM is beyond 0.02
        { true, 3.16, 20.0, 3.17, 3.17, false },
        { false, 3.5, 120.0, 3.5, 0.0, true },   // stopping clears the hold
        { false, 3.5, 120.0, 3.5, 0.0, false },
    };
    // One state goes through all the steps, so their order matters: each row is judged against the
    // position held by the row before.
    HoldState s;
    for (size_t i = 0; i < std::size (steps); ++i)
    {
        const auto& st = steps[i];
        SCOPED_TRACE (i);
        // Cleared for every step, so that the stop is reported once, in the step where running
        // ends, and not again in the next.
        bool justStopped = false;
        EXPECT_DOUBLE_EQ (holdPosition (s, st.running, st.in, st.tempo, justStopped), st.shown);
        EXPECT_DOUBLE_EQ (s.held, st.held);
        EXPECT_EQ (justStopped, st.justStopped);
    }
}

TEST (EditorPlayhead, PredictionGlidesAndStopsBeforeTheLoopEnd)
{
    PlayheadPrediction p;
    // Last shown at beat 10 at time 100, moving at 2 beats per second, so 0.1 s later it is at
    // 10.2. Three seconds later the half-second limit gives 10 + 0.5 x 2 = 11.
    p.shownPlayhead = 10.0;
    p.shownAt = 100.0;
    p.shownRate = 2.0;
    EXPECT_NEAR (predictPlayhead (p, 100.1), 10.2, 1.0e-9);
    EXPECT_DOUBLE_EQ (predictPlayhead (p, 99.0), 10.0) << "time never runs back";
    EXPECT_DOUBLE_EQ (predictPlayhead (p, 103.0), 11.0) << "at most half a second ahead";
    p.loopEnd = 10.5;
    // Without the cap this would be 10.8. It stops just below 10.5, because a playhead drawn at or
    // past the loop end would show a place the transport does not reach.
    EXPECT_DOUBLE_EQ (predictPlayhead (p, 100.4), 10.5 - 1.0e-6);
    // A negative loop end means there is none, so the cases below run without the cap.
    p.loopEnd = -1.0;

    struct Case
    {
        const char* name;
        double now, position, rate, rollPlayhead, expected;
    };
    // The prediction at 100.1 is 10.2. An error of 0.1 is corrected by 15 percent, to 10.215,
    // which avoids a visible jerk; an error of 0.8 is taken over at once. The roll's own playhead
    // wins at 10.4, a little ahead, but not at 10.6.
    const Case cases[] = {
        { "small error pulls gently", 100.1, 10.3, 2.0, 0.0, 10.2 + 0.15 * 0.1 },
        { "large error jumps", 100.1, 11.0, 2.0, 0.0, 11.0 },
        { "stopped: the position", 100.1, 10.3, 0.0, 0.0, 10.3 },
        { "a roll playhead just ahead wins", 100.1, 10.3, 2.0, 10.4, 10.4 },
        { "a roll playhead far ahead does not", 100.1, 10.3, 2.0, 10.6, 10.2 + 0.15 * 0.1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_NEAR (smoothPlayhead (p, c.now, c.position, c.rate, c.rollPlayhead), c.expected, 1.0e-9);
    }
    // With nothing shown yet there is nothing to predict from, so the position is used as it is.
    PlayheadPrediction none;
    EXPECT_EQ (smoothPlayhead (none, 100.0, 5.0, 2.0, 0.0), 5.0);

    // The end that caps the prediction is chosen as the wrapping chooses it: the transport loop
    // first, here 6, then the region's end of 12, and -1 when there is neither.
    TransportReading r;
    EXPECT_EQ (predictionLoopEnd (r), -1.0);
    r.loopEndEffective = 12.0;
    EXPECT_EQ (predictionLoopEnd (r), 12.0);
    r.loopOn = true;
    r.loopStart = 2.0;
    r.loopEnd = 6.0;
    EXPECT_EQ (predictionLoopEnd (r), 6.0);
}

TEST (EditorPlayhead, StripCoversOldAndNewPositions)
{
    // The strip runs from 5 left of the smaller x to 5 right of the larger, so it starts at 95 and
    // is 4 + 10 = 14 wide. One repaint then clears the old line and draws the new one, whichever
    // way it moved.
    EXPECT_EQ (playheadStrip (100, 104, 5, 300), juce::Rectangle<int> (95, 0, 14, 300));
    EXPECT_EQ (playheadStrip (104, 100, 5, 300), juce::Rectangle<int> (95, 0, 14, 300));
    // -1 means that no playhead was drawn, so there is no strip to repaint.
    EXPECT_TRUE (playheadStrip (-1, 100, 5, 300).isEmpty());
    EXPECT_GE (playheadHalfWidth (2.0f), 6) << "covers the marker";
    EXPECT_GE (playheadHalfWidth (8.0f), 12) << "covers the glow band";
}

TEST (EditorVideoFeed, BeatAndStatusPerModeAndBuild)
{
    struct Case
    {
        const char* name;
        bool running, playlist, plugin;
        // Without a value no clip of the pattern lies under the song position, which is different
        // from a clip at beat 0.
        std::optional<double> clip;
        bool follow;
        double beat;
        bool playing;
        const char* label;
    };
    // position 9, marker 3
    const Case cases[] = {
        { "standalone playing: no label", true, false, false, std::nullopt, true, 9.0, true, "" },
        { "standalone stopped: the marker", false, false, false, std::nullopt, true, 3.0, false, "" },
        { "plug-in playing", true, false, true, std::nullopt, true, 9.0, true, "roll" },
        { "playlist clip", true, true, false, 5.5, true, 5.5, true, "playlist" },
        { "playlist silent", true, true, false, std::nullopt, false, 9.0, true, "playlist (pattern silent)" },
        { "playlist stopped, no clip", false, true, false, std::nullopt, true, 3.0, false, "roll marker" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        VideoFeedState s;
        VideoFeedInputs in;
        in.running = c.running;
        in.position = 9.0;
        in.markerBeat = 3.0;
        in.playlistPlay = c.playlist;
        in.clipBeat = c.clip;
        in.pluginBuild = c.plugin;
        const auto f = computeVideoFeed (s, in);
        EXPECT_EQ (f.followBeat, c.follow);
        // When the feed does not follow a beat, the beat it returns has no meaning and is not
        // compared.
        if (c.follow)
        {
            EXPECT_EQ (f.beat, c.beat);
        }
        EXPECT_EQ (f.playing, c.playing);
        EXPECT_EQ (f.label, c.label);
    }
}

// One state is carried through the calls, as the feed has to remember that the host's cursor has
// been seen. Until then the roll's marker is used.
TEST (EditorVideoFeed, PluginFollowsTheHostCursorOnceItMoves)
{
    VideoFeedState s;
    VideoFeedInputs in;
    in.pluginBuild = true;
    in.markerBeat = 3.0;
    in.loopStartBar = 2.0;
    in.barLength = 4.0;
    auto f = computeVideoFeed (s, in);
    EXPECT_EQ (f.label, "roll marker (DAW cursor idle)");
    EXPECT_EQ (f.beat, 3.0);

    in.hostCursorValid = true;
    // A loop start at bar 2 with 4 beats to the bar is an offset of 4, so cursor 10 is beat 6 of
    // the sketch. Cursor 2 would be beat -2, so the beat comes from the marker while the label
    // still names the cursor.
    in.hostCursor = 10.0;
    f = computeVideoFeed (s, in);
    EXPECT_EQ (f.label, "DAW cursor");
    EXPECT_EQ (f.beat, 6.0) << "the host's bar offset is taken off";
    in.hostCursor = 2.0;  // before the sketch's start: the marker
    f = computeVideoFeed (s, in);
    EXPECT_EQ (f.label, "DAW cursor");
    EXPECT_EQ (f.beat, 3.0);
}

class EditorPlayheadFollowTest : public test::SteppedEditorTest
{
protected:
    // Sets a real size, since the tests compare x positions from the roll's layout, and runs the
    // first tick so that the one-time work is done before a test starts playback.
    TonquillAudioProcessorEditor& open()
    {
        auto& e = openStepped (juce::AudioProcessor::wrapperType_Standalone);
        e.setBounds (0, 0, 1200, 800);
        e.runTick();  // the first tick
        return e;
    }
};

// The callback is attached and dropped by the tick, so every change of transport, tab or mode
// needs a runTick() before it shows.
TEST_F (EditorPlayheadFollowTest, RefreshCallbackOnlyOnTheRollWhilePlayingOutsideTriggerMode)
{
    auto& e = open();
    e.runTick();
    EXPECT_EQ (e.vblankAttachment, nullptr) << "stopped";

    processor->ownTransportPlaying.store (true);
    processor->ownTransportPosition.store (2.0);
    e.runTick();
    EXPECT_NE (e.vblankAttachment, nullptr);
    EXPECT_TRUE (e.roll.isPlaying());
    EXPECT_DOUBLE_EQ (e.roll.getPlayheadBeat(), 2.0);

    e.setActiveTab (Tab::Synth);
    e.runTick();
    EXPECT_EQ (e.vblankAttachment, nullptr) << "the synth tab drops it";
    e.setActiveTab (Tab::PianoRoll);
    e.runTick();
    EXPECT_NE (e.vblankAttachment, nullptr) << "back on the roll it returns on the next tick";

    // The mode is set on the processor and on the roll, so the two agree whichever of them the
    // tick reads.
    processor->block.playbackMode.store (1);
    e.roll.playbackMode = 1;
    e.runTick();
    EXPECT_EQ (e.vblankAttachment, nullptr) << "trigger cue mode";
}

TEST_F (EditorPlayheadFollowTest, RefreshCallbackMovesThePredictedPlayheadForward)
{
    auto& e = open();
    processor->tempoBpm.store (120.0);
    processor->ownTransportPlaying.store (true);
    processor->ownTransportPosition.store (4.0);
    // The tick stores the position, the time and the rate from which the refreshes below predict.
    e.runTick();
    ASSERT_DOUBLE_EQ (e.roll.getPlayheadBeat(), 4.0);

    clock.advance (100.0);  // 0.1 s at 2 beats per second
    e.onDisplayRefresh();
    EXPECT_NEAR (e.roll.getPlayheadBeat(), 4.2, 1.0e-9);
    EXPECT_EQ (e.playheadState.playheadX, e.roll.beatToXRounded (4.2));

    // The time since the tick is now 50 ms, which predicts beat 4.1. That is behind the 4.2
    // already drawn, so nothing moves.
    clock.advance (-50.0);  // a refresh that would move it back does nothing
    e.onDisplayRefresh();
    EXPECT_NEAR (e.roll.getPlayheadBeat(), 4.2, 1.0e-9);

    processor->recordingArmed.store (true);
    // 250 ms after the tick the prediction would be 4.5, so an unchanged 4.2 shows that recording
    // holds it back and not a lack of movement.
    clock.advance (200.0);
    e.onDisplayRefresh();
    EXPECT_NEAR (e.roll.getPlayheadBeat(), 4.2, 1.0e-9) << "recording armed suspends it";
}

// The remembered x tells the next tick which strip to clear. It is -1 whenever the whole roll was
// repainted or no playhead is drawn, since an old x would then point at nothing.
TEST_F (EditorPlayheadFollowTest, StripsTrackTheDrawnPlayheadAndClearOnStop)
{
    auto& e = open();
    processor->ownTransportPlaying.store (true);
    processor->ownTransportPosition.store (1.0);
    e.runTick();  // the view is first seen: full repaint
    EXPECT_EQ (e.playheadState.playheadX, -1);
    processor->ownTransportPosition.store (1.5);
    e.runTick();
    EXPECT_EQ (e.playheadState.playheadX, e.roll.beatToXRounded (1.5));

    e.roll.uiFollow = 1;  // following: the whole roll, no strip
    e.runTick();
    EXPECT_EQ (e.playheadState.playheadX, -1);
    e.roll.uiFollow = 0;
    // The first tick after following ends draws the playhead as a strip again, so its x is
    // remembered once more.
    e.runTick();
    EXPECT_GE (e.playheadState.playheadX, 0);

    processor->ownTransportPlaying.store (false);
    e.runTick();
    EXPECT_EQ (e.playheadState.playheadX, -1);
    EXPECT_TRUE (e.playheadState.navBarPlayheadRect.isEmpty());
    EXPECT_FALSE (e.roll.isPlaying());
}

TEST_F (EditorPlayheadFollowTest, TriggerCueCursorsAppearAndClearOnce)
{
    auto& e = open();
    processor->block.triggerPolyMode.store (1);
    processor->ownTransportPlaying.store (true);
    processor->ownTransportPosition.store (3.0);
    auto& slot = processor->publishedTriggerSlots[2];
    slot.startBeat.store (1.0);
    slot.patternOffset.store (0.0);
    slot.loopLength.store (-1.0);
    // The slot is made active last, when its start, offset and length are already in place, so a
    // reader that sees it active finds the rest filled in.
    slot.active.store (true);
    e.runTick();
    EXPECT_TRUE (e.playheadState.cueCursorShown[2]);
    // The cue started at beat 1 and the transport is at 3, so with an offset of 0 its cursor is at
    // beat 2. The length of -1 means that it does not loop.
    EXPECT_EQ (e.playheadState.cueCursorX[2], e.roll.beatToXRounded (2.0));
    EXPECT_EQ (e.playheadState.cueCursorX[3], -1);

    // The tick after the cue ends clears both the flag and the x, so its old place is not
    // repainted again later.
    slot.active.store (false);
    e.runTick();
    EXPECT_FALSE (e.playheadState.cueCursorShown[2]);
    EXPECT_EQ (e.playheadState.cueCursorX[2], -1);
}

TEST_F (EditorPlayheadFollowTest, MovingTheMarkerHandsPlaybackBackToTheRoll)
{
    auto& e = open();
    // A shown, non-trivial playlist: song mode follows the playback source.
    auto& list = processor->patternList;
    list.placeClip (list.tracks.front(), list.findAdoptedPattern()->id, 4.0, 4.0);
    auto& settings = AppSettings::getInstance();
    // Takes the old value in its capture, before the line below changes it, and puts it back when
    // the test ends, also if it ends early.
    const juce::ScopeGuard restore { [&settings, open = settings.playlistOpen] { settings.playlistOpen = open; } };
    settings.playlistOpen = true;
    // This tick lets the editor see the marker's present place and the open playlist, so that the
    // next ones react to what the test changes.
    e.runTick();
    e.playbackSource = 1;
    e.runTick();
    EXPECT_EQ (e.playbackSource, 1);
    EXPECT_TRUE (processor->songMode.load());
    EXPECT_TRUE (processor->playlistActive.load());
    // Only the marker moves here. The tick notices the difference from the last one, sets the
    // source back to 0, and song mode and the playlist go off with it.
    e.roll.uiMarker = 8.0;
    e.runTick();
    EXPECT_EQ (e.playbackSource, 0);
    EXPECT_FALSE (processor->songMode.load());
    EXPECT_FALSE (processor->playlistActive.load());
}

} // namespace
} // namespace tq
