// The default window (1400 x 850 at 125 %) on a real editor: the recording modal is drawn
// whole inside the roll and its buttons take presses where they are drawn; at first start the
// Quick Start strip stays clear of the mixer; and a quick-bar hint goes with the pointer when
// it leaves the bar for a dialog over it; a modal drawn over the strip takes the presses on
// its buttons.

#include "EditorFixture.h"

#include "editor/fx/FxMixerPanel.h"
#include "editor/header/HeaderTestSupport.h"
#include "pianoroll/chrome/RollQuickBar.h"
#include "pianoroll/input/press/RollBandPressState.h"
#include "pianoroll/recording/RollRecordingPanels.h"
#include "processor/scan/ScanTestFiles.h"
#include "support/DisplayRequirement.h"
#include "support/ForgivingXErrors.h"
#include "support/SettleUntil.h"

#include <gtest/gtest.h>


namespace tq
{
namespace
{

class DefaultWindow : public test::SteppedEditorTest
{
protected:
    void SetUp() override
    {
        SteppedEditorTest::SetUp();
        auto& s = AppSettings::getInstance();
        savedMixer = { s.mixerPanelOpen, s.mixerPanelX, s.mixerPanelY };
        savedQuickStart = s.showQuickStartOnOpen;
    }

    void TearDown() override
    {
        if (processor != nullptr)
            processor->scanLayers.clear();
        auto& s = AppSettings::getInstance();
        std::tie (s.mixerPanelOpen, s.mixerPanelX, s.mixerPanelY) = savedMixer;
        s.showQuickStartOnOpen = savedQuickStart;
        SteppedEditorTest::TearDown();
    }

    TonquillAudioProcessorEditor& open()
    {
        makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
        processor->outputModeChosen.store (true);  // no output mode question over the roll
        auto& s = AppSettings::getInstance();
        s.pluginContext = false;  // a new processor may choose a scale of its own
        s.uiScale = 125;
        auto& e = openSteppedEditor();
        e.setSize (1400, 850);
        return e;
    }

    static juce::Image paintRoll (PianoRollEditor& roll)
    {
        juce::Image image (juce::Image::ARGB, roll.getWidth(), roll.getHeight(), true);
        juce::Graphics g (image);
        roll.paintEntireComponent (g, false);
        return image;
    }

