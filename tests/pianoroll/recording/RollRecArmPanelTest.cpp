// The record-arm panel and its chip: rows per output mode and lanes, the suggestion chips, each
// row's arm and the processor flag it sets, a suggestion that adds and arms a lane, and the chip's
// left and right presses. The AI connect modal closes on any press.

#include "RecordingPanelsFixture.h"

namespace tq::test
{

// Exercises the record-arm panel and the chip it hangs from. A paint draws the chip first and then
// either fills the panel's rows, suggestions and hits or clears them. Tests find a hit by kind and
// id, press its centre, and compare the roll's flags with the processor's atomics or with the
// sequence's lanes. Nothing is listed without a chip, and the chip needs an armed processor, so
// SetUp arms one and opens the panel before its first paint.
class RollRecArmTest : public RecordingPanelsTest
{
protected:
    void SetUp() override
    {
        RecordingPanelsTest::SetUp();
        attachProcessor().recordingArmed.store (true);
        roll->recArmOpen = true;
        paint();
    }

    // The chip's phase, then the panel's, as the paint runs them.
    juce::Image paint()
    {
        // Tests add lanes straight to the sequence, so the cache is refreshed before the panel
        // lists them.
        roll->refreshCCLaneCache();
        juce::Image image (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        // Must come before the panel: the rectangle it sets decides whether the panel is painted
        // at all, and the panel is placed below it.
        roll->drawRecArmedPill (g);
        if (roll->recArmOpen && ! roll->canvas.recArmPillRect.isEmpty())
            roll->paintSlots[PaintSlot::recArmPanel](g);
        else
            roll->clearRecArmHitState();
        return image;
    }

    juce::StringArray labels() const
    {
        juce::StringArray out;
        // Joins a row into one string, such as "Notes | MPE", or the label alone when there is no
        // second text.
        for (const auto& r : panels().recArmRows)
            out.add (r.label + (r.subLabel.isEmpty() ? juce::String() : " | " + r.subLabel));
        return out;
    }

    // Null means that nothing pressable has this kind and id, which tests use to show that a row
    // can't be armed. The pointer leads into the panel's own list, so use it before the next
    // paint.
    const RollRecArmHit* hitOf (int kind, int id) const
    {
        for (const auto& h : panels().recArmHits)
            if (h.kind == kind && h.id == id)
                return &h;
        return nullptr;
    }

    // The hit is pressed before the repaint, which renews the list it points into. A missing hit
    // ends this helper only, not the test that called it.
    void pressHit (int kind, int id)
    {
        const auto* h = hitOf (kind, id);
        ASSERT_NE (h, nullptr) << kind << " " << id;
        pressAt (h->rect.getCentre());
        paint();
    }
};

TEST_F (RollRecArmTest, RowsPerOutputModeAndNotesArm)
{
    struct Case
    {
        const char* name;
        int outputMode;
        bool notes;
        juce::StringArray expected;
    };
    // The expression rows need both MPE output and note recording, so an overdub loses them even
    // in MPE.
    const Case cases[] = {
        { "MPE", 0, true,
          { "Notes | MPE", "Pitch bend", "Pressure", "Slide (CC74)", "Pan (CC10)", "CC LANES", "No CC lanes yet" } },
        { "pitch wheel", 1, true, { "Notes | Pitch wheel", "CC LANES", "No CC lanes yet" } },
        { "overdub in MPE", 0, false, { "Notes | overdub - no notes", "CC LANES", "No CC lanes yet" } },
    };
    for (const int percent : { 100, 200 })
        for (const auto& c : cases)
        {
            setScale (percent);
            processor->midiOutputMode.store (c.outputMode);
            panels().recordNotes = c.notes;
            paint();
            EXPECT_EQ (labels(), c.expected) << c.name;
            const float s = percent / 100.0f;
            EXPECT_NEAR (roll->recArmPanelRect.getWidth(), 250.0f * s, 0.01f);
            // The 6 px gap under the chip is the same at both scales, unlike the panel's width and
            // height.
            EXPECT_NEAR (roll->recArmPanelRect.getY(), roll->canvas.recArmPillRect.getBottom() + 6.0f, 0.01f);
            // Headings and the "No CC lanes yet" line count as rows too. The seven MPE rows give
            // 140 + 22 + 12 + 60 + 15 + 15 + 12 = 276 at 100 % and 552 at 200 %. The 3 * 20 is for
            // three rows of suggestion chips.
            const float rows = static_cast<float> (c.expected.size());
            EXPECT_NEAR (roll->recArmPanelRect.getHeight(), (rows * 20.0f + 22.0f + 12.0f + 3.0f * 20.0f + 15.0f + 15.0f + 12.0f) * s,
                         0.01f)
                << c.name;
        }
    // switching back to MPE brings the rows back with their flags
    roll->expr.recArmed[3] = true;
    processor->midiOutputMode.store (0);
    panels().recordNotes = true;
    paint();
    ASSERT_NE (hitOf (RollRecArmHit::expression, 3), nullptr);
    // Row 4 is Pan, as Notes takes row 0, so an expression's row index is one more than its id.
    EXPECT_TRUE (panels().recArmRows[4].armed);
}

TEST_F (RollRecArmTest, LaneRowsAndSuggestions)
{
    EXPECT_EQ (panels().recArmSuggestions,
               juce::StringArray ({ "+ Mod Wheel", "+ Pitch Bend", "+ Aftertouch", "+ Expression", "+ Breath", "+ Sustain" }));
    // These four controllers use up Mod Wheel, Breath, Expression and Sustain, which leaves two
    // chips on a single row.
    for (const int cc : { 1, 2, 11, 64 })
        seq.addCCLane (cc, "lane " + std::to_string (cc));
    // A lane with an empty name is listed by its number, as "CC 7".
    const int unnamed = seq.addCCLane (7, "");
    // Controller values below kHostParameterBase mark a host parameter. Such a lane gets a row
    // with a note but no hit.
    const int param = seq.addCCLane (CCAutomationLane::kHostParameterBase - 3, "Cutoff");
    paint();
    EXPECT_EQ (panels().recArmSuggestions, juce::StringArray ({ "+ Pitch Bend", "+ Aftertouch" }));
    const auto l = labels();
    EXPECT_TRUE (l.contains ("CC 7"));
    EXPECT_TRUE (l.contains ("Cutoff | not recordable - map it to a CC"));
    EXPECT_FALSE (l.contains ("No CC lanes yet"));
    EXPECT_NE (hitOf (RollRecArmHit::lane, unnamed), nullptr);
    EXPECT_EQ (hitOf (RollRecArmHit::lane, param), nullptr) << "a parameter lane can't be armed";
    // one chip row
    const float rows = static_cast<float> (panels().recArmRows.size());
    EXPECT_NEAR (roll->recArmPanelRect.getHeight(), rows * 20.0f + 22.0f + 12.0f + 20.0f + 15.0f + 15.0f + 12.0f, 0.01f);
}

TEST_F (RollRecArmTest, RowPressesArmAndMirrorIntoTheProcessor)
{
    auto& p = *processor;
    const int lane = seq.addCCLane (74, "Brightness");
    paint();
    pressHit (RollRecArmHit::lane, lane);
    EXPECT_TRUE (roll->expr.ccLaneRecArmed.at (lane));
    pressHit (RollRecArmHit::lane, lane);
    // at() throws for a missing key, so disarming has to leave a false entry in the map rather
    // than erase it.
    EXPECT_FALSE (roll->expr.ccLaneRecArmed.at (lane));

    struct Case
    {
        int id;
        std::function<bool()> rollFlag;
        std::atomic<bool>* processorFlag;
    };
    // Pitch bend keeps its roll flag in the panels, while the other three use recArmed at their
    // own id.
    const Case cases[] = {
        { 0, [this] { return panels().recordPitchBend; }, &p.recordPitch },
        { 1, [this] { return roll->expr.recArmed[1]; }, &p.recordPressure },
        { 2, [this] { return roll->expr.recArmed[2]; }, &p.recordSlide },
        { 3, [this] { return roll->expr.recArmed[3]; }, &p.recordPan },
    };
    for (const auto& c : cases)
    {
        // Comparing with the state before the press makes the check independent of the defaults,
        // and the processor has to end up equal to the roll's flag.
        const bool before = c.rollFlag();
        pressHit (RollRecArmHit::expression, c.id);
        EXPECT_EQ (c.rollFlag(), ! before) << c.id;
        EXPECT_EQ (c.processorFlag->load(), ! before) << c.id;
    }
    // Set by hand so that the press has something to clear.
    p.noteRecordingArmed.store (true);
    pressHit (RollRecArmHit::notes, 0);
    EXPECT_FALSE (panels().recordNotes);
    EXPECT_FALSE (p.noteRecordingArmed.load());
    EXPECT_EQ (hitOf (RollRecArmHit::expression, 0), nullptr) << "the expression rows go with the notes";
    EXPECT_TRUE (roll->recArmOpen);
}

TEST_F (RollRecArmTest, SuggestionAddsANamedArmedLaneAndOpensTheExpressionPanel)
{
    roll->expressionPanelOpen = false;
    // A suggestion's id is its controller number, so 1 is the Mod Wheel chip.
    pressHit (RollRecArmHit::suggestion, 1);
    const auto lanes = seq.getCCLanes();
    // Stops the test here if the lane is missing, since the lines below index the first element.
    ASSERT_EQ (lanes.size(), 1u);
    EXPECT_EQ (lanes[0].cc, 1);
    EXPECT_EQ (lanes[0].name, ccControllerName (1)) << "the controller's own name, not the chip's";
    EXPECT_TRUE (roll->expr.ccLaneRecArmed.at (lanes[0].id));
    EXPECT_EQ (roll->expressionLaneTab, kExpressionController);
    EXPECT_EQ (roll->expressionCcLaneId, lanes[0].id);
    EXPECT_TRUE (roll->expressionPanelOpen);
    EXPECT_FALSE (panels().recArmSuggestions.contains ("+ Mod Wheel"));

    struct Case
    {
        int controller;
        const char* name;
    };
    // These two aren't numbered controllers, and their lanes take the chip's text without the
    // plus. back() is the new lane because lanes are appended.
    for (const auto& c : { Case { CCAutomationLane::kPitchBend, "Pitch Bend" }, Case { CCAutomationLane::kChannelPressure, "Aftertouch" } })
    {
        pressHit (RollRecArmHit::suggestion, c.controller);
        EXPECT_EQ (seq.getCCLanes().back().name, c.name);
        EXPECT_EQ (seq.getCCLanes().back().cc, c.controller);
    }
}

TEST_F (RollRecArmTest, ChipPressesAndTheCloseButton)
{
    const auto chip = roll->canvas.recArmPillRect;
    ASSERT_FALSE (chip.isEmpty());
    pressAt (chip.getCentre(), kRight);
    EXPECT_TRUE (roll->mpeRecordOpen);
    EXPECT_TRUE (roll->recArmOpen) << "the right press leaves the panel as it was";
    // Closes the modal that the right press opened, so that the next press goes to the chip.
    roll->mpeRecordOpen = false;
    pressAt (chip.getCentre());
    EXPECT_FALSE (roll->recArmOpen);
    paint();
    EXPECT_TRUE (roll->recArmPanelRect.isEmpty());
    pressAt (chip.getCentre());
    EXPECT_TRUE (roll->recArmOpen);
    paint();
    // a press inside the panel on no row is consumed
    const auto panel = roll->recArmPanelRect;
    // Two pixels inside the bottom left corner there is no row, and the press must neither close
    // the panel nor fall through to what lies behind it.
    pressAt ({ panel.getX() + 2.0f, panel.getBottom() - 2.0f });
    EXPECT_TRUE (roll->recArmOpen);
    pressAt (panels().recArmCloseBounds.getCentre());
    EXPECT_FALSE (roll->recArmOpen);
}

TEST_F (RollRecArmTest, PanelStaysOpenThroughDisarmingAndIsPainted)
{
    processor->recordingArmed.store (false);
    paint();
    EXPECT_TRUE (roll->canvas.recArmPillRect.isEmpty());
    EXPECT_TRUE (roll->recArmPanelRect.isEmpty());
    // Disarming hides the chip and the panel but keeps the open flag, so arming again brings the
    // panel back without a press.
    EXPECT_TRUE (roll->recArmOpen);
    processor->recordingArmed.store (true);
    roll->expr.recArmed[1] = true;
    const auto image = paint();
    ASSERT_FALSE (roll->recArmPanelRect.isEmpty());
    // the panel's dark gradient under the footer, the armed box's accent outline
    const auto panel = roll->recArmPanelRect;
    EXPECT_LT (at (image, { panel.getRight() - 4.0f, panel.getBottom() - 3.0f }).getBrightness(), 0.1f);
    const auto* pressure = hitOf (RollRecArmHit::expression, 1);
    ASSERT_NE (pressure, nullptr);
    const auto* pan = hitOf (RollRecArmHit::expression, 3);
    ASSERT_NE (pan, nullptr);
    const auto accent = getTheme().getAccentColour();
    // Adds up the differences of the three channels: (10, 20, 30) against (15, 10, 30) gives 15.
    // Smaller means closer to the accent.
    const auto distance = [&accent] (juce::Colour c)
    { return std::abs (c.getRed() - accent.getRed()) + std::abs (c.getGreen() - accent.getGreen()) + std::abs (c.getBlue() - accent.getBlue()); };
    // 12 + 14 + 6 puts the sample 32 px from the panel's left edge, inside the arm boxes. The
    // offsets hold at 100 %, the scale this test runs at.
    const float boxMiddle = panel.getX() + 12.0f + 14.0f + 6.0f;
    const auto armedBox = at (image, { boxMiddle, pressure->rect.getCentreY() + 3.0f });
    const auto plainBox = at (image, { boxMiddle, pan->rect.getCentreY() + 3.0f });
    EXPECT_LT (distance (armedBox), distance (plainBox)) << "an armed row's box is tinted with the accent";
}

TEST_F (RollRecArmTest, AiConnectModalClosesOnAnyPress)
{
    // No paint follows the flag, so the press has to close the modal by the flag alone, without a
    // painted layout.
    roll->aiConnectOpen = true;
    pressAt ({ 500.0f, 300.0f });
    EXPECT_FALSE (roll->aiConnectOpen);
}

} // namespace tq::test
