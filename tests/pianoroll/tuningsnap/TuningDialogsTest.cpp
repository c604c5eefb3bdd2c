// The Tune dialog and the custom pitch division dialog, driven by synthetic mouse and keys and
// painted into images.

#include "pianoroll/core/RollFixture.h"
#include "pianoroll/core/RollMouseEvents.h"

#include "app/AppSettings.h"
#include "files/NoteFixtures.h"
#include "pianoroll/tuningsnap/PitchDivisionDialog.h"
#include "pianoroll/tuningsnap/TuneDialog.h"
#include "support/SpecialFiles.h"
#include "support/TestSupport.h"
#include "tuning/TuningLibrary.h"

namespace tq::test
{
namespace
{

// Renders the component with its children into a software-backed image, so the tests can read
// single pixels back without a window on screen. The image starts fully transparent.
juce::Image paintOf (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    c.paintEntireComponent (g, false);
    return image;
}

// The number of strongly red pixels in a rectangle (the division dialog's refusal hint).
int redPixels (const juce::Image& image, juce::Rectangle<int> r)
{
    int count = 0;
    for (int y = r.getY(); y < r.getBottom(); ++y)
        for (int x = r.getX(); x < r.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            // The comparison chain binds before the ternary, so a pixel adds one only when red is
            // high and both green and blue are low. White or pale text fails on green and blue.
            count += c.getRed() > 180 && c.getGreen() < 110 && c.getBlue() < 110 ? 1 : 0;
        }
    return count;
}

juce::MouseEvent mouseEventAt (juce::Component& c, juce::Point<float> at,
                               int mods = juce::ModifierKeys::leftButtonModifier)
{
    return rollMouseEvent (c, at.x, at.y, juce::ModifierKeys (mods));
}

juce::KeyPress key (int code) { return juce::KeyPress (code, juce::ModifierKeys(), 0); }

class PitchDivisionDialogTest : public RollTest
{
protected:
    // Opens the dialog through the roll's own hook and then finds it among the roll's children,
    // because the hook hands back no pointer. The first match wins, so an earlier dialog must have
    // left the roll before this runs again.
    PitchDivisionDialog* open (int current)
    {
        results.clear();
        // Answers are appended rather than stored in one variable, so the vector shows how often
        // the callback ran as well as what it passed.
        roll->commandHooks.showPitchDivisionDialog (current, [this] (int n) { results.push_back (n); });
        for (auto* child : roll->getChildren())
            if (auto* d = dynamic_cast<PitchDivisionDialog*> (child))
                return d;
        return nullptr;
    }
    std::vector<int> results;
};

TEST_F (PitchDivisionDialogTest, AnswersOnceWithTheNumberOrMinusOne)
{
    struct Case
    {
        const char* typed;
        int how;  // 0 Return, 1 Escape, 2 press outside, 3 Apply, 4 Cancel
        int expected;
    };
    // Escape, an outside press and Cancel give -1 even though a number was typed. An empty field
    // with Apply gives 0, which is an answer and not a cancel; the roll itself turns 0 down in
    // applyPitchDivision.
    const Case cases[] = { { "19", 0, 19 }, { "19", 1, -1 }, { "19", 2, -1 }, { "", 3, 0 }, { "31", 4, -1 } };
    for (const auto& k : cases)
    {
        auto* d = open (12);
        ASSERT_NE (d, nullptr);
        // The dialog covers the whole roll and draws its card inside, so the press at (1, 1)
        // further down reaches the dialog but misses the card.
        EXPECT_EQ (d->getBounds(), roll->getLocalBounds());
        EXPECT_EQ (d->getEnteredValue(), 12);
        d->divisionsField.setText (k.typed, true);
        switch (k.how)
        {
            case 0: d->keyPressed (key (juce::KeyPress::returnKey)); break;
            case 1: d->keyPressed (key (juce::KeyPress::escapeKey)); break;
            case 2: d->mouseDown (mouseEventAt (*d, { 1.0f, 1.0f })); break;
            case 3: d->applyButton.onClick(); break;
            default: d->cancelButton.onClick(); break;
        }
        // If this second close also answered, results would hold two entries, for example 19 and
        // 77, and the comparison with a one-element vector would fail.
        d->closeWithResult (77);  // a second close does nothing
        EXPECT_EQ (results, std::vector<int> { k.expected }) << k.typed << " " << k.how;
        EXPECT_EQ (d->getParentComponent(), nullptr);
        // Runs the message loop briefly so that work posted by closing is handled before the next
        // dialog opens.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }
}

TEST_F (PitchDivisionDialogTest, RefusalHintTurnsRedOutsideTheRangeAtBothScales)
{
    for (const int percent : { 100, 200 })
    {
        AppSettings::getInstance().setUiScalePercent (percent);
        roll->setSize (1000, 700);
        auto* d = open (12);
        ASSERT_NE (d, nullptr);
        const auto l = d->computeLayout();
        // Taking the larger of the two makes this a lower bound: it passes when the card is at
        // least 380 scaled units wide and fails when it is narrower.
        EXPECT_NEAR (l.cardWidth, std::max (380.0f * l.scale, l.cardWidth), 1e-3);
        // The card sits slightly above the middle, with 45% of the free height over it. A card 300
        // high in this 700 high roll would start at 180.
        EXPECT_NEAR (l.cardY, (700.0f - l.cardHeight) * 0.45f, 1e-3);
        // The hint's position is relative to the card, so the card's origin is added to get dialog
        // coordinates, which match the painted image.
        const auto hint = juce::Rectangle<float> (l.cardX + l.margin, l.cardY + l.hintY, l.cardWidth - 2 * l.margin, l.hintHeight)
                              .toNearestInt();
        EXPECT_EQ (redPixels (paintOf (*d), hint), 0);
        d->divisionsField.setText ("129", true);
        EXPECT_GT (redPixels (paintOf (*d), hint), 0);
        d->closeWithResult (-1);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }
    // The scale lives in a shared settings object and would otherwise carry over into later tests.
    AppSettings::getInstance().setUiScalePercent (100);
}

TEST_F (PitchDivisionDialogTest, TheRollTakesOnlyValidNewDivisions)
{
    roll->commandHooks.promptConformOnGridChange = nullptr;
    // 2 and 128 are the ends of the accepted range. For 0 and 129 the expected 12 is the starting
    // value, reset before each call, which shows that a refused number leaves the grid unchanged.
    for (const auto& [n, expected] : { std::pair { 129, 12 }, std::pair { 0, 12 }, std::pair { 2, 2 }, std::pair { 128, 128 } })
    {
        roll->edoDivisions = 12;
        roll->applyPitchDivision (n);
        EXPECT_EQ (roll->edoDivisions, expected) << n;
    }
}

// ---- the Tune dialog ----

class TuneDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Stored tunings are removed before the dialog is built, since the tests count user
        // tunings from zero and expect no Custom tab at the start.
        for (const auto& f : TuningLibrary::getTuningsFolder().findChildFiles (juce::File::findFiles, false))
            f.deleteFile();
        dialog = std::make_unique<TuneDialog>();
        dialog->setSize (460, 480);
    }
    juce::StringArray lines() const { return juce::StringArray::fromLines (dialog->noteList.getText().trimEnd()); }

