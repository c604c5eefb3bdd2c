/*
 * Plays a list of pattern notes as MIDI, one block at a time, remembering in entries which notes
 * are still on. A block starts at x and lasts L in the notes' time unit, and n samples map onto
 * it. renderBlock first reconciles held notes with the current list, then ends those that run out,
 * then starts new ones in time order. Blocks are expected in sequence: lastBlockEnd and running
 * reveal a jump, after which held notes are released and notes already under way are joined in the
 * middle.
 */
#include "processor/trigger/TriggerPatternPlayer.h"

#include <algorithm>
#include <cmath>

namespace tq
{

namespace
{
// The low four bits of a MIDI status byte hold the channel counted from 0, hence the minus one.
constexpr std::uint8_t kNoteOn = 0x90 | (TriggerPatternPlayer::kChannel - 1);
constexpr std::uint8_t kNoteOff = 0x80 | (TriggerPatternPlayer::kChannel - 1);

// A positive endOverride wins even when the note's own length ends sooner.
double noteEnd(const NoteData& n) noexcept { return n.endOverride > 0.0 ? n.endOverride : n.start + n.len; }

int samplePosition(double y, double x, double L, int n) noexcept
{
    if (L <= 1e-12 || n < 2)
        return 0;
    // Example: x = 4, L = 0.5, n = 512 and y = 4.25 give sample 256. The result never passes n -
    // 1, and the self-comparison catches NaN, which must not be cast to int.
    const double pos = std::clamp((y - x) / L * n, 0.0, static_cast<double>(n - 1));
    return pos == pos ? static_cast<int>(pos) : 0;
}

void send(juce::MidiBuffer& midi, std::uint8_t status, int note, int velocity, int sample)
{
    const std::uint8_t bytes[3] = {status, static_cast<std::uint8_t>(note & 0x7f), static_cast<std::uint8_t>(velocity)};
    midi.addEvent(bytes, 3, sample);
}
}  // namespace

bool TriggerPatternPlayer::hasActiveEntries() const noexcept
{
    return std::any_of(entries.begin(), entries.end(), [](const PatternVoice& v) { return v.active; });
}

void TriggerPatternPlayer::renderBlock(bool playing, double x, double L, int n, NoteView notes,
                                       std::array<double, 128>& noteOffsets, juce::MidiBuffer& midi) noexcept
{
    const int count = static_cast<int>(notes.size());

    if (!playing)
    {
        for (auto& e : entries)
            if (e.active)
            {
                send(midi, kNoteOff, e.noteNumber, 0, 0);
                e = PatternVoice{};
            }
        // Clearing this makes the next playing block count as a jump, so notes already under way
        // are joined.
        running = false;
        return;
    }

    const double E = x + L;
    // Small gaps between blocks are tolerated: L = 0.1 allows 0.15, while very short blocks still
    // get 0.02.
    const bool jump = !running || std::abs(x - lastBlockEnd) > std::max(1.5 * L, 0.02);

    // Carry-over of the notes still on.
    for (auto& e : entries)
    {
        if (!e.active)
            continue;
        const NoteData* match = nullptr;
        for (int i = 0; i < count && match == nullptr; ++i)
            if (notes[i].nn == e.noteNumber && std::abs(notes[i].start - e.start) < 1e-6)
                match = &notes[i];
        // Held notes are recognised by pitch and start, not by id. A match refreshes the end, so a
        // length changed during playback takes effect; a note gone from the list is released at
        // once.
        if (match != nullptr && !jump)
            e.end = noteEnd(*match);
        else
        {
            send(midi, kNoteOff, e.noteNumber, 0, 0);
            e = PatternVoice{};
        }
    }

    // Ends of notes started in earlier blocks.
    for (auto& e : entries)
        if (e.active && e.end < E)
        {
            send(midi, kNoteOff, e.noteNumber, 0, samplePosition(std::max(x, e.end), x, L, n));
            e = PatternVoice{};
        }

    // The notes to start, ordered by start (ties in list order).
    std::array<int, kNumEntries> picked{};
    int numPicked = 0;
    for (int i = 0; i < count && numPicked < kNumEntries; ++i)
    {
        const auto& note = notes[i];
        const double end = noteEnd(note);
        // Notes without a positive length are skipped, and the pitch check protects the indexing
        // of noteOffsets below.
        if (!(end > note.start) || note.nn >= 128 || note.nn < 0)
            continue;
        const bool held = std::any_of(entries.begin(), entries.end(), [&](const PatternVoice& e) {
            return e.active && e.noteNumber == note.nn && std::abs(e.start - note.start) < 1e-6;
        });
        if (held)
            continue;
        const bool startsInside = x <= note.start && note.start < E;
        const bool joined = jump && note.start <= x && x < end;
        if (startsInside || joined)
            picked[static_cast<size_t>(numPicked++)] = i;
    }
    // Insertion sort: stable and allocation-free.
    for (int i = 1; i < numPicked; ++i)
        for (int j = i; j > 0 && notes[picked[static_cast<size_t>(j)]].start < notes[picked[static_cast<size_t>(j - 1)]].start; --j)
            std::swap(picked[static_cast<size_t>(j)], picked[static_cast<size_t>(j - 1)]);

    std::array<bool, kNumEntries> startedHere{};
    for (int p = 0; p < numPicked; ++p)
    {
        const auto& note = notes[picked[static_cast<size_t>(p)]];
        const double s = note.start;
        const double e = noteEnd(note);

        // Notes started in this block that end by the next start are released first, which frees
        // their entries and puts the note-off ahead of a note-on at the same sample.
        for (size_t k = 0; k < entries.size(); ++k)
        {
            auto& v = entries[k];
            if (v.active && startedHere[k] && v.end <= std::max(x, s))
            {
                send(midi, kNoteOff, v.noteNumber, 0, samplePosition(std::max(x, v.end), x, L, n));
                v = PatternVoice{};
                startedHere[k] = false;
            }
        }

        size_t slot = entries.size();
        for (size_t k = 0; k < entries.size(); ++k)
            if (!entries[k].active)
            {
                slot = k;
                break;
            }
        // With every entry taken, the note is dropped.
        if (slot == entries.size())
            continue;
        entries[slot] = {true, note.nn, s, e};
        startedHere[slot] = true;

        int at;
        if (!jump || s > x)
        {
            noteOffsets[static_cast<size_t>(note.nn)] = 0.0;
            at = samplePosition(s, x, L, n);
        }
        else
        {
            // Records how far into the note playback begins: joining at x = 6 a note that started
            // at 5 stores 1 and sends the note-on at sample 0.
            noteOffsets[static_cast<size_t>(note.nn)] = std::max(x - s, 0.0);
            at = 0;
        }
        // Velocity is kept at 1 or more because MIDI reads a note-on with velocity 0 as a
        // note-off.
        send(midi, kNoteOn, note.nn, std::clamp(note.vel, 1, 127), at);
    }

    // Catches notes that both start and end inside this block and had no later start to release
    // them.
    for (size_t k = 0; k < entries.size(); ++k)
    {
        auto& v = entries[k];
        if (v.active && startedHere[k] && v.end < E)
        {
            send(midi, kNoteOff, v.noteNumber, 0, samplePosition(std::max(x, v.end), x, L, n));
            v = PatternVoice{};
        }
    }

    lastBlockEnd = E;
    running = true;
}

}  // namespace tq
