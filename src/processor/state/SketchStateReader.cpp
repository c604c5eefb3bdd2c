// Applies a sketch document to a running processor. Every attribute has a default and every
// child is optional; each target changes through its own thread-safe path, so the audio
// thread keeps running throughout.

#include "app/AppSettings.h"
#include "app/Theme.h"
#include "model/xml/CCLaneXml.h"
#include "model/xml/NoteXml.h"
#include "model/SketchContainer.h"
#include "model/SketchIdentity.h"
#include "model/xml/StatesXml.h"
#include "model/TimeSignature.h"
#include "platform/OutsideFile.h"
#include "processor/core/TonquillAudioProcessor.h"
#include "processor/link/InstanceLinkRegistry.h"
#include "processor/state/SketchStateBytes.h"
#include "processor/state/SketchArrangementXml.h"
#include "processor/state/SketchInstrumentState.h"
#include "processor/state/SketchStateConstants.h"
#include "processor/state/SketchTriggerXml.h"
#include "processor/state/SketchViewState.h"

#include <utility>

namespace tq
{

namespace
{

// While loadSketchState applies its document on this thread: the note lists its "Notes"
// elements stand for. Null otherwise: every list is read from its element.
thread_local const NoteListStandIns* readStandIns = nullptr;

// A sketch path taken from a document names the file a later Save overwrites: only an
// existing sketch file qualifies.
bool isAcceptableSketchPath(const juce::String& path)
{
    // The absolute-path test comes before the juce::File is built, because JUCE expects a full
    // path there and a relative one would be resolved against some other folder.
    if (path.isEmpty() || !juce::File::isAbsolutePath(path))
        return false;
    const juce::File file(path);
    // existsAsFile is false for a folder as well as for a missing file, so a sketch that has been
    // moved since its document was written does not qualify either.
    return file.existsAsFile() && file.hasFileExtension(".tq");
}

}  // namespace

// The host's callback returns nothing, so the result of the load is dropped here. A negative size
// becomes 0 instead of wrapping to a huge unsigned count.
void TonquillAudioProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    (void) loadSketchState(data, sizeInBytes > 0 ? static_cast<std::size_t>(sizeInBytes) : 0, true);
}

// Reads and checks the whole document before anything of the sketch is applied: bytes that cannot
// be read, or a root with another tag, return a failure and leave notes and settings as they were.
juce::Result TonquillAudioProcessor::loadSketchState(const void* data, std::size_t numBytes, bool clearHistory)
{
    lastHostStateNotes.store(nullptr);

    // Outside bytes: framed and parsed by the hardened reader, never by the framework alone.
    SketchContainerError error = SketchContainerError::tooSmall;
    // Holds the note lists that the tree refers to. It has to outlive applySketchDocument, which
    // looks the lists up through a pointer to this local.
    NoteListStandIns lists;
    // With null data the reader is not called, so error keeps its starting value tooSmall and the
    // message below still has a reason to give.
    const auto root = data != nullptr ? readSketchContainerXml(data, numBytes, &error, lists) : nullptr;
    if (root == nullptr)
        return juce::Result::fail(juce::String("The sketch could not be read: ") + describeSketchContainerError(error));
    if (!root->hasTagName(sketchdoc::kRootTag) && !root->hasTagName(sketchdoc::kOlderRootTag))
        return juce::Result::fail("The file holds no sketch (its document is \"" + root->getTagName() + "\").");

    // The setter puts back the earlier pointer when this scope ends, so readStandIns does not go
    // on pointing at the local lists after the return.
    const juce::ScopedValueSetter<const NoteListStandIns*> reading(readStandIns, &lists);
    applySketchDocument(*root, clearHistory);
    return juce::Result::ok();
}

