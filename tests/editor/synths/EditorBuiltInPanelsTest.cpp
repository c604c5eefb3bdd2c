// The built-in instruments' real shell and panels inside the editor: made on the processor's
// engines, shown over the synth page only while a built-in instrument is chosen there, and
// answering through the editor's hooks.

#include "editor/core/EditorFixture.h"
#include "editor/hosted/HostedPluginEditor.h"
#include "instruments/panels/BuiltInPanelsHost.h"
#include "support/DisplayRequirement.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

// Runs the real shell and panels inside a standalone editor and checks both directions between
// them. The editor decides when the shell is visible and where it lies, and the panels call back
// through functions the editor installed. SetUp stops the editor's ticks, so changes come from the
// test's own calls. The host pointer refers to an object the editor owns and is dead once the
// editor is reset.
class EditorBuiltInPanels : public test::EditorTest
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        TQ_SKIP_WITHOUT_DISPLAY();
        AppSettings::getInstance().showSynthQuickStart = false;
        makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
        auto& e = openEditor();
        e.stopTicking();
        e.setSize (1200, 800);
        // Gives null if the editor made another kind of shell, which is why the tests assert host
        // before using it.
        host = dynamic_cast<BuiltInPanelsHost*> (e.builtInShell);
    }

    BuiltInPanelsHost* host = nullptr;
};

TEST_F (EditorBuiltInPanels, TheShellShowsOverTheSynthPageOnlyWhileABuiltInInstrumentIsChosen)
{
    auto& e = *editor;
    ASSERT_NE (host, nullptr) << "the editor makes the real shell";
    // Both members must lead to the same object. The cast to Component matters because a base
    // class pointer can differ in address from the full object.
    EXPECT_EQ (e.builtInSynthShell.get(), static_cast<juce::Component*> (host));
    EXPECT_FALSE (host->isVisible()) << "hidden until a built-in instrument is chosen";

    e.setActiveTab (TonquillAudioProcessorEditor::Tab::Synth);
    EXPECT_FALSE (host->isVisible()) << "the browser shows first";
    e.useBuiltInSynth();
    EXPECT_TRUE (host->isVisible());
    EXPECT_EQ (host->getBounds(), e.layout.workArea);
    EXPECT_FALSE (e.hostedPluginEditor->isVisible());
    EXPECT_EQ (host->getSelectedTab(), 0);

    // Changing the page hides the shell but keeps the choice, so returning to the synth page shows
    // it again without another useBuiltInSynth.
    e.setActiveTab (TonquillAudioProcessorEditor::Tab::PianoRoll);
    EXPECT_FALSE (host->isVisible()) << "the roll's page hides it";
    e.setActiveTab (TonquillAudioProcessorEditor::Tab::Synth);
    EXPECT_TRUE (host->isVisible());
    e.setSize (1300, 860);
    EXPECT_EQ (host->getBounds(), e.layout.workArea) << "follows the layout";
}

TEST_F (EditorBuiltInPanels, PanelsAnswerThroughTheEditorsHooks)
{
    auto& e = *editor;
    ASSERT_NE (host, nullptr);
    e.setActiveTab (TonquillAudioProcessorEditor::Tab::Synth);
    e.useBuiltInSynth();

    // A panel's tab strip chooses the instrument the processor plays.
    ASSERT_TRUE (static_cast<bool> (host->getSynthPanel().onSelectInstrument));
    // Calls the panel's callback as a click would. Index 1 is the sampler and 2 the SoundFont
    // player, and both the processor's kind and the shell's tab have to follow.
    host->getSynthPanel().onSelectInstrument (1);
    EXPECT_EQ (processor->getBuiltInKind(), BuiltInInstrumentType::sampler);
    EXPECT_EQ (host->getSelectedTab(), 1);
    host->getSamplerPanel().onSelectInstrument (2);
    EXPECT_EQ (processor->getBuiltInKind(), BuiltInInstrumentType::soundFont);
    EXPECT_EQ (host->getSelectedTab(), 2);

    // The shell's close goes back to the browser.
    ASSERT_TRUE (static_cast<bool> (host->getShell().onClose));
    host->getShell().onClose();
    EXPECT_FALSE (host->isVisible());
    EXPECT_TRUE (e.hostedPluginEditor->isVisible());
}

TEST_F (EditorBuiltInPanels, SpaceOnTheSynthPanelStartsPlaybackOnlyWithTheLockOn)
{
    auto& e = *editor;
    ASSERT_NE (host, nullptr);
    e.setActiveTab (TonquillAudioProcessorEditor::Tab::Synth);
    e.useBuiltInSynth();
    int toggles = 0;
    e.roll.onTogglePlayback = [&toggles] (double) { ++toggles; };
    auto& s = AppSettings::getInstance();
    // The settings object is shared by the whole program, so the old value is put back at the end.
    // The checks in between are EXPECTs, so a failing one still reaches that line.
    const bool lock = s.synthSpaceLock;
    const juce::KeyPress space (juce::KeyPress::spaceKey);

    s.synthSpaceLock = false;
    // keyPressed returns true with the lock off and on, so the toggle count is what tells
    // swallowing the key from passing it on.
    EXPECT_TRUE (host->getSynthPanel().keyPressed (space)) << "swallowed";
    EXPECT_EQ (toggles, 0);
    s.synthSpaceLock = true;
    EXPECT_TRUE (host->getSynthPanel().keyPressed (space)) << "the enclosing editor took it";
    EXPECT_EQ (toggles, 1);
    s.synthSpaceLock = lock;
}

TEST_F (EditorBuiltInPanels, TheHooksDoNothingOnceTheEditorIsGone)
{
    ASSERT_NE (host, nullptr);
    const auto choose = host->getSynthPanel().onSelectInstrument;
    const auto close = host->getShell().onClose;
    // The processor outlives the editor. A hook that still acted would switch it to the sampler
    // through choose (1), and comparing with this value is meant to show that.
    const auto kind = processor->getBuiltInKind();
    // The hooks hold safe pointers; the panels go with the editor, the copies stay.
    editor.reset();
    choose (1);
    close();
    EXPECT_EQ (processor->getBuiltInKind(), kind);
}

} // namespace
} // namespace tq
