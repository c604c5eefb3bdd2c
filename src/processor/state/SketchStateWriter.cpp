// The sketch document: every member of the processor that makes up one sketch, written as
// the root "Tonquill" in a fixed order of attributes and children.

#include "app/AppSettings.h"
#include "app/Theme.h"
#include "app/VersionText.h"
#include "model/CanonicalNotes.h"
#include "model/xml/CCLaneXml.h"
#include "model/xml/NoteXml.h"
#include "model/SketchContainer.h"
#include "model/xml/StatesXml.h"
#include "processor/core/TonquillAudioProcessor.h"
#include "processor/state/SketchArrangementXml.h"
#include "processor/state/SketchInstrumentState.h"
#include "processor/state/SketchStateConstants.h"
#include "processor/state/SketchStateBytes.h"
#include "processor/state/SketchTriggerXml.h"
#include "processor/state/SketchViewState.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

namespace tq
{

namespace
{

void setFlag(juce::XmlElement& e, const char* name, bool value)
{
    e.setAttribute(name, value ? 1 : 0);
}

// While getStateInformation builds its document on this thread: the lists that the document
// holds as stand-ins. Null otherwise, so that buildSketchDocument gives the whole tree.
thread_local NoteListStandIns* writtenStandIns = nullptr;

// The notes digest worked out on a thread of its own while the text of the sketch is written;
// the text holds a placeholder of the same length until it is done.
class PendingNotesDigest
{
public:
    static constexpr const char* kPlaceholder = "0000000000000000000000000000000000000000000000000000000000000000";

    PendingNotesDigest() = default;
    PendingNotesDigest(const PendingNotesDigest&) = delete;
    PendingNotesDigest& operator=(const PendingNotesDigest&) = delete;
    ~PendingNotesDigest()
    {
        if (worker.joinable())
            worker.join();
    }

    // False when no thread can be had: the caller works it out itself.
    bool start(SharedNoteListPtr notes, const NotesDocumentInfo& info, std::int64_t revision, int patternId)
    {
        try
        {
            worker = std::thread([this, notes = std::move(notes), info] { hash = notesDocumentSha256Hex(notes->view(), info); });
        }
        catch (const std::system_error&)
        {
            return false;
        }
        notesRevision = revision;
        boundPatternId = patternId;
        return true;
    }

    bool started() const noexcept { return worker.joinable(); }

    juce::String finish()
    {
        worker.join();
        return hash;
    }

    std::int64_t notesRevision = 0;
    int boundPatternId = 0;

private:
    std::thread worker;
    juce::String hash;
};

// While getStateInformation builds its document on this thread: where a notes digest that is
// not cached goes. Null otherwise, so that buildSketchDocument works it out at once.
thread_local PendingNotesDigest* pendingDigest = nullptr;

bool sameInfo(const NotesDocumentInfo& a, const NotesDocumentInfo& b) noexcept
{
    return a.appVersion == b.appVersion && a.pattern == b.pattern && a.key == b.key && a.bpm == b.bpm
           && a.meterNumerator == b.meterNumerator && a.meterDenominator == b.meterDenominator;
}

// Notes digests worked out ahead, after a load, for the next document to take: at most one a
// processor. A digest is taken only for the same notes revision, bound pattern and document
// details it was started for.
class DigestsAhead
{
public:
    struct Job
    {
        PendingNotesDigest digest;
        NotesDocumentInfo info;
    };

    static DigestsAhead& instance()
    {
        static DigestsAhead digests;
        return digests;
    }

    void put(const void* owner, std::unique_ptr<Job> job)
    {
        std::unique_ptr<Job> replaced;
        {
            const std::lock_guard<std::mutex> hold(lock);
            auto& slot = jobs[owner];
            replaced = std::exchange(slot, std::move(job));
            if (slot == nullptr)
                jobs.erase(owner);
        }
        // Waited for outside the lock.
        replaced.reset();
    }