// Loads a file and then makes it the current sketch file. The revisions are pointed at it only
// after a successful load, so a failed open leaves the previous file in place for the next save.
juce::Result TonquillAudioProcessor::openSketchFile(const juce::File& file)
{
    // 1 << 30 is 1,073,741,824 bytes (1 GiB).
    constexpr std::int64_t kMaxSketchBytes = std::int64_t(1) << 30;
    if (!file.existsAsFile())
        return juce::Result::fail("The sketch file \"" + file.getFullPathName() + "\" does not exist.");
    juce::MemoryBlock bytes;
    const auto read = platform::readOutsideFile(file, kMaxSketchBytes, bytes);
    // Tested ahead of the general failure so that an oversized file gets its own message.
    if (read.fault == platform::FileReadFault::tooLarge)
        return juce::Result::fail("The sketch file \"" + file.getFullPathName() + "\" is too large to be a sketch.");
    if (!read.ok())
        return juce::Result::fail("The sketch file \"" + file.getFullPathName() + "\" could not be read: " + read.reason() + ".");
    const auto result = loadSketchState(bytes.getData(), bytes.getSize(), true);
    if (result.failed())
        return result;
    // Replaces whatever the document's own "sketchPath" set during the load: a sketch copied
    // elsewhere is saved back to the file that was opened, not to the one it was copied from.
    // Marking the notes saved likewise overrides the "dirty" attribute.
    revisions.sketchFile = file;
    markNotesSaved();
    return result;
}

