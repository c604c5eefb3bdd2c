// Previews of notes that are not (yet) part of the sketch, the equation audition, and the
// operations on the processor's own transport that they share with the transport buttons.

#include "processor/plugins/LoadBreadcrumbs.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_set>

namespace tq
{
namespace
{

// In beats. A preview asked for with length 0 at beat 4 still gets the window 4 to 4.25, so its
// end stays past its start.
constexpr double kMinPreviewLength = 0.25;

juce::String flag(bool b)
{
    return b ? "1" : "0";
}

juce::String beats(double b)
{
    return juce::String(b, 2);
}

NoteData previewCopy(const NoteData& n)
{
    // The caller's note stays untouched; the flags change in the copy alone.
    NoteData copy = n;
    copy.sgrp = 0;
    copy.ghosted = false;
    copy.solo = true;
    return copy;
}

constexpr std::uint64_t kHashSeed = 0x14650FB0739D0383ULL;

// Order matters: mixing the same values in another sequence gives another hash. The arithmetic is
// unsigned, so overflow wraps and is well defined.
std::uint64_t mix(std::uint64_t h, std::uint64_t v) noexcept
{
    return h ^ (h * 64u + h / 4u + v + 0x9E3779B97F4A7C15ULL);
}

// Copies the bit pattern instead of converting the number, so beats that differ only in their
// fraction hash differently; 0.0 and -0.0 do too.
std::uint64_t bitsOf(double d) noexcept
{
    std::uint64_t u = 0;
    std::memcpy(&u, &d, sizeof u);
    return u;
}

std::uint64_t noteHash(const NoteData& n) noexcept
{
    auto h = mix(kHashSeed, bitsOf(n.start));
    h = mix(h, bitsOf(n.len));
    // Going through 32 bits keeps a negative nn from being sign-extended: -1 enters as 4294967295.
    h = mix(h, static_cast<std::uint64_t>(static_cast<std::uint32_t>(n.nn)));
    h = mix(h, bitsOf(n.mp));
    for (const auto& p : n.PP)
    {
        h = mix(h, bitsOf(p.t));
        h = mix(h, bitsOf(p.p));
    }
    return h;
}

}  // namespace

// ---- own transport ----

void TonquillAudioProcessor::togglePlayback(double fromBeat)
{
    // A running transport is stopped whatever started it, a preview included, and fromBeat is then
    // ignored.
    if (ownTransportPlaying.load())
    {
        ownTransportPlaying.store(false);
        previewActive.store(false);
        ownTransportStopRequest.store(true);
        return;
    }
    // Phase, start beat and position are set before the playing flag goes up, so a reader that
    // sees the flag finds the new position.
    ownTransportPhase.store(0);
    ownTransportStartBeat = fromBeat;
    ownTransportPosition.store(fromBeat);
    ownTransportPlaying.store(true);
}

void TonquillAudioProcessor::stopOwnTransport()
{
    if (ownTransportPlaying.load())
    {
        ownTransportPlaying.store(false);
        ownTransportStopRequest.store(true);
    }
    // Cleared even when the transport was already idle, so no preview stays marked active; the
    // stop request is raised only for a transport that was running.
    previewActive.store(false);
}

// ---- preview ----

bool TonquillAudioProcessor::startPreview(const NoteList& notes, double start, double length, bool loop, int mode)
{
    if (mode == 0)
        appendLoadBreadcrumb("startPreview: notes=" + juce::String(static_cast<int>(notes.size()))
                             + " first=" + (notes.empty() ? juce::String("-") : juce::String(notes.front().nn))
                             + " start=" + beats(start) + " len=" + beats(length) + " | before: active="
                             + flag(previewActive.load()) + " local=" + flag(ownTransportPlaying.load())
                             + " host=" + flag(hostPlaying.load()) + " beat=" + beats(ownTransportPosition.load())
                             + " pendingStop=" + flag(ownTransportStopRequest.load()));

    // Recording blocks a new preview, but one that is already active may be replaced.
    if (notes.empty() || hostPlaying.load() || (isRecording.load() && !previewActive.load()))
        return false;

    if (previewActive.load())
    {
        // A negative mode matches every mode, so whichever preview is running ends here.
        stopPreview(-1);
    }
    else if (ownTransportPlaying.load())
    {
        ownTransportPlaying.store(false);
        ownTransportStopRequest.store(true);
    }

    // Zero means that no resync is pending; a revision left by the previous preview must not
    // trigger one in this one.
    previewNotesRevision.store(0);
    previewSequence.clear();
    for (const auto& n : notes)
        previewSequence.addNoteCopy(previewCopy(n));

    previewStart.store(start);
    previewEnd.store(start + std::max(length, kMinPreviewLength));
    previewLoop.store(loop);
    previewMode.store(mode);
    // Tells applyPreviewWindow that a new preview began, so a block that started under the old one
    // does not end it.
    previewGeneration.fetch_add(1);
    previewActive.store(true);
    ownTransportPhase.store(0);
    ownTransportPosition.exchange(start);
    ownTransportPlaying.store(true);

    if (mode == 0)
        appendLoadBreadcrumb("startPreview: STARTED, previewSeq notes=" + juce::String(previewSequence.getNumNotes())
                             + " gen=" + juce::String(previewSequence.getRevision()));
    return true;
}

void TonquillAudioProcessor::stopPreview(int mode)
{
    // With a mode of 0 or more, a caller can end its own kind of preview without cutting off
    // another kind.
    if (!previewActive.load() || (mode >= 0 && mode != previewMode.load()))
        return;
    if (previewMode.load() == 0)
        appendLoadBreadcrumb("stopPreview: active=1 local=" + flag(ownTransportPlaying.load()));
    if (ownTransportPlaying.load())
    {
        ownTransportPlaying.store(false);
        ownTransportStopRequest.store(true);
    }
    previewActive.store(false);
}

bool TonquillAudioProcessor::loadPreviewSequence(const NoteList& notes, double start, double length)
{
    // Swaps the notes of a running mode 1 preview without touching its position or generation, so
    // playback carries on; any other state refuses the swap.
    if (notes.empty() || !previewActive.load() || previewMode.load() != 1)
        return false;
    NoteList copies;
    copies.reserve(notes.size());
    for (const auto& n : notes)
        copies.push_back(previewCopy(n));
    previewSequence.setNotes(copies);
    previewStart.store(start);
    previewEnd.store(start + std::max(length, kMinPreviewLength));
    // Stored after setNotes, because takePreviewResync compares the player's snapshot with the
    // revision that this change produced.
    previewNotesRevision.store(previewSequence.getRevision());
    return true;
}

bool TonquillAudioProcessor::isPreviewPlaying() const noexcept
{
    return previewActive.load() && previewMode.load() >= 1 && ownTransportPlaying.load();
}

// ---- audio-thread side of the preview ----

NoteSequence& TonquillAudioProcessor::sequenceToPlay() noexcept
{
    // The order is the priority: a preview hides the audition, which comes before its own source
    // because auditionSequence already holds the source's notes with the candidates added.
    if (previewActive.load())
        return previewSequence;
    if (auditionActive.load())
        return auditionSequence;
    if (playlistActive.load())
        return playlistSequence;
    return mainSequence;
}

double TonquillAudioProcessor::applyPreviewWindow(double position, int generationAtBlockStart) noexcept
{
    if (!previewActive.load())
        return position;
    const double start = previewStart.load();
    const double end = previewEnd.load();
    // An empty window leaves the position alone, which also keeps fmod below from dividing by
    // zero. The end itself is outside the window.
    if (!(end > start + 1e-9) || position < end)
        return position;

    // Keeps the overshoot: in the window 4 to 8, position 8.1 continues at 4.1, and 12.5 at 4.5.
    if (previewLoop.load())
        return start + std::fmod(position - start, end - start);

    if (previewGeneration.load() == generationAtBlockStart)
    {
        bool expected = true;
        // Whoever turns the flag off does the stopping; if another thread has already cleared it,
        // no second stop request is raised here.
        if (previewActive.compare_exchange_strong(expected, false))
        {
            ownTransportPlaying.store(false);
            ownTransportStopRequest.store(true);
        }
    }
    return position;
}

bool TonquillAudioProcessor::takePreviewResync(std::int64_t snapshotRevision) noexcept
{
    if (!previewActive.load())
        return false;
    auto wanted = previewNotesRevision.load();
    // With revision 12 wanted, a snapshot at 11 has to wait; the first at 12 or later gets true,
    // and the next call gets false.
    if (wanted == 0 || snapshotRevision < wanted)
        return false;
    // Fails if a newer revision was stored since the load, which leaves that one pending.
    return previewNotesRevision.compare_exchange_strong(wanted, 0);
}

// ---- equation audition ----

void TonquillAudioProcessor::republishNotes(const NoteList& candidates)
{
    auditionExtraNotes = candidates;

    const bool fromPlaylist = playlistActive.load();
    auto& source = fromPlaylist ? playlistSequence : mainSequence;
    auditionSourceRevision = source.getRevision();
    auditionSourceIsPlaylist = fromPlaylist;

    NoteList combined = source.getNotes();

    // Candidate ids start above every source id, and no lower than this floor, so they don't
    // collide with the source's notes.
    std::int64_t baseId = 0x10000000;
    bool solo = false;
    for (const auto& n : combined)
    {
        baseId = std::max<std::int64_t>(baseId, static_cast<std::int64_t>(n.id) + 1);
        solo = solo || n.solo;
    }

    std::uint64_t h = kHashSeed;
    std::unordered_set<std::int64_t> used;
    combined.reserve(combined.size() + candidates.size());
    for (const auto& candidate : candidates)
    {
        NoteData copy = candidate;
        // Deriving the id from the content lets an unchanged candidate keep its id between calls
        // while baseId stays the same. Identical candidates are told apart by stepping up: the
        // second gets the next free id.
        auto id = baseId + static_cast<std::int64_t>(noteHash(candidate) & 0x7FFFFFFu);
        while (used.count(id) != 0)
            ++id;
        used.insert(id);
        copy.id = static_cast<std::int32_t>(id);
        copy.sgrp = 0;
        copy.ghosted = false;
        // Candidates are soloed exactly when some source note is.
        copy.solo = solo;
        combined.push_back(std::move(copy));
        h = mix(h, static_cast<std::uint64_t>(id));
    }
    h = mix(h, static_cast<std::uint64_t>(auditionSourceRevision));
    h = mix(h, static_cast<std::uint64_t>(!fromPlaylist) + 1u);

    // Repeated calls with the same candidates and source revision leave the published sequence
    // alone; after a clear, the inactive flag forces publishing.
    if (!auditionActive.load() || h != auditionHash)
    {
        auditionHash = h;
        auditionSequence.setNotesKeepingIds(combined);
        auditionActive.store(true);
    }
}

void TonquillAudioProcessor::refreshPublishedNotesIfChanged()
{
    if (!auditionActive.load())
        return;
    const bool fromPlaylist = playlistActive.load();
    const auto revision = (fromPlaylist ? playlistSequence : mainSequence).getRevision();
    if (fromPlaylist != auditionSourceIsPlaylist || revision != auditionSourceRevision)
    {
        // Copied first because republishNotes assigns its argument to this same member.
        const NoteList extras = auditionExtraNotes;
        republishNotes(extras);
    }
}

void TonquillAudioProcessor::clearPendingNoteBuffer()
{
    if (!auditionActive.load())
        return;
    // Playback leaves auditionSequence through this flag; its notes stay in place until the next
    // publish.
    auditionActive.store(false);
    auditionExtraNotes.clear();
    auditionHash = 0;
}

}  // namespace tq
