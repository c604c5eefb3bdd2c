/*
 * Turns pitches into note names, and sets of pitch classes into chord and key readouts. Names in a
 * key go through spell, which picks letter and accidental, while labels on equal divisions come
 * from a search for the cheapest spelling. The chord and key texts share pitchClassName, which
 * follows readoutKeyInfo and falls back to sharps while that is null. The playback readout gathers
 * sounding pitch classes for recogniseChord and weights for rankKeyCandidates, then joins both
 * results.
 */
#include "pianoroll/core/RollNaming.h"

#include "pianoroll/core/PianoRollEditor.h"
#include "model/NoteSpelling.h"

#include <cmath>

namespace tq
{

// Not owned: pitchClassName reads through it whenever it is set, so the record must live as long
// as the pointer does.
const ScaleInfo* readoutKeyInfo = nullptr;

namespace
{
const char* const letterNames[] = { "C", "D", "E", "F", "G", "A", "B" };
const char* const sharpNames[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
// Place of each letter in the chain of fifths counted from C: F is -1, G 1, D 2, A 3, E 4 and B 5.
constexpr int fifthsOfLetter[] = { 0, 2, 4, -1, 1, 3, 5 };

const char* accidentalText (int accidental) { return accidentalSymbol (accidental); }

// The % operator keeps the sign of a, so -1 % 12 is -1; the added n turns that into 11. n must be
// positive.
int positiveMod (int a, int n) { return ((a % n) + n) % n; }

// Letter and accidental of a pitch class in the key.
void spell (const ScaleInfo& key, int pc, int& letter, int& accidental)
{
    // A negative letter means the key does not spell this pitch class itself. It then takes its
    // natural name, or a flat or sharp by the key's preference.
    if (key.letters[static_cast<size_t> (pc)] >= 0)
    {
        letter = key.letters[static_cast<size_t> (pc)];
        accidental = key.accidentals[static_cast<size_t> (pc)];
        return;
    }
    static constexpr int naturalLetter[] = { 0, -1, 1, -1, 2, 3, -1, 4, -1, 5, -1, 6 };
    if (naturalLetter[pc] >= 0)
    {
        letter = naturalLetter[pc];
        accidental = 0;
    }
    else if (key.preferFlats)
    {
        // The entries without a natural are 1, 3, 6, 8 and 10, and both neighbours of each hold a
        // letter, so neither index leaves the table. Pitch class 10 becomes B flat here and A
        // sharp below.
        letter = naturalLetter[pc + 1];
        accidental = -1;
    }
    else
    {
        letter = naturalLetter[pc - 1];
        accidental = 1;
    }
}

// Integer division cuts towards zero, giving 0 for -1 / 12; this gives -1, so octaves stay even
// below note 0.
int floorDiv (int a, int b)
{
    return static_cast<int> (std::floor (static_cast<double> (a) / b));
}
} // namespace

juce::String noteNameInKeyShort (const ScaleInfo& key, int pitchClass)
{
    int letter = 0, accidental = 0;
    spell (key, positiveMod (pitchClass, 12), letter, accidental);
    return juce::String (letterNames[letter]) + accidentalText (accidental);
}

juce::String noteNameInKey (const ScaleInfo& key, int note, int octaveOffset)
{
    int letter = 0, accidental = 0;
    spell (key, positiveMod (note, 12), letter, accidental);
    // The octave belongs to the written letter, so the accidental is taken off first. Note 60
    // spelled as B sharp counts from 59 and reads octave 4, while as C it reads 5.
    const int octave = floorDiv (note - accidental, 12) + octaveOffset;
    return juce::String (letterNames[letter]) + accidentalText (accidental) + juce::String (octave);
}

juce::String pitchClassName (int pitchClass)
{
    if (readoutKeyInfo != nullptr)
        return noteNameInKeyShort (*readoutKeyInfo, pitchClass);
    return sharpNames[positiveMod (pitchClass, 12)];
}

// Arrows come before the letter, and only one of the loops runs: letter 0, accidental 1 and arrows
// -2 give "vvC#".
juce::String formatEdoDegreeName (const EdoDegreeName& name)
{
    juce::String text;
    for (int k = 0; k < name.arrows; ++k)
        text << "^";
    for (int k = 0; k < -name.arrows; ++k)
        text << "v";
    static const char* const accidentals[] = { "bb", "b", "", "#", "x" };
    // The limits keep both table indices in range, whatever the record holds.
    text << letterNames[juce::jlimit (0, 6, name.letter)] << accidentals[juce::jlimit (-2, 2, name.accidental) + 2];
    return text;
}

// Rounds the pitch to a grid step d from note 60, then tries the letters with accidentals and
// arrows and keeps the cheapest combination that lands on the same degree. No divisions gives an
// empty label.
juce::String edoPitchLabel (double pitch, int n)
{
    if (n <= 0)
        return {};
    const double step = (n < 2 || n == 12) ? 1.0 : 12.0 / n;
    const long d = std::lround ((pitch - 60.0) / step);
    const int e = positiveMod (static_cast<int> (d % n), n);
    // Grid steps in the best approximation of a pure fifth: 7 on 12 divisions, 18 on 31.
    const int g = static_cast<int> (std::lround (n * std::log2 (1.5)));
    // Steps one sharp is worth, being seven fifths up less four octaves: 1 on 12 divisions, 2 on
    // 31 and 0 on 7.
    const int l = 7 * g - 4 * n;
    // An arrow is cheap only where a sharp spans more than one step. Otherwise it costs more than
    // an accidental, which then wins.
    const double c = l > 1 ? 1.0 : 2.5;
    const int bigK = std::max (3, l / 2 + 1);

    EdoDegreeName best;
    double bestCost = 0.0;
    bool found = false;
    for (int i = 0; i < 7; ++i)
    {
        const int a = positiveMod (g * fifthsOfLetter[i], n);
        for (int j = -2; j <= 2; ++j)
        {
            // Where a sharp does not raise the pitch, only letters and arrows are used.
            if (l <= 0 && j != 0)
                continue;
            for (int k = -bigK; k <= bigK; ++k)
            {
                if (positiveMod (a + j * l + k - e, n) != 0)
                    continue;
                // The small terms settle ties: sharps before flats, then the lower letter index.
                // Degree 1 of 12 costs 1.2 as C sharp and 1.2101 as D flat, so the sharp is kept.
                const double cost = std::abs (k) * c + std::abs (j) * 1.2 + (j < 0 ? 0.01 : 0.0) + i * 0.0001;
                if (! found || cost < bestCost)
                {
                    best = { i, j, k };
                    bestCost = cost;
                    found = true;
                }
            }
        }
    }
    // Taking off accidental and arrows leaves the plain letter, which decides the octave. Pitch 61
    // on 12 divisions has shift 1, counts from 60 and reads "C#5". The tiny addend keeps a whole
    // octave from rounding down.
    const int shift = best.accidental * l + best.arrows;
    const int octave = static_cast<int> (std::floor (((static_cast<double> (d) - shift) * step + 60.0) / 12.0 + 0.000001));
    return formatEdoDegreeName (best) + juce::String (octave);
}

// ---- chords and keys ------------------------------------------------------------------------

const std::vector<ChordTableEntry>& getChordTable()
{
    // Intervals are semitones above the root, which is left out itself. Ninths stay at 14 here and
    // are folded to 2 when matched.
    static const std::vector<ChordTableEntry> table = {
        { "maj", { 4, 7 }, 10 },          { "min", { 3, 7 }, 10 },         { "dim", { 3, 6 }, 8 },
        { "aug", { 4, 8 }, 8 },           { "sus2", { 2, 7 }, 7 },         { "sus4", { 5, 7 }, 7 },
        { "maj7", { 4, 7, 11 }, 12 },     { "7", { 4, 7, 10 }, 12 },       { "min7", { 3, 7, 10 }, 12 },
        { "dim7", { 3, 6, 9 }, 11 },      { "m7b5", { 3, 6, 10 }, 11 },    { "minMaj7", { 3, 7, 11 }, 11 },
        { "aug7", { 4, 8, 10 }, 11 },     { "maj9", { 4, 7, 11, 14 }, 14 }, { "9", { 4, 7, 10, 14 }, 14 },
        { "min9", { 3, 7, 10, 14 }, 14 }, { "add9", { 4, 7, 14 }, 13 },    { "madd9", { 3, 7, 14 }, 13 },
        { "6", { 4, 7, 9 }, 11 },         { "min6", { 3, 7, 9 }, 11 },     { "5", { 7 }, 3 },
    };
    return table;
}

// Note 69 is the reference, so with 440 Hz pitch 57 reads "220 Hz" and pitch 40 "82.4 Hz".
juce::String formatPitchOrFrequencyText (const ScaleInfo& key, double p, bool inHz, double referenceA4Hz)
{
    if (inHz)
    {
        const double f = std::pow (2.0, (p - 69.0) / 12.0) * referenceA4Hz;
        const auto number = f < 100.0 ? juce::String (f, 1) : juce::String (static_cast<long long> (std::llround (f)));
        return number + " Hz";
    }
    const double n = std::floor (p + 0.5);
    const double cents = (p - n) * 100.0;
    auto text = noteNameInKey (key, juce::jlimit (0, 127, static_cast<int> (n)), 0);
    // Offsets under half a cent are dropped, so no "+0c" appears. A negative number brings its own
    // sign: 59.7 reads as note 60 with " -30c".
    if (std::abs (cents) >= 0.5)
    {
        const int rounded = static_cast<int> (std::floor (cents + 0.5));
        text << (cents > 0.0 ? " +" : " ") << juce::String (rounded) << "c";
    }
    return text;
}

// Expects pitch classes in 0..11. Each one is tried as root, and an entry matches when all its
// intervals are present, extra notes allowed. A single note returns its name but leaves the root
// at -1.
juce::String recogniseChord (const std::set<int>& s, int* rootOut)
{
    if (rootOut != nullptr)
        *rootOut = -1;
    if (s.empty())
        return {};
    if (s.size() == 1)
        return pitchClassName (*s.begin());

    int bestPriority = -1, bestFit = -1;
    juce::String text;
    for (const int h : s)
    {
        std::set<int> intervals;
        for (const int x : s)
            if (x != h)
                intervals.insert ((x - h + 12) % 12);
        for (const auto& entry : getChordTable())
        {
            int m = 0;
            for (const int iv : entry.intervals)
                if (intervals.count (iv % 12) != 0)
                    ++m;
            if (m != static_cast<int> (entry.intervals.size()))
                continue;
            const int fit = 4 * m - static_cast<int> (intervals.size());
            // Priority decides first, so C E G A reads as Amin7 (12) and not as C6 (11). On a full
            // tie the earlier root stays: C E G# is an augmented chord on each of its notes and is
            // named from C.
            if (entry.priority > bestPriority || (entry.priority == bestPriority && fit > bestFit))
            {
                bestPriority = entry.priority;
                bestFit = fit;
                text = pitchClassName (h) + entry.suffix;
                if (rootOut != nullptr)
                    *rootOut = h;
            }
        }
    }
    if (bestPriority >= 0)
        return text;

    juce::StringArray names;
    for (const int x : s)
        names.add (pitchClassName (x));
    return names.joinIntoString (" ");
}

// The fit is the percentage of the total weight that falls on the notes of a scale. No weight
// gives no candidates, which also avoids a division by zero.
std::vector<KeyCandidate> rankKeyCandidates (const std::array<int, 12>& w)
{
    int total = 0;
    for (const int v : w)
        total += v;
    if (total == 0)
        return {};

    static constexpr int modes[2][12] = { { 1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 0, 1 },
                                          { 1, 0, 1, 1, 0, 1, 0, 1, 1, 0, 1, 0 } };
    std::vector<KeyCandidate> all;
    for (int i = 0; i < 12; ++i)
    {
        for (int j = 0; j < 2; ++j)
        {
            int g = 0;
            for (int k = 0; k < 12; ++k)
                if (modes[j][k] != 0)
                    g += w[static_cast<size_t> ((i + k) % 12)];
            KeyCandidate c;
            c.root = i;
            c.mode = j;
            c.fit = static_cast<float> (g) / static_cast<float> (total) * 100.0f;
            c.name = pitchClassName (i) + (j == 0 ? " maj" : " min");
            all.push_back (c);
        }
    }

    // C major and A minor hold the same notes and so the same fit; the heavier root then goes
    // first, and major wins if even that is equal.
    const auto before = [&w] (const KeyCandidate& a, const KeyCandidate& b) {
        if (std::abs (a.fit - b.fit) > 0.01f)
            return a.fit > b.fit;
        if (w[static_cast<size_t> (a.root)] != w[static_cast<size_t> (b.root)])
            return w[static_cast<size_t> (a.root)] > w[static_cast<size_t> (b.root)];
        return a.mode == 0 && b.mode == 1;
    };
    // Insertion sort: stable and well defined even though "within 0.01" is not transitive.
    for (size_t i = 1; i < all.size(); ++i)
    {
        auto c = all[i];
        size_t j = i;
        while (j > 0 && before (c, all[j - 1]))
        {
            all[j] = all[j - 1];
            --j;
        }
        all[j] = c;
    }
    all.resize (std::min<size_t> (3, all.size()));
    return all;
}

// The first note is taken as the bass, so the caller has to pass the lowest one first.
juce::String buildChordReadout (const std::vector<int>& notes, const std::function<juce::String (int)>& nameOf)
{
    if (notes.empty())
        return {};
    std::set<int> s;
    for (const int n : notes)
        s.insert (positiveMod (n, 12));
    int root = -1;
    auto chord = recogniseChord (s, &root);
    const int lowest = positiveMod (notes.front(), 12);
    // Notes 64, 67 and 72 have root C but start on E, giving "Cmaj/E". Two-note chords get no
    // slash.
    if (root >= 0 && s.size() > 2 && lowest != root)
        chord += "/" + pitchClassName (lowest);

    juce::StringArray names;
    for (const int n : notes)
        names.add (nameOf (n));
    const auto list = names.joinIntoString (" ");
    if (notes.size() == 1)
        return "Note: " + list;
    if (root < 0)
        return "Notes: " + list;
    return "Chord: " + chord + "  |  Notes: " + list;
}

// The chord comes from notes sounding at x, the keys from notes begun before x. Ghosted notes
// count for neither.
juce::String buildPlaybackReadout (const std::vector<NoteData>& notes, double x)
{
    std::set<int> s;
    for (const auto& n : notes)
    {
        if (n.ghosted)
            continue;
        const double end = n.endOverride > 0.0 ? n.endOverride : n.start + n.len;
        // The end is exclusive, so of two notes meeting at x only the later one sounds.
        if (! (n.start <= x && x < end))
            continue;
        double curve = 0.0;
        // Notes of almost no length skip the curve, since the phase divides by the length.
        if (n.len >= 0.0001)
        {
            const double origin = n.curveOrigin >= 0.0 ? n.curveOrigin : n.start;
            curve = n.getPitchOffsetAtPhase (juce::jlimit (0.0, 1.0, (x - origin) / n.len));
        }
        s.insert (positiveMod (static_cast<int> (std::round (n.nn + curve)), 12));
    }
    const auto chord = recogniseChord (s, nullptr);

    std::array<int, 12> w {};
    for (const auto& n : notes)
    {
        if (n.ghosted || ! (n.start + n.len > 0.0) || ! (x > n.start))
            continue;
        if (n.PP.empty())
        {
            w[static_cast<size_t> (positiveMod (n.nn, 12))] += 1;
            continue;
        }
        // Each pitch point reached by x adds one, so a note with many points weighs more than a
        // plain note, which adds one in total.
        for (const auto& p : n.PP)
            if (n.start + n.len * p.t <= x)
                w[static_cast<size_t> (positiveMod (static_cast<int> (std::round (n.nn + p.p)), 12))] += 1;
    }

    juce::String text;
    if (chord.isNotEmpty())
        text = "Chord: " + chord;
    bool first = true;
    for (const auto& key : rankKeyCandidates (w))
    {
        if (key.fit < 20.0f)
            continue;
        if (first)
        {
            if (text.isNotEmpty())
                text << "  |  ";
            text << "Key: ";
            first = false;
        }
        else
        {
            text << "  ";
        }
        text << key.name << " " << juce::String (static_cast<int> (key.fit)) << "%";
    }
    return text;
}

// ---- roll members ---------------------------------------------------------------------------

juce::String PianoRollEditor::formatPitchOrFrequency (double p)
{
    return formatPitchOrFrequencyText (syncScaleSnapToProcessor(), p, showFrequency, referenceA4Hz);
}

juce::String PianoRollEditor::formatPitchLabel (double pitch) const
{
    return edoPitchLabel (pitch, edoDivisions);
}

// With root 60, a bass below gives root 60 and bass 48; otherwise the bass takes 60 and the chord
// moves up to 72. The bass is then snapped to the scale, and -1 means there is none.
void PianoRollEditor::splitChordBass (int root, int noteCount, int* rootOut, int* bassOut) const
{
    *rootOut = root;
    *bassOut = -1;
    if (! chordSelection.chordBassEnabled || noteCount <= 1)
        return;
    if (chordSelection.chordBassBelow)
    {
        *bassOut = snapNoteToScale (juce::jlimit (0, 127, root - 12));
    }
    else
    {
        *bassOut = snapNoteToScale (juce::jlimit (0, 127, root));
        *rootOut = root + 12;
    }
}

} // namespace tq
