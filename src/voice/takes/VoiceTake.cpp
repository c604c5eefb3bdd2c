/*
 * Turns the recorder's analysis frames into notes, expression lanes and trigger hits.
 * pollStandalone starts and ends takes, and recordAudioTake connects the live tracker to the
 * recorder. flushTakeEvents reads new frames from scanCursor on and gates them by level into
 * segments; transcribeSegment gives the frames beats and cuts them at loop wraps, and
 * transcribePiece makes the notes. finishVoiceTake stops the recorder before placeFinishedTake
 * closes the open segment and reports. Tempo and loop bounds are sampled once at the start, so a
 * later change in the host does not move a running take.
 */
#include "voice/takes/VoiceTake.h"

#include "voice/engine/VoiceFrameTrack.h"
#include "voice/engine/KitHits.h"

#include "platform/AppFolders.h"
#include "voice/capture/InputRecorder.h"
#include "voice/engine/VoiceTracker.h"
#include "voice/panel/VoicePanelState.h"

#include <algorithm>
#include <cmath>

namespace tq
{

juce::File makeTakeFile (const juce::Time& when)
{
    return platform::getDocumentsOrHomeFolder().getChildFile ("Tonquill Recordings").getChildFile ("take_" + when.formatted ("%Y%m%d_%H%M%S") + ".wav");
}

VoiceTake::VoiceTake (VoiceTakeHost& h) : host (h) {}

// The count is kept as a pointer and read again on each use, so a test can let its log grow
// between flushes. Passing null frames returns to the recorder's log.
void VoiceTake::useFrames (const PitchTracker::Frame* f, const std::int64_t* count, double rate)
{
    testFrames = f;
    testCount = count;
    testRate = rate;
}

const PitchTracker::Frame* VoiceTake::frames() const
{
    return testFrames != nullptr ? testFrames : const_cast<VoiceTakeHost&> (host).getInputRecorder().getFrameLog();
}

std::int64_t VoiceTake::frameCount() const
{
    const auto n = testFrames != nullptr ? *testCount
                                         : static_cast<std::int64_t> (const_cast<VoiceTakeHost&> (host).getInputRecorder().getFrameLogCount());
    // A null log counts as empty, which lets callers index frames() below this count without a
    // null test of their own. Frames past maxFrames are ignored.
    return frames() == nullptr ? 0 : std::min (n, maxFrames);
}

double VoiceTake::sampleRate() const
{
    return testFrames != nullptr ? testRate : const_cast<VoiceTakeHost&> (host).getInputRecorder().getSampleRate();
}

// ---- starting and stopping ------------------------------------------------------------------

bool VoiceTake::pollStandalone (bool playing, bool previewPlayback)
{
    auto& state = host.getVoicePanelState();
    // Uses the recording flag from before this tick starts or ends a take, so the change shows in
    // the result of the next tick.
    const bool mute = playing && ! previewPlayback && ! recording;
    const bool want = host.isVoiceInputOn() && state.recordOn && playing;
    if (want && ! recording)
        recordAudioTake();
    else if (recording && ! want)
        finishVoiceTake();
    return mute;
}

bool VoiceTake::recordAudioTake()
{
    auto* devices = host.getStandaloneDeviceManager();
    if (devices == nullptr || recording)
        return false;
    auto& recorder = host.getInputRecorder();
    auto& tracker = host.getVoiceTracker();
    const auto file = makeTakeFile (juce::Time::getCurrentTime());
    // The same hop of 128 samples is given to beginTake below; change both together.
    recorder.analysisHop.store (128);

    const bool voice = host.isVoiceInputOn();
    InputRecorder::FrameConsumer consumer;
    if (voice)
    {
        auto* device = devices->getCurrentAudioDevice();
        // Falls back to 44100 when there is no open device or it reports no usable rate.
        const double rate = device != nullptr && device->getCurrentSampleRate() > 0.0 ? device->getCurrentSampleRate() : 44100.0;
        auto* h = &host;
        tracker.beginTake (rate, 128, host.getPitchBendRange(), [h] (const juce::MidiMessage& m) { h->postTimedUiEvent (m); });
        auto* t = &tracker;
        // Captures the host and tracker pointers and the rate by value, not this VoiceTake. The
        // position is clamped before the cast, since a negative one would become a huge unsigned
        // number, and it is published before the tracker handles the frame.
        consumer = [t, h, rate] (const PitchTracker::Frame& f) {
            t->framePos.exchange (static_cast<std::uint64_t> (std::max<std::int64_t> (f.samplePos + 1024, 0)));
            t->processFrame (f);
            h->processExtraFrame (f, rate);
        };
    }
    // Installed before recording starts so the first frames already reach the tracker. Without
    // voice input the consumer is empty and the take is audio only.
    recorder.setFrameConsumer (std::move (consumer));
    resetTakeTempo();

    // Remembered so that finishVoiceTake stops file playback only if this take started from a file
    // source.
    sourceWasFile = recorder.isSourceFile();
    if (recorder.startTakeRecording (*devices, file, host.getPlayheadBeatClock(), voice))
    {
        recording = true;
        if (sourceWasFile)
            host.setFilePlaying (true);
        // The recorder's counter is treated as a running total; finishVoiceTake subtracts this
        // value to get the drops of this take.
        droppedAtStart = recorder.getDroppedSamples();
        host.resetVoiceTrace (host.getSelectedExpressionLaneKind());
        return true;
    }
    // A failed start is undone fully. Clearing recordOn matters most: otherwise pollStandalone
    // would try again, and show the notice again, on the next tick while playback runs.
    recorder.setFrameConsumer ({});
    host.clearRecordArm();
    host.getVoicePanelState().recordOn = false;
    host.repaintRoll();
    host.showHeaderTip ("Audio record failed: " + recorder.getLastError(), "Enable an input in File > Audio Settings...");
    host.showAudioSettings();
    return false;
}

void VoiceTake::resetTakeTempo()
{
    host.holdTakeTarget();
    const double tempo = host.getProcessorTempo();
    takeTempo = tempo > 0.0 ? tempo : 120.0;
    segmentStart = -1;
    scanCursor = 0;
    quietCount = 0;
    takePeakLevel = 0.0f;
    notesPlaced = 0;
    loopWrap = false;
    loopStart = 0.0;
    loopEnd = -1.0;
    const auto loop = host.getLoopRange();
    const auto range = host.getTransportRange();
    // An enabled, non-empty loop wins; otherwise a transport range with a positive end is treated
    // as a loop. With neither, loopWrap stays false and beats run on without wrapping.
    if (loop.on && loop.start < loop.end)
    {
        loopWrap = true;
        loopStart = loop.start;
        loopEnd = loop.end;
    }
    else if (range.end > 0.0)
    {
        loopWrap = true;
        const double start = std::max (range.start, 0.0);
        // A start less than one beat before the end is replaced by 0: a range of 7.5 to 8 becomes
        // 0 to 8, while 4 to 16 stays as it is.
        loopStart = start > range.end - 1.0 ? 0.0 : start;
        loopEnd = range.end;
    }
}

// ---- beats ---------------------------------------------------------------------------------

double VoiceTake::wrapToLoop (double beat) const
{
    const double length = loopEnd - loopStart;
    if (! loopWrap || ! (length > 1e-6) || beat < loopEnd)
        return beat;
    // With a loop from 4 to 8, beat 13 lies 9 past the start, and 9 mod 4 leaves 1, so it becomes
    // 5. Beat 8 itself becomes 4, and beats before the loop pass through unchanged.
    return loopStart + std::fmod (beat - loopStart, length);
}

double VoiceTake::beatForFrame (std::int64_t position) const
{
    auto& recorder = const_cast<VoiceTakeHost&> (host).getInputRecorder();
    const int window = juce::jlimit (16, 1024, static_cast<int> (recorder.getAnalyser().levelWindow.load()));
    // Moves from the frame's start to the middle of the level window at the end of its 1024
    // samples. A window of 256 gives position + 896.
    const double pos = static_cast<double> (position) + 1024.0 - window / 2.0;
    const double rate = std::max (sampleRate(), 1.0);
    // At 120 BPM and 48000 Hz one beat is 24000 samples. The lower limits keep a zero tempo or
    // rate from causing a division by zero or a standstill.
    const double beatsPerSample = std::max (takeTempo, 1.0) / 60.0 / rate;

    // Once capture has stopped, the beat is a straight line from the take's start and may run past
    // the loop end; transcribeSegment wraps it. Positions before the start count as the start.
    if (! recorder.isCapturing())
        return std::max (pos - static_cast<double> (recorder.getTakeStartPos()), 0.0) * beatsPerSample
               + recorder.getTakeStartStamp();

    const int count = recorder.getBeatRingCount();
    const int available = std::min (count, InputRecorder::kBeatRingSize);
    // Searches from the newest pair of beat stamps backwards, staying within the entries the ring
    // still holds.
    for (int age = 0; age + 1 < available; ++age)
    {
        const int newer = count - 1 - age;
        const auto p1 = static_cast<double> (recorder.getBeatRingSample (newer));
        const auto p0 = static_cast<double> (recorder.getBeatRingSample (newer - 1));
        if (pos >= p0 && pos <= p1)
        {
            const double b0 = recorder.getBeatRingBeat (newer - 1), b1 = recorder.getBeatRingBeat (newer);
            // A falling beat means the transport jumped back between the stamps; interpolating
            // would sweep backwards through the loop. The second test avoids dividing by a
            // near-zero distance.
            if (b1 < b0 || p1 - p0 <= 0.5)
                return b0;
            // Stamps of beat 2.00 at sample 1000 and 2.02 at 1480 put sample 1240 at 2.01.
            return b0 + (b1 - b0) * (pos - p0) / (p1 - p0);
        }
    }
    const double refPos = static_cast<double> (recorder.getLastBeatSample());
    // No pair encloses the position, so it is projected from the latest stamp at the take's tempo,
    // in either direction.
    double beat = recorder.getLastBeat() - (refPos - pos) * beatsPerSample;
    if (beat < loopStart && loopWrap && loopEnd - loopStart > 1e-6)
        beat = loopEnd - std::fmod (loopStart - beat, loopEnd - loopStart);
    else if (beat < 0.0 && ! loopWrap)
        beat = 0.0;
    return beat;
}

// ---- segments ------------------------------------------------------------------------------

TrackPoint VoiceTake::entryFor (const PitchTracker::Frame& f, double beat) const
{
    return trackPointFromFrame (f, beat);
}

void VoiceTake::flushTakeEvents (bool final)
{
    auto& state = host.getVoicePanelState();
    if (! host.isVoiceInputOn() || ! state.recordChoices[CaptureNotes] || ! (sampleRate() > 0.0))
        return;
    auto& tracker = host.getVoiceTracker();
    // Two thresholds: a segment opens at gateOn but counts as quiet only below gateOff, so a level
    // moving between them neither opens nor closes one.
    const float gateOn = tracker.gateOn.load(), gateOff = tracker.gateOff.load();
    const auto* log = frames();
    const std::int64_t count = frameCount();
    std::int64_t i = scanCursor;
    for (; i < count; ++i)
    {
        const float level = log[i].peak;
        takePeakLevel = std::max (takePeakLevel, level);
        if (segmentStart >= 0)
        {
            // Quiet frames must follow each other; a single louder one restarts the count. With
            // frames 10, 11 and 12 quiet the segment closes at 12, and those three belong to it.
            quietCount = level < gateOff ? quietCount + 1 : 0;
            if (quietCount >= 3)
            {
                transcribeSegment (segmentStart, i);
                // Cleared only after the call, because transcribeSegment returns at once when
                // segmentStart is negative.
                segmentStart = -1;
                quietCount = 0;
            }
        }
        else if (level >= gateOn)
        {
            segmentStart = static_cast<std::int32_t> (i);
            quietCount = 0;
        }
    }
    // The next flush resumes here, so no frame is gated twice.
    scanCursor = i;
    // The take ended while a segment was still open, so it is closed at the last scanned frame
    // without waiting for three quiet ones.
    if (final && segmentStart >= 0 && count > 0)
    {
        transcribeSegment (segmentStart, std::max<std::int64_t> (scanCursor - 1, segmentStart));
        segmentStart = -1;
        quietCount = 0;
    }
}

void VoiceTake::transcribeSegment (std::int64_t first, std::int64_t last)
{
    if (segmentStart < 0 || last < first)
        return;
    auto& tracker = host.getVoiceTracker();
    const auto* log = frames();
    const bool voicelessStarts = tracker.noiseStartsNotes.load();
    const float sensitivity = tracker.sensitivity.load();

    if (! voicelessStarts)
    {
        // When noise may not start notes, unpitched frames at the front are skipped, up to 24 and
        // at most half the segment: 100 frames may lose 24, 10 frames only 5.
        const std::int64_t limit = std::min<std::int64_t> (24, (last - first + 1) / 2);
        for (std::int64_t skipped = 0; skipped < limit; ++skipped)
        {
            const auto& f = log[first];
            if (f.clarity > sensitivity && f.pitch > 20.0f)
                break;
            ++first;
        }
    }

    std::vector<TrackPoint> entries;
    entries.reserve (static_cast<size_t> (last - first + 1));
    for (std::int64_t i = first; i <= last; ++i)
        entries.push_back (entryFor (log[i], wrapToLoop (beatForFrame (log[i].samplePos))));

    // When noise may start notes, a segment counts as voiced only if four frames in a row have a
    // usable pitch. Shorter runs are treated as chance readings in noise.
    if (voicelessStarts)
    {
        int run = 0;
        bool voiced = false;
        for (const auto& e : entries)
        {
            run = (e.pitch > 20.0f && e.pitch < 120.0f && e.clarity > 0.35f) ? run + 1 : 0;
            if (run >= 4)
            {
                voiced = true;
                break;
            }
        }
        if (! voiced)
        {
            // A voiceless segment borrows the pitch of the nearest clear frame before it, looking
            // back at most 4000 frames, or takes 60 when there is none. All its entries then get
            // that one pitch with full clarity.
            float pitch = 60.0f;
            for (std::int64_t i = first - 1, walked = 0; i >= 0 && walked < 4000; --i, ++walked)
                if (log[i].clarity > 0.5f && log[i].pitch > 20.0f && log[i].pitch < 120.0f)
                {
                    pitch = log[i].pitch;
                    break;
                }
            for (auto& e : entries)
            {
                e.pitch = pitch;
                e.clarity = 1.0f;
            }
        }
    }

    // Pieces split where the take wrapped around the loop.
    std::vector<TrackPoint> piece;
    for (size_t i = 0; i < entries.size(); ++i)
    {
        // A beat lower than the one before marks the wrap. In a loop from 4 to 8, beats 7.9, 7.98,
        // 4.06 give one piece closed with an extra point at 8 and a second piece starting at 4.06.
        if (! piece.empty() && entries[i].beat < piece.back().beat - 1e-6)
        {
            if (loopWrap && loopEnd > 0.0)
            {
                auto end = piece.back();
                end.beat = loopEnd;
                piece.push_back (end);
            }
            // A piece needs at least two points to span any time, so a lone point is dropped.
            if (piece.size() >= 2)
                transcribePiece (piece);
            piece.clear();
        }
        piece.push_back (entries[i]);
    }
    if (piece.size() >= 2)
        transcribePiece (piece);
    host.repaintRoll();
}

void VoiceTake::transcribePiece (const std::vector<TrackPoint>& piece)
{
    auto& tracker = host.getVoiceTracker();
    auto& state = host.getVoicePanelState();
    const int entryMode = tracker.noteEntryMode.load();

    // Settings are read again for each piece, so a control moved during a take affects the
    // segments closed after it. Only the tempo is fixed, to the value from the take's start.
    auto print = withNotesOutput (host.getVoicePrintSettings(), tracker);
    print.tempoBpm = takeTempo;

    PitchTrackParams params;
    params.startPeak = tracker.gateOn.load();
    params.holdPeak = tracker.gateOff.load();
    params.correctionAmount = tracker.autoTuneAmount.load();
    params.correctionTimeMs = tracker.retuneMs.load();
    params.notesOnly = state.flatNotes || entryMode == 3;
    // Octaves and semitones add up: one octave up and two semitones down gives 10.
    params.transpose = tracker.octaveShift.load() * 12 + tracker.semitoneShift.load();
    params.onsetWindowMs = tracker.velLookaheadMs.load();
    params.scaleMask = tracker.tuneScaleMask.load();
    params.keyRoot = tracker.tuneRoot.load();
    params.pressureMapper = host.makeVoiceRouteMapper (-1);
    params.slideMapper = host.makeVoiceRouteMapper (74);
    params.panMapper = host.makeVoiceRouteMapper (10);
    params.floorDb = -34.0f;
    params.ceilDb = -8.0f;

    const auto ids = transcribePitchTrack (host.getTakeSequence(), piece, params, print, host.getNotePolish());
    notesPlaced += static_cast<std::int32_t> (ids.size());
}

// ---- the end of a take -----------------------------------------------------------------------

int VoiceTake::placeTriggerHits (double startBeat)
{
    // The margin of 0.001 beat keeps a hit stamped right at the take's start from being lost to
    // rounding.
    return placeKitHits (host.getTakeSequence(), kitHitsSince (host.getVoiceTracker(), startBeat - 0.001));
}

void VoiceTake::finishVoiceTake()
{
    auto& recorder = host.getInputRecorder();
    if (sourceWasFile)
        host.setFilePlaying (false);
    // Read before the recorder finishes, against the count noted at the start.
    const auto dropped = recorder.getDroppedSamples() - droppedAtStart;
    const auto result = recorder.finishTakeRecording();
    recording = false;
    // (no frame reaches the tracker once the consumer is gone)
    recorder.setFrameConsumer ({});
    // Comes after the consumer is removed, so no further frame can start a new note once this one
    // is released.
    host.getVoiceTracker().releaseActiveNote (0);
    placeFinishedTake ({ result.file, result.startStamp, result.lengthSeconds }, dropped);
}

void VoiceTake::placeFinishedTake (const FinishedTake& take, std::uint64_t droppedSamples)
{
    auto& state = host.getVoicePanelState();
    auto& seq = host.getTakeSequence();
    const int notesBefore = seq.getNumNotes();
    const auto endWithRepaint = [&] {
        if (seq.getNumNotes() != notesBefore)
            host.repaintRoll();
    };
    // No file means there is nothing to report, so neither the last take nor a notice is touched.
    if (take.file == juce::File())
    {
        endWithRepaint();
        return;
    }
    state.lastTakeFile = take.file;

    const bool voice = host.isVoiceInputOn();
    bool layerStarted = false;
    const auto startLayer = [&] {
        // An audio-only take asks for the spectrogram layer every time; a voice take does so only
        // with state.scan on.
        if (! voice || state.scan)
            layerStarted = host.addScanLayerFromFile (take.file, take.startBeat, takeTempo, take.file.getFileName());
    };
    const juce::String seconds (take.lengthSeconds, 1);

    if (voice)
    {
        // Has to run before the notices below, so that notesPlaced includes the last segment.
        if (state.recordChoices[CaptureNotes])
            flushTakeEvents (true);
        const double rate = sampleRate();
        const std::int64_t count = frameCount();
        if (count > 0 && rate > 0.0)
        {
            // The lanes are fed from the whole log, quiet frames included, unlike the notes, which
            // come from gated segments.
            std::vector<TrackPoint> entries;
            entries.reserve (static_cast<size_t> (count));
            const auto* log = frames();
            for (std::int64_t i = 0; i < count; ++i)
                entries.push_back (entryFor (log[i], wrapToLoop (takeTempo / 60.0 / rate * static_cast<double> (log[i].samplePos)
                                                                 + take.startBeat)));
            host.applyTempoToVoiceTiming (takeTempo);
            // Samples are shown as time: 4800 dropped at 48000 Hz reads as 100 ms.
            if (droppedSamples > 0)
                host.showHeaderTip ("Take analysis dropped "
                                        + juce::String (juce::roundToInt (static_cast<double> (droppedSamples) * 1000.0 / std::max (rate, 1.0)))
                                        + " ms of audio",
                                    "The analysis thread could not keep up. Turn off live preview while recording, or raise the audio buffer size.");
            if (state.recordChoices[CaptureTriggerHits])
                notesPlaced += placeTriggerHits (take.startBeat);
            // With notes off the take ends here with its own notice, after the lanes and the layer
            // have been handled.
            if (! state.recordChoices[CaptureNotes])
            {
                if (state.recordChoices[CaptureExpression])
                    host.printVoiceToLanes (entries);
                startLayer();
                host.showHeaderTip (notesPlaced == 0 ? juce::String ("Recorded without notes")
                                                     : juce::String (notesPlaced) + " trigger hits placed",
                                    "The RECORD matrix in OUTPUT chooses what a take prints.");
                endWithRepaint();
                host.restartRollTimer (33);
                return;
            }
            if (state.recordChoices[CaptureExpression])
                host.printVoiceToLanes (entries);
        }
    }
    // Also reached by audio-only takes and by voice takes whose frame log is empty.
    startLayer();

    const auto title = notesPlaced == 0
                           ? "Take saved: " + take.file.getFileName() + "  (" + seconds + "s)"
                           : juce::String (notesPlaced) + (notesPlaced == 1 ? " note" : " notes") + " placed from voice  ("
                                 + seconds + "s take)";
    const auto detail = layerStarted ? "Analyzing spectrogram at beat " + juce::String (take.startBeat, 2) + "..."
                                     : juce::String ("The WAV is in the take row below.");
    host.showHeaderTip (title, detail);
    endWithRepaint();
    host.restartRollTimer (33);
}

} // namespace tq
