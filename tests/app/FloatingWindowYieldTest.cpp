// The floating windows' yield to our own dialogs, over recorded desktop operations: which
// windows yield, what they get back, a modal window counted as a dialog, and a window gone
// while the dialog was up.

#include "app/FloatingWindowYield.h"
#include "support/DisplayRequirement.h"
#include "support/ForgivingXErrors.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace tq
{
namespace
{

struct Recorded
{
    std::map<platform::NativeWindowHandle, bool> above;  // what isKeptAbove answers
    juce::StringArray calls;
    std::map<platform::NativeWindowHandle, juce::String> names;

    FloatingWindowYield::Ops ops()
    {
        FloatingWindowYield::Ops o;
        o.nativeWindowOf = [] (juce::Component& c) -> platform::NativeWindowHandle
        {
            auto* peer = c.getPeer();
            return peer != nullptr ? reinterpret_cast<platform::NativeWindowHandle> (peer->getNativeHandle()) : 0;
        };
        o.isKeptAbove = [this] (platform::NativeWindowHandle w) { return above[w]; };
        o.setKeepAbove = [this] (platform::NativeWindowHandle w, bool on)
        {
            above[w] = on;
            calls.add (names[w] + (on ? " above" : " not above"));
        };
        o.placeBelow = [this] (platform::NativeWindowHandle w, platform::NativeWindowHandle s)
        {
            calls.add (names[w] + " below " + names[s]);
        };
        return o;
    }
};

struct Window : juce::DocumentWindow
{
    explicit Window (const juce::String& name) : juce::DocumentWindow (name, juce::Colours::black, 0, true)
    {
        setBounds (100, 100, 300, 200);
        setVisible (true);
    }
    platform::NativeWindowHandle handle() const
    {
        return reinterpret_cast<platform::NativeWindowHandle> (getPeer()->getNativeHandle());
    }
};

class FloatingWindowYieldTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TQ_SKIP_WITHOUT_DISPLAY();
        main = std::make_unique<Window> ("main");
        video = std::make_unique<Window> ("video");
        voice = std::make_unique<Window> ("voice");
        for (auto* w : { main.get(), video.get(), voice.get() })
            desk.names[w->handle()] = w->getName();
        desk.above[video->handle()] = true;
        owner.setBounds (0, 0, 100, 100);
        main->setContentNonOwned (&owner, false);
        yield = std::make_unique<FloatingWindowYield> (owner, [this] { return dialogUp; }, desk.ops());
    }

    void TearDown() override
    {
        yield.reset();
        if (main != nullptr)
            main->clearContentComponent();
    }

    test::ForgivingXErrors forgiving;
    juce::ScopedJuceInitialiser_GUI gui;
    Recorded desk;
    juce::Component owner;
    std::unique_ptr<Window> main, video, voice;
    bool dialogUp = false;
    std::unique_ptr<FloatingWindowYield> yield;
};

TEST_F (FloatingWindowYieldTest, WhileADialogIsUpTheOthersGoBelowAndGetTheirStateBack)
{
    yield->update();
    EXPECT_TRUE (desk.calls.isEmpty()) << "nothing without a dialog";

    dialogUp = true;
    yield->update();
    yield->update();  // once each
    EXPECT_TRUE (yield->isYielding());
    EXPECT_EQ (desk.calls.joinIntoString (", "), "video not above, video below main, voice below main");
    EXPECT_FALSE (desk.above[video->handle()]);

    desk.calls.clear();
    dialogUp = false;
    yield->update();
    EXPECT_FALSE (yield->isYielding());
    EXPECT_EQ (desk.calls.joinIntoString (", "), "video above") << "only the window kept above before";
    EXPECT_TRUE (desk.above[video->handle()]);
}

// A second dialog at once (a chooser closed, a message about the chosen file up): the window
// manager has not yet shown the state given back, and the window still gets it back after the
// second dialog too. Once the manager shows it, what it shows counts again.
TEST_F (FloatingWindowYieldTest, AStateGivenBackCountsWhileTheWindowManagerIsLate)
{
    dialogUp = true;
    yield->update();
    dialogUp = false;
    yield->update();
    desk.above[video->handle()] = false;  // the manager has not written it yet

    desk.calls.clear();
    dialogUp = true;
    yield->update();
    EXPECT_EQ (desk.calls.joinIntoString (", "), "video not above, video below main, voice below main");
    desk.calls.clear();
    dialogUp = false;
    yield->update();
    EXPECT_EQ (desk.calls.joinIntoString (", "), "video above") << "given back after the second dialog too";

    // Shown by the manager, then taken off by the user (its pin): no longer kept above.
    yield->update();
    desk.above[video->handle()] = false;
    desk.calls.clear();
    dialogUp = true;
    yield->update();
    dialogUp = false;
    yield->update();
    EXPECT_EQ (desk.calls.joinIntoString (", "), "video below main, voice below main");
}

TEST_F (FloatingWindowYieldTest, AModalWindowIsADialogAndDoesNotYield)
{
    auto chooser = std::make_unique<Window> ("chooser");
    desk.names[chooser->handle()] = "chooser";
    chooser->enterModalState (false);
    yield->update();
    EXPECT_TRUE (yield->isYielding());
    EXPECT_FALSE (desk.calls.joinIntoString (", ").contains ("chooser")) << desk.calls.joinIntoString (", ");
    EXPECT_TRUE (desk.calls.contains ("video below main"));

    desk.calls.clear();
    chooser->exitModalState (0);
    chooser.reset();
    yield->update();
    EXPECT_EQ (desk.calls.joinIntoString (", "), "video above");
}

TEST_F (FloatingWindowYieldTest, AWindowGoneWhileTheDialogWasUpIsLeftAlone)
{
    dialogUp = true;
    yield->update();
    desk.calls.clear();
    video.reset();
    dialogUp = false;
    yield->update();
    EXPECT_TRUE (desk.calls.isEmpty()) << desk.calls.joinIntoString (", ");

    // The yield's end also gives the state back when it goes first.
    auto again = std::make_unique<Window> ("video");
    desk.names[again->handle()] = "video";
    desk.above[again->handle()] = true;
    dialogUp = true;
    yield->update();
    desk.calls.clear();
    yield.reset();
    EXPECT_EQ (desk.calls.joinIntoString (", "), "video above");
}

} // namespace
} // namespace tq
