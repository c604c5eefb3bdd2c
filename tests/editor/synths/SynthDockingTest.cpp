// The synth view's docking and placement with a fake built-in shell, mapping strip and side
// panel: floating the built-in instrument and docking it back, the strip's detach button,
// going back to the browser, the restore-size hook, the fit after a plug-in editor docks, where
// the four mapping controls live, the shell's own hooks and the output-mode onboarding.

#include "editor/core/EditorFixture.h"
#include "editor/hosted/HostedViewTestSupport.h"
#include "SynthViewsFakes.h"

#include "editor/dialogs/ModeOnboardingDialog.h"
#include "editor/fx/FxMixerPanel.h"
#include "editor/hosted/HostedPluginEditor.h"
#include "support/BareHostedView.h"
#include "support/DisplayRequirement.h"
#include "support/ForgivingXErrors.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

using Tab = TonquillAudioProcessorEditor::Tab;

// Drives a standalone editor whose built-in shell, mapping strip and side panel are fakes: a test
// fires a hook, then reads the windows, parents and call logs that result. The SynthDocking
// fixture builds the processor, then the editor, then attaches the fakes, and takes them out again
// before the base fixture cleans up. DetachView stands in for the hosted plug-in's view and logs
// what is asked of it; a test that needs it points hostedView at a local one. One test stands
// apart and checks the window-fit arithmetic with no editor at all.
struct DetachView : test::BareHostedView
{
    bool isDetached() const override { return detached; }
    void setDetached (bool d) override
    {
        detached = d;
        calls.add (d ? "detach" : "dock");
    }
    void raiseFloatTopmost() override { calls.add ("raise"); }
    void destroyFloatWindow() override { calls.add ("float"); }
    void clearHostedEditor() override { calls.add ("clear"); }
    bool detached = false;
    juce::StringArray calls;
};

// The fakes are members of this derived fixture, so they are destroyed before anything the base
// class still holds. That is why TearDown has to unhook them from the editor.
struct SynthDocking : test::EditorTest
{
    test::ForgivingXErrors forgiving;
    test::HostedSettingsGuard guard;
    test::FakeStrip strip;
    test::FakeSidePanel side;
    // Set in SetUp from the reference attachFakes returns; the fixture does not delete it.
    test::FakeShell* shell = nullptr;

    void SetUp() override
    {
        EditorTest::SetUp();
        // The settings object is shared by the whole process, so the flag is put to a known value
        // here. The pin test counts on starting from false.
        AppSettings::getInstance().detachedSynthOnTop = false;
        makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
        auto& e = openEditor();
        e.stopTicking();
        e.setSize (1200, 800);
        shell = &test::attachFakes (e, strip);
    }

    // The floating panel is docked first, while the fakes are still attached, and only then are
    // the pointers cleared. hostedView goes back to the editor's own view because a test may have
    // left it pointing at a local DetachView.
    void TearDown() override
    {
        // A test may have destroyed the editor itself, as the closed-editor test at the end does.
        if (editor != nullptr)
        {
            editor->dockFloatingSynthContent();
            editor->mappingStrip = nullptr;
            editor->synthViews.sidePanel = nullptr;
            editor->hostedView = editor->hostedPluginEditor.get();
        }
        EditorTest::TearDown();
    }

    // Puts a built-in instrument on the synth view. The kind is also the index of the shell's
    // panel: 0 is the synth and 2 the SoundFont panel. builtInSynthShown is set by hand because
    // the strip's detach button depends on it: when it is false the button goes to the hosted
    // view.
    void showBuiltIn (int kind)
    {
        editor->selectBuiltInInstrument (kind, false);
        editor->builtInSynthShown = true;
        editor->setActiveTab (Tab::Synth);
    }
};

