// The parameter hooks (automation lanes of mappable slots, the guide dialogs, the MPE guide
// request, the rating badge and the learn glow) and the roll's hooks into the editor and the
// processor (playback from a beat, previews, the status area, MIDI settings, the hosted
// editor's close, the mixer's drag and drop).

#include "EditorFixture.h"
#include "pianoroll/core/RollCanvasOwner.h"
#include "editor/hosted/HostedViewTestSupport.h"
#include "editor/synths/SynthViewsFakes.h"

#include "editor/dialogs/MpeGuideDialog.h"
#include "editor/fx/FxMixerPanel.h"
#include "editor/hosted/HostedPluginEditor.h"
#include "model/NoteSequence.h"
#include "support/BareHostedView.h"

#include "support/PaintToImage.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tq
{
namespace
{

using Tab = TonquillAudioProcessorEditor::Tab;

// Fires the callbacks that join the editor to its mixer panel, mapping strip, piano roll and
// processor, and checks the state they leave behind. The fixture opens a standalone editor and
// connects a fake strip to it, so a test can call a hook directly, as the real control would.
// Results are read from the editor, the processor's atomics and sequence, or the AppSettings
// singleton. That singleton outlives a single test, so tests that change the hints or the scale
// put them back at their end.
struct EditorHooks : test::EditorTest
{
    test::FakeStrip strip;

    void SetUp() override
    {
        EditorTest::SetUp();
        makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
        auto& e = openEditor();
        e.stopTicking();
        e.setSize (1200, 800);
        // The editor holds a plain pointer to the fixture's strip. It has to be set before
        // connectMappingStrip(), whose wiring the tests then reach through strip.hooks.
        e.mappingStrip = &strip;
        e.connectMappingStrip();
    }

    void TearDown() override
    {
        // Both pointers are put back before the base teardown. A test may have left hostedView
        // pointing at a view local to its body, which is already destroyed by now.
        if (editor != nullptr)
        {
            editor->mappingStrip = nullptr;
            editor->hostedView = editor->hostedPluginEditor.get();
        }
        EditorTest::TearDown();
    }

    // Returns copies of the matching lanes, so a result does not follow later changes to the
    // sequence; the tests call it again after a further request.
    std::vector<CCAutomationLane> lanesWithCode (int code) const
    {
        std::vector<CCAutomationLane> found;
        for (const auto& lane : processor->mainSequence.getCCLanes())
            if (lane.cc == code)
                found.push_back (lane);
        return found;
    }
};

TEST_F (EditorHooks, AParameterLaneIsCreatedOnceThenOnlySelected)
{
    auto& e = *editor;
    e.setActiveTab (Tab::Synth);
    e.mixerPanel->onAutomateParameter (5, "Cutoff");
    EXPECT_EQ (e.getActiveTab(), Tab::PianoRoll);
    // A parameter lane's code is -1000 minus its slot: slot 5 gives -1005, and slot 0 gives -1000
    // further down.
    auto lanes = lanesWithCode (-1005);
    ASSERT_EQ (lanes.size(), 1u);
    EXPECT_EQ (lanes[0].name, "Cutoff");
    EXPECT_TRUE (e.roll.expressionPanelOpen);
    EXPECT_EQ (e.roll.expressionLaneTab, 4);
    EXPECT_EQ (e.roll.expressionCcLaneId, lanes[0].id);

    // Closing the panel and leaving the roll's tab first shows that the second request brings the
    // view back even though it adds no lane.
    e.roll.expressionPanelOpen = false;
    e.setActiveTab (Tab::Synth);
    e.mixerPanel->onAutomateParameter (5, "Other name");
    ASSERT_EQ (lanesWithCode (-1005).size(), 1u) << "the second request only selects it";
    EXPECT_EQ (lanesWithCode (-1005)[0].name, "Cutoff");
    EXPECT_TRUE (e.roll.expressionPanelOpen);

    // An unnamed, unbound slot 0 is "Param 1"; a slot outside 0..127 changes only the view.
    e.openParameterLane (0, {});
    // Slots count from 0 but the fallback name counts from 1, so slot 0 reads "Param 1".
    ASSERT_EQ (lanesWithCode (-1000).size(), 1u);
    EXPECT_EQ (lanesWithCode (-1000)[0].name, "Param 1");
    const auto count = processor->mainSequence.getCCLanes().size();
    e.setActiveTab (Tab::Synth);
    // 128 is the first slot past the valid range. The lane count must stay as it was, while the
    // tab still switches to the piano roll.
    e.openParameterLane (128, "x");
    EXPECT_EQ (processor->mainSequence.getCCLanes().size(), count);
    EXPECT_EQ (e.getActiveTab(), Tab::PianoRoll);
}

TEST_F (EditorHooks, ANewGuideReplacesTheOpenOneAndClosingEmptiesTheSlot)
{
    auto& e = *editor;
    // A plain component takes the place of a synth's editor, so the guide has something to hide
    // and to bring back.
    auto stand = std::make_unique<juce::Component>();
    stand->setSize (300, 200);
    e.hostedPluginEditor->setHostedEditor (std::move (stand), "Some Synth");
    strip.hooks.onAutomationGuide();
    EXPECT_TRUE (e.hostedPluginEditor->hiddenByApp) << "the synth's window hides under the guide";
    auto* first = dynamic_cast<MpeGuideDialog*> (e.guideDialog.get());
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->title, "Parameter Automation");
    EXPECT_EQ (first->steps.size(), 7);
    EXPECT_EQ (first->steps[0], "Pick a Param slot -- or let Learn take the first free one");
    EXPECT_EQ (first->getBounds(), e.getLocalBounds());

    strip.hooks.onMpeGuide ("Some Synth", "Step one,Step two");
    auto* second = dynamic_cast<MpeGuideDialog*> (e.guideDialog.get());
    ASSERT_NE (second, nullptr);
    EXPECT_NE (second, first);
    EXPECT_EQ (second->title, "Some Synth");
    int guides = 0;
    // Counting the dialogs among the editor's children shows that the first one was really taken
    // out, not merely that guideDialog points to another.
    for (auto* child : e.getChildren())
        guides += dynamic_cast<MpeGuideDialog*> (child) != nullptr ? 1 : 0;
    EXPECT_EQ (guides, 1);

    // The dialog is deleted by a posted message, not inside onClose(), so second may still be read
    // below until the messages are pumped.
    second->onClose();
    EXPECT_EQ (e.guideDialog, nullptr);
    EXPECT_FALSE (e.hostedPluginEditor->hiddenByApp) << "closing brings it back";
    EXPECT_EQ (second->getParentComponent(), nullptr);
    test::pumpUntil ([] { return false; }, 20);  // the posted deletion
}

TEST_F (EditorHooks, TheGuideRequestWithoutASynthShowsTheDefaultSteps)
{
    auto& e = *editor;
    // The title starts as "unset" so that the empty title expected below can only have come from
    // the hook.
    juce::String title = "unset", text;
    e.synthViews.stripHooks.onMpeGuide = [&] (const juce::String& t, const juce::String& x)
    {
        title = t;
        text = x;
    };
    // With no guide text of the synth's own, the request falls back to the default steps; once the
    // text is set, it is passed on unchanged.
    e.hostedSynthGuideText.clear();
    e.hostedPluginEditor->onRatingBadge();
    EXPECT_EQ (title, "");
    EXPECT_EQ (text, "No specific MPE guide for this synth yet, Enable MPE in the synth's settings, "
                     "Set its MPE pitch bend range to 48 (match the MPE pill)");
    e.hostedSynthGuideText = "Own guide";
    e.requestMpeGuide();
    EXPECT_EQ (text, "Own guide");
}

TEST_F (EditorHooks, RatingAndLearnGlow)
{
    auto& e = *editor;
    strip.hooks.onRatingChanged (2);
    EXPECT_EQ (e.hostedPluginEditor->mpeRating, 2);

    const float pi = juce::MathConstants<float>::pi;
    struct Case
    {
        bool learning;
        float phase, glow;
    };
    // The learning rows fit 0.3 + 0.25 * sin(phase): phase 0 gives 0.3, pi / 2 gives 0.55 and -pi
    // / 2 gives 0.05. When not learning, the result is -1 whatever the phase.
    for (const auto& c : { Case { true, 0.0f, 0.3f }, Case { true, pi / 2, 0.55f }, Case { true, -pi / 2, 0.05f },
                           Case { false, pi / 2, -1.0f } })
    {
        strip.learning = c.learning;
        strip.phase = c.phase;
        EXPECT_NEAR (e.mixerPanel->glowLevel(), c.glow, 1e-5f) << c.learning << " " << c.phase;
    }
    // Without a strip the glow must take the same -1 as when nothing is being learned, so a null
    // mappingStrip is a valid state here.
    e.mappingStrip = nullptr;
    EXPECT_EQ (e.learnGlow(), -1.0f);
}

TEST_F (EditorHooks, PlaybackFromABeatWithAndWithoutArming)
{
    auto& e = *editor;
    auto& p = *processor;
    struct Case
    {
        bool midiArmed, voiceArmed;
        bool storesStopAt;
    };
    // Either kind of arming alone is enough to store the roll's end beat as the stop point; with
    // neither, the beat stays at the 0 set just before the start.
    for (const auto& c : { Case { false, false, false }, Case { true, false, true }, Case { false, true, true } })
    {
        p.recordingArmed.store (c.midiArmed);
        e.synthViews.voiceRecordArmed = c.voiceArmed;
        e.synthViews.recordStopBeat = 0.0;
        e.roll.onTogglePlayback (6.5);
        EXPECT_TRUE (p.ownTransportPlaying.load());
        EXPECT_EQ (p.ownTransportStartBeat.load(), 6.5);
        EXPECT_EQ (e.synthViews.recordStopBeat, c.storesStopAt ? e.roll.getPlaybackEndBeat() : 0.0) << c.midiArmed << c.voiceArmed;

        // The hook is a toggle: with the transport now running, the second call stops it and the
        // beat passed does not restart it. The preview flag is raised first to show that stopping
        // ends a preview too.
        p.previewActive.store (true);
        e.roll.onTogglePlayback (1.0);
        EXPECT_FALSE (p.ownTransportPlaying.load());
        EXPECT_FALSE (p.previewActive.load());
        // The exchange reads the stop request and clears it in one step, so the next round cannot
        // pass on a request left over from this one.
        EXPECT_TRUE (p.ownTransportStopRequest.exchange (false));
        EXPECT_EQ (e.synthViews.recordStopBeat, 0.0) << "stopping clears the stop-at beat";
    }
    p.recordingArmed.store (false);
}

TEST_F (EditorHooks, PreviewQueryNeedsAnActiveDialogPreviewThatPlays)
{
    auto& p = *processor;
    struct Case
    {
        bool active, playing;
        int mode;
        bool expected;
    };
    // The first row meets all three conditions, and the later rows break one each: no active
    // preview, a stopped transport, and a mode other than 0.
    for (const auto& c : { Case { true, true, 0, true }, Case { false, true, 0, false }, Case { true, false, 0, false },
                           Case { true, true, 1, false } })
    {
        p.previewActive.store (c.active);
        p.ownTransportPlaying.store (c.playing);
        p.previewMode.store (c.mode);
        EXPECT_EQ (editor->roll.isPreviewPlaying(), c.expected) << c.active << c.playing << c.mode;
    }
    p.previewActive.store (false);
    p.ownTransportPlaying.store (false);
    p.previewMode.store (0);
}

TEST_F (EditorHooks, StatusAreaPlacesOrHidesTheBar)
{
    auto& e = *editor;
    // The expected bounds below are worked out for 100 %, so the scale is fixed first.
    AppSettings::getInstance().uiScale = 100;
    e.statusBar.setVisible (true);
    // An area of zero width leaves no place for the bar, so it is hidden; the 60 wide area after
    // it is enough to show it.
    e.roll.onExpressionPanelBounds ({ 10, 500, 0, 40 });
    EXPECT_FALSE (e.statusBar.isVisible());
    e.roll.onExpressionPanelBounds ({ 10, 500, 60, 40 });
    const auto roll = e.roll.getPosition();
    // y = roll y + 500 + (40 - 22) / 2 - 20; width at least 100; height 22 + 20.
    EXPECT_EQ (e.statusBar.getBounds(), juce::Rectangle<int> (roll.x + 10, roll.y + 500 + 9 - 20, 100, 42));
}

// The roll learns where the bar lies over it, so its bottom panels (the Scan panel) keep above;
// a modal hiding the bar for a moment keeps the place, hints turned off clear it.
TEST_F (EditorHooks, TheRollKnowsWhereTheStatusBarLies)
{
    auto& e = *editor;
    auto& settings = AppSettings::getInstance();
    // The settings object is shared between tests, so the old value is kept here and restored on
    // the last line.
    const bool hints = settings.showStatusHints;
    settings.showStatusHints = true;
    e.roll.onExpressionPanelBounds ({ 10, 500, 300, 40 });
    e.updateStatusBar();
    ASSERT_TRUE (e.statusBar.isVisible());
    // The bar's bounds are relative to the editor, while the roll keeps the area in its own
    // coordinates; subtracting the roll's position converts one to the other.
    const auto inRoll = e.statusBar.getBounds() - e.roll.getPosition();
    EXPECT_EQ (getOwnerStatusBarArea (e.roll), inRoll);
    e.roll.preferencesOpen = true;
    e.updateStatusBar();
    EXPECT_FALSE (e.statusBar.isVisible());
    EXPECT_EQ (getOwnerStatusBarArea (e.roll), inRoll);
    // The modal is closed before the hints go off, so the empty area that follows can only be due
    // to the setting.
    e.roll.preferencesOpen = false;
    settings.showStatusHints = false;
    e.updateStatusBar();
    EXPECT_TRUE (getOwnerStatusBarArea (e.roll).isEmpty());
    settings.showStatusHints = hints;
}

// A refusal given from inside the Tuning Snap modal (its IMPORT .SCL/.KBM) reaches the status
// bar, which the modal otherwise hides; once the message has run out the bar hides again.
TEST_F (EditorHooks, AnImportRefusedInsideTheTuningModalShowsOnTheStatusBar)
{
    auto& e = *editor;
    auto& settings = AppSettings::getInstance();
    const bool hints = settings.showStatusHints;
    settings.showStatusHints = true;
    e.roll.onExpressionPanelBounds ({ 10, 500, 300, 40 });
    e.roll.tuningSnapOpen = true;
    e.updateStatusBar();
    ASSERT_FALSE (e.statusBar.isVisible());

    const auto scale = juce::File::createTempFile ("declared.scl");
    // In a Scala file the second line declares the number of notes. Here it is the largest 32-bit
    // signed value with only two notes following, so the refusal has to rest on the declared
    // count, which is over the limit of 4096.
    ASSERT_TRUE (scale.replaceWithText ("declared\n2147483647\n100.0\n2/1\n"));
    e.roll.loadChosenTuningFile (scale);
    e.updateStatusBar();
    EXPECT_TRUE (e.statusBar.isVisible()) << "the refusal was given on a hidden bar";
    EXPECT_EQ (e.statusBar.targetText, "Not a readable Scala file: " + scale.getFileName() + " (declares 2147483647 notes, more than 4096)");

    // Setting the expiry to the clock's current reading ends the message at once, without waiting.
    // The modal is still open, so the bar must hide again.
    e.roll.hintExpiry = e.roll.clock->millisecondCounter();  // the message ran out
    e.updateStatusBar();
    EXPECT_FALSE (e.statusBar.isVisible());
    e.roll.tuningSnapOpen = false;
    scale.deleteFile();
    settings.showStatusHints = hints;
}

// The tool-hint bar never lies over the Quick Start panel's bottom row or the shortcut sheet's
// buttons, as they are drawn, at 100 and 200 %.
TEST_F (EditorHooks, TheStatusBarLeavesTheQuickStartPanelAndTheShortcutSheetFree)
{
    auto& e = *editor;
    auto& settings = AppSettings::getInstance();
    const bool hints = settings.showStatusHints;
    settings.showStatusHints = true;
    // The window grows with the scale, 1400 x 850 at 100 % and 2800 x 1700 at 200 %, so both
    // rounds have the same room in unscaled units.
    for (const int percent : { 100, 200 })
    {
        SCOPED_TRACE (juce::String (percent) + " %");
        settings.uiScale = percent;
        e.setSize (1400 * percent / 100, 850 * percent / 100);
        e.resized();
        // Puts the area in the roll's last 40 pixels, where the bar could meet the bottom rows of
        // the panels.
        e.roll.onExpressionPanelBounds ({ 10, e.roll.getHeight() - 40, 600, 40 });
        // Refreshes the bar first, because the panels opened in between can move or hide it, then
        // compares in the roll's coordinates. A hidden bar counts as not being over the rectangle.
        const auto barOver = [&e] (juce::Rectangle<float> r)
        {
            e.updateStatusBar();
            return e.statusBar.isVisible() && (e.statusBar.getBounds() - e.roll.getPosition()).toFloat().intersects (r);
        };
        // The bar has to show before any panel opens; if it were hidden for another reason, the
        // overlap checks would pass without testing anything.
        e.updateStatusBar();
        ASSERT_TRUE (e.statusBar.isVisible());

        e.roll.helpStripOpen = true;
        // The button rectangles are read only after a paint, so they match what was just drawn at
        // this scale. The assertion that follows matters because an empty rectangle intersects
        // nothing and would pass the overlap check.
        test::paintToImage (e.roll);
        const auto& h = e.roll.bandPress.helpStrip;
        ASSERT_FALSE (h.showOnStartupRect.isEmpty());
        EXPECT_FALSE (barOver (h.showOnStartupRect)) << "Show on Startup";
        for (const auto& r : h.scaleRects)
            EXPECT_FALSE (barOver (r)) << "a scale button at " << r.toString();
        e.roll.helpStripOpen = false;

        e.roll.shortcutOverlayOpen = true;
        test::paintToImage (e.roll);
        ASSERT_FALSE (e.roll.shortcutSheet.closeRect.isEmpty());
        EXPECT_FALSE (barOver (e.roll.shortcutSheet.closeRect)) << "the sheet's Close";
        EXPECT_FALSE (barOver (e.roll.shortcutSheet.customizeRect)) << "the sheet's Customize";
        e.roll.shortcutOverlayOpen = false;
        e.updateStatusBar();
        EXPECT_TRUE (e.statusBar.isVisible()) << "back once both are closed";
    }
    settings.showStatusHints = hints;
    settings.uiScale = 100;
}

TEST_F (EditorHooks, RollHooksReachMidiSettingsAndCloseTheHostedEditor)
{
    auto& e = *editor;
    // No tab has the value -9, so the 1 expected below must have been passed by the hook.
    int tab = -9;
    e.headerActions.showMidiSettings = [&] (int t) { tab = t; };
    e.roll.onShowMidiSettings();
    EXPECT_EQ (tab, 1);

    // Records the two calls in the order they come: the floating window has to be destroyed before
    // the hosted editor is cleared.
    struct View : test::BareHostedView
    {
        void destroyFloatWindow() override { calls.add ("float"); }
        void clearHostedEditor() override { calls.add ("clear"); }
        juce::StringArray calls;
    } view;
    e.hostedView = &view;
    e.roll.onCloseHostedEditor();
    EXPECT_EQ (view.calls.joinIntoString (","), "float,clear");
}

TEST_F (EditorHooks, TheMixerPositionIsSavedOnTheDropOnly)
{
    auto& e = *editor;
    auto& settings = AppSettings::getInstance();
    const auto file = settings.getFile();
    // Saving first brings the file level with the settings in memory, so a later difference in its
    // text comes from the mixer's move and not from older unsaved changes.
    settings.saveSettings();
    const auto before = file.loadFileAsString();
    // The panel tells its place in its parent (the roll while the roll shows); the setting keeps
    // the place in the editor.
    e.mixerPanel->onDragged ({ 321, 123 });
    // The expected place goes through the panel's actual parent, so the check holds whether that
    // is the roll or the editor itself.
    const auto inEditor = e.getLocalPoint (e.mixerPanel->getParentComponent(), juce::Point<int> (321, 123));
    EXPECT_EQ (settings.mixerPanelX, inEditor.x);
    EXPECT_EQ (settings.mixerPanelY, inEditor.y);
    EXPECT_EQ (file.loadFileAsString(), before) << "dragging writes no file";
    // The drop lands one pixel further than the last drag, so finding inEditor.x + 1 in the file
    // shows that the drop's own position was written, not the one last dragged to.
    e.mixerPanel->onDragEnded ({ 322, 124 });
    EXPECT_NE (file.loadFileAsString(), before);
    EXPECT_TRUE (file.loadFileAsString().contains (juce::String (inEditor.x + 1)));

    settings.mixerPanelOpen = true;
    e.mixerPanel->setVisible (true);
    e.mixerPanel->onClose();
    EXPECT_FALSE (settings.mixerPanelOpen);
    EXPECT_FALSE (e.mixerPanel->isVisible());
    // Closing has just set this to false; it is set to true again so that the strip's toggle has
    // to turn it off.
    settings.mixerPanelOpen = true;
    strip.hooks.onMixerToggle();
    EXPECT_FALSE (settings.mixerPanelOpen) << "the strip's toggle inverts the setting";
}

} // namespace
} // namespace tq
