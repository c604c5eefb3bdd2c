// A note's design taken as the default design, and the roll's kept gradients giving what a
// fresh build gives.

#include "pianoroll/core/RollFixture.h"

#include "ui/RollColours.h"

namespace tq::test
{

// Loads a note with a design of its own and then a plain one into the brush, then applies the
// brush to the plain note and reads the result from the cache.
TEST_F (RollTest, LoadDesignOfNoteFillsTheDefaultDesign)
{
    NoteData own;
    own.customCol = true;
    own.colA = 0xff112233;
    // Differs from the first colour, which makes the loaded design a two colour one.
    own.colB = 0xff445566;
    own.lineW = 0.5f;
    own.ptColSet = true;
    own.ptCol = 0xff00ff00;
    own.exprCol = 7;
    own.exprGrad = -1;
    // Stops are stored as signed 32 bit values, so colours with the top bit set need the cast.
    own.ExprGS = { { 0.0f, static_cast<std::int32_t> (0xff000000) }, { 1.0f, static_cast<std::int32_t> (0xffffffff) } };
    own.exprCCLane = 3;
    const int ownId = add (own);
    const int plainId = add (NoteData {});

    roll->loadDesignOfNote (9999);
    EXPECT_FALSE (roll->brushDesign.designOn) << "no such note: nothing changes";

    roll->loadDesignOfNote (ownId);
    // This is a reference to the roll's own brush, so the checks after the second load see the new
    // values without fetching it again.
    const auto& d = roll->brushDesign;
    EXPECT_TRUE (d.designOn);
    EXPECT_EQ (d.colourA, 0xff112233u);
    EXPECT_EQ (d.colourB, 0xff445566u);
    EXPECT_TRUE (d.twoColour);
    EXPECT_EQ (d.lineWidth, 0.5f);
    EXPECT_TRUE (d.pointColourSet);
    EXPECT_EQ (d.pointColour, 0xff00ff00u);
    EXPECT_EQ (d.exprColour, 7);
    EXPECT_EQ (d.exprGradient, -1);
    EXPECT_EQ (d.gradientStops.size(), 2u);
    EXPECT_EQ (d.exprCCLane, 3);

    // A note without own colours gives the current skin's note colour and a darker shade of it.
    // Nothing of the former load may remain, hence the checks for no expression colour and no
    // stops.
    roll->loadDesignOfNote (plainId);
    const juce::Colour base (getTheme().getCurrentSkin().note);
    EXPECT_EQ (d.colourA, base.getARGB());
    EXPECT_EQ (d.colourB, darkenBy (base, 0.8695652f).getARGB());
    EXPECT_TRUE (d.twoColour);
    EXPECT_EQ (d.exprColour, 0);
    EXPECT_TRUE (d.gradientStops.empty());

    // Placing a note applies it: the stops mark the preset index as the note's own.
    roll->loadDesignOfNote (ownId);
    roll->applyBrushDesignToNote (plainId);
    // The cache is refreshed before the lookup, because findCachedNote reads the cached notes.
    roll->refreshNoteCache();
    const auto* placed = roll->findCachedNote (plainId);
    ASSERT_NE (placed, nullptr);
    EXPECT_TRUE (placed->desDef);
    EXPECT_EQ (placed->colA, 0xff112233u);
    EXPECT_EQ (placed->exprGrad, -1);
    EXPECT_EQ (placed->exprCCLane, 3);

    // A design on a preset without stops of its own keeps the preset.
    roll->brushDesign.gradientStops.clear();
    roll->brushDesign.exprGradient = 3;
    roll->applyBrushDesignToNote (plainId);
    roll->refreshNoteCache();
    EXPECT_EQ (roll->findCachedNote (plainId)->exprGrad, 3);
    // The note held two stops and index -1 from the former apply; now it has preset 3 and no
    // stops, so applying replaces the old stops.
    EXPECT_TRUE (roll->findCachedNote (plainId)->ExprGS.empty());
}

// Compares the gradients the roll keeps with ones built anew, first for a moved box and then after
// another note has changed the pitch range.
TEST_F (RollTest, KeptGradientsEqualFreshOnesAndFollowTheNotes)
{
    NoteData rising;
    rising.nn = 60;
    rising.exprCol = 3;  // relative pitch
    rising.PP = { PitchPoint { 0.0, 0.0 }, PitchPoint { 1.0, 7.0 } };
    const int id = add (rising);
    add (NoteData {});
    const auto* note = roll->findCachedNote (id);
    ASSERT_NE (note, nullptr);

    // Takes only the colours, since the end points differ when the box moves.
    const auto colours = [] (const juce::ColourGradient& g)
    {
        std::vector<juce::uint32> c;
        for (int i = 0; i < g.getNumColours(); ++i)
            c.push_back (g.getColour (i).getARGB());
        return c;
    };
    // Builds through the free function with a context made for this call, which gives the value
    // the roll's kept gradient has to match.
    const auto fresh = [&] (const NoteData& n, juce::Rectangle<float> area)
    { return buildNoteGradient (n, roll->makeNoteGradientContext (n), area); };

    const auto first = roll->buildNoteGradient (*note, { 10.0f, 5.0f, 300.0f, 12.0f });
    const auto moved = roll->buildNoteGradient (*note, { 90.0f, 40.0f, 300.0f, 12.0f });
    EXPECT_EQ (colours (first), colours (fresh (*note, { 10.0f, 5.0f, 300.0f, 12.0f })));
    EXPECT_EQ (colours (moved), colours (first));
    // Only the end points follow the box: x runs from 90 to 90 + 300 = 390, and y is the middle,
    // 40 + 12 / 2 = 46.
    EXPECT_EQ (moved.point1, juce::Point<float> (90.0f, 46.0f));
    EXPECT_EQ (moved.point2, juce::Point<float> (390.0f, 46.0f));
    EXPECT_EQ (roll->buildNoteGradient (*note, { 0.0f, 0.0f, 30.0f, 10.0f }).getNumColours(), 9);

    // A note far above widens the range: the same note takes other colours.
    add ([] { NoteData n; n.nn = 100; return n; }());
    // Looked up again, because adding a note can leave the earlier pointer into the cache
    // outdated.
    note = roll->findCachedNote (id);
    const auto wider = roll->buildNoteGradient (*note, { 10.0f, 5.0f, 300.0f, 12.0f });
    // The box is the same as for the first gradient, so only the range can change the colours.
    // This check shows that the old gradient was not reused, the next that the new one is right.
    EXPECT_NE (colours (wider), colours (first));
    EXPECT_EQ (colours (wider), colours (fresh (*note, { 10.0f, 5.0f, 300.0f, 12.0f })));
}

} // namespace tq::test
