// The processor's audio block: the order of its stages, the silent and early-ending blocks,
// the built-in instrument latch and the notes the engine plays.

#include "processor/core/TonquillAudioProcessor.h"

#include "model/TimeSignature.h"
#include "model/playback/PlaybackNotes.h"
#include "processor/core/DebugTrace.h"

#include <cmath>

namespace tq
{

// Runs one audio block from start to end. processBlock takes a transport snapshot and a note
// snapshot, gathers incoming MIDI, and leaves early with silence while suspended, exporting or
// without the callback lock. runHostTransport then settles blockStartBeat, blockLengthBeats and
// blockIsPlaying in `block`, which the engine, automation, metronome and meters read. The engine
// writes to engineOutputMidi, which is routed before the effects and clicks work on the audio.
// Some flags cross blocks: updateWrapAndBarFlags writes late in one block what armStateSwitch
// reads early in the next.
void TonquillAudioProcessor::silenceBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) noexcept
{
    buffer.clear();
    midi.clear();
}

void TonquillAudioProcessor::prepareBlockState(double sampleRate, int blockSize)
{
    juce::ignoreUnused(blockSize);
    juce::ignoreUnused(sampleRate);
    // Room is reserved here, outside the block, so that events added later need no allocation
    // until a buffer passes kReservedBlockMidiBytes.
    block.rotationMidi.ensureSize(static_cast<size_t>(kReservedBlockMidiBytes));
    block.hostMidiAfterSetup.ensureSize(static_cast<size_t>(kReservedBlockMidiBytes));
    block.hostMidiHandOff.reserve(kReservedBlockMidiBytes);
}

// Fills a scratch buffer with 32 messages, two for each of the 16 channels, all at sample 0. An
// instrument rendered once with it is told to end its notes before it stops being rendered.
void TonquillAudioProcessor::fillFlushMessages(juce::MidiBuffer& out) noexcept
{
    out.clear();
    for (int ch = 1; ch <= 16; ++ch)
    {
        out.addEvent(juce::MidiMessage::allSoundOff(ch), 0);
        out.addEvent(juce::MidiMessage::allNotesOff(ch), 0);
    }
}

void TonquillAudioProcessor::latchBuiltInInstrument(juce::AudioBuffer<float>& buffer) noexcept
{
    // The atomic is read once, and the rest of the block uses the latched copy, so a change made
    // midway by another thread waits for the next block.
    latchedBuiltInKind = builtInKind.load();
    // Kind 0 stands for no built-in instrument, so coming from 0 there is nothing to flush. Going
    // from 2 to 0 does flush kind 2.
    if (latchedBuiltInKind != block.previousBuiltInType && block.previousBuiltInType != 0)
    {
        fillFlushMessages(flushMidi);
        renderBuiltInInstrument(static_cast<BuiltInInstrumentType>(block.previousBuiltInType), buffer, flushMidi);
        // The flush render serves only to end the old instrument's notes. Its sound is dropped,
        // together with whatever the buffer held before.
        buffer.clear();
    }
    block.previousBuiltInType = latchedBuiltInKind;
}

// A loaded plug-in goes ahead of the built-in instrument, so the two do not render in the same
// call. False means that neither ran and that the buffer was left as it was.
bool TonquillAudioProcessor::renderInstrumentOnce(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& events) noexcept
{
    if (synthHost.isPluginLoaded())
    {
        synthHost.setPlayHead(&playHead);
        synthHost.processBlock(buffer, events);
        return true;
    }
    if (latchedBuiltInKind != 0)
    {
        renderActiveBuiltIn(buffer, events);
        return true;
    }
    return false;
}

void TonquillAudioProcessor::runFxChain(juce::AudioBuffer<float>& buffer, const juce::MidiBuffer* events) noexcept
{
    fxChain.processSlotsLocked(buffer, block.blockHostPlayHead, events);
}

