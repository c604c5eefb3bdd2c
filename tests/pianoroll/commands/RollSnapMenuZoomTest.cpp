// The snap division menu and its choices, the division labels, zoom around an anchor with its
// limits, the wheel scroll amount and the input-speed sliders.

#include "pianoroll/core/RollFixture.h"

#include "files/NoteFixtures.h"

#include <cmath>

namespace tq::test
{
namespace
{

// Checks the roll's snap menu, grid labels, zoom and input speeds by setting its public state,
// calling one function and comparing the fields that result. Two helpers flatten a popup menu into
// plain items, so that order, texts and ticks can be compared as vectors. The menu fixture saves
// the grid density and the three speed settings before a test and puts them back afterwards,
// because they live in a shared settings object. The zoom fixture builds on it and starts from a
// known timeline, zoom and scroll position, from which the expected numbers follow.
struct MenuItem { int id; juce::String text; bool ticked; };

// The iterator is told to enter submenus, so nested items appear in the same flat list. Entries
// with id 0, such as separators and headers, cannot be chosen and are skipped; the others are also
// expected to be enabled.
std::vector<MenuItem> itemsOf (const juce::PopupMenu& menu)
{
    std::vector<MenuItem> items;
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
    {
        const auto& item = it.getItem();
        if (item.itemID != 0)
        {
            EXPECT_TRUE (item.isEnabled) << item.text;
            items.push_back ({ item.itemID, item.text, item.isTicked });
        }
    }
    return items;
}

// The ids come back in menu order and not sorted by number, so expected lists must follow the
// menu: 93 comes before 64.
std::vector<int> tickedIds (const juce::PopupMenu& menu)
{
    std::vector<int> ids;
    for (const auto& item : itemsOf (menu))
        if (item.ticked)
            ids.push_back (item.id);
    return ids;
}

class RollSnapMenuTest : public RollTest
{
protected:
    void SetUp() override
    {
        RollTest::SetUp();
        auto& s = AppSettings::getInstance();
        savedDensity = s.autoGridDensity;
        // The order trackpad, wheel, middle drag must match the indices used when the values are
        // restored in TearDown.
        savedSpeeds = { s.trackpadScrollSpeed, s.mouseWheelSpeed, s.middleDragZoomSpeed };
    }
    void TearDown() override
    {
        auto& s = AppSettings::getInstance();
        // The settings go back before the base class tears down, the reverse of the order in
        // SetUp.
        s.autoGridDensity = savedDensity;
        s.trackpadScrollSpeed = savedSpeeds[0];
        s.mouseWheelSpeed = savedSpeeds[1];
        s.middleDragZoomSpeed = savedSpeeds[2];
        RollTest::TearDown();
    }
    int savedDensity = 1;
    std::array<float, 3> savedSpeeds {};
};

TEST_F (RollSnapMenuTest, MenuItemsInOrder)
{
    const std::vector<std::pair<int, const char*>> expected = {
        { 60, "Auto  (follows zoom)" }, { 59, "Auto triplet" },
        { 91, "Sparse  (finer lines later)" }, { 92, "Normal" }, { 93, "Dense  (1/16 sooner)" },
        { 61, "Bar" }, { 62, "1/4  (beat)" }, { 63, "1/8" }, { 64, "1/16" }, { 65, "1/32" }, { 66, "1/64" },
        { 73, "1/8T" }, { 74, "1/16T" }, { 75, "1/32T" }, { 76, "1/64T" },
        { 81, "1/4D  (dotted)" }, { 82, "1/8D" }, { 83, "1/16D" }, { 84, "1/32D" },
    };
    const auto items = itemsOf (roll->showSnapDivisionMenu());
    ASSERT_EQ (items.size(), expected.size());
    for (size_t i = 0; i < items.size(); ++i)
    {
        EXPECT_EQ (items[i].id, expected[i].first);
        EXPECT_EQ (items[i].text, juce::String (expected[i].second));
    }
}

// Ids encode the division index: 61 + index for straight, 71 + index for triplet and 80 + index
// for dotted values. So 64 gives index 3, 74 gives 3 as a triplet and 82 gives 2 dotted, while
// both Auto items give -1.
TEST_F (RollSnapMenuTest, ChoicesSetTheDivisionTurnSnappingOnAndTickTheirItem)
{
    struct Case { int id; int index; bool triplet, dotted; };
    const Case cases[] = {
        { 60, -1, false, false }, { 59, -1, true, false }, { 61, 0, false, false }, { 64, 3, false, false },
        { 66, 5, false, false }, { 73, 2, true, false }, { 74, 3, true, false }, { 76, 5, true, false },
        { 81, 1, false, true }, { 82, 2, false, true }, { 84, 4, false, true },
    };
    AppSettings::getInstance().autoGridDensity = 1;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        roll->timeSnapping = false;
        // Snapping is switched off and the dotted flag is set to the opposite of what is expected,
        // so a choice that fails to write them cannot pass on a leftover value.
        roll->uiGridDotted = ! c.dotted;
        ASSERT_TRUE (roll->handleSnapDivisionChoice (static_cast<unsigned int> (c.id)));
        EXPECT_EQ (roll->uiGridFixed, c.index);
        EXPECT_EQ (roll->uiTriplet, c.triplet);
        EXPECT_EQ (roll->uiGridDotted, c.dotted);
        EXPECT_TRUE (roll->timeSnapping);
        // Density 1 keeps item 92 ticked beside the chosen division. The Auto items stand above
        // the density items in the menu and the fixed ones below, which decides which id comes
        // first.
        const auto ticked = c.id < 61 ? std::vector<int> { c.id, 92 } : std::vector<int> { 92, c.id };
        EXPECT_EQ (tickedIds (roll->showSnapDivisionMenu()), ticked);
    }
}

TEST_F (RollSnapMenuTest, DensityAndToggleIdsAndUnknownIds)
{
    roll->timeSnapping = false;
    roll->uiGridFixed = 3;
    // Density is the id minus 91, so 93 stores 2. The choice returns true but leaves both the
    // snapping flag and the fixed division as they were.
    EXPECT_TRUE (roll->handleSnapDivisionChoice (93));
    EXPECT_EQ (AppSettings::getInstance().autoGridDensity, 2);
    EXPECT_FALSE (roll->timeSnapping) << "density leaves snapping alone";
    EXPECT_EQ (tickedIds (roll->showSnapDivisionMenu()), (std::vector<int> { 93, 64 }));

    roll->uiGridDotted = true;
    // Ids 2 and 1 are not in the menu list: they switch triplets on and off while keeping the
    // division index. Switching on also clears the dotted flag, since a grid is not both at once.
    EXPECT_TRUE (roll->handleSnapDivisionChoice (2));
    EXPECT_EQ (roll->uiGridFixed, 3);
    EXPECT_TRUE (roll->uiTriplet);
    EXPECT_FALSE (roll->uiGridDotted);
    EXPECT_TRUE (roll->timeSnapping);
    EXPECT_TRUE (roll->handleSnapDivisionChoice (1));
    EXPECT_FALSE (roll->uiTriplet);

    // Most of these values lie just outside the accepted id ranges, where a wrong bound would show
    // first. An unknown id must return false and leave the division untouched.
    for (const unsigned int id : { 0u, 3u, 58u, 67u, 72u, 77u, 80u, 85u, 90u, 94u })
        EXPECT_FALSE (roll->handleSnapDivisionChoice (id)) << id;
    EXPECT_EQ (roll->uiGridFixed, 3);
}

// The number counts lines per beat and 0 stands for a whole bar. Straight grids read as 1/(4 * n),
// so 4 gives 1/16. With triplets three lines take the place of two, so 3 gives 1/8T and 6 gives
// 1/16T, while 1 stays a plain 1/4.
TEST_F (RollSnapMenuTest, DivisionLabels)
{
    struct Case { bool triplet; int divisions; const char* label; };
    const Case cases[] = {
        { false, 0, "Bar" }, { false, 1, "1/4" }, { false, 2, "1/8" }, { false, 4, "1/16" },
        { true, 0, "Bar" }, { true, 1, "1/4" }, { true, 3, "1/8T" }, { true, 6, "1/16T" }, { true, 12, "1/32T" },
    };
    for (const auto& c : cases)
    {
        roll->uiTriplet = c.triplet;
        EXPECT_EQ (roll->gridDivisionLabel (c.divisions), juce::String (c.label)) << c.divisions;
    }
    roll->uiTriplet = false;
    roll->uiGridDotted = true;
    roll->uiGridFixed = 2;
    EXPECT_EQ (roll->getGridDivisionLabel(), "1/8D");
    roll->uiGridDotted = false;
    roll->uiGridFixed = -1;
    // Only the beginning is compared, because the value after it depends on the current zoom.
    EXPECT_TRUE (roll->getGridDivisionLabel().startsWith ("Auto 1/"));
}

// ---- zoom ---------------------------------------------------------------------------------------

class RollZoomTest : public RollSnapMenuTest
{
protected:
    void SetUp() override
    {
        RollSnapMenuTest::SetUp();
        AppSettings::getInstance().autoExpandTimeline = false;
        // The visible span is the timeline length divided by zoomX, here 64 / 2 = 32 beats, so the
        // view runs from beat 8 to beat 40.
        roll->timelineBeats = 64;
        roll->zoomX = 2.0f;
        roll->viewStartBeat = 8.0f;
    }
    double beatUnder (float x) const { return roll->xToBeat (x); }
};

TEST_F (RollZoomTest, HorizontalZoomKeepsTheBeatUnderTheMouseWithinItsLimits)
{
    AppSettings::getInstance().viewBeforeBarOne = false;
    const float x = roll->beatToX (16.0);
    // At factor 2 the span halves to 16 beats. Beat 16 lies a quarter of the way across, so the
    // view must start at 12 to hold it in place. Factor 1000 would give 2000 and is limited to
    // 128, and the beat must still not move.
    for (const float factor : { 2.0f, 1000.0f })
    {
        SCOPED_TRACE (factor);
        roll->zoomX = 2.0f;
        roll->viewStartBeat = 8.0f;
        roll->zoomXAround (x, factor);
        EXPECT_FLOAT_EQ (roll->zoomX, std::min (2.0f * factor, 128.0f));
        EXPECT_NEAR (beatUnder (x), 16.0, 1e-3);
    }

    // Zooming out stops at the whole timeline (which may then grow to what the view shows,
    // keeping the span on screen).
    roll->zoomX = 2.0f;
    roll->viewStartBeat = 8.0f;
    roll->zoomXAround (x, 0.001f);
    EXPECT_GE (roll->zoomX, 1.0f);
    EXPECT_FLOAT_EQ (static_cast<float> (roll->timelineBeats) / roll->zoomX, 64.0f);
    EXPECT_FLOAT_EQ (roll->viewStartBeat, 0.0f);
}

TEST_F (RollZoomTest, ViewBeforeBarOneAllowsAQuarterOfTheVisibleSpan)
{
    for (const bool before : { false, true })
    {
        AppSettings::getInstance().viewBeforeBarOne = before;
        roll->zoomX = 2.0f;
        roll->viewStartBeat = 0.0f;
        // Zooming out around the right edge pushes the view start below 0.
        roll->zoomXAround (static_cast<float> (roll->getWidth()) - 1.0f, 0.5f);
        const float visible = static_cast<float> (roll->timelineBeats) / roll->zoomX;
        EXPECT_FLOAT_EQ (roll->viewStartBeat, before ? -visible * 0.25f : 0.0f) << before;
    }
}

TEST_F (RollZoomTest, VerticalZoomKeepsTheRowAndCentresWhenEverythingFits)
{
    roll->zoomY = 5.0f;
    roll->scrollRows = 40.0f;
    const float y = 300.0f;
    const double pitch = roll->yToPitch (y);
    roll->zoomYAround (y, 2.0f);
    EXPECT_FLOAT_EQ (roll->zoomY, 10.0f);
    EXPECT_NEAR (roll->yToPitch (y), pitch, 1e-3);

    roll->zoomYAround (y, 100.0f);
    // Both limits show here: 10 * 100 is cut to 42, and 42 * 0.0001 is raised to 0.5.
    EXPECT_FLOAT_EQ (roll->zoomY, 42.0f);
    roll->zoomYAround (y, 0.0001f);
    EXPECT_FLOAT_EQ (roll->zoomY, 0.5f);
    // 256 rows visible for 128: lo = -64, hi = -64: centred.
    EXPECT_FLOAT_EQ (roll->scrollRows, -64.0f);
}

TEST_F (RollZoomTest, ZoomDragAroundTheAnchor)
{
    AppSettings::getInstance().viewBeforeBarOne = false;
    roll->zoomDragAnchor = { roll->beatToX (20.0), 300.0f };
    // A drag amount d multiplies the zoom by 1 + d: 2 * 1.5 = 3 here, and 5 * 2 = 10 in the
    // vertical case below.
    roll->zoomDragHorizontal (0.5f);
    EXPECT_FLOAT_EQ (roll->zoomX, 3.0f);
    EXPECT_NEAR (beatUnder (roll->zoomDragAnchor.x), 20.0, 1e-3);

    roll->zoomY = 5.0f;
    roll->scrollRows = 40.0f;
    const int note = roll->yToNoteNumber (300.0f);
    roll->zoomDragVertical (1.0f);
    // Unlike zoomYAround, the vertical drag does not keep the exact pitch under the anchor but
    // lines the row's top edge up with it. The check therefore looks one pixel lower, clearly
    // inside the row.
    EXPECT_FLOAT_EQ (roll->zoomY, 10.0f);
    // The anchor now lies on the top edge of that note's row.
    EXPECT_EQ (roll->yToNoteNumber (301.0f), note);
    EXPECT_NEAR (roll->noteNumberToY (note), 300.0f, 1e-3f);
}

// A stepped wheel uses the third argument as its factor, 0.5 * 2 = 1, and a smooth one uses the
// fourth, 4 * 2.5 * 0.1 = 1. The sign of the movement is kept and zero stays zero.
TEST (RollInputSpeeds, WheelScrollAmount)
{
    juce::MouseWheelDetails wheel {};
    wheel.isSmooth = false;
    EXPECT_FLOAT_EQ (trackpadScrollCurve (wheel, 0.5f, 2.0f, 4.0f), 1.0f);
    wheel.isSmooth = true;
    EXPECT_FLOAT_EQ (trackpadScrollCurve (wheel, 0.1f, 2.0f, 4.0f), 4.0f * 2.5f * 0.1f);
    EXPECT_FLOAT_EQ (trackpadScrollCurve (wheel, -0.1f, 2.0f, 4.0f), -4.0f * 2.5f * 0.1f);
    EXPECT_FLOAT_EQ (trackpadScrollCurve (wheel, 0.0f, 2.0f, 4.0f), 0.0f);
}

TEST_F (RollSnapMenuTest, InputSpeedSliders)
{
    // The member pointer lets one table name the setting that a row should change, so the loop can
    // read any of the three fields.
    struct Case { int slider; float v; float AppSettings::*setting; float expected; };
    // Slider 0 is linear, 1 + 4v, with v held to 0 to 1. Sliders 1 and 2 double the speed every
    // quarter: 0.25 gives 0.5, 0.5 gives 1 and 0.75 gives 2. Close to the middle they snap to
    // exactly 1, as 0.51 and 0.49 show.
    const Case cases[] = {
        { 0, 0.5f, &AppSettings::trackpadScrollSpeed, 3.0f }, { 0, -1.0f, &AppSettings::trackpadScrollSpeed, 1.0f },
        { 0, 2.0f, &AppSettings::trackpadScrollSpeed, 5.0f },
        { 1, 0.51f, &AppSettings::mouseWheelSpeed, 1.0f }, { 1, 1.0f, &AppSettings::mouseWheelSpeed, 4.0f },
        { 1, 0.0f, &AppSettings::mouseWheelSpeed, 0.25f }, { 1, 0.75f, &AppSettings::mouseWheelSpeed, 2.0f },
        { 2, 0.25f, &AppSettings::middleDragZoomSpeed, 0.5f }, { 2, 0.49f, &AppSettings::middleDragZoomSpeed, 1.0f },
    };
    auto& s = AppSettings::getInstance();
    for (const auto& c : cases)
    {
        roll->setInputSpeedFromSlider (c.slider, c.v);
        EXPECT_FLOAT_EQ (s.*c.setting, c.expected) << c.slider << " at " << c.v;
    }
}

} // namespace
} // namespace tq::test