    juce::File writeScala (const juce::String& description)
    {
        auto f = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("tune-dialog-test.scl");
        // A Scala file holds a description, a note count and then the pitches; lines starting with
        // an exclamation mark are comments. 701.955 has a decimal point and so means cents, while
        // 2/1 is a ratio. The description becomes the tuning's name.
        f.replaceWithText ("! test\n" + description + "\n2\n!\n701.955\n2/1\n");
        return f;
    }
    std::unique_ptr<TuneDialog> dialog;
};

TEST_F (TuneDialogTest, OpensOnTheTabOfTheChosenTuning)
{
    EXPECT_EQ (dialog->selectedTuning, 0);
    EXPECT_EQ (dialog->categories[dialog->selectedCategory], "Just Intonation");
    EXPECT_EQ (dialog->categories.joinIntoString (","), "EDO,Historical,Just Intonation,Special,World");
}

TEST_F (TuneDialogTest, NoteListModes)
{
    // One note: the fixed root is its own pitch class.
    dialog->setNotes ({ makeNote (64, 0, 1) });
    // The root is a pitch class: 64 mod 12 = 4.
    EXPECT_EQ (dialog->getRoot(), 4);
    EXPECT_EQ (lines()[0], "E5   no change");

    // Two flat notes a fifth apart, Auto on: each line uses the lowest note sounding at its start.
    dialog->setNotes ({ makeNote (67, 0, 1), makeNote (60, 0, 1) });
    EXPECT_EQ (lines().size(), 2);
    // The notes were passed with 67 first, so this also checks that the list puts the lower note
    // first.
    EXPECT_EQ (lines()[0], "C5   no change");
    // A pure 3/2 fifth is 701.955 cents against 700 tempered, and the difference of 1.955 is shown
    // as +2.0.
    EXPECT_TRUE (lines()[1].startsWith ("G5   +2.0")) << lines()[1];
    // With the box shown every line uses its root (E): G is then a minor third.
    dialog->autoRoot = false;
    // Box ids start at 1, so id 5 is pitch class 4, E. No notification is sent, hence the explicit
    // rebuild on the next line.
    dialog->rootBox.setSelectedId (5, juce::dontSendNotification);
    dialog->rebuildNoteList();
    EXPECT_FALSE (lines()[1].startsWith ("G5   +2.0"));

    // Curved notes: a heading per beat.
    dialog->autoRoot = true;
    auto bent = makeNote (60, 0, 2);
    // Both points keep the same default pitch, so having pitch points is enough to switch the list
    // to beat headings, even without an audible bend.
    bent.PP = { PitchPoint {}, PitchPoint {} };
    bent.PP[1].t = 1.0;
    dialog->setNotes ({ bent, makeNote (64, 0, 2) });
    EXPECT_TRUE (lines()[0].contains (" Beat 0.0: Root C ")) << lines()[0];
}

TEST_F (TuneDialogTest, ReferenceClampsAndRootControlsFollowTheTuning)
{
    // The reference is held between 200 and 600, and an empty field ends at the lower limit.
    for (const auto& [typed, shown] : { std::pair { "1000", "600.0" }, std::pair { "", "200.0" }, std::pair { "439.96", "440.0" } })
    {
        dialog->referenceField.setText (typed, false);
        dialog->commitReferenceHz();
        EXPECT_EQ (dialog->referenceField.getText(), shown);
    }
    // Only the displayed text is rounded to one decimal; the last typed value is kept in full.
    EXPECT_DOUBLE_EQ (dialog->getReferenceHz(), 439.96);

    dialog->resized();
    EXPECT_TRUE (dialog->rootLabel.isVisible());
    EXPECT_FALSE (dialog->rootBox.isVisible()) << "Auto is on";
    dialog->selectedTuning = 5;  // 12-EDO: no roots
    // Visibility and positions are worked out in resized(), so it must run again after the tuning
    // is changed directly. With the root controls hidden, the reference label moves to the left
    // margin.
    dialog->resized();
    EXPECT_FALSE (dialog->rootLabel.isVisible());
    EXPECT_EQ (dialog->refLabel.getX(), 12);
}

TEST_F (TuneDialogTest, ImportSelectsByNameAndDeleteAsksFirst)
{
    dialog->importChosenFile (writeScala ("Pythagorean"));
    EXPECT_EQ (dialog->categories[dialog->selectedCategory], "Custom");
    // User tunings come after the built-in ones in the combined index, so an index at or above the
    // built-in count means a user tuning.
    ASSERT_GE (dialog->selectedTuning, static_cast<int> (dialog->builtInTunings.size()))
        << "the imported file is chosen, not the built-in of the same name";
    EXPECT_EQ (dialog->getChosenTuning().name, "Pythagorean");

    dialog->importChosenFile (writeScala ("Fifths only"));
    // Both imports used the same file path with different descriptions, and the second must not
    // replace the first.
    ASSERT_EQ (dialog->userTunings.size(), 2u);
    const int mine = dialog->selectedTuning;
    EXPECT_EQ (dialog->allTunings[static_cast<size_t> (mine)].name, "Fifths only");

    std::function<void (bool)> pending;
    // Holds the answer callback instead of calling it, so the test can check the stored files
    // after each reply.
    dialog->askDelete = [&pending] (const juce::String&, std::function<void (bool)> answer) { pending = std::move (answer); };
    dialog->resized();
    const auto row = dialog->presetRowBounds (1);
    dialog->mouseDown (mouseEventAt (*dialog, row.getCentre(), juce::ModifierKeys::rightButtonModifier));
    ASSERT_TRUE (pending != nullptr);
    pending (false);
    EXPECT_EQ (TuningLibrary::loadUserTunings().size(), 2u) << "no: the file stays";
    // Cleared so that the next assertion proves the second click asked again.
    pending = nullptr;
    dialog->mouseDown (mouseEventAt (*dialog, row.getCentre(), juce::ModifierKeys::rightButtonModifier));
    ASSERT_TRUE (pending != nullptr);
    pending (true);
    EXPECT_EQ (TuningLibrary::loadUserTunings().size(), 1u);

    // Deleting the last one removes the Custom tab.
    dialog->deleteUserTuning (static_cast<int> (dialog->builtInTunings.size()));
    EXPECT_EQ (dialog->customTab(), -1);
    EXPECT_FALSE (dialog->categories.contains ("Custom"));
}

// Files the import turns down whole are named with the reason in the note list and stored as
// nothing, not as an empty tuning.
TEST_F (TuneDialogTest, ImportOfARefusedFileSaysWhyAndStoresNothing)
{
    TempFolder folder;
    const auto declared = folder.child ("declared.scl");
    ASSERT_TRUE (declared.replaceWithText ("big\n2147483647\n100.0\n2/1\n"));
    const auto pipe = makeNamedPipe (folder.get(), "fifo.scl");
    ASSERT_NE (pipe, juce::File());
    // Opening a pipe for reading normally waits for a writer, so the import has to refuse it by
    // file type. The flag checked at the end must still be unset after all three imports.
    const PipeRelease release (pipe, 20);
    struct Case
    {
        juce::File file;
        juce::String text;
    };
    const Case cases[] = {
        { makeLinkToZeroDevice (folder.get(), "zero.scl"), "Not a readable Scala file: zero.scl (not a regular file)" },
        { pipe, "Not a readable Scala file: fifo.scl (not a regular file)" },
        { declared, "Not a readable Scala file: declared.scl (declares 2147483647 notes, more than 4096)" },
    };
    for (const auto& c : cases)
    {
        dialog->importChosenFile (c.file);
        EXPECT_EQ (dialog->noteList.getText().trimEnd(), c.text);
        EXPECT_TRUE (TuningLibrary::loadUserTunings().empty()) << c.file.getFileName();
    }
    EXPECT_FALSE (release.released.load());
}

TEST_F (TuneDialogTest, WheelStopsAtTheListEndsAndThePaintMarksTheRow)
{
    dialog->resized();
    dialog->selectedCategory = dialog->categories.indexOf ("EDO");
    const auto inList = dialog->presetList.getCentre().toFloat();
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = -10.0f;
    dialog->mouseWheelMove (mouseEventAt (*dialog, inList), wheel);
    // Eight rows of 24 make 192, and 192 - 90 + 4 = 106. The wheel step of 10 is large enough to
    // run past either end, so the clamp decides the result.
    const float limit = 24.0f * 8 - 90.0f + 4.0f;  // eight EDO presets
    EXPECT_FLOAT_EQ (dialog->scrollOffset, limit);
    wheel.deltaY = 10.0f;
    dialog->mouseWheelMove (mouseEventAt (*dialog, inList), wheel);
    EXPECT_FLOAT_EQ (dialog->scrollOffset, 0.0f);

    // Rows count within the open tab, while selectedTuning indexes the combined list, so the row
    // is translated through the preset's index.
    dialog->selectedTuning = dialog->currentPresets()[1].index;
    const auto image = paintOf (*dialog);
    const auto marked = dialog->presetRowBounds (1).toNearestInt();
    const auto plain = dialog->presetRowBounds (2).toNearestInt();
    // Samples near the left edge of a selected and an unselected row. The 0.05 margin demands a
    // visible difference, not a rounding one.
    EXPECT_GT (image.getPixelAt (marked.getX() + 2, marked.getCentreY()).getBrightness(),
               image.getPixelAt (plain.getX() + 2, plain.getCentreY()).getBrightness() + 0.05f);
}

TEST_F (TuneDialogTest, LayoutFollowsTheUiScale)
{
    for (const int percent : { 100, 200 })
    {
        AppSettings::getInstance().setUiScalePercent (percent);
        const float s = percent / 100.0f;
        dialog->setSize (static_cast<int> (460 * s), static_cast<int> (480 * s));
        dialog->resized();
        EXPECT_EQ (dialog->tabRowY, static_cast<int> (48 * s));
        EXPECT_FLOAT_EQ (dialog->presetRowBounds (0).getHeight(), static_cast<float> (static_cast<int> (24 * s)));
        // Each term is truncated separately, as the expected layout requires. At 100% this gives x
        // = 460 - 206 - 12 = 242 and y = 480 - 46 = 434; at 200% it gives 484 and 868.
        EXPECT_EQ (dialog->applyButton.getBounds(),
                   juce::Rectangle<int> (dialog->getWidth() - static_cast<int> (206 * s) - static_cast<int> (12 * s),
                                         dialog->getHeight() - static_cast<int> (46 * s), static_cast<int> (100 * s),
                                         static_cast<int> (32 * s)));
        const auto image = paintOf (*dialog);
        const auto tab = dialog->tabBounds (dialog->selectedCategory).toNearestInt();
        // Picks a tab that is certainly not the selected one, so the two sampled backgrounds must
        // differ.
        const auto other = dialog->tabBounds (dialog->selectedCategory == 0 ? 1 : 0).toNearestInt();
        EXPECT_NE (image.getPixelAt (tab.getX() + 3, tab.getY() + 3), image.getPixelAt (other.getX() + 3, other.getY() + 3));
    }
    AppSettings::getInstance().setUiScalePercent (100);
}

} // namespace
} // namespace tq::test