// Copies the user's settings to the engine and the built-in instruments. It has to run before
// renderNotesForBlock, so that notes and bends of this block use the same ranges.
void TonquillAudioProcessor::pushEngineSettings() noexcept
{
    // Bend ranges are held to 1 to 96 semitones: a stored 0 becomes 1, which keeps a range from
    // collapsing to nothing.
    const int mpeRange = juce::jlimit(1, 96, mpePitchBendRange.load());
    const int monoRange = juce::jlimit(1, 96, monoBendRange.load());
    // Loaded once, so that the engine, the sampler and the SoundFont player agree on the mode
    // within this block.
    const int mode = midiOutputMode.load();
    engine.setMpeBendRange(mpeRange);
    builtInSynth.setMemberBendRange(mpeRange);
    builtInSampler.memberBendRange = mpeRange;
    soundFontPlayer.setPitchBendRange(mpeRange);
    builtInSampler.pitchWheelBendRange = monoRange;
    builtInSampler.pitchWheelMode = mode == 1;
    soundFontPlayer.setPitchWheelModeBendRange(monoRange, mode == 1);
    engine.setManagerBendRange(block.mpeManagerBendRange.load());
    engine.setMpeWheelEnabled(block.mpeWheelEnabled.load());
    engine.setOutputMode(mode);
    engine.setMonoBendRange(monoRange);

    // The channel rotation switched on or off, or given another pool: the set-up goes again,
    // so that every channel a note may take has its bend range ahead of the note.
    block.rotation = mode == 0 && multiChannelOut.load();
    block.rotationLow = multiChLo.load();
    block.rotationHigh = multiChHi.load();
    // The pool limits count only while the rotation is on: moving them with it off sends no new
    // set-up, and switching it on later does.
    if (block.rotation != block.previousRotation
        || (block.rotation && (block.rotationLow != block.previousRotationLow || block.rotationHigh != block.previousRotationHigh)))
        engine.clearSetupSent();
}

// A receiver that was not listening when the engine's set-up went out gets it again: the MIDI
// to the host or to the port starting, or the whole output coming back, sends it anew.
void TonquillAudioProcessor::resendSetupWhenOutputStarts(bool outputReturned) noexcept
{
    // Only the change from off to on counts. An output that was already on in the previous call,
    // or that goes off, causes no resend.
    const bool hostOn = midiOutputEnabled.load(), portOpen = midiBridge.isOpen();
    if (outputReturned || (hostOn && !block.previousHostMidiOn) || (portOpen && !block.previousPortOpen))
        engine.clearSetupSent();
    block.previousHostMidiOn = hostOn;
    block.previousPortOpen = portOpen;
}