// Two rules apply to what a document leaves out. Most plain attributes fall back to a default,
// while child elements and attributes guarded by hasAttribute leave the current value alone. The
// "Notes" child also decides whether notes, old cues, solo count, lanes and undo history are
// replaced, so a document without it can change settings and keep the music.
void TonquillAudioProcessor::applySketchDocument(const juce::XmlElement& root, bool clearHistory)
{
    // Taken at once: a document applied on the way (by a hosted plug-in, say) is read whole.
    const NoteListStandIns* const standIns = std::exchange(readStandIns, nullptr);

    hasRestoredState.store(true, std::memory_order_release);

    // Identity.
    {
        // Stays empty when there is no "sketchId", so other identity attributes are ignored
        // without it. What adoptSketchIdentity returns is taken over in both cases.
        std::optional<SketchIdentity> loaded;
        if (root.getStringAttribute("sketchId").isNotEmpty())
        {
            SketchIdentity id;
            id.sketchId = root.getStringAttribute("sketchId");
            id.revisionId = root.getStringAttribute("revisionId");
            id.parentRevisionId = root.getStringAttribute("parentRevisionId");
            id.revisionKind = root.getStringAttribute("revisionKind");
            id.createdAt = root.getStringAttribute("createdAt");
            loaded = id;
        }
        const auto identity = adoptSketchIdentity(loaded);
        revisions.sketchId = identity.sketchId;
        revisions.revisionId = identity.revisionId;
        revisions.parentRevisionId = identity.parentRevisionId;
        revisions.revisionKind = identity.revisionKind;
        revisions.createdAt = identity.createdAt;
    }

    // Hosted instrument, voice routes, generator and effects.
    if (const auto* hosted = root.getChildByName("HostedPlugin"))
        synthHost.restoreState(*hosted);
    if (const auto* routes = root.getChildByName("VoiceRoutes"))
        voiceRoutes.read(voiceTracker, *routes);
    if (const auto* generator = root.getChildByName("MidiGenerator"))
        readMidiGeneratorState(midiGenerator, *generator, synthHost.getFormatManager(), {});
    if (const auto* fx = root.getChildByName("FxChain"))
    {
        // The callback may run after the processor is gone. It holds only a weak pointer, and when
        // that has expired it does not touch this.
        const std::weak_ptr<int> alive = lifetimeWeak;
        fxChain.readState(*fx, synthHost.getFormatManager(), [this, alive] {
            if (alive.lock() != nullptr)
                refreshFxLatency();
        });
    }

    if (root.hasAttribute("voiceBus"))
        setVoiceBus(root.getIntAttribute("voiceBus", 0));
    if (root.hasAttribute("instanceName"))
    {
        instanceName = root.getStringAttribute("instanceName");
        InstanceLinkRegistry::getInstance().renameInstance(this, instanceName);
    }

    // Parameter mappings: slots the document names; the others keep theirs.
    if (const auto* mappings = root.getChildByName("ParamMappings"))
    {
        for (const auto* slot : mappings->getChildIterator())
        {
            // A slot without "hostedParam" reads as -1 and is passed over, which leaves that
            // parameter's mapping as it was. kMixTarget is compared by name so that the test for
            // negative targets cannot drop an effect mix.
            const int index = slot->getIntAttribute("index", -1);
            const int hosted = slot->getIntAttribute("hostedParam", -1);
            auto* p = getMappableParameter(index);
            if (p == nullptr || (hosted < 0 && hosted != MappableParameter::kMixTarget))
                continue;
            p->setMapping(hosted, slot->getStringAttribute("name"), slot->getIntAttribute("fxSlot", -1));
            const auto value = juce::jlimit(0.0, 1.0, slot->getDoubleAttribute("value", 0.0));
            // A hosted plug-in keeps its own restored value; an effect mix is the chain's own.
            if (hosted == MappableParameter::kMixTarget)
                p->setValueNotifyingHost(static_cast<float>(value));
            else
                p->setValueNotifyingHostWithoutForwarding(static_cast<float>(value));
        }
    }
    // Asks the host to read the parameter details again, since the mappings may have changed them.
    updateHostDisplay(ChangeDetails().withParameterInfoChanged(true));

    // Notes and stored states of the main sequence.
    const auto* notes = root.getChildByName("Notes");
    int soloNotes = 0;
    if (notes != nullptr)
    {
        {
            // The elements are deep copies because the tree belongs to the caller and goes away
            // after the load. buildSketchDocument takes the same lock and writes them back out, so
            // they survive a load and save.
            const juce::ScopedLock lock(preservedMobileLock);
            preservedMobileElements.clear();
            for (const auto* child : root.getChildWithTagNameIterator("Mobile"))
                preservedMobileElements.add(new juce::XmlElement(*child));
        }
        // Clearing and refilling fall within one update. Each note comes either from the list
        // parsed beforehand or, when there is none for this element, from the element's children.
        mainSequence.beginUpdate();
        mainSequence.clear();
        if (const auto list = standIns != nullptr ? standIns->find(*notes) : nullptr)
        {
            for (const auto& note : *list)
            {
                soloNotes += note.solo ? 1 : 0;
                mainSequence.addNoteCopy(note);
            }
        }
        else
        {
            for (const auto* child : notes->getChildIterator())
            {
                auto note = readNotesXml(*child);
                soloNotes += note.solo ? 1 : 0;
                mainSequence.addNoteCopy(std::move(note));
            }
        }
        mainSequence.raiseGroupCounter();
        mainSequence.endUpdate();
        readStates(mainSequence, root.getChildByName("States"), standIns);
    }

    // Editor size, timing and loop.
    editorW = root.getIntAttribute("editorW", 1000);
    editorH = root.getIntAttribute("editorH", 650);
    {
        // An invalid pair is replaced as a whole: if 7/0 is refused, the result is 4/4 and not
        // 7/4.
        int num = root.getIntAttribute("timeSigNum", 4);
        int den = root.getIntAttribute("timeSigDen", 4);
        if (!isValidTimeSignature(num, den))
            num = den = 4;
        setTimeSignature(num, den);
    }
    timeSigFollowHost.store(root.getBoolAttribute("timeSigFollowHost", false));
    block.loopStartBar.store(root.getDoubleAttribute("loopStartBar", 1.0));
    loopEndBeat.store(root.getDoubleAttribute("loopEndBeat", -1.0));
    loopEndManual.store(root.getBoolAttribute("loopEndManual", false));
    // Inside a host the document's tempo is left unread and tempoBpm stays as it is.
    if (isStandaloneBuild())
        if (const auto bpm = readTempoBpm(root))
            tempoBpm.store(*bpm);
    loopMarkerGhosted.store(root.getBoolAttribute("loopMarkerGhosted", true));
    {
        // Reads back the loop end and manual flag stored above, so it must follow them. Without
        // "loopEndEffective", a manual end of 32 gives 32, while an end of -1, or one that is not
        // manual, gives 16.
        const double end = loopEndBeat.load();
        const double defaultEnd = loopEndManual.load() && end > 0.0 ? end : 16.0;
        setTransportRange(root.getDoubleAttribute("loopWrapStart", 0.0),
                          root.getDoubleAttribute("loopEndEffective", defaultEnd));
    }
    playbackGroove.on.store(root.getBoolAttribute("grooveOn", false));
    playbackGroove.swing.store(static_cast<float>(root.getDoubleAttribute("grooveSwing", 0.0)));
    playbackGroove.amount.store(static_cast<float>(root.getDoubleAttribute("grooveAmount", 1.0)));
    playbackGroove.tighten.store(static_cast<float>(root.getDoubleAttribute("grooveTighten", 0.0)));
    playbackGroove.accent.store(static_cast<float>(root.getDoubleAttribute("grooveAccent", 0.0)));
    playbackGroove.division.store(root.getIntAttribute("grooveDiv", 4));
    block.loopCount.store(root.getDoubleAttribute("loopCount", 0.0));

    // Output, bend ranges and playback.
    outputEnabled.store(root.getBoolAttribute("outputEnabled", true));
    midiOutputEnabled.store(root.getBoolAttribute("midiOutputEnabled", true));
    internalAudioEnabled.store(root.getBoolAttribute("internalAudioEnabled", true));
    iaOffBitwig.store(root.getBoolAttribute("iaOffBitwig", false));
    // A range of 0 would make the pool channels announce 0 while the engine bends by 1.
    mpePitchBendRange.store(juce::jlimit(1, 96, root.getIntAttribute("mpePitchBendRange", 48)));
    block.mpeManagerBendRange.store(juce::jlimit(1, 96, root.getIntAttribute("mpeManagerBendRange", 2)));
    block.mpeWheelEnabled.store(root.getBoolAttribute("mpeWheelEnabled", false));
    midiOutputMode.store(root.getIntAttribute("midiOutputMode", 0));
    multiChannelOut.store(root.getBoolAttribute("multiChannelOut", false));
    {
        // Keeps 1 <= lo <= hi <= 15. With "multiChLo" at 10 and no "multiChHi", the default of 8
        // is raised to 10.
        const int lo = juce::jlimit(1, 15, root.getIntAttribute("multiChLo", 1));
        multiChLo.store(lo);
        multiChHi.store(juce::jlimit(lo, 15, root.getIntAttribute("multiChHi", 8)));
    }
    monoBendRange.store(root.getIntAttribute("monoBendRange", 12));
    block.playbackMode.store(root.getIntAttribute("playbackMode", 0));
    triggerNote.store(root.getIntAttribute("triggerNote", -1));
    triggerEnabled.store(root.getBoolAttribute("triggerEnabled", false));
    triggerLoopWhileHeld.store(root.getBoolAttribute("triggerLoopWhileHeld", true));
    triggerTieAtLoop.store(root.getBoolAttribute("triggerTieAtLoop", false));
    block.stateAutoTiming.store(juce::jlimit(0, 2, root.getIntAttribute("stateAutoTiming", 0)));
    block.triggerPolyMode.store(root.getIntAttribute("triggerPolyMode", 0));

    // Trigger routes and cues.
    readTriggerRoutes(root, triggerModRoutes);
    if (notes != nullptr)
    {
        triggerResetRequested.store(true);
        triggerCues.clear();
    }
    readTriggerCues(root, triggerCues);
    republishTriggerData();
    // Cues with triggering enabled force playback mode 1 over the "playbackMode" attribute, so
    // this has to come after both that attribute and the cues are read.
    if (triggerEnabled.load() && !triggerCues.empty())
        block.playbackMode.store(1);

    if (const auto* theme = root.getChildByName("Theme"))
        readThemeState(getTheme(), *theme);

    // View, instrument and tool values: read into a copy, published at the end.
    auto view = copyViewState();
    // The width source lives in the application settings, not in the view, so it takes effect here
    // and does not wait for setViewState.
    AppSettings::getInstance().setAssignWidthSource(readScaleViewAttributes(root, view));
    readTuneSnapAttributes(root, view);
    readInstrumentState(*this, root);
    readLookVideoAndCollections(root, view);
    readToolAndPanelAttributes(root, view);

    // Metronome and MIDI devices.
    block.metronome.volume.store(static_cast<float>(root.getDoubleAttribute("metroVol", 1.0)));
    block.metronome.sound.store(root.getIntAttribute("metroSound", 0));
    block.metronome.midiChannel.store(juce::jlimit(1, 16, root.getIntAttribute("midiClickCh", 16)));
    block.metronome.midiNote.store(juce::jlimit(0, 120, root.getIntAttribute("midiClickNote", 69)));
    // Switched off on each load, whatever the document's attribute of this name says.
    block.midiInIgnoreHost.store(false);
    midiBridge.rate.store(root.getIntAttribute("midiOutRate", 0));
    if (const auto outDev = root.getStringAttribute("midiOutDev"); outDev.isNotEmpty())
        openMidiOutput(outDev);
    {
        // The writer joins the names with "|", so "A|B" gives two inputs and an empty attribute
        // gives none. The standalone build replaces its list, while a plug-in enables the names
        // listed and leaves other inputs alone.
        juce::StringArray inputs;
        inputs.addTokens(root.getStringAttribute("midiInDev"), "|", "");
        inputs.removeEmptyStrings();
        if (isStandaloneBuild())
            midiInputDeviceNames = inputs;
        else
            for (const auto& name : inputs)
                setMidiInputEnabled(name, true);
    }

    if (notes != nullptr)
        setSoloCount(soloNotes);

    if (root.hasAttribute("sketchPath"))
    {
        // A path that does not qualify clears the file. Keeping the old one would let the next
        // save overwrite a different sketch.
        const auto path = root.getStringAttribute("sketchPath");
        revisions.sketchFile = isAcceptableSketchPath(path) ? juce::File(path) : juce::File();
    }
    // The last reader to fill the copy. Anything put into view after setViewState would be lost.
    readGeneratorAttributes(root, view);
    setViewState(view);

    // The writer leaves out "CCLanes" when there are no lanes, so notes without that child mean an
    // empty list. With neither child present, the current lanes stay.
    if (const auto* laneList = root.getChildByName("CCLanes"))
    {
        CCLaneList lanes;
        for (const auto* lane : laneList->getChildWithTagNameIterator("CCLane"))
            lanes.push_back(readCCLaneXml(*lane));
        mainSequence.setCCLanes(std::move(lanes));
    }
    else if (notes != nullptr)
    {
        mainSequence.setCCLanes({});
    }

    // Without "keepArrangement" the arrangement is read from the document.
    if (!root.getBoolAttribute("keepArrangement", false))
        readArrangementXml(root, patternList, mainSequence, standIns);

    // Notes saved clean load clean, so a restore does not make a saved sketch unsaved.
    if (notes != nullptr && !root.getBoolAttribute("dirty", true))
        markNotesSaved();

    stateLoadedPending.store(true);
    touchUndoGuard();

    // History is dropped only when the notes were replaced, as its steps belong to the earlier
    // notes.
    if (notes != nullptr && clearHistory)
        mainSequence.clearHistory();
    // The first save after a load need not wait for the notes digest.
    startNotesDigestAhead(*this);
}

// Clamps before comparing, so a request for 9 while bus 7 is in use returns without interrupting
// the audio.
void TonquillAudioProcessor::setVoiceBus(int index)
{
    index = juce::jlimit(0, 7, index);
    if (index == voiceBusIndex)
        return;
    // The reader's shared memory is swapped while the block is held off and no voice input
    // stage reads it.
    voiceBusSwapping.store(true);
    // The flag goes up before this wait; the other way round, a stage could start between the
    // check and the flag. The voice stage's own thread must not call this, as it would wait for
    // itself.
    while (voiceStageRunning.load())
        juce::Thread::sleep(1);
    suspendProcessing(true);
    {
        const juce::ScopedLock lock(callbackLock);
        voiceBusIndex = index;
        // A reader that is closed stays closed, and only the index is remembered.
        if (voiceBusReader.getBus().isOpen())
        {
            voiceBusReader.close();
            voiceBusReader.open(voiceBusIndex);
        }
    }
    suspendProcessing(false);
    voiceBusSwapping.store(false);
}

}  // namespace tq