TEST_F (SynthDocking, FloatingTheSoundFontTabTitlesTheSamplerWindowAndHostsItsPanel)
{
    TQ_SKIP_WITHOUT_DISPLAY();
    auto& e = *editor;
    showBuiltIn (2);
    e.openDetachedSynthWindow();
    auto* window = e.synthViews.floatingWindow.get();
    ASSERT_NE (window, nullptr);
    // The SoundFont panel floats under the sampler's title; only the content tells the two apart,
    // here panels[2].
    EXPECT_EQ (window->getName(), "Tonquill Sampler - Tonquill");
    EXPECT_EQ (window->getWidth(), 1020);
    EXPECT_TRUE (window->isVisible());
    ASSERT_NE (e.synthViews.floatingHost, nullptr);
    EXPECT_EQ (e.synthViews.floatingHost->getContent(), &shell->panels[2]);
    // The panel itself moves: its parent becomes the floating host, and after docking it is the
    // shell again.
    EXPECT_EQ (shell->panels[2].getParentComponent(), e.synthViews.floatingHost.get());
    EXPECT_TRUE (shell->detached);
    EXPECT_TRUE (e.isSynthContentFloating());

    e.openDetachedSynthWindow();
    EXPECT_EQ (e.synthViews.floatingWindow.get(), window) << "a second call opens no second window";
    // First and last position agree only when the word is in the log at most once; the detached
    // flag checked above shows that it happened at all.
    EXPECT_EQ (shell->calls.joinIntoString (",").indexOf ("detached"), shell->calls.joinIntoString (",").lastIndexOf ("detached"));

    // Re-dock through the host's own action.
    e.synthViews.floatingHost->onRedock();
    // Docking destroys both the window and the host, so the raw window pointer taken above must
    // not be used from here on.
    EXPECT_EQ (e.synthViews.floatingWindow, nullptr);
    EXPECT_EQ (e.synthViews.floatingHost, nullptr);
    EXPECT_FALSE (shell->detached);
    EXPECT_EQ (shell->panels[2].getParentComponent(), shell);
}

TEST_F (SynthDocking, TheSynthTabFloatsUnderTheSynthsTitleAndThePinUsesTheSetting)
{
    TQ_SKIP_WITHOUT_DISPLAY();
    auto& e = *editor;
    showBuiltIn (0);
    e.openDetachedSynthWindow();
    ASSERT_NE (e.synthViews.floatingWindow, nullptr);
    EXPECT_EQ (e.synthViews.floatingWindow->getName(), "Tonquill Synth - Tonquill");
    EXPECT_EQ (e.synthViews.floatingHost->getContent(), &shell->panels[0]);
    auto& settings = AppSettings::getInstance();
    // Each call flips the stored setting: false from SetUp, then true, then false again, so the
    // test leaves it as it found it.
    e.synthViews.floatingHost->onPinToggled();
    EXPECT_TRUE (settings.detachedSynthOnTop);
    e.synthViews.floatingHost->onPinToggled();
    EXPECT_FALSE (settings.detachedSynthOnTop);
    // The count is compared with its value just before the call, since attaching and floating may
    // already have refreshed the strip.
    const int before = strip.refreshes;
    e.synthViews.floatingHost->onSpaceToggled();
    EXPECT_EQ (strip.refreshes, before + 1);
    // Closing the window docks the panel.
    e.synthViews.floatingWindow->closeButtonPressed();
    // The window's close button ends in the same state as the host's dock action: no window, and a
    // shell that is no longer detached.
    EXPECT_EQ (e.synthViews.floatingWindow, nullptr);
    EXPECT_FALSE (shell->detached);
}

TEST_F (SynthDocking, TheStripsButtonTogglesTheBuiltInFloatElseTheHostedEditor)
{
    TQ_SKIP_WITHOUT_DISPLAY();
    auto& e = *editor;
    showBuiltIn (1);
    e.openDetachedSynthWindow();
    ASSERT_NE (e.synthViews.floatingWindow, nullptr);
    strip.hooks.onDetachOrRedock();
    EXPECT_EQ (e.synthViews.floatingWindow, nullptr) << "the floating sampler docks";
    strip.hooks.onDetachOrRedock();
    EXPECT_NE (e.synthViews.floatingWindow, nullptr) << "pressed again it floats";
    // Docked before the hosted half starts, so that the last check can show that the two hosted
    // presses opened no floating window.
    e.dockFloatingSynthContent();

    // A hosted plug-in: the shell is not shown, the hosted editor detaches and docks.
    DetachView view;
    e.hostedView = &view;
    // This flag makes the same button act on the hosted view instead of the built-in panel.
    e.builtInSynthShown = false;
    strip.hooks.onDetachOrRedock();
    strip.hooks.onDetachOrRedock();
    // Only the first call and the presence of a later dock are checked, because other calls such
    // as a raise may be logged between them.
    EXPECT_TRUE (view.calls.joinIntoString (",").startsWith ("detach")) << view.calls.joinIntoString (",");
    EXPECT_TRUE (view.calls.contains ("dock"));
    EXPECT_FALSE (view.detached);
    EXPECT_EQ (e.synthViews.floatingWindow, nullptr);
}

