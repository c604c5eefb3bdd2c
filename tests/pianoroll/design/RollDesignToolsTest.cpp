// The eyedropper overlay against a window of a known colour, the Note Settings dialog as a
// real child of the roll, the scan layers' stop colour selector on a fake analyzer with stops
// and the Design modal's hex entry.

#include "pianoroll/design/DesignModalFixture.h"

#include "pianoroll/core/RollMouseEvents.h"
#include "pianoroll/design/CustomNoteSettingsDialog.h"
#include "pianoroll/design/EyedropperOverlay.h"
#include "pianoroll/design/GradientStopSelector.h"
#include "pianoroll/design/RollColourPicker.h"
#include "processor/recording/ScanLayers.h"
#include "support/ColourSwatch.h"
#include "support/DisplayRequirement.h"
#include "support/ForgivingXErrors.h"

namespace tq::test
{
namespace
{

using Swatch = ColourSwatch;

// Runs the message loop for the given time, so that work put off by a posted message gets done.
// Tests call it before they check anything that changes only after the current call has returned.
void runMessages (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

// Counts the eyedropper overlays among the direct children of the given component; one nested
// deeper would not be counted.
int overlaysOn (juce::Component& top)
{
    int n = 0;
    for (auto* c : top.getChildren())
        n += dynamic_cast<EyedropperOverlay*> (c) != nullptr ? 1 : 0;
    return n;
}

// Adds access to the roll's colour picker feature to the modal fixture. picker() dereferences the
// feature without a check, so the roll has to exist first.
class DesignToolsTest : public DesignModalTest
{
protected:
    RollColourPicker& picker() { return *roll->colourPickerFeature; }
};

// An analyzer with three gradient stops.
class StopsAnalyzer : public ScanLayerAnalyzer
{
public:
    void stop() override {}
    void pruneRetiredResults() override {}
    // The two colour accessors below index the vector without a range check, so a caller has to
    // clamp its index to 0 up to this count less one.
    int getNumGradientStops() const override { return static_cast<int> (stops.size()); }
    juce::uint32 getGradientStopColour (int i) const override { return stops[static_cast<size_t> (i)]; }
    void setGradientStopColour (int i, juce::uint32 argb) override { stops[static_cast<size_t> (i)] = argb; }
    bool usesCustomGradient() const override { return custom; }
    // Only counts the calls, which lets a test tell one rebuild for a colour change from none or
    // several.
    void applyCustomGradient() override { ++rebuilds; }

    // Black, grey and white differ, so the colour a selector opens with tells which stop it was
    // opened on.
    std::vector<juce::uint32> stops { 0xFF000000, 0xFF808080, 0xFFFFFFFF };
    bool custom = true;
    int rebuilds = 0;
};

} // namespace

// Runs the whole way of a pick: arm, sample a real screen pixel, draw the label, release the
// button, then look at the theme, the playhead and the overlay's removal.
TEST_F (DesignToolsTest, EyedropperReadsAKnownColourAndAppliesItToTheCustomSlot)
{
    // The colour is read from a real window on the screen, which needs a display.
    TQ_SKIP_WITHOUT_DISPLAY();
    PausedLeakCheck pausedLeakCheck;
    ForgivingXErrors forgiving;
    // The three channels all differ, so a read that swapped red and blue would give 7AC421 and
    // fail the comparison.
    const juce::Colour colour (0x21, 0xC4, 0x7A);
    Swatch swatch (colour);
    swatch.setBounds (40, 40, 200, 150);
    swatch.addToDesktop (0);
    swatch.setVisible (true);

    roll->inlineEntry.pickerColourSlot = 6;
    // Starts on the first skin, so that finding the last one current at the end shows that the
    // pick switched to it.
    getTheme().setSkinIndex (0);
    roll->keyCommands.hooks.setEyedropperActive (true);
    roll->keyCommands.hooks.setEyedropperActive (true);
    auto* top = roll->getTopLevelComponent();
    EXPECT_EQ (overlaysOn (*top), 1) << "activating twice makes one overlay";
    auto* overlay = picker().getEyedropperOverlay();
    ASSERT_NE (overlay, nullptr);
    // The overlay has to cover the whole top level component, or moves and clicks outside it would
    // go to whatever lies below.
    EXPECT_EQ (overlay->getBounds(), top->getLocalBounds());
    EXPECT_TRUE (roll->hover.regions.designEyedropperArmed);

    // The overlay's point that lies over the swatch on the screen.
    const auto onSwatch = overlay->getLocalPoint (nullptr, swatch.getScreenBounds().getCentre()).toFloat();
    juce::Colour read;
    // The swatch may take a while to appear, so this tries up to 100 times with 20 ms of messages
    // between, about two seconds in all. The colour is compared only after a successful sample,
    // since && stops at the first false.
    for (int i = 0; i < 100 && ! (picker().sampleScreenPixel (overlay->localPointToGlobal (onSwatch), read) && read == colour); ++i)
    {
        swatch.repaint();
        runMessages (20);
    }
    // Also catches a loop that ran out of tries: the variable then holds the last sample, or
    // transparent black if none succeeded.
    ASSERT_EQ (read.getARGB(), colour.getARGB());
    // The move makes the overlay take its sample and remember the position, which the label and
    // the paint checks below rely on.
    overlay->mouseMove (rollMouseEvent (*overlay, onSwatch.x, onSwatch.y));
    EXPECT_TRUE (overlay->hasColour());
    EXPECT_EQ (overlay->getColour().getARGB(), colour.getARGB());
    {
        // The image starts fully transparent, so alpha 0 at a pixel after painting means that the
        // overlay drew nothing there.
        juce::Image image (juce::Image::ARGB, overlay->getWidth(), overlay->getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        overlay->paint (g);
        // The label's place follows from the last mouse position alone. A point 14 pixels in from
        // its top left corner lies in the small swatch showing the sampled colour.
        const auto label = EyedropperOverlay::labelBounds (overlay->getLastMouse());
        EXPECT_EQ (image.getPixelAt (label.getX() + 14, label.getY() + 14).getARGB(), colour.getARGB()) << "the swatch";
        EXPECT_EQ (image.getPixelAt (overlay->getLastMouse().x, overlay->getLastMouse().y).getAlpha(), 0)
            << "the sampled pixel stays uncovered";
    }
    // Releasing the button makes the pick. The checks up to the next message run hold at once:
    // skin, slot 6, playhead colour, and the picker's own pointer being null.
    overlay->mouseUp (rollMouseEvent (*overlay, onSwatch.x, onSwatch.y));
    auto& theme = getTheme();
    EXPECT_EQ (theme.current, theme.getLastSkinIndex()) << "the custom skin is current";
    EXPECT_EQ (getEffectiveSkinColour (theme.getCurrentSkin(), 6), colour.getARGB());
    EXPECT_EQ (roll->playheadColor, colour.getARGB());
    EXPECT_EQ (picker().getEyedropperOverlay(), nullptr);
    EXPECT_FALSE (roll->hover.regions.designEyedropperArmed);
    // The overlay is looked for among the children only after messages have run, because the
    // picker forgets it before it has to be gone from the component tree.
    runMessages (30);
    EXPECT_EQ (overlaysOn (*top), 0);
    swatch.removeFromDesktop();
}

// Covers both ways to cancel, then a click at a point where no colour could be read, which must
// neither pick nor end the eyedropper.
TEST_F (DesignToolsTest, RightClickAndEscapeEndTheEyedropperWithoutAColour)
{
    roll->inlineEntry.pickerColourSlot = 3;
    // This is a copy of the skins, so later changes to the theme do not show in it.
    const auto before = getTheme().skins;
    // The first round ends the overlay with a right click, the second with Escape.
    for (const bool escape : { false, true })
    {
        roll->keyCommands.hooks.setEyedropperActive (true);
        auto* overlay = picker().getEyedropperOverlay();
        ASSERT_NE (overlay, nullptr);
        int picks = 0;
        // The sampler always succeeds with red. A pick would therefore have a colour to hand over,
        // and a count of zero comes from the cancelling, not from a failed read.
        overlay->sampler = [] (juce::Point<float>, juce::Colour& c)
        {
            c = juce::Colours::red;
            return true;
        };
        // The handler is copied before it is replaced, so the counting wrapper can still pass a
        // pick on to the real one. The wrapper refers to variables of this round, so it must not
        // be called after the round ends.
        auto onPick = overlay->onPick;
        overlay->onPick = [&] (juce::Colour c)
        {
            ++picks;
            onPick (c);
        };
        if (escape)
            EXPECT_TRUE (overlay->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
        else
        {
            const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
            overlay->mouseDown (rollMouseEvent (*overlay, 10.0f, 10.0f, right));
        }
        EXPECT_EQ (picker().getEyedropperOverlay(), nullptr);
        EXPECT_EQ (picks, 0);
        // Lets posted work from this round finish before the next round arms the eyedropper again.
        runMessages (20);
    }
    EXPECT_EQ (getTheme().skins[static_cast<size_t> (getTheme().getLastSkinIndex())].name,
               before[static_cast<size_t> (getTheme().getLastSkinIndex())].name);
    // A failed read hides the label and a click there takes nothing.
    roll->keyCommands.hooks.setEyedropperActive (true);
    auto* overlay = picker().getEyedropperOverlay();
    // With a sampler that reports failure the move leaves no colour, and the release that follows
    // has nothing to pick, so the overlay stays until it is switched off below.
    overlay->sampler = [] (juce::Point<float>, juce::Colour&) { return false; };
    overlay->mouseMove (rollMouseEvent (*overlay, 10.0f, 10.0f));
    EXPECT_FALSE (overlay->hasColour());
    overlay->mouseUp (rollMouseEvent (*overlay, 10.0f, 10.0f));
    EXPECT_NE (picker().getEyedropperOverlay(), nullptr) << "still active";
    roll->keyCommands.hooks.setEyedropperActive (false);
    runMessages (20);
}

// Takes one row through the dialog's whole life at two scales: set a name and colour, cancel,
// clear, replace an open dialog, and apply an empty name.
TEST_F (DesignToolsTest, NoteSettingsDialogGrowsAppliesClearsAndCancels)
{
    for (const int scale : { 100, 200 })
    {
        SCOPED_TRACE (scale);
        setScale (scale);
        // Sizes scale with the roll: the dialog is 190 high at 100 and 380 at 200, and with the
        // colour part open 260 and 520.
        const float s = scale / 100.0f;
        const int row = 60;
        const int id = addNote (row, 1.0, 1.0);
        const float y = roll->noteNumberToY (row) + 2.0f;
        roll->commandHooks.showCustomNoteSettings (row, { 10.0f, y });
        auto* dialog = picker().getNoteSettingsDialog();
        ASSERT_NE (dialog, nullptr);
        EXPECT_EQ (dialog->getParentComponent(), roll.get());
        EXPECT_EQ (dialog->getHeight(), juce::roundToInt (190.0f * s));
        EXPECT_EQ (dialog->getX(), roll->keyboardWidth + 4);
        // Pressing the toggle switches the row's colour on, and the dialog grows by 70 scaled
        // pixels to make room for the swatches.
        dialog->mouseDown (rollMouseEvent (*dialog, dialog->toggleBounds().getCentreX(), dialog->toggleBounds().getCentreY()));
        EXPECT_EQ (dialog->getHeight(), juce::roundToInt (260.0f * s));
        EXPECT_EQ (dialog->getColour(), 0xFF22C55Eu);
        {
            juce::Image image (juce::Image::ARGB, dialog->getWidth(), dialog->getHeight(), true, juce::SoftwareImageType());
            juce::Graphics g (image);
            dialog->paint (g);
            // Sampled 3 pixels inside the corner, clear of the swatch's edge.
            const auto sw = dialog->swatchBounds (2).toNearestInt();
            EXPECT_EQ (image.getPixelAt (sw.getX() + 3, sw.getY() + 3).getARGB(), 0xFFEF4444u);
        }
        const auto blue = dialog->swatchBounds (1).getCentre();
        dialog->mouseDown (rollMouseEvent (*dialog, blue.x, blue.y));
        dialog->getNameEditor().setText ("  Kick  ");
        // Taken just before Apply, so that the later checks can show that Apply adds one undo step
        // and that Cancel and Clear add none.
        const int depth = undoDepth();
        dialog->mouseDown (rollMouseEvent (*dialog, dialog->applyBounds().getCentreX(), dialog->applyBounds().getCentreY()));
        ASSERT_EQ (roll->customNoteSettings.count (row), 1u);
        // The spaces around the typed name are trimmed before it is stored.
        EXPECT_EQ (roll->customNoteSettings[row].name, "Kick");
        EXPECT_TRUE (roll->customNoteSettings[row].hasColour);
        EXPECT_EQ (roll->getPitchRowLabel (row), "Kick");
        // Apply also recolours the note already in the row, which then no longer counts as having
        // the default design.
        EXPECT_EQ (cached (id).colA, 0xFF3B82F6u);
        EXPECT_FALSE (cached (id).desDef);
        EXPECT_EQ (undoDepth(), depth + 1);
        // Apply changes the settings at once, but the dialog goes away only when messages run, so
        // it must not be expected gone earlier.
        runMessages (20);
        EXPECT_EQ (picker().getNoteSettingsDialog(), nullptr) << "closed by a posted message";

        // Clear removes the entry and recolours nothing; Cancel changes nothing.
        roll->commandHooks.showCustomNoteSettings (row, { 10.0f, y });
        dialog = picker().getNoteSettingsDialog();
        EXPECT_EQ (dialog->getHeight(), juce::roundToInt (260.0f * s)) << "opens with the row's colour on";
        dialog->mouseDown (rollMouseEvent (*dialog, dialog->cancelBounds().getCentreX(), dialog->cancelBounds().getCentreY()));
        runMessages (20);
        EXPECT_EQ (picker().getNoteSettingsDialog(), nullptr);
        EXPECT_EQ (roll->customNoteSettings.count (row), 1u);
        roll->commandHooks.showCustomNoteSettings (row, { 10.0f, y });
        dialog = picker().getNoteSettingsDialog();
        dialog->mouseDown (rollMouseEvent (*dialog, dialog->clearBounds().getCentreX(), dialog->clearBounds().getCentreY()));
        EXPECT_EQ (roll->customNoteSettings.count (row), 0u);
        // The depth is still the one Apply left, so neither Cancel nor Clear added an undo step.
        EXPECT_EQ (undoDepth(), depth + 1);
        runMessages (20);

        // A name of spaces with auto colour off removes the entry; near the bottom it moves up.
        roll->customNoteSettings[row] = { "Old", false, 0xFF22C55E };
        roll->commandHooks.showCustomNoteSettings (row, { 10.0f, roll->getHeightF() - 2.0f });
        dialog = picker().getNoteSettingsDialog();
        // Opened 2 pixels above the bottom edge, the dialog would not fit below that point, so it
        // is placed to end 4 pixels above the roll's lower edge.
        EXPECT_EQ (dialog->getBottom(), roll->getHeight() - 4);
        // A second request replaces the dialog without applying.
        roll->commandHooks.showCustomNoteSettings (row + 1, { 10.0f, y });
        // The old pointer is only compared here; the new dialog is fetched before anything is
        // called on it.
        EXPECT_NE (picker().getNoteSettingsDialog(), dialog);
        dialog = picker().getNoteSettingsDialog();
        EXPECT_EQ (dialog->getNoteNumber(), row + 1);
        roll->commandHooks.showCustomNoteSettings (row, { 10.0f, y });
        dialog = picker().getNoteSettingsDialog();
        dialog->getNameEditor().setText ("   ");
        dialog->mouseDown (rollMouseEvent (*dialog, dialog->applyBounds().getCentreX(), dialog->applyBounds().getCentreY()));
        // The entry "Old" was still there when this dialog opened, so its absence comes from Apply
        // with a name that is empty once trimmed.
        EXPECT_EQ (roll->customNoteSettings.count (row), 0u);
        runMessages (20);
        // Removes the note, so that the next scale starts with the row as this one did; the roll's
        // cache has to be refreshed after the sequence changes.
        seq.removeNoteById (id);
        roll->refreshNoteCache();
    }
}

TEST_F (DesignToolsTest, StopSelectorRecoloursTheClampedStop)
{
    ScanLayerList layers (juce::File::getSpecialLocation (juce::File::tempDirectory));
    // The test shares ownership of the analyzer, so its stops can still be read after the layer
    // list has been emptied.
    auto analyzer = std::make_shared<StopsAnalyzer>();
    layers.layers.emplace_back (7, analyzer, "", false);
    // The roll gets a plain pointer to a local list, so it has to be set back to null before the
    // test ends.
    roll->scanLayers = &layers;
    std::unique_ptr<juce::Component> shown;
    // Replaces the launcher: the selector is kept here instead of being shown, and the test owns
    // it.
    picker().launchStopSelector = [&] (std::unique_ptr<juce::Component> c, juce::Rectangle<int> area)
    {
        EXPECT_EQ (area.getWidth(), 1);
        shown = std::move (c);
    };
    // Stop 99 is clamped to the last one; with three stops that is index 2, the white one.
    picker().openStopColourSelector (7, 99);
    auto* selector = dynamic_cast<GradientStopSelector*> (shown.get());
    ASSERT_NE (selector, nullptr);
    EXPECT_EQ (selector->getWidth(), 260);
    EXPECT_EQ (selector->getHeight(), 300);
    EXPECT_EQ (selector->getCurrentColour().getARGB(), 0xFFFFFFFFu) << "the last stop";
    // The alpha of 80 is not taken over: a stop is stored opaque, so 80123456 becomes FF123456.
    selector->setCurrentColour (juce::Colour (0x80123456));
    runMessages (30);
    EXPECT_EQ (analyzer->stops[2], 0xFF123456u) << "opaque, on the last stop";
    EXPECT_EQ (analyzer->rebuilds, 1);

    // No layer, no stops: nothing opens; a removed layer takes no colour.
    shown.reset();
    picker().openStopColourSelector (8, 0);
    EXPECT_EQ (shown, nullptr);
    // A negative index is clamped to 0, the black stop.
    picker().openStopColourSelector (7, -3);
    ASSERT_NE (shown, nullptr);
    auto* first = dynamic_cast<GradientStopSelector*> (shown.get());
    EXPECT_EQ (first->getCurrentColour().getARGB(), 0xFF000000u);
    // The layer goes while its selector is still open. The colour chosen next must find no layer
    // and leave the analyzer, kept alive by the test, untouched.
    layers.layers.clear();
    first->setCurrentColour (juce::Colours::red);
    runMessages (30);
    EXPECT_EQ (analyzer->stops[0], 0xFF000000u);
    shown.reset();
    roll->scanLayers = nullptr;
}

TEST_F (DesignToolsTest, HexEntryFilterAndValues)
{
    roll->inlineEntry.pickerColourSlot = 2;
    struct Case
    {
        const char* text;
        bool applies;
        Argb colour;
    };
    // Six digits give an opaque colour, while eight carry the alpha first, so #8000FF00 is half
    // transparent green. Three digits, or five without the sign, are refused.
    const Case cases[] = { { "#00FF00", true, 0xFF00FF00 }, { "#8000FF00", true, 0x8000FF00 }, { "#0F0", false, 0 },
                           { "12345", false, 0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        getTheme().setSkinIndex (0);
        // Read anew each round, because an applied case leaves its colour in the slot and a
        // refused one must keep exactly that.
        const auto before = getEffectiveSkinColour (getTheme().skins.back(), 2);
        roll->showDesignHexEditor ({ 10, 10, 80, 20 }, "#123456");
        ASSERT_NE (roll->hexColourEditor, nullptr);
        auto* editor = roll->hexColourEditor.get();
        roll->showDesignHexEditor ({ 10, 10, 80, 20 }, "#FFFFFF");
        EXPECT_EQ (roll->hexColourEditor.get(), editor) << "a second open does nothing";
        EXPECT_EQ (editor->getCaretPosition(), 7);
        editor->setText ({});
        // Inserting at the caret passes through the editor's input filter as typing does, which
        // setText does not; hence the text is emptied first and then inserted.
        editor->insertTextAtCaret (c.text);
        // True commits the text if it is a valid colour; the editor is gone either way.
        roll->closeInlineTextEditor (true);
        EXPECT_EQ (roll->hexColourEditor, nullptr);
        const auto now = getEffectiveSkinColour (getTheme().skins.back(), 2);
        if (c.applies)
            EXPECT_EQ (now, c.colour);
        else
            EXPECT_EQ (now, before);
    }
    // A tenth character is refused; Escape leaves the slot as it was.
    roll->showDesignHexEditor ({ 10, 10, 80, 20 }, "");
    roll->hexColourEditor->insertTextAtCaret ("#123456789");
    // The limit is nine characters, the sign and eight digits, so the final 9 is cut off.
    EXPECT_EQ (roll->hexColourEditor->getText(), "#12345678");
    roll->hexColourEditor->insertTextAtCaret ("zz");
    EXPECT_EQ (roll->hexColourEditor->getText().length(), 9);
    const auto before = getEffectiveSkinColour (getTheme().skins.back(), 2);
    // The text #12345678 would be a valid entry, so an unchanged slot shows that closing with
    // false discards it.
    roll->closeInlineTextEditor (false);
    EXPECT_EQ (getEffectiveSkinColour (getTheme().skins.back(), 2), before);
    runMessages (20);
}

} // namespace tq::test
