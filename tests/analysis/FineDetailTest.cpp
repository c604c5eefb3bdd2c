// When a zoomed-in view asks for fine detail, at what hop, and when a made one still serves.

#include "analysis/FineDetail.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

// A coarse analysis of 60 s at 48 kHz with FFT 2048 and hop 512 (no merging), tempo 120.
SpectralAnalysisSnapshot coarse (bool blend = false)
{
    auto c = std::make_shared<SpectralSourceContext>();
    c->samples = std::make_shared<const std::vector<float>> (48000 * 60, 0.0f);
    c->sampleCount = 48000 * 60;
    c->sampleRate = 48000.0;
    c->fftSize = 2048;
    c->hop = 512;
    c->multiResolution = blend;
    c->projectTempo = 120.0;
    c->originBeat = 8.0;
    SpectralAnalysisSnapshot s;
    // At tempo 120 a second is two beats, so a hop of 512 samples (10.7 ms) is about 0.0213 beats.
    s.columnBeats = 512.0 / 48000.0 * 2.0;
    s.generation = 3;
    s.source = c;
    return s;
}

TEST (FineDetail, AsksOnlyWhenAColumnIsWiderThanOneAndAHalfPixels)
{
    const auto s = coarse();
    // The limit itself must not ask for detail; 0.99 of this scale makes a column about 1.515 px
    // wide, which must.
    const double beatsPerPixel1_5 = s.columnBeats / 1.5;  // a column exactly 1.5 px wide

    struct Case { const char* what; double beatsPerPixel; bool wanted; };
    const Case cases[] = {
        { "1.5 px columns", beatsPerPixel1_5, false },
        { "zoomed out", beatsPerPixel1_5 * 4, false },
        { "just wider", beatsPerPixel1_5 * 0.99, true },
        { "far in", beatsPerPixel1_5 / 40, true },
    };
    for (const auto& c : cases)
    {
        const FineView view { 20.0, 20.0 + 1000 * c.beatsPerPixel, 1000 };
        const auto plan = planFineAnalysis (s, view);
        EXPECT_EQ (plan.has_value(), c.wanted) << c.what;
        if (plan)
        {
            // A hop of one column per pixel is at most 512 / 1.5 = 341 samples once detail is
            // wanted. The far-in case has 60 px columns, which would need a hop under 9, so the
            // lower bound below holds it up.
            EXPECT_LE (plan->hop, 341) << c.what;
            EXPECT_GE (plan->hop, 64) << c.what;  // max(16, 2048 / 32)
            EXPECT_LT (plan->hop, 384) << c.what;
            EXPECT_LE (plan->length / plan->hop, 8192) << c.what;
        }
    }
    // These columns are about 21 px wide, so only the multi-resolution source keeps a plan from
    // being made.
    EXPECT_FALSE (planFineAnalysis (coarse (true), { 20.0, 21.0, 1000 }).has_value()) << "BLEND";
}

TEST (FineDetail, RangeCoversHalfAViewOnEachSideAndTheVisibleSamples)
{
    const auto s = coarse();
    const FineView view { 20.0, 22.0, 2000 };  // base beat 8: samples from 12 beats = 288000
    const auto plan = planFineAnalysis (s, view);
    ASSERT_TRUE (plan);
    EXPECT_EQ (plan->visibleStart, 288000);
    EXPECT_EQ (plan->visibleEnd, 336000);
    // The view is 48000 samples long, so half of it is 24000: 288000 - 24000 = 264000. The further
    // 1024 is half the FFT size.
    EXPECT_EQ (plan->start, 264000 - 1024);
    EXPECT_EQ (plan->start + plan->length, 360000 + 1024);
}

TEST (FineDetail, AMadeAnalysisServesSmallScrollsButNotANewScanOrAMuchFinerZoom)
{
    const auto s = coarse();
    const FineView view { 20.0, 36.0, 1500 };  // columns 2 px wide: hop 256
    const auto plan = planFineAnalysis (s, view);
    ASSERT_TRUE (plan);
    ASSERT_EQ (plan->hop, 256);
    const FineRecord made { plan->start, plan->length, plan->hop, s.generation, 1, true };

    // Two beats on, the visible samples are 336000 to 720000, inside the made range of 94976 to
    // 865024. The new plan's own range runs to 913024, past the made one, so serving depends on
    // what is visible and not on the margins.
    const auto scrolled = planFineAnalysis (s, { 22.0, 38.0, 1500 });
    ASSERT_TRUE (scrolled);
    EXPECT_TRUE (fineAnalysisServes (made, *scrolled, s.generation));
    // Range and hop still fit, so the generation alone decides.
    EXPECT_FALSE (fineAnalysisServes (made, *scrolled, s.generation + 1)) << "a new scan";
    // Visible from sample 768000 to 1152000, beyond the made range's end at 865024.
    const auto far = planFineAnalysis (s, { 40.0, 56.0, 1500 });
    ASSERT_TRUE (far);
    EXPECT_FALSE (fineAnalysisServes (made, *far, s.generation)) << "out of range";
    // Its visible samples, 384000 to 480000, are covered, so the refusal comes from the hop:
    // columns 8 px wide ask for 64, and 1.5 x 64 = 96 is below the made 256.
    const auto finer = planFineAnalysis (s, { 24.0, 28.0, 1500 });
    ASSERT_TRUE (finer);
    EXPECT_EQ (finer->hop, 64);
    EXPECT_FALSE (fineAnalysisServes (made, *finer, s.generation));
    const auto slightlyFiner = planFineAnalysis (s, { 22.0, 34.0, 1500 });  // hop 192: 1.5 x 192 >= 256
    ASSERT_TRUE (slightlyFiner);
    EXPECT_TRUE (fineAnalysisServes (made, *slightlyFiner, s.generation)) << slightlyFiner->hop;
    // Checked against the scrolled plan that was served above, so only the flag differs.
    FineRecord invalid = made;
    invalid.valid = false;
    EXPECT_FALSE (fineAnalysisServes (invalid, *scrolled, s.generation));
}

} // namespace
} // namespace tq
