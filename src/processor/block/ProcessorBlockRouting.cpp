// The block's MIDI routing: the user interface's and the voice input's rings, the held
// preview and input notes, the channel rotation, the instrument render and the hand-over to
// the MIDI output bridge and the host; and the panic, stop and output-disabled paths.

#include "processor/core/TonquillAudioProcessor.h"

#include "processor/core/DebugTrace.h"

#include <cstdio>

namespace tq
{

namespace
{

// Channels are counted from 1 here, as JUCE does, so status 0x9f gives channel 16; code that
// builds a status byte takes the 1 off again.
int channelOf(const juce::uint8* d) noexcept { return (d[0] & 0x0f) + 1; }
int statusOf(const juce::uint8* d) noexcept { return d[0] & 0xf0; }

// A note-on status with velocity 0 counts as a release by MIDI convention, so it fails here and
// passes isNoteOffData instead.
bool isNoteOnData(const juce::uint8* d, int size) noexcept { return size >= 3 && statusOf(d) == 0x90 && d[2] > 0; }
bool isNoteOffData(const juce::uint8* d, int size) noexcept
{
    return size >= 3 && (statusOf(d) == 0x80 || (statusOf(d) == 0x90 && d[2] == 0));
}

// Data bytes are cut to 7 bits (200 would go out as 72) so that none can be read as a status byte.
// The status byte is not masked, so callers must pass a channel of 1 to 16.
void addBytes(juce::MidiBuffer& out, int sample, int b0, int b1, int b2) noexcept
{
    const juce::uint8 bytes[3] = { static_cast<juce::uint8>(b0), static_cast<juce::uint8>(b1 & 0x7f),
                                   static_cast<juce::uint8>(b2 & 0x7f) };
    out.addEvent(bytes, 3, sample);
}

void addNoteOff(juce::MidiBuffer& out, int channel, int note, int sample = 0) noexcept
{
    addBytes(out, sample, 0x80 | (channel - 1), note, 0);
}

void addController(juce::MidiBuffer& out, int channel, int number, int value, int sample = 0) noexcept
{
    addBytes(out, sample, 0xb0 | (channel - 1), number, value);
}

// The block's messages to the MIDI output bridge and, while the MIDI output is on, to the host
// (`host` is emptied otherwise).
void handBlockMidiOut(MidiBridgeOut& bridge, HostMidiHandOff& handOff, bool outputOn, juce::MidiBuffer& ours,
                      juce::MidiBuffer& host) noexcept
{
    bridge.push(ours, host);
    if (outputOn)
        handOff.give(host, ours);
    else
        host.clear();
}

}  // namespace

// ---- held notes -----------------------------------------------------------------------------

void TonquillAudioProcessor::addHeldNoteOffs(juce::MidiBuffer& out, bool previewNotes, bool inputNotes) noexcept
{
    if (previewNotes)
    {
        // heldPreviewNotes keeps bare note numbers, not the channel each went out on. The release
        // therefore goes to channel 16, which drainUiRings leaves unchanged when no plug-in is
        // hosted, and to the channel it moves interface previews to otherwise: 1, or 14 in mode 0.
        const int second = midiOutputMode.load() != 0 ? 1 : 14;
        block.heldPreviewNotes.forEach([&](int note) {
            addNoteOff(out, 16, note);
            addNoteOff(out, second, note);
        });
        block.heldPreviewNotes.clear();
    }
    if (inputNotes)
    {
        // Input notes are held with their channel, so one release each is enough. Clearing the set
        // afterwards keeps a second call from sending the releases again.
        block.heldInputNotes.forEach([&](int channel, int note) { addNoteOff(out, channel, note); });
        block.heldInputNotes.clear();
    }
}

// Publishes three views of heldInputNotes through atomics: a 128-bit mask of notes, a sounding
// pitch per channel, and a mask of channels that hold something.
void TonquillAudioProcessor::publishHeldNotes() noexcept
{
    std::array<std::uint64_t, 2> mask{};
    std::array<int, 16> lowest;
    lowest.fill(-1);
    block.heldInputNotes.forEach([&](int channel, int note) {
        // Two 64-bit words cover the 128 notes: note 69 is word 1, bit 5. The same note held on
        // two channels sets one bit.
        mask[static_cast<size_t>(note >> 6)] |= std::uint64_t{ 1 } << (note & 63);
        // With several notes on a channel the lowest one stands for it; -1 marks a channel that
        // holds none.
        auto& low = lowest[static_cast<size_t>(channel - 1)];
        if (low < 0 || note < low)
            low = note;
    });
    block.heldNoteMask[0].store(mask[0]);
    block.heldNoteMask[1].store(mask[1]);
    const double range = getEffectiveBendRange();
    std::uint32_t channels = 0;
    for (int c = 0; c < 16; ++c)
    {
        const int note = lowest[static_cast<size_t>(c)];
        if (note < 0)
            continue;
        // The bend is a fraction of the range, from -1 to just under 1. With a range of 48, a bend
        // of 0.5 and note 60, the pitch is 48 * 0.5 + 60 = 84.
        block.channelPitch[static_cast<size_t>(c)].store(static_cast<float>(range * block.perChannelBend[static_cast<size_t>(c)] + note));
        channels |= 1u << c;
    }
    // Stored after the pitches, so a channel newly shown as held already has its pitch. A channel
    // without notes keeps its old pitch value, which means nothing unless its bit here is set.
    block.heldChannelMask.store(channels);
}

// ---- block input -----------------------------------------------------------------------------

void TonquillAudioProcessor::traceBlockInput(const juce::MidiBuffer& midi)
{
    auto& trace = getDebugTrace();
    char line[96];
    for (const auto event : midi)
    {
        const auto* d = event.data;
        const int size = event.numBytes;
        // Drops system messages (0xf0 and up) and anything without a status byte and at least one
        // data byte, so d[1] can be read below. Messages that need d[2] check for size 3
        // themselves.
        if (size < 2 || statusOf(d) < 0x80 || statusOf(d) == 0xf0)
            continue;
        const int ch = channelOf(d);
        int written = 0;
        // A message that matches none of these branches leaves `written` at 0 and is not logged.
        if (isNoteOnData(d, size) || isNoteOffData(d, size))
            written = std::snprintf(line, sizeof(line), "RAW %s ch=%d note=%d vel=%d", isNoteOnData(d, size) ? "ON " : "OFF", ch,
                                    d[1], d[2]);
        else if (statusOf(d) == 0xe0 && size >= 3)
            written = std::snprintf(line, sizeof(line), "RAW BEND ch=%d val=%d", ch, d[1] | (d[2] << 7));
        else if (statusOf(d) == 0xd0)
            written = std::snprintf(line, sizeof(line), "RAW PRESS ch=%d val=%d", ch, d[1]);
        else if (statusOf(d) == 0xb0 && size >= 3 && d[1] == 74)
            written = std::snprintf(line, sizeof(line), "RAW SLIDE ch=%d val=%d", ch, d[2]);
        // snprintf returns the length the full text would have had, which can exceed the buffer,
        // so the view is capped at the 95 characters that fit before the terminator.
        if (written > 0)
            trace.log(std::string_view(line, static_cast<size_t>(std::min<int>(written, sizeof(line) - 1))));
    }
}

void TonquillAudioProcessor::capturePerformedAndLearnNotes(juce::MidiBuffer& midi) noexcept
{
    // The performed notes join the block before the scans below, so they can act as the voice
    // trigger or teach a cue just like notes from the host.
    performedNoteRing.drain([&](const juce::MidiMessage& m, std::int64_t) { midi.addEvent(m, 0); });

    // The voice capture trigger note.
    for (const auto event : midi)
    {
        const auto* d = event.data;
        const int size = event.numBytes;
        // While learning, the first note-on becomes the trigger and ends the learning. The
        // `continue` keeps that same press from also toggling the latch; later events of this
        // block are already judged against the new note.
        if (block.voiceTriggerLearn.load())
        {
            if (isNoteOnData(d, size))
            {
                block.voiceTriggerNote.store(d[1]);
                block.voiceTriggerLearn.store(false);
            }
            continue;
        }
        const int note = block.voiceTriggerNote.load();
        // A negative trigger note means none is set. The channel is not compared, so the note
        // works from any channel.
        if (note < 0 || size < 3 || (statusOf(d) != 0x90 && statusOf(d) != 0x80) || d[1] != note)
            continue;
        if (isNoteOnData(d, size))
        {
            // Two states are kept from one key: held follows the key down and up, while latched
            // flips on each press and ignores the release.
            block.voiceTriggerHeld.store(true);
            block.voiceTriggerLatched.store(!block.voiceTriggerLatched.load());
        }
        else
        {
            block.voiceTriggerHeld.store(false);
        }
    }

    // Trigger learn: the first note-on teaches the cue being taught.
    const auto token = learnToken.load();
    const int cue = cueBeingTaught.load();
    // The token is read on both sides of the cue. If it changed in between, or is odd, the cue may
    // not belong to it and nothing is taught in this block. A request still pending also blocks a
    // new one, so it is not overwritten.
    if (token != learnToken.load() || (token & 1u) != 0 || cue < 0 || cue > 15
        || learnRequest.pending.load(std::memory_order_acquire) != 0)
        return;
    for (const auto event : midi)
        if (isNoteOnData(event.data, event.numBytes))
        {
            requestTriggerLearn(cue, event.data[1], token);
            break;
        }
    // The interface's queued notes are looked at when the block's own notes have left no request
    // pending. They are peeked at, not taken, because drainUiRings still has to play them.
    if (learnRequest.pending.load(std::memory_order_acquire) == 0)
        uiRing.peek([&](const juce::MidiMessage& m) {
            if (!m.isNoteOn())
                return false;
            requestTriggerLearn(cue, m.getNoteNumber(), token);
            return true;
        });
}

// Publishes the latest controller, with -1 standing for pitch bend and -2 for channel pressure.
// When a block holds several, each one raises the counters and the last one stays visible.
void TonquillAudioProcessor::publishLastControllers(const juce::MidiBuffer& midi) noexcept
{
    for (const auto event : midi)
    {
        const auto* d = event.data;
        int number = 0;
        if (statusOf(d) == 0xb0 && event.numBytes >= 3)
            number = d[1];
        else if (statusOf(d) == 0xe0)
            number = -1;
        else if (statusOf(d) == 0xd0)
            number = -2;
        else
            continue;
        block.lastController.number.store(number);
        block.lastController.channel.store(channelOf(d));
        // The release order makes the number and channel stored above visible to a reader that
        // acquires this count.
        block.lastController.counter.fetch_add(1, std::memory_order_release);
        // The audio thread is the only writer of the packed value.
        auto& seen = block.lastController.packed;
        // Number, channel and count travel in one atomic value, so a reader cannot mix the number
        // of one event with the channel of another. The count continues from the previously packed
        // one.
        const auto count = LastControllerSeen::unpack(seen.load(std::memory_order_relaxed)).count + 1u;
        seen.store(LastControllerSeen::pack({ number, channelOf(d), count }), std::memory_order_release);
    }
}

// ---- engine output ----------------------------------------------------------------------------

void TonquillAudioProcessor::applyChannelRotation(NoteView notes, int n) noexcept
{
    // There are three cases: rotation steadily on is simply remapped; a switch on or off, or a new
    // range while on, first resets the channels; steadily off leaves the output alone, even if the
    // range settings move.
    const bool r = block.rotation;
    const int low = block.rotationLow, high = block.rotationHigh;
    const bool rangeChanged = low != block.previousRotationLow || high != block.previousRotationHigh;
    const int bendRange = mpePitchBendRange.load();
    // Zero stands for no host tick when the host is not playing.
    const int tick = block.blockHostPlaying ? PlaybackEngine::hostTickSamples(block.blockLengthBeats, n) : 0;
    if (r && block.previousRotation && !rangeChanged)
    {
        channelRemapper.remapChannels(engineOutputMidi, &notes, &engine, bendRange, n, tick);
    }
    else if (r != block.previousRotation || (r && rangeChanged))
    {
        auto& resets = block.rotationMidi;
        resets.clear();
        // Notes begun under the old channel layout would get their releases on other channels, so
        // channels 1 to 15 get all-notes-off and a centred bend (0 | 64 << 7 = 8192). Channel 16
        // is left out.
        for (int ch = 1; ch <= 15; ++ch)
        {
            addController(resets, ch, 123, 0);
            addBytes(resets, 0, 0xe0 | (ch - 1), 0, 64);
        }
        if (r)
        {
            // The remapper must have the new range before it maps this block. The remembered range
            // is updated here and not when rotation goes off, since switching on sets the range
            // anyway.
            channelRemapper.setChannelRange(low, high);
            block.previousRotationLow = low;
            block.previousRotationHigh = high;
            channelRemapper.remapChannels(engineOutputMidi, &notes, &engine, bendRange, n, tick);
        }
        // The resets come first at sample 0 and the engine's events follow, so notes that start in
        // this block are not cut by them. A sample count of -1 takes all events.
        resets.addEvents(engineOutputMidi, 0, -1, 0);
        copyMidiInPlace(resets, engineOutputMidi);
    }
    block.previousRotation = r;
}

// Remembers the newest expression the engine sent on channels 2 to 15. drainUiRings uses pressure,
// slide (controller 74) and pan (controller 10) from here to shape a preview note while stopped.
void TonquillAudioProcessor::rememberLastExpression() noexcept
{
    for (const auto event : engineOutputMidi)
    {
        const auto* d = event.data;
        const int ch = channelOf(d);
        if (ch < 2 || ch > 15 || event.numBytes < 2)
            continue;
        switch (statusOf(d))
        {
            case 0xd0: lastPressure.store(d[1]); break;
            case 0xb0:
                if (event.numBytes >= 3 && d[1] == 74)
                    lastSlide.store(d[2]);
                else if (event.numBytes >= 3 && d[1] == 10)
                    lastPan.store(d[2]);
                break;
            case 0xe0:
                if (event.numBytes >= 3)
                    lastPitchBend.store(d[1] | (d[2] << 7));
                break;
            default: break;
        }
    }
}

// Empties both rings into the engine's output at sample 0. Channel 16 marks a preview; with a
// hosted plug-in it is moved to a channel chosen by the output mode, and other messages pass
// unchanged.
void TonquillAudioProcessor::drainUiRings() noexcept
{
    const bool hosted = synthHost.isPluginLoaded();
    const int mode = midiOutputMode.load();
    const bool stopped = !block.blockIsPlaying;
    const bool timingOn = perfTraceEnabled.load();

    // Keeps heldPreviewNotes in step with what was sent, so that addHeldNoteOffs can end it later.
    // All-sound-off (120) and all-notes-off (123) empty the set.
    auto trackPreview = [this](const juce::MidiMessage& m) {
        if (m.isNoteOn())
            block.heldPreviewNotes.insert(m.getNoteNumber());
        else if (m.isNoteOff())
            block.heldPreviewNotes.erase(m.getNoteNumber());
        else if (m.isController() && (m.getControllerNumber() == 120 || m.getControllerNumber() == 123))
            block.heldPreviewNotes.clear();
    };

    uiRing.drain([&](const juce::MidiMessage& m, std::int64_t) {
        // The cap keeps the index within the fixed log; messages beyond it are still played, just
        // not logged.
        if (timingOn && block.timing.numBlockMessages < BlockTimingStats::kMaxLoggedMessages)
        {
            // The first field is the kind and the other two depend on it. A bend is cut to its top
            // seven bits, so the centre 8192 is logged as 64.
            BlockTimingStats::LoggedMessage entry;
            if (m.isNoteOn())
                entry = { 1, m.getNoteNumber(), m.getVelocity() };
            else if (m.isNoteOff())
                entry = { 2, m.getNoteNumber(), m.getChannel() };
            else if (m.isPitchWheel())
                entry = { 3, m.getPitchWheelValue() >> 7, m.getChannel() };
            else if (m.isChannelPressure())
                entry = { 4, m.getChannelPressureValue(), m.getChannel() };
            else if (m.isController())
                entry = { 5, m.getControllerNumber(), m.getControllerValue() };
            else
                entry = { 6, 0, m.getChannel() };
            block.timing.blockMessages[static_cast<size_t>(block.timing.numBlockMessages++)] = entry;
        }

        const bool fromPreview = m.getChannel() == 16;
        if (hosted && fromPreview)
        {
            // With a hosted plug-in these two are not sent on; they only empty the held set. The
            // early return also skips trackPreview, hence the clear here.
            if (m.isController() && (m.getControllerNumber() == 120 || m.getControllerNumber() == 123))
            {
                block.heldPreviewNotes.clear();
                return;
            }
            if (mode != 0)
            {
                if (m.isPitchWheel())
                    return;
                auto moved = m;
                moved.setChannel(1);
                engineOutputMidi.addEvent(moved, 0);
            }
            else
            {
                // The preview has to follow rotation as it was last applied, so channel 14 is
                // looked up in the remapper. A result outside 1 to 16 falls back to 14, which
                // keeps the status byte below valid.
                const int channel = block.previousRotation ? channelRemapper.getOutputChannel(14) : 14;
                const int ch = channel >= 1 && channel <= 16 ? channel : 14;
                // While stopped, the last known pressure, slide and pan go out just ahead of the
                // note at the same sample, so the note starts with that expression.
                if (m.isNoteOn() && stopped)
                {
                    const juce::uint8 pressure[2] = { static_cast<juce::uint8>(0xd0 | (ch - 1)),
                                                      static_cast<juce::uint8>(lastPressure.load() & 0x7f) };
                    engineOutputMidi.addEvent(pressure, 2, 0);
                    addController(engineOutputMidi, ch, 74, lastSlide.load());
                    addController(engineOutputMidi, ch, 10, lastPan.load());
                }
                auto moved = m;
                moved.setChannel(ch);
                engineOutputMidi.addEvent(moved, 0);
            }
        }
        else
        {
            engineOutputMidi.addEvent(m, 0);
        }
        if (fromPreview)
            trackPreview(m);
    });

    // Must run before the drain, which takes the messages whose age is measured. A negative stamp
    // means there is nothing to measure.
    if (const auto oldest = timedRing.oldestStamp(); oldest >= 0)
    {
        const double latency = juce::Time::highResolutionTicksToSeconds(juce::Time::getHighResolutionTicks() - oldest) * 1000.0;
        const float previous = voiceLatencyMs.load();
        // Smoothed by moving a fifth of the way to the new value: from 10 ms, a reading of 20 ms
        // gives 12 ms.
        voiceLatencyMs.store(previous + 0.2f * (static_cast<float>(latency) - previous));
    }
    // The voice input's previews use channel 15 in mode 0, apart from the interface's 14. In the
    // other modes they go to channel 1 without bend or pressure; those early returns do not affect
    // the held notes.
    timedRing.drain([&](const juce::MidiMessage& m, std::int64_t) {
        const bool fromPreview = m.getChannel() == 16;
        if (hosted && fromPreview)
        {
            auto moved = m;
            if (mode == 0)
                moved.setChannel(15);
            else if (m.isPitchWheel() || m.isChannelPressure())
                return;
            else
                moved.setChannel(1);
            engineOutputMidi.addEvent(moved, 0);
        }
        else
        {
            engineOutputMidi.addEvent(m, 0);
        }
        if (fromPreview)
        {
            if (m.isNoteOn())
                block.heldPreviewNotes.insert(m.getNoteNumber());
            else if (m.isNoteOff())
                block.heldPreviewNotes.erase(m.getNoteNumber());
        }
    });
}

// ---- instrument, bridge and host ------------------------------------------------------------

void TonquillAudioProcessor::mergeHostMidi(const juce::MidiBuffer& midi, bool track) noexcept
{
    // Passes one host message on and, when tracking, keeps the held notes and bends that
    // publishHeldNotes reads.
    const auto put = [&](const juce::MidiMessageMetadata& event, int sample) {
        engineOutputMidi.addEvent(event.data, event.numBytes, sample);
        if (!track || event.numBytes < 2)
            return;
        const auto* d = event.data;
        const int ch = channelOf(d);
        if (isNoteOnData(d, event.numBytes))
        {
            block.heldInputNotes.insert(ch, d[1]);
        }
        else if (isNoteOffData(d, event.numBytes))
        {
            // If the note is not held on the release's channel, it is looked for on any other, so
            // that a release on a different channel does not leave it marked as held.
            if (!block.heldInputNotes.erase(ch, d[1]))
                block.heldInputNotes.eraseOnAnyChannel(d[1]);
        }
        else if (statusOf(d) == 0xe0 && event.numBytes >= 3)
        {
            // Scales the 14-bit value around its centre: 0 gives -1, 8192 gives 0 and 16383 gives
            // about 0.9999.
            block.perChannelBend[static_cast<size_t>(juce::jlimit(1, 16, ch) - 1)] =
                static_cast<float>(((d[1] | (d[2] << 7)) - 8192) / 8192.0);
        }
    };

    // What the host sends before the end of a start's set-up follows it, as the engine's own
    // notes do: a receiver takes its notes once it is set up. While the set-up goes on into a
    // later block, the host's messages wait for its end, in their order (all at once when more
    // wait than the reserved room holds).
    auto& waiting = block.hostMidiAfterSetup;
    if (engine.isHostSetupUnderWay() && waiting.data.size() + midi.data.size() <= kReservedBlockMidiBytes)
    {
        // The sample positions are dropped, since the messages will all be placed at the set-up's
        // end anyway; their order is kept.
        for (const auto event : midi)
            waiting.addEvent(event.data, event.numBytes, 0);
        return;
    }
    // Waiting messages go first because they are older. This block's are then moved no earlier
    // than the same sample: with the end at 64, a message at 20 goes to 64 and one at 100 stays.
    const int from = engine.getSetupEndSample();
    for (const auto event : waiting)
        put(event, from);
    waiting.clear();
    for (const auto event : midi)
        put(event, std::max(event.samplePosition, from));
}

void TonquillAudioProcessor::routeInstrumentAndOutput(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) noexcept
{
    const bool fxWantsMidi = fxChain.wantsMidi();
    if (fxWantsMidi)
    {
        // This copy serves the case without an instrument. With one, it is taken again after the
        // host's MIDI has been merged, and before the render is handed the buffer.
        fxMidi.clear();
        fxMidi.addEvents(engineOutputMidi, 0, -1, 0);
    }
    const bool internalAudio = internalAudioEnabled.load();
    const bool hosted = synthHost.isPluginLoaded();
    if (hosted || latchedBuiltInKind != 0)
    {
        if (hosted)
            synthHost.setPlayHead(&playHead);
        mergeHostMidi(midi, true);
        if (fxWantsMidi)
        {
            fxMidi.clear();
            fxMidi.addEvents(engineOutputMidi, 0, -1, 0);
        }
        // With internal audio off the instrument is not rendered, but the merged MIDI still
        // reaches the bridge and the host below.
        if (!internalAudio)
        {
            buffer.clear();
        }
        else if (hosted)
        {
            const bool timingOn = perfTraceEnabled.load();
            const double start = timingOn ? juce::Time::getMillisecondCounterHiRes() : 0.0;
            synthHost.processBlock(buffer, engineOutputMidi);
            if (timingOn)
                decayMax(block.timing.hostedRenderMs, juce::Time::getMillisecondCounterHiRes() - start);
        }
        else
        {
            renderActiveBuiltIn(buffer, engineOutputMidi);
        }
    }
    else
    {
        block.hostMidiAfterSetup.clear();  // (no instrument: the host's MIDI goes nowhere)
        buffer.clear();
    }
    // From here `midi` changes its role from the host's input to the block's output, so its input
    // must have been merged by now.
    handBlockMidiOut(midiBridge, block.hostMidiHandOff, midiOutputEnabled.load(), engineOutputMidi, midi);
}

// ---- panic, stop and output off ---------------------------------------------------------------

void TonquillAudioProcessor::runPanicPath(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) noexcept
{
    // Every way of ending a sound is used in turn: the engine's own stop, releases for the tracked
    // notes, then all-sound-off and all-notes-off on all 16 channels for notes nobody tracked.
    engine.stop(engineOutputMidi);
    // Host messages still waiting for the set-up's end are dropped, or their note-ons would sound
    // after the panic.
    block.hostMidiAfterSetup.clear();
    addHeldNoteOffs(engineOutputMidi, true, true);
    for (int ch = 1; ch <= 16; ++ch)
    {
        addController(engineOutputMidi, ch, 120, 0);
        addController(engineOutputMidi, ch, 123, 0);
    }
    // The instrument is rendered even if its audio is then cleared, so that it receives the
    // releases.
    const bool rendered = renderInstrumentOnce(buffer, engineOutputMidi);
    if (!rendered || !internalAudioEnabled.load())
        buffer.clear();
    handBlockMidiOut(midiBridge, block.hostMidiHandOff, midiOutputEnabled.load(), engineOutputMidi, midi);
    mainSequence.resetCCOutputCache();
}

// Returns true when the block is finished here, which happens in mode 0. In the other modes it
// adds the releases, returns false and leaves the rendering and the MIDI hand-over to the caller.
bool TonquillAudioProcessor::runStopPath(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) noexcept
{
    const int mode = block.playbackMode.load();
    if (mode == 1)
    {
        engine.allMemberNotesOff(engineOutputMidi);
        resetTriggerSlots();
        clearTriggerNoteTable();
        triggerActive.store(false);
    }
    else
    {
        engine.stop(engineOutputMidi);
    }

    // A running preview returns to its own start; otherwise mode 0 returns to the beat where the
    // transport started, and other modes leave the position as it is.
    if (ownTransportPlaying.load())
    {
        if (previewActive.load())
            ownTransportPosition.store(previewStart.load());
        else if (mode == 0)
            ownTransportPosition.store(ownTransportStartBeat.load());
    }

    // The order matters: preview releases are written on fixed channels and must go through the
    // remapper to reach the rotated one, while input notes are held with the channel they arrived
    // on, so their releases are added after it.
    addHeldNoteOffs(engineOutputMidi, true, false);
    if (block.previousRotation && mode == 0)
        channelRemapper.remapChannels(engineOutputMidi, nullptr, nullptr, mpePitchBendRange.load());
    addHeldNoteOffs(engineOutputMidi, false, true);

    auto& metronome = block.metronome;
    // A count of 0 or more means a metronome note still awaits its release. It is sent now, and -1
    // marks that none is left.
    if (metronome.pendingNoteOffSamples >= 0)
    {
        addNoteOff(engineOutputMidi, metronome.pendingNoteOffChannel, metronome.pendingNoteOffNote);
        metronome.pendingNoteOffSamples = -1;
    }
    for (auto& record : block.meters.channels)
        record.active.store(false);

    if (mode != 0)
        return false;

    const bool instrument = synthHost.isPluginLoaded() || latchedBuiltInKind != 0;
    if (instrument)
    {
        // With tracking off, the host's messages are passed on without changing the held notes or
        // bends.
        mergeHostMidi(midi, false);
        renderInstrumentOnce(buffer, engineOutputMidi);
    }
    if (!instrument || !internalAudioEnabled.load())
        buffer.clear();
    handBlockMidiOut(midiBridge, block.hostMidiHandOff, midiOutputEnabled.load(), engineOutputMidi, midi);
    mainSequence.resetCCOutputCache();
    const bool timingOn = perfTraceEnabled.load();
    const double start = timingOn ? juce::Time::getMillisecondCounterHiRes() : 0.0;
    // The effects run even on a buffer that was just cleared.
    runFxChain(buffer, nullptr);
    if (timingOn)
        decayMax(block.timing.fxChainMs, juce::Time::getMillisecondCounterHiRes() - start);
    return true;
}

// The first block after switching off ends what sounds and returns; previousOutputEnabled then
// sends later blocks to the silent part below.
void TonquillAudioProcessor::runOutputDisabledPath(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) noexcept
{
    uiRing.skipAll();
    auto& metronome = block.metronome;

    if (block.previousOutputEnabled)
    {
        // Switching the output off ends what sounds, once, before the silence.
        block.previousOutputEnabled = false;
        engine.stop(engineOutputMidi);
        addHeldNoteOffs(engineOutputMidi, true, true);
        for (int ch = 1; ch <= 16; ++ch)
            addController(engineOutputMidi, ch, 123, 0);
        if (metronome.pendingNoteOffSamples >= 0)
        {
            addNoteOff(engineOutputMidi, metronome.pendingNoteOffChannel, metronome.pendingNoteOffNote);
            metronome.pendingNoteOffSamples = -1;
        }
        // Rendered so that the instrument takes the releases; its audio is thrown away at once.
        renderInstrumentOnce(buffer, engineOutputMidi);
        buffer.clear();
        // The host's input must be gone before this buffer is used for output, or it would be
        // passed through while the output is off.
        midi.clear();
        midiBridge.push(engineOutputMidi, midi);
        if (midiOutputEnabled.load())
            block.hostMidiHandOff.give(midi, engineOutputMidi);
        return;
    }

    // Nothing is released here: these sets are only emptied, so that no old note is released when
    // the output comes back on.
    block.heldPreviewNotes.clear();
    block.heldInputNotes.clear();
    block.hostMidiAfterSetup.clear();
    silenceBlock(buffer, midi);
    // A metronome release still pending in a silent block is sent by itself through flushMidi, to
    // the instrument, the bridge and, with MIDI output on, the host. Setting -1 ends it after one
    // block.
    if (metronome.pendingNoteOffSamples >= 0)
    {
        flushMidi.clear();
        addNoteOff(flushMidi, metronome.pendingNoteOffChannel, metronome.pendingNoteOffNote);
        renderInstrumentOnce(buffer, flushMidi);
        buffer.clear();
        midiBridge.push(flushMidi, midi);  // `midi` is empty here
        if (midiOutputEnabled.load())
            addNoteOff(midi, metronome.pendingNoteOffChannel, metronome.pendingNoteOffNote);
        metronome.pendingNoteOffSamples = -1;
    }
}

}  // namespace tq
