// The notes sounding at a play head, as the index finds them, against a plain scan of the list:
// long notes early in the list, end overrides, notes that share a start, NaN starts and ends,
// and an index patched after an edit.

#include "model/playback/PlaybackNoteIndex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace tq
{
namespace
{

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::vector<int> scanSpanning(const NoteList& notes, double x)
{
    std::vector<int> out;
    for (size_t i = 0; i < notes.size(); ++i)
        if (notes[i].start <= x && x < PlaybackNoteIndex::noteEnd(notes[i]))
            out.push_back(static_cast<int>(i));
    return out;
}

std::vector<int> indexSpanning(const PlaybackNoteIndex& index, double x)
{
    const int n = index.collectSpanning(x);
    return { index.results(), index.results() + n };
}

NoteData note(int id, double start, double len, double endOverride = 0.0)
{
    NoteData n;
    n.id = id;
    n.start = start;
    n.len = len;
    n.endOverride = endOverride;
    return n;
}

// Short notes at random places, a few long ones among them and some odd values.
NoteList mixedNotes(int count, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    NoteList notes;
    notes.push_back(note(1, 0.0, 1000.0));  // sounds under everything after it
    for (int i = 0; i < count; ++i)
    {
        const double start = std::floor(unit(rng) * 400.0 * 4.0) / 4.0;  // starts are often shared
        const double r = unit(rng);
        if (r < 0.02)
            notes.push_back(note(i + 2, start, 150.0));
        else if (r < 0.04)
            notes.push_back(note(i + 2, start, 0.5, start + 30.0));
        else if (r < 0.05)
            notes.push_back(note(i + 2, kNaN, 1.0));
        else if (r < 0.06)
            notes.push_back(note(i + 2, start, kNaN));
        else
            notes.push_back(note(i + 2, start, 0.1 + unit(rng)));
    }
    return notes;
}

// Notes with start < b lasting past a by their times or by their lengths.
std::vector<int> scanReaching(const NoteList& notes, double a, double b)
{
    std::vector<int> out;
    for (size_t i = 0; i < notes.size(); ++i)
    {
        const auto& n = notes[i];
        if (n.start < b && (n.start + n.len > a || PlaybackNoteIndex::noteEnd(n) > a))
            out.push_back(static_cast<int>(i));
    }
    return out;
}

std::vector<double> probes(const NoteList& notes)
{
    std::vector<double> xs = { -1.0, 0.0, 399.99, 1000.0, 1e9, -std::numeric_limits<double>::infinity(),
                               std::numeric_limits<double>::infinity(), kNaN };
    for (size_t i = 0; i < notes.size(); i += 7)
    {
        xs.push_back(notes[i].start);  // exactly at a start: sounds
        xs.push_back(PlaybackNoteIndex::noteEnd(notes[i]));  // exactly at an end: has ended
        xs.push_back(notes[i].start + 0.05);
    }
    return xs;
}

TEST(PlaybackNoteIndex, SpanningNotesMatchAPlainScan)
{
    for (const int count : { 0, 1, 5, 64, 65, 1000 })
    {
        const auto notes = mixedNotes(count, 5u + static_cast<unsigned>(count));
        PlaybackNoteIndex index;
        index.rebuild(notes);
        for (const double x : probes(notes))
            ASSERT_EQ(indexSpanning(index, x), scanSpanning(notes, x)) << count << " notes, x = " << x;
    }
}

// A window's notes: every note whose start and length place it inside, also when its end
// override ends it earlier.
TEST(PlaybackNoteIndex, ReachingNotesMatchAPlainScan)
{
    auto notes = mixedNotes(1000, 9u);
    for (int k = 0; k < 30; ++k)
        notes.push_back(note(9000 + k, k * 13.0, 20.0, k * 13.0 + 1.0));  // cut short
    PlaybackNoteIndex index;
    index.rebuild(notes);
    for (const double a : probes(notes))
        for (const double width : { 0.0, 0.25, 4.0, 64.0 })
        {
            const int n = index.collectReaching(a, a + width);
            const std::vector<int> found(index.results(), index.results() + n);
            ASSERT_EQ(found, scanReaching(notes, a, a + width)) << "a = " << a << ", width " << width;
        }
}

TEST(PlaybackNoteIndex, PatchedIndexFindsTheSameSpanningNotesAsAFreshOne)
{
    const auto before = mixedNotes(800, 3u);
    PlaybackNoteIndex previous;
    previous.rebuild(before);

    // Every third note goes, the rest keep their order, and new notes (one long) follow.
    NoteList after;
    std::vector<int> oldToNew(before.size(), -1), added;
    for (size_t i = 0; i < before.size(); ++i)
        if (i % 3 != 1)
        {
            oldToNew[i] = static_cast<int>(after.size());
            after.push_back(before[i]);
        }
    for (int k = 0; k < 40; ++k)
    {
        added.push_back(static_cast<int>(after.size()));
        after.push_back(note(5000 + k, k * 9.5, k == 0 ? 600.0 : 2.0));
    }

    PlaybackNoteIndex patched;
    patched.rebuildFrom(previous, after, oldToNew, added);
    for (const double x : probes(after))
        ASSERT_EQ(indexSpanning(patched, x), scanSpanning(after, x)) << "x = " << x;
}

}  // namespace
}  // namespace tq