    std::unique_ptr<Job> take(const void* owner)
    {
        const std::lock_guard<std::mutex> hold(lock);
        const auto it = jobs.find(owner);
        if (it == jobs.end())
            return nullptr;
        auto job = std::move(it->second);
        jobs.erase(it);
        return job;
    }

private:
    std::mutex lock;
    std::map<const void*, std::unique_ptr<Job>> jobs;
};

// What the document's digest is taken over: the bound pattern's notes, or the main sequence's.
struct DigestSubject
{
    const Pattern* bound = nullptr;
    NoteSequence* sequence = nullptr;
    int cacheId = 0;
};

DigestSubject digestSubjectOf(TonquillAudioProcessor& p)
{
    DigestSubject subject;
    const int boundId = p.boundPatternId.load();
    subject.bound = boundId != 0 ? p.patternList.findPattern(boundId) : nullptr;
    if (subject.bound != nullptr && subject.bound->sequence == nullptr)
        subject.bound = nullptr;
    subject.sequence = subject.bound != nullptr ? subject.bound->sequence : &p.mainSequence;
    subject.cacheId = subject.bound != nullptr ? boundId : 0;
    return subject;
}

NotesDocumentInfo notesInfoOf(const TonquillAudioProcessor& p, const Pattern* bound)
{
    NotesDocumentInfo info;
    info.appVersion = kVersionText;
    info.bpm = p.tempoBpm.load();
    const auto [num, den] = p.getTimeSignature();
    info.meterNumerator = num;
    info.meterDenominator = den;
    if (bound != nullptr)
        info.pattern = juce::String(juce::CharPointer_UTF8(bound->name.c_str()));
    return info;
}

// While writeStateInPieces asks for the state on this thread: where its bytes go.
struct PiecewiseState
{
    const StateBytesWriter* write = nullptr;
    bool ok = false;
};
thread_local PiecewiseState* piecewiseState = nullptr;

// Where the digest goes in place of the placeholder in the root's attribute (npos: nowhere).
// The first such attribute in the text is the root's, as no attribute value holds a bare quote.
std::size_t findDigestPlaceholder(const SketchContainerPieces& pieces)
{
    static const std::string attribute = std::string(" nativeSha256=\"") + PendingNotesDigest::kPlaceholder + "\"";
    const auto at = pieces.find(attribute);
    return at == SketchContainerPieces::npos ? at : at + std::strlen(" nativeSha256=\"");
}

// Hands the pieces to `write` at their offsets: those that start at or after `from` (`head`
// false), or those that start before it (`head` true).
bool writePieces(const SketchContainerPieces& pieces, const StateBytesWriter& write, std::size_t from, bool head)
{
    std::size_t offset = 0;
    for (const auto& piece : pieces.all())
    {
        if (!piece.empty() && (offset < from) == head && !write(offset, piece.data(), piece.size()))
            return false;
        offset += piece.size();
    }
    return true;
}

// Puts the digest's 64 digits at `at` through `put`, within the `size` bytes of the state.
bool fillDigest(const juce::String& hash, std::size_t at, std::size_t size, const StateBytesWriter& put)
{
    const std::string digest = hash.toStdString();
    return digest.size() == std::strlen(PendingNotesDigest::kPlaceholder) && at <= size && digest.size() <= size - at
           && put(at, digest.data(), digest.size());
}

// While a ScopedSketchName lives on this thread: the file the states it builds are named after.
thread_local const juce::File* sketchNameFile = nullptr;

juce::String displayNameFor(const juce::File& sketchFile, const juce::String& instanceName)
{
    if (sketchFile != juce::File())
        return sketchFile.getFileNameWithoutExtension();
    if (instanceName.isNotEmpty())
        return instanceName;
    return "Untitled";
}

}  // namespace

ScopedSketchName::ScopedSketchName(const juce::File& file) : name(file), previous(std::exchange(sketchNameFile, &name)) {}

ScopedSketchName::~ScopedSketchName() { sketchNameFile = previous; }

void TonquillAudioProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    PiecewiseState* const piecewise = std::exchange(piecewiseState, nullptr);
    // The notes are written straight as text, the rest of the document through its elements.
    NoteListStandIns notes;
    PendingNotesDigest digest;
    std::unique_ptr<juce::XmlElement> root;
    {
        const juce::ScopedValueSetter<NoteListStandIns*> building(writtenStandIns, &notes);
        const juce::ScopedValueSetter<PendingNotesDigest*> digesting(pendingDigest, &digest);
        root = buildSketchDocument();
    }
    auto pieces = writeSketchContainerPieces(*root, notes);
    auto takeDigest = [&]() -> const juce::String& {
        nativeShaCache.hash = digest.finish();
        nativeShaCache.revision = digest.notesRevision;
        nativeShaCache.boundPatternId = digest.boundPatternId;
        ++nativeShaCache.rebuilds;
        return nativeShaCache.hash;
    };
    std::size_t digestAt = SketchContainerPieces::npos;
    if (digest.started())
    {
        digestAt = findDigestPlaceholder(pieces);
        if (digestAt == SketchContainerPieces::npos)
        {
            root->setAttribute("nativeSha256", takeDigest());
            pieces = writeSketchContainerPieces(*root, notes);
        }
    }

