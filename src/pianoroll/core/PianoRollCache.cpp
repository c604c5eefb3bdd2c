// The roll's copies of the notes and controller lanes, and the lengths derived from them.

#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/core/NoteCacheFacts.h"

#include "app/AppSettings.h"
#include "processor/recording/ScanLayers.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <cmath>
#include <cstdint>

namespace tq
{

namespace
{
// lround clamped to 0..127, inline: the loop below runs over every cached note.
inline void setPitchBit (std::uint64_t (&words)[2], double pitch)
{
    const double r = pitch >= 0.0 ? std::floor (pitch + 0.5) : std::ceil (pitch - 0.5);
    const int n = r <= 0.0 ? 0 : (r >= 127.0 ? 127 : static_cast<int> (r));
    words[n >> 6] |= std::uint64_t { 1 } << (n & 63);
}
// The stamp of a copy taken from a sequence at a revision. It names the sequence as well: the
// roll is pointed at another pattern's sequence, which may stand at the same revision. Live
// sequences lie apart in memory, so their addresses' high bits tell them apart.
std::int64_t copyStamp (const NoteSequence* sequence, std::int64_t revision)
{
    const auto where = static_cast<std::int64_t> ((reinterpret_cast<std::uintptr_t> (sequence) >> 4) & 0x7fffffffu);
    return (where << 32) | (revision & 0xffffffff);
}
} // namespace

int NoteCache::position (int id) const
{
    // Lookups scan until a version has been scanned as often as making its table costs (about
    // eight scans); a private copy may change in place at any time, so it is always scanned.
    constexpr int kScansBeforeTable = 8;
    const auto scan = [this, id]
    {
        for (size_t i = 0; i < notes.size(); ++i)
            if (notes[i].id == id)
                return static_cast<int> (i);
        return -1;
    };
    if (writable != nullptr || notes.size() < 64)
        return scan();
    if (! positionsValid || positionsGeneration != generation)
    {
        if (scannedGeneration != generation)
        {
            scannedGeneration = generation;
            scansOfGeneration = 0;
        }
        if (++scansOfGeneration <= kScansBeforeTable)
            return scan();
        positions.clear();
        positions.reserve (notes.size());
        for (size_t i = 0; i < notes.size(); ++i)
            positions.emplace (notes[i].id, static_cast<std::uint32_t> (i));
        positionsGeneration = generation;
        positionsValid = true;
    }
    const auto it = positions.find (id);
    return it != positions.end() ? static_cast<int> (it->second) : -1;
}

std::bitset<128> NoteCache::computeUsedPitches (NoteView notes)
{
    std::uint64_t words[2] = { 0, 0 };
    const NoteView& data = notes;
    const size_t count = notes.size();
    // The notes and their curves lie scattered in memory: fetch ahead, the notes first and
    // their pitch points once the note itself has arrived.
    constexpr size_t noteAhead = 32, pointsAhead = 16;
    for (size_t i = 0; i < count; ++i)
    {
        if (i + noteAhead < count)
            __builtin_prefetch (&data[i + noteAhead].PP);
        if (i + pointsAhead < count)
            __builtin_prefetch (data[i + pointsAhead].PP.data());
        const auto& n = data[i];
        setPitchBit (words, n.nn);
        setPitchBit (words, n.nn + n.mp);
        for (const auto& p : n.PP)
            setPitchBit (words, n.nn + n.mp + p.p);
    }
    std::bitset<128> mask;
    for (int b = 0; b < 128; ++b)
        if ((words[b >> 6] >> (b & 63)) & 1u)
            mask.set (static_cast<size_t> (b));
    return mask;
}

void PianoRollEditor::refreshNoteCache()
{
    const auto version = copyStamp (sequence, sequence->getRevision());
    if (version == cacheVersion)
        return;

    // The note list is shared, not copied.
    noteCache.share (sequence->shareNotes());
    hits.noteSpans.rebuild (noteCache);
    sequence->copyCCLanesInto (ccLaneCache);
    ccCacheVersion = copyStamp (sequence, sequence->getCCRevision());
    cacheVersion = version;

    // usedPitchMask follows the new list; it is derived when first read.
}

void PianoRollEditor::refreshCCLaneCache()
{
    const auto revision = copyStamp (sequence, sequence->getCCRevision());
    if (revision == ccCacheVersion)
        return;
    sequence->copyCCLanesInto (ccLaneCache);
    ccCacheVersion = revision;
}

void PianoRollEditor::showParameterLane (int i, const juce::String& name)
{
    const int code = CCAutomationLane::kHostParameterBase - i;
    ccLaneCache = sequence->getCCLanes();
    int laneId = -1;
    for (const auto& lane : ccLaneCache)
    {
        if (lane.cc == code)
        {
            laneId = lane.id;
            break;
        }
    }

    if (laneId < 0)
    {
        juce::String laneName = name;
        if (laneName.isEmpty() && processor != nullptr)
            laneName = processor->getMappableParameterName (i);
        if (laneName.isEmpty())
            laneName = "Param " + juce::String (i + 1);
        sequence->addCCLane (code, laneName.toStdString());
        ccLaneCache = sequence->getCCLanes();
        if (! ccLaneCache.empty())
        {
            laneId = ccLaneCache.back().id;
            // A host-parameter lane has no MIDI channel of its own.
            if (auto* lane = sequence->getCCLaneForEdit (laneId))
                lane->ch = -1;
        }
    }
    if (laneId < 0)
        return;

    expressionLaneTab = 4;
    expressionCcLaneId = laneId;
    if (! expressionPanelOpen)
    {
        expressionPanelOpen = true;
        beginExpressionPanelAnimation();
    }
    repaint();
}

int PianoRollEditor::getTimelineLengthBeats()
{
    double a = noteCacheFacts (noteCache).latestEnd;

    if (scanLayers != nullptr)
        for (const auto& layer : scanLayers->layers)
            if (layer.analyzer != nullptr && layer.visible)
                a = std::max (a, layer.analyzer->getResultLengthBeats());

    // The playhead, else the host's song position while the host transport plays.
    if (processor != nullptr && playbackMode != 1)
    {
        double b = -1.0;
        if (playing.load())
            b = playheadBeat.load();
        else if (processor->isHostPlaying())
            b = processor->getHostPosition() - getBarStartBeat();
        a = std::max (a, b);
    }

    const double bar = getBeatsPerBar();
    const double e = std::ceil (std::ceil ((static_cast<int> (std::ceil (8.0 * bar)) + static_cast<int> (std::ceil (a))) / bar) * bar);
    const bool autoExpand = AppSettings::getInstance().autoExpandTimeline;
    const double x = (! autoExpand && timelineBeats > 0) ? static_cast<double> (timelineBeats) : std::max (64.0, e);
    const double g = std::ceil (std::ceil ((static_cast<int> (std::ceil (x / zoomX + viewStartBeat)) + 4) / bar) * bar);
    const double h = static_cast<int> (std::ceil (1024.0 * bar));
    const int len = static_cast<int> (std::max ({ 64.0, e, std::min (g, std::max (e, h)) }));

    if (autoExpand)
        return len;
    if (len > contentLengthFloor)
    {
        contentLengthFloor = len;
        return len;
    }
    return contentLengthFloor;
}

double PianoRollEditor::getContentLengthBeats() const
{
    if (loopEndManual && loopEndBeat > 0.0)
        return loopEndBeat;
    return getContentEndRoundedToBar();
}

double PianoRollEditor::getBeatsPerBar() const
{
    return timeSigNumerator * 4.0 / timeSigDenominator;
}

// Every clearing of the scan layer list goes through here: the roll's pointer to the active
// analyser must not outlive the layers.
void PianoRollEditor::clearScanLayers()
{
    if (scanPreview.result != nullptr || scanPreview.busy)
        discardExtractionPreview();
    if (scanLayers != nullptr)
        scanLayers->clear();
    syncActiveScanLayer();  // no layers, no active analyser
    if (processor != nullptr)
        processor->scanRunning.store (false);
    repaint();
}

} // namespace tq