TEST_F (SynthDocking, BackToTheBrowserDocksFirstThenShowsTheBrowser)
{
    TQ_SKIP_WITHOUT_DISPLAY();
    auto& e = *editor;
    showBuiltIn (2);
    // Shown by hand so that the hidden strip at the end is a real change.
    strip.setVisible (true);
    e.openDetachedSynthWindow();
    ASSERT_NE (e.synthViews.floatingWindow, nullptr);
    // One hook undoes both the float and the view: afterwards the window is gone, the shell is
    // docked and hidden, and the hosted editor is visible in its place.
    shell->hooks.onBackToBrowser();
    EXPECT_EQ (e.synthViews.floatingWindow, nullptr);
    EXPECT_FALSE (shell->detached);
    EXPECT_FALSE (e.builtInSynthShown);
    EXPECT_FALSE (shell->isVisible());
    EXPECT_TRUE (e.hostedPluginEditor->isVisible());
    EXPECT_FALSE (strip.isVisible());
}

TEST_F (SynthDocking, ShellHooksChooseAnInstrumentKeepTheHostedSynthAndOpenMidiOut)
{
    auto& e = *editor;
    DetachView view;
    e.hostedView = &view;
    // A start value that no call passes, so a 2 proves that the hook ran.
    int midiTab = -9;
    e.headerActions.showMidiSettings = [&] (int tab) { midiTab = tab; };
    shell->hooks.onChooseInstrument (1);
    EXPECT_EQ (processor->getBuiltInKind(), BuiltInInstrumentType::sampler);
    EXPECT_EQ (shell->tab, 1);
    // This differs from picking a built-in instrument in the synth menu, which destroys the float
    // window and clears the hosted editor.
    EXPECT_TRUE (view.calls.isEmpty()) << "the hosted plug-in is not unloaded";
    shell->hooks.onMidiSettings();
    EXPECT_EQ (midiTab, 2);
    const int before = strip.refreshes;
    shell->hooks.onParametersChanged();
    EXPECT_EQ (strip.refreshes, before + 1);
    strip.hooks.onMidiSettings();
    EXPECT_EQ (midiTab, 2);
}

TEST_F (SynthDocking, RestoreSizeIsFixedPixelsAndLeavesAHostsConstrainer)
{
    auto& e = *editor;
    // At 200 percent the restored size must still be 900 x 700, not 1800 x 1400: these pixels are
    // not scaled.
    AppSettings::getInstance().uiScale = 200;
    e.setResizeLimits (300, 300, 5000, 5000);
    e.setSize (1500, 1000);
    e.hostedPluginEditor->onResetSize();
    EXPECT_EQ (e.getWidth(), 900);
    EXPECT_EQ (e.getHeight(), 700);
    auto* c = e.getConstrainer();
    ASSERT_NE (c, nullptr);
    // The reset also replaces the limits set above, 300 to 5000 each way, with 600 x 400 up to
    // 2000 x 1200.
    EXPECT_EQ (c->getMinimumWidth(), 600);
    EXPECT_EQ (c->getMinimumHeight(), 400);
    EXPECT_EQ (c->getMaximumWidth(), 2000);
    EXPECT_EQ (c->getMaximumHeight(), 1200);
    EXPECT_TRUE (e.isResizable());

    // Stands for a constrainer that a host has installed. The restored 900 x 700 fits inside its
    // 1000 x 800, and its own limits must come through unchanged.
    juce::ComponentBoundsConstrainer hosts;
    hosts.setSizeLimits (100, 100, 1000, 800);
    e.setConstrainer (&hosts);
    e.setSize (640, 480);
    strip.hooks.onRestoreEditorSize();  // forwards to the hosted editor's hook
    EXPECT_EQ (e.getWidth(), 900);
    EXPECT_EQ (e.getHeight(), 700);
    EXPECT_EQ (hosts.getMaximumWidth(), 1000);
    EXPECT_EQ (hosts.getMinimumWidth(), 100);
    // The editor keeps only a pointer to the constrainer, so the local one is taken off before it
    // goes out of scope.
    e.setConstrainer (nullptr);
}

TEST_F (SynthDocking, DetachedChangesReachTheStrip)
{
    auto& e = *editor;
    // The condition never holds, so this just runs the message loop for 30 ms. Sizing still queued
    // would otherwise change the bounds compared below.
    test::pumpUntil ([] { return false; }, 30);  // the constructor's posted sizing
    e.hostedPluginEditor->onDetachedChanged (true);
    EXPECT_TRUE (strip.detachedFlag);
    e.hostedPluginEditor->onDetachedChanged (false);
    EXPECT_FALSE (strip.detachedFlag);
    // The posted fit finds no plug-in editor and leaves the size.
    const auto size = e.getBounds();
    // The fit is posted rather than done inside the hook, so messages have to run before the
    // comparison says anything.
    test::pumpUntil ([] { return false; }, 30);
    EXPECT_EQ (e.getBounds(), size);
}

