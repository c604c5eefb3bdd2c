/*
 * Keeps a list of sounding voices in step with a chord as the position t moves, sending the note
 * and bend messages for the difference at each step. stepBuild matches voices to the built chord's
 * notes by index and follows their pitch curves, while stepPalette starts a block chord or one
 * arpeggio note at a time. Both share the voice list, and releaseAll is the common way back to
 * silence. The steps end voices only when they are called, so a caller that stops stepping has to
 * call releaseAll itself.
 */
#include "pianoroll/tools/RollChordAudition.h"

#include <algorithm>
#include <cmath>

namespace tq
{

namespace
{

// The end is exclusive: a note at 1.0 with length 0.5 sounds at 1.0 but no longer at 1.5, so
// back-to-back notes never overlap.
bool soundsAt (const NoteData& n, double t) { return n.start <= t && t < n.start + n.len; }

} // namespace

// Values are rounded to 1/4096 (0.25 becomes 1024), and the order of the notes counts. Velocity
// and pitch curves are left out, so editing a curve does not restart the chord; stepBuild follows
// it with bends.
std::uint64_t RollChordAudition::hashChord (const std::vector<NoteData>& notes)
{
    std::uint64_t h = 0x14650fb0739d0383ull;
    for (const auto& n : notes)
        for (const double x : { static_cast<double> (n.nn), n.start, n.len, static_cast<double> (n.mp) })
            h = (h ^ static_cast<std::uint64_t> (std::llround (x * 4096.0))) * 0x100000001b3ull;
    return h;
}

void RollChordAudition::releaseAll (RollAuditionOutput& out)
{
    for (const auto& v : voices)
    {
        out.noteOff (v.channel, v.pitch);
        out.pitchBend (v.channel, 8192);
    }
    voices.clear();
    arpeggio.clear();
    // With the index back at -1, the next arpeggio note counts as new and is struck even if it is
    // the one that sounded last.
    arpeggioIndex = -1;
    paletteSounding = false;
}

void RollChordAudition::stepBuild (RollChordSource& source, RollAuditionOutput& out, double t, double unitsPerSemitone)
{
    const auto notes = source.chordNotesForBuild();
    const auto h = hashChord (notes);
    // Voices refer to notes by index, so a changed chord makes those indices meaningless and every
    // voice has to end first.
    if (h != chordHash)
    {
        releaseAll (out);
        chordHash = h;
    }
    const auto bendOf = [&] (const NoteData& n)
    {
        if (unitsPerSemitone <= 0.0)
            return 8192;
        // 8192 is the centre. With 4096 units per semitone, an offset of 1 gives 12288, and an
        // offset of 2 gives 16384, which is clamped to 16383.
        return std::clamp (8192 + static_cast<int> (std::lround (unitsPerSemitone * (n.getPitchOffsetAtTime (t) + n.mp))), 0,
                           16383);
    };

    // Ended voices go first, so their channels are free for the notes started below. Walking
    // backwards keeps the remaining indices right after an erase.
    for (int i = static_cast<int> (voices.size()) - 1; i >= 0; --i)
    {
        auto& v = voices[static_cast<size_t> (i)];
        const bool valid = v.noteIndex >= 0 && v.noteIndex < static_cast<int> (notes.size());
        if (valid && soundsAt (notes[static_cast<size_t> (v.noteIndex)], t))
        {
            const int bend = bendOf (notes[static_cast<size_t> (v.noteIndex)]);
            if (bend != v.bend)
            {
                out.pitchBend (v.channel, bend);
                v.bend = bend;
            }
            continue;
        }
        out.noteOff (v.channel, v.pitch);
        out.pitchBend (v.channel, 8192);
        voices.erase (voices.begin() + i);
    }

    for (int i = 0; i < static_cast<int> (notes.size()); ++i)
    {
        const auto& n = notes[static_cast<size_t> (i)];
        if (! soundsAt (n, t)
            || std::any_of (voices.begin(), voices.end(), [i] (const Voice& v) { return v.noteIndex == i; }))
            continue;
        int channel = -1;
        // Takes the highest free channel from 15 down to 2, one per voice, because a bend acts on
        // the whole channel. With all 14 in use the remaining notes wait, and the next step tries
        // them again.
        for (int c = 15; c >= 2 && channel < 0; --c)
            if (std::none_of (voices.begin(), voices.end(), [c] (const Voice& v) { return v.channel == c; }))
                channel = c;
        if (channel < 0)
            break;
        const int bend = bendOf (n);
        // The bend goes out before the note-on, so the note starts at its pitch instead of sliding
        // there.
        out.pitchBend (channel, bend);
        out.expressionDefaults (channel);
        const int pitch = std::clamp (n.nn, 0, 127);
        out.noteOn (channel, pitch, std::clamp (n.vel, 1, 127));
        voices.push_back ({ pitch, channel, i, bend });
    }
}

void RollChordAudition::stepPalette (RollChordSource& source, RollAuditionOutput& out, double t, int root,
                                     double chordStart, double length)
{
    const bool inSpan = chordStart <= t && t < chordStart + length;
    const auto intervals = source.chordIntervals();

    if (source.arpeggioOn() && intervals.size() >= 2)
    {
        if (! inSpan)
        {
            if (paletteSounding)
                releaseAll (out);
            return;
        }
        // An empty list with the palette sounding means the arpeggio was switched on during a
        // block chord. The list then stays as built until releaseAll.
        if (arpeggio.empty() || ! paletteSounding)
        {
            arpeggio = source.buildChordNotes (root, chordStart, length);
            paletteSounding = true;
        }
        int index = -1;
        for (int i = 0; i < static_cast<int> (arpeggio.size()) && index < 0; ++i)
            if (soundsAt (arpeggio[static_cast<size_t> (i)], t))
                index = i;
        // Also true between two notes once the last one has ended, as both are then -1.
        if (index == arpeggioIndex)
            return;
        // The old note ends before the new one starts, since both use channel 15 and may share a
        // pitch. Voices left from a block chord end here too.
        for (const auto& v : voices)
        {
            out.noteOff (v.channel, v.pitch);
            out.pitchBend (v.channel, 8192);
        }
        voices.clear();
        arpeggioIndex = index;
        if (index >= 0)
        {
            const int pitch = std::clamp (arpeggio[static_cast<size_t> (index)].nn, 0, 127);
            out.pitchBend (15, 8192);
            out.expressionDefaults (15);
            out.noteOn (15, pitch, 100);
            voices.push_back ({ pitch, 15, index, 8192 });
        }
        return;
    }

    if (! inSpan)
    {
        if (paletteSounding)
            releaseAll (out);
        return;
    }
    if (paletteSounding)
        return;
    // A copy, because splitBass may change the list it is given.
    auto upper = intervals;
    int bassInterval = 0;
    const bool hasBass = source.splitBass (upper, bassInterval);
    int channel = 15;
    const auto sound = [&] (int interval)
    {
        const int pitch = source.snapToScale (std::clamp (root + interval, 0, 127));
        out.pitchBend (channel, 8192);
        out.expressionDefaults (channel);
        out.noteOn (channel, pitch, 100);
        voices.push_back ({ pitch, channel, -1, 8192 });
        channel = std::max (channel - 1, 2);
    };
    for (const int interval : upper)
        sound (interval);
    if (hasBass)
    {
        // Leaves one channel unused between the upper notes and the bass: three upper notes take
        // 15, 14 and 13, and the bass takes 11.
        channel = std::max (channel - 1, 2);
        sound (bassInterval);
    }
    paletteSounding = true;
}

} // namespace tq
