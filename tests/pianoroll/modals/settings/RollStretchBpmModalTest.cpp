// The Stretch MIDI to BPM modal: its fields, the arguments the stretch gets and the hint.

#include "SettingsModalFixture.h"

namespace tq::test
{

// Opens the modal with a callback that records its arguments in calls, so a test can tell whether
// the stretch was asked for, and with which tempos, without stretching any notes.
class RollStretchBpmTest : public SettingsModalTest
{
protected:
    void open (double tempo)
    {
        roll->openStretchBpmModal (tempo, [this] (double from, double to, bool set) { calls.push_back ({ from, to, set }); });
        // The button rectangles are read from the modal's state after this paint, so a press needs
        // it first.
        paintSlot (PaintSlot::stretchBpmModal);
    }
    RollStretchBpmState& modal() { return roll->settingsModals.stretch; }

    struct Call
    {
        double from, to;
        bool setTempo;
    };
    // Grows with each call and is not emptied by open(); a test with several openings clears it
    // itself.
    std::vector<Call> calls;
};

TEST_F (RollStretchBpmTest, ButtonsHandTheTemposToTheStretch)
{
    // One way to leave the modal. The point is a function because the rectangles are known only
    // once the modal has been painted, after the table is built.
    struct Case
    {
        const char* name;
        const char* from;
        const char* to;
        std::function<juce::Point<float> (const RollStretchBpmState&)> where;
        bool called, setTempo;
        bool hint;
    };
    // A tempo of exactly 1 is accepted and 0.5 refused, which fixes the lower limit. An empty
    // field reads as 0 and is refused as well. Leaving by Cancel, the close mark or an outside
    // press gives neither a call nor a hint.
    const Case cases[] = {
        { "Stretch", "120", "96.5", [] (const RollStretchBpmState& m) { return m.stretchRect.getCentre(); }, true, false, false },
        { "Stretch + set", "90", "100", [] (const RollStretchBpmState& m) { return m.stretchSetRect.getCentre(); }, true, true, false },
        { "exactly 1", "1", "1", [] (const RollStretchBpmState& m) { return m.stretchRect.getCentre(); }, true, false, false },
        { "empty", "", "100", [] (const RollStretchBpmState& m) { return m.stretchRect.getCentre(); }, false, false, true },
        { "0.5", "120", "0.5", [] (const RollStretchBpmState& m) { return m.stretchSetRect.getCentre(); }, false, false, true },
        { "Cancel", "120", "100", [] (const RollStretchBpmState& m) { return m.cancelRect.getCentre(); }, false, false, false },
        { "close", "120", "100", [] (const RollStretchBpmState& m) { return m.closeRect.getCentre(); }, false, false, false },
        { "outside", "120", "100", [] (const RollStretchBpmState&) { return juce::Point<float> (2.0f, 2.0f); }, false, false, false },
    };
    for (const auto& c : cases)
    {
        calls.clear();
        // Emptied so that a hint from the case before cannot pass for one from this case.
        roll->hintText = {};
        open (120.0);
        // The false sends no change message to the field's listeners.
        modal().fromField->setText (c.from, false);
        modal().toField->setText (c.to, false);
        pressAt (c.where (modal()));
        // Refused input closes the modal too; the hint is then the only sign of it.
        EXPECT_FALSE (roll->stretchBpmOpen) << c.name;
        EXPECT_EQ (modal().fromField, nullptr) << c.name;
        // The fields must also be gone from the roll's children, not just from the modal's state.
        EXPECT_EQ (childrenNamed ("from") + childrenNamed ("to"), 0) << c.name;
        // Stops the test on a wrong count, since calls[0] is read next.
        ASSERT_EQ (calls.size(), c.called ? 1u : 0u) << c.name;
        if (c.called)
        {
            EXPECT_EQ (calls[0].from, juce::String (c.from).getDoubleValue()) << c.name;
            EXPECT_EQ (calls[0].to, juce::String (c.to).getDoubleValue()) << c.name;
            EXPECT_EQ (calls[0].setTempo, c.setTempo) << c.name;
        }
        EXPECT_EQ (roll->hintText, c.hint ? juce::String ("Stretch needs two tempos above 1 BPM") : juce::String()) << c.name;
        if (c.hint)
        {
            // Exact only because the test reads the same clock as the roll: the hint runs out 4000
            // ms after the press.
            EXPECT_EQ (roll->hintExpiry, clock.millisecondCounter() + 4000u) << c.name;
        }
    }
}

TEST_F (RollStretchBpmTest, FieldsStartAtTheTempoAndFilterTheirInput)
{
    // Three decimals go in to show that the field rounds to two.
    open (123.456);
    auto& from = *modal().fromField;
    EXPECT_EQ (from.getName(), "from");
    EXPECT_EQ (modal().toField->getName(), "to");
    EXPECT_EQ (from.getText(), "123.46");
    EXPECT_EQ (from.getBounds(), modal().fromBox.toNearestInt());
    // Emptied first, so that the text below is all the field holds. It goes in through the caret
    // because that path runs the input filter: the x and the comma are dropped, and 1234.5678 is
    // cut to 1234.56.
    from.setText ({}, false);
    from.insertTextAtCaret ("12x3,4.5678");
    EXPECT_EQ (from.getText(), "1234.56");
    // a second opening keeps the field and sets its text again
    auto* const same = modal().fromField.get();
    open (90.0);
    EXPECT_EQ (modal().fromField.get(), same);
    EXPECT_EQ (same->getText(), "90.00");
}

TEST_F (RollStretchBpmTest, PanelKeepsItsPlainSizeAtEveryScale)
{
    for (const int percent : { 100, 200 })
    {
        setScale (percent);
        open (120.0);
        const auto image = paintSlot (PaintSlot::stretchBpmModal);
        // Centred in a 1046 x 600 roll: x = 686 / 2 = 343 and y = 300 / 2 = 150, the same at both
        // scales.
        EXPECT_EQ (modal().panel, juce::Rectangle<float> ((1046.0f - 360.0f) / 2.0f, (600.0f - 300.0f) / 2.0f, 360.0f, 300.0f));
        // Three buttons share 312 px with 16 px of gaps, about 98.7 px each.
        EXPECT_EQ (modal().stretchRect.getWidth(), (312.0f - 16.0f) / 3.0f);
        // primary buttons carry the accent, Cancel is dark
        const auto stretch = at (image, modal().stretchRect.getPosition().translated (6.0f, 6.0f));
        const auto cancel = at (image, modal().cancelRect.getPosition().translated (6.0f, 6.0f));
        EXPECT_GT (stretch.getBrightness(), cancel.getBrightness() + 0.2f) << percent;
        EXPECT_TRUE (near (cancel, juce::Colour (0xFF141C28))) << cancel.toDisplayString (true);
        roll->applyStretchBpm (0);
    }
    // A roll smaller than the panel: it is neither shrunk nor pushed inside but stays centred, so
    // (300 - 360) / 2 = -30 and (200 - 300) / 2 = -50.
    roll->setSize (300, 200);
    open (120.0);
    paintSlot (PaintSlot::stretchBpmModal);
    EXPECT_EQ (modal().panel, juce::Rectangle<float> (-30.0f, -50.0f, 360.0f, 300.0f));
}

} // namespace tq::test
