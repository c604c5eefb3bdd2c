// The labels the roll's panels draw over a fill in the theme's accent or play colour (a chosen
// tab or segment, a lit button) stand out from that fill on every built-in theme: a contrast of
// at least 3:1, measured on the painted pixels.

#include "DesignModalFixture.h"

#include "pianoroll/core/RollMouseEvents.h"
#include "pianoroll/design/CustomNoteSettingsDialog.h"
#include "pianoroll/design/RollColourPicker.h"
#include "pianoroll/recording/RollRecordingPanels.h"
#include "pianoroll/tools/SimplifyPitchPanel.h"
#include "support/InkContrast.h"

#include <functional>

namespace tq::test
{
namespace
{

// Builds on the Design modal fixture because the test walks through the skins, and that fixture
// puts the current skin back. The helpers below return a painted image together with the box of
// one label in it.
class AccentLabelsReadTest : public DesignModalTest
{
protected:
    void SetUp() override
    {
        DesignModalTest::SetUp();
        // The base fixture leaves the Design modal open; it is closed here so that each surface is
        // shown without it.
        roll->designModalOpen = false;
        roll->setSize (1400, 900);
        roll->updateHeaderLayout();
        // Kept because the Perform surface writes this setting to light one of its modes.
        savedMode = AppSettings::getInstance().recordSimplifyMode;
    }
    void TearDown() override
    {
        AppSettings::getInstance().recordSimplifyMode = savedMode;
        // The flag may still point at this fixture's output member, so it is cleared before the
        // base teardown runs and before the member goes away.
        roll->outputEnabledFlag = nullptr;
        DesignModalTest::TearDown();
    }

    // A surface opened as the user opens it, painted, and the box of its lit label.
    struct Shown
    {
        juce::Image image;
        // In the coordinates of the image. An empty box means the surface could not be shown, and
        // the test stops on it.
        juce::Rectangle<float> box;
    };
    // show runs once for each skin and close follows it, so the pair must be repeatable. A surface
    // whose close does nothing stays open, and its show must cope with finding it open.
    struct Surface
    {
        const char* name;
        std::function<Shown()> show;
        std::function<void()> close;
    };

    // Painted twice: the first paint measures what the second draws.
    Shown paintTwice (PaintSlot slot, const std::function<juce::Rectangle<float>()>& box)
    {
        // The box comes as a function because the hit rectangles are filled in by painting; it is
        // called after the second paint, so it matches the returned image.
        paintSlot (slot);
        auto image = paintSlot (slot);
        return { image, box() };
    }

    // Simplify Pitch on a selected bent note (a zigzag of 21 points), painted as the roll shows it.
    SimplifyPitchPanel* simplifyPitch()
    {
        // The panel is not closed between skins, and two surfaces share it, so the bent note is
        // added and selected just while no dialog exists.
        if (roll->simplify.pitchDialog == nullptr)
        {
            PitchPointList points;
            // Odd points sit 0.01 above even ones and the points after the tenth step are raised
            // by 2: i = 10 gives time 0.5 and pitch 0, i = 11 gives time 0.55 and pitch 2.01.
            for (int i = 0; i < 21; ++i)
                points.push_back ({ static_cast<double> (i) / 20.0, (i % 2) * 0.01 + (i > 10 ? 2.0 : 0.0) });
            const int id = seq.addNoteCopy (curve (60, 1.0, 2.0, points));
            roll->refreshNoteCache();
            roll->selectedNoteIds = { id };
            roll->simplifySelection();
        }
        // The dialog is held by a more general type; the cast gives null if something else is
        // open, and callers check for that.
        return dynamic_cast<SimplifyPitchPanel*> (roll->simplify.pitchDialog.get());
    }
    // The note-row settings dialog opened from the keyboard column, Auto Color switched on by a press.
    CustomNoteSettingsDialog* noteSettings()
    {
        auto* dialog = roll->colourPickerFeature->getNoteSettingsDialog();
        if (dialog == nullptr)
        {
            // The point lies 10 pixels from the left edge and 2 below the top of note 60's row.
            roll->commandHooks.showCustomNoteSettings (60, { 10.0f, roll->noteNumberToY (60) + 2.0f });
            dialog = roll->colourPickerFeature->getNoteSettingsDialog();
        }
        // Pressed just while Auto Color is off, so a dialog kept open from the previous skin is
        // not switched back by a second press.
        if (dialog != nullptr && ! dialog->isAutoColour())
            dialog->mouseDown (rollMouseEvent (*dialog, dialog->toggleBounds().getCentreX(), dialog->toggleBounds().getCentreY()));
        return dialog;
    }
    // Calls paint directly on a component, so the box is in the component's own coordinates. The
    // box is passed by value and is therefore read before this paint; callers whose rectangles
    // come from painting must paint once beforehand.
    Shown paintPanel (juce::Component& c, juce::Rectangle<float> box)
    {
        // A software image keeps its pixels in memory, where the contrast check can read them.
        juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        c.paint (g);
        return { image, box };
    }

