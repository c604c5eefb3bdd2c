// Every tool dialog and the export modal at UI scales 175 % and 200 % on screens of 1366 x 768,
// 1920 x 1080 and 2560 x 1440, in a standalone editor as large as the screen holds: each lies
// inside the roll below its tool row, the status hint is neither over it nor over the mode
// pills, and the export modal's controls lie inside its box, none over another, their texts
// whole.

#include "editor/core/EditorFixture.h"
#include "editor/core/ExportModalControls.h"
#include "editor/core/TextCutRecorder.h"

#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/modals/RollExportModal.h"
#include "pianoroll/modals/RollExportZoom.h"
#include "pianoroll/paint/RollPaintState.h"
#include "platform/PinnedScreen.h"
#include "support/DisplayRequirement.h"
#include "support/ForgivingXErrors.h"
#include "support/PaintToImage.h"

#include <functional>

namespace tq::test
{
namespace
{

struct ScreenCase
{
    int width, height, scalePercent;
};

struct ToolDialog
{
    const char* name;
    std::function<void (PianoRollEditor&, int note)> open;
    std::function<juce::Component* (PianoRollEditor&)> find;
};

std::vector<ToolDialog> toolDialogs()
{
    using R = PianoRollEditor;
    return {
        { "Arpeggiate", [] (R& r, int) { r.showArpDialog(); }, [] (R& r) -> juce::Component* { return r.editDialogs.arpDialog.get(); } },
        { "Detuned Unison", [] (R& r, int) { r.showUnisonDialog(); },
          [] (R& r) -> juce::Component* { return r.editDialogs.unisonDialog.get(); } },
        { "Strum", [] (R& r, int) { r.showStrumDialog(); }, [] (R& r) -> juce::Component* { return r.editDialogs.strumDialog.get(); } },
        { "Ramp", [] (R& r, int) { r.showRampDialog(); }, [] (R& r) -> juce::Component* { return r.editDialogs.rampDialog.get(); } },
        { "Quantize", [] (R& r, int) { r.showQuantizeDialog(); },
          [] (R& r) -> juce::Component* { return r.editDialogs.quantizeDialog.get(); } },
        { "Chop", [] (R& r, int) { r.openChopForSegment (-1, -1); },
          [] (R& r) -> juce::Component* { return r.editDialogs.chopDialog.get(); } },
        { "Groove", [] (R& r, int) { r.showGrooveDialog(); }, [] (R& r) -> juce::Component* { return r.editDialogs.grooveDialog.get(); } },
        { "LFO", [] (R& r, int note) { r.openLfoGenerator (note, 0, 2); },
          [] (R& r) -> juce::Component* { return r.editDialogs.lfoDialog.get(); } },
        { "Join Settings", [] (R& r, int) { r.showJoinSettingsDialog(); },
          [] (R& r) -> juce::Component* { return r.joinSettingsDialog.get(); } },
    };
}

class DialogScaleFit : public EditorTest, public ::testing::WithParamInterface<ScreenCase>
{
protected:
    void SetUp() override
    {
        TQ_SKIP_WITHOUT_DISPLAY();
        EditorTest::SetUp();
        const auto c = GetParam();
        pin.emplace (platform::PinnedScreen { c.width, c.height, 0.0, 0.0 });
        auto& s = AppSettings::getInstance();
        savedFormat = s.exportMidiFormat;
        s.pluginContext = false;
        s.uiScale = c.scalePercent;
        s.uiScaleChosen = true;
        s.showStatusHints = true;
        s.pillCalloutDismissed = true;
        s.showSynthQuickStart = false;
        makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
        // The window as large as the screen holds, less its frame.
        processor->editorW = c.width - 2;
        processor->editorH = c.height - 25;
        processor->outputModeChosen.store (true);  // no first-run question over the roll
    }

    void TearDown() override
    {
        AppSettings::getInstance().exportMidiFormat = savedFormat;
        EditorTest::TearDown();
    }

    // Runs what the opening posted, paints the editor (the roll records where it drew its
    // pills) and lets the status line take its place for the tick.
    void settle (TonquillAudioProcessorEditor& e)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        paintToImage (e);
        e.updateStatusBar();
    }

    // The status line, when shown, lies over nothing of the roll's that can be clicked.
    void expectHintClear (TonquillAudioProcessorEditor& e, const juce::String& what, juce::Rectangle<int> dialog)
    {
        if (! e.statusBar.isVisible())
            return;
        const auto bar = e.statusBar.getBounds();
        EXPECT_FALSE (bar.intersects (dialog)) << what << ": the hint " << bar.toString() << " over the dialog " << dialog.toString();
        for (const auto& pill : e.roll.pills.rects)
            if (! pill.isEmpty())
            {
                const auto shown = pill.getSmallestIntegerContainer() + e.roll.getPosition();
                EXPECT_FALSE (bar.intersects (shown)) << what << ": the hint " << bar.toString() << " over a mode pill " << shown.toString();
            }
    }

