// Live recording in the block: played keys become plain notes, or voices whose bend,
// pressure, slide and pan are sampled into curves; finished notes and lane events go to the
// editor through their rings.

#include "processor/recording/LiveTakeTable.h"
#include "processor/core/TonquillAudioProcessor.h"

#include "processor/core/DebugTrace.h"
#include "processor/recording/RecordedCurves.h"

#include <algorithm>
#include <cmath>

namespace tq
{

namespace
{

// Shortest recorded length, a sixteenth of a beat. It is also the length given to a note whose end
// does not lie after its start.
constexpr double kMinRecordedLength = 0.0625;
// Upper limit of a recorded note's length: a note held through a long take keeps its whole
// length (4096 beats is over ten minutes at any tempo up to 400 bpm).
constexpr double kMaxRecordedLength = 4096.0;

// Splits the status byte: 0x93 gives status 0x90 and channel 4. Channels count from 1 here, as in
// JUCE.
int statusOf(const juce::uint8* d) noexcept { return d[0] & 0xf0; }
int channelOf(const juce::uint8* d) noexcept { return (d[0] & 0x0f) + 1; }

bool traceOn() noexcept { return getDebugTrace().enabled.load(std::memory_order_relaxed); }
void trace(const juce::String& line) { getDebugTrace().logIfOpen(line); }

double clampedLength(double start, double end, double maxLength) noexcept
{
    // Written as a negation so that a NaN on either side also ends up here. A note from 4.0 to 3.9
    // gets 0.0625 beats, and so does one from 4.0 to 4.01 through the clamp below.
    if (!(end > start))
        return kMinRecordedLength;
    return std::clamp(end - start, kMinRecordedLength, maxLength);
}

}  // namespace

void TonquillAudioProcessor::setLaneRouting(std::vector<LaneRoutingEntry> entries)
{
    {
        const juce::SpinLock::ScopedLockType lock(laneRoutingLock);
        // Only a swap happens under the lock, which keeps the time short in which copyLaneRouting
        // finds it taken.
        laneRoutingList.swap(entries);
    }
    // the replaced list is freed here, outside the lock
}

void TonquillAudioProcessor::copyLaneRouting() noexcept
{
    // The block never waits for the setter. When the lock is taken, the routes copied earlier stay
    // in use and the new list is picked up by a later block.
    if (!laneRoutingLock.tryEnter())
        return;
    // Routes beyond kMaxLaneRouting are left out, since the target array has a fixed size.
    const int count = static_cast<int>(std::min<size_t>(laneRoutingList.size(), kMaxLaneRouting));
    std::copy_n(laneRoutingList.begin(), count, laneRouting.begin());
    laneRoutingCount = count;
    laneRoutingLock.exit();
}

// ---- voices and key records --------------------------------------------------------------------------

RecordingSlot* TonquillAudioProcessor::startRecordingVoice(int channel, int note, int velocity, double beat,
                                                           double bendOffset)
{
    // Null when no slot is free. A caller that must record the note has to end another voice
    // first, as the pass does for channels 2 and up.
    auto* v = findFreeRecordingSlot(recordingSlots);
    if (v == nullptr)
        return nullptr;
    resetRecordingSlot(*v);
    reserveRecordingCurves(*v);
    // The first pitch sample is the note's own bend plus the manager bend in force. Pressure
    // starts at 0, slide and pan at their middle, 0.5.
    beginRecordingVoice(*v, channel, note, velocity, beat, bendOffset,
                        { bendOffset + managerBend, 0.0, 0.5, 0.5 });
    return v;
}

// Expects a slot that has been reset, because the first samples are appended and nothing is
// cleared. Each curve gets a sample at the start beat, so it has a value from the beginning of the
// note.
void TonquillAudioProcessor::beginRecordingVoice(RecordingSlot& v, int channel, int note, int velocity, double beat,
                                                 double bendOffset, const std::array<double, 4>& firstValues) noexcept
{
    v.active = true;
    v.channel = channel;
    v.note = note;
    v.velocity = velocity;
    v.startBeat = beat;
    // Holds the note's own bend without the manager bend. The two change separately, and each
    // pitch sample is the sum of both.
    v.referenceValue = bendOffset;
    v.pitch.push_back({ beat, firstValues[0] });
    v.pressure.push_back({ beat, firstValues[1] });
    v.slide.push_back({ beat, firstValues[2] });
    v.pan.push_back({ beat, firstValues[3] });
}

// Turns a voice into a note, pushes it and frees the slot. The caller must copy whatever it still
// needs from the voice beforehand. A negative releaseVelocity leaves the note's default release
// velocity in place.
void TonquillAudioProcessor::finishRecordingVoice(RecordingSlot& voice, double endBeat, double maxLength,
                                                  int releaseVelocity)
{
    NoteData note;
    note.nn = voice.note;
    note.start = voice.startBeat;
    note.len = clampedLength(voice.startBeat, endBeat, maxLength);
    note.vel = voice.velocity;
    if (releaseVelocity >= 0)
        note.relVel = releaseVelocity;
    // Must run before the reset below, which ends the voice whose samples are read here. The four
    // switches are read when the note ends, so a change made while it sounds applies to the whole
    // note.
    buildPitchPointsFromSamples(voice, note, note.len, recordPressure.load(), recordSlide.load(), recordPan.load(),
                                recordPitch.load());
    pushRecordedNote(std::move(note));
    resetRecordingSlot(voice);
}

// The counterpart of finishRecordingVoice for a plain note, with neither curves nor release
// velocity. It clears the active flag, so a caller that restarts the key has to write the record
// anew afterwards.
void TonquillAudioProcessor::finishKeyRecord(RecordingKeyRecord& record, double endBeat, double maxLength)
{
    NoteData note;
    note.nn = record.note;
    note.start = record.startBeat;
    note.len = clampedLength(record.startBeat, endBeat, maxLength);
    note.vel = record.velocity;
    record.active = false;
    recordingStatus.finishedPlainNotes.fetch_add(1);
    pushRecordedNote(std::move(note));
}

// Turns a controller, pressure or bend message into a lane event with a value from 0 to 1.
// Controller 64 of 127 gives about 0.504; a centred wheel, 8192 of 16383, gives about 0.5.
// Messages without a matching route are dropped.
void TonquillAudioProcessor::recordLaneEvent(const juce::MidiMessage& m, double beat) noexcept
{
    int controller = 0;
    double value = 0.0;
    if (m.isController())
    {
        controller = m.getControllerNumber();
        value = m.getControllerValue() / 127.0;
    }
    else if (m.isChannelPressure())
    {
        // Pressure and bend have no controller number, so they use -2 and -1, which cannot collide
        // with the real numbers 0 to 127. The routes must use the same values.
        controller = -2;
        value = m.getChannelPressureValue() / 127.0;
    }
    else if (m.isPitchWheel())
    {
        controller = -1;
        value = m.getPitchWheelValue() / 16383.0;
    }
    else
    {
        return;
    }
    const int channel = m.getChannel();
    for (int i = 0; i < laneRoutingCount; ++i)
    {
        const auto& r = laneRouting[static_cast<size_t>(i)];
        // The first matching route pushes the event and ends the search, so a message gives at
        // most one event even if the routes hold duplicates.
        if (r.controller == controller && r.channel == channel)
        {
            pushRecordedEvent({ controller, channel, beat, value });
            return;
        }
    }
}

// ---- the block's pass -------------------------------------------------------------------------------------

void TonquillAudioProcessor::runLiveRecording(const juce::MidiBuffer& midi, int numSamples, const TransportValues& tv)
{
    // The steps of this pass depend on their order: held keys are updated first, then a start, a
    // wrap or a stop is handled, and only then are the block's own messages recorded. The wrap and
    // stop steps need takeBlockStart from the previous block, which is replaced after them.
    copyLaneRouting();

    const bool armed = recordingArmed.load();
    const bool expression = recordExpression.load();
    const double blockStart = block.blockStartBeat;
    const double blockLength = block.blockLengthBeats;
    // Arming alone does not record; the transport must run and no preview may be playing. Stopping
    // the transport while armed therefore ends the take, and starting it again begins another.
    const bool active = armed && block.blockIsPlaying && !previewActive.load();

    // arming
    if (armed && !wasArmed)
    {
        // Keys and records left from earlier must not turn into notes of the new take.
        heldKeys.fill({});
        for (auto& r : keyRecords)
            r = {};
    }
    wasArmed = armed;

    // held keys
    std::array<bool, 128> heldBefore{};
    // Taken before this block's messages are applied. A key first pressed in this block is thus
    // not seen as held into it; the event pass below records it at its own position.
    for (size_t k = 0; k < heldKeys.size(); ++k)
        heldBefore[k] = heldKeys[k].held;
    // Keys are followed as soon as recording is armed, even with the transport stopped, so that a
    // key already down when playback starts can be recorded.
    if (armed)
    {
        for (const auto event : midi)
        {
            const auto* d = event.data;
            if (event.numBytes < 3)
                continue;
            const int status = statusOf(d);
            auto& key = heldKeys[static_cast<size_t>(d[1] & 0x7f)];
            if (status == 0x90 && d[2] > 0)
            {
                key = { true, d[2] & 0x7f, channelOf(d) };
                recordingStatus.noteOns.fetch_add(1);
                // Packs key and channel into one number: key 60 on channel 2 gives 60 + 512 = 572.
                recordingStatus.lastNoteOnKey.store((d[1] & 0x7f) + 256 * channelOf(d));
            }
            else if (status == 0x80 || status == 0x90)
            {
                // Also reached by a note-on with velocity 0, which MIDI treats as a note-off.
                // Velocity and channel stay in the record.
                key.held = false;
                recordingStatus.noteOffs.fetch_add(1);
            }
        }
    }

    const double bendRange = static_cast<double>(getEffectiveBendRange());

    // recording starts: keys held into the first recording block start there
    if (active && !wasRecording)
    {
        // Cleared before any voice starts, since startRecordingVoice adds it to the first pitch
        // sample.
        managerBend = 0.0;
        takeBlockStart = -1.0;
        for (int n = 0; n < 128; ++n)
        {
            auto& key = heldKeys[static_cast<size_t>(n)];
            // The key must have been down before the block and still be down after its messages.
            // One released within this block starts nothing here.
            if (!heldBefore[static_cast<size_t>(n)] || !key.held)
                continue;
            const int ch = key.channel;
            if (expression)
            {
                // Scales the channel's current bend by the range: 0.25 with a range of 48 gives an
                // offset of 12.
                const double offset = ch >= 1 && ch <= 16 ? block.perChannelBend[static_cast<size_t>(ch - 1)] * bendRange : 0.0;
                startRecordingVoice(ch, n, key.velocity, blockStart, offset);
            }
            else
            {
                keyRecords[static_cast<size_t>(n)] = { true, n, key.velocity, blockStart };
            }
            // The key went down in an earlier block, so a note-on is added at the first sample of
            // this one. Its channel is forced into 1 to 16, with 1 as the fallback.
            const int outChannel = ch >= 1 && ch <= 16 ? ch : 1;
            engineOutputMidi.addEvent(juce::MidiMessage::noteOn(outChannel, n, static_cast<juce::uint8>(key.velocity)), 0);
            block.heldInputNotes.insert(outChannel, n);
            // Marks the key as dealt with; only a new note-on makes it count as held again.
            key.held = false;
            recordingStatus.lastNoteOnKey.store(n + 256 * outChannel);
            recordingStatus.starts.fetch_add(1);
        }
        wasRecording = true;
    }

    // a transport wrap inside the take: every sounding note ends at the loop end and restarts
    if (takeBlockStart >= 0.0 && blockStart < takeBlockStart - 0.5)
    {
        // A wrap is a step back of more than half a beat from the previous recording block, such
        // as from 15.98 to 0.01. The end comes from the loop if it is on and not empty, else from
        // a plausible effective loop end, else from the previous block's start plus one block
        // length.
        double end = 0.0;
        if (tv.loopOn && tv.loopEnd > tv.loopStart)
            end = tv.loopEnd;
        else if (tv.loopEndEffective > 0.0 && tv.loopEndEffective < 100000.0)
            end = tv.loopEndEffective;
        else
            end = takeBlockStart + blockLength;
        // The end may not lie before the last block already recorded.
        end = std::max(end, takeBlockStart);

        for (auto& v : recordingSlots)
        {
            if (!v.active)
                continue;
            // Everything the new voice needs is copied first, because finishRecordingVoice resets
            // the slot. The last curve values carry over, so a bend or pressure held across the
            // wrap goes on at the same level in the second note.
            const int ch = v.channel, note = v.note, velocity = v.velocity;
            const double offset = v.referenceValue;
            const std::array<double, 4> last{ v.pitch.empty() ? 0.0 : v.pitch.back().value,
                                              v.pressure.empty() ? 0.0 : v.pressure.back().value,
                                              v.slide.empty() ? 0.5 : v.slide.back().value,
                                              v.pan.empty() ? 0.5 : v.pan.back().value };
            // With a loop from 0 to 16, a note begun at 14 is finished with length 2, then begins
            // again at this block's start. No release velocity is passed, as the key is still
            // down.
            finishRecordingVoice(v, end, kMaxRecordedLength, -1);
            beginRecordingVoice(v, ch, note, velocity, blockStart, offset, last);
        }
        for (auto& r : keyRecords)
        {
            if (!r.active)
                continue;
            // Built before the record is finished and written back after it, since finishKeyRecord
            // clears the active flag.
            const auto restarted = RecordingKeyRecord{ true, r.note, r.velocity, blockStart };
            finishKeyRecord(r, end, kMaxRecordedLength);
            r = restarted;
        }
    }

    // recording stops: sounding notes end at the last recording block's start
    if (!active && wasRecording)
    {
        // takeBlockStart still holds the last recording block here; the steps below overwrite it.
        // A note that began inside that block, say at 8.1 with the block at 8.0, would end before
        // its start and gets the minimum length.
        for (auto& v : recordingSlots)
            if (v.active)
                finishRecordingVoice(v, takeBlockStart, kMaxRecordedLength, -1);
        for (auto& r : keyRecords)
            if (r.active)
                finishKeyRecord(r, takeBlockStart, kMaxRecordedLength);
        managerBend = 0.0;
        wasRecording = false;
    }

    // With expression on, the event pass also runs while armed but not recording. Without it, the
    // pass runs only during recording, and all records are dropped here otherwise.
    if (!active && !(armed && expression))
    {
        takeBlockStart = -1.0;
        for (auto& r : keyRecords)
            r = {};
        for (auto& v : recordingSlots)
            if (v.active)
                resetRecordingSlot(v);
    }
    else
    {
        // -1 means there is no previous recording block, which keeps the next one from being taken
        // for a wrap.
        takeBlockStart = active ? blockStart : -1.0;
        recordingStatus.recordingBlocks.fetch_add(1);

        const int offsetMs = recordOffsetMs.load();
        const double tempo = block.blockTempo;
        const bool highSample = highSampleCapture.load();
        // These steps go with pressure, slide and pan samples. Pitch passes its own steps, which
        // do not depend on the capture setting.
        const double exprBeatStep = highSample ? 0.005 : 0.015;
        const double exprValueStep = highSample ? 0.005 : 0.02;
        const bool tracing = traceOn();

        for (const auto event : midi)
        {
            const auto* d = event.data;
            const int size = event.numBytes;
            // Two bytes are enough at this point, because channel pressure has no third one.
            // Messages that need three check the size themselves.
            if (size < 2)
                continue;
            const int status = statusOf(d);
            // Leaves out anything that does not begin with a channel status byte, system messages
            // included.
            if (status < 0x80 || status == 0xf0)
                continue;
            const int ch = channelOf(d);
            const int n = d[1] & 0x7f;
            const int v = size >= 3 ? d[2] & 0x7f : 0;

            // Places the message within the block: sample 256 of 512, in a block at beat 8.0 that
            // is 0.02 long, gives 8.01.
            const double fraction = numSamples > 0 ? static_cast<double>(event.samplePosition) / numSamples : 0.0;
            double beat = blockStart + blockLength * fraction;
            // The offset turns milliseconds into beats: -20 ms at 120 bpm is -0.04 beats, so 8.01
            // becomes 7.97. The result never falls below beat 0, and without a tempo the offset is
            // ignored.
            if (offsetMs != 0 && tempo > 0.0)
                beat = std::max(0.0, beat + offsetMs * 0.001 * tempo / 60.0);

            const bool noteOn = status == 0x90 && v > 0 && size >= 3;
            const bool noteOff = (status == 0x80 || (status == 0x90 && v == 0)) && size >= 3;

            if (tracing)
            {
                if (noteOn || noteOff)
                    trace("MIDI " + juce::String(noteOn ? "NOTE_ON " : "NOTE_OFF") + " ch=" + juce::String(ch) + " note="
                          + juce::String(n) + " vel=" + juce::String(v) + " beat=" + juce::String(beat, 4) + " recBeat="
                          + juce::String(blockStart, 4) + " recActive=" + juce::String(active ? 1 : 0)
                          + " effPlaying=" + juce::String(block.blockIsPlaying ? 1 : 0));
                else if (status == 0xe0 && size >= 3)
                    trace("MIDI PB ch=" + juce::String(ch) + " val=" + juce::String(n | (v << 7))
                          + " beat=" + juce::String(beat, 4));
                else if (status == 0xd0)
                    trace("MIDI AT ch=" + juce::String(ch) + " val=" + juce::String(n) + " beat=" + juce::String(beat, 4));
                else if (status == 0xb0 && size >= 3)
                    trace("MIDI CC ch=" + juce::String(ch) + " cc=" + juce::String(n) + " val=" + juce::String(v)
                          + " beat=" + juce::String(beat, 4));
            }

            if (!expression)
            {
                // No test for `active` is needed, because without expression this loop runs only
                // while recording. There is one record per key, whatever the channel.
                if (noteOn)
                {
                    keyRecords[static_cast<size_t>(n)] = { true, n, v, beat };
                }
                else if (noteOff && keyRecords[static_cast<size_t>(n)].active)
                {
                    finishKeyRecord(keyRecords[static_cast<size_t>(n)], beat, kMaxRecordedLength);
                }
            }
            else
            {
                // The curve a pressure, slide or pan message feeds, or null.
                const auto expressionCurve = [&](RecordingSlot& voice) -> std::vector<RecordedSample>* {
                    if (status == 0xd0)
                        return &voice.pressure;
                    if (status == 0xb0 && size >= 3 && n == 74)
                        return &voice.slide;
                    if (status == 0xb0 && size >= 3 && n == 10)
                        return &voice.pan;
                    return nullptr;
                };
                // Channel pressure carries its value in the second byte, a controller in the
                // third.
                const double expressionValue = (status == 0xd0 ? n : v) / 127.0;

                // Channels 2 and up carry their own bend for the notes on them. Channel 1 is
                // handled below, where its bend moves all sounding voices.
                if (ch >= 2)
                {
                    if (noteOn && active)
                    {
                        // When the slots are used up, the voice with the earliest start is
                        // finished at this beat. That keeps its note up to here and frees its slot
                        // for the new one.
                        if (findFreeRecordingSlot(recordingSlots) == nullptr)
                        {
                            RecordingSlot* oldest = nullptr;
                            for (auto& slot : recordingSlots)
                                if (slot.active && (oldest == nullptr || slot.startBeat < oldest->startBeat))
                                    oldest = &slot;
                            if (oldest != nullptr)
                            {
                                if (tracing)
                                    trace("POOL_FULL: evicted oldest voice ch=" + juce::String(oldest->channel) + " note="
                                          + juce::String(oldest->note));
                                finishRecordingVoice(*oldest, beat, kMaxRecordedLength, -1);
                            }
                        }
                        // The voice is started by the condition itself, so that call must stay
                        // ahead of `tracing`; the other way round, notes would be recorded only
                        // while tracing.
                        if (startRecordingVoice(ch, n, v, beat, 0.0) != nullptr && tracing)
                            trace("VOICE_ON: ch=" + juce::String(ch) + " note=" + juce::String(n) + " vel=" + juce::String(v)
                                  + " startBeat=" + juce::String(beat, 4));
                    }
                    else if (noteOff)
                    {
                        if (auto* voice = findRecordingSlot(recordingSlots, ch, n))
                        {
                            if (tracing)
                                trace("VOICE_OFF: ch=" + juce::String(ch) + " note=" + juce::String(n) + " start="
                                      + juce::String(voice->startBeat, 4) + " len="
                                      + juce::String(clampedLength(voice->startBeat, beat, kMaxRecordedLength), 4)
                                      + " pitchPts=" + juce::String(static_cast<int>(voice->pitch.size()))
                                      + " pressPts=" + juce::String(static_cast<int>(voice->pressure.size())));
                            // Only a real note-off has a release velocity. A note-on with velocity
                            // 0 passes -1.
                            finishRecordingVoice(*voice, beat, kMaxRecordedLength, status == 0x80 ? v : -1);
                        }
                    }
                    else if (status == 0xe0 && size >= 3)
                    {
                        // The low seven bits come first: n = 0 and v = 96 make 12288, which is
                        // 4096 above the centre, or 0.5. With a range of 48 that is a bend of 24.
                        const double bend = ((n | (v << 7)) - 8192) / 8192.0 * bendRange;
                        for (auto& voice : recordingSlots)
                        {
                            if (!voice.active || voice.channel != ch)
                                continue;
                            // Kept for later manager bends, which add to it, and for a restart
                            // after a wrap.
                            voice.referenceValue = bend;
                            appendCurveSample(voice.pitch, beat, bend + managerBend, 0.015, 0.01);
                        }
                    }
                    else if (auto* voice = findLatestRecordingSlot(recordingSlots, ch))
                    {
                        // Unlike bend, these messages feed a single voice of the channel. Other
                        // controllers give a null curve and add nothing.
                        if (auto* curve = expressionCurve(*voice))
                            appendCurveSample(*curve, beat, expressionValue, exprBeatStep, exprValueStep);
                    }
                }
                else
                {
                    if (status == 0xe0 && size >= 3)
                    {
                        // With the wheel disabled, the manager bend goes back to 0 and the voices
                        // get no sample for it.
                        if (!block.mpeWheelEnabled.load())
                        {
                            managerBend = 0.0;
                        }
                        else
                        {
                            int range = block.mpeManagerBendRange.load();
                            if (range < 1)
                                range = 2;
                            managerBend = ((n | (v << 7)) - 8192) / 8192.0 * range;
                            // The value step grows with the range: 2 gives 0.005, while 48 would
                            // give 0.12 and is limited to 0.1.
                            const double step = std::clamp(range / 400.0, 0.002, 0.1);
                            for (auto& voice : recordingSlots)
                                if (voice.active)
                                    appendCurveSample(voice.pitch, beat, managerBend + voice.referenceValue, 0.015, step);
                        }
                    }
                    else if (noteOn && active)
                    {
                        // The offset is 0 because channel 1 has no bend per note;
                        // startRecordingVoice adds the manager bend itself.
                        if (startRecordingVoice(1, n, v, beat, 0.0) != nullptr && tracing)
                            trace("VOICE_ON: ch=1 note=" + juce::String(n) + " vel=" + juce::String(v)
                                  + " startBeat=" + juce::String(beat, 4));
                    }
                    else if (noteOff)
                    {
                        if (auto* voice = findRecordingSlot(recordingSlots, 1, n))
                            finishRecordingVoice(*voice, beat, kMaxRecordedLength, status == 0x80 ? v : -1);
                    }
                    else if (auto* voice = findLatestRecordingSlot(recordingSlots, 1))
                    {
                        if (auto* curve = expressionCurve(*voice))
                            appendCurveSample(*curve, beat, expressionValue, exprBeatStep, exprValueStep);
                    }
                }
            }

            // Independent of the notes above and of the expression setting. A controller 74
            // message can feed a slide curve and a lane at once.
            if (laneRoutingCount > 0 && (status == 0xb0 || status == 0xd0 || status == 0xe0))
                recordLaneEvent(juce::MidiMessage(d, size), beat);
        }
    }

    if (!armed)
    {
        // While recording is off, no key counts as held, so the next arming starts empty.
        heldKeys.fill({});
        wasRecording = false;
    }

    // Comes last, so that the snapshot shows the voices and records as this block left them.
    publishRecordingSnapshots();
}

void TonquillAudioProcessor::publishRecordingSnapshots() noexcept
{
    auto& stage = liveRecordingStage;
    if (!recordingArmed.load())
    {
        bool any = false;
        for (auto& s : stage)
        {
            // Once disarmed, the table is published one more time with all records off, which
            // clears the display. Later blocks find nothing active in the stage and return without
            // writing.
            any = any || s.active;
            s.active = false;
        }
        if (any)
            publishLiveTakes(liveRecordingNotes, liveRecordingCounter, stage);
        return;
    }
    // Publishes on one block in eight while armed, when the counter is 0, 8, 16 and so on, to keep
    // the copying cheap.
    if ((snapshotBlockCounter++ & 7u) != 0)
        return;

    const double current = block.blockStartBeat;
    size_t next = 0;
    // Fills one curve with times relative to the note so far, 0 at its start and 1 at the current
    // beat. With a start at 4 and the current beat at 8, a sample at beat 6 lands at 0.5.
    const auto copyCurve = [&](const std::vector<RecordedSample>& samples, double start,
                               std::array<LiveRecordingNote::Point, LiveRecordingNote::kMaxPoints>& out) {
        const double span = current - start;
        // Keeps the division below away from zero and from negative lengths; such a note is shown
        // without points.
        if (span <= 0.001)
            return 0;
        const size_t count = std::min<size_t>(samples.size(), LiveRecordingNote::kMaxPoints);
        // When there are more samples than the record can hold, the oldest are left out.
        const size_t first = samples.size() - count;
        for (size_t i = 0; i < count; ++i)
        {
            const auto& s = samples[first + i];
            out[i] = { static_cast<float>((s.beat - start) / span), static_cast<float>(s.value) };
        }
        return static_cast<int>(count);
    };

    for (const auto& v : recordingSlots)
    {
        // Voices take the first places and key records the rest. What no longer fits is missing
        // from the display only; its recording goes on.
        if (!v.active || next >= stage.size())
            continue;
        auto& s = stage[next++];
        s.active = true;
        s.note = v.note;
        s.velocity = v.velocity;
        s.startBeat = v.startBeat;
        s.currentBeat = current;
        s.pitchCount = copyCurve(v.pitch, v.startBeat, s.pitch);
        s.pressureCount = copyCurve(v.pressure, v.startBeat, s.pressure);
        s.slideCount = copyCurve(v.slide, v.startBeat, s.slide);
    }
    for (const auto& r : keyRecords)
    {
        if (!r.active || next >= stage.size())
            continue;
        auto& s = stage[next++];
        s.active = true;
        s.note = r.note;
        s.velocity = r.velocity;
        s.startBeat = r.startBeat;
        s.currentBeat = current;
        s.pitchCount = s.pressureCount = s.slideCount = 0;
    }
    // Places not filled this time may still hold notes from the previous snapshot, so they are
    // switched off.
    for (; next < stage.size(); ++next)
        stage[next].active = false;
    publishLiveTakes(liveRecordingNotes, liveRecordingCounter, stage);
}

bool TonquillAudioProcessor::copyLiveRecordingNotes(LiveRecordingTable& out) const noexcept
{
    // Uses the default number of attempts. On false the caller gets a table without active
    // records, not the previous picture.
    return copyLiveTakes(liveRecordingNotes, liveRecordingCounter, out);
}

}  // namespace tq
