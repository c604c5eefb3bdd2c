// The editor's window helpers: the z-order listener sees the pointer over any child, the
// shared look-and-feel is the default, the built-in synth shell is hidden and re-docked.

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

TEST_F (EditorTest, EveryHeaderControlSaysWhatItDoesUnderThePointer)
{
    TQ_SKIP_WITHOUT_DISPLAY();
    PausedLeakCheck pausedLeakCheck;
    ForgivingXErrors forgiving;
    makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
    auto& e = openEditor();
    e.setTopLeftPosition (20, 20);
    e.addToDesktop (0);
    e.setVisible (true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    auto* peer = e.getPeer();
    ASSERT_NE (peer, nullptr);
    const auto helpAt = [&] (juce::Component& c, float xFraction)
    {
        // Away first, so each control is entered afresh.
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, { -50.0f, -50.0f }, {},
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                juce::Time::currentTimeMillis());
        const auto r = e.getLocalArea (c.getParentComponent(), c.getBounds()).toFloat();
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                                { r.getX() + r.getWidth() * xFraction, r.getCentreY() }, {},
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                juce::Time::currentTimeMillis());
        return e.hoverHelpText;
    };
    struct Case
    {
        const char* name;
        juce::Component& control;
        float x;
        const char* says;
    };
    const Case cases[] = {
        { "output mode", e.outputModePill, 0.5f, "MIDI output" },
        { "tempo -", e.bpmDisplay, 0.05f, "Tempo down" },
        { "tempo value", e.bpmDisplay, 0.5f, "Tempo" },
        { "tempo +", e.bpmDisplay, 0.95f, "Tempo up" },
        { "playlist", e.playlistNavButton, 0.5f, "Playlist" },
        { "mixer", e.mixerNavButton, 0.5f, "Mixer" },
        { "settings", e.settingsButton, 0.5f, "Preferences" },
        { "fullscreen", e.fullscreenButton, 0.5f, "Fullscreen" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (c.control.isShowing());
        EXPECT_TRUE (helpAt (c.control, c.x).startsWith (c.says)) << helpAt (c.control, c.x);
    }
    EXPECT_FALSE (helpAt (e.bpmDisplay, 0.5f).startsWith ("Tempo down"));
    e.removeFromDesktop();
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