    if (piecewise != nullptr)
    {
        // The pieces up to the digest are written last, once it is in them, so that no byte is
        // written twice while the digest is worked out.
        destData.reset();
        const auto& write = *piecewise->write;
        if (digestAt == SketchContainerPieces::npos)
        {
            piecewise->ok = writePieces(pieces, write, 0, false);
            return;
        }
        const std::size_t digestEnd = digestAt + std::strlen(PendingNotesDigest::kPlaceholder);
        piecewise->ok = writePieces(pieces, write, digestEnd, false)
                        && fillDigest(takeDigest(), digestAt, pieces.size(), [&pieces](std::size_t offset, const char* data, std::size_t size) {
                               return pieces.overwrite(offset, std::string_view(data, size));
                           })
                        && writePieces(pieces, write, digestEnd, true);
        return;
    }
    destData = pieces.join();
    if (digestAt != SketchContainerPieces::npos)
        fillDigest(takeDigest(), digestAt, destData.getSize(), [&destData](std::size_t offset, const char* data, std::size_t size) {
            std::memcpy(static_cast<char*>(destData.getData()) + offset, data, size);
            return true;
        });
}

void TonquillAudioProcessor::setPreviewFree(std::shared_ptr<PreviewFreeNotes> kept)
{
    if (kept != nullptr)
        kept->lastRevision = std::max(kept->lastRevision, kept->revision);
    const std::lock_guard<std::mutex> hold(previewFreeLock);
    previewFree = std::move(kept);
}

void TonquillAudioProcessor::carryPreviewFree(const NoteSequence& sequence, std::int64_t revision)
{
    const std::lock_guard<std::mutex> hold(previewFreeLock);
    if (previewFree != nullptr && previewFree->sequence == &sequence && previewFree->lastRevision == revision - 1)
        previewFree->lastRevision = revision;
}

NotesToWrite TonquillAudioProcessor::notesToWrite(NoteSequence& sequence)
{
    // Both locks at once (the sequence's first, as its publish hook takes them): no step of a
    // preview can publish between the check and the read.
    const std::lock_guard<std::mutex> notesHeld(sequence.getMutex());
    const std::lock_guard<std::mutex> hold(previewFreeLock);
    const auto revision = sequence.getRevision();
    const auto& kept = previewFree;
    if (kept == nullptr || kept->sequence != &sequence || revision < kept->revision || kept->lastRevision < revision)
        return {nullptr, sequence.shareNotesHeld(), sequence.ccLanesHeld()};
    if (kept->lanesWhole)
        return {kept, kept->notes, kept->lanes};
    auto lanes = sequence.ccLanesHeld();
    for (auto& lane : lanes)
        for (const auto& before : kept->lanes)
            if (before.id == lane.id)
                lane = before;
    return {kept, kept->notes, std::move(lanes)};
}

bool TonquillAudioProcessor::hasPreviewFree()
{
    const std::lock_guard<std::mutex> hold(previewFreeLock);
    return previewFree != nullptr;
}

bool TonquillAudioProcessor::previewFreeTakenAt(const NoteSequence& sequence, std::int64_t revision)
{
    const std::lock_guard<std::mutex> hold(previewFreeLock);
    // (Lanes taken whole at a tool's opening are taken again once the tool previews.)
    return previewFree != nullptr && previewFree->sequence == &sequence && previewFree->revision == revision
           && !previewFree->lanesWhole;
}

bool writeStateInPieces(TonquillAudioProcessor& processor, const StateBytesWriter& write)
{
    PiecewiseState state{&write, false};
    const juce::ScopedValueSetter<PiecewiseState*> piecewise(piecewiseState, &state);
    juce::MemoryBlock unused;
    processor.getStateInformation(unused);
    return state.ok;
}