// The stages above the tried lock also run in blocks that end up silent, so the MIDI input queue
// goes on being drained. The engine, the instruments and the effects render only with callbackLock
// held.
void TonquillAudioProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // denormals, the SoundFont player's render counter, the timing probe
    const juce::ScopedNoDenormals noDenormals;
    soundFontPlayer.advanceRenderCounter();
    const bool timingOn = perfTraceEnabled.load();
    const double probeStartMs = timingOn ? juce::Time::getMillisecondCounterHiRes() : 0.0;
    block.timing.numBlockMessages = 0;
    const int n = buffer.getNumSamples();
    block.threadMark.mark(n, currentSampleRate);

    // The destructor closes the probe on each return path below, the silent ones included. It is
    // declared before the snapshot and the lock and so is destroyed after them, which puts their
    // release inside the measured time.
    struct ProbeCloser
    {
        TonquillAudioProcessor& p;
        juce::AudioBuffer<float>& buffer;
        bool on;
        double startMs;
        ~ProbeCloser()
        {
            if (on)
                p.finishTimingProbe(buffer, startMs);
        }
    } probeCloser{ *this, buffer, timingOn, probeStartMs };

    // transport values
    const auto tv = transport.readSnapshot();
    const double barLength = getBarLengthInQuarters();

    // note snapshot and state-switch arming
    NoteSequence& sequence = sequenceToPlay();
    // sequenceToPlay returns a reference, so comparing addresses tells which sequence was picked.
    const bool previewOrAudition = &sequence == &previewSequence || &sequence == &auditionSequence;
    const auto snapshot = sequence.acquireSnapshot();
    // `chosen` refers to a list inside the snapshot. It and the pointers made from it hold only
    // while `snapshot` lives, which is until this method returns.
    const PlaybackList& chosen = armStateSwitch(snapshot, previewOrAudition);
    if (&sequence == &previewSequence)
    {
        if (takePreviewResync(snapshot.revision()))
            engine.requestResync();
    }
    else if (&sequence == &auditionSequence)
    {
        // The marker is the revision from which the audition restarts, 0 for none. With marker 7,
        // a block on revision 6 leaves it alone, and one on 7 or later clears it and resyncs. If
        // another thread stores a newer marker after this load, the exchange fails and the newer
        // one stays for a later block.
        auto marker = block.auditionRestartRevision.load(std::memory_order_acquire);
        if (marker != 0 && snapshot.revision() >= marker && block.auditionRestartRevision.compare_exchange_strong(marker, 0))
            engine.requestResync();
    }
    // Both checks are needed: armStateSwitch can move from the current to the queued list of one
    // snapshot, which changes the source but not the revision.
    if (snapshot.revision() != block.playbackNotesRevision || &chosen != block.previousNotesSource)
        playbackNotesValid = false;
    block.playbackNotesRevision = snapshot.revision();
    block.previousNotesSource = &chosen;

    // input activity
    const auto nowMs = juce::Time::getMillisecondCounter();
    // Stamped ahead of the check for an open input, so the time moves on in blocks that drain
    // nothing too.
    midiInputQueue.lastDrainMs.store(nowMs);
    for (const auto event : midi)
    {
        const auto status = event.numBytes >= 1 ? (event.data[0] & 0xf0) : 0;
        // The high nibble alone is compared, so notes on any channel count. The scan runs before
        // the hardware queue is added to `midi`, which keeps those notes from being taken for the
        // host's.
        if (status == 0x90 || status == 0x80)
        {
            midiInputQueue.lastHostNoteMs.store(nowMs);
            break;
        }
    }

    // hardware MIDI input
    if (midiInputOpen.load())
    {
        // The host's events are dropped before the queue is drained. The other way round, the
        // hardware input would be lost with them.
        if (block.midiInIgnoreHost.load())
            midi.clear();
        // Queued messages land at sample 0, in the order in which the queue hands them over; their
        // spacing inside the block is not kept.
        midiInputQueue.drain([&](const juce::MidiMessage& m) { midi.addEvent(m, 0); });
    }
    if (!midi.isEmpty())
        midiInputQueue.lastMidiMessageMs.store(nowMs);

    // MIDI generator
    block.blockHostPlayHead = getPlayHead();
    if (block.playbackMode.load() != 1)
        midiGenerator.process(midi, block.blockHostPlayHead != nullptr ? block.blockHostPlayHead : &playHead, n);

    // voice input
    runVoiceInputStage(buffer);

    // empty block
    if (n < 1)
    {
        midi.clear();
        return;
    }

    // suspension
    const bool suspended = isSuspended();
    block.blockSilenced.store(suspended);
    if (suspended)
    {
        // The own transport is stopped in the first suspended block only. The stop request stays
        // set through the silent blocks, until one gets past the lock to the stop stage.
        if (!block.silenceLatched)
        {
            block.silenceLatched = true;
            ownTransportPlaying.store(false);
            ownTransportStopRequest.store(true);
        }
        silenceBlock(buffer, midi);
        return;
    }
    block.silenceLatched = false;

    // export
    if (block.exportRendering.load())
    {
        silenceBlock(buffer, midi);
        return;
    }

    // callback lock, only tried
    const juce::ScopedTryLock tryLock(callbackLock);
    // An export may begin between the first check and the lock, so the flag is read again with the
    // lock held. Trying the lock costs a silent block when it is taken, where waiting would stall
    // the audio thread.
    if (!tryLock.isLocked() || block.exportRendering.load())
    {
        silenceBlock(buffer, midi);
        return;
    }

    // built-in instrument latch
    latchBuiltInInstrument(buffer);

    // the block's outgoing MIDI starts empty
    engineOutputMidi.clear();

    // panic
    if (block.panicRequested.exchange(false))
    {
        // The exchange has already cleared the request, so one request takes one block. A stop
        // request pending at the same time is left for the next block.
        runPanicPath(buffer, midi);
        return;
    }

    // stop request
    if (ownTransportStopRequest.exchange(false) && runStopPath(buffer, midi))
        return;

    // trace
    if (getDebugTrace().enabled.load())
        traceBlockInput(midi);

    // output disabled
    if (!outputEnabled.load())
    {
        runOutputDisabledPath(buffer, midi);
        return;
    }
    // Has to be read before the next line sets the flag. Otherwise a returning output would go
    // unnoticed and the set-up would not be sent again.
    const bool outputReturned = !block.previousOutputEnabled;
    block.previousOutputEnabled = true;
    resendSetupWhenOutputStarts(outputReturned);

    // host parameters
    handlePlayTriggerEdge();
    if (stateSelectParam != nullptr)
        handleStateSelectValue(stateSelectParam->get());

    // performed notes, voice trigger note, trigger learn
    capturePerformedAndLearnNotes(midi);

    // trigger input: in trigger mode the trigger logic consumes `midi`
    const bool triggerMode = block.playbackMode.load() == 1;
    // The handles are declared outside the branch because the routes are needed again by
    // applyTriggerModulation, long after the trigger input has run.
    SnapshotPublisher<PublishedTriggerCues>::Handle cueSnapshot;
    SnapshotPublisher<PublishedTriggerModRoutes>::Handle routeSnapshot;
    triggerBlockNotes = &chosen;
    if (triggerMode)
    {
        block.triggerModeBlock = true;
        cueSnapshot = cuePublisher.acquire();
        routeSnapshot = routePublisher.acquire();
        runPlaylistClips(midi, n);
        runTriggerInput(midi, cueSnapshot.get(), routeSnapshot.get(), chosen, barLength);
        updateCueWindow(cueSnapshot.get(), chosen, barLength);
    }
    else
    {
        leaveTriggerMode();
    }

    // host and own transport
    runHostTransport(n, tv, barLength);

    // playback notes, built with the snapshot (the trigger windows place their copies)
    const bool notesRebuilt = !playbackNotesValid;
    playbackNotes = chosen.view();
    engine.useNoteIndex(chosen.index);
    if (!playbackNotesValid)
    {
        const double buildStart = timingOn ? juce::Time::getMillisecondCounterHiRes() : 0.0;
        playbackNotesValid = true;
        if (timingOn)
        {
            const auto ms = static_cast<float>(juce::Time::getMillisecondCounterHiRes() - buildStart);
            if (ms > block.timing.maxNotesBuildMs.load())
                block.timing.maxNotesBuildMs.store(ms);
            block.timing.notesBuilds.fetch_add(1);
        }
    }
    if (notesRebuilt)
        builtCueWindow.valid = false;  // the mono cue's notes come from the rebuilt list

    // trigger windows
    const bool polyTrigger = triggerMode && block.triggerPolyMode.load() == 1;
    if (triggerMode)
    {
        // Comes after runHostTransport, which adds to slotShift when the transport wraps back, and
        // before the windows are built.
        applySlotShift();
        buildTriggerWindows(playbackNotes, chosen.index, timingOn);
    }
    else
    {
        engine.tieOnResync.store(false);
    }

    // notes for the engine
    bool anySlotActive = false;
    for (const auto& slot : triggerSlots)
        anySlotActive = anySlotActive || slot.active;
    // An active poly slot selects the merged list even when that list is empty, so a cue without
    // notes at this point stays silent and does not fall through to the whole sequence. A mono cue
    // uses its window; anything else plays the full list.
    const NoteView notes = polyTrigger && (anySlotActive || !triggerMergedNotes.empty()) ? NoteView(triggerMergedNotes)
                           : triggerMode && !polyTrigger && cueWindow.valid ? cueWindowNotesFor(playbackNotes, chosen.index)
                                                                           : playbackNotes;

    // engine settings
    pushEngineSettings();

    // trigger modulation in trigger mode; reset otherwise
    applyTriggerModulation(routeSnapshot.get());

    // engine
    const double engineStartMs = timingOn ? juce::Time::getMillisecondCounterHiRes() : 0.0;
    engine.spreadSetupForHost = block.blockHostPlaying && !triggerMode;
    engine.hostRecording = block.blockHostPlaying && isRecording.load();
    engine.hostBlockSize = currentBlockSize;
    // Starts from false in each block and turns true for a real note-on. A 0x90 message with
    // velocity 0 is a note-off by MIDI convention and does not count.
    engine.hostNoteInBlock = false;
    for (const auto event : midi)
        engine.hostNoteInBlock = engine.hostNoteInBlock || (event.numBytes >= 3 && (event.data[0] & 0xf0) == 0x90 && event.data[2] > 0);
    engine.renderNotesForBlock(engineOutputMidi, notes, block.blockStartBeat,
                               block.blockStartBeat + block.blockLengthBeats, n, block.blockIsPlaying);

    // channel rotation
    applyChannelRotation(notes, n);
    engine.useOwnNoteIndex();  // the snapshot's index may go once the block ends

    // wrap and bar flags
    updateWrapAndBarFlags(barLength);

    // last expression values
    rememberLastExpression();

    // lane automation, in poly trigger mode at the position inside the newest cue
    if (block.blockIsPlaying)
        applyAutomationInBlock(triggerAutomationPosition(), block.blockLengthBeats, n, engineOutputMidi);

    // user-interface and voice MIDI
    drainUiRings();

    // the block's playing flag for the editor, live recording
    block.published.blockPlaying.store(block.blockIsPlaying);
    runLiveRecording(midi, n, tv);

    // last controller seen
    publishLastControllers(midi);

    // metronome
    runMetronomeMidi(n);

    // internal audio switched off
    const bool internalAudio = internalAudioEnabled.load();
    // Acts once, on the change from on to off: the instrument gets the flush messages so that held
    // notes are released, and that render is not heard.
    if (previousInternalAudio && !internalAudio)
    {
        fillFlushMessages(flushMidi);
        renderInstrumentOnce(buffer, flushMidi);
        buffer.clear();
    }
    previousInternalAudio = internalAudio;

    // FX MIDI, instrument, MIDI output bridge and host
    routeInstrumentAndOutput(buffer, midi);

    // held notes published
    publishHeldNotes();

    // pad samples
    runTriggerPads(buffer);

    // FX chain
    {
        const double fxStart = timingOn ? juce::Time::getMillisecondCounterHiRes() : 0.0;
        // The effects get the MIDI pointer only when the chain asks for it, and null otherwise.
        runFxChain(buffer, fxChain.wantsMidi() ? &fxMidi : nullptr);
        if (timingOn)
            decayMax(block.timing.fxChainMs, juce::Time::getMillisecondCounterHiRes() - fxStart);
    }

    // meters and scope ring
    publishMeters(buffer);

    // scan playback: the active scan layer's audio, in place of the instrument while the
    // scan monitor is set.
    if (block.blockIsPlaying && n > 0)
    {
        const ScanLayerList::ReaderGuard scan(scanLayers);
        if (auto* layer = scan.get(); layer != nullptr && layer->isMonitored())
        {
            // While a scan runs, the layer replaces the sound in the buffer; otherwise it is mixed
            // on top. The meters were published before this point, so they do not show the layer.
            if (scanRunning.load())
                buffer.clear();
            layer->mixMonitor(buffer, n, block.blockStartBeat, block.blockLengthBeats / n);
        }
    }

    // click samples, mute, scope capture and tuner feed, test tone
    mixClickSamples(buffer);
    // The mute falls after the clicks and before the scope and the test tone. A muted block
    // therefore gives the scope silence, while the test tone is still added.
    if (outputMuted.load())
        buffer.clear();
    feedScopeCapture(buffer, midi);
    runTestTone(buffer);

    if (timingOn)
        decayMax(block.timing.engineToEndMs, juce::Time::getMillisecondCounterHiRes() - engineStartMs);
    // the lock, the snapshot and the probe close as their owners go out of scope.
}

