// Expression colouring of notes: presets, stop colours, the driving value, the gradient laid over
// a note and the roll's colour of a note at a position.

#include "pianoroll/core/RollFixture.h"

#include "app/Theme.h"
#include "pianoroll/paint/notes/NoteGradients.h"

#include <cmath>
#include <functional>

namespace tq::test
{
namespace
{

const std::vector<GradientPreset>& presets()
{
    static const auto list = GradientPreset::builtIns();
    return list;
}

NoteGradientContext context()
{
    NoteGradientContext c;
    c.presets = &presets();
    return c;
}

juce::uint32 argb (juce::Colour c) { return c.getARGB(); }

TEST (NoteGradients, BuiltInPresetsInStoredOrder)
{
    const auto& p = presets();
    ASSERT_EQ (p.size(), 8u);
    EXPECT_EQ (p[0].name, juce::String::fromUTF8 ("Cool \xe2\x86\x92 Hot"));
    EXPECT_EQ (p[1].name, juce::String::fromUTF8 ("Ice \xe2\x86\x92 Fire"));
    EXPECT_EQ (p[7].name, "Thermal");
    EXPECT_EQ (p[6].stops.size(), 7u);
    EXPECT_EQ (p[1].stops[1].p, 0.35f);
    // Out-of-range indices give the first preset; an empty list the fallback.
    EXPECT_EQ (&gradientPresetAt (p, 9), &p[0]);
    EXPECT_EQ (&gradientPresetAt (p, -1), &p[0]);
    EXPECT_EQ (gradientPresetAt ({}, 0).name, "Fallback");
}

TEST (NoteGradients, StopColoursAtValues)
{
    const auto& cool = presets()[0].stops;
    struct Case { double v; juce::uint32 colour; };
    const Case cases[] = {
        { 0.0, 0xFF0066FF }, { -3.0, 0xFF0066FF }, { 0.5, 0xFF22C55E }, { 1.0, 0xFFEF4444 }, { 7.0, 0xFFEF4444 },
        { 0.125, argb (juce::Colour (0xFF0066FF).interpolatedWith (juce::Colour (0xFF00CCFF), 0.5f)) },
    };
    for (const auto& c : cases)
        EXPECT_EQ (argb (gradientStopsColourAt (cool, c.v)), c.colour) << c.v;
    EXPECT_EQ (argb (gradientStopsColourAt ({}, 0.3)), 0xFFFFFFFFu);
    EXPECT_EQ (argb (gradientStopsColourAt ({ GradientStop { 0.7f, static_cast<std::int32_t> (0xFF123456) } }, 0.1)), 0xFF123456u);
}

TEST (NoteGradients, NoteStopsAndPresetChoice)
{
    NoteData n;
    n.exprCol = 1;
    struct Case { int grad; bool ownSingle; double v; juce::uint32 colour; };
    const Case cases[] = {
        { 9, false, 1.0, 0xFFEF4444 },   // unknown index: "Cool -> Hot"
        { -1, false, 0.0, 0xFF0066FF },  // custom marker without stops: the same
        { 7, false, 1.0, 0xFFFFFFFF },   // "Thermal"
        { 2, true, 0.9, 0xFFABCDEF },    // a single own stop colours everything
    };
    for (const auto& c : cases)
    {
        n.exprGrad = c.grad;
        n.ExprGS.clear();
        if (c.ownSingle)
            n.ExprGS.push_back ({ 0.2f, static_cast<std::int32_t> (0xFFABCDEF) });
        EXPECT_EQ (argb (noteGradientColourAt (n, context(), c.v)), c.colour) << c.grad;
    }
}

TEST (NoteGradients, VelocityColouringIsFlat)
{
    NoteData n;
    n.exprCol = 1;
    for (const auto& [vel, colour] : { std::pair { 127, 0xFFEF4444u }, std::pair { 0, 0xFF0066FFu } })
    {
        n.vel = vel;
        const auto g = buildNoteGradient (n, context(), { 10.0f, 20.0f, 300.0f, 12.0f });
        EXPECT_FALSE (g.isRadial);
        for (const double p : { 0.0, 0.4, 1.0 })
            EXPECT_EQ (argb (g.getColourAtPosition (p)), colour);
    }
    n.exprCol = 2;  // release velocity
    n.relVel = 127;
    EXPECT_EQ (argb (buildNoteGradient (n, context(), { 0.0f, 0.0f, 50.0f, 10.0f }).getColourAtPosition (0.3)), 0xFFEF4444u);
}

TEST (NoteGradients, SampleCountsFollowTheWidth)
{
    struct Case { float w; int n; };
    const Case cases[] = { { 30.0f, 8 }, { 54.0f, 9 }, { 600.0f, 100 }, { 2000.0f, 128 }, { 0.0f, 8 }, { -5.0f, 8 } };
    NoteData n;
    n.exprCol = 4;  // pressure
    for (const auto& c : cases)
    {
        EXPECT_EQ (noteGradientSampleCount (c.w), c.n) << c.w;
        // Stops at 0, the n - 1 inner samples, and 1.
        EXPECT_EQ (buildNoteGradient (n, context(), { 0.0f, 0.0f, c.w, 10.0f }).getNumColours(), c.n + 1) << c.w;
    }
}

TEST (NoteGradients, PitchAndLaneValues)
{
    NoteData n;
    n.nn = 70;
    n.exprCol = 3;
    auto c = context();
    struct Case { bool global; double lo, hi; double value; };
    const Case cases[] = {
        { true, 60.0, 80.0, 0.5 },
        { true, 80.0, 60.0, 0.5 },   // entered backwards
        { true, 60.0, 60.0, 1.0 },   // widened to 60 .. 60.5
        { true, 75.0, 90.0, 0.0 },   // below the range
    };
    for (const auto& k : cases)
    {
        c.globalPitch = k.global;
        c.pitchMin = k.lo;
        c.pitchMax = k.hi;
        EXPECT_NEAR (noteExpressionValueAt (n, c, n.start), k.value, 1e-9) << k.lo << " " << k.hi;
    }

    // Relative mapping over notes all on one pitch: that pitch to pitch + 12, the low colour.
    c.globalPitch = false;
    const NoteList same (3, n);
    relativePitchRange (same, c.relativeLo, c.relativeHi);
    EXPECT_EQ (c.relativeLo, 70.0);
    EXPECT_EQ (c.relativeHi, 82.0);
    EXPECT_EQ (argb (noteGradientColourAt (n, c, noteExpressionValueAt (n, c, n.start))), 0xFF0066FFu);

    // A followed lane that is gone: the middle of the gradient.
    n.exprCol = 7;
    EXPECT_EQ (noteExpressionValueAt (n, c, 0.5), 0.5);
    const CCPointList lane { CCPoint { 0.0, 1.0 }, CCPoint { 4.0, 1.0 } };
    c.laneCurve = &lane;
    EXPECT_NEAR (noteExpressionValueAt (n, c, 0.5), 1.0, 1e-9);
}

class NoteColourAtTest : public RollTest
{
};

TEST_F (NoteColourAtTest, ThemeColourWithoutDesignAndGradientWithOne)
{
    NoteData plain;
    const auto first = roll->getNoteColourAt (plain, 0.0);
    EXPECT_EQ (first, roll->getNoteColourAt (plain, 0.7));
    EXPECT_EQ (first, roll->getDefaultNoteColour().interpolatedWith (juce::Colour (getTheme().getCurrentSkin().note), 0.5f));

    NoteData own;
    own.customCol = true;
    own.colA = 0xFF000000;
    own.colB = 0xFFFFFFFF;
    EXPECT_EQ (roll->getNoteColourAt (own, 0.3), juce::Colour (0xFF000000).interpolatedWith (juce::Colour (0xFFFFFFFF), 0.5f));

    NoteData rising;
    rising.exprCol = 4;
    rising.PressP = { CCPoint { 0.0, 0.0 }, CCPoint { 1.0, 1.0 } };
    EXPECT_EQ (roll->getNoteColourAt (rising, -2.0).getARGB(), 0xFF0066FFu);  // clamped to the start
    EXPECT_EQ (roll->getNoteColourAt (rising, 1.0).getARGB(), 0xFFEF4444u);

    // A lane id that no lane has.
    NoteData lane;
    lane.exprCol = 7;
    lane.exprCCLane = 4242;
    EXPECT_EQ (roll->getNoteColourAt (lane, 0.2).getARGB(), 0xFF22C55Eu);
}

// A pitch-gradient note with points and a rendered LFO segment, and its colour as built afresh.
NoteData designedNote()
{
    auto n = makeNote (60, 2.0, 2.0);
    n.exprCol = 3;
    n.PP = { PitchPoint { 0.0, 0.0 }, PitchPoint { 0.5, 3.0 }, PitchPoint { 1.0, -2.0 } };
    NoteLfo lfo;
    lfo.t0 = 0.6;
    lfo.t1 = 0.9;
    lfo.GP = { CCPoint { 0.6, 1.0 }, CCPoint { 0.9, 2.0 } };
    n.LFO.push_back (lfo);
    n.ExprLFO.push_back ({});
    n.ExprLFO.back().EAP = { CCPoint { 0.0, 0.9 }, CCPoint { 1.0, 0.1 } };
    n.PressP = { CCPoint { 0.0, 0.0 }, CCPoint { 1.0, 1.0 } };
    return n;
}

juce::Colour freshColourAt (PianoRollEditor& roll, const NoteData& n, double t)
{
    return buildNoteGradient (n, roll.makeNoteGradientContext (n), { 0.0f, 0.0f, 600.0f, 10.0f }).getColourAtPosition (t);
}

TEST_F (NoteColourAtTest, PointMarkerColoursAreBuiltOncePerNoteAcrossPaints)
{
    NoteList notes;
    for (int i = 0; i < 6; ++i)
    {
        auto n = designedNote();
        n.id = i + 1;
        n.start = 1.0 + 2.5 * i;
        n.nn = 58 + i;
        notes.push_back (n);
    }
    seq.setNotesKeepingIds (notes);
    roll->zoomX = 2.0f;
    roll->zoomY = 4.0f;
    roll->scrollRows = 50.0f;
    roll->noteSprites.enabled = false;
    roll->noteLayer.enabled = false;
    const auto first = paintNotes();
    const int built = roll->noteDraw.colourGradients.built;
    EXPECT_EQ (built, 6);  // the markers of each note read one gradient
    const auto again = paintNotes();
    EXPECT_EQ (roll->noteDraw.colourGradients.built, built);
    for (int y = 0; y < first.getHeight(); ++y)
        for (int x = 0; x < first.getWidth(); ++x)
            ASSERT_EQ (first.getPixelAt (x, y), again.getPixelAt (x, y)) << x << ", " << y;
}

TEST_F (NoteColourAtTest, ColourLookupFollowsEachInputOfItsColours)
{
    roll->refreshNoteCache();
    roll->exprPitchGlobal = true;
    roll->exprPitchMin = 50.0;
    roll->exprPitchMax = 70.0;
    struct Case
    {
        const char* what;
        std::function<void (NoteData&, PianoRollEditor&)> change;
        bool rebuilds;
    };
    const Case cases[] = {
        { "preset", [] (NoteData& n, PianoRollEditor&) { n.exprGrad = 4; }, true },
        { "own stops", [] (NoteData& n, PianoRollEditor&) { n.ExprGS = { { 0.0f, static_cast<std::int32_t> (0xFF102030) }, { 1.0f, static_cast<std::int32_t> (0xFFF0E0D0) } }; }, true },
        { "pitch", [] (NoteData& n, PianoRollEditor&) { n.nn += 3; }, true },
        { "point", [] (NoteData& n, PianoRollEditor&) { n.PP[1].p = -4.0; }, true },
        { "point handle", [] (NoteData& n, PianoRollEditor&) { n.PP[1].hiy = 2.0, n.PP[1].hix = -0.1; }, true },
        { "LFO curve", [] (NoteData& n, PianoRollEditor&) { n.LFO[0].GP[1].v = -6.0; }, true },
        { "LFO span", [] (NoteData& n, PianoRollEditor&) { n.LFO[0].t1 = 0.7; }, true },
        { "curve origin", [] (NoteData& n, PianoRollEditor&) { n.curveOrigin = n.start - 0.5; }, true },
        { "source", [] (NoteData& n, PianoRollEditor&) { n.exprCol = 4; }, true },
        { "pressure", [] (NoteData& n, PianoRollEditor&) { n.exprCol = 4, n.PressP[1].v = 0.3; }, true },
        { "pressure LFO", [] (NoteData& n, PianoRollEditor&) { n.exprCol = 4, n.ExprLFO[0].EAP[0].v = 0.2; }, true },
        { "global range", [] (NoteData&, PianoRollEditor& r) { r.exprPitchMax = 90.0; }, true },
        { "relative range", [] (NoteData&, PianoRollEditor& r) { r.exprPitchGlobal = false; }, true },
        { "zoom", [] (NoteData&, PianoRollEditor& r) { r.zoomX = 3.0f, r.zoomY = 5.0f; }, false },
        { "scroll", [] (NoteData&, PianoRollEditor& r) { r.scrollRows = 20.0f, r.viewStartBeat = 4.0f; }, false },
        { "selection", [] (NoteData& n, PianoRollEditor& r) { r.selectedNoteIds.insert (n.id); }, false },
    };
    for (const auto& c : cases)
    {
        auto n = designedNote();
        n.id = 7;
        roll->exprPitchGlobal = true;
        roll->exprPitchMax = 70.0;
        roll->getNoteColourAt (n, 0.5);
        const int built = roll->noteDraw.colourGradients.built;
        for (const double t : { 0.0, 0.3, 1.0 })  // positions along the note read the same gradient
            EXPECT_EQ (roll->getNoteColourAt (n, t), freshColourAt (*roll, n, t)) << c.what;
        ASSERT_EQ (roll->noteDraw.colourGradients.built, built) << c.what;

        // Inside and outside the LFO segment.
        const std::pair before { roll->getNoteColourAt (n, 0.3), roll->getNoteColourAt (n, 0.75) };
        c.change (n, *roll);
        const std::pair after { roll->getNoteColourAt (n, 0.3), roll->getNoteColourAt (n, 0.75) };
        EXPECT_EQ (roll->noteDraw.colourGradients.built, built + (c.rebuilds ? 1 : 0)) << c.what;
        EXPECT_EQ (after.first, freshColourAt (*roll, n, 0.3)) << c.what;
        EXPECT_EQ (after.second, freshColourAt (*roll, n, 0.75)) << c.what;
        if (c.rebuilds)
        {
            EXPECT_NE (after, before) << c.what;  // each case changes a colour there
        }
    }
}

} // namespace
} // namespace tq::test
