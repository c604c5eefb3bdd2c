/*
 * Feeds settings to equationToNotes and checks the notes or the refusal message that comes back.
 * Small helpers build the settings: fixedScale ties one y unit to one semitone around pitch 60,
 * and beatsCurve and notesOf add beats mode or notes mode on top. Tests then change a few fields
 * and compare starts, lengths, note numbers and glide points. Fields a test leaves alone keep the
 * defaults of EquationGen::Settings, and several expected numbers rest on those. The last tests
 * run the built-in examples through the same path.
 */
#include "tools/equation/EquationNotes.h"

#include "tools/equation/EquationProgram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace tq
{
namespace
{

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kSampleBeats = 1.0 / 48.0;  // glide sampling step

// One y unit is one semitone around 60; the window reaches `clip` semitones each way.
EquationGen::Settings fixedScale(const char* text, double clip = 40.0)
{
    // With span fitting off, pitch does not depend on the range of values: a y of 0.4 is always
    // pitch 60.4, so tests can state pitches directly.
    EquationGen::Settings s;
    s.text = text;
    s.spanFit = false;
    s.semitonesPerY = 1.0;
    s.centrePitch = 60.0;
    s.clipPastSpan = clip;
    return s;
}

// x counts beats from 0.
EquationGen::Settings beatsCurve(const char* text, double length)
{
    EquationGen::Settings s = fixedScale(text);
    s.beatsOctaves = true;
    // Both ends are equal on purpose. Outside beats mode this range is refused as empty; in beats
    // mode x comes from the beat position instead.
    s.xFrom = s.xTo = 0.0;
    s.lengthBeats = length;
    return s;
}

EquationGen::Settings notesOf(const char* text, double length, double step)
{
    EquationGen::Settings s = fixedScale(text);
    s.notesMode = true;
    s.lengthBeats = length;
    s.stepBeats = step;
    return s;
}

TEST(EquationNotes, RefusalsGiveTheirMessageAndNoNotes)
{
    struct Case
    {
        const char* name;
        EquationGen::Settings settings;
        const char* message;
    };
    // Starts from settings that would give notes and applies the row's change, so the message can
    // be traced to that change.
    auto with = [](auto change) {
        EquationGen::Settings s = fixedScale("x");
        change(s);
        return s;
    };
    // A NaN length is reported as empty, like zero or a negative one, while an infinite length is
    // "not a number". The over-long text is 1 + 4000 = 4001 bytes. A constant 100 asks for pitch
    // 160, above the window's top of 60 + 40 = 100. The last row would need 4096 * 64 = 262,144
    // notes.
    const Case cases[] = {
        { "empty text", with([](auto& s) { s.text = ""; }), "type an equation, for example y = sin(x)" },
        { "over-long text", with([](auto& s) { s.text = "x" + std::string(4000, ' '); }),
          "the equation is too long (4000 characters at most)" },
        { "compile error", with([](auto& s) { s.text = "y = q"; }), "unknown name 'q'" },
        { "zero length", with([](auto& s) { s.lengthBeats = 0.0; }), "empty range" },
        { "negative length", with([](auto& s) { s.lengthBeats = -2.0; }), "empty range" },
        { "no-value length", with([](auto& s) { s.lengthBeats = kNaN; }), "empty range" },
        { "flat x range", with([](auto& s) { s.xFrom = s.xTo = 1.0; }), "empty range" },
        { "no-value start", with([](auto& s) { s.startBeat = kNaN; }), "range is not a number" },
        { "infinite x", with([](auto& s) { s.xFrom = -kInf; }), "range is not a number" },
        { "infinite length", with([](auto& s) { s.lengthBeats = kInf; }), "range is not a number" },
        { "x to NaN", with([](auto& s) { s.xTo = kNaN; }), "range is not a number" },
        { "too long", with([](auto& s) { s.lengthBeats = 4096.5; }), "too long (4096 beats at most)" },
        { "no value", with([](auto& s) { s.text = "sqrt(-1)"; }), "the expression has no value anywhere in this x range" },
        { "domain never holds", with([](auto& s) { s.text = "y = x\ndefined for x > 100"; }),
          "the expression has no value anywhere in this x range" },
        { "outside the window", with([](auto& s) { s.text = "100"; }),
          "no notes: the curve is outside the window everywhere" },
        { "outside in notes mode", with([](auto& s) { s.text = "-100"; s.notesMode = true; }),
          "no notes: the curve is outside the window everywhere" },
        { "too many short notes", with([](auto& s) { s.text = "0"; s.notesMode = true; s.lengthBeats = 4096.0; s.stepBeats = 1.0 / 64.0; }),
          "too many notes (4096 at most) - use a longer step" },
    };
    for (const auto& c : cases)
    {
        const EquationNotes r = equationToNotes(c.settings, {});
        EXPECT_EQ(r.message, c.message) << c.name;
        EXPECT_TRUE(r.notes.empty()) << c.name;
    }
}

TEST(EquationNotes, BeatsModeAcceptsAFlatXRangeAndTheLongestLength)
{
    // The ramp falls back every two beats, so 4096 beats give 4096 / 2 = 2048 notes. That needs
    // the default break threshold to lie below a drop of about two semitones. 4096 itself is
    // accepted; 4096.5 is refused above.
    const EquationNotes r = equationToNotes(beatsCurve("x mod 2", 4096.0), {});
    EXPECT_EQ(r.message, "");
    EXPECT_EQ(r.notes.size(), 2048u);  // one glide a two-beat ramp
}

TEST(EquationNotes, NotesModeMakesOneNotePerStep)
{
    struct Case
    {
        double length, step, start;
        std::size_t count;
        double noteLength;
    };
    // Steps below 1/64 beat, and NaN, become 1/64, hence 64 notes in one beat. With step 0.3 the
    // notes start at 0, 0.3, 0.6 and 0.9, and the last keeps just 0.1. A step longer than the
    // range, even an infinite one, gives a single note as long as the range.
    const Case cases[] = {
        { 4.0, 0.25, 0.0, 16, 0.25 },
        { 4.0, 0.25, 8.0, 16, 0.25 },
        { 1.0, 0.01, 0.0, 64, 1.0 / 64.0 },  // raised to 1/64
        { 1.0, kNaN, 0.0, 64, 1.0 / 64.0 },
        { 1.0, 0.3, 0.0, 4, 0.3 },            // the last note is cut at the end of the range
        { 0.25, 1.0, 0.0, 1, 0.25 },          // one step: the sample on the end makes no note
        { 0.25, kInf, 0.0, 1, 0.25 },
    };
    for (const auto& c : cases)
    {
        EquationGen::Settings s = notesOf("x", c.length, c.step);
        s.startBeat = c.start;
        s.velocity = 77;
        const EquationNotes r = equationToNotes(s, {});
        ASSERT_EQ(r.message, "") << c.length << " / " << c.step;
        ASSERT_EQ(r.notes.size(), c.count) << c.length << " / " << c.step;
        // Measured from the notes, since the step asked for may have been raised. With a single
        // note there is no gap to measure, so its expected length stands in.
        const double step = r.notes.size() > 1 ? r.notes[1].start - r.notes[0].start : c.noteLength;
        for (std::size_t i = 0; i < r.notes.size(); ++i)
        {
            const NoteData& n = r.notes[i];
            EXPECT_NEAR(n.start, c.start + i * step, 1e-9);
            const double expectedLength = std::min(step, c.start + c.length - n.start);
            EXPECT_NEAR(n.len, expectedLength, 1e-9);
            EXPECT_EQ(n.vel, 77);
            // Notes mode writes plain notes without glide points.
            EXPECT_TRUE(n.PP.empty());
        }
        EXPECT_NEAR(r.notes[0].len, c.noteLength, 1e-9);
    }
}

TEST(EquationNotes, PitchesSplitIntoNoteNumberAndOffset)
{
    struct Case
    {
        const char* text;
        int snapMode;
        int nn;
        double mp;
    };
    // nn is the nearest whole pitch and mp the remainder. Halves round up, so 60.5 becomes 61 with
    // -0.5 and 59.5 becomes 60 with -0.5. Mode 1 rounds to a whole semitone; mode 2 takes the
    // pitch that the supplied function returns.
    const Case cases[] = {
        { "0.4", 0, 60, 0.4 },   { "0.4", 1, 60, 0.0 },  { "0.5", 0, 61, -0.5 }, { "-0.5", 0, 60, -0.5 },
        { "0.6", 1, 61, 0.0 },   { "0.4", 2, 62, 0.0 },  { "-1.2", 0, 59, -0.2 },
    };
    for (const auto& c : cases)
    {
        EquationGen::Settings s = notesOf(c.text, 1.0, 0.5);
        s.snapMode = c.snapMode;
        // The function returns 62 for any pitch, so a row in mode 0 or 1 that called it by mistake
        // would show up.
        const EquationNotes r = equationToNotes(s, [](double) { return 62.0; });
        ASSERT_EQ(r.notes.size(), 2u) << c.text;
        EXPECT_EQ(r.notes[0].nn, c.nn) << c.text << " snap " << c.snapMode;
        EXPECT_NEAR(r.notes[0].mp, c.mp, 1e-9) << c.text << " snap " << c.snapMode;
    }

    // Snap mode 2 without a function, or with one that gives no number, keeps the pitch.
    EquationGen::Settings s = notesOf("0.4", 1.0, 0.5);
    s.snapMode = 2;
    EXPECT_NEAR(equationToNotes(s, {}).notes[0].mp, 0.4, 1e-9);
    EXPECT_NEAR(equationToNotes(s, [](double) { return kNaN; }).notes[0].mp, 0.4, 1e-9);
}

TEST(EquationNotes, SpanFitMapsThePercentilesOntoTheSpan)
{
    // 100 samples of a line from -1: the 5th and 95th percentiles are samples 4 and 94.
    EquationGen::Settings s;
    s.text = "x";
    s.notesMode = true;
    s.lengthBeats = 100.0;
    s.stepBeats = 1.0;
    s.xFrom = -1.0;
    s.xTo = 1.0;
    s.spanFit = true;
    s.pitchSpan = 12.0;
    s.centrePitch = 60.0;
    s.clipPastSpan = 0.0;
    // Sample i is -1 + 0.02 i, so samples 4 and 94 are -0.92 and 0.88. They land 6 semitones
    // either side of 60, at 54 and 66. With no clip margin the window is exactly 54 to 66, which
    // drops the samples beyond them.
    const EquationNotes r = equationToNotes(s, {});
    EXPECT_NEAR(r.valueLow, -1.0 + 4 * 0.02, 1e-12);
    EXPECT_NEAR(r.valueHigh, -1.0 + 94 * 0.02, 1e-12);
    ASSERT_EQ(r.notes.size(), 91u);  // samples 4 to 94; the window's bounds are inside
    EXPECT_NEAR(r.notes.front().start, 4.0, 1e-9);
    EXPECT_NEAR(r.notes.front().nn + r.notes.front().mp, 54.0, 1e-9);
    EXPECT_NEAR(r.notes.back().nn + r.notes.back().mp, 66.0, 1e-9);

    // A constant lands on the centre.
    s.text = "y = 2";
    s.centrePitch = 64.0;
    // Low and high are equal here, so there is no range to scale by; the value goes to the centre
    // pitch and all 100 samples stay inside the window.
    const EquationNotes flat = equationToNotes(s, {});
    ASSERT_EQ(flat.notes.size(), 100u);
    EXPECT_TRUE(std::all_of(flat.notes.begin(), flat.notes.end(), [](const NoteData& n) { return n.nn == 64 && n.mp == 0.0; }));

    // Mostly flat with a spike: the percentiles coincide, so the full range is used.
    s.text = "{ 5 if x > 0.97, 0 }";
    // Sample 99, at x = 0.98, is the one sample above 0.97. One value in 100 lies beyond the 95th
    // percentile, so both percentiles are 0 and the range widens to 0..5.
    const EquationNotes spike = equationToNotes(s, {});
    EXPECT_EQ(spike.valueLow, 0.0);
    EXPECT_EQ(spike.valueHigh, 5.0);
}

TEST(EquationNotes, GlidesBreakAtJumpsAndBridgeSteepStretches)
{
    struct Case
    {
        const char* name;
        const char* text;
        double xFrom, xTo, breakAt;
        std::size_t notes;
    };
    const double pi = 3.141592653589793;
    // A jump must exceed the threshold: stairs of height 1 break at 0.5 but not at 1.0, and a
    // threshold of 0 turns breaking off. tan has four poles between -2 pi and 2 pi, hence five
    // pieces. The tanh curve climbs up to 480 semitones per x, which over the default 16 beats is
    // 60 a beat or 1.25 a sample, above the threshold. It stays one note because the curve is
    // continuous. Stretches without a value split notes as well.
    const Case cases[] = {
        { "stairs", "floor(x)", -4.0, 4.0, 0.5, 8 },
        { "no break", "floor(x)", -4.0, 4.0, 0.0, 1 },
        { "stairs below the threshold", "floor(x)", -4.0, 4.0, 1.0, 1 },
        { "line", "x", -4.0, 4.0, 1.0, 1 },
        { "poles", "tan(x)", -2.0 * pi, 2.0 * pi, 1.0, 5 },
        { "steep but continuous", "24 tanh(20 x)", -1.0, 1.0, 1.0, 1 },
        { "holes", "x if frac(x) < 0.5", 0.0, 4.0, 1.0, 4 },
    };
    for (const auto& c : cases)
    {
        EquationGen::Settings s = fixedScale(c.text);
        s.xFrom = c.xFrom;
        s.xTo = c.xTo;
        s.breakAtJumps = c.breakAt;
        const EquationNotes r = equationToNotes(s, {});
        EXPECT_EQ(r.message, "") << c.name;
        EXPECT_EQ(r.notes.size(), c.notes) << c.name;
    }
}

TEST(EquationNotes, GlideNotesFollowTheCurve)
{
    // The stairs of floor(x) over 16 beats: two beats each, at their own note numbers.
    EquationGen::Settings s = fixedScale("floor(x)");
    // The length is left at its default of 16 beats, so 8 units of x give two beats per stair.
    s.xFrom = -4.0;
    s.xTo = 4.0;
    s.breakAtJumps = 0.5;
    const EquationNotes stairs = equationToNotes(s, {});
    // floor(x) reaches 4 at the very end of the range, but that lone sample does not become a
    // ninth note.
    ASSERT_EQ(stairs.notes.size(), 8u);
    for (int i = 0; i < 8; ++i)
    {
        const NoteData& n = stairs.notes[static_cast<std::size_t>(i)];
        EXPECT_EQ(n.nn, 56 + i);
        // A break is placed to within one sampling step, so starts and lengths get that much
        // slack. Lengths may fall short of two beats but not exceed them.
        EXPECT_NEAR(n.start, 2.0 * i, kSampleBeats + 1e-9);
        EXPECT_NEAR(n.len, 2.0 - kSampleBeats, kSampleBeats + 1e-9);
        // A flat stretch needs just its two end points, both at offset 0 from the note number.
        ASSERT_EQ(n.PP.size(), 2u);
        EXPECT_EQ(n.PP[0].p, 0.0);
    }

    // A straight line keeps only its ends, as offsets from the median pitch.
    s.text = "x";
    const EquationNotes line = equationToNotes(s, {});
    ASSERT_EQ(line.notes.size(), 1u);
    const NoteData& n = line.notes[0];
    EXPECT_EQ(n.nn, 60);
    EXPECT_NEAR(n.start, 0.0, 1e-12);
    EXPECT_NEAR(n.len, 16.0, 1e-9);
    // Point times run from 0 to 1 across the note, and p is in semitones from nn. The line covers
    // pitches 56 to 64, so its median is 60 and the ends sit at -4 and +4.
    ASSERT_EQ(n.PP.size(), 2u);
    EXPECT_NEAR(n.PP[0].t, 0.0, 1e-12);
    EXPECT_NEAR(n.PP[0].p, -4.0, 1e-9);
    EXPECT_NEAR(n.PP[1].t, 1.0, 1e-12);
    EXPECT_NEAR(n.PP[1].p, 4.0, 1e-9);
    EXPECT_EQ(n.PP[1].org, 0);
    EXPECT_FALSE(n.PP[1].hasHandles());

    // Snapped glides keep whole semitones.
    s.snapMode = 1;
    const EquationNotes snapped = equationToNotes(s, {});
    // The threshold is still 0.5 and snapped pitches move by whole semitones, yet the line stays
    // one note: jumps are judged on the curve before snapping.
    ASSERT_EQ(snapped.notes.size(), 1u);
    EXPECT_GT(snapped.notes[0].PP.size(), 2u);
    for (const auto& q : snapped.notes[0].PP)
        EXPECT_EQ(q.p, std::round(q.p));
    // The settings are reused below, where a snapped curve would no longer test the steep stretch
    // itself.
    s.snapMode = 0;

    // A steep stretch gains bisection points between the samples.
    s.text = "24 tanh(20 x)";
    s.xFrom = -1.0;
    s.xTo = 1.0;
    s.breakAtJumps = 1.0;
    const EquationNotes steep = equationToNotes(s, {});
    ASSERT_EQ(steep.notes.size(), 1u);
    const auto& points = steep.notes[0].PP;
    const bool offGrid = std::any_of(points.begin(), points.end(), [&](const PitchPoint& q) {
        // Turns a point's fraction of the note into a count of sampling steps, 48 to the beat. A
        // whole number lies on the sampling grid; anything else was inserted between two samples.
        const double samples = q.t * steep.notes[0].len * 48.0;
        return std::abs(samples - std::round(samples)) > 1e-6;
    });
    EXPECT_TRUE(offGrid);
    // Inserted points must keep times strictly increasing, with no two points at the same moment.
    for (std::size_t k = 1; k < points.size(); ++k)
        EXPECT_GT(points[k].t, points[k - 1].t);
}

TEST(EquationNotes, TheWindowCutsTheCurve)
{
    EquationGen::Settings s = fixedScale("x", 5.0);  // window 55..65
    s.xFrom = -10.0;
    s.xTo = 10.0;
    s.lengthBeats = 20.0;
    // x rises one semitone per beat from -10, so the curve enters the window at x = -5, beat 5,
    // and leaves at x = 5, beat 15.
    const EquationNotes r = equationToNotes(s, {});
    ASSERT_EQ(r.notes.size(), 1u);
    EXPECT_NEAR(r.notes[0].start, 5.0, kSampleBeats + 1e-9);
    EXPECT_NEAR(r.notes[0].len, 10.0, kSampleBeats + 1e-9);

    // Pitches outside 0..127 are refused whatever the window.
    s = fixedScale("x", 1000.0);
    s.xFrom = -100.0;
    s.xTo = 100.0;
    s.lengthBeats = 200.0;
    // The window would allow far more, but pitch 0 is x = -60 at beat 40 and pitch 127 is x = 67
    // at beat 167, leaving 127 beats.
    const EquationNotes wide = equationToNotes(s, {});
    ASSERT_EQ(wide.notes.size(), 1u);
    EXPECT_NEAR(wide.notes[0].start, 40.0, kSampleBeats + 1e-9);
    EXPECT_NEAR(wide.notes[0].len, 127.0, kSampleBeats + 1e-9);
}

TEST(EquationNotes, GlideNoteLimit)
{
    // Two pieces a beat: x in [k/2, k/2 + 1/4).
    EquationGen::Settings s = beatsCurve("0 if frac(2x) < 0.5", 2048.0);
    const EquationNotes exact = equationToNotes(s, {});
    EXPECT_EQ(exact.message, "");
    EXPECT_EQ(exact.notes.size(), 4096u);

    // Half a beat more adds one piece, making 4097. The whole result is then refused; it is not
    // cut down to the first 4096 notes.
    s.lengthBeats = 2048.5;
    const EquationNotes over = equationToNotes(s, {});
    EXPECT_EQ(over.message, "too many notes (4096 at most) - try a smaller x range");
    EXPECT_TRUE(over.notes.empty());
}

// Settings as the Equation dialog applies an example.
EquationGen::Settings exampleSettings(const EquationExample& e)
{
    EquationGen::Settings s;
    applyEquationExample(s, e, false);
    return s;
}

TEST(EquationNotes, EveryExampleCompilesAndGivesNotes)
{
    const auto& examples = getEquationExamples();
    // Count, first and last name are pinned so that a change to the list is noticed here. Order
    // matters too, as a later test picks an example by its index.
    ASSERT_EQ(examples.size(), 14u);
    EXPECT_EQ(examples.front().name, "Sine");
    EXPECT_EQ(examples.back().name, "Phonk Melody");
    // Compares addresses: both calls must return the same list, not a fresh copy, so references
    // and iterators taken from one call suit the next.
    EXPECT_EQ(&examples, &getEquationExamples());
    for (const auto& e : examples)
    {
        // Compiled separately first, so a faulty example shows its compile error apart from any
        // problem in making notes.
        const EquationProgram p = compileEquation(e.text);
        EXPECT_EQ(p.error, "") << e.name;
        const EquationNotes r = equationToNotes(exampleSettings(e), {});
        EXPECT_EQ(r.message, "") << e.name;
        EXPECT_FALSE(r.notes.empty()) << e.name;
    }
}

TEST(EquationNotes, ExamplesReadAsWritten)
{
    struct Case
    {
        const char* name;
        double x;
        double expected;
    };
    // Expected values are written as formulas to show which part of the example is active. "808
    // Kicks" at 0 is 4.4 * exp(0) - 2.3 = 2.1, and by 3.5 the first term has decayed by exp(-5.5).
    const Case cases[] = {
        { "808 Kicks", 0.0, 4.4 - 2.3 },
        { "808 Kicks", 3.5, 4.4 * std::exp(-5.5) - 2.3 },
        { "Jersey Club", 3.0, 4.6 * std::exp(-3.0) - 2.3 },
        { "Hardtekk", 3.25, 4.6 * std::exp(-6.0) - 2.3 },
        { "Hardtekk", 0.75, -1.3 },
        { "Phonk Melody", 2.0, 1.0 },
        { "Phonk Melody", 2.5, 10.0 / 12.0 },
        { "Trance Arp", 0.25, 0.5 + 7.0 / 12.0 },
        { "Acid Line", 0.55, -1.0 + 1.0 / 4.0 },
    };
    for (const auto& c : cases)
    {
        const auto& examples = getEquationExamples();
        const auto it = std::find_if(examples.begin(), examples.end(), [&](const EquationExample& e) { return e.name == c.name; });
        // Must stop the test when a name is missing, because the lines below dereference the
        // iterator.
        ASSERT_NE(it, examples.end()) << c.name;
        EquationProgram p = compileEquation(it->text);
        ASSERT_EQ(p.error, "") << c.name;
        // x comes first, then the four sliders. a and b are the example's own values, without
        // which the expected numbers would not hold; c and d are set to 1.
        const EquationVars vars { c.x, it->a, it->b, 1.0, 1.0 };
        p.visitCount = 0;
        EXPECT_NEAR(p.evaluateNode(p.mainRoot, vars, nullptr, 0), c.expected, 1e-12) << c.name << " at " << c.x;
    }
    // The arp is silent in the last 30% of every quarter beat.
    const auto& arp = getEquationExamples()[11];
    EquationProgram p = compileEquation(arp.text);
    ASSERT_GE(p.conditionRoot, 0);
    // x = 0.2 is 0.2 / 0.25 = 80% through the first quarter beat, past the 70% where the arp
    // stops, so the condition gives 0.
    EXPECT_EQ(p.evaluateNode(p.conditionRoot, { 0.2, 1, 1, 1, 1 }, nullptr, 0), 0.0);
}

}  // namespace
}  // namespace tq