// ---- transport ---------------------------------------------------------------------------------

void TonquillAudioProcessor::handlePlayTriggerEdge() noexcept
{
    if (playTriggerParam == nullptr)
        return;
    const float value = playTriggerParam->get();
    // The parameter is read as an edge at 0.5: going from 0.4 to 0.6 starts, 0.6 to 0.9 does
    // nothing, and 0.6 to 0.2 stops.
    const bool now = value >= 0.5f, before = lastPlayTrigger >= 0.5f;
    if (now && !before)
    {
        // A stop left over from an earlier release is withdrawn, or the next block's stop stage
        // would act on it right after this start.
        ownTransportStopRequest.store(false);
        ownTransportPosition.store(0.0);
        ownTransportPlaying.store(true);
        // 0 marks a start that did not come from a trigger; runHostTransport tests for 1 when it
        // chooses how to advance.
        block.transportStartedByTrigger.store(0);
    }
    else if (!now && before)
    {
        ownTransportPlaying.store(false);
        // This runs after the stop stage of the current block, so the request is taken up by a
        // later one.
        ownTransportStopRequest.store(true);
    }
    lastPlayTrigger = value;
}

// Reads the host's play head, chooses between the host's position and our own transport, and
// derives the block's length in beats. It then moves the own transport to where the next block
// starts, while blockStartBeat keeps the start of this one; later stages rely on that difference.
void TonquillAudioProcessor::runHostTransport(int numSamples, const TransportValues& tv, double barLength) noexcept
{
    auto& pub = block.published;

    // host play head
    double hostPos = 0.0;
    bool hostIsPlaying = false;
    double tempo = tempoBpm.load();
    if (tempo <= 0.0)
        tempo = 120.0;
    if (block.blockHostPlayHead != nullptr)
    {
        if (const auto position = block.blockHostPlayHead->getPosition())
        {
            if (const auto ppq = position->getPpqPosition())
            {
                hostPos = *ppq;
                pub.lastHostPosition.store(hostPos);
                pub.hostReportedPosition.store(true);
            }
            if (const auto bpm = position->getBpm(); bpm && *bpm > 0.0)
            {
                // The host's tempo is also stored in tempoBpm, so it goes on being used in blocks
                // where the host reports none.
                tempo = *bpm;
                tempoBpm.store(tempo);
            }
            hostIsPlaying = position->getIsPlaying();
            // The host's record state (the VST3 wrapper's play head, the CLAP transport's flag).
            isRecording.store(position->getIsRecording());
            // 0 means no usable time signature. It is stored in that case too, so that an earlier
            // signature does not linger.
            std::int32_t packed = 0;
            if (const auto sig = position->getTimeSignature())
            {
                if (isValidTimeSignature(sig->numerator, sig->denominator))
                    packed = packTimeSignature(sig->numerator, sig->denominator);
            }
            pub.hostTimeSignature.store(packed);
        }
    }
    hostPosition.store(hostPos);
    hostPlaying.store(hostIsPlaying);
    playHead.bpm.store(tempo);
    block.blockTempo = tempo;
    block.blockHostPlaying = hostIsPlaying;

    // block start
    const bool triggerMode = block.playbackMode.load() == 1;
    double start = 0.0;
    bool playing = false;
    const double regionStart = TransportChannel::regionStart(tv);
    if (triggerMode)
    {
        start = ownTransportPosition.load();
        playing = ownTransportPlaying.load();
    }
    else
    {
        // loopStartBar counts from 1. With bars of 4 beats and start bar 3, host beat 10 gives 10
        // - 8 = 2. Before that bar p is negative and is left unwrapped.
        double p = hostPos - (block.loopStartBar.load() - 1.0) * barLength;
        if (p >= 0.0)
        {
            const double loopCount = block.loopCount.load();
            const double regionLength = tv.loopEndEffective - regionStart;
            if (tv.loopOn && tv.loopEnd > tv.loopStart)
            {
                // With a loop from 4 to 8, p = 13 becomes 4 + fmod(9, 4) = 5. Positions before the
                // loop are left alone, so playback can run into it.
                if (p >= tv.loopEnd)
                    p = tv.loopStart + std::fmod(p - tv.loopStart, tv.loopEnd - tv.loopStart);
            }
            else if (tv.loopEndEffective > 0.0 && regionLength > 0.000000001 && p >= tv.loopEndEffective
                     && (loopCount <= 0.0 || (loopCount > 1.0 && p < (loopCount - 1.0) * regionLength + tv.loopEndEffective)))
            {
                // A loopCount of 0 or less repeats without end, and 1 plays the region once. For a
                // region from 0 to 8 with count 3, positions below 2 * 8 + 8 = 24 wrap, so 17
                // becomes 1; from 24 on p runs past the end.
                p = regionStart + std::fmod(p - regionStart, regionLength);
            }
        }
        if (!hostIsPlaying && ownTransportPlaying.load())
        {
            playing = true;
            start = ownTransportPosition.load();
        }
        else
        {
            playing = hostIsPlaying;
            start = p;
            if (hostIsPlaying && ownTransportPlaying.load())
            {
                // The host takes over: once it plays, our own transport and any preview end. The
                // cleared flag keeps this from repeating in the next block.
                ownTransportPlaying.store(false);
                previewActive.store(false);
                ownTransportStopRequest.store(true);
                playStartBeat.store(p);
            }
        }
    }

    // The voice tracker's note grid and hit log follow the block's playhead.
    voiceTracker.hostTempo.store(tempo, std::memory_order_relaxed);
    // `start` can come from our own transport, so hostBeat and hostPlaying describe what this
    // block plays and not necessarily the host.
    voiceTracker.hostBeat.store(start, std::memory_order_relaxed);
    voiceTracker.hostPlaying.store(playing, std::memory_order_relaxed);

    // block length
    const double rate = currentSampleRate > 0.0 ? currentSampleRate : 44100.0;
    // 512 samples at 48000 Hz and 120 BPM make 512 / 48000 * 120 / 60, about 0.0213 beats.
    const double length = numSamples / rate * tempo / 60.0;

    // own transport advance; an end missed by rounding alone still counts as reached
    constexpr double kEndTolerance = 0.000000001;
    if (ownTransportPlaying.load() && (triggerMode || !hostIsPlaying))
    {
        double e = start + length;
        const int generation = previewGeneration.load();
        const bool startedByTrigger = block.transportStartedByTrigger.load() == 1;
        // A transport started by a trigger bypasses the preview and loop handling: in mono mode
        // advanceTriggeredTransport settles the position, in poly mode it runs on unwrapped.
        if (triggerMode && startedByTrigger && block.triggerPolyMode.load() != 1)
        {
            advanceTriggeredTransport(e);
        }
        else if (!(triggerMode && startedByTrigger))
        {
            const double before = e;
            if (previewActive.load())
            {
                e = applyPreviewWindow(e, generation);
            }
            else if (tv.loopOn && tv.loopEnd > tv.loopStart)
            {
                // The tolerance is added before fmod and taken off after it. In a loop from 4 to
                // 8, an e of 7.9999999999 gives a remainder just below zero after the subtraction,
                // max lifts it to 0, and e lands on 4 instead of leaving a sliver before the end.
                if (e >= tv.loopEnd - kEndTolerance)
                    e = tv.loopStart + std::max(0.0, std::fmod(e - tv.loopStart + kEndTolerance, tv.loopEnd - tv.loopStart) - kEndTolerance);
            }
            else if (tv.loopEndEffective > 0.0 && e >= tv.loopEndEffective - kEndTolerance)
            {
                const double regionLength = tv.loopEndEffective - regionStart;
                // A region of almost no length would make fmod divide by about zero, so the
                // position goes straight to the region's start.
                e = regionLength < 0.000000001
                        ? regionStart
                        : regionStart + std::max(0.0, std::fmod(e - regionStart + kEndTolerance, regionLength) - kEndTolerance);
            }
            // Collects how far the position jumped back, for applySlotShift later in the block: a
            // wrap from 8.02 to 4.02 adds 4.
            if (triggerMode && e < before)
                slotShift += before - e;
        }
        ownTransportPosition.store(e);
    }

    // after the advance
    if (inputRecorder.isCapturing())
        inputRecorder.notePlayheadBeat(playing ? start + length : ownTransportPosition.load());
    if (playing)
    {
        pub.playTailSamples.store(0);
    }
    else if (pub.wasPlaying.load())
    {
        // First stopped block: the play head goes on reporting play for a tail of 4 seconds,
        // 192000 samples at 48000 Hz. Later stopped blocks count it down by their size.
        pub.playTailSamples.store(4 * static_cast<int>(std::max(8000.0, rate)));
    }
    else if (!triggerMode)
    {
        pub.playTailSamples.store(std::max(0, pub.playTailSamples.load() - numSamples));
    }
    const bool headPlaying = playing || triggerMode || pub.playTailSamples.load() > 0;
    playHead.ppqPosition.store(start);
    playHead.isPlaying.store(headPlaying);

    const bool localPreview = previewActive.load() && previewMode.load() == 1;
    // wasPlaying still describes the previous block here, so this finds the start of playing; the
    // store below must stay after it. A start by a trigger is noted as -1.
    if (playing && !pub.wasPlaying.load() && !localPreview)
        playStartBeat.store(triggerMode && block.transportStartedByTrigger.load() == 1 ? -1.0 : start);
    pub.wasPlaying.store(playing);

    block.blockStartBeat = start;
    block.blockLengthBeats = length;
    block.blockIsPlaying = playing;
}

