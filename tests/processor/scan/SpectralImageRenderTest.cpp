// Pixels of the two scan images from synthetic analyses: the full-layer image's row placement,
// octave shift, blur, noise suppression and whole-layer reference; the viewport's ridges.

#include "processor/scan/SpectralRenderWorker.h"

#include "support/SpectralFixtures.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

using test::alphaAt;
using test::drawnRows;
using test::SyntheticAnalysis;

// Every optional effect is off here, so each test can switch on the one setting it examines and
// blame a changed pixel on that setting alone. The floor of -90 dB keeps quiet levels within the
// drawn range.
SpectralColourSettings plainLook()
{
    SpectralColourSettings s;
    s.floorDb = -90.0f;
    s.lineWidth = 0.0f;
    s.noiseSuppression = 0.0f;
    s.ridgeSmoothing = 0;
    return s;
}

// Builds a new snapshot and a new scratch buffer for each call, so renders in one test share
// nothing but the analysis description and the look passed in.
juce::Image full (const SyntheticAnalysis& a, const SpectralColourSettings& s)
{
    std::vector<float> scratch;
    return renderColourImage (*a.build(), s, scratch);
}

TEST (SpectralImageRender, FullLayerRowsAndOctaveShift)
{
    SyntheticAnalysis a (8);
    a.level (3, 100) = 1.0f;
    a.level (5, 0) = 1.0f;
    struct Case { int shift; int row100Y, row0Y; };
    // Row r lands on y = 347 - r - 48 x shift, an octave being 48 rows. Row 100 therefore moves
    // from 247 to 199 with shift 1 and to 295 with shift -1. Row 0 would land on 347 + 48 = 395
    // with shift -1, past the bottom edge, and the -1 in the table marks that nothing is drawn.
    for (const auto& c : { Case { 0, 247, 347 }, Case { 1, 199, 299 }, Case { -1, 295, -1 } })
    {
        auto s = plainLook();
        s.octaveShift = c.shift;
        const auto image = full (a, s);
        ASSERT_EQ (image.getWidth(), 8);
        ASSERT_EQ (image.getHeight(), kSpectralRows);
        EXPECT_EQ (image.getFormat(), juce::Image::ARGB);
        EXPECT_EQ (drawnRows (image, 3), std::vector<int> { c.row100Y }) << c.shift;
        EXPECT_EQ (drawnRows (image, 5), c.row0Y < 0 ? std::vector<int> {} : std::vector<int> { c.row0Y }) << c.shift;
        EXPECT_TRUE (drawnRows (image, 4).empty());
        if (c.shift == 1)
        {
            for (int y = kSpectralRows - 48; y < kSpectralRows; ++y)
                EXPECT_EQ (alphaAt (image, 5, y), 0) << "the lowest 48 rows are blank";
        }
    }
    auto s = plainLook();
    const auto image = full (a, s);
    // The settings are built afresh because the loop's copy was local to it. Level 1 with a flat
    // look has to come out as the palette's own colour, which checks the colour as well as the
    // position.
    EXPECT_EQ (image.getPixelAt (3, 247).getARGB(), opaquePaletteColour (0, 1.0f, 0)) << "the palette colour of the mapped level";

    // A level curve that maps 0 above the blank level fills the shifted-in rows too.
    s.octaveShift = 1;
    s.useLevelCurve = true;
    s.levelCurve = { { 0.0f, 0.2f }, { 1.0f, 1.0f } };
    EXPECT_GT (alphaAt (full (a, s), 5, kSpectralRows - 1), 0);
}

TEST (SpectralImageRender, LineWidthBlursAndNoiseSuppressionRemovesIsolatedCells)
{
    SyntheticAnalysis a (8);
    a.level (4, 100) = 1.0f;               // an isolated cell
    for (int r = 200; r <= 204; ++r)       // a band five rows high
        a.level (4, r) = 1.0f;

    auto s = plainLook();
    // One isolated row plus the band's five rows, with nothing spread to their neighbours.
    EXPECT_EQ (drawnRows (full (a, s), 4).size(), 6u);

    s.lineWidth = 1.0f;  // u = 0.25, once: the neighbours in pitch and in time get some
    auto blurred = full (a, s);
    // Rows 99 and 101 lie on either side of the isolated cell at y 247. Row 103 is three rows
    // away, so one pass leaves it blank.
    EXPECT_GT (alphaAt (blurred, 4, 347 - 99), 0);
    EXPECT_GT (alphaAt (blurred, 4, 347 - 101), 0);
    EXPECT_GT (alphaAt (blurred, 3, 347 - 202), 0) << "and in time";
    EXPECT_EQ (alphaAt (blurred, 4, 347 - 103), 0) << "a single pass reaches one row";
    s.lineWidth = 2.0f;  // two passes
    // The second pass spreads what the first one already spread, so the neighbour's colour has to
    // change again.
    EXPECT_NE (full (a, s).getPixelAt (4, 347 - 99), blurred.getPixelAt (4, 347 - 99));

    s.lineWidth = 0.0f;
    s.noiseSuppression = 1.0f;  // each cell moves to the minimum of itself and its neighbours
    // Row 202 keeps its level because rows 201 and 203 are also 1. The band is only one frame
    // wide, with empty frames on both sides, so the minimum is taken along pitch and not along
    // time. Taking it along time as well would erase the band.
    const auto cleaned = full (a, s);
    EXPECT_EQ (alphaAt (cleaned, 4, 347 - 100), 0) << "an isolated cell goes";
    EXPECT_GT (alphaAt (cleaned, 4, 347 - 202), 0) << "the inside of a band stays";
}