void startNotesDigestAhead(TonquillAudioProcessor& processor)
{
    const auto subject = digestSubjectOf(processor);
    const auto revision = subject.sequence->getRevision();
    const auto& cache = processor.getNativeShaCache();
    auto notes = subject.sequence->shareNotes();
    if (notes == nullptr || notes->view().size() > static_cast<size_t>(sketchdoc::kMaxHashedNotes)
        || (cache.hash.isNotEmpty() && cache.revision == revision && cache.boundPatternId == subject.cacheId))
    {
        DigestsAhead::instance().put(&processor, nullptr);
        return;
    }
    auto job = std::make_unique<DigestsAhead::Job>();
    job->info = notesInfoOf(processor, subject.bound);
    if (!job->digest.start(std::move(notes), job->info, revision, subject.cacheId))
        job.reset();
    DigestsAhead::instance().put(&processor, std::move(job));
}

void dropNotesDigestAhead(const TonquillAudioProcessor& processor)
{
    DigestsAhead::instance().take(&processor).reset();
}

std::unique_ptr<juce::XmlElement> TonquillAudioProcessor::buildSketchDocument()
{
    // Taken at once: a document built on the way (by a hosted plug-in, say) is a whole tree.
    NoteListStandIns* const standIns = std::exchange(writtenStandIns, nullptr);
    PendingNotesDigest* const digest = std::exchange(pendingDigest, nullptr);
    // A tool previewing in the notes: the document holds the notes its Cancel would give back.
    // (The hook is read on the message thread only: the editor sets it there.)
    if (juce::MessageManager::existsAndIsCurrentThread() && refreshPreviewFree)
        refreshPreviewFree();
    auto root = std::make_unique<juce::XmlElement>(sketchdoc::kRootTag);
    root->setAttribute("version", kVersionText);
    root->setAttribute("schema", sketchdoc::kSchema);

    // Identity: the document written inside a revision already names that revision.
    if (revisions.sketchId.isEmpty())
        revisions.sketchId = juce::Uuid().toDashedString();
    const bool pending = revisions.isPending();
    root->setAttribute("sketchId", revisions.sketchId);
    root->setAttribute("revisionId", pending ? revisions.pendingRevisionId : revisions.revisionId);
    root->setAttribute("parentRevisionId", pending ? revisions.revisionId : revisions.parentRevisionId);
    root->setAttribute("revisionKind", pending ? revisions.pendingRevisionKind : revisions.revisionKind);
    root->setAttribute("createdAt", pending ? revisions.pendingCreatedAt : revisions.createdAt);
    root->setAttribute("displayName",
                      displayNameFor(sketchNameFile != nullptr ? *sketchNameFile : revisions.sketchFile, instanceName));
    root->setAttribute("dirty", pending ? 0 : (mainSequence.getRevision() != revisions.savedNotesRevision ? 1 : 0));

    // The pattern open in the editor, or the main sequence.
    const int boundId = boundPatternId.load();
    const auto subject = digestSubjectOf(*this);
    const Pattern* const bound = subject.bound;
    NoteSequence& boundSequence = *subject.sequence;
    const auto boundRevision = boundSequence.getRevision();
    // Shared, not copied: the notes are never written in place once shared.
    const auto boundWritten = notesToWrite(boundSequence);
    const auto& boundKept = boundWritten.kept;
    SharedNoteListPtr boundNotesShared = boundWritten.notes;
    if (boundNotesShared == nullptr)
        boundNotesShared = std::make_shared<const SharedNoteList>();
    const NoteView boundNotes = boundNotesShared->view();
    root->setAttribute("boundPattern", bound != nullptr ? boundId : 0);
    root->setAttribute("liveState", boundSequence.getCurrentStateId());
    root->setAttribute("patternCount", static_cast<int>(patternList.patterns.size()));
    root->setAttribute("noteCount", static_cast<int>(boundNotes.size()));

    if (boundNotes.size() <= static_cast<size_t>(sketchdoc::kMaxHashedNotes))
    {
        const int cacheId = subject.cacheId;
        bool deferred = false;
        if (boundKept != nullptr)  // (not the revision's notes: never cached)
            root->setAttribute("nativeSha256", notesDocumentSha256Hex(boundNotes, notesInfoOf(*this, bound)));
        else if (nativeShaCache.hash.isEmpty() || nativeShaCache.revision != boundRevision
                 || nativeShaCache.boundPatternId != cacheId)
        {
            const NotesDocumentInfo info = notesInfoOf(*this, bound);
            auto ahead = DigestsAhead::instance().take(this);
            const bool takeAhead = ahead != nullptr && ahead->digest.notesRevision == boundRevision
                                   && ahead->digest.boundPatternId == cacheId && sameInfo(ahead->info, info);
            if (!takeAhead)
                deferred = digest != nullptr && digest->start(boundNotesShared, info, boundRevision, cacheId);
            if (!deferred)
            {
                nativeShaCache.hash = takeAhead ? ahead->digest.finish() : notesDocumentSha256Hex(boundNotes, info);
                nativeShaCache.revision = boundRevision;
                nativeShaCache.boundPatternId = cacheId;
                ++nativeShaCache.rebuilds;
            }
        }
        if (boundKept == nullptr)
            root->setAttribute("nativeSha256", deferred ? juce::String(PendingNotesDigest::kPlaceholder) : nativeShaCache.hash);
    }

    if (instanceName.isNotEmpty())
        root->setAttribute("instanceName", instanceName);
    root->setAttribute("voiceBus", voiceBusIndex);

    if (auto hosted = synthHost.saveState())
        root->addChildElement(hosted.release());

    auto* mappings = root->createNewChildElement("ParamMappings");
    for (auto* p : mappableParams)
    {
        // Effect-mix mappings are kept too, so they survive reopening the sketch.
        if (p == nullptr || !(p->isMapped() || p->getTargetIndex() == MappableParameter::kMixTarget))
            continue;
        auto* slot = mappings->createNewChildElement("Slot");
        slot->setAttribute("index", p->getSlotIndex());
        slot->setAttribute("hostedParam", p->getTargetIndex());
        slot->setAttribute("fxSlot", p->getTargetSlot());
        slot->setAttribute("name", p->getTargetName());
        slot->setAttribute("value", static_cast<double>(p->get()));
    }

    if (auto fx = fxChain.writeState())
        root->addChildElement(fx.release());
    if (auto generator = writeMidiGeneratorState(midiGenerator))
        root->addChildElement(generator.release());
    root->addChildElement(voiceRoutes.write(voiceTracker).release());

    // The main sequence's notes were shared above when it is the bound one.
    const auto mainWritten = &boundSequence == &mainSequence ? boundWritten : notesToWrite(mainSequence);
    const auto& mainKept = mainWritten.kept;
    const std::optional<GrooveSettings> noGroove;
    auto mainNotes = mainWritten.notes;
    if (mainNotes == nullptr)
        mainNotes = std::make_shared<const SharedNoteList>();
    root->addChildElement(standIns != nullptr ? standIns->add(std::move(mainNotes)).release()
                                              : writeNoteListXml(mainNotes->toList()).release());
    if (auto states = writeStates(mainSequence, standIns))
        root->addChildElement(states.release());

    // Timing, loop, groove, output and playback settings.
    auto& r = *root;
    r.setAttribute("editorW", editorW);
    r.setAttribute("editorH", editorH);
    const auto [num, den] = getTimeSignature();
    r.setAttribute("timeSigNum", num);
    r.setAttribute("timeSigDen", den);
    r.setAttribute("timeSigFollowHost", 0);
    r.setAttribute("loopStartBar", block.loopStartBar.load());
    r.setAttribute("loopEndBeat", loopEndBeat.load());
    setFlag(r, "loopEndManual", loopEndManual.load());
    r.setAttribute("tempoBpm", tempoBpm.load());
    setFlag(r, "loopMarkerGhosted", loopMarkerGhosted.load());
    const auto range = transport.current();
    r.setAttribute("loopWrapStart", range.loopWrapStart);
    r.setAttribute("loopEndEffective", range.loopEndEffective);
    const auto& grooveKept = boundKept != nullptr ? boundKept->groove : mainKept != nullptr ? mainKept->groove : noGroove;
    const auto& g = playbackGroove;
    setFlag(r, "grooveOn", grooveKept ? grooveKept->enabled : g.on.load());
    r.setAttribute("grooveSwing", static_cast<double>(grooveKept ? grooveKept->swing : g.swing.load()));
    r.setAttribute("grooveAmount", static_cast<double>(grooveKept ? grooveKept->amount : g.amount.load()));
    r.setAttribute("grooveTighten", static_cast<double>(grooveKept ? grooveKept->shape : g.tighten.load()));
    r.setAttribute("grooveAccent", static_cast<double>(grooveKept ? grooveKept->accent : g.accent.load()));
    r.setAttribute("grooveDiv", grooveKept ? grooveKept->division : g.division.load());
    r.setAttribute("loopCount", block.loopCount.load());
    setFlag(r, "outputEnabled", outputEnabled.load());
    setFlag(r, "midiOutputEnabled", midiOutputEnabled.load());
    setFlag(r, "internalAudioEnabled", internalAudioEnabled.load());
    if (iaOffBitwig.load())
        r.setAttribute("iaOffBitwig", 1);
    r.setAttribute("mpePitchBendRange", mpePitchBendRange.load());
    r.setAttribute("mpeManagerBendRange", block.mpeManagerBendRange.load());
    setFlag(r, "mpeWheelEnabled", block.mpeWheelEnabled.load());
    r.setAttribute("midiOutputMode", midiOutputMode.load());
    setFlag(r, "multiChannelOut", multiChannelOut.load());
    r.setAttribute("multiChLo", multiChLo.load());
    r.setAttribute("multiChHi", multiChHi.load());
    r.setAttribute("monoBendRange", monoBendRange.load());
    r.setAttribute("playbackMode", block.playbackMode.load());
    r.setAttribute("triggerNote", triggerNote.load());
    setFlag(r, "triggerEnabled", triggerEnabled.load());
    setFlag(r, "triggerLoopWhileHeld", triggerLoopWhileHeld.load());
    setFlag(r, "triggerTieAtLoop", triggerTieAtLoop.load());
    r.setAttribute("stateAutoTiming", block.stateAutoTiming.load());
    r.setAttribute("triggerPolyMode", block.triggerPolyMode.load());

    writeTriggerRouteAttributes(triggerModRoutes, r);
    writeTriggerRouteCurves(triggerModRoutes, r);
    writeTriggerCuesXml(triggerCues, r);

    if (auto theme = writeThemeState(getTheme()))
        r.addChildElement(theme.release());

    const auto view = copyViewState();
    writeScaleViewAttributes(view, AppSettings::getInstance().assignWidthSource, r);
    writeInstrumentState(*this, r);
    writeToolGridAttributes(view, r);

    r.setAttribute("metroVol", static_cast<double>(block.metronome.volume.load()));
    r.setAttribute("metroSound", block.metronome.sound.load());
    r.setAttribute("midiClickCh", block.metronome.midiChannel.load());
    r.setAttribute("midiClickNote", block.metronome.midiNote.load());
    r.setAttribute("midiInDev", midiInputDeviceNames.joinIntoString("|"));
    r.setAttribute("midiOutDev", midiBridge.getPortName());
    r.setAttribute("midiOutRate", midiBridge.rate.load());
    setFlag(r, "midiInIgnoreHost", block.midiInIgnoreHost.load());

    writePanelAttributes(view, r);
    r.setAttribute("sketchPath", revisions.sketchFile != juce::File() ? revisions.sketchFile.getFullPathName()
                                                                      : juce::String());
    writeGeneratorAttributes(view, r);
    writeLookVideoAndCollections(view, r);

    const auto lanes = mainWritten.lanes ? *mainWritten.lanes : mainSequence.getCCLanes();
    if (!lanes.empty())
    {
        auto* laneList = r.createNewChildElement("CCLanes");
        for (const auto& lane : lanes)
            laneList->addChildElement(writeCCLaneXml(lane).release());
    }

    writeArrangementXml(patternList, r, standIns, [this](NoteSequence& s) { return notesToWrite(s); });
    writeCustomNoteSettings(view, r);
    writeTuneSnapAttributes(view, r);

    {
        const juce::ScopedLock lock(preservedMobileLock);
        for (const auto* kept : preservedMobileElements)
            r.addChildElement(new juce::XmlElement(*kept));
    }
    return root;
}

}  // namespace tq
