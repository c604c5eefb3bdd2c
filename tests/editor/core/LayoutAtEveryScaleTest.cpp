// The editor's panels and dialogs on screens of 1366 x 768, 1920 x 1080 and 2560 x 1440 at UI
// scales 150, 175 and 200 %, in a standalone editor as large as the screen holds: each surface
// lies inside the roll, nothing lies over the controls that close or apply it, and a press on
// them acts. The export modal keeps one box for all of its tabs, its text drawn at the scale.

#include "editor/core/LayoutAtEveryScale.h"
#include "editor/core/EditorFixture.h"
#include "editor/core/ExportModalControls.h"
#include "editor/core/ScreenCases.h"
#include "editor/core/EditorLayout.h"
#include "editor/core/TextCutRecorder.h"
#include "editor/dialogs/HouseModal.h"
#include "editor/dialogs/ModeOnboardingDialog.h"
#include "editor/dialogs/RoutingDialog.h"
#include "editor/fx/FxMixerPanel.h"

#include "app/UiStyle.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/core/RollPointer.h"
#include "pianoroll/modals/RollExportModal.h"
#include "pianoroll/modals/RollExportZoom.h"
#include "pianoroll/paint/RollBannerBand.h"
#include "pianoroll/stamps/RollChordFeature.h"
#include "platform/PinnedScreen.h"
#include "support/DisplayRequirement.h"
#include "support/ForgivingXErrors.h"
#include "support/PaintToImage.h"
#include "tools/dialogs/EquationDialog.h"
#include "tools/dialogs/ScaleHighlightDialog.h"

