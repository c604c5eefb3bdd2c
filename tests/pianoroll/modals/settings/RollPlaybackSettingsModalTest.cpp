// The Playback Settings modal: fields, apply rules, the processor's copies, the audition switch
// and the scrolling of a low roll.

#include "SettingsModalFixture.h"

#include "processor/core/TonquillAudioProcessor.h"

namespace tq::test
{

// Opens the playback panel through the roll's command hook, types into its two text fields and
// presses its buttons, then checks the start bar, the loop count and the open flag on the roll.
// open() also paints, and the tests take the rectangles they press from modal() after that paint.
// The typed texts count only when APPLY is pressed, while the audition row changes the shared
// AppSettings at once. One test connects a processor to the roll to see the same values arrive
// there. Further tests cover how the panel fits a low roll and how it is drawn.
class RollPlaybackSettingsTest : public SettingsModalTest
{
protected:
    void open()
    {
        // A failed ASSERT leaves only this helper, not the test that called it, but it does keep
        // the empty hook from being called on the next line.
        ASSERT_TRUE (static_cast<bool> (roll->commandHooks.openPlaybackSettings));
        roll->commandHooks.openPlaybackSettings();
        paintSlot (PaintSlot::playbackSettingsModal);
    }
    RollPlaybackSettingsState& modal() { return roll->settingsModals.playback; }
    // Types the texts and presses APPLY.
    void apply (const juce::String& bar, const juce::String& loop)
    {
        // Opening comes first because the fields exist only while the panel is open; after APPLY
        // or CANCEL the field pointers are null.
        open();
        modal().barField->setText (bar, false);
        modal().loopField->setText (loop, false);
        pressAt (modal().applyRect.getCentre());
    }
};

TEST_F (RollPlaybackSettingsTest, OpeningFillsTheFieldsFromTheRoll)
{
    // Both values have a fraction, so both are shown with two decimals; a whole loop count is
    // shown without any, as the reopened texts in ApplyRules show.
    roll->loopStartBar = 2.5;
    roll->loopCount = 1.5;
    open();
    ASSERT_NE (modal().barField, nullptr);
    EXPECT_EQ (modal().barField->getName(), "bar");
    EXPECT_EQ (modal().loopField->getName(), "loop");
    EXPECT_EQ (modal().barField->getText(), "2.50");
    EXPECT_EQ (modal().loopField->getText(), "1.50");
    EXPECT_EQ (modal().barField->getParentComponent(), roll.get());
    // the fields sit one pixel inside their boxes
    EXPECT_EQ (modal().barField->getBounds(), modal().barBox.reduced (1.0f).toNearestInt());
}

TEST_F (RollPlaybackSettingsTest, ApplyRules)
{
    struct Case
    {
        const char* bar;
        const char* loop;
        double startBar, loopCount;
        const char* reopenedLoop;
    };
    // The rows run in order on one roll, so a refused start bar shows up as the value of the row
    // before. "0.5" and the empty text leave 1.25 in place. A loop text of "0", "0.5" or nothing
    // gives 0.0, and "2.." is read as 2.0. A null reopenedLoop stands for the sign shown for a
    // loop count of 0.0.
    const Case cases[] = {
        { "1.25", "3", 1.25, 3.0, "3" },
        { "0.5", "0", 1.25, 0.0, nullptr },
        { "", "0.5", 1.25, 0.0, nullptr },
        { "4", "", 4.0, 0.0, nullptr },
        { "1", "1.5", 1.0, 1.5, "1.50" },
        { "2..", "2", 2.0, 2.0, "2" },
    };
    roll->loopStartBar = 1.0;
    for (const auto& c : cases)
    {
        apply (c.bar, c.loop);
        EXPECT_FALSE (roll->playbackSettingsOpen) << c.bar << " / " << c.loop;
        EXPECT_EQ (roll->loopStartBar, c.startBar) << c.bar;
        EXPECT_EQ (roll->loopCount, c.loopCount) << c.loop;
        EXPECT_EQ (modal().barField, nullptr);
        // Clearing the pointers is not enough: the editors must also be gone from the roll's
        // children, or they would pile up with each opening.
        EXPECT_EQ (childrenNamed ("bar") + childrenNamed ("loop"), 0);
        open();
        EXPECT_EQ (modal().loopField->getText(),
                   c.reopenedLoop != nullptr ? juce::String (c.reopenedLoop) : juce::String::fromUTF8 ("\xe2\x88\x9e"));
        pressAt (modal().cancelRect.getCentre());
    }
}

TEST_F (RollPlaybackSettingsTest, ApplyWritesTheProcessorsCopiesAtOnce)
{
    TonquillAudioProcessor processor;
    // The roll holds a plain pointer to this local processor, so it is set back to null before the
    // processor goes out of scope.
    roll->processor = &processor;
    apply ("3.5", "2");
    EXPECT_EQ (processor.block.loopStartBar.load(), 3.5);
    EXPECT_EQ (processor.block.loopCount.load(), 2.0);
    // cancel changes nothing anywhere
    open();
    modal().barField->setText ("7", false);
    pressAt (modal().cancelRect.getCentre());
    EXPECT_EQ (roll->loopStartBar, 3.5);
    EXPECT_EQ (processor.block.loopStartBar.load(), 3.5);
    roll->processor = nullptr;
}

TEST_F (RollPlaybackSettingsTest, CloseOutsideAndInsidePresses)
{
    struct Case
    {
        const char* name;
        std::function<juce::Point<float> (const RollPlaybackSettingsState&)> where;
        bool open;
    };
    const Case cases[] = {
        { "close", [] (const RollPlaybackSettingsState& m) { return m.closeRect.getCentre(); }, false },
        { "outside", [] (const RollPlaybackSettingsState&) { return juce::Point<float> (3.0f, 3.0f); }, false },
        { "inside", [] (const RollPlaybackSettingsState& m) { return m.panel.getPosition().translated (4.0f, 60.0f); }, true },
    };
    for (const auto& c : cases)
    {
        roll->loopStartBar = 1.0;
        open();
        // The typed 5 makes the check meaningful: closing by either way must drop it and leave the
        // start bar at 1.0.
        modal().barField->setText ("5", false);
        pressAt (c.where (modal()));
        EXPECT_EQ (roll->playbackSettingsOpen, c.open) << c.name;
        EXPECT_EQ (roll->loopStartBar, 1.0) << c.name;
        // The inside press leaves the panel open, so it is cancelled here before another open().
        if (roll->playbackSettingsOpen)
            pressAt (modal().cancelRect.getCentre());
    }
}

TEST_F (RollPlaybackSettingsTest, AuditionFlipsAtOnceAndCancelKeepsIt)
{
    auto& s = AppSettings::getInstance();
    s.auditionWhilePlaying = true;
    open();
    pressAt (modal().auditionRow.getCentre());
    EXPECT_FALSE (s.auditionWhilePlaying);
    EXPECT_TRUE (roll->playbackSettingsOpen);
    // An empty result means that no value could be read from the file, and the check on the file
    // is then left out.
    if (const auto v = settingsFileValue ("auditionWhilePlaying"); v.isNotEmpty())
    {
        EXPECT_EQ (v, "false");
    }
    pressAt (modal().cancelRect.getCentre());
    EXPECT_FALSE (s.auditionWhilePlaying);
}

TEST_F (RollPlaybackSettingsTest, FieldsRefuseOtherCharactersAndAnEleventh)
{
    open();
    auto& field = *modal().barField;
    field.setText ({}, false);
    // The letters and the minus are dropped and the rest keeps its order: 1, 2, 3, the point and 4
    // give "123.4".
    field.insertTextAtCaret ("1a2-3.b4");
    EXPECT_EQ (field.getText(), "123.4");
    // Five characters are there already and ten more are offered; the field takes five of them and
    // stops at ten.
    field.insertTextAtCaret ("5678901234");
    EXPECT_EQ (field.getText().length(), 10);
}

// A roll too low for the panel shows it whole, below the tool row, at the scale it holds; the
// wheel leaves it in place and its buttons answer where they are drawn.
TEST_F (RollPlaybackSettingsTest, LowRollShowsThePanelWholeAtTheScaleItHolds)
{
    for (const int percent : { 100, 200 })
    {
        setScale (percent);
        const float s = percent / 100.0f;
        roll->setSize (1046, 300);
        open();
        const float top = static_cast<float> (roll->toolbarH) + 10.0f;
        // The share of its full height that the panel can keep between the tool row and a 10 px
        // margin at the bottom. The height 334 * s * fit is then 300 - top - 10 at both scales,
        // which puts the bottom edge at 290.
        const float fit = (300.0f - top - 10.0f) / (334.0f * s);
        juce::MouseWheelDetails wheel {};
        wheel.deltaY = -100.0f;
        // The rectangles are read after the wheel and a new paint, so a panel that had scrolled
        // away would fail the position check.
        roll->wheelAt (pointer ({ 500.0f, 150.0f }), wheel);
        paintSlot (PaintSlot::playbackSettingsModal);
        const auto panel = modal().panel;
        EXPECT_NEAR (panel.getY(), top, 0.01f) << percent;
        EXPECT_NEAR (panel.getHeight(), 334.0f * s * fit, 0.01f) << percent;
        EXPECT_LE (panel.getBottom(), 290.01f) << percent;
        EXPECT_TRUE (panel.contains (modal().cancelRect)) << percent;
        pressAt (modal().cancelRect.getCentre());
        EXPECT_FALSE (roll->playbackSettingsOpen) << percent << ": CANCEL did not close the panel";
    }
}

TEST_F (RollPlaybackSettingsTest, PaintsFrameSwitchAndApplyAtBothScales)
{
    roll->setSize (1046, 800);  // the whole panel in view at scale 2
    for (const int percent : { 100, 200 })
    {
        setScale (percent);
        const float s = percent / 100.0f;
        auto& settings = AppSettings::getInstance();
        for (const bool on : { false, true })
        {
            settings.auditionWhilePlaying = on;
            open();
            const auto image = paintSlot (PaintSlot::playbackSettingsModal);
            const auto& m = modal();
            EXPECT_NEAR (m.panel.getWidth(), std::min (1046.0f - 40.0f, 400.0f * s), 0.01f);
            const auto& row = m.auditionRow;
            // the knob: white on the right when on, slate on the left when off
            const float knobY = row.getCentreY();
            // The knob's centre in its "on" place: 10 px to the end of the switch, 2 px of inset
            // and 5.5 px of radius put it 17.5 px left of the row's right edge at 100%. In the
            // "off" place it is 40 - 7.5 = 32.5 px from that edge.
            const auto right = at (image, { row.getRight() - 10.0f * s - 2.0f * s - 5.5f * s, knobY });
            const auto left = at (image, { row.getRight() - 40.0f * s + 2.0f * s + 5.5f * s, knobY });
            if (on)
                EXPECT_TRUE (near (right, juce::Colours::white, 10)) << percent << right.toDisplayString (true);
            else
                EXPECT_TRUE (near (left, juce::Colour (0xFF94A3B8), 10)) << percent << left.toDisplayString (true);
            // APPLY carries the accent, CANCEL stays dark
            const auto apply = at (image, m.applyRect.getCentre().translated (-m.applyRect.getWidth() / 3.0f, 0.0f));
            // A third of the width left of the centre is a sixth of the width in from the left
            // edge, so the sample stays away from the middle of the button.
            const auto cancel = at (image, m.cancelRect.getCentre().translated (-m.cancelRect.getWidth() / 3.0f, 0.0f));
            EXPECT_GT (apply.getBrightness(), cancel.getBrightness() + 0.2f);
            pressAt (m.cancelRect.getCentre());
        }
    }
}

} // namespace tq::test
