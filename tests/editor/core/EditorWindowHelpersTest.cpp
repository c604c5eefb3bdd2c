// The editor's window helpers: the z-order listener sees the pointer over any child, the
// shared look-and-feel is the default while an editor is open, the built-in synth shell is
// hidden and re-docked.

#include "support/BareHostedView.h"
#include "editor/core/EditorFixture.h"
#include "editor/core/SafeFontLookAndFeel.h"
#include "support/DisplayRequirement.h"
#include "support/ForgivingXErrors.h"

namespace tq::test
{
namespace
{

struct CountingView : BareHostedView
{
    mutable int asked = 0;
    int raised = 0;
    bool isDetached() const override
    {
        ++asked;
        return true;
    }
    void raiseFloatTopmost() override { ++raised; }
};

TEST_F (EditorTest, ZOrderListenerHearsThePointerOverAnyChild)
{
    TQ_SKIP_WITHOUT_DISPLAY();
    PausedLeakCheck pausedLeakCheck;
    ForgivingXErrors forgiving;
    makeProcessor (juce::AudioProcessor::wrapperType_VST3);
    auto& e = openEditor();
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &getSafeFontLookAndFeel());
    ASSERT_NE (e.smartZOrderListener, nullptr);
    CountingView view;
    e.smartZOrderListener->hostedView = [&view] { return &view; };

    e.setTopLeftPosition (20, 20);
    e.addToDesktop (0);
    e.setVisible (true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    auto* peer = e.getPeer();
    ASSERT_NE (peer, nullptr);
    const auto moveTo = [peer] (juce::Point<float> local)
    {
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, local, {}, juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
    };
    moveTo (e.roll.getBounds().getCentre().toFloat());  // a nested child
    EXPECT_GE (view.asked, 1);
    moveTo ({ -50.0f, -50.0f });
    EXPECT_GE (view.raised, 1) << "leaving hands the window back to the hosted view";
    e.removeFromDesktop();
}

// The last editor to close puts the framework's default look back (a host may unload the
// plug-in off the message thread, where the framework's shutdown must not reset ours); while
// another editor is open the shared look stays, and the next editor makes it again.
TEST_F (EditorTest, TheLastEditorToCloseGivesTheDefaultLookBack)
{
    TQ_SKIP_WITHOUT_DISPLAY();
    PausedLeakCheck pausedLeakCheck;
    ForgivingXErrors forgiving;
    const auto ours = [] { return dynamic_cast<SafeFontLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()) != nullptr; };
    makeProcessor (juce::AudioProcessor::wrapperType_VST3);
    openEditor();
    EXPECT_TRUE (ours());
    auto second = makeProcessorOfType (juce::AudioProcessor::wrapperType_VST3);
    std::unique_ptr<juce::AudioProcessorEditor> other (second->createEditor());
    editor.reset();
    EXPECT_TRUE (ours()) << "another editor is still open";
    other.reset();
    EXPECT_FALSE (ours()) << "the last editor closed";
    openEditor();
    EXPECT_TRUE (ours()) << "made again by the next editor";
}

TEST_F (EditorTest, EveryHeaderControlSaysWhatItDoesUnderThePointer)
{
    makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
    auto& e = openEditor();
    e.setSize (1400, 850);
    // The listeners after the twelve of the hover-help table, in the order they were added; each
    // hears its control's pointer moves (driven here without a window: a window of another test
    // on the same screen would take the pointer).
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto helpAt = [&] (size_t listener, juce::Component& c, float xFraction)
    {
        const juce::Point<float> at (static_cast<float> (c.getWidth()) * xFraction, static_cast<float> (c.getHeight()) / 2.0f);
        const juce::MouseEvent event (source, at, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, juce::Time::getCurrentTime(), at,
                                      juce::Time::getCurrentTime(), 0, false);
        auto& l = *e.hoverHelpListeners.at (listener);
        l.mouseExit (event);
        l.mouseEnter (event);
        l.mouseMove (event);
        return e.hoverHelpText;
    };
    struct Case
    {
        const char* name;
        size_t listener;
        juce::Component& control;
        float x;
        const char* says;
    };
    const Case cases[] = {
        { "tempo -", 12, e.bpmDisplay, 0.05f, "Tempo down" },
        { "tempo value", 12, e.bpmDisplay, 0.5f, "Tempo - click the number" },
        { "tempo +", 12, e.bpmDisplay, 0.95f, "Tempo up" },
        { "output mode", 13, e.outputModePill, 0.5f, "MIDI output" },
        { "playlist", 14, e.playlistNavButton, 0.5f, "Playlist" },
        { "mixer", 15, e.mixerNavButton, 0.5f, "Mixer" },
        { "settings", 16, e.settingsButton, 0.5f, "Preferences" },
        { "fullscreen", 17, e.fullscreenButton, 0.5f, "Fullscreen" },
    };
    ASSERT_GE (e.hoverHelpListeners.size(), 18u);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_GT (c.control.getWidth(), 0);
        const auto says = helpAt (c.listener, c.control, c.x);
        EXPECT_TRUE (says.startsWith (c.says)) << says;
    }
}

TEST_F (EditorTest, HideBuiltInSynthShellRedocksAndHides)
{
    makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
    auto& e = openEditor();
    EXPECT_EQ (&e.getPianoRoll(), &e.roll);
    e.hideBuiltInSynthShell();  // nothing filled in: harmless

    struct Case
    {
        bool floating;
        int closes;
    };
    for (const auto c : { Case { true, 1 }, Case { false, 0 } })
    {
        e.builtInSynthShell = std::make_unique<juce::Component>();
        e.addAndMakeVisible (*e.builtInSynthShell);
        e.builtInSynthShown = true;
        int closes = 0;
        e.isSynthContentFloating = [&c] { return c.floating; };
        e.closeFloatingSynthContent = [&closes] { ++closes; };
        e.hideBuiltInSynthShell();
        EXPECT_EQ (closes, c.closes);
        EXPECT_FALSE (e.builtInSynthShown);
        EXPECT_FALSE (e.builtInSynthShell->isVisible());
        e.removeChildComponent (e.builtInSynthShell.get());
    }
}

} // namespace
} // namespace tq::test
