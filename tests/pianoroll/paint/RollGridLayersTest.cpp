// The grid's EDO bands, scale wash, interval highlight, subdivision, dotted and groove lines,
// and the grid division labels.

#include "RollGridPaintFixture.h"

#include "app/Theme.h"
#include "ui/RollColours.h"
#include "pianoroll/paint/RollGridLayers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace tq::test
{
namespace
{

// Checks the grid layers in two ways: the pure rule functions for subdivision levels and labels
// are called with fixed numbers, while the paint tests render the grid into an image and read
// single pixels. A paint test usually paints once as a baseline, changes one setting and paints
// again, so a differing pixel can be put down to that setting. This function measures the
// difference as the sum of the four absolute channel differences, from 0 for equal colours to
// 1020. Small limits of 3 or 4 allow for rounding in blends, and larger ones ask for a visible
// line or tint.
int colourDistance (juce::Colour a, juce::Colour b)
{
    return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue())
           + std::abs (a.getAlpha() - b.getAlpha());
}

// One zoom and division setting with the line counts per beat it must give, coarsest first. The
// order matters because the vectors are compared element by element.
struct LevelCase
{
    bool triplet;
    int divs;
    float ppb;
    std::vector<int> counts;
};

TEST (RollGridLayerRules, SubdivisionLevelsFollowDivisionsAndZoom)
{
    // Straight levels double from 2 and triplet levels from 3, up to divs. A level also needs
    // about 4 px between its lines: at 20 px a beat quarters are 5 px apart and stay, while
    // eighths at 2.5 px are dropped. Triplet 3 at 11 px a beat gives 3.67 px, so that row expects
    // nothing. A zoom that is not a number must give an empty list too.
    const LevelCase cases[] = {
        { false, 8, 250.0f, { 2, 4, 8 } },
        { false, 8, 20.0f, { 2, 4 } },       // eighths need 32 px a beat
        { false, 2, 250.0f, { 2 } },
        { false, 0, 250.0f, {} },
        { false, 32, 2000.0f, { 2, 4, 8, 16, 32 } },
        { false, 32, 100.0f, { 2, 4, 8, 16 } },  // 32nds need 128 px a beat
        { true, 6, 100.0f, { 3, 6 } },
        { true, 24, 1000.0f, { 3, 6, 12, 24 } },
        { true, 3, 11.0f, {} },
        { false, 8, std::nanf (""), {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.triplet ? "triplet " : "straight ") + juce::String (c.divs) + " @" + juce::String (c.ppb));
        std::vector<int> counts;
        for (const auto& level : gridSubdivisionLevels (c.triplet, c.divs, c.ppb, 0.65f, false))
        {
            // The counts are gathered first and compared once after the loop, so a failure shows
            // the whole list and not just the first wrong level.
            counts.push_back (level.count);
            EXPECT_GE (level.alpha, 0.0f);
            EXPECT_LE (level.alpha, 1.0f);
        }
        EXPECT_EQ (counts, c.counts);
    }
}

TEST (RollGridLayerRules, SubdivisionAlphas)
{
    // 250 px a beat, opacity 0.65: r = sqrt(0.65), w = 0.65, z = 1.24.
    const float r = std::sqrt (0.65f);
    const auto levels = gridSubdivisionLevels (false, 8, 250.0f, 0.65f, false);
    ASSERT_EQ (levels.size(), 3u);
    EXPECT_NEAR (levels[0].alpha, 0.42f * r, 1.0e-5f);                                 // halves: base capped
    EXPECT_NEAR (levels[1].alpha, 0.42f * 1.24f * 0.65f, 1.0e-5f);                     // quarters: fade cap
    EXPECT_NEAR (levels[2].alpha, (0.06f + 0.19f * 30.0f / 260.0f) * r * 1.24f, 1.0e-5f);  // eighths: base

    // A fixed division of exactly the level's count takes its upper bound.
    const auto fixed = gridSubdivisionLevels (false, 8, 250.0f, 0.65f, true);
    // With these numbers the left term is 0.3 x 1.24 x 0.65 = 0.2418 and the right about 0.2499,
    // so the left one decides. The same eighths come to about 0.082 when the division is not
    // fixed, which is why the next check can ask for a clear increase.
    EXPECT_NEAR (fixed[2].alpha, std::min (0.3f * 1.24f * 0.65f, 0.25f * r * 1.24f), 1.0e-5f);
    EXPECT_GT (fixed[2].alpha, levels[2].alpha);
}

TEST (RollGridLayerRules, EdoStepLabel)
{
    // The doubled backslash is a C++ escape, so the label holds a single one: step, backslash,
    // divisions, two spaces, then the note name passed in.
    EXPECT_EQ (edoStepLabel (0, 19, "C5"), juce::String ("0\\19  C5"));
    EXPECT_EQ (edoStepLabel (18, 19, "B4 +37c"), juce::String ("18\\19  B4 +37c"));
}

TEST (RollGridDivisionLabels, Labels)
{
    NoteSequence seq;
    PianoRollEditor roll (seq);
    struct Case { bool triplet; int n; const char* label; };
    // A straight count n is labelled 1/(4n), so 16 a beat reads 1/64. Triplets are named after the
    // straight value they squeeze: 6 a beat takes the place of 4 and reads 1/16T. One a beat
    // carries no T even in triplet mode, and both 0 and -1 read as Bar.
    for (const auto& c : { Case { false, 0, "Bar" }, Case { false, 1, "1/4" }, Case { false, 2, "1/8" },
                           Case { false, 16, "1/64" }, Case { true, 1, "1/4" }, Case { true, 3, "1/8T" },
                           Case { true, 6, "1/16T" }, Case { true, 12, "1/32T" }, Case { true, 24, "1/64T" },
                           Case { true, -1, "Bar" } })
    {
        roll.uiTriplet = c.triplet;
        EXPECT_EQ (roll.gridDivisionLabel (c.n), juce::String (c.label)) << c.n << (c.triplet ? "T" : "");
    }

    // Here fixed is the grid setting, not a count per beat: 3 stands for 1/16, which is 4 a beat
    // straight and 6 as triplets. The dot adds a D to note values but leaves Bar as it is.
    struct Current { int fixed; bool triplet, dotted; const char* label; };
    roll.setSize (1046, 600);
    for (const auto& c : { Current { 2, false, true, "1/8D" }, Current { 1, false, true, "1/4D" },
                           Current { 4, false, true, "1/32D" }, Current { 3, false, false, "1/16" },
                           Current { 3, true, false, "1/16T" } /* 6 a beat */, Current { 0, false, false, "Bar" },
                           Current { 0, false, true, "Bar" } })
    {
        roll.uiGridFixed = c.fixed;
        roll.uiTriplet = c.triplet;
        roll.uiGridDotted = c.dotted;
        EXPECT_EQ (roll.getGridDivisionLabel(), juce::String (c.label)) << c.fixed;
    }
    // -1 hands the choice of division to the roll. The check covers the prefix alone, leaving open
    // which division is picked at this size.
    roll.uiGridFixed = -1;
    roll.uiGridDotted = false;
    roll.uiTriplet = false;
    EXPECT_TRUE (roll.getGridDivisionLabel().startsWith ("Auto 1/"));
}

// Fixes the scale wash at full strength for the paint tests. The brightness lives in the shared
// AppSettings instance, so the old value is kept and put back, or it would leak into later tests.
class RollGridLayerPaintTest : public RollGridPaintTest
{
protected:
    void SetUp() override
    {
        RollGridPaintTest::SetUp();
        savedWash = AppSettings::getInstance().scaleWashBrightness;
        // At 1.0 the wash alphas expected below, 0.04 and 0.115, apply unscaled; at 0 the wash
        // disappears.
        AppSettings::getInstance().scaleWashBrightness = 1.0f;
    }
    void TearDown() override
    {
        AppSettings::getInstance().scaleWashBrightness = savedWash;
        RollGridPaintTest::TearDown();
    }

    // The pixel of the vertical line the grid draws one pixel wide at a beat.
    juce::Colour lineAt (const juce::Image& image, double beat, int note) const
    {
        // Half a row height is added because noteNumberToY gives the row's top edge, so the sample
        // sits in the middle of the row.
        const int y = static_cast<int> (roll->noteNumberToY (note) + roll->getRowHeight() / 2.0f);
        return image.getPixelAt (static_cast<int> (std::floor (roll->beatToX (beat))), y);
    }

    float savedWash = 1.0f;
};

TEST_P (RollGridLayerPaintTest, SubdivisionLinesAppearWhenZoomedIn)
{
    roll->timelineBeats = 8;  // 250 px a beat: halves, quarters and eighths
    auto image = paintGrid();
    // 2.3 lies between the eighths at 2.25 and 2.375, which at 250 px a beat are 12.5 and 18.75 px
    // away, so this pixel shows the bare row colour.
    const auto band = at (image, 2.3, 60);
    for (const double beat : { 2.5, 2.25, 2.125 })
        EXPECT_NE (lineAt (image, beat, 60), band) << beat;
    // Halves are stronger than eighths.
    EXPECT_GT (colourDistance (lineAt (image, 2.5, 60), band), colourDistance (lineAt (image, 2.125, 60), band));

    // With the grid hidden the half-beat pixel must equal the bare row exactly, so no tolerance is
    // used.
    roll->uiGridVis = false;
    image = paintGrid();
    EXPECT_EQ (lineAt (image, 2.5, 60), at (image, 2.3, 60));
}

TEST_P (RollGridLayerPaintTest, EdoStepsReplaceTheKeyRows)
{
    const auto& theme = getTheme();
    roll->edoDivisions = 19;
    roll->uiGridVis = false;  // no vertical lines where the labels go
    const auto image = paintGrid();
    const float s = roll->uiScale();
    // Takes a fractional pitch because EDO steps fall between the keys: with 19 to the octave a
    // step is 12/19, about 0.63 semitones.
    const auto sample = [&] (double pitch)
    {
        return image.getPixelAt (static_cast<int> (roll->beatToX (20.5)), static_cast<int> (roll->rowCentreY (static_cast<float> (pitch))));
    };
    const auto accent = theme.getAccentColour();
    EXPECT_LE (colourDistance (sample (60.0), getThemeShadeStrong (theme).overlaidWith (accent.withAlpha (0.07f))), 3);
    EXPECT_EQ (sample (60.0 + 12.0 / 19.0), getThemeShadeLight (theme));
    // Pitch 61 is 19/12, about 1.58 steps above 60, so it falls in the row of step 2 and not in
    // the light row of step 1. The 12-note grid shades this key light, as the scale wash test
    // reads it, so the strong shade shows that the key rows are gone.
    EXPECT_EQ (sample (61.0), getThemeShadeStrong (theme));  // a black key of the 12-note grid

    // Step labels at the column's edge only when a step is 9 x UI scale high.
    const float stepPx = roll->getRowHeight() * 12.0f / 19.0f;
    const int y = static_cast<int> (roll->rowCentreY (60.0f));
    // Counts label pixels in a box 54 px wide and 7 px high beside the keyboard. Vertical lines
    // are off, so whatever differs from the plain row colour of step 0 is taken as text.
    int differing = 0;
    for (int x = roll->keyboardWidth + 6; x < roll->keyboardWidth + 60; ++x)
        for (int dy = -3; dy <= 3; ++dy)
            differing += image.getPixelAt (x, y + dy) != sample (60.0) ? 1 : 0;
    if (stepPx >= 9.0f * s)
        EXPECT_GT (differing, 5);
    else
        EXPECT_EQ (differing, 0);
}

TEST_P (RollGridLayerPaintTest, ScaleWashTintsScaleRowsAndTheRootMost)
{
    const auto& theme = getTheme();
    roll->uiGridVis = false;
    // This baseline has to be painted before the highlight is switched on, since the expected
    // colours are built by laying the accent over its pixels.
    const auto plain = paintGrid();
    roll->setScaleHighlight (true, 0, 0, false);  // C major
    auto image = paintGrid();
    EXPECT_EQ (at (image, 2.5, 61), getThemeShadeLight (theme));  // C# is outside
    const auto accent = theme.getAccentColour();
    // D is in the scale but not the root, so it gets the plain accent at 4%. The root C gets a
    // lightened accent at 11.5%, which the last comparison confirms as the stronger tint.
    EXPECT_LE (colourDistance (at (image, 2.5, 62), at (plain, 2.5, 62).overlaidWith (accent.withAlpha (0.04f))), 3);
    EXPECT_LE (colourDistance (at (image, 2.5, 60),
                               at (plain, 2.5, 60).overlaidWith (lightenBy (accent, 0.7407407f).withAlpha (0.115f))), 3);
    EXPECT_GT (colourDistance (at (image, 2.5, 60), at (plain, 2.5, 60)), colourDistance (at (image, 2.5, 62), at (plain, 2.5, 62)));

    AppSettings::getInstance().scaleWashBrightness = 0.0f;
    image = paintGrid();
    EXPECT_EQ (at (image, 2.5, 60), at (plain, 2.5, 60));
    AppSettings::getInstance().scaleWashBrightness = 1.0f;
    roll->edoDivisions = 19;  // no wash on an EDO grid
    // Paints the EDO grid with the highlight off and then sets the flag back to true, so the next
    // paint differs from this one in that flag alone.
    const auto edoPlain = [this] { roll->scaleHighlight = false; auto i = paintGrid(); roll->scaleHighlight = true; return i; }();
    image = paintGrid();
    EXPECT_EQ (image.getPixelAt (600, 300), edoPlain.getPixelAt (600, 300));
}

TEST_P (RollGridLayerPaintTest, IntervalHighlightWeighsRowsByInterval)
{
    roll->uiGridVis = false;
    NoteData n;
    n.nn = 60;
    n.start = 0.0;
    n.len = 1.0;
    n.customCol = true;
    n.colA = 0xffff0000;
    seq.addNoteCopy (n);
    // The cache has to be rebuilt after the note is added, because the focused id is read from
    // noteCache[0] below.
    roll->refreshNoteCache();
    ASSERT_FALSE (roll->noteCache.empty());
    // Painted with the note already in place but the highlight off, so the differences measured
    // below come from the highlight and not from the note.
    const auto plain = paintGrid();
    roll->scalePredictor = true;
    roll->focusedNoteId = roll->noteCache[0].id;
    const auto image = paintGrid();
    // Reads close to the right edge of the keyboard, where the tint is strong enough to compare
    // weights. At beat 2.5 the test merely asks for a distance above 5.
    const auto strip = [&] (const juce::Image& i, int note)
    { return i.getPixelAt (roll->keyboardWidth + 1, static_cast<int> (roll->noteNumberToY (note) + roll->getRowHeight() / 2.0f)); };
    // The fifth (0.9) is tinted far more than the tritone (0.08); the unison (1.0) the most.
    const auto tint = [&] (int note) { return colourDistance (strip (image, note), strip (plain, note)); };
    EXPECT_GT (tint (67), tint (66) + 40);
    EXPECT_GE (tint (60), tint (67));
    EXPECT_GT (colourDistance (at (image, 2.5, 67), at (plain, 2.5, 67)), 5);

    // The sequence holds one note and this is not its id, so the highlight has no pitch to measure
    // from and must leave the rows untouched.
    roll->focusedNoteId = 9999;  // missing: nothing
    const auto missing = paintGrid();
    EXPECT_EQ (strip (missing, 67), strip (plain, 67));
}

TEST_P (RollGridLayerPaintTest, DottedLinesRestartEveryBar)
{
    roll->uiGridFixed = 3;  // dotted eighths: every 0.375 beat
    roll->uiGridDotted = true;
    auto image = paintGrid();
    // Against the band at y = 300 away from every line (the first 16 beats share one band).
    const auto dot = [&] (double beat)
    {
        // 2.4 lies between the dotted steps at 6 x 0.375 = 2.25 and 7 x 0.375 = 2.625. The image
        // is captured by reference, so after the repaint below the same lambda reads the new
        // picture.
        const auto band = image.getPixelAt (static_cast<int> (roll->beatToX (2.4)), 300);
        const int x = static_cast<int> (std::round (roll->beatToX (beat)));
        // The line may land on either side of the rounded x, so the stronger of the two
        // neighbouring pixels counts.
        return std::max (colourDistance (image.getPixelAt (x, 300), band), colourDistance (image.getPixelAt (x - 1, 300), band));
    };
    // 1.125 is 3 x 0.375. A bar of 4 beats is no multiple of 0.375, so steps counted on from beat
    // 0 and steps restarted at beat 4 part ways in the second bar, which the next two checks tell
    // apart.
    EXPECT_GT (dot (1.125), 10);
    EXPECT_GT (dot (4.375), 10);   // the next bar starts over at its own start
    EXPECT_LT (dot (4.125), 4);    // 11 x 0.375 would lie here without the restart

    roll->uiGridVis = false;
    image = paintGrid();
    EXPECT_LT (dot (1.125), 4);
}

TEST_P (RollGridLayerPaintTest, GrooveLinesMarkMovedSteps)
{
    roll->grooveSettings.enabled = true;
    roll->grooveSettings.division = 2;
    roll->grooveSettings.swing = 0.5f;
    ASSERT_TRUE (roll->grooveSettings.isActive());
    const double moved = GrooveSettings::toGrooved (2.5, roll->grooveSettings);
    // The shift must exceed 0.05 beat, or the moved line could hardly be told from the straight
    // position at 2.5 and the pixel check would prove little.
    ASSERT_GT (moved - 2.5, 0.05);
    const auto image = paintGrid();
    const auto near = [&] (double beat)
    {
        const float x = roll->beatToX (beat);
        int best = 0;
        // Looks one pixel to each side of the computed x and keeps the largest difference from the
        // bare pixel at beat 2.2, so rounding of the line's position does not matter.
        for (int px = static_cast<int> (x) - 1; px <= static_cast<int> (x) + 1; ++px)
            best = std::max (best, colourDistance (image.getPixelAt (px, 300),
                                                   image.getPixelAt (static_cast<int> (roll->beatToX (2.2)), 300)));
        return best;
    };
    EXPECT_GT (near (moved), 10);

    roll->grooveSettings.enabled = false;
    const auto off = paintGrid();
    EXPECT_EQ (off.getPixelAt (static_cast<int> (roll->beatToX (moved)), 300),
               off.getPixelAt (static_cast<int> (roll->beatToX (2.2)), 300));
}

TEST_P (RollGridLayerPaintTest, EveryLayerOnDrawsAndCachesLikeADirectRender)
{
    auto& settings = AppSettings::getInstance();
    const bool savedSoftware = settings.useSoftwareRenderer;
    settings.useSoftwareRenderer = false;
    NoteData n;
    n.nn = 64;
    seq.addNoteCopy (n);
    roll->refreshNoteCache();
    roll->timelineBeats = 8;
    roll->edoDivisions = 19;
    roll->setScaleHighlight (true, 2, 1, false);
    roll->scalePredictor = true;
    roll->focusedNoteId = roll->noteCache[0].id;
    roll->uiGridFixed = 2;
    roll->uiGridDotted = true;
    roll->grooveSettings.enabled = true;
    roll->grooveSettings.swing = 0.4f;
    roll->loopStartBar = 1.5;

    // Over the background, as the paint draws the grid.
    const auto paintThrough = [this] (bool direct)
    {
        // The image starts out transparent and is filled with the theme background first, so
        // translucent grid pixels blend over the same colour on both routes.
        juce::Image image (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true);
        juce::Graphics g (image);
        g.fillAll (getTheme().getBackgroundColour());
        if (direct)
            roll->renderGrid (g);
        else
            roll->drawGrid (g);
        return image;
    };
    // Two paints with unchanged inputs must build the cache once: the first fills it and the
    // second reuses it. A layer input that changed between equal frames would raise the count.
    paintThrough (false);
    paintThrough (false);
    EXPECT_EQ (roll->gridCache.builds, 1);
    const auto cached = paintThrough (false);
    // The direct route skips the cache and serves as the reference. The loops sample every fifth
    // pixel of every seventh row, and a distance of 4 is allowed for rounding when the cached
    // picture is laid over the background.
    const auto direct = paintThrough (true);
    for (int y = 0; y < direct.getHeight(); y += 7)
        for (int x = 0; x < direct.getWidth(); x += 5)
            ASSERT_LE (colourDistance (cached.getPixelAt (x, y), direct.getPixelAt (x, y)), 4) << x << "," << y;
    settings.useSoftwareRenderer = savedSoftware;
}

INSTANTIATE_TEST_SUITE_P (SkinsAndScales, RollGridLayerPaintTest, RollSkinScaleTest::skinsAndScales(), RollSkinScaleTest::paramName);

} // namespace
} // namespace tq::test