TEST (SpectralImageRender, WholeLayerReferenceBlanksQuietFrames)
{
    SyntheticAnalysis a (3);
    for (int f = 0; f < 3; ++f)
        a.level (f, 150) = 1.0f;
    // Peaks are stored on a 0 to 1 scale that spans 90 dB, so -40 dB becomes 1 - 40/90 = 0.556 and
    // -20 dB becomes 0.778.
    a.framePeakMax = { 1.0f, 1.0f - 40.0f / 90.0f, 1.0f - 20.0f / 90.0f };  // 0, -40 and -20 dB
    auto s = plainLook();
    // With a floor of -30 dB, the frame at -40 dB falls below it and goes blank, while the one at
    // -20 dB stays 10 dB above it and is drawn in another colour than the loudest frame.
    s.floorDb = -30.0f;
    s.wholeLayerReference = true;
    const auto image = full (a, s);
    EXPECT_GT (alphaAt (image, 0, 347 - 150), 0);
    EXPECT_EQ (alphaAt (image, 1, 347 - 150), 0) << "40 dB below the loudest frame";
    EXPECT_GT (alphaAt (image, 2, 347 - 150), 0);
    EXPECT_NE (image.getPixelAt (2, 347 - 150), image.getPixelAt (0, 347 - 150)) << "scaled by the frame's gain";
    s.wholeLayerReference = false;
    EXPECT_GT (alphaAt (full (a, s), 1, 347 - 150), 0) << "each frame against itself";
}

TEST (SpectralImageRender, AnAbortedRenderGivesNoImage)
{
    SyntheticAnalysis a (8);
    a.level (1, 1) = 1.0f;
    a.track ([] (int) { return 60.0f; });
    // The flag is set before either call. The analysis has both a level and a track to draw, so an
    // invalid image can only come from the abort.
    std::atomic<bool> abort { true };
    std::vector<float> scratch;
    EXPECT_FALSE (renderColourImage (*a.build(), plainLook(), scratch, &abort).isValid());
    const ViewportRequest view { 0.0, 2.0, 66.0, 54.0, 40, 40, 1.0f };
    EXPECT_FALSE (renderViewportImage (*a.build(), nullptr, plainLook(), view, scratch, &abort).isValid());
}

// ---- viewport ---------------------------------------------------------------------------------

// 200 x 120 pixels over beats 1..3 and pitches 54..66: 10 pixels a semitone.
const ViewportRequest kView { 1.0, 3.0, 66.0, 54.0, 200, 120, 1.0f };

// Passes no fine analysis, so the lines drawn come from the coarse peaks alone. The default view
// is the one most tests measure against.
juce::Image viewport (const SyntheticAnalysis& a, const SpectralColourSettings& s, const ViewportRequest& v = kView)
{
    std::vector<float> scratch;
    return renderViewportImage (*a.build(), nullptr, s, v, scratch);
}

