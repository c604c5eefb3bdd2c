// The EXPRESSION panel's ruler bar under the roll, in the real editor painted whole at UI scales
// 100 % and 125 %, with the view at the start and scrolled by a fraction of a beat: each bar's
// line in the ruler bar is the column of the roll's bar line above it, and its number stands
// under the roll ruler's number of the same bar.

#include "EditorFixture.h"

#include "pianoroll/core/PianoRollEditor.h"
#include "support/DisplayRequirement.h"
#include "support/ForgivingXErrors.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tq
{
namespace
{

struct RulerCase
{
    int scalePercent;
    float viewStart, zoom;
};

class ExpressionRuler : public test::SteppedEditorTest, public ::testing::WithParamInterface<RulerCase>
{
protected:
    void SetUp() override
    {
        TQ_SKIP_WITHOUT_DISPLAY();
        SteppedEditorTest::SetUp();
    }

    static int luma (juce::Colour c) { return std::max ({ c.getRed(), c.getGreen(), c.getBlue() }); }

    // The column of the brightest line crossing the rows between y0 and y1 (an even share of
    // them lit) within dx of x: the mean brightness of each column over those rows.
    static int lineColumn (const juce::Image& image, float x, int dx, int y0, int y1)
    {
        int best = -1;
        double bestLevel = -1.0;
        for (int c = static_cast<int> (std::floor (x)) - dx; c <= static_cast<int> (std::floor (x)) + dx; ++c)
        {
            double level = 0.0;
            for (int y = y0; y < y1; ++y)
                level += luma (image.getPixelAt (c, y));
            if (level > bestLevel)
                bestLevel = level, best = c;
        }
        return best;
    }

    // The horizontal centre of the bright ink (text) in the area, or NaN without any.
    static double inkCentre (const juce::Image& image, juce::Rectangle<int> area, int threshold)
    {
        double sum = 0.0, weight = 0.0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (const int l = luma (image.getPixelAt (x, y)); l >= threshold)
                    sum += x * static_cast<double> (l), weight += l;
        return weight > 0.0 ? sum / weight : std::nan ("");
    }

    test::ForgivingXErrors forgiving;

public:
    static std::string paramName (const ::testing::TestParamInfo<RulerCase>& info)
    {
        return "Scale" + std::to_string (info.param.scalePercent) + (info.param.viewStart > 0.0f ? "Scrolled" : "AtStart");
    }
};

TEST_P (ExpressionRuler, BarLinesAndNumbersStandUnderTheRollsOwn)
{
    const auto param = GetParam();
    makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
    processor->outputModeChosen.store (true);
    auto& settings = AppSettings::getInstance();
    settings.pluginContext = false;
    settings.uiScale = param.scalePercent;
    const juce::ScopedValueSetter<bool> noMixer (settings.mixerPanelOpen, false);
    auto& e = openSteppedEditor();
    e.setSize (1400, 850);
    processor->mainSequence.addNote (60, 1.0, 3.0);
    processor->mainSequence.addNote (64, 30.0, 2.0);
    auto& roll = e.roll;
    roll.refreshNoteCache();
    roll.setExpressionPanelOpen (true);
    roll.zoomX = param.zoom;
    roll.viewStartBeat = param.viewStart;

    juce::Image image (juce::Image::ARGB, e.getWidth(), e.getHeight(), true);
    for (int i = 0; i < 2; ++i)  // the first paint lays out what it measured
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        image.clear (image.getBounds());
        juce::Graphics g (image);
        e.paintEntireComponent (g, false);
    }

    const float s = param.scalePercent / 100.0f;
    const auto origin = roll.getPosition();
    const auto bar = roll.getExpressionHeaderBar().translated (static_cast<float> (origin.x), static_cast<float> (origin.y));
    const int hh = origin.y + roll.headerHeight;
    const int rulerTop = hh - roll.rulerH;
    const int notesMiddle = juce::roundToInt (roll.getRollContentArea().getCentreY()) + origin.y;
    const double bpb = roll.getBeatsPerBar();
    const int bars[] = { 1, 2, 3 };  // bars 2, 3 and 4 (counted from 0), in view in every case
    for (const int b : bars)
    {
        SCOPED_TRACE ("bar " + juce::String (b + 1));
        const float x = roll.beatToX (b * bpb) + static_cast<float> (origin.x);
        ASSERT_GT (x, bar.getX() + 20.0f * s);
        ASSERT_LT (x, bar.getRight() - 40.0f * s);

        const int grid = lineColumn (image, x, 3, notesMiddle - 20, notesMiddle + 20);
        const int tick = lineColumn (image, x, 3, juce::roundToInt (bar.getBottom()) - 4, juce::roundToInt (bar.getBottom()) - 1);
        EXPECT_LE (std::abs (grid - tick), 1) << "roll's bar line at " << grid << ", the ruler bar's at " << tick;

        const int half = juce::roundToInt (18.0f * s);
        const double above = inkCentre (image, { juce::roundToInt (x) - half, rulerTop, 2 * half, roll.rulerH - juce::roundToInt (7.0f * s) },
                                        200);
        const double below = inkCentre (image, { juce::roundToInt (x) - half, juce::roundToInt (bar.getY()) + 1, 2 * half, 17 }, 200);
        ASSERT_FALSE (std::isnan (above)) << "the roll's ruler numbers the bar";
        ASSERT_FALSE (std::isnan (below)) << "the ruler bar numbers the bar";
        EXPECT_NEAR (below, above, 1.5) << "the ruler bar's number against the roll ruler's, bar line at " << x;
    }
}

INSTANTIATE_TEST_SUITE_P (Views, ExpressionRuler,
                          ::testing::Values (RulerCase { 100, 0.0f, 1.0f }, RulerCase { 125, 0.0f, 1.0f },
                                             RulerCase { 100, 0.37f, 1.5f }, RulerCase { 125, 0.37f, 1.5f }),
                          ExpressionRuler::paramName);

} // namespace
} // namespace tq