namespace tq::test
{
namespace
{

// A user opens the export modal and clicks the tabs one after another where they see them.
TEST_P (LayoutAtEveryScale, TheExportModalKeepsOneBoxForEveryTab)
{
    auto& e = open();
    auto& roll = e.roll;
    roll.exportModalOpen = true;
    roll.exportModalTab = kExportTabMidi;
    settle (e);
    const auto box = roll.getExportModalBounds();
    EXPECT_TRUE (roll.getLocalBounds().contains (box)) << box.toString();
    const float z = exportModalZoom (roll);
    for (const int tab : { kExportTabAudio, kExportTabSketch, kExportTabMidi, kExportTabSketch })
    {
        SCOPED_TRACE ("tab " + juce::String (tab));
        // Where the tab was drawn when the modal opened.
        const juce::Point<float> at (static_cast<float> (box.getX()) + (16.0f + static_cast<float> (tab) * 106.0f + 50.0f) * z,
                                     static_cast<float> (box.getY()) + 58.0f * z);
        clickAt (e, (at + roll.getPosition().toFloat()).roundToInt());
        settle (e);
        ASSERT_TRUE (roll.exportModalOpen) << "the press closed the modal";
        EXPECT_EQ (roll.exportModalTab, tab);
        EXPECT_EQ (roll.getExportModalBounds(), box) << "the box moved";
    }
}

// Each tab of the export modal, with every MIDI format's rows, drawn with its text at the
// scale's size: inside the roll, its recorded controls inside the box and apart, no text cut.
TEST_P (LayoutAtEveryScale, TheExportModalDrawsItsTextAtTheScale)
{
    auto& e = open();
    auto& roll = e.roll;
    auto& prefs = AppSettings::getInstance();
    const int formatWas = prefs.exportMidiFormat;
    roll.exportModalOpen = true;
    roll.exportModalTab = kExportTabMidi;
    settle (e);
    const auto box = roll.getExportModalBounds();
    const float titleAtTheScale = makeSairaBoldFont (14.0f).getHeight();
    struct Step
    {
        int tab, format;
    };
    for (const auto& step : { Step { kExportTabMidi, 0 }, Step { kExportTabMidi, 2 }, Step { kExportTabMidi, 3 }, Step { kExportTabMidi, 4 },
                              Step { kExportTabAudio, 4 }, Step { kExportTabSketch, 4 } })
    {
        SCOPED_TRACE ("tab " + juce::String (step.tab) + ", format " + juce::String (step.format));
        prefs.exportMidiFormat = step.format;
        roll.exportModalTab = step.tab;
        settle (e);
        EXPECT_EQ (roll.getExportModalBounds(), box) << "the box moved";
        EXPECT_TRUE (roll.getLocalBounds().contains (box)) << box.toString();
        if (e.statusBar.isVisible())
        {
            EXPECT_FALSE (e.statusBar.getBounds().intersects (box + roll.getPosition())) << "the status line over the modal";
        }

        TextCutRecorder recorder;
        juce::Image image (juce::Image::ARGB, roll.getWidth(), roll.getHeight(), true, juce::SoftwareImageType());
        {
            juce::Graphics g (image);
            roll.paintSlots[PaintSlot::exportModal](g);
        }
        for (const auto& cut : recorder.cuts)
            ADD_FAILURE() << "\"" << cut.text << "\" " << cut.how << ", box " << cut.box.toString() << " needs " << cut.needed;
        expectNoTextUnderTheFloor (recorder, "the export modal", true);
        expectNoTextOverText (recorder, "the export modal");
        const auto title = std::find_if (recorder.drawn.begin(), recorder.drawn.end(), [] (const auto& d) { return d.text == "Export"; });
        ASSERT_NE (title, recorder.drawn.end()) << "no title drawn";
        EXPECT_GE (title->pixelHeight / titleAtTheScale, 0.99f) << "the title " << title->pixelHeight << " px high, " << titleAtTheScale
                                                                << " at the scale";

        expectExportControlsInsideAndApart (roll, box);
    }

    // Each control pressed where it is drawn acts.
    const auto bendWas = prefs.exportBendRange;
    const auto pressureWas = prefs.exportIncludePressure;
    const auto rangeWas = prefs.exportMidiRange;
    prefs.exportBendRange = 48;
    prefs.exportMidiFormat = 4;
    roll.exportModalTab = kExportTabMidi;
    settle (e);
    const auto press = [&] (juce::Point<float> inRoll) {
        clickAt (e, (inRoll + roll.getPosition().toFloat()).roundToInt());
        settle (e);
    };
    const auto control = [&] (int c) { return roll.exportModal.controls[static_cast<size_t> (c)].getCentre(); };
    press (control (kExportBendPlus));
    EXPECT_EQ (prefs.exportBendRange, 49);
    press (control (kExportBendMinus));
    EXPECT_EQ (prefs.exportBendRange, 48);
    press (control (kExportCheckPressure));
    EXPECT_NE (prefs.exportIncludePressure, pressureWas);
    press (control (kExportRangeChip0));
    EXPECT_EQ (prefs.exportMidiRange, 0);
    press (control (kExportFormatRow0 + 3));
    EXPECT_EQ (prefs.exportMidiFormat, 3);
    int exported = 0, saved = 0;
    roll.onExportMidi = [&exported] (int) { ++exported; };
    roll.onSaveSketchAs = [&saved] { ++saved; };
    press (control (kExportToFile));
    EXPECT_EQ (exported, 1);
    EXPECT_FALSE (roll.exportModalOpen) << "Export to File... left the modal open";

    // The Sketch tab's Save Sketch... and the Audio tab's Cancel, where the layout draws them.
    const auto designToRoll = [&] (juce::Rectangle<float> r) {
        return ((r + exportModalDesignBounds (roll).getPosition()) * exportModalZoom (roll)).getCentre();
    };
    roll.exportModalOpen = true;
    roll.exportModalTab = kExportTabSketch;
    settle (e);
    press (designToRoll (exportModalLayout (roll).main));
    EXPECT_EQ (saved, 1);
    EXPECT_FALSE (roll.exportModalOpen);
    roll.exportModalOpen = true;
    roll.exportModalTab = kExportTabAudio;
    settle (e);
    press (designToRoll (exportModalLayout (roll).cancel));
    EXPECT_FALSE (roll.exportModalOpen) << "Cancel left the modal open";

    prefs.exportBendRange = bendWas;
    prefs.exportIncludePressure = pressureWas;
    prefs.exportMidiRange = rangeWas;
    prefs.exportMidiFormat = formatWas;
    roll.onExportMidi = nullptr;
    roll.onSaveSketchAs = nullptr;
}

// The export modal with every MIDI row shown, the playlist row open, in the window as large as
// the screen holds and in one 400 px times the scale high: drawn at the scale even where the
// roll is too low for all of it; then the wheel over the box brings each control into it, and
// a press there acts.
TEST_P (LayoutAtEveryScale, TheExportModalStaysAtTheScaleAndScrollsToEachControl)
{
    for (const bool low : { false, true })
    {
        SCOPED_TRACE (low ? "a low window" : "the screen's window");
        exportModalAtTheScale (low);
    }
}

} // namespace

void LayoutAtEveryScale::exportModalAtTheScale (bool low)
{
    auto& s = AppSettings::getInstance();
    const bool playlistWas = s.playlistOpen;
    const int formatWas = s.exportMidiFormat;
    const bool pressureWas = s.exportIncludePressure;
    s.playlistOpen = true;
    s.exportMidiFormat = 4;
    auto& e = open();
    auto& roll = e.roll;
    if (low)
    {
        e.setSize (e.getWidth(), juce::roundToInt (400.0f * roll.uiScale()));
        settle (e);
    }
    roll.openExportModal (kExportTabMidi);
    settle (e);
    const auto box = roll.getExportModalBounds();
    EXPECT_TRUE (roll.getLocalBounds().contains (box)) << box.toString();
    if (e.statusBar.isVisible())
    {
        EXPECT_FALSE (e.statusBar.getBounds().intersects (box + roll.getPosition())) << "the status line over the modal";
    }
    EXPECT_FLOAT_EQ (exportModalZoom (roll), roll.uiScale()) << "drawn smaller than the scale in " << box.toString();

    const auto wheel = [&] (float dy) {
        juce::MouseWheelDetails w {};
        w.deltaY = dy;
        roll.mouseWheelMove (pressOn (roll, box.getCentre().toFloat()), w);
        settle (e);
    };
    for (int control = 0; control < kExportControlCount; ++control)
    {
        SCOPED_TRACE ("control " + juce::String (control));
        wheel (100.0f);  // back to the top
        const auto whole = [&] {
            const auto r = roll.exportModal.controls[static_cast<size_t> (control)];
            return ! r.isEmpty() && box.toFloat().contains (r);
        };
        for (int turn = 0; turn < 40 && ! whole(); ++turn)
            wheel (-0.1f);
        ASSERT_TRUE (whole()) << "never wholly in the box: " << roll.exportModal.controls[static_cast<size_t> (control)].toString();
        expectExportControlsInsideAndApart (roll, box);
        EXPECT_EQ (roll.getExportModalBounds(), box) << "the box moved";
        if (control == kExportCheckPressure)
        {
            clickAt (e, inEditor (e, roll, roll.exportModal.controls[static_cast<size_t> (control)].getCentre()));
            settle (e);
            EXPECT_NE (s.exportIncludePressure, pressureWas) << "the check box did not answer";
        }
    }
    // The tabs keep their place at any scroll.
    clickAt (e, inEditor (e, roll, (ExportModalLayout::tab (kExportTabSketch) * roll.uiScale() + box.getPosition().toFloat()).getCentre()));
    settle (e);
    ASSERT_TRUE (roll.exportModalOpen) << "the press closed the modal";
    EXPECT_EQ (roll.exportModalTab, kExportTabSketch);
    roll.closeExportModal();
    s.exportIncludePressure = pressureWas;
    s.exportMidiFormat = formatWas;
    s.playlistOpen = playlistWas;
}

namespace
{

// The playlist row shown and hidden from the header while the export modal is open: the box stays
// where it is in the window, and its tabs answer where they were drawn.
TEST_P (LayoutAtEveryScale, TheExportModalKeepsItsPlaceWithThePlaylistShownOrNot)
{
    auto& s = AppSettings::getInstance();
    const bool playlistWas = s.playlistOpen;
    s.playlistOpen = false;
    auto& e = open();
    auto& roll = e.roll;
    ASSERT_FALSE (e.isPlaylistViewShown());
    roll.exportModalOpen = true;
    roll.exportModalTab = kExportTabMidi;
    settle (e);
    const auto inWindow = [&] { return roll.getExportModalBounds() + roll.getPosition(); };
    const auto box = inWindow();
    const float z = exportModalZoom (roll);
    for (const bool shown : { true, false, true })
    {
        SCOPED_TRACE (shown ? "playlist shown" : "playlist hidden");
        EXPECT_EQ (clickAt (e, e.playlistNavButton.getBounds().getCentre()), &e.playlistNavButton);
        settle (e);
        ASSERT_EQ (e.isPlaylistViewShown(), shown) << "the header's playlist button did not answer";
        ASSERT_TRUE (roll.exportModalOpen);
        EXPECT_TRUE (roll.getLocalBounds().contains (roll.getExportModalBounds())) << roll.getExportModalBounds().toString() << " leaves the roll";
        EXPECT_EQ (inWindow(), box) << "the box moved";
        EXPECT_EQ (exportModalZoom (roll), z);
        // The Sketch tab where the modal showed it first.
        const juce::Point<float> at (static_cast<float> (box.getX()) + (16.0f + static_cast<float> (kExportTabSketch) * 106.0f + 50.0f) * z,
                                     static_cast<float> (box.getY()) + 58.0f * z);
        roll.exportModalTab = kExportTabMidi;
        clickAt (e, at.roundToInt());
        settle (e);
        ASSERT_TRUE (roll.exportModalOpen) << "the press closed the modal";
        EXPECT_EQ (roll.exportModalTab, kExportTabSketch);
    }
    s.playlistOpen = playlistWas;
}

// Scale Highlight opened, Scale switched on with the mouse, then Done pressed where it is drawn.
TEST_P (LayoutAtEveryScale, ScaleHighlightHoldsItsRowsAndDoneAnswers)
{
    auto& e = open();
    auto& roll = e.roll;
    roll.showScaleHighlightDialog();
    auto* panel = dynamic_cast<ScaleHighlightDialog*> (roll.noteDialogs.scaleHighlightDialog.get());
    ASSERT_NE (panel, nullptr);
    settle (e);
    expectInsideTheRoll (e, *panel, "the panel (off)");

    const auto scaleRow = panel->getLayout().scaleRow;
    ASSERT_FALSE (scaleRow.isEmpty());
    EXPECT_EQ (clickAt (e, inEditor (e, *panel, scaleRow.getCentre())), panel);
    settle (e);
    ASSERT_EQ (roll.noteDialogs.scaleHighlightDialog.get(), panel);
    ASSERT_TRUE (panel->getValues().on) << "the press on the Scale row did not switch it on";
    expectInsideTheRoll (e, *panel, "the panel (on)");

    // The Scale row's switch and its "On" end before "Lock to Scale" begins.
    const auto l = panel->getLayout();
    const float s = AppSettings::getInstance().getUiScale();
    // (its click area starts where its label ends; the switch and "On" take 92 units after it)
    EXPECT_LE (l.scaleRow.getX() + 92.0f * s, l.lockX) << "the Scale row's On under Lock to Scale";
    EXPECT_LE (l.scaleRow.getRight(), l.lockX);

    const auto done = inEditor (e, *panel, l.done.getCentre());
    EXPECT_TRUE (roll.getBounds().contains (done)) << "Done at " << done.toString() << " outside the roll";
    EXPECT_EQ (clickAt (e, done), panel) << "Done is under something else";
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (roll.noteDialogs.scaleHighlightDialog, nullptr) << "Done did not close the panel";
}

// Scale Highlight closes on Escape as Done closes it; open while the File menu's Export... opens
// the export modal, it lies over none of the modal (its range chips answer where they are drawn)
// and is back once the modal closes.
TEST_P (LayoutAtEveryScale, ScaleHighlightClosesOnEscapeAndNeverCoversTheExportModal)
{
    auto& e = open();
    auto& roll = e.roll;
    const auto scaleButton = roll.transportRects.scale;
    ASSERT_FALSE (scaleButton.isEmpty());
    const auto openFromTheToolRow = [&]
    {
        EXPECT_EQ (clickAt (e, inEditor (e, roll, scaleButton.getCentre())), &roll);
        settle (e);
        return roll.noteDialogs.scaleHighlightDialog.get();
    };
    ASSERT_NE (openFromTheToolRow(), nullptr) << "the tool row's scale button did not open Scale Highlight";
    EXPECT_TRUE (roll.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (roll.noteDialogs.scaleHighlightDialog, nullptr) << "Escape left Scale Highlight open";

    auto* panel = openFromTheToolRow();
    ASSERT_NE (panel, nullptr);
    auto& prefs = AppSettings::getInstance();
    const int rangeWas = prefs.exportMidiRange;
    prefs.exportMidiRange = 1;
    e.handleFileMenuResult (fileExport);
    roll.exportModalTab = kExportTabMidi;
    settle (e);
    ASSERT_TRUE (roll.exportModalOpen);
    const auto box = roll.getExportModalBounds() + roll.getPosition();
    // (the editor is not on the desktop here: shown means visible up to the roll)
    const auto shownInRoll = [&roll] (juce::Component* c)
    {
        for (; c != nullptr && c != &roll; c = c->getParentComponent())
            if (! c->isVisible())
                return false;
        return c == &roll;
    };
    if (shownInRoll (panel))
    {
        const auto shown = e.getLocalArea (panel, panel->getLocalBounds());
        EXPECT_FALSE (shown.intersects (box)) << "Scale Highlight " << shown.toString() << " over the export modal " << box.toString();
    }
    for (int chip = kExportRangeChip0; chip < kExportRangeChip0 + 4; ++chip)
    {
        const auto r = roll.exportModal.controls[static_cast<size_t> (chip)];
        if (r.isEmpty())
            continue;
        const auto at = inEditor (e, roll, r.getCentre());
        EXPECT_EQ (e.getComponentAt (at), &roll) << "range chip " << chip - kExportRangeChip0 << " " << r.toString() << " is covered";
    }
    clickAt (e, inEditor (e, roll, roll.exportModal.controls[static_cast<size_t> (kExportRangeChip0)].getCentre()));
    settle (e);
    EXPECT_EQ (prefs.exportMidiRange, 0) << "the first range chip did not answer";
    EXPECT_TRUE (roll.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    settle (e);
    EXPECT_FALSE (roll.exportModalOpen);
    ASSERT_EQ (roll.noteDialogs.scaleHighlightDialog.get(), panel);
    EXPECT_TRUE (shownInRoll (panel)) << "Scale Highlight did not come back when the modal closed";
    prefs.exportMidiRange = rangeWas;
}

// The Equation dialog opened from the roll: its buttons whole, clear of the status line, and
// Cancel closes it.
TEST_P (LayoutAtEveryScale, TheEquationDialogShowsItsButtonsWhole)
{
    auto& e = open();
    auto& roll = e.roll;
    ASSERT_TRUE (roll.showEquationDialog());
    auto* dialog = roll.editDialogs.equationDialog.get();
    ASSERT_NE (dialog, nullptr);
    settle (e);
    expectInsideTheRoll (e, *dialog, "the Equation dialog");
    for (auto* button : { static_cast<juce::Component*> (&dialog->getPlayButton()), static_cast<juce::Component*> (&dialog->getCancelButton()),
                          static_cast<juce::Component*> (&dialog->getPlaceButton()) })
    {
        const auto shown = roll.getLocalArea (button, button->getLocalBounds());
        EXPECT_TRUE (roll.getLocalArea (dialog, dialog->getLocalBounds()).contains (shown))
            << button->getName() << " " << shown.toString() << " cut by the dialog's edge";
        EXPECT_TRUE (roll.getLocalBounds().contains (shown)) << button->getName() << " " << shown.toString() << " outside the roll";
        const auto centre = inEditor (e, *button, button->getLocalBounds().getCentre().toFloat());
        EXPECT_EQ (e.getComponentAt (centre), button) << button->getName() << " is under something else";
        if (e.statusBar.isVisible())
        {
            EXPECT_FALSE (e.statusBar.getBounds().intersects (shown + roll.getPosition())) << button->getName() << " under the status line";
        }
    }
    clickAt (e, inEditor (e, dialog->getCancelButton(), dialog->getCancelButton().getLocalBounds().getCentre().toFloat()));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (roll.editDialogs.equationDialog, nullptr) << "Cancel did not close the dialog";
}

// Tuning Snap opened from its button in the tool row: the whole panel inside the roll below the
// tool row, and CLOSE, pressed where it is drawn, closes it.
TEST_P (LayoutAtEveryScale, TuningSnapLiesInsideTheRollAndCloses)
{
    auto& e = open();
    auto& roll = e.roll;
    const auto button = roll.transportRects.tuning;
    ASSERT_FALSE (button.isEmpty());
    EXPECT_EQ (clickAt (e, inEditor (e, roll, button.getCentre())), &roll);
    settle (e);
    ASSERT_TRUE (roll.tuningSnapOpen) << "the tuning button did not open Tuning Snap";
    {
        TextCutRecorder recorder;
        juce::Image image (juce::Image::ARGB, roll.getWidth(), roll.getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        roll.paintSlots[PaintSlot::tuningSnapModal](g);
        EXPECT_GT (recorder.textsSeen, 0);
        for (const auto& c : recorder.cuts)
            if (c.how != "clipped")  // (rows of the scrolling tuning list are cut at its edges)
                ADD_FAILURE() << "\"" << c.text << "\" " << c.how << " in " << c.box.toString() << ", needs " << c.needed;
        expectNoTextUnderTheFloor (recorder, "Tuning Snap");
        expectNoTextOverText (recorder, "Tuning Snap");
    }
    const auto& l = roll.tuningSnapUi.layout;
    const auto panel = l.panel.getSmallestIntegerContainer();
    EXPECT_TRUE (roll.getLocalBounds().contains (panel)) << "the panel " << panel.toString() << " leaves the roll "
                                                         << roll.getLocalBounds().toString();
    EXPECT_GE (panel.getY(), roll.toolbarH) << "the panel " << panel.toString() << " over the tool row";
    for (const auto& [name, r] : { std::pair { "the snap row", l.snapRow }, std::pair { "IMPORT", l.importButton },
                                   std::pair { "CLOSE", l.closeButton } })
    {
        EXPECT_TRUE (l.panel.contains (r)) << name << " " << r.toString() << " outside the panel " << l.panel.toString();
        EXPECT_TRUE (roll.getLocalBounds().toFloat().contains (r)) << name << " " << r.toString() << " cut by the roll's edge";
        if (e.statusBar.isVisible())
        {
            EXPECT_FALSE (e.statusBar.getBounds().toFloat().intersects (r + roll.getPosition().toFloat())) << name << " under the status line";
        }
    }
    // The snap row switches snapping; CLOSE closes.
    const bool snapWas = roll.tuneSnapOn;
    EXPECT_EQ (clickAt (e, inEditor (e, roll, l.snapRow.getCentre())), &roll);
    settle (e);
    EXPECT_NE (roll.tuneSnapOn, snapWas) << "the snap row did not answer";
    EXPECT_EQ (clickAt (e, inEditor (e, roll, roll.tuningSnapUi.layout.closeButton.getCentre())), &roll);
    settle (e);
    EXPECT_FALSE (roll.tuningSnapOpen) << "CLOSE did not close Tuning Snap";
}

// Each dialog as a user opens it and painted with the recorder of texts cut short: its panel
// drawn at the scale (or at the smaller one the editor holds it at), inside the editor, no text
// of it cut, and its closing button pressed where it is drawn closes it.
struct TextSurface
{
    const char* name;
    std::function<void (TonquillAudioProcessorEditor&)> open;
    std::function<juce::Component* (TonquillAudioProcessorEditor&)> shown;  // the dialog's overlay
    std::function<juce::Rectangle<float> (juce::Component&)> panel, closeButton;  // in the overlay's pixels
    std::function<float (juce::Component&)> widthAt100;  // the panel's width at 100 %
};

HouseModal& asHouseModal (juce::Component& c)
{
    return dynamic_cast<HouseModal&> (c);
}

float houseModalWidthAt100 (juce::Component& c)
{
    auto& m = asHouseModal (c);
    return static_cast<float> (m.getContent()->getWidth()) + 2.0f * m.padding;
}

TEST_P (LayoutAtEveryScale, TheDialogsDrawTheirTextAtTheScaleWhole)
{
    auto& e = open();
    e.useBuiltInSynth();
    settle (e);
    const float s = AppSettings::getInstance().getUiScale();
    const auto houseModalPanel = [] (juce::Component& c) { return asHouseModal (c).getPanelBounds(); };
    const auto houseModalDismiss = [] (juce::Component& c) { return asHouseModal (c).getDismissBounds(); };
    const TextSurface surfaces[] = {
        { "Scan Audio", [] (auto& ed) { ed.showScanAudioDialog(); }, [] (auto& ed) { return ed.houseModal.get(); }, houseModalPanel,
          houseModalDismiss, houseModalWidthAt100 },
        { "Export Audio", [] (auto& ed) { ed.exportAudioFile(); }, [] (auto& ed) { return ed.exportSettingsOverlay.get(); },
          houseModalPanel, houseModalDismiss, houseModalWidthAt100 },
        { "MIDI Settings", [] (auto& ed) { ed.showMidiSettings (0); }, [] (auto& ed) { return ed.routingDialog.get(); },
          [] (juce::Component& c) { auto& d = dynamic_cast<RoutingDialog&> (c); return d.hits.panel * d.fitZoom; },
          [] (juce::Component& c) { auto& d = dynamic_cast<RoutingDialog&> (c); return d.hits.done * d.fitZoom; }, nullptr },
    };
    for (const auto& surface : surfaces)
    {
        SCOPED_TRACE (surface.name);
        surface.open (e);
        settle (e);
        auto* overlay = surface.shown (e);
        ASSERT_NE (overlay, nullptr) << "the dialog did not open";
        const auto panel = e.getLocalArea (overlay, surface.panel (*overlay).toNearestInt());
        EXPECT_TRUE (e.getLocalBounds().contains (panel)) << "the panel " << panel.toString() << " leaves the editor";
        // Drawn at the scale, unless the editor holds it only smaller (then edge to edge, less a margin).
        const float wanted = surface.widthAt100 != nullptr ? surface.widthAt100 (*overlay) * s : 0.0f;
        const bool fitted = panel.getWidth() >= e.getWidth() - 24 || panel.getHeight() >= e.getHeight() - 24;
        EXPECT_TRUE (static_cast<float> (panel.getWidth()) >= wanted - 2.0f || fitted)
            << "the panel " << panel.getWidth() << " px wide, " << wanted << " at the scale";

        juce::Image image (juce::Image::ARGB, overlay->getWidth(), overlay->getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        {
            TextCutRecorder recorder;
            overlay->paintEntireComponent (g, true);
            EXPECT_GT (recorder.textsSeen, 0);
            for (const auto& c : recorder.cuts)
                ADD_FAILURE() << "\"" << c.text << "\" " << c.how << " in " << c.box.toString() << ", needs " << c.needed;
            // (a house modal draws in its 100 % units under its zoom: on pixels, at the scale it is shown at)
            if (surface.widthAt100 != nullptr)
                expectNoTextUnderTheFloor (recorder, surface.name, true,
                                           static_cast<float> (panel.getWidth()) / surface.widthAt100 (*overlay));
            else
                expectNoTextUnderTheFloor (recorder, surface.name);
        }

        const auto close = inEditor (e, *overlay, surface.closeButton (*overlay).getCentre());
        EXPECT_TRUE (panel.contains (close)) << "the closing button " << close.toString() << " outside the panel";
        EXPECT_EQ (clickAt (e, close), overlay) << "the closing button is under something else";
        settle (e);
        EXPECT_EQ (surface.shown (e), nullptr) << "the closing button did not close the dialog";
    }
}

// The first start's Output Mode card as the editor offers it: every text whole, none over
// another nor under a card's button, at 11 px times the scale (before the card's fit zoom), both
// cards inside the window, and the MPE button, pressed where it is drawn, chooses the mode.
TEST_P (LayoutAtEveryScale, TheOutputModeCardShowsItsTextsWhole)
{
    processor->outputModeChosen.store (false);
    auto& e = open();
    e.offerOutputModeOnboarding();
    settle (e);
    auto* card = dynamic_cast<ModeOnboardingDialog*> (e.onboardingDialog.get());
    ASSERT_NE (card, nullptr) << "the card was not offered";
    juce::Image image (juce::Image::ARGB, card->getWidth(), card->getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    {
        TextCutRecorder recorder;
        card->paintEntireComponent (g, true);
        EXPECT_GT (recorder.textsSeen, 0);
        for (const auto& c : recorder.cuts)
            ADD_FAILURE() << "\"" << c.text << "\" " << c.how << " in " << c.box.toString() << ", needs " << c.needed;
        expectNoTextUnderTheFloor (recorder, "the Output Mode card");
        expectNoTextOverText (recorder, "the Output Mode card");
        // (the recorder sees the drawing's units, the buttons are in pixels)
        const auto z = card->fitZoom;
        for (const auto& d : recorder.drawn)
            for (const auto& [label, button] : { std::make_pair ("Select MPE", card->mpeButton), std::make_pair ("Select Pitch Wheel", card->wheelButton) })
            {
                if (d.text != label)
                {
                    EXPECT_FALSE ((d.lines * z).reduced (1.0f).intersects (button))
                        << "\"" << d.text << "\" " << (d.lines * z).toString() << " under the button " << button.toString();
                }
            }
    }
    const auto window = card->getLocalBounds().toFloat();
    for (const auto& [c, button] : { std::make_pair (card->mpeCard, card->mpeButton), std::make_pair (card->wheelCard, card->wheelButton) })
    {
        EXPECT_TRUE (window.contains (c)) << "the card " << c.toString() << " leaves the window " << window.toString();
        EXPECT_TRUE (c.contains (button)) << "the button " << button.toString() << " leaves its card " << c.toString();
    }
    EXPECT_EQ (clickAt (e, inEditor (e, *card, card->mpeButton.getCentre())), card) << "the button is under something else";
    settle (e);
    EXPECT_TRUE (processor->outputModeChosen.load()) << "the press chose no mode";
    EXPECT_EQ (processor->midiOutputMode.load(), 0);
}

// The panels the roll draws itself, opened as a user opens them: inside the roll below its tool
// row, and a press on the lowest of their controls, where it is drawn, acts.
struct RollSurface
{
    const char* name;
    std::function<void (PianoRollEditor&)> open;
    std::function<juce::Rectangle<float> (PianoRollEditor&)> panel, control;  // in the roll's pixels
    std::function<bool (PianoRollEditor&)> acted;
};

TEST_P (LayoutAtEveryScale, ThePanelsTheRollDrawsLieInsideItAndAnswer)
{
    auto& e = open();
    auto& roll = e.roll;
    const auto pill = [] (PianoRollEditor& r, PaletteControl control) {
        for (const auto& p : r.chordFeature->lastLayout().pills)
            if (p.control == control && p.value == 0)
                return p.r;
        return juce::Rectangle<float>();
    };
    const RollSurface surfaces[] = {
        { "Playback Settings", [] (auto& r) { r.openPlaybackSettings(); }, [] (auto& r) { return r.settingsModals.playback.panel; },
          [] (auto& r) { return r.settingsModals.playback.cancelRect; }, [] (auto& r) { return ! r.playbackSettingsOpen; } },
        { "Chords (arpeggio off)", [] (auto& r) { r.setTool (kToolStamp); }, [] (auto& r) { return r.chordFeature->lastLayout().bounds; },
          [pill] (auto& r) { return pill (r, PaletteControl::arp); }, [] (auto& r) { return r.chordSelection.chordArpEnabled; } },
        { "Chords (arpeggio on)", [] (auto&) {}, [] (auto& r) { return r.chordFeature->lastLayout().bounds; },
          [pill] (auto& r) { return pill (r, PaletteControl::arp); }, [] (auto& r) { return ! r.chordSelection.chordArpEnabled; } },
    };
    for (const auto& surface : surfaces)
    {
        SCOPED_TRACE (surface.name);
        surface.open (roll);
        roll.repaint();
        settle (e);
        const auto panel = surface.panel (roll).toNearestInt();
        ASSERT_FALSE (panel.isEmpty()) << "not drawn";
        EXPECT_TRUE (roll.getLocalBounds().contains (panel)) << "the panel " << panel.toString() << " leaves the roll "
                                                             << roll.getLocalBounds().toString();
        EXPECT_GE (panel.getY(), roll.toolbarH) << "the panel " << panel.toString() << " over the tool row";
        const auto control = surface.control (roll);
        ASSERT_FALSE (control.isEmpty());
        EXPECT_TRUE (roll.getLocalBounds().toFloat().contains (control)) << "the control " << control.toString() << " cut by the roll's edge";
        if (e.statusBar.isVisible())
        {
            EXPECT_FALSE (e.statusBar.getBounds().toFloat().intersects (control + roll.getPosition().toFloat())) << "the control under the status line";
        }
        EXPECT_EQ (clickAt (e, inEditor (e, roll, control.getCentre())), &roll) << "the control is under something else";
        settle (e);
        EXPECT_TRUE (surface.acted (roll)) << "the press did not act";
    }
}

// With the playlist row shown from the header the roll is shorter: the right-hand curve tools,
// their Flip button and the collapse chevron still lie inside the roll above the expression
// panel and the bottom bars, clear of the corner buttons (the states clock first), each the
// roll's under its centre, and the chevron, pressed there, collapses the bar and brings it back.
// At every scale from 100 %.
class CurveToolsWithThePlaylist : public LayoutAtEveryScale
{
};

TEST_P (CurveToolsWithThePlaylist, KeepFlipAndCollapseInReach)
{
    auto& s = AppSettings::getInstance();
    const bool playlistWas = s.playlistOpen;
    s.playlistOpen = false;
    const juce::ScopeGuard restore { [&] { s.playlistOpen = playlistWas; } };
    auto& e = open();
    auto& roll = e.roll;
    EXPECT_EQ (clickAt (e, e.playlistNavButton.getBounds().getCentre()), &e.playlistNavButton);
    settle (e);
    ASSERT_TRUE (e.isPlaylistViewShown());
    paintToImage (roll);
    const auto& q = roll.quickBar;
    const float bottom = std::min (roll.getExpressionPanelTop(), roll.getBottomBarsTop());
    std::vector<std::pair<juce::String, juce::Rectangle<float>>> tools { { "Flip", q.flipRect }, { "collapse", q.chevronRect } };
    for (size_t i = 0; i < q.actionRects.size(); ++i)
        tools.emplace_back ("curve tool " + juce::String (static_cast<int> (i)), q.actionRects[i]);
    for (const auto& [name, r] : tools)
    {
        ASSERT_FALSE (r.isEmpty()) << name << " not drawn";
        EXPECT_TRUE (roll.getRollContentArea().contains (r)) << name << " " << r.toString() << " outside the grid "
                                                             << roll.getRollContentArea().toString();
        EXPECT_LE (r.getBottom(), bottom) << name << " " << r.toString() << " below " << bottom;
        for (const auto& corner : { roll.canvas.statesButtonRect, roll.canvas.linkButtonRect, roll.canvas.helpButtonRect })
            EXPECT_FALSE (r.intersects (corner)) << name << " " << r.toString() << " under the corner button " << corner.toString()
                                                 << " (the bar at " << q.barScale << ")";
        const auto centre = inEditor (e, roll, r.getCentre());
        EXPECT_EQ (e.getComponentAt (centre), &roll) << name << " " << r.toString() << " is under something else";
    }
    EXPECT_EQ (clickAt (e, inEditor (e, roll, q.chevronRect.getCentre())), &roll);
    settle (e);
    EXPECT_TRUE (roll.quickBarCollapsed) << "the chevron did not collapse the bar";
    clickAt (e, inEditor (e, roll, roll.quickBar.chevronRect.getCentre()));
    settle (e);
    EXPECT_FALSE (roll.quickBarCollapsed);
    clickAt (e, e.playlistNavButton.getBounds().getCentre());
}

// The hint bar with the Pencil's hint, the longest a tool gives: whole words only, inside the
// bar, at the scale's size.
TEST_P (LayoutAtEveryScale, TheHintBarShowsWholeWords)
{
    auto& e = open();
    ASSERT_EQ (e.roll.tool, kToolPencil);
    e.updateStatusBar();
    for (int i = 0; i < 20; ++i)
        e.statusBar.animate();
    ASSERT_TRUE (e.statusBar.isVisible());
    ASSERT_TRUE (e.statusBar.shownText.contains ("Pencil")) << e.statusBar.shownText;
    TextCutRecorder recorder;
    juce::Image image (juce::Image::ARGB, e.statusBar.getWidth(), e.statusBar.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    e.statusBar.paintEntireComponent (g, true);
    EXPECT_GT (recorder.textsSeen, 0);
    for (const auto& c : recorder.cuts)
        ADD_FAILURE() << "\"" << c.text << "\" " << c.how << " in " << c.box.toString() << ", needs " << c.needed;
    expectNoTextUnderTheFloor (recorder, "the hint bar");
    expectNoTextOverText (recorder, "the hint bar");
    EXPECT_LE (e.statusBar.panelBounds.getRight(), static_cast<float> (e.statusBar.getWidth()) + 0.01f);
}

// Ctrl+Z under Quantize and Groove, whose dialogs lie where the status line is: the hint "Apply
// or cancel ... first, then undo" shows beside the dialog, inside the roll and over none of it,
// its text whole at 11 px times the scale or more.
TEST_P (LayoutAtEveryScale, TheUndoHintShowsBesideQuantizeAndGroove)
{
    auto& e = open();
    auto& roll = e.roll;
    auto& seq = *roll.getSequence();
    for (int i = 0; i < 3; ++i)
        seq.addNote (60 + 2 * i, 1.07 + i, 0.9);
    roll.refreshNoteCache();
    const auto key = [&roll] (juce::juce_wchar c, int modifiers)
    { return roll.keyPressed (juce::KeyPress (static_cast<int> (juce::CharacterFunctions::toUpperCase (c)), juce::ModifierKeys (modifiers), c)); };
    struct Dialog
    {
        const char* name;
        juce::juce_wchar key;
        std::function<juce::Component*()> shown;
        std::function<void()> cancel;
    };
    const Dialog dialogs[] = {
        { "Quantize", 'Q', [&roll] { return static_cast<juce::Component*> (roll.editDialogs.quantizeDialog.get()); },
          [&roll] { auto c = roll.editDialogs.quantizeDialog->onCancel; c(); } },
        { "Groove", 'G', [&roll] { return static_cast<juce::Component*> (roll.editDialogs.grooveDialog.get()); },
          [&roll] { auto c = roll.editDialogs.grooveDialog->onCancel; c(); } },
    };
    for (const auto& d : dialogs)
    {
        SCOPED_TRACE (d.name);
        ASSERT_TRUE (key ('a', juce::ModifierKeys::ctrlModifier));
        ASSERT_TRUE (key (d.key, juce::ModifierKeys::shiftModifier));
        settle (e);
        auto* dialog = d.shown();
        ASSERT_NE (dialog, nullptr);
        ASSERT_TRUE (key ('z', juce::ModifierKeys::ctrlModifier));
        settle (e);
        const juce::String text = juce::String ("Apply or cancel ") + d.name + " first, then undo";
        ASSERT_EQ (roll.hintText, text);

        juce::Component* hint = nullptr;
        for (auto* c : roll.getChildren())
            if (c->getName() == "dialogHint" && c->isVisible())
                hint = c;
        ASSERT_NE (hint, nullptr) << "the hint is nowhere to be seen";
        const auto box = hint->getBoundsInParent();
        EXPECT_TRUE (roll.getLocalBounds().contains (box)) << box.toString() << " leaves the roll";
        EXPECT_FALSE (box.intersects (dialog->getBoundsInParent())) << box.toString() << " over the dialog";
        EXPECT_EQ (roll.getIndexOfChildComponent (hint), roll.getNumChildComponents() - 1) << "not in front";
        {
            TextCutRecorder recorder;
            juce::Image image (juce::Image::ARGB, hint->getWidth(), hint->getHeight(), true, juce::SoftwareImageType());
            juce::Graphics g (image);
            hint->paintEntireComponent (g, true);
            for (const auto& c : recorder.cuts)
                ADD_FAILURE() << "\"" << c.text << "\" " << c.how << " in " << c.box.toString() << ", needs " << c.needed;
            expectNoTextUnderTheFloor (recorder, "the undo hint");
            EXPECT_TRUE (std::any_of (recorder.drawn.begin(), recorder.drawn.end(), [&text] (const auto& t) { return t.text == text; }));
        }
        d.cancel();
        settle (e);
    }
}

// A press on the Quick Start panel's button for `percent`.
void pressQuickStartScale (PianoRollEditor& roll, int percent)
{
    roll.helpStripOpen = true;
    paintToImage (roll);
    RollPointer p;
    p.modifiers = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    p.clickCount = 1;
    p.position = p.pressPosition = roll.bandPress.helpStrip.scaleRects[static_cast<size_t> ((percent - 75) / 25)].getCentre();
    roll.pressAt (p);
}

// The first start as the standalone shows it: a fresh processor's editor in a window of its own
// at the chosen scale, the Quick Start strip opening with the mixer shown at its first place.
// The window takes the size the scale gives on the screen; the strip lies over neither the
// mixer, the roll's tool row, EXPRESSION nor the right-hand curve tools, and the mixer is back
// once the strip closes.
TEST_P (LayoutAtEveryScale, AtFirstStartQuickStartAndTheMixerLieApart)
{
    ForgivingXErrors forgiving;
    const auto c = GetParam();
    auto& s = AppSettings::getInstance();
    s.mixerPanelOpen = true;
    s.mixerPanelX = s.mixerPanelY = -1;
    s.showQuickStartOnOpen = true;
    makeProcessor (juce::AudioProcessor::wrapperType_Standalone);  // the size of a first start
    processor->outputModeChosen.store (true);
    auto& e = openSteppedEditor();
    juce::DocumentWindow window ("Tonquill", juce::Colours::black, juce::DocumentWindow::allButtons);
    showAsTheStandalone (window, e, { 1, 1 });
    // The window takes its size and place once it is on the screen.
    const auto opened = window.getScreenBounds();
    for (int wait = 0; wait < 150 && window.getScreenBounds() == opened; ++wait)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    const auto firstWindow = window.getScreenBounds();
    EXPECT_TRUE (juce::Rectangle<int> (c.width, c.height).contains (firstWindow)) << "the window " << firstWindow.toString();

    auto& roll = e.roll;
    ASSERT_NE (e.mixerPanel, nullptr);
    const auto toolRowBottom = roll.getY() + roll.toolbarH;
    auto mixerShown = [&] { return e.getLocalArea (e.mixerPanel.get(), e.mixerPanel->getLocalBounds()); };
    clock.advance (1500.0);  // the strip opens 1.4 s after the editor
    for (int tick = 0; tick < 3; ++tick)
    {
        e.runTick();
        paintToImage (e);
    }
    ASSERT_TRUE (roll.helpStripOpen) << "the strip opens at the start";
    const auto strip = e.getLocalArea (&roll, roll.helpStripRect.toNearestInt());
    EXPECT_TRUE (e.getLocalBounds().expanded (1).contains (strip)) << "the strip " << strip.toString();  // (rounded)
    EXPECT_GE (strip.getY(), toolRowBottom) << "the strip " << strip.toString() << " over the tool row";
    const auto expression = e.getLocalArea (&roll, roll.expressionToggleRect.toNearestInt());
    ASSERT_FALSE (expression.isEmpty());
    EXPECT_FALSE (strip.intersects (expression)) << "the strip " << strip.toString() << " over EXPRESSION " << expression.toString();
    const auto& bar = roll.quickBar;
    for (const auto& tool : bar.actionRects)
    {
        const auto shown = e.getLocalArea (&roll, tool.toNearestInt());
        EXPECT_FALSE (strip.intersects (shown)) << "the strip " << strip.toString() << " over the curve tool " << shown.toString();
    }
    for (const auto& tool : { bar.flipRect, bar.chevronRect })
        EXPECT_FALSE (strip.intersects (e.getLocalArea (&roll, tool.toNearestInt()))) << "the strip " << strip.toString() << " over "
                                                                                        << tool.toString();
    // The mixer stays whole and answers. The strip lies beside it, narrowed or lifted above
    // EXPRESSION as far as its footer and tabs allow; where even that finds no room (1366 x 768
    // at 175 and 200 %) it is laid out narrower left of the mixer and scrolls.
    ASSERT_TRUE (e.mixerPanel->isVisible()) << "the mixer gave way to the strip " << strip.toString();
    const auto mixer = mixerShown();
    EXPECT_TRUE (e.getLocalBounds().contains (mixer)) << "the mixer " << mixer.toString() << " leaves the editor";
    EXPECT_GE (mixer.getY(), toolRowBottom) << "the mixer " << mixer.toString() << " over the tool row";
    EXPECT_FALSE (mixer.intersects (expression)) << "the mixer " << mixer.toString() << " over EXPRESSION";
    EXPECT_FALSE (strip.intersects (mixer)) << "the strip " << strip.toString() << " under the mixer " << mixer.toString();
    {
        // Its texts lie apart, narrowed or not.
        TextCutRecorder recorder;
        juce::Image image (juce::Image::ARGB, roll.getWidth(), roll.getHeight(), true, juce::SoftwareImageType());
        {
            juce::Graphics g (image);
            roll.drawHelpStrip (g);
        }
        // (each tab's label has its shadow under it)
        auto& drawn = recorder.drawn;
        for (size_t i = drawn.size(); i-- > 1;)
            if (drawn[i].text == drawn[i - 1].text && std::abs (drawn[i].lines.getY() - drawn[i - 1].lines.getY()) <= 2.5f)
                drawn.erase (drawn.begin() + static_cast<std::ptrdiff_t> (i - 1));
        expectNoTextOverText (recorder, "the strip beside the mixer");
    }

    // The wheel over a strip lower than it is brings a control of it into sight, clear of the mixer.
    const auto& h = roll.bandPress.helpStrip;
    const auto wheelUntilShown = [&] (const std::function<juce::Rectangle<float>()>& control) {
        const auto shown = [&] {
            paintToImage (e);
            const auto r = control();
            return ! r.isEmpty() && roll.helpStripRect.contains (r) && ! e.getLocalArea (&roll, r.toNearestInt()).intersects (mixerShown());
        };
        for (int turn = 0; turn < 60 && ! shown(); ++turn)
        {
            juce::MouseWheelDetails wheel {};
            wheel.deltaY = -0.1f;
            roll.mouseWheelMove (pressOn (roll, roll.helpStripRect.getCentre()), wheel);
        }
        return shown();
    };
    const auto scaleButton = [&h] (int percent) { return [&h, percent] { return h.scaleRects[static_cast<size_t> ((percent - 75) / 25)]; }; };

    // The scale pressed again, after another, gives the window of the first start.
    const int other = c.scalePercent == 150 ? 175 : 150;
    ASSERT_TRUE (wheelUntilShown (scaleButton (other))) << "the " << other << " % button never shows";
    pressQuickStartScale (roll, other);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    ASSERT_TRUE (wheelUntilShown (scaleButton (c.scalePercent))) << "the " << c.scalePercent << " % button never shows";
    pressQuickStartScale (roll, c.scalePercent);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (window.getScreenBounds().toString(), firstWindow.toString()) << "the window of the first start at " << c.scalePercent << " %";

    // The close button, pressed where it shows, closes the strip.
    ASSERT_TRUE (wheelUntilShown ([&h] { return h.closeRect; })) << "the close button never shows: " << h.closeRect.toString() << " in "
                                                                 << roll.helpStripRect.toString();
    EXPECT_EQ (clickOn (e, e.getLocalPoint (&roll, h.closeRect.getCentre()).roundToInt()), &roll);
    EXPECT_FALSE (roll.helpStripOpen) << "the close button did not close the strip";
    e.runTick();
    EXPECT_TRUE (e.mixerPanel->isVisible()) << "the mixer stays once the strip closes";
    EXPECT_GE (mixerShown().getY(), toolRowBottom) << "the mixer " << mixerShown().toString() << " over the tool row";
    EXPECT_FALSE (mixerShown().intersects (expression)) << "the mixer " << mixerShown().toString() << " over EXPRESSION";
    window.clearContentComponent();
}

// 200 % pressed on the Quick Start panel of a screen that holds less: the banner saying so is
// drawn, and lies over none of the panel's text (it is translucent) unless it is drawn opaque.
TEST_P (LayoutAtEveryScale, TheScaleBannerLiesOverNoneOfQuickStart)
{
    auto& e = open();
    auto& roll = e.roll;
    pressQuickStartScale (roll, 200);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    roll.helpStripOpen = true;
    settle (e);
    paintToImage (roll);
    if (! roll.canvas.bannerVisible)
        return;  // (the screen holds 200 %)
    ASSERT_FALSE (roll.helpStripRect.isEmpty());
    const float s = AppSettings::getInstance().getUiScale();
    const auto textFont = makeSairaRegularFont (13.0f), titleFont = makeSairaSemiBoldFont (18.0f);
    const auto& c = roll.canvas;
    const float span = std::min (std::max (520.0f * s, std::max (titleFont.getStringWidthFloat (c.bannerTitle),
                                                                  textFont.getStringWidthFloat (c.bannerText)) + 32.0f * s),
                                 std::max (160.0f, static_cast<float> (roll.getWidth()) - 40.0f * s));
    const auto placed = placeCentreBanner ({ static_cast<float> (roll.getWidth()), static_cast<float> (roll.getHeight()) },
                                           roll.getRollContentArea().getY(), roll.centreBannerLift(), span,
                                           textFont.getStringWidthFloat (c.bannerTitle + "  -  " + c.bannerText), roll.helpStripRect, s);
    ASSERT_FALSE (placed.card.isEmpty()) << "the banner is not drawn";
    if (placed.opaque)
        return;  // (no room clear of the strip: drawn opaque over it, hiding what it covers)
    EXPECT_FALSE (placed.card.intersects (roll.helpStripRect)) << "the banner " << placed.card.toString() << " over Quick Start "
                                                               << roll.helpStripRect.toString();
    EXPECT_GE (placed.card.getY(), roll.getRollContentArea().getY()) << "the banner " << placed.card.toString() << " over the ruler";
}

// In a window of its own as the standalone shows it: the scale pressed on the Quick Start panel
// gives the same window on the screen whichever scale came before, inside the screen.
TEST_P (LayoutAtEveryScale, AScaleGivesOneWindowOnTheScreen)
{
    const auto c = GetParam();
    const juce::Rectangle<int> area (c.width, c.height);
    auto& e = openEditor();
    e.stopTicking();
    juce::DocumentWindow window ("Tonquill", juce::Colours::black, juce::DocumentWindow::allButtons);
    showAsTheStandalone (window, e, { 0, 0 });
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);

    auto& roll = e.roll;
    auto press = [&] (int percent)
    {
        pressQuickStartScale (roll, percent);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    };
    std::optional<juce::Rectangle<int>> atScale;
    for (const int percent : { 100, c.scalePercent, 200, c.scalePercent, 125, c.scalePercent })
    {
        press (percent);
        const auto bounds = window.getScreenBounds();
        EXPECT_TRUE (area.contains (bounds)) << percent << " %: the window " << bounds.toString() << " leaves the screen";
        if (percent != c.scalePercent)
            continue;
        if (! atScale.has_value())
            atScale = bounds;
        EXPECT_EQ (bounds.toString(), atScale->toString()) << "the window at " << percent << " % after another scale";
    }
    window.clearContentComponent();
}

// In a host's plug-in window, which keeps its size: the header takes the scale pressed on the
// Quick Start panel at once, up and down.
class PluginWindowScale : public EditorTest
{
};

TEST_F (PluginWindowScale, TheHeaderFollowsAScaleAtOnce)
{
    TQ_SKIP_WITHOUT_DISPLAY();
    ForgivingXErrors forgiving;
    auto& s = AppSettings::getInstance();
    s.pluginContext = true;
    s.uiScalePlugin = 125;
    s.pillCalloutDismissed = true;
    makeProcessor (juce::AudioProcessor::wrapperType_VST3);
    processor->outputModeChosen.store (true);
    auto& e = openEditor();
    e.stopTicking();
    // (a window that holds every scale: a smaller one shows the largest it holds)
    e.setSize (2560, 1440);
    auto& roll = e.roll;
    for (const int percent : { 175, 200, 125, 175 })
    {
        SCOPED_TRACE (juce::String (percent) + " %");
        pressQuickStartScale (roll, percent);
        ASSERT_EQ (s.getUiScalePercent(), percent);
        EXPECT_EQ (e.getWidth(), 2560) << "the host's window keeps its size";
        EXPECT_EQ (e.layout.headerHeight, scaledLength (48, static_cast<float> (percent) / 100.0f)) << "the header's height";
        EXPECT_GE (e.roll.getY(), e.layout.headerHeight) << "the roll below the header";
    }
}

// A host's plug-in window of a given size with a scale chosen on the Quick Start panel: the
// window shows what it shows at 100 % (at the largest scale up to the chosen one that holds it),
// every header control and every piece of the roll's tool row inside it and apart, no text cut,
// and a press on each acts. The scale goes back up when the window grows.
class PluginWindowAtScale : public EditorTest, public ::testing::WithParamInterface<ScreenCase>
{
protected:
    void SetUp() override
    {
        TQ_SKIP_WITHOUT_DISPLAY();
        EditorTest::SetUp();
        auto& s = AppSettings::getInstance();
        savedPanels = { s.mixerPanelOpen, s.showQuickStartOnOpen, s.playlistOpen };
        s.pluginContext = true;
        s.uiScalePlugin = 100;
        s.pillCalloutDismissed = true;
        s.showStatusHints = true;
        s.mixerPanelOpen = false;
        s.showQuickStartOnOpen = false;
        s.playlistOpen = false;
        makeProcessor (juce::AudioProcessor::wrapperType_VST3);
        processor->outputModeChosen.store (true);
    }

    void TearDown() override
    {
        auto& s = AppSettings::getInstance();
        std::tie (s.mixerPanelOpen, s.showQuickStartOnOpen, s.playlistOpen) = savedPanels;
        EditorTest::TearDown();
    }

    // The host sizes its window; the editor paints (measuring its brand) and lays out again.
    static void sizeWindow (TonquillAudioProcessorEditor& e, int w, int h)
    {
        e.setSize (w, h);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        paintToImage (e);
        e.resized();
        paintToImage (e);
    }

    // The case's scale pressed on the Quick Start strip, then the window sized as the host has it.
    static void chooseScaleInPluginWindow (TonquillAudioProcessorEditor& e, const ScreenCase& c)
    {
        auto& roll = e.roll;
        roll.helpStripOpen = true;
        paintToImage (roll);
        roll.setUiScaleFromHelpStrip (c.scalePercent);
        roll.helpStripOpen = false;
        sizeWindow (e, c.width, c.height);
    }

    struct Shown
    {
        bool version, status, scope, undoRedo, brand, fullPill, space;
    };

    static Shown shown (TonquillAudioProcessorEditor& e)
    {
        const auto& f = e.layout.header.fit;
        return { f.versionShown, f.statusShown, f.scopeShown, f.undoRedoShown, f.brandShown, ! f.compactPill,
                 ! e.roll.transportRects.spaceTarget.isEmpty() };
    }

    std::tuple<bool, bool, bool> savedPanels;
    ForgivingXErrors forgiving;
};

TEST_P (PluginWindowAtScale, TheWindowShowsItsControlsAtAScaleItHolds)
{
    const auto c = GetParam();
    auto& settings = AppSettings::getInstance();
    auto& e = openEditor();
    e.stopTicking();
    e.setVisible (true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    sizeWindow (e, c.width, c.height);
    ASSERT_EQ (settings.getUiScalePercent(), 100);
    const auto at100 = shown (e);

    auto& roll = e.roll;
    chooseScaleInPluginWindow (e, c);
    EXPECT_EQ (settings.getChosenUiScalePercent(), c.scalePercent);
    const int held = settings.getUiScalePercent();
    EXPECT_LE (held, c.scalePercent);
    EXPECT_EQ (e.getWidth(), c.width) << "the host's window keeps its size";
    EXPECT_EQ (e.layout.headerHeight, scaledLength (48, static_cast<float> (held) / 100.0f)) << "laid out at " << held << " %";
    SCOPED_TRACE ("shown at " + juce::String (held) + " %");
    RecordProperty ("shownAtPercent", held);

    // What shows at 100 % shows here.
    const auto now = shown (e);
    EXPECT_TRUE (now.version || ! at100.version) << "the version label dropped";
    EXPECT_TRUE (now.status || ! at100.status) << "the status meter dropped";
    EXPECT_TRUE (now.scope || ! at100.scope) << "the status scope dropped";
    EXPECT_TRUE (now.undoRedo || ! at100.undoRedo) << "undo and redo dropped";
    EXPECT_TRUE (now.brand || ! at100.brand) << "the brand dropped";
    EXPECT_TRUE (now.fullPill || ! at100.fullPill) << "the output pill shortened";
    EXPECT_TRUE (now.space || ! at100.space) << "the Space pill dropped";

    // The header's controls: inside the window, none over another, each the one under its centre.
    std::vector<std::pair<const char*, juce::Component*>> header = {
        { "synth tab", &e.synthTabButton }, { "FILE", &e.fileButton },        { "undo", &e.undoButton },
        { "redo", &e.redoButton },          { "settings", &e.settingsButton }, { "mixer", &e.mixerNavButton },
        { "playlist", &e.playlistNavButton }, { "record", &e.recordButton },   { "mic", &e.micButton },
        { "play", &e.playButton },          { "sound", &e.soundButton },       { "tempo", &e.bpmDisplay },
        { "metronome", &e.metronomeButton }, { "loop", &e.loopButton },        { "output pill", &e.outputModePill },
    };
    header.erase (std::remove_if (header.begin(), header.end(), [] (const auto& h) { return ! h.second->isVisible(); }), header.end());
    for (size_t i = 0; i < header.size(); ++i)
    {
        const auto [name, control] = header[i];
        const auto b = control->getBounds();
        EXPECT_TRUE (e.getLocalBounds().contains (b)) << name << " " << b.toString() << " leaves the window";
        EXPECT_LE (b.getBottom(), e.layout.headerHeight) << name << " below the header";
        for (size_t j = i + 1; j < header.size(); ++j)
        {
            EXPECT_FALSE (b.intersects (header[j].second->getBounds()))
                << name << " " << b.toString() << " over " << header[j].first << " " << header[j].second->getBounds().toString();
        }
        auto* hit = e.getComponentAt (b.getCentre());
        EXPECT_TRUE (hit == control || (hit != nullptr && control->isParentOf (hit))) << name << " is under something else";
    }

    // The roll's tool row: inside the roll, its pieces apart.
    const auto& t = roll.transportRects;
    const auto group = roll.getPlaybackGroupLayout();
    const auto bar = roll.getPlaybackBarLayout();
    std::vector<std::pair<juce::String, juce::Rectangle<float>>> row = {
        { "grid", t.gridSettings }, { "tuning", t.tuning }, { "snap", t.snap }, { "groove", t.groove }, { "scale", t.scale },
        { "Playback:", { group.x0, t.autoMode.getY(), group.labelWidth, t.autoMode.getHeight() } },
        { "AUTO", t.autoMode }, { "TRIGGER", t.triggerMode }, { "OFF", t.offMode }, { "gear", t.playbackGear },
    };
    if (! t.spaceTarget.isEmpty())
        row.emplace_back ("Space", t.spaceTarget.withLeft (t.playbackGear.getRight() + 20.0f));
    for (int i = 0; i < bar.toolButtonCount; ++i)
        row.emplace_back ("tool " + juce::String (i), bar.getButton (i));
    for (size_t i = 0; i < row.size(); ++i)
    {
        const auto& [name, r] = row[i];
        ASSERT_FALSE (r.isEmpty()) << name << " not drawn";
        EXPECT_TRUE (roll.getLocalBounds().toFloat().contains (r)) << name << " " << r.toString() << " leaves the roll";
        for (size_t j = i + 1; j < row.size(); ++j)
        {
            EXPECT_FALSE (r.reduced (0.5f).intersects (row[j].second.reduced (0.5f)))
                << name << " " << r.toString() << " over " << row[j].first << " " << row[j].second.toString();
        }
    }

    // No text of the window cut.
    {
        juce::Image image (juce::Image::ARGB, e.getWidth(), e.getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        TextCutRecorder recorder;
        e.paintEntireComponent (g, true);
        EXPECT_GT (recorder.textsSeen, 0);
        for (const auto& cut : recorder.cuts)
            ADD_FAILURE() << "\"" << cut.text << "\" " << cut.how << " in " << cut.box.toString() << ", needs " << cut.needed;
    }

    // Each press acts.
    const auto press = [&] (juce::Rectangle<float> r) { return clickOn (e, e.getLocalPoint (&roll, r.getCentre()).roundToInt()); };
    for (int i = bar.toolButtonCount - 1; i >= 0; --i)
    {
        press (bar.getButton (i));
        EXPECT_EQ (roll.tool, i) << "tool button " << i << " did not answer";
    }
    press (t.triggerMode);
    EXPECT_EQ (roll.playbackMode, 1) << "TRIGGER did not answer";
    press (t.offMode);
    EXPECT_FALSE (processor->outputEnabled.load()) << "OFF did not answer";
    press (t.autoMode);
    EXPECT_TRUE (processor->outputEnabled.load() && roll.playbackMode == 0) << "AUTO did not answer";
    if (! t.spaceTarget.isEmpty())
    {
        const bool was = roll.spaceBarDAW;
        press (t.spaceTarget);
        EXPECT_NE (roll.spaceBarDAW, was) << "the Space pill did not answer";
    }
    const bool playlistWas = e.isPlaylistViewShown();
    EXPECT_EQ (clickOn (e, e.playlistNavButton.getBounds().getCentre()), &e.playlistNavButton);
    EXPECT_NE (e.isPlaylistViewShown(), playlistWas) << "the playlist button did not answer";
    clickOn (e, e.playlistNavButton.getBounds().getCentre());

    // A larger window takes the chosen scale again.
    sizeWindow (e, 2560, 1440);
    EXPECT_EQ (settings.getUiScalePercent(), c.scalePercent) << "the scale did not come back in a larger window";
    sizeWindow (e, c.width, c.height);
    EXPECT_EQ (settings.getUiScalePercent(), held) << "the same window, the same scale";
}

// The output pill's first-run tip in host windows of a few sizes at 125 and 175 % (or the scale
// the window holds): beside the pill, clear of the brand, the status meter (or scope) and every
// header control.
class PluginWindowTip : public PluginWindowAtScale
{
};

TEST_F (PluginWindowTip, TheOutputPillsTipLiesOverNoHeaderControl)
{
    AppSettings::getInstance().pillCalloutDismissed = false;
    auto& e = openEditor();
    e.stopTicking();
    e.setVisible (true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    int drawn = 0;
    for (const auto c : { ScreenCase { 1400, 884, 175 }, ScreenCase { 1920, 1080, 125 }, ScreenCase { 1920, 1080, 175 },
                          ScreenCase { 2540, 1380, 125 }, ScreenCase { 2540, 1380, 175 } })
    {
        sizeWindow (e, c.width, c.height);
        chooseScaleInPluginWindow (e, c);
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height) + " at " + juce::String (c.scalePercent) + " %, shown at "
                      + juce::String (AppSettings::getInstance().getUiScalePercent()) + " %");
        const auto tip = e.calloutRect;
        if (tip.isEmpty())
            continue;  // (no room for it beside the pill)
        ++drawn;
        const auto& f = e.layout.header.fit;
        EXPECT_GE (tip.getX(), f.leftBlockWidth) << "the tip " << tip.toString() << " over the brand or the status meter, which end at "
                                                  << f.leftBlockWidth;
        for (auto* child : e.getChildren())
            if (child->isVisible() && child->getBottom() <= e.layout.headerHeight && child != &e.outputModePill)
            {
                EXPECT_FALSE (tip.intersects (child->getBounds().toFloat()))
                    << "the tip " << tip.toString() << " over " << child->getName() << " " << child->getBounds().toString();
            }
    }
    EXPECT_GT (drawn, 0) << "the tip never shown";
}

INSTANTIATE_TEST_SUITE_P (Screens, LayoutAtEveryScale, kScreensAtLargeScales, LayoutAtEveryScale::paramName);

INSTANTIATE_TEST_SUITE_P (Screens, CurveToolsWithThePlaylist,
                          ::testing::Values (ScreenCase { 1366, 768, 100 }, ScreenCase { 1366, 768, 125 }, ScreenCase { 1920, 1080, 100 },
                                             ScreenCase { 1920, 1080, 125 }, ScreenCase { 2560, 1440, 100 }, ScreenCase { 2560, 1440, 125 },
                                             ScreenCase { 1366, 768, 150 }, ScreenCase { 1366, 768, 175 }, ScreenCase { 1366, 768, 200 },
                                             ScreenCase { 1920, 1080, 150 }, ScreenCase { 1920, 1080, 175 }, ScreenCase { 1920, 1080, 200 },
                                             ScreenCase { 2560, 1440, 150 }, ScreenCase { 2560, 1440, 175 }, ScreenCase { 2560, 1440, 200 }),
                          LayoutAtEveryScale::paramName);

INSTANTIATE_TEST_SUITE_P (Windows, PluginWindowAtScale,
                          ::testing::Values (ScreenCase { 1400, 884, 150 }, ScreenCase { 1400, 884, 175 }, ScreenCase { 1400, 884, 200 },
                                             ScreenCase { 800, 534, 150 }, ScreenCase { 800, 534, 175 }, ScreenCase { 800, 534, 200 }),
                          LayoutAtEveryScale::paramName);

} // namespace
} // namespace tq::test
