/*
 * Turns the selection into pitches and notes. The selected chord's inverted intervals are the
 * start; splitBass then settles the root of the tones and an optional bass, and the chord tones
 * pass through snap. The notes are either made fresh or copied from an existing note, and go
 * through the arpeggiator when it is enabled and the chord has two tones or more. The selection
 * and the custom family are references to data owned elsewhere, which must outlive this object;
 * the note builders leave the selection unchanged, while the cycling and clamping methods write to
 * it.
 */
#include "pianoroll/stamps/ChordVoicing.h"

#include "tools/generators/Arpeggiator.h"

#include <algorithm>

namespace tq
{

const ChordFamily& ChordVoicing::familyTable (int family) const
{
    return family == kChordFamilyCustomIndex ? customFamily : builtInChordFamily (family);
}

const ChordDefinition& ChordVoicing::currentChord() const
{
    const auto& table = familyTable (selection.chordFamilyIndex);
    // An empty Custom family would give the clamp below an upper limit of -1, so the static Single
    // chord stands in.
    if (table.empty())
        return builtInChordFamily (kChordFamilySingle).front();
    const int i = juce::jlimit (0, static_cast<int> (table.size()) - 1, selection.chordIndex);
    return table[static_cast<size_t> (i)];
}

std::vector<int> ChordVoicing::invertedIntervals() const
{
    return applyChordInversion (currentChord().intervals, selection.chordInversion);
}

int ChordVoicing::snap (int pitch) const
{
    // The clamp comes first, so the scale function is given 0..127 only. Tones past the end pile
    // up on the limit: 120 + 12 becomes 127.
    const int p = juce::jlimit (0, 127, pitch);
    return snapToScale ? snapToScale (p) : p;
}

void ChordVoicing::splitBass (int root, int intervalCount, int& toneRoot, int& bass) const
{
    toneRoot = root;
    bass = -1;
    if (! selection.chordBassEnabled || intervalCount < 2)
        return;
    // Root 60 with the bass below gives bass 48 and tones from 60; with "Root is bass" it gives
    // bass 60 and tones from 72. A single tone gets no bass at all.
    if (selection.chordBassBelow)
    {
        bass = snap (root - 12);
    }
    else
    {
        bass = snap (root);
        toneRoot = root + 12;
    }
}

bool ChordVoicing::isChordArpActive() const
{
    const auto& s = selection;
    // Stricter than the test in the two note builders, which look only at the enabled flag and the
    // tone count: "Root is bass" with the bass kept out of the arpeggio is not active here.
    return s.chordArpEnabled && currentChord().intervals.size() >= 2
           && ! (s.chordBassEnabled && ! s.chordBassBelow && ! s.chordArpIncludesBass);
}

std::vector<NoteData> ChordVoicing::arpeggiateChordNotes (const std::vector<NoteData>& notes, bool followCurves) const
{
    const auto& s = selection;
    ArpSettings a;
    // The indices are limited here because nothing else guarantees their range, and kChordArpSteps
    // has just seven entries. The seed is constant, so repeated calls hand over the same settings
    // for the random pattern too.
    a.rateBeats = kChordArpSteps[juce::jlimit (0, 6, s.chordArpRateIndex)];
    a.rateType = juce::jlimit (0, 2, s.chordArpRateType);
    a.gate = s.chordArpGate;
    a.pattern = juce::jlimit (0, 5, s.chordArpPattern);
    a.octaves = juce::jlimit (1, 4, s.chordArpOctaves);
    a.exprMode = followCurves ? ArpExprSlice : ArpExprOff;
    a.glide = 0.35;
    a.velocityMode = ArpVelocitySource;
    a.swing = 0.0;
    a.seed = 42;
    return generateArpeggio (notes, a);
}

std::vector<NoteData> ChordVoicing::buildChordNotes (int pitch, double startBeat, double lengthBeats) const
{
    const auto intervals = invertedIntervals();
    if (intervals.empty() || pitch < 0 || pitch > 127)
        return {};
    int root = pitch, bass = -1;
    splitBass (pitch, static_cast<int> (intervals.size()), root, bass);
    const auto make = [&] (int nn)
    {
        NoteData n;
        n.nn = nn;
        n.start = startBeat;
        n.len = lengthBeats;
        n.vel = 100;
        return n;
    };
    std::vector<NoteData> out;
    if (selection.chordArpEnabled && intervals.size() >= 2)
    {
        std::vector<NoteData> source;
        // An included bass joins the source and becomes part of the arpeggio; otherwise it is
        // added after the arpeggio and lasts the full length beneath it.
        if (bass >= 0 && selection.chordArpIncludesBass)
            source.push_back (make (bass));
        for (int i : intervals)
            source.push_back (make (snap (root + i)));
        out = arpeggiateChordNotes (source, false);
        if (bass >= 0 && ! selection.chordArpIncludesBass)
            out.push_back (make (bass));
    }
    else
    {
        for (int i : intervals)
            out.push_back (make (snap (root + i)));
        if (bass >= 0)
            out.push_back (make (bass));
    }
    const auto flat = [] (double v) { return CCPointList { CCPoint { 0.0, v }, CCPoint { 1.0, v } }; };
    // The curves are set last so that arpeggio steps and the bass get them alike. Two points of
    // equal value at 0 and 1 make a flat curve.
    for (auto& n : out)
    {
        n.PressP = flat (pressure);
        n.SlideP = flat (slide);
        n.PanP = flat (pan);
        n.prEd = n.slEd = n.paEd = true;
    }
    return out;
}

// Without the arpeggio this returns only what has to be added to the note: the tones at other
// pitches and a bass below. With it, the chord tones are not compared with the note's own pitch,
// so that pitch can be among the steps.
std::vector<NoteData> ChordVoicing::chordNotesAroundNote (const NoteData& note) const
{
    const auto intervals = invertedIntervals();
    if (intervals.empty())
        return {};
    int root = note.nn, bass = -1;
    splitBass (note.nn, static_cast<int> (intervals.size()), root, bass);
    const auto copyAt = [&note] (int nn)
    {
        // The copy keeps the note's timing and curves, but must not share its id.
        auto n = note;
        n.nn = nn;
        n.mp = 0.0;
        n.id = -1;
        n.sgrp = 0;
        return n;
    };
    // With "Root is bass" the note itself already serves as the bass, so a separate one is added
    // only when it lies below.
    const bool bassBelow = bass >= 0 && selection.chordBassBelow;
    std::vector<NoteData> out;
    if (selection.chordArpEnabled && intervals.size() >= 2)
    {
        std::vector<NoteData> source;
        if (bass >= 0 && selection.chordArpIncludesBass)
            source.push_back (copyAt (selection.chordBassBelow ? bass : note.nn));
        for (int i : intervals)
            source.push_back (copyAt (snap (root + i)));
        out = arpeggiateChordNotes (source, true);
        for (auto& n : out)
            n.ExprLFO.clear();
        if (bassBelow && ! selection.chordArpIncludesBass)
            out.push_back (copyAt (bass));
        return out;
    }
    for (int i : intervals)
    {
        const int p = snap (root + i);
        // Snapping to a scale or clamping at 127 can fold two tones onto one pitch, which is then
        // added once. For note 60 and a Major chord in root position, 60 is skipped and 64 and 67
        // are added.
        const bool seen = std::any_of (out.begin(), out.end(), [p] (const NoteData& n) { return n.nn == p; });
        if (p != note.nn && ! seen)
            out.push_back (copyAt (p));
    }
    // At the bottom of the range the clamped bass can meet the note: without a scale, note 0 gives
    // bass 0, which is left out.
    if (bassBelow && bass != note.nn)
        out.push_back (copyAt (bass));
    return out;
}

void ChordVoicing::clampSelection()
{
    auto& s = selection;
    const int n = static_cast<int> (familyTable (s.chordFamilyIndex).size());
    // The chord index is settled before the inversion, whose limit depends on the chord it
    // selects.
    s.chordIndex = juce::jlimit (0, std::max (0, n - 1), s.chordIndex);
    s.chordInversion = juce::jlimit (0, std::max (0, static_cast<int> (currentChord().intervals.size()) - 1),
                                     s.chordInversion);
}

void ChordVoicing::cycleChordSelection (int what, int step)
{
    auto& s = selection;
    // The remainder of a negative number is negative in C++, hence the second step: -1 of 7 gives
    // -1, then 6.
    const auto wrap = [] (int v, int n) { return ((v % n) + n) % n; };
    if (what == 0)
    {
        // Empty families are stepped over: from Special, one step up with no custom chords tries 6
        // and lands on 0. With a step of one, the last try is the starting family.
        for (int i = 1; i <= kChordFamilyCount; ++i)
        {
            const int f = wrap (s.chordFamilyIndex + step * i, kChordFamilyCount);
            if (! familyTable (f).empty())
            {
                s.chordFamilyIndex = f;
                break;
            }
        }
        const int n = static_cast<int> (familyTable (s.chordFamilyIndex).size());
        s.chordIndex = juce::jlimit (0, std::max (0, n - 1), s.chordIndex);
    }
    else if (what == 1)
    {
        const int n = static_cast<int> (familyTable (s.chordFamilyIndex).size());
        if (n > 0)
            s.chordIndex = wrap (s.chordIndex + step, n);
    }
    else
    {
        // At most four positions are cycled, even for six tones; the lower limit of 1 keeps the
        // remainder from dividing by zero.
        const int c = juce::jlimit (1, 4, static_cast<int> (currentChord().intervals.size()));
        s.chordInversion = wrap (s.chordInversion + step, c);
    }
    // A new chord may have fewer tones: inversion 3 of Dom7 becomes 2 on Major.
    s.chordInversion = std::min (s.chordInversion, std::max (0, static_cast<int> (currentChord().intervals.size()) - 1));
    s.chordSelectionChanged = true;
}

} // namespace tq