TEST (HostedEditorFit, GrowsForTheDockedEditorWithinTheDisplay)
{
    struct Case
    {
        // In order: the plug-in editor's size, the window's present size and the size of the panel
        // that holds the plug-in editor.
        int a, b, editorW, editorH, panelW, panelH;
        double scale;
        std::optional<juce::Rectangle<int>> user;
        // The display area sets the upper limits: 3000 x 2000 gives 3064 x 2064, 64 more each way.
        // With a user area of 1920 x 1080 they are 200 more, 2120 x 1280, and with neither they
        // are 2000 x 1200.
        juce::Rectangle<int> displays;
        int width, height, maxW, maxH;
    };
    const juce::Rectangle<int> big (0, 0, 3000, 2000);
    const Case cases[] = {
        // Grows by the difference plus the chrome: 1000 - 800 + 26, 700 - 500 + 53.
        { 1000, 700, 1000, 800, 800, 500, 1.0, std::nullopt, big, 1226, 1053, 3064, 2064 },
        // A smaller plug-in editor never shrinks the window.
        { 300, 200, 1000, 800, 800, 500, 1.0, std::nullopt, big, 1000, 800, 3064, 2064 },
        // Large editors on a scaled display are divided first (2000 x 1000 at 2 -> 1000 x 500).
        { 2000, 1000, 1000, 800, 800, 500, 2.0, std::nullopt, {}, 1226, 853, 2000, 1200 },
        // Capped by the user area; the floors 900 x 400.
        { 1900, 1000, 500, 300, 100, 100, 1.0, juce::Rectangle<int> (0, 0, 1920, 1080), {}, 1920, 1080, 2120, 1280 },
        { 10, 10, 500, 300, 400, 300, 1.0, std::nullopt, {}, 900, 400, 2000, 1200 },
    };
    for (const auto& c : cases)
    {
        const auto r = fitEditorToHostedEditor (c.a, c.b, c.editorW, c.editorH, c.panelW, c.panelH, c.scale, c.user, c.displays);
        ASSERT_TRUE (r.has_value());
        EXPECT_EQ (r->width, c.width) << c.a << "x" << c.b;
        EXPECT_EQ (r->height, c.height) << c.a << "x" << c.b;
        EXPECT_EQ (r->maxWidth, c.maxW) << c.a << "x" << c.b;
        EXPECT_EQ (r->maxHeight, c.maxH) << c.a << "x" << c.b;
    }
    // A width of zero is no size to fit to: the result is empty, not a window at the minimum size.
    EXPECT_FALSE (fitEditorToHostedEditor (0, 500, 900, 700, 800, 500, 1.0, std::nullopt, {}).has_value());
}

TEST_F (SynthDocking, MappingControlsLiveInTheMixerUntilTheSidePanelShows)
{
    auto& e = *editor;
    auto& mixer = *e.mixerPanel;
    e.updateMixerPanelPlacement();
    // Placement 2 means the mixer holds the controls and 1 the side panel. The controls stay the
    // strip's own objects; only their parent and the pointers to them change.
    EXPECT_EQ (e.synthViews.mappingPlacement, 2);
    EXPECT_EQ (mixer.parameterBox, &strip.controls[1]);
    EXPECT_EQ (mixer.learnButton, &strip.controls[3]);
    EXPECT_EQ (strip.controls[0].getParentComponent(), &mixer);
    EXPECT_TRUE (strip.controlsMoved);

    // A side panel that shows with a hosted synth on the synth view takes them.
    e.synthViews.sidePanel = &side;
    e.addChildComponent (side);
    e.connectSidePanel();
    strip.name = "Some Synth";
    e.setActiveTab (Tab::Synth);
    e.updateSidePanelVisibility();
    EXPECT_TRUE (side.isVisible());
    EXPECT_EQ (e.synthViews.mappingPlacement, 1);
    EXPECT_EQ (side.lent[2], &strip.controls[2]);
    EXPECT_EQ (strip.controls[3].getParentComponent(), &side);
    // A control has one parent at a time, so the old holder's pointers must be cleared when the
    // controls move on; the same is checked for the side panel further down.
    EXPECT_EQ (mixer.parameterBox, nullptr) << "the mixer's slots are released";

    // Leaving the synth view hides the side panel; the controls go back to the mixer.
    e.setActiveTab (Tab::PianoRoll);
    e.updateSidePanelVisibility();
    EXPECT_FALSE (side.isVisible());
    EXPECT_EQ (e.synthViews.mappingPlacement, 2);
    EXPECT_EQ (side.lent[0], nullptr);
    EXPECT_EQ (mixer.helpButton, &strip.controls[0]);

    strip.learning = true;
    // The glow follows the strip's learning flag directly, with no update call in between.
    EXPECT_GT (side.glow(), 0.0f);
    // The side panel belongs to the fixture, not to the editor, so it is taken out again before
    // either is destroyed.
    e.removeChildComponent (&side);
}

