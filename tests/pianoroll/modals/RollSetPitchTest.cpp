// Set Pitch: the one reader of typed pitches on the 12-tone and a 19-division grid, the
// formatter, applying to points and whole notes, the modal's drawing and its presses and keys.

#include "pianoroll/core/RollFixture.h"

#include "support/PointBuilders.h"

namespace tq::test
{
namespace
{

// Tests Set Pitch from the typed text to the changed notes. The readers turn text into a pitch in
// semitones, with C5 at 60 and -1 for text they refuse, and the formatter writes pitches that they
// can read back. The other tests open the modal on chosen points and whole notes, type into its
// editors, apply or close it, and look at the stored notes and the undo depth. Drawing the modal
// stores the rectangles of its controls, so a test has to paint before it can press them.
class RollSetPitchTest : public RollTest
{
protected:
    void TearDown() override
    {
        AppSettings::getInstance().uiScale = savedScale;
        RollTest::TearDown();
    }

    // A single left click in one place: the press position equals the current one, so it can't
    // pass for a drag.
    static RollPointer pressAtPoint (juce::Point<float> at)
    {
        RollPointer p;
        p.position = p.pressPosition = at;
        p.modifiers = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
        p.clickCount = 1;
        return p;
    }

    void type (SetPitchTextEditor* editor, const juce::String& text)
    {
        // Fails the test when the modal has no editor, and leaves this helper before the null
        // pointer is used.
        ASSERT_NE (editor, nullptr);
        editor->setText (text, juce::dontSendNotification);
    }