TEST (SpectralImageRender, ASustainedSineIsOneContinuousLineOfTheExpectedThickness)
{
    SyntheticAnalysis a (32);
    a.track ([] (int) { return 60.0f; });
    // The centre lies between rows 59 and 60, which makes the stroke symmetrical. Rows 57 and 62
    // are 2.5 away and inside 3.41, while 56 and 63 are 3.5 away and outside. With sigma 2 the
    // outermost rows, 53 and 66, are 6.5 away.
    struct Case { float lineWidthSetting, viewLineWidth; std::vector<int> rows; };
    // Row centre (66 - 60) x 10 - 0.5 = 59.5; sigma 1 keeps |d| < 3.41, sigma 2 |d| < 6.82.
    const Case cases[] = {
        { 0.0f, 1.0f, { 57, 58, 59, 60, 61, 62 } },
        { 0.0f, 2.0f, { 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66 } },
        { 4.0f / 3.0f, 1.0f, { 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66 } },  // (4/3 x 0.75 + 1) x 1
    };
    for (const auto& c : cases)
    {
        auto s = plainLook();
        s.lineWidth = c.lineWidthSetting;
        auto v = kView;
        v.lineWidth = c.viewLineWidth;
        const auto image = viewport (a, s, v);
        ASSERT_TRUE (image.isValid());
        // Checking each column also catches gaps or bulges where the segments of neighbouring
        // frames meet.
        for (int x = 0; x < v.width; ++x)
            ASSERT_EQ (drawnRows (image, x), c.rows) << "column " << x << " line width " << c.viewLineWidth;
    }
}

TEST (SpectralImageRender, RidgeSmoothingFlattensAVibrato)
{
    SyntheticAnalysis a (32);
    // Every third frame is 0.2 semitones higher, which is 2 pixels, so the centre rises from 59.5
    // to 57.5.
    a.track ([] (int f) { return f % 3 == 0 ? 60.2f : 60.0f; });
    auto s = plainLook();
    s.ridgeSmoothing = 0;
    const auto rough = viewport (a, s);
    bool displaced = false;
    // Row 55 is 2.5 from the raised centre and gets drawn, but 4.5 from the steady one and would
    // stay blank.
    for (int x = 0; x < kView.width; ++x)
        displaced = displaced || alphaAt (rough, x, 55) > 0;
    EXPECT_TRUE (displaced) << "unsmoothed, the ridge follows the vibrato";

    // The result has to match a steady pitch of 60 exactly. A plain average of three frames would
    // move the centre to about 58.8 and draw row 56 too, so the raised frames must be discarded
    // and not blended in.
    s.ridgeSmoothing = 3;
    const auto flat = viewport (a, s);
    for (int x = 0; x < kView.width; ++x)
        ASSERT_EQ (drawnRows (flat, x), (std::vector<int> { 57, 58, 59, 60, 61, 62 })) << x;
}

TEST (SpectralImageRender, AnIsolatedPeakIsDimmed)
{
    // Row centre (66.05 - 60) x 10 - 0.5 = 60 exactly: the stroke's full weight lands on row 60.
    auto v = kView;
    v.topPitch = 66.05;
    v.bottomPitch = 54.05;
    SyntheticAnalysis linked (32), alone (32);
    linked.track ([] (int) { return 60.0f; });
    // The frames beside column 8 have no peaks, so this one has nothing to link to.
    alone.peaks[8].push_back ({ 60.0f, 1.0f, 1.0f });  // beat 2..2.25
    auto s = plainLook();
    s.noiseSuppression = 0.2f;  // unlinked weight 1 - 2.5 x 0.2 = 0.5
    const int x = 112;          // inside column 8
    // Built from the same settings as the render, so the expected colours follow the same mapping.
    // The linked line keeps its full level of 1 despite the suppression.
    const SpectralColourLookup colourOf (s);
    EXPECT_EQ (viewport (linked, s, v).getPixelAt (x, 60).getARGB(), colourOf (1.0f));
    EXPECT_EQ (viewport (alone, s, v).getPixelAt (x, 60).getARGB(), colourOf (0.5f));
}

TEST (SpectralImageRender, FineAnalysisIsDrawnWhereItCoversTheView)
{
    SyntheticAnalysis coarse (32), fine (64);
    coarse.track ([] (int) { return 60.0f; });
    fine.startBeat = 2.0;
    fine.columnBeats = 1.0 / 64.0;  // beats 2..3
    fine.track ([] (int) { return 62.0f; });
    std::vector<float> scratch;
    // Kept in a local because the renderer takes a raw pointer to the fine analysis, which has to
    // stay alive for the whole call.
    const auto f = fine.build();
    const auto image = renderViewportImage (*coarse.build(), f.get(), plainLook(), kView, scratch);
    // The view has 100 pixels a beat, so x 20 is beat 1.2, before the fine stretch, and x 180 is
    // beat 2.8, inside it. Pitch 62 is centred on (66 - 62) x 10 - 0.5 = 39.5. The blank row 59 at
    // x 180 shows that fine peaks replace the coarse ones there and are not drawn over them.
    EXPECT_GT (alphaAt (image, 20, 59), 0) << "coarse before the fine stretch";
    EXPECT_EQ (alphaAt (image, 180, 59), 0);
    EXPECT_GT (alphaAt (image, 180, 39), 0) << "fine inside it";
}

} // namespace
} // namespace tq