    std::tuple<bool, int, int> savedMixer;
    bool savedQuickStart = true;
    test::ForgivingXErrors forgiving;
};

TEST_F (DefaultWindow, TheRecordingModalIsDrawnWholeAndItsDoneButtonCloses)
{
    auto& e = open();
    auto& roll = e.roll;
    roll.showMpeRecordModal();
    paintRoll (roll);  // the first paint measures the card
    const auto image = paintRoll (roll);
    const auto* panels = RollRecordingPanels::of (roll);
    ASSERT_NE (panels, nullptr);
    const auto& L = panels->mpe;
    const auto inside = roll.getLocalBounds().toFloat().reduced (4.0f).expanded (0.01f);
    EXPECT_TRUE (inside.contains (L.card)) << L.card.toString() << " in a roll of " << roll.getLocalBounds().toString();
    ASSERT_TRUE (inside.contains (L.doneRect)) << L.doneRect.toString();

    // The card's lower border and the Done button's lower edge are on the picture.
    const auto backdrop = image.getPixelAt (2, 2);
    const int mid = juce::roundToInt (L.card.getCentreX());
    bool border = false;
    for (int y = juce::roundToInt (L.card.getBottom()) - 3; y <= juce::roundToInt (L.card.getBottom()) + 1; ++y)
        border = border || test::colourDistance (image.getPixelAt (mid, y), backdrop) > 20;
    EXPECT_TRUE (border) << "the card ends inside the roll";
    const auto doneFill = image.getPixelAt (juce::roundToInt (L.doneRect.getCentreX()), juce::roundToInt (L.doneRect.getBottom()) - 3);
    EXPECT_GT (test::colourDistance (doneFill, backdrop), 60) << "Done is drawn down to its lower edge";

    // A segment and Done take presses where they are drawn.
    const auto press = [&roll] (juce::Point<float> at)
    {
        roll.mouseDown (test::mouseAt (roll, at));
        roll.mouseUp (test::mouseAt (roll, at));
    };
    auto& settings = AppSettings::getInstance();
    const bool highBefore = settings.mpeHighSampleRecording;
    press (L.capture[highBefore ? 0 : 1].getCentre());
    EXPECT_NE (settings.mpeHighSampleRecording, highBefore);
    settings.set (&AppSettings::mpeHighSampleRecording, highBefore);
    paintRoll (roll);
    ASSERT_TRUE (roll.mpeRecordOpen);
    press (RollRecordingPanels::of (roll)->mpe.doneRect.getCentre());
    EXPECT_FALSE (roll.mpeRecordOpen);
}

TEST_F (DefaultWindow, AtFirstStartTheQuickStartStripStaysClearOfTheMixer)
{
    auto& s = AppSettings::getInstance();
    s.mixerPanelOpen = true;
    s.mixerPanelX = s.mixerPanelY = -1;  // never placed
    s.showQuickStartOnOpen = true;
    auto& e = open();
    clock.advance (1500.0);  // the strip opens 1.4 s after the editor
    e.runTick();
    auto& roll = e.roll;
    ASSERT_TRUE (roll.helpStripOpen) << "the strip opens at the start";
    ASSERT_NE (e.mixerPanel, nullptr);
    ASSERT_TRUE (e.mixerPanel->isVisible());

    juce::Image image (juce::Image::ARGB, e.getWidth(), e.getHeight(), true);
    {
        juce::Graphics g (image);
        e.paintEntireComponent (g, false);
    }
    const auto strip = e.getLocalArea (&roll, roll.helpStripRect.toNearestInt());
    const auto mixer = e.getLocalArea (e.mixerPanel.get(), e.mixerPanel->getLocalBounds());
    EXPECT_FALSE (strip.intersects (mixer)) << "strip " << strip.toString() << ", mixer " << mixer.toString();
    EXPECT_GE (strip.getX(), roll.getX() + roll.keyboardWidth) << "the strip stays over the notes";

    // The strip's title shows on the picture: its top row is not the mixer's.
    const auto mixerOnly = test::paintToImage (*e.mixerPanel);
    const int titleY = strip.getY() + 20;
    int covered = 0;
    for (int x = strip.getX() + 10; x < strip.getRight() - 10; ++x)
        if (mixer.contains (x, titleY))
            covered += test::colourDistance (image.getPixelAt (x, titleY),
                                             mixerOnly.getPixelAt (x - mixer.getX(), titleY - mixer.getY())) > 30 ? 0 : 1;
    EXPECT_EQ (covered, 0) << "no part of the strip's title row lies under the mixer";
}

TEST_F (DefaultWindow, AQuickBarHintGoesWhenThePointerLeavesForTheDialogBesideTheBar)
{
    TQ_SKIP_WITHOUT_DISPLAY();
    auto& e = open();
    e.addToDesktop (0);
    e.setVisible (true);
    ASSERT_TRUE (test::settleUntil ([&] { return e.getPeer() != nullptr && e.isShowing(); }));
    auto& roll = e.roll;
    const int id = processor->mainSequence.addNote (60, 1.0, 1.0);
    roll.refreshNoteCache();
    roll.selectedNoteIds = { id };
    roll.quickBarCollapsed = false;
    paintRoll (roll);

    auto* peer = e.getPeer();
    const auto send = [&] (juce::Point<float> inRoll, juce::ModifierKeys mods)
    {
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, e.getLocalPoint (&roll, inRoll), mods,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                juce::Time::currentTimeMillis());
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    };
    const juce::Image* icon = nullptr;
    const auto chop = roll.quickBar.actionRects[kQuickChop].getCentre();
    // Other windows on a shared display can send the roll a real leave: the hover is given again
    // until its hint shows.
    EXPECT_TRUE (test::settleUntil ([&]
                                    {
                                        send (chop, {});
                                        return roll.updateStatusHint (icon).startsWith ("Chop");
                                    }))
        << roll.updateStatusHint (icon);