    int savedMode = 0;
    // The transport's flag points here while AUTO is shown, so it has to be a member that outlives
    // the lambda.
    bool output = true;
};

TEST_F (AccentLabelsReadTest, LitLabelsReadOnEveryTheme)
{
    const Surface surfaces[] = {
        { "Shortcuts: the chosen category tab",
          [this] {
              auto& r = *roll;
              r.shortcutOverlayOpen = true;
              // Must agree with the factor 2 in the box below, which picks the tab at the same
              // index.
              r.shortcutSheet.category = 2;
              return paintTwice (PaintSlot::shortcutOverlay, [&r] {
                  // the tab row as the sheet lays it out (and as its press finds it)
                  const float s = r.uiScale(), W = static_cast<float> (r.getWidth()), H = static_cast<float> (r.getHeight());
                  // At scale 1 in the 1400 by 900 roll, w is 780 and h is 720, which puts x at
                  // 310, y at 90 and L at 330.
                  const float w = std::min (780.0f * s, W - 40.0f), h = std::min (720.0f * s, H - 40.0f);
                  const float x = (W - w) / 2.0f, y = (H - h) / 2.0f, L = x + 20.0f * s;
                  // The 68 is two margins of 20 and seven gaps of 4, shared out over eight tabs:
                  // (780 - 68) / 8 = 89 at scale 1. The tab at index 2 then starts at 330 + 2 * 93
                  // = 516.
                  const float tabW = (w - 68.0f * s) / 8.0f;
                  return juce::Rectangle<float> (L + 2.0f * (tabW + 4.0f * s), y + 78.0f * s, tabW, 20.0f * s);
              });
          },
          [this] { roll->shortcutOverlayOpen = false; } },
        { "Playback Settings: APPLY",
          [this] {
              roll->commandHooks.openPlaybackSettings();
              return paintTwice (PaintSlot::playbackSettingsModal, [this] { return roll->settingsModals.playback.applyRect; });
          },
          [this] { roll->closePlaybackSettings (false); } },
        { "MPE Defaults: Close",
          [this] {
              roll->mpeDefaultsOpen = true;
              return paintTwice (PaintSlot::mpeDefaultsModal, [this] { return roll->settingsModals.mpe.closeRect; });
          },
          [this] { roll->mpeDefaultsOpen = false; } },
        { "Stretch MIDI to BPM: Stretch",
          [this] {
              // The callback ignores its three arguments, as the test needs the modal only for its
              // painted button.
              roll->openStretchBpmModal (120.0, [] (double, double, bool) {});
              return paintTwice (PaintSlot::stretchBpmModal, [this] { return roll->settingsModals.stretch.stretchRect; });
          },
          [this] { roll->applyStretchBpm (0); } },
        { "Record MPE: Done",
          [this] {
              roll->mpeRecordOpen = true;
              return paintTwice (PaintSlot::mpeRecordModal, [this] { return RollRecordingPanels::of (*roll)->mpe.doneRect; });
          },
          [this] { roll->mpeRecordOpen = false; } },
        { "Transport: AUTO",
          [this] {
              roll->outputEnabledFlag = &output;
              roll->playbackMode = 0;
              return paintTwice (PaintSlot::playbackBar, [this] { return roll->transportRects.autoMode; });
          },
          [] {} },
        { "Perform: the chosen reduction",
          [this] {
              // The setting picks the mode that is lit, so its value must match the index into
              // layout.modes below.
              AppSettings::getInstance().recordSimplifyMode = 1;
              roll->setTool (kToolPerform);
              // The button has no rectangle to press until the overlay has been painted with the
              // Perform tool chosen.
              paintSlot (PaintSlot::performOverlay);
              if (! roll->performTool.cardOpen)
                  pressAt (roll->performTool.layout.button.getCentre());
              return paintTwice (PaintSlot::performOverlay, [this] { return roll->performTool.layout.modes[1]; });
          },
          [this] {
              // The card is closed and the tool given back, so the next skin goes through the same
              // opening press.
              roll->performTool.cardOpen = false;
              roll->setTool (kToolPencil);
          } },
        { "Set Pitch: Apply",
          [this] {
              // The modal is opened for a note added on the spot, so each skin leaves one more
              // note in the sequence.
              roll->openSetPitchModal ({}, { addNote (64, 2.0, 1.0) });
              return paintTwice (PaintSlot::setPitchModal, [this] { return roll->setPitch.apply; });
          },
          [this] { roll->closeSetPitchModal(); } },
        { "Simplify Pitch: the chosen MUSICAL mode",
          [this] {
              auto* panel = simplifyPitch();
              // An ASSERT cannot be used here, since it returns without a value and this lambda
              // must return a Shown. The failure is recorded, and the empty box then ends the
              // test.
              EXPECT_NE (panel, nullptr);
              if (panel == nullptr)
                  return Shown {};
              // Painted once for its hit rectangles: the argument in the next call is read before
              // that call paints.
              paintPanel (*panel, {});
              return paintPanel (*panel, panel->hits.mode[0]);
          },
          [] {} },
        { "Simplify Pitch: APPLY",
          [this] {
              auto* panel = simplifyPitch();
              if (panel == nullptr)
                  return Shown {};
              paintPanel (*panel, {});
              return paintPanel (*panel, panel->hits.apply);
          },
          [] {} },
        { "Note settings: \"Auto Color ON\"",
          [this] {
              auto* dialog = noteSettings();
              EXPECT_TRUE (dialog != nullptr && dialog->isAutoColour());
              // Toggle bounds are asked of the dialog after the press, and a null dialog turns
              // into the empty box the loop rejects.
              return dialog == nullptr ? Shown {} : paintPanel (*dialog, dialog->toggleBounds());
          },
          [] {} },
        { "Note settings: Apply",
          [this] {
              auto* dialog = noteSettings();
              return dialog == nullptr ? Shown {} : paintPanel (*dialog, dialog->applyBounds());
          },
          [] {} },
    };

    auto& theme = getTheme();
    for (const auto& surface : surfaces)
    {
        SCOPED_TRACE (surface.name);
        // The skins form the inner loop, so one surface is finished on all of them before the next
        // opens.
        for (int skin = 0; skin < static_cast<int> (theme.skins.size()); ++skin)
        {
            // The skin is set before show, because the image is painted in whatever skin is
            // current at that moment.
            theme.setSkinIndex (skin);
            SCOPED_TRACE (theme.getCurrentSkin().name);
            const auto shown = surface.show();
            // Ends the whole test, so a surface that fails to open is not measured on an empty
            // box. TearDown still runs after it.
            ASSERT_FALSE (shown.box.isEmpty());
            expectLitLabelReads (shown.image, shown.box, 4.0f);
            surface.close();
        }
    }
}

} // namespace
} // namespace tq::test
