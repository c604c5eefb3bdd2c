/*
 * Passes state between threads without a lock, and keeps the sketch's revision record. The
 * transport values sit behind a counter that is odd during a write; a reader accepts a copy only
 * if the counter was even and unchanged around it. Note-ending messages are kept as bits that a
 * writer sets before raising a flag, and that the reader collects after lowering it. The revision
 * record holds a save's new values aside until the save reports its result.
 */
#include "processor/engine/SharedChannels.h"

#include <cmath>

namespace tq
{

// ---- TransportChannel ----------------------------------------------------------------------

void TransportChannel::beginWrite() noexcept
{
    // A plain load and store is enough for the increment because only one thread writes. The fence
    // keeps the value stores that follow from becoming visible ahead of the odd counter.
    sequence.store(sequence.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
}

void TransportChannel::endWrite() noexcept
{
    // The release store makes the new values visible before the counter turns even again.
    sequence.store(sequence.load(std::memory_order_relaxed) + 1, std::memory_order_release);
}

void TransportChannel::storeRange(double wrapStart, double effectiveEnd) noexcept
{
    loopWrapStart.store(wrapStart, std::memory_order_relaxed);
    loopEndEffective.store(effectiveEnd, std::memory_order_relaxed);
}

void TransportChannel::storeLoop(bool on, double start, double end) noexcept
{
    loopOn.store(on, std::memory_order_relaxed);
    loopStart.store(start, std::memory_order_relaxed);
    loopEnd.store(end, std::memory_order_relaxed);
}

TransportValues TransportChannel::current() const noexcept
{
    TransportValues v;
    v.loopWrapStart = loopWrapStart.load(std::memory_order_relaxed);
    v.loopEndEffective = loopEndEffective.load(std::memory_order_relaxed);
    v.loopOn = loopOn.load(std::memory_order_relaxed);
    v.loopStart = loopStart.load(std::memory_order_relaxed);
    v.loopEnd = loopEnd.load(std::memory_order_relaxed);
    return v;
}

bool TransportChannel::setTransportRange(double wrapStart, double effectiveEnd) noexcept
{
    const auto now = current();
    // Unchanged values return before the counter moves, so readers are not made to retry for
    // nothing.
    if (now.loopWrapStart == wrapStart && now.loopEndEffective == effectiveEnd)
        return false;
    beginWrite();
    storeRange(wrapStart, effectiveEnd);
    endWrite();
    return true;
}

bool TransportChannel::setLoopRegion(bool on, double start, double end) noexcept
{
    const auto now = current();
    if (now.loopOn == on && now.loopStart == start && now.loopEnd == end)
        return false;
    beginWrite();
    storeLoop(on, start, end);
    endWrite();
    return true;
}

TransportValues TransportChannel::readSnapshot() noexcept
{
    for (int attempt = 0; attempt < kReadAttempts; ++attempt)
    {
        const std::uint32_t before = sequence.load(std::memory_order_acquire);
        if ((before & 1u) != 0)
            continue;
        const TransportValues v = current();
        // Keeps the value loads ahead of the second look at the counter. If it read 6 before and 8
        // now, a write went through in between and the copy may mix old and new values.
        std::atomic_thread_fence(std::memory_order_acquire);
        if (sequence.load(std::memory_order_relaxed) != before)
            continue;
        lastGoodTransport = v;
        break;
    }
    // Before the first successful read this is the default set: all positions 0 and the loop off.
    return lastGoodTransport;
}

double TransportChannel::regionStart(const TransportValues& v) noexcept
{
    // With an effective end of 8, a wrap start of 4 is used as it is, while 7.5 lies less than a
    // beat below the end and gives 0.
    if (v.loopEndEffective > 0.0 && v.loopWrapStart <= v.loopEndEffective - 1.0)
        return std::max(0.0, v.loopWrapStart);
    return 0.0;
}

double wrapLoopTime(double t, double offset, double loopEnd, double loopStart) noexcept
{
    // A loop end of about zero means no loop, which also keeps fmod below from dividing by zero.
    if (loopEnd <= 1e-6 || t < loopEnd)
        return t + offset;
    // With the section [4, 8), t = 17 gives fmod(9, 4) + 4 = 5, and t = 8 gives exactly 4. The
    // offset is added last and is not wrapped itself.
    if (loopEnd - loopStart > 1e-6)
        return std::fmod(t - loopEnd, loopEnd - loopStart) + loopStart + offset;
    return std::fmod(t - loopEnd, loopEnd) + offset;
}

// ---- NoteEndOverflow -----------------------------------------------------------------------

bool NoteEndOverflow::isNoteEnding(const juce::MidiMessage& m) noexcept
{
    if (m.getRawDataSize() < 3)
        return false;
    if (m.isNoteOff(true))
        return true;
    return m.isController() && (m.getControllerNumber() == 120 || m.getControllerNumber() == 123);
}

bool NoteEndOverflow::add(const juce::MidiMessage& m) noexcept
{
    if (!isNoteEnding(m))
        return false;
    const int ch = m.getChannel();
    if (m.isController())
    {
        // Controller 123 on channel 3 becomes bit 16 + 3 - 1 = 18. A message remembered twice sets
        // the same bit and comes out once.
        const int bit = (m.getControllerNumber() == 120 ? 0 : 16) + ch - 1;
        controllers.fetch_or(1u << bit, std::memory_order_relaxed);
    }
    else
    {
        // Note 60 on channel 2 has index 188, which is bit 60 of word 2. The release velocity is
        // not kept.
        const int index = (ch - 1) * 128 + m.getNoteNumber();
        notes[static_cast<size_t>(index / 64)].fetch_or(std::uint64_t{ 1 } << (index % 64), std::memory_order_relaxed);
    }
    // Raised after the bit is set, with release order, so a reader that sees the flag also finds
    // the bit.
    anyPending.store(true, std::memory_order_release);
    return true;
}

// Can be true even after pending() was, when an earlier take already collected the bit whose flag
// rose afterwards.
bool NoteEndOverflow::Taken::empty() const noexcept
{
    if (controllers != 0)
        return false;
    for (auto w : notes)
        if (w != 0)
            return false;
    return true;
}

NoteEndOverflow::Taken NoteEndOverflow::take() noexcept
{
    Taken t;
    // Lowered before the bits are taken: a message added meanwhile raises it again for the next
    // take. The other way round, its flag could be wiped while its bit stayed behind unnoticed.
    anyPending.store(false, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    t.controllers = controllers.exchange(0, std::memory_order_acq_rel);
    for (size_t i = 0; i < notes.size(); ++i)
        t.notes[i] = notes[i].exchange(0, std::memory_order_acq_rel);
    return t;
}

// ---- SketchRevisionRecord ------------------------------------------------------------------

void SketchRevisionRecord::beginRevision(const juce::String& kind)
{
    if (sketchId.isEmpty())
        sketchId = juce::Uuid().toDashedString();
    // Only the pending fields change here, so a failed save leaves the current revision as it was.
    // The time is that of the beginning of the save, in milliseconds as text.
    pendingRevisionKind = kind;
    pendingRevisionId = juce::Uuid().toDashedString();
    pendingCreatedAt = juce::String(juce::Time::currentTimeMillis());
}

void SketchRevisionRecord::endRevision(bool success, std::int64_t notesRevision)
{
    // An empty pending kind means no revision was begun, and then even a success adopts nothing.
    if (success && pendingRevisionKind.isNotEmpty())
    {
        // Must come before revisionId is replaced, or the revision would become its own parent.
        parentRevisionId = revisionId;
        revisionId = pendingRevisionId;
        revisionKind = pendingRevisionKind;
        createdAt = pendingCreatedAt;
        savedNotesRevision = notesRevision;
    }
    pendingRevisionKind = {};
    pendingRevisionId = {};
    pendingCreatedAt = {};
}

}  // namespace tq