void TonquillAudioProcessor::updateWrapAndBarFlags(double barLength) noexcept
{
    auto& pub = block.published;
    const double start = block.blockStartBeat;
    const double lastStart = pub.lastBlockStart.load();
    const bool playing = block.blockIsPlaying;
    // The own position already holds the next block's start. If this block's start lies beyond it,
    // the transport wrapped inside this block.
    const bool ownWrapped = ownTransportPlaying.load() && start > ownTransportPosition.load() + 0.000000001;
    // A stored start of -1 means that there was no playing block before, so starting at beat 0 is
    // not taken for a jump back.
    const bool hostJumpedBack = lastStart >= 0.0 && lastStart > start + 0.000000001;
    if (playing && (ownWrapped || hostJumpedBack))
    {
        pub.blockWrapped.store(true);
        pub.nextBlockCrossesBar.store(false);
    }
    else
    {
        pub.blockWrapped.store(false);
        pub.nextBlockCrossesBar.store(false);
        if (!playing)
        {
            pub.lastBlockStart.store(-1.0);
            return;
        }
    }
    if (lastHostStateIndex >= 1 && barLength > 0.0)
    {
        const double length = block.blockLengthBeats;
        const double end = start + length;
        const double bars = end / barLength;
        const bool onBar = std::abs(bars - std::round(bars)) < 0.000001;
        // Looks one block ahead, from `end` to `end + length`. With bars of 4, length 0.5 and end
        // 3.75, the floors are 1 and 0, so the next block crosses. The small subtraction counts an
        // end right on a bar line as still in the old bar.
        const bool crosses = std::floor((length + end) / barLength - 0.000000001) > std::floor(end / barLength - 0.000000001);
        pub.nextBlockCrossesBar.store(onBar || crosses);
    }
    pub.lastBlockStart.store(start);
}

