// The LAYOUT and OPTIONS tabs: where each slider's press lands, the value texts, the grid
// opacity and tone kept per skin, and the three switches.

#include "pianoroll/design/DesignModalFixture.h"

#include "pianoroll/design/RollDesignRows.h"

namespace tq::test
{

// Checks the text helpers by themselves, without a roll or a painted modal: each case pairs a
// formatted value with its expected string, so a change of rounding, limit or wording shows up
// here first.
TEST (DesignValueTexts, FollowTheirRules)
{
    struct Case
    {
        juce::String text, expected;
    };
    // The thickness slider follows a square law from 0.02 to 2.0, which leaves more travel for
    // thin notes. At 10 % the factor is 0.02 + 1.98 * 0.01 = 0.0398, shown as 4.0%.
    const float f01 = 0.02f + 1.98f * 0.1f * 0.1f;  // a press 10 % along "Note Thickness"
    // The pixel part is the factor times the row height of 10, but not under 1.50: 0.0398 would
    // give 0.398 px. Rounding differs between helpers: point size and plain percent cut off (12.9
    // to 12, 65.9 to 65), while grid tone and shading depth round (25.6 to 26, 55.5 to 56). A tone
    // that rounds to 0 reads "Theme". Playhead size runs from 1 to 5, so 2.0 is (2 - 1) / 4 = 25%.
    const Case cases[] = {
        { designNoteThicknessText (f01, 10.0f), "4.0%  (1.50px)" },
        { designNoteThicknessText (2.0f, 10.0f), "200%  (20.00px)" },
        { designNoteThicknessText (0.5f, 10.0f), "50%  (5.00px)" },
        { designPointSizeText (0.3f), "Off" },
        { designPointSizeText (12.9f), "12px" },
        { designPercentText (0.659f), "65%" },
        { designPlayheadSizeText (5.0f), "100%" },
        { designPlayheadSizeText (2.0f), "25%" },
        { designGridToneText (0.004f), "Theme" },
        { designGridToneText (1.0f), "+100 white" },
        { designGridToneText (-1.0f), "-100 black" },
        { designGridToneText (0.256f), "+26 white" },
        { designShadingDepthText (1.0f), "100%" },
        { designShadingDepthText (0.555f), "56%" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.text, c.expected);
    EXPECT_NEAR (f01, 0.0398f, 1e-6);
}

TEST_F (DesignModalTest, SliderPressesSetTheirValues)
{
    roll->design.tab = kDesignTabLayout;
    paintDesign();
    const auto& settings = AppSettings::getInstance();
    const float lineWidth = roll->brushDesign.lineWidth;
    struct Case
    {
        RollDesignSlider slider;
        float fraction;
        // A getter rather than a value, because the settings live in the roll, the app settings or
        // the theme and must be read after the press.
        std::function<float()> read;
        float expected;
    };
    // Two sliders snap near their middle. Shading depth spans 0 to 2, so 0.49 would give 0.98 and
    // lands on 1.0, while 0.9 gives 1.8 untouched. Grid tone spans -1 to 1, so 0.51 would give
    // 0.02 and lands on 0.
    const Case cases[] = {
        { RollDesignSlider::noteThickness, 0.1f, [this] { return roll->noteWidthFactor; }, 0.0398f },
        { RollDesignSlider::noteThickness, 1.0f, [this] { return roll->noteWidthFactor; }, 2.0f },
        { RollDesignSlider::pointSize, 0.0f, [this] { return roll->pitchPointSize; }, 0.0f },
        { RollDesignSlider::pointSize, 0.5f, [this] { return roll->pitchPointSize; }, 12.0f },
        { RollDesignSlider::playheadOpacity, 0.25f, [this] { return roll->playheadOpacity; }, 0.25f },
        { RollDesignSlider::playheadSize, 1.0f, [this] { return roll->playheadThickness; }, 5.0f },
        { RollDesignSlider::shadingDepth, 0.49f, [&] { return settings.noteShadingDepth; }, 1.0f },
        { RollDesignSlider::shadingDepth, 0.9f, [&] { return settings.noteShadingDepth; }, 1.8f },
        { RollDesignSlider::gridTone, 0.51f, [] { return getTheme().gridTone; }, 0.0f },
        { RollDesignSlider::gridTone, 1.0f, [] { return getTheme().gridTone; }, 1.0f },
        { RollDesignSlider::gridTone, 0.0f, [] { return getTheme().gridTone; }, -1.0f },
        { RollDesignSlider::gridOpacity, 0.7f, [this] { return roll->uiGridOp; }, 0.7f },
    };
    for (const auto& c : cases)
    {
        const auto& rect = hits().sliders[static_cast<size_t> (c.slider)];
        pressSlider (rect, c.fraction);
        EXPECT_NEAR (c.read(), c.expected, 1e-3) << static_cast<int> (c.slider) << " at " << c.fraction;
        releaseAt (rect.getCentre());
        // Painting again brings the slider rectangles up to date before the next case looks one
        // up.
        paintDesign();
    }
    EXPECT_EQ (roll->brushDesign.lineWidth, lineWidth) << "the thickness is the roll's, not the brush design's";
}

TEST_F (DesignModalTest, GridToneFollowsTheDragAndIsKeptForTheSkinOnRelease)
{
    roll->design.tab = kDesignTabLayout;
    paintDesign();
    const auto& skin = getTheme().getCurrentSkin().name;
    // Copied, so that the press, the drag and the release all use the same track.
    const auto track = hits().sliders[static_cast<size_t> (RollDesignSlider::gridTone)];
    // Three quarters along a range of -1 to 1 is -1 + 2 * 0.75 = 0.5, outside the snap around 0.
    pressSlider (track, 0.75f);
    EXPECT_NEAR (getTheme().gridTone, 0.5f, 1e-4);
    dragTo (track.getCentre(), { track.getRight(), track.getCentreY() });
    EXPECT_NEAR (getTheme().gridTone, 1.0f, 1e-4) << "live while dragged";
    // Uses count because operator[] on the map would insert the very entry that must not exist
    // yet.
    EXPECT_EQ (AppSettings::getInstance().themeGridTone.count (skin), 0u) << "stored only on release";
    releaseAt ({ track.getRight(), track.getCentreY() });
    EXPECT_NEAR (AppSettings::getInstance().themeGridTone[skin], 1.0f, 1e-4);
    // Spaces are removed so the check does not depend on how the JSON is laid out, and the prefix
    // match accepts both 1 and 1.0.
    EXPECT_TRUE (settingsFileValue ("themeGridTone").removeCharacters (" ").startsWith ("{\"" + skin + "\":1"));
}

TEST_F (DesignModalTest, GridOpacityIsKeptPerSkin)
{
    auto& theme = getTheme();
    roll->design.tab = kDesignTabLayout;
    paintDesign();
    pressSlider (hits().sliders[0], 0.8f);
    releaseAt (hits().sliders[0].getCentre());
    EXPECT_NEAR (roll->uiGridOp, 0.8f, 1e-4);

    const auto pick = [&] (int skin)
    {
        // Cards get their rectangles only when the THEMES tab is painted, so the tab change and
        // the paint must come before the search.
        roll->setDesignTab (kDesignTabThemes);
        paintDesign();
        for (const auto& [index, card] : hits().cards)
            if (index == skin)
                press (card);
    };
    pick (2);  // Krypt: dark, never adjusted
    EXPECT_EQ (theme.current, 2);
    EXPECT_NEAR (roll->uiGridOp, 0.25f, 1e-6);
    // Going back to the first skin must bring back the 0.8 set above, not that skin's default.
    pick (0);
    EXPECT_NEAR (roll->uiGridOp, 0.8f, 1e-4);
}

TEST_F (DesignModalTest, OptionRowsAndSwitches)
{
    auto& settings = AppSettings::getInstance();
    roll->design.tab = kDesignTabLayout;
    paintDesign();
    press (hits().shading[2]);
    EXPECT_EQ (settings.noteShading, 2);
    press (hits().mpeShading[1]);
    EXPECT_EQ (settings.bentNoteShading, 1);
    // Read from the file right after the presses: the choice is saved without closing the modal.
    EXPECT_EQ (settingsFileValue ("noteShading"), "2");

    roll->setDesignTab (kDesignTabOptions);
    paintDesign();
    // The piano key switch is compared with its earlier state, so the test holds whichever way the
    // setting starts.
    const bool keys = settings.realisticPianoKeys;
    press (hits().toggles[0]);
    press (hits().toggles[1]);
    press (hits().toggles[2]);
    EXPECT_TRUE (roll->uiClean);
    EXPECT_TRUE (roll->flatBackground);
    EXPECT_EQ (settings.realisticPianoKeys, ! keys);
    EXPECT_TRUE (roll->designModalOpen);

    // A new roll starts with a flat background off again.
    PianoRollEditor another (seq);
    EXPECT_FALSE (another.flatBackground);
}

} // namespace tq::test