    // Read when the fixture is built, before a test can change the scale.
    int savedScale = AppSettings::getInstance().uiScale;
};

struct ReadCase
{
    const char* text;
    double expected;  // -1: refused
};

TEST_F (RollSetPitchTest, TwelveToneReaderAcceptsNamesAndRefusesTheRest)
{
    // The pitch is 12 times the octave plus the step, with the cents added as hundredths. Eb3 -20
    // is 36 + 3 - 0.2 = 38.8. Without an octave 5 is used, so Bb is 70. G#9 +1200 would be 128 and
    // is held to 127.99, while C-1 falls below 0 and is refused.
    const ReadCase cases[] = {
        { "c5", 60.0 },
        { "C5", 60.0 },
        { "  G#5 ", 68.0 },
        { "C4 +40", 48.4 },
        { "Eb3 -20", 38.8 },
        { "A#3", 46.0 },
        { "Bb3", 46.0 },   // a lower-case b after B is a flat
        { "bb3", 46.0 },
        { "Bb", 70.0 },
        { "G#5 +150\xc2\xa2", 69.5 },
        { "C5 +40\xc2\xa2", 60.4 },
        { "G#9 +1200", 127.99 },  // clamped at the top
        { "B9 +200", 121.0 },
        { "C-1", -1.0 },    // -12: below 0
        { "BB3", -1.0 },    // the second B is not read
        { "F4xyz", -1.0 },
        { "D4 +abc", -1.0 },
        { "C4 + 40", -1.0 },
        { "hello", -1.0 },
        { "", -1.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_NEAR (roll->readSetPitchText (juce::String::fromUTF8 (c.text)), c.expected, 1e-9);
    }
}

TEST_F (RollSetPitchTest, FormatterTextsReadBackOnTheTwelveToneGrid)
{
    // The nearest note is named and the rest is given in cents, so 59.8 is C5 less 20. For 60.004
    // the rest rounds to zero cents and is left out.
    const std::pair<double, const char*> cases[] = {
        { 60.0, "C5" }, { 69.0, "A5" }, { 60.4, "C5 +40\xc2\xa2" }, { 59.8, "C5 -20\xc2\xa2" }, { 60.004, "C5" }, { 11.0, "B0" },
    };
    for (const auto& [pitch, text] : cases)
    {
        SCOPED_TRACE (text);
        EXPECT_EQ (roll->formatPitchText (pitch), juce::String::fromUTF8 (text));
        // The text holds whole cents, so the pitch comes back rounded to two decimals.
        EXPECT_NEAR (roll->readSetPitchText (roll->formatPitchText (pitch)), std::round (pitch * 100.0) / 100.0, 1e-9);
    }
    EXPECT_EQ (roll->parseSetPitchInput ("C5"), -1.0);  // no degree names on the 12-tone grid
}

TEST_F (RollSetPitchTest, NineteenDivisionGridReadsItsDegreeNamesWithCents)
{
    roll->edoDivisions = 19;
    // One degree is about 0.632 semitones, or 63 cents.
    const double step = 12.0 / 19.0;
    // 23 degrees in a row around C5, so each of the 19 names comes up and both neighbouring
    // octaves are entered.
    for (int k = -10; k <= 12; ++k)
    {
        const double pitch = 60.0 + k * step;
        const auto name = roll->formatPitchText (pitch);
        SCOPED_TRACE (name);
        EXPECT_NEAR (roll->parseSetPitchInput (name), pitch, 1e-9);
        // Cents count from the degree's own pitch and stay hundredths of a semitone on this grid
        // too.
        EXPECT_NEAR (roll->readSetPitchText (name + " +10"), pitch + 0.1, 1e-9);
        // The formatter's cents read back.
        EXPECT_EQ (roll->formatPitchText (pitch + 0.1), name + " +10");
        // Five cents is far less than half a degree, so the same name is still the nearest.
        EXPECT_EQ (roll->formatPitchText (pitch - 0.05), name + " -5");
    }
    // The degree nearest to 127 is 106 steps above C5, about 126.95. Adding 500 cents goes past
    // the top and is held to 127.99.
    const auto top = roll->formatPitchText (roll->snapPitchToEdoGrid (127.0));
    EXPECT_DOUBLE_EQ (roll->readSetPitchText (top + " +500"), 127.99);
    // Cents that lead below 0 are held to 0 here, unlike the bare C-1 in the 12-tone table, which
    // is refused.
    EXPECT_DOUBLE_EQ (roll->readSetPitchText (roll->formatPitchText (0.0) + " -50"), 0.0);

    // Not a degree name: the note-name reader takes it (no octave digits here).
    EXPECT_EQ (roll->parseSetPitchInput ("G#"), -1.0);
    EXPECT_DOUBLE_EQ (roll->readSetPitchText ("G#"), 68.0);
    // Trailing text that is no number of cents is refused by the degree reader, and the note-name
    // reader doesn't rescue it.
    EXPECT_EQ (roll->parseSetPitchInput ("C5 abc"), -1.0);
    EXPECT_EQ (roll->readSetPitchText ("C5 abc"), -1.0);
    EXPECT_EQ (roll->readSetPitchText ("X5"), -1.0);
}

TEST_F (RollSetPitchTest, ApplyMovesPointsAndSetsWholeNotesInOneUndoStep)
{
    // The middle point, index 1, rises a semitone. With the 0.25 set below it sounds at 60 + 0.25
    // + 1.0 = 61.25.
    auto curved = curve (60, 0.0, 2.0, tq::testing::pitchCurve ({ { 0.0, 0.0 }, { 0.5, 1.0 }, { 1.0, 0.0 } }));
    curved.mp = 0.25;
    const int a = add (curved);
    const int plain = add (makeNote (50, 4.0, 1.0));
    const int flat = add (curve (40, 6.0, 1.0, tq::testing::pitchCurve ({ { 0.0, 0.0 }, { 1.0, 2.0 } })));

    // One point of the first note and two whole notes. The modal opens with the point's pitch, not
    // that of the notes.
    roll->openSetPitchModal ({ { a, 1 } }, { plain, flat });
    ASSERT_TRUE (roll->setPitchOpen);
    EXPECT_EQ (roll->setPitch.noteEditor->getText(), juce::String::fromUTF8 ("C#5 +25\xc2\xa2"));  // the point's pitch 61.25
    // 440 * 2^((61.25 - 69) / 12), as A5 at 69 is the reference.
    EXPECT_EQ (roll->setPitch.frequencyEditor->getText(), "281.21");
    EXPECT_EQ (roll->setPitch.referenceEditor->getText(), "440.0");
    type (roll->setPitch.noteEditor.get(), "C5 +70");
    // Read after the notes were added, so the difference below counts the apply alone. One step
    // covers all three notes.
    const int depth = seq.getUndoDepth();
    roll->applySetPitchText();

    EXPECT_FALSE (roll->setPitchOpen);
    EXPECT_EQ (roll->getNumChildComponents(), 0);
    EXPECT_EQ (seq.getUndoDepth(), depth + 1);
    // The target is 60.7. The note stays at 60.25, so the point takes up the remaining 0.45 and
    // keeps its time.
    EXPECT_NEAR (cached (a).PP[1].p, 60.7 - 60.25, 1e-9);
    EXPECT_DOUBLE_EQ (cached (a).PP[1].t, 0.5);
    // 60.7 is stored as the nearest whole pitch, 61, and a remainder of -0.3.
    EXPECT_EQ (cached (plain).nn, 61);
    EXPECT_NEAR (cached (plain).mp, -0.3, 1e-9);
    for (const auto& p : cached (flat).PP)
        EXPECT_NEAR (40 + p.p, 60.7, 1e-9);  // the curve lies flat on the target
    // A whole note with a curve keeps its 40; its points carry the move, 20.7 each.
    EXPECT_EQ (cached (flat).nn, 40);
}

TEST_F (RollSetPitchTest, FrequencyModeUsesTheTypedReferenceAndStoresIt)
{
    const int plain = add (makeNote (50, 0.0, 1.0));
    roll->openSetPitchModal ({}, { plain });
    roll->setSetPitchInputMode (RollSetPitchState::frequencyMode);
    // 432 Hz against a reference of 432 is exactly 69. Against the usual 440 it would be about
    // 68.68, so the zero remainder below shows that the typed reference was used.
    type (roll->setPitch.frequencyEditor.get(), "432");
    type (roll->setPitch.referenceEditor.get(), "432");
    roll->applySetPitchText();
    EXPECT_EQ (cached (plain).nn, 69);
    EXPECT_NEAR (cached (plain).mp, 0.0, 1e-9);
    EXPECT_DOUBLE_EQ (roll->referenceA4Hz, 432.0);
}

TEST_F (RollSetPitchTest, UnreadableInputClosesWithoutChangeOrReference)
{
    const int plain = add (makeNote (50, 0.0, 1.0));
    struct Case
    {
        int mode;
        const char* text;
    };
    // Mode 0 reads the note text and mode 1 the frequency. H is no note name, C-1 lies below 0,
    // zero and negative frequencies have no pitch, and 440Hz is refused for its trailing letters.
    for (const auto& c : { Case { 0, "H4" }, Case { 0, "C-1" }, Case { 1, "0" }, Case { 1, "-5" }, Case { 1, "440Hz" } })
    {
        SCOPED_TRACE (c.text);
        roll->openSetPitchModal ({}, { plain });
        roll->setSetPitchInputMode (c.mode);
        type (c.mode == 0 ? roll->setPitch.noteEditor.get() : roll->setPitch.frequencyEditor.get(), c.text);
        // Readable by itself, yet it must not be stored when the pitch or frequency is refused.
        type (roll->setPitch.referenceEditor.get(), "415");
        const int depth = seq.getUndoDepth();
        roll->applySetPitchText();
        // Applying closes the modal even when the text was refused.
        EXPECT_FALSE (roll->setPitchOpen);
        EXPECT_EQ (seq.getUndoDepth(), depth);
        EXPECT_EQ (cached (plain).nn, 50);
        EXPECT_DOUBLE_EQ (roll->referenceA4Hz, 440.0);
    }
}

TEST_F (RollSetPitchTest, ReturnAppliesAndEscapeGoesOnToTheRollWhichCloses)
{
    const int plain = add (makeNote (50, 0.0, 1.0));
    roll->openSetPitchModal ({}, { plain });
    type (roll->setPitch.noteEditor.get(), "D5");
    // True means that the editor took the key itself.
    EXPECT_TRUE (roll->setPitch.noteEditor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_FALSE (roll->setPitchOpen);
    EXPECT_EQ (cached (plain).nn, 62);

    roll->openSetPitchModal ({}, { plain });
    const juce::KeyPress escape (juce::KeyPress::escapeKey);
    // The editor must leave Escape untaken, or the key would not get to the roll, which closes the
    // modal.
    EXPECT_FALSE (roll->setPitch.noteEditor->keyPressed (escape));
    EXPECT_TRUE (roll->keyPressed (escape));
    EXPECT_FALSE (roll->setPitchOpen);
    EXPECT_EQ (roll->setPitch.noteEditor, nullptr);
    EXPECT_EQ (roll->getNumChildComponents(), 0);
}

// Derives from the fixture above so that its TearDown puts back the scale each run sets.
class RollSetPitchScaleTest : public RollSetPitchTest, public ::testing::WithParamInterface<int>
{
};

TEST_P (RollSetPitchScaleTest, DrawingStoresTheRectanglesAndShowsOnlyTheModesEditor)
{
    AppSettings::getInstance().uiScale = GetParam();
    const float s = GetParam() / 100.0f;
    roll->openSetPitchModal ({}, {});
    EXPECT_EQ (roll->setPitch.noteEditor->getText(), "C5");
    // Painting fills in the rectangles compared below.
    auto image = paintSlot (PaintSlot::setPitchModal);
    const auto& m = roll->setPitch;
    const auto centre = roll->getLocalBounds().toFloat().getCentre();
    EXPECT_NEAR (m.panel.getWidth(), 340.0f * s, 0.01f);
    EXPECT_NEAR (m.panel.getCentreX(), centre.x, 0.01f);
    EXPECT_NEAR (m.panel.getCentreY(), centre.y, 0.01f);
    EXPECT_NEAR (m.apply.getY() - m.panel.getY(), 292.0f * s, 0.01f);
    EXPECT_NEAR (m.apply.getWidth(), 145.0f * s, 0.01f);
    // Two buttons of 145 and a gap of 10 make 300, which is the panel's 340 less 20 on either
    // side.
    EXPECT_NEAR (m.apply.getX() - m.cancel.getRight(), 10.0f * s, 0.01f);
    EXPECT_NEAR (m.frequencyModeButton.getY() - m.panel.getY(), 136.0f * s, 0.01f);
    EXPECT_NEAR (m.close.getRight(), m.panel.getRight() - 16.0f * s, 0.01f);
    EXPECT_TRUE (m.noteEditor->isVisible());
    EXPECT_FALSE (m.frequencyEditor->isVisible());
    EXPECT_EQ (m.noteEditor->getBounds(), juce::Rectangle<float> (m.panel.getX() + 20.0f * s, m.panel.getY() + 188.0f * s,
                                                                   300.0f * s, 28.0f * s).toNearestInt());
    // The backdrop darkens the roll outside the panel; the panel is drawn over it.
    EXPECT_EQ (image.getPixelAt (2, 2).getAlpha(), 0x80);
    EXPECT_GT (image.getPixelAt (juce::roundToInt (m.panel.getCentreX()), juce::roundToInt (m.panel.getY() + 4 * s)).getAlpha(), 0xf0);

    roll->setSetPitchInputMode (RollSetPitchState::frequencyMode);
    // Painted again before the check, since the editors are shown and hidden as the modal is
    // drawn.
    paintSlot (PaintSlot::setPitchModal);
    EXPECT_FALSE (m.noteEditor->isVisible());
    EXPECT_TRUE (m.frequencyEditor->isVisible());
    roll->closeSetPitchModal();
}

INSTANTIATE_TEST_SUITE_P (Scales, RollSetPitchScaleTest, ::testing::Values (100, 150));

TEST_F (RollSetPitchTest, PressesSwitchModesCloseAndApply)
{
    const int plain = add (makeNote (50, 0.0, 1.0));
    // Opens and paints in one go: the rectangles to be pressed come from the drawing.
    const auto open = [&]
    {
        roll->openSetPitchModal ({}, { plain });
        paintSlot (PaintSlot::setPitchModal);
    };
    open();
    // A reference, so it follows the rectangles and the mode through each reopening below.
    const auto& m = roll->setPitch;
    roll->pressAt (pressAtPoint (m.frequencyModeButton.getCentre()));
    EXPECT_EQ (m.inputMode, RollSetPitchState::frequencyMode);
    roll->pressAt (pressAtPoint (m.noteModeButton.getCentre()));
    EXPECT_EQ (m.inputMode, RollSetPitchState::noteMode);
    roll->pressAt (pressAtPoint ({ m.panel.getCentreX(), m.panel.getY() + 5.0f }));  // on the card: nothing
    EXPECT_TRUE (roll->setPitchOpen);
    roll->pressAt (pressAtPoint (m.cancel.getCentre()));
    EXPECT_FALSE (roll->setPitchOpen);

    open();
    // Outside the card counts as cancelling.
    roll->pressAt (pressAtPoint ({ 3.0f, 3.0f }));  // outside the card
    EXPECT_FALSE (roll->setPitchOpen);

    open();
    roll->pressAt (pressAtPoint (m.close.getCentre()));
    EXPECT_FALSE (roll->setPitchOpen);
    // Cancel, the outside press and the close button have all left the note as it was.
    EXPECT_EQ (cached (plain).nn, 50);

    open();
    type (roll->setPitch.noteEditor.get(), "E5");
    roll->pressAt (pressAtPoint (m.apply.getCentre()));
    EXPECT_FALSE (roll->setPitchOpen);
    EXPECT_EQ (cached (plain).nn, 64);
}

TEST_F (RollSetPitchTest, TheSelectionMenusSetPitchUsesTheSameReader)
{
    const int plain = add (makeNote (50, 0.0, 1.0));
    // With no hook set, the text goes through the roll's own reader.
    roll->commandHooks.parseSetPitchInput = nullptr;  // the roll's own degree names
    // The note keeps its pitch between the two rounds: Bb3 sets 46, then F4xyz is refused and 46
    // has to stay.
    for (const auto& [text, nn] : { std::pair<const char*, int> { "Bb3", 46 }, { "F4xyz", 46 } })
    {
        SCOPED_TRACE (text);
        roll->applySetPitchAlert (1, text, { plain });
        EXPECT_EQ (cached (plain).nn, nn);
    }
}

} // namespace
} // namespace tq::test
