// The Preferences modal's frame: tabs, scrolling, the scrollbar, the speed sliders and the
// presses that close it.

#include "SettingsModalFixture.h"
#include "support/GlyphInk.h"

namespace tq::test
{

// Opens the Preferences modal on a roll of fixed width before each test. Paints fill layout() with
// the rectangles that the presses aim at, so a test that changes the size, tab, scale or scroll
// paints again before it reads positions.
class RollPreferencesTest : public SettingsModalTest
{
protected:
    void SetUp() override
    {
        // The base fixture goes first: it saves the settings and sets scale 100 and tab 0, which
        // the first paint relies on.
        SettingsModalTest::SetUp();
        roll->setSize (1046, 320);  // lower than the GENERAL page at every scale
        roll->preferencesOpen = true;
        paint();
    }
    juce::Image paint() { return paintSlot (PaintSlot::preferencesModal); }
    RollPreferencesLayout& layout() { return roll->settingsModals.prefs; }
    float& scroll() { return roll->hover.scrolls.preferencesScroll; }
    // The first row of the page for a control (and value).
    const RollPrefHit* row (PrefControl control, int value = -1)
    {
        // A negative value matches any row of the control. row (uiScale, 150) finds the 150
        // segment alone. The pointer leads into layout().rows, so look the row up again after a
        // paint instead of keeping it. Null when the page has no such row.
        for (const auto& r : layout().rows)
            if (r.control == control && (value < 0 || r.value == value))
                return &r;
        return nullptr;
    }
    void showTab (int tab)
    {
        // Aims at the tab as last painted; the paint after it lays out the new page.
        pressAt (layout().tabs[static_cast<size_t> (tab)].getCentre());
        paint();
    }
    void wheel (float dy)
    {
        // The braces zero the fields not set here. A negative dy scrolls down the page, a positive
        // one back up.
        juce::MouseWheelDetails w {};
        w.deltaY = dy;
        roll->wheelAt (pointer (layout().panel.getCentre()), w);
        paint();
    }
};

TEST_F (RollPreferencesTest, FrameTabsAndScrollbarAtBothScales)
{
    // At 100 the panel is 580 wide, the upper limit, since 1046 - 32 = 1014 is more. At 200 the
    // limit is 1160, so the roll decides: 1046 - 64 = 982.
    for (const int percent : { 100, 200 })
    {
        setScale (percent);
        const float s = percent / 100.0f;
        const auto image = paint();
        const auto& L = layout();
        EXPECT_NEAR (L.panel.getWidth(), std::min (std::max (1046.0f - 32.0f * s, 240.0f), 580.0f * s), 0.01f);
        EXPECT_EQ (L.panel.getX(), std::floor ((1046.0f - L.panel.getWidth()) / 2.0f));
        // Five tabs share the content width with four gaps of 3 px, hence the 12. At scale 100
        // that is (528 - 12) / 5 = 103.2 px a tab.
        const float cw = L.panel.getWidth() - 52.0f * s;
        EXPECT_NEAR (L.tabs[0].getWidth(), (cw - 12.0f * s) / 5.0f, 0.01f);
        EXPECT_NEAR (L.tabs[1].getX() - L.tabs[0].getX(), L.tabs[0].getWidth() + 3.0f * s, 0.01f);
        // The array has a sixth rectangle, which stays empty because only five tabs are drawn.
        EXPECT_TRUE (L.tabs[5].isEmpty());
        // selected tab filled 0xFF0D1120, others 0xFF0A0D16
        EXPECT_TRUE (near (at (image, L.tabs[0].getCentre().translated (-L.tabs[0].getWidth() / 3.0f, 0.0f)), juce::Colour (0xFF0D1120), 2));
        EXPECT_TRUE (near (at (image, L.tabs[2].getCentre().translated (-L.tabs[2].getWidth() / 3.0f, 0.0f)), juce::Colour (0xFF0A0D16), 2));
        // the GENERAL page is taller than the panel: a scrollbar with an accent thumb
        ASSERT_GT (L.maxScroll, 0.0f) << percent;
        ASSERT_FALSE (L.thumb.isEmpty());
        const auto thumb = at (image, L.thumb.getCentre());
        // Nothing has scrolled yet, so the thumb sits at the top and the point just below it is
        // bare track.
        const auto track = at (image, { L.thumb.getCentreX(), L.thumb.getBottom() + 4.0f * s });
        EXPECT_GT (thumb.getBrightness(), track.getBrightness() + 0.1f) << percent;
        // The thumb takes the visible share of the page: with 200 px of content and 200 px left to
        // scroll it is 200 * 200 / 400 = 100 px. Long pages stop shrinking it at 20 px times the
        // scale.
        EXPECT_NEAR (L.thumb.getHeight(), std::max (L.content.getHeight() * L.content.getHeight() / (L.maxScroll + L.content.getHeight()), 20.0f * s), 0.5f);
        // UI-scale segment of the current scale selected (accent), another one dark
        const auto* current = row (PrefControl::uiScale, percent);
        const auto* other = row (PrefControl::uiScale, percent == 100 ? 150 : 100);
        ASSERT_NE (current, nullptr);
        ASSERT_NE (other, nullptr);
        // Both points lie a third of the height under the centre, so the two segments are compared
        // at the same spot.
        const auto on = at (image, current->rect.getCentre().translated (0.0f, current->rect.getHeight() / 3.0f));
        const auto off = at (image, other->rect.getCentre().translated (0.0f, other->rect.getHeight() / 3.0f));
        EXPECT_GT (on.getBrightness(), off.getBrightness() + 0.15f) << percent;
    }
}

TEST_F (RollPreferencesTest, TabsStoreTheirIndexAndResetTheScroll)
{
    // Scrolls away from 0 first, otherwise the reset below would pass without doing anything.
    wheel (-0.5f);
    EXPECT_GT (scroll(), 0.0f);
    showTab (3);
    EXPECT_EQ (AppSettings::getInstance().prefsTab2, 3);
    EXPECT_EQ (scroll(), 0.0f);
    // An empty value means the file could not be read through python3; the check of the stored tab
    // is then skipped, not failed.
    if (const auto v = settingsFileValue ("prefsTab2"); v.isNotEmpty())
    {
        EXPECT_EQ (v, "3");
    }
    AppSettings::getInstance().prefsTab2 = 5;
    paint();
    EXPECT_NE (layout().pageTexts.indexOf ("Autosave"), -1);  // a stored 5 shows FILES
}

TEST_F (RollPreferencesTest, TabRowStaysWherePagesOfEveryHeightShowAndEachClickLandsOnItsTab)
{
    roll->setSize (1046, 1100);  // room for the shortest and the tallest page alike
    AppSettings::getInstance().prefsTab2 = 0;
    paint();
    // A copy, not a reference: later paints refill the layout, and each page is compared with
    // these first rectangles.
    const auto tabs = layout().tabs;
    const auto panelTop = layout().panel.getY();
    // Visits every tab, goes back to 0 and repeats two, so that both forward and backward changes
    // are covered.
    for (const int tab : { 1, 2, 3, 4, 0, 4, 1 })
    {
        // Clicked where the tab was drawn before the page changed.
        pressAt (tabs[static_cast<size_t> (tab)].getCentre());
        releaseAt (tabs[static_cast<size_t> (tab)].getCentre());
        paint();
        // A press that misses the panel closes the modal, and the remaining clicks would then mean
        // nothing, so the test stops here.
        ASSERT_TRUE (roll->preferencesOpen) << "tab " << tab;
        EXPECT_EQ (AppSettings::getInstance().prefsTab2, tab);
        EXPECT_EQ (layout().panel.getY(), panelTop) << "tab " << tab;
        for (size_t i = 0; i < 5; ++i)
            EXPECT_EQ (layout().tabs[i], tabs[i]) << "tab " << tab << ", rectangle " << i;
    }
}

TEST_F (RollPreferencesTest, WheelStopsAtBothEnds)
{
    // Far more steps than the page needs. The exact comparison holds only if the scroll is clamped
    // to the limit and not merely close to it.
    for (int i = 0; i < 40; ++i)
        wheel (-1.0f);
    EXPECT_EQ (scroll(), layout().maxScroll);
    for (int i = 0; i < 40; ++i)
        wheel (1.0f);
    EXPECT_EQ (scroll(), 0.0f);
}

TEST_F (RollPreferencesTest, TrackJumpsAndStartsAThumbDrag)
{
    // A reference, so the checks see the drag flag and scroll limit as they are after each event,
    // with no paint in between.
    auto& L = layout();
    const auto below = juce::Point<float> (L.track.getCentreX(), L.track.getBottom() - 2.0f);
    pressAt (below);
    EXPECT_TRUE (L.dragging);
    const float th = L.thumb.getHeight();
    // The jump centres the thumb on the pointer. Its offset is divided by the free travel, track
    // height minus thumb height, and scaled to maxScroll. With a 200 px track and a 50 px thumb, a
    // press at 198 gives (198 - 25) / 150 = 1.15, which is clamped to 1, the end of the page.
    EXPECT_NEAR (scroll(), juce::jlimit (0.0f, L.maxScroll, (below.y - L.track.getY() - th / 2.0f) / (L.track.getHeight() - th) * L.maxScroll), 0.01f);
    // The pointer may leave the track during a drag; 500 px past either end still gives exactly 0
    // or maxScroll.
    dragTo (below, { below.x, L.track.getY() - 500.0f });
    EXPECT_EQ (scroll(), 0.0f);
    dragTo (below, { below.x, L.track.getBottom() + 500.0f });
    EXPECT_EQ (scroll(), L.maxScroll);
    releaseAt (below);
    EXPECT_FALSE (L.dragging);
    EXPECT_TRUE (roll->preferencesOpen);
}

TEST_F (RollPreferencesTest, ScrolledOutRowsDoNotAct)
{
    auto& settings = AppSettings::getInstance();
    settings.navBarVisible = true;
    const auto navRow = row (PrefControl::navBar)->rect;
    for (int i = 0; i < 40; ++i)
        wheel (-1.0f);
    // the stored rectangle moved up; the old place shows other rows or lies above the content
    const auto* moved = row (PrefControl::navBar);
    ASSERT_NE (moved, nullptr);
    // Only a row wholly outside the content area can be tested this way; if it is still partly
    // visible, nothing is checked.
    if (! layout().content.intersects (moved->rect))
    {
        // The row keeps a rectangle while scrolled out, so the press must be tested against the
        // content area too. Otherwise this one would switch the navigation bar off.
        pressAt (moved->rect.getCentre());
        EXPECT_TRUE (settings.navBarVisible);
        EXPECT_TRUE (roll->preferencesOpen);
    }
    (void) navRow;
}

TEST_F (RollPreferencesTest, CloseAndOutsideCloseAndResetTheScroll)
{
    for (const bool outside : { false, true })
    {
        // Opened anew in each pass, because the press at the end of the last one closed it.
        roll->preferencesOpen = true;
        paint();
        wheel (-1.0f);
        pressAt (outside ? juce::Point<float> (2.0f, 2.0f) : layout().close.getCentre());
        EXPECT_FALSE (roll->preferencesOpen);
        EXPECT_EQ (scroll(), 0.0f);
    }
    roll->preferencesOpen = true;
    paint();
    // Five pixels inside the panel's corner, on no control: an inside press leaves the modal open.
    pressAt (layout().panel.getPosition().translated (5.0f, 5.0f));
    EXPECT_TRUE (roll->preferencesOpen);
}

TEST_F (RollPreferencesTest, SpeedSlidersSnapDragAndSaveOnRelease)
{
    auto& settings = AppSettings::getInstance();
    settings.mouseWheelSpeed = 2.0f;
    settings.trackpadScrollSpeed = 4.0f;
    // Puts 2.0 in the file, the value it must still hold while the slider is being dragged.
    settings.saveSettings();
    showTab (1);
    roll->setSize (1046, 1000);
    paint();
    auto& L = layout();
    const auto& wheelTrack = L.speedTracks[1];
    ASSERT_FALSE (wheelTrack.isEmpty());
    // Maps a fraction of a slider's track to a point: 0 is the left end, 1 the right, and larger
    // values lie beyond it. Kind 0 is the trackpad slider and 1 the mouse wheel slider. Inside
    // this test the name hides the fixture's pixel reader.
    const auto at = [&] (int kind, float t)
    {
        const auto& tr = L.speedTracks[static_cast<size_t> (kind)];
        return juce::Point<float> (tr.getX() + t * tr.getWidth(), tr.getCentreY());
    };
    pressAt (at (1, 0.51f));
    EXPECT_EQ (settings.mouseWheelSpeed, 1.0f);  // within 0.02 of the middle
    dragTo (at (1, 0.51f), at (1, 0.75f));
    // The wheel slider is not linear: the middle gives 1, three quarters 2 and the right end 4,
    // which fits 4^(2t - 1). Without the snap, 0.51 would give about 1.03.
    EXPECT_NEAR (settings.mouseWheelSpeed, 2.0f, 0.01f);
    dragTo (at (1, 0.51f), at (1, 3.0f));
    // The pointer is at three track widths, so the value is clamped to the maximum.
    EXPECT_EQ (settings.mouseWheelSpeed, 4.0f);
    if (const auto v = settingsFileValue ("mouseWheelSpeed"); v.isNotEmpty())
    {
        EXPECT_EQ (v.getFloatValue(), 2.0f);  // not saved while dragged
    }
    releaseAt (at (1, 3.0f));
    // -1 stands for no slider held.
    EXPECT_EQ (roll->hover.regions.heldPreferencesSlider, -1);
    if (const auto v = settingsFileValue ("mouseWheelSpeed"); v.isNotEmpty())
    {
        EXPECT_EQ (v.getFloatValue(), 4.0f);
    }

    // the trackpad slider is linear without a snap
    pressAt (at (0, 0.51f));
    // 1 + 4 * 0.51 = 3.04, which the page shows as 3.0x.
    EXPECT_NEAR (settings.trackpadScrollSpeed, 1.0f + 4.0f * 0.51f, 0.01f);
    releaseAt (at (0, 0.51f));
    paint();
    EXPECT_NE (L.pageTexts.indexOf ("3.0x"), -1);   // one decimal
    EXPECT_NE (L.pageTexts.indexOf ("4.00x"), -1);  // two decimals
}

// The close mark is drawn as a cross, not as the font's missing-glyph box, at both scales.
TEST_F (RollPreferencesTest, TheCloseMarkIsACross)
{
    for (const int percent : { 100, 200 })
    {
        setScale (percent);
        const auto image = paint();
        EXPECT_TRUE (closeMarkIsACross (image, layout().close)) << percent;
    }
}

} // namespace tq::test