    // Chop opens its dialog on the roll's right side, beside the bar: the buttons below Chop
    // stay free to click, and the pointer goes from Chop straight into the dialog.
    send (chop, juce::ModifierKeys::leftButtonModifier);
    send (chop, {});
    ASSERT_TRUE (test::settleUntil ([&] { return roll.editDialogs.chopDialog != nullptr && roll.editDialogs.chopDialog->isShowing(); }));
    const auto& dialog = *roll.editDialogs.chopDialog;
    const auto below = roll.quickBar.actionRects[kQuickQuantize].getCentre();
    EXPECT_EQ (roll.getComponentAt (below.roundToInt()), &roll) << "the lower buttons are not covered";
    const juce::Point<float> inDialog (static_cast<float> (dialog.getRight() - 4), static_cast<float> (dialog.getBounds().getCentreY()));
    auto* under = roll.getComponentAt (inDialog.roundToInt());
    ASSERT_TRUE (under == &dialog || dialog.isParentOf (under));
    send (inDialog, {});
    EXPECT_FALSE (roll.updateStatusHint (icon).startsWith ("Chop")) << "no stale hint: " << roll.updateStatusHint (icon);
    EXPECT_EQ (roll.quickBar.hoverIndex, -1);
}

TEST_F (DefaultWindow, AModalOverTheQuickStartStripTakesThePressesOnItsButtons)
{
    const test::TempFolder dir { "tq-strip-modal-" };
    const auto wav = test::sineWav (dir, "tone.wav", 440.0, 1.0, 8000.0);
    struct Case
    {
        const char* name;
        std::function<void (PianoRollEditor&)> open;
        std::function<juce::Rectangle<float> (const PianoRollEditor&)> button;
        std::function<bool (const PianoRollEditor&, size_t layersBefore)> acted;
    };
    const std::vector<Case> cases {
        { "Scan Audio's Scan", [&wav] (PianoRollEditor& r) { r.openInlineNumberEditor (wav.getFullPathName()); },
          [] (const PianoRollEditor& r) { return r.scanModalHits.scan; },
          [this] (const PianoRollEditor& r, size_t before)
          { return ! r.scanConfirmOpen && processor->scanLayers.layers.size() == before + 1; } },
        { "Scan Audio's Cancel", [&wav] (PianoRollEditor& r) { r.openInlineNumberEditor (wav.getFullPathName()); },
          [] (const PianoRollEditor& r) { return r.scanModalHits.cancel; },
          [this] (const PianoRollEditor& r, size_t before)
          { return ! r.scanConfirmOpen && processor->scanLayers.layers.size() == before; } },
    };

    auto& s = AppSettings::getInstance();
    s.showQuickStartOnOpen = true;
    s.mixerPanelOpen = false;  // the strip keeps its place at the help button, over the modals' buttons
    auto& e = open();
    clock.advance (1500.0);  // the strip opens 1.4 s after the editor
    e.runTick();
    auto& roll = e.roll;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (roll.helpStripOpen) << "the Quick Start strip is open";
        c.open (roll);
        paintRoll (roll);
        paintRoll (roll);
        const auto target = c.button (roll).getIntersection (roll.helpStripRect);
        ASSERT_FALSE (target.isEmpty()) << "the button " << c.button (roll).toString() << " lies over the strip "
                                        << roll.helpStripRect.toString();
        const int tab = RollHelpStripState::currentTab();
        const size_t layers = processor->scanLayers.layers.size();
        const bool onStartup = s.showQuickStartOnOpen;
        roll.mouseDown (test::mouseAt (roll, target.getCentre()));
        roll.mouseUp (test::mouseAt (roll, target.getCentre()));
        EXPECT_TRUE (c.acted (roll, layers)) << "the modal's button acts";
        EXPECT_TRUE (roll.helpStripOpen) << "the strip under the modal took no press";
        EXPECT_EQ (RollHelpStripState::currentTab(), tab);
        EXPECT_EQ (s.showQuickStartOnOpen, onStartup);
    }
}

} // namespace
} // namespace tq