    std::optional<platform::ScopedPinnedScreen> pin;
    ForgivingXErrors forgiving;
    int savedFormat = 0;

public:
    static std::string paramName (const ::testing::TestParamInfo<ScreenCase>& info)
    {
        return std::to_string (info.param.width) + "x" + std::to_string (info.param.height) + "At"
               + std::to_string (info.param.scalePercent);
    }
};

TEST_P (DialogScaleFit, ToolDialogsLieInsideTheRollBelowItsToolRowAndClearOfTheHint)
{
    auto& e = openEditor();
    e.stopTicking();
    e.setVisible (true);  // hit tests find visible components only
    auto& roll = e.roll;
    ASSERT_LE (e.getWidth(), GetParam().width);
    ASSERT_LE (e.getHeight(), GetParam().height);

    auto& seq = processor->mainSequence;
    std::vector<int> ids { seq.addNote (60, 1.0, 2.0), seq.addNote (64, 1.0, 2.0), seq.addNote (67, 1.5, 2.0) };
    seq.setNotePitchPoints (ids[0], { PitchPoint { 0.0, 0.0 }, PitchPoint { 0.5, 1.0 }, PitchPoint { 1.0, 0.0 } });
    settle (e);
    expectHintClear (e, "no dialog", {});
    // The curve tools' column at the right edge ends above the corner buttons.
    auto column = std::vector<juce::Rectangle<float>> (roll.quickBar.actionRects.begin(), roll.quickBar.actionRects.end());
    column.push_back (roll.quickBar.flipRect);
    column.push_back (roll.quickBar.chevronRect);
    for (const auto& action : column)
        for (const auto& corner : { roll.canvas.statesButtonRect, roll.canvas.helpButtonRect })
        {
            if (! action.isEmpty() && ! corner.isEmpty())
            {
                EXPECT_FALSE (action.intersects (corner)) << "a curve tool " << action.toString() << " under a corner button "
                                                          << corner.toString();
            }
        }

    for (const auto& d : toolDialogs())
    {
        SCOPED_TRACE (d.name);
        roll.selectedNoteIds = { ids.begin(), ids.end() };
        roll.refreshNoteCache();
        d.open (roll, ids[0]);
        auto* dialog = d.find (roll);
        ASSERT_NE (dialog, nullptr) << "not opened";
        settle (e);
        if (d.find (roll) == nullptr)
            continue;

        const auto shown = roll.getLocalArea (dialog, dialog->getLocalBounds());
        const auto inEditor = shown + roll.getPosition();
        EXPECT_TRUE (roll.getLocalBounds().contains (shown)) << "the dialog " << shown.toString() << " leaves the roll "
                                                             << roll.getLocalBounds().toString();
        EXPECT_GE (shown.getY(), roll.toolbarH) << "the dialog " << shown.toString() << " covers the tool row";
        EXPECT_GT (shown.getWidth(), 0);
        expectHintClear (e, d.name, inEditor);

        // What the user clicks in it lands on it: nothing lies over its controls.
        for (auto* control : dialog->getChildren())
        {
            if (! control->isVisible() || control->getBounds().isEmpty())
                continue;
            const auto centre = e.getLocalPoint (control, control->getLocalBounds().getCentre());
            auto* hit = e.getComponentAt (centre);
            EXPECT_TRUE (hit == dialog || dialog->isParentOf (hit))
                << typeid (*control).name() << " at " << centre.toString() << " is under "
                << (hit != nullptr ? typeid (*hit).name() : "nothing");
        }

        roll.cancelFirstOpenDialog();
        roll.closeQuantizeDialog();
        roll.closeJoinSettingsDialog();
        if (roll.editDialogs.grooveDialog != nullptr)
            roll.editDialogs.grooveDialog->onCancel();
        roll.cancelOpenLfoDialog();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }
}

TEST_P (DialogScaleFit, TheExportModalGrowsWithTheScaleAndHoldsItsControls)
{
    auto& e = openEditor();
    e.stopTicking();
    auto& roll = e.roll;
    const float s = AppSettings::getInstance().getUiScale();
    roll.exportModalOpen = true;
    roll.exportModalTab = 0;
    for (int format = 0; format < 5; ++format)
    {
        SCOPED_TRACE ("format " + juce::String (format));
        AppSettings::getInstance().exportMidiFormat = format;
        settle (e);
        const auto box = roll.getExportModalBounds();
        EXPECT_TRUE (roll.getLocalBounds().contains (box)) << box.toString();
        // Drawn at the scale on every screen here: where the roll is too low for the one-column
        // box, the two-column one holds it.
        EXPECT_FLOAT_EQ (exportModalZoom (roll), s);
        const auto layout = exportModalLayout (roll);
        EXPECT_EQ (box.getWidth(), static_cast<int> (layout.width * s));
        EXPECT_EQ (box.getHeight(), static_cast<int> (layout.height * s));
        expectHintClear (e, "export modal", box + roll.getPosition());

        expectExportControlsInsideAndApart (roll, box);

        TextCutRecorder recorder;
        juce::Image image (juce::Image::ARGB, roll.getWidth(), roll.getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        roll.paintSlots[PaintSlot::exportModal](g);
        EXPECT_GT (recorder.textsSeen, 20);
        for (const auto& cut : recorder.cuts)
            ADD_FAILURE() << "\"" << cut.text << "\" " << cut.how << ", box " << cut.box.toString() << " needs " << cut.needed;
    }
    // A press where the To File button is drawn closes the modal (the press lands on it).
    const auto main = roll.exportModal.controls[kExportToFile];
    roll.onExportMidi = [] (int) {};
    EXPECT_TRUE (roll.exportModalPress (main.getCentre()));
    EXPECT_FALSE (roll.exportModalOpen);
}

INSTANTIATE_TEST_SUITE_P (Screens, DialogScaleFit,
                          ::testing::Values (ScreenCase { 1366, 768, 175 }, ScreenCase { 1366, 768, 200 },
                                             ScreenCase { 1920, 1080, 175 }, ScreenCase { 1920, 1080, 200 },
                                             ScreenCase { 2560, 1440, 175 }, ScreenCase { 2560, 1440, 200 }),
                          DialogScaleFit::paramName);

} // namespace
} // namespace tq::test