TEST_F (SynthDocking, OnboardingIsOfferedUntilAModeIsChosen)
{
    auto& e = *editor;
    e.offerOutputModeOnboarding();
    auto* first = e.onboardingDialog.get();
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->getBounds(), e.getLocalBounds());
    e.offerOutputModeOnboarding();
    EXPECT_EQ (e.onboardingDialog.get(), first) << "an open dialog is not offered again";

    auto* dialog = dynamic_cast<ModeOnboardingDialog*> (first);
    ASSERT_NE (dialog, nullptr);
    // Choosing stores the mode, marks it as chosen and updates the header's pill at once; only the
    // removal of the dialog waits.
    dialog->onChoose (1);
    EXPECT_EQ (processor->midiOutputMode.load(), 1);
    EXPECT_TRUE (processor->outputModeChosen.load());
    EXPECT_TRUE (e.outputModePill.values.pitchWheelMode);
    // The dialog is not deleted inside its own callback. The removal is posted, so the message
    // loop has to run before the pointer becomes null.
    ASSERT_TRUE (test::pumpUntil ([&] { return e.onboardingDialog == nullptr; }, 2000));
    e.offerOutputModeOnboarding();
    EXPECT_EQ (e.onboardingDialog, nullptr) << "chosen: never again for this processor";
}

// The press that chooses a mode is the card's last: until the posted removal runs (a busy
// machine, or X events taken before posted messages, can hold it), a press on the header goes
// to the header's button, not to the card that is going.
TEST_F (SynthDocking, AfterTheChoiceTheNextPressReachesTheHeader)
{
    auto& e = *editor;
    e.setVisible (true);  // a press finds its component among the visible ones
    e.offerOutputModeOnboarding();
    auto* dialog = dynamic_cast<ModeOnboardingDialog*> (e.onboardingDialog.get());
    ASSERT_NE (dialog, nullptr);
    // Worked out afresh on each call: the centre of the settings button in the editor's
    // coordinates.
    const auto gearAt = [&e] { return e.getLocalPoint (&e.settingsButton, e.settingsButton.getLocalBounds().getCentre()); };
    ASSERT_EQ (e.getComponentAt (gearAt()), dialog) << "the card covers the header while it asks";
    dialog->onChoose (0);  // as the card's press does
    // Looked up before any message is pumped, which is exactly the time when the dialog still
    // exists but must no longer take presses.
    auto* pressed = e.getComponentAt (gearAt());
    EXPECT_NE (pressed, dialog) << "before the posted removal the card still took the press";
    ASSERT_TRUE (test::pumpUntil ([&] { return e.onboardingDialog == nullptr; }, 2000));
    EXPECT_EQ (pressed, e.getComponentAt (gearAt())) << "the press went where it goes once the card is gone";
}

TEST_F (SynthDocking, ARestoredStateSuppressesTheOnboardingAndAClosedEditorIgnoresTheChoice)
{
    auto& e = *editor;
    processor->hasRestoredState.store (true);
    e.offerOutputModeOnboarding();
    EXPECT_EQ (e.onboardingDialog, nullptr);

    // With the flag cleared the same call does offer the dialog, so it was the flag alone that
    // held it back.
    processor->hasRestoredState.store (false);
    e.offerOutputModeOnboarding();
    ASSERT_NE (e.onboardingDialog, nullptr);
    // A SafePointer turns null when its component is deleted. The static setOutputMode is handed
    // that null pointer and must leave the surviving processor at mode 0 and unchosen.
    const juce::Component::SafePointer<TonquillAudioProcessorEditor> safe (&e);
    editor.reset();
    TonquillAudioProcessorEditor::setOutputMode (safe, 1);
    EXPECT_EQ (processor->midiOutputMode.load(), 0);
    EXPECT_FALSE (processor->outputModeChosen.load());
}

} // namespace
} // namespace tq