// Returns the list this block plays: the queued state's once the switch is armed, the current one
// otherwise. Previews and auditions count as having nothing queued, which also disarms a switch.
const PlaybackList& TonquillAudioProcessor::armStateSwitch(const NoteSequence::SnapshotGuard& snapshot,
                                                       bool previewOrAudition) noexcept
{
    const NoteList* queued = previewOrAudition ? nullptr : snapshot.queuedStateNotes().get();
    const bool stateMatch = queued != nullptr && static_cast<const void*>(queued) == lastHostStateNotes.load();
    const int timing = block.stateAutoTiming.load();
    const auto& pub = block.published;
    const bool wrapped = pub.blockWrapped.load();
    const bool wasPlaying = pub.wasPlaying.load();
    // A wrap or a standstill arms any queued switch. During play a matching state can go earlier:
    // timing 0 at once, timing 1 when the next block was flagged as crossing a bar. Both flags
    // date from the previous block, as this runs before runHostTransport.
    const bool armNow = wrapped || !wasPlaying
                        || (stateMatch && (timing == 0 || (timing == 1 && pub.nextBlockCrossesBar.load())));

    if (queued == nullptr)
    {
        block.stateSwitchArmed.store(false);
        block.armedStateNotes.store(nullptr);
        block.openStateSwitch();
    }
    else if (block.stateSwitchArmed.load())
    {
        // The switch is armed already, but another list has been queued since. With timing 0 the
        // new one takes over at once, with a resync if notes may be sounding.
        if (stateMatch && timing == 0 && queued != block.armedStateNotes.load())
        {
            block.armedStateNotes.store(queued);
            if (wasPlaying)
                engine.requestResync();
        }
    }
    else if (armNow && block.takeStateSwitch())  // (not while a tool preview holds it)
    {
        block.stateSwitchArmed.store(true);
        block.armedStateNotes.store(queued);
        if (stateMatch && timing == 0 && wasPlaying && !wrapped)
            engine.requestResync();
        // Release order makes the armed fields written above visible to a thread that reads this
        // flag with acquire.
        queuedStateReached.store(true, std::memory_order_release);
        if (lastHostStateIndex > 0)
        {
            hostSwitchPending.store(true);
            signalStateSwitchAsync();
        }
    }
    const PlaybackList* queuedPlayback = snapshot.queuedPlayback();
    // An armed switch without a prepared playback list falls back to the current one, so the
    // reference is valid in either case.
    return block.stateSwitchArmed.load() && queued != nullptr && queuedPlayback != nullptr ? *queuedPlayback
                                                                                           : snapshot.playback();
}

// Sets a flag and nothing more, so the audio thread neither waits nor posts a message here.
void TonquillAudioProcessor::signalStateSwitchAsync() noexcept
{
    stateSwitchSignal.store(true, std::memory_order_release);
}

}  // namespace tq
