// The floating windows: the size rule with and without the plug-in's own rule, the content
// host's strip buttons and its growth when the UI scale changes, the window classes' flags, and
// the view's placeholder, hiding and browser population against a stand-in browser card.

#include "HostedViewTestSupport.h"
#include "app/AppSettings.h"
#include "hosting/FloatWindows.h"
#include "editor/hosted/HostedPluginEditor.h"
#include "platform/PinnedScreen.h"
#include "support/DisplayRequirement.h"
#include "support/ForgivingXErrors.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

using SettingsGuard = test::HostedSettingsGuard;
using test::mouseAt;

void click (juce::Component& c, juce::Point<float> p) { test::pressAndRelease (c, p); }

// A plug-in's own size rule that always wants a 500 x 300 editor.
struct FixedSizeRule : juce::ComponentBoundsConstrainer
{
    // Sets the size and leaves the top left corner alone, whichever edge is dragged. Keeping the
    // opposite edge in place is therefore left to the constrainer around it.
    void checkBounds (juce::Rectangle<int>& b, const juce::Rectangle<int>&, const juce::Rectangle<int>&, bool, bool, bool, bool) override
    {
        b.setSize (500, 300);
    }
};

TEST (FloatEditorConstrainer, AppliesThePluginsRuleUnderTheStrip)
{
    struct Case
    {
        const char* name;
        bool withInner;
        juce::Rectangle<int> bounds;
        bool top, left;
        juce::Rectangle<int> expected;
    };
    // The inner rule sees the content without the 32 pixel strip: 600 x 432 is offered as 600 x
    // 400, cut to 500 x 300 and becomes 500 x 332 again. In a top drag the bottom edge at 532 must
    // hold, so y is 532 - 332 = 200. In a left drag the right edge at 700 must hold, so x is 700 -
    // 500 = 200.
    const Case cases[] = {
        { "no inner rule: the window's own limits only", false, { 100, 100, 600, 432 }, false, false, { 100, 100, 600, 432 } },
        { "inner cuts the content to 500 x 300", true, { 100, 100, 600, 432 }, false, false, { 100, 100, 500, 332 } },
        { "a top drag keeps the bottom edge", true, { 100, 100, 600, 432 }, true, false, { 100, 200, 500, 332 } },
        { "a left drag keeps the right edge", true, { 100, 100, 600, 432 }, false, true, { 200, 100, 500, 332 } },
        { "what the rule wants: unchanged", true, { 100, 100, 500, 332 }, true, true, { 100, 100, 500, 332 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Declared before the constrainer, which keeps a plain pointer to it, so that it is
        // destroyed after the constrainer.
        FixedSizeRule inner;
        FloatEditorConstrainer rule;
        // These limits are for the whole window with its strip: 232 is 200 plus 32 and 2192 is
        // 2160 plus 32.
        rule.setSizeLimits (300, 232, 3840, 2192);
        rule.titleHeight = 32;
        rule.inner = c.withInner ? &inner : nullptr;
        auto bounds = c.bounds;
        // A drag that is not at the top counts as one at the bottom, and one that is not at the
        // left as one at the right, so two flags in the table describe all four edges.
        rule.checkBounds (bounds, { 100, 100, 400, 300 }, {}, c.top, c.left, ! c.top, ! c.left);
        EXPECT_EQ (bounds, c.expected);
    }
}

struct ContentHostTest : ::testing::Test
{
    // The guard is a member, not a local of SetUp, so it exists before the scale is written and
    // lives until the test body is done.
    SettingsGuard guard;
    void SetUp() override { AppSettings::getInstance().uiScale = 100; }
};

TEST_F (ContentHostTest, StripButtonsAndTheirCallbacks)
{
    auto host = makeFloatContentHost();
    host->setSize (600, 400);
    int redocks = 0, pins = 0, spaces = 0;
    host->onRedock = [&] { ++redocks; };
    host->onPinToggled = [&] { ++pins; };
    host->onSpaceToggled = [&] { ++spaces; };
    AppSettings::getInstance().detachedSynthOnTop = true;
    // The pin button's width depends on detachedSynthOnTop, and the rectangles are those of the
    // last layout. After a change of the setting the strip has to be laid out again before they
    // are read.
    host->layoutStrip();
    // The buttons follow each other with gaps of 4: 6 + 58 + 4 = 68 for the pin button and 68 + 58
    // + 4 = 130 for the space button.
    EXPECT_EQ (host->redockRect, juce::Rectangle<float> (6, 6, 58, 20));
    EXPECT_EQ (host->pinRect, juce::Rectangle<float> (68, 6, 58, 20)) << "PINNED is 58 wide";
    EXPECT_EQ (host->spaceRect, juce::Rectangle<float> (130, 6, 92, 20));
    AppSettings::getInstance().detachedSynthOnTop = false;
    host->layoutStrip();
    EXPECT_EQ (host->pinRect.getWidth(), 50.0f) << "AUTO is 50 wide";

    // The host flips synthSpaceLock itself and then reports it, so a listener must not flip it a
    // second time.
    const bool lock = AppSettings::getInstance().synthSpaceLock;
    click (*host, host->spaceRect.getCentre());
    EXPECT_EQ (AppSettings::getInstance().synthSpaceLock, ! lock);
    EXPECT_EQ (spaces, 1);
    click (*host, host->redockRect.getCentre());
    click (*host, host->pinRect.getCentre());
    EXPECT_EQ (redocks, 1);
    EXPECT_EQ (pins, 1);
    // A press on one button released on another does nothing.
    host->mouseDown (mouseAt (*host, host->redockRect.getCentre()));
    host->mouseUp (mouseAt (*host, host->spaceRect.getCentre()));
    EXPECT_EQ (redocks, 1);
    EXPECT_EQ (spaces, 1);
}

TEST_F (ContentHostTest, ContentIsCentredOrStretchedUnderTheStrip)
{
    auto host = makeFloatContentHost();
    juce::Component content;
    content.setSize (200, 100);
    host->setSize (600, 432);
    host->setContent (&content, false);
    // The area under the strip is 600 x 400. Content of 200 x 100 keeps its size and is centred
    // there: x is (600 - 200) / 2 and y is 32 plus (400 - 100) / 2.
    EXPECT_EQ (content.getBounds(), juce::Rectangle<int> (200, 32 + 150, 200, 100));
    host->setContent (&content, true);
    EXPECT_EQ (content.getBounds(), juce::Rectangle<int> (0, 32, 600, 400));
    // The content is a local declared after the host, so it is destroyed first. Taking it out here
    // leaves the host without a pointer to it.
    host->setContent (nullptr, false);
}

TEST_F (ContentHostTest, ScaleChangeGrowsTheWindowByTheStripDifference)
{
    TQ_SKIP_WITHOUT_DISPLAY();
    test::ForgivingXErrors forgiving;
    DetachedSynthWindow window ("Synth", {});
    auto host = makeFloatContentHost();
    // The window does not own the host, and false keeps it from resizing itself to the content.
    // The host is destroyed before the window, so the content is cleared at the end of the test.
    window.setContentNonOwned (host.get(), false);
    window.setBounds (100, 100, 300, 464);
    EXPECT_EQ (host->lastScalePercent, 100);
    // The height grows by the difference of the two strips, which leaves the editor's own area as
    // high as before. The host has to remember the new percent, or the second call would add
    // another 16.
    host->checkScaleChange (150);
    EXPECT_EQ (window.getHeight(), 480) << "32 -> 48: 16 taller";
    EXPECT_EQ (window.getWidth(), 330) << "at least 220 x 1.5";
    host->checkScaleChange (150);
    EXPECT_EQ (window.getHeight(), 480) << "same scale: nothing";
    window.clearContentComponent();
}

TEST (FloatWindowClasses, TitlesButtonsAndFocus)
{
    TQ_SKIP_WITHOUT_DISPLAY();
    test::ForgivingXErrors forgiving;
    SettingsGuard guard;
    AppSettings::getInstance().detachedSynthOnTop = true;
    int closes = 0;
    DetachedSynthWindow synth ("Test Synth", [&] { ++closes; });
    EXPECT_EQ (synth.getName(), "Test Synth - Tonquill");
    EXPECT_TRUE (synth.isAlwaysOnTop());
    EXPECT_TRUE (synth.isResizable());
    // The window can be resized although it has no corner component, so isResizable alone would
    // not reveal one that crept in.
    for (auto* child : synth.getChildren())
        EXPECT_EQ (dynamic_cast<juce::ResizableCornerComponent*> (child), nullptr) << "no corner resizer";
    EXPECT_FALSE (synth.getWantsKeyboardFocus());
    EXPECT_TRUE (synth.isOnDesktop());
    EXPECT_TRUE (synth.isUsingNativeTitleBar());
    // The handler is called directly, as a click on the title bar would do. The window stays on
    // the desktop, so whoever supplies onClose is responsible for removing it.
    synth.closeButtonPressed();
    EXPECT_EQ (closes, 1) << "the close button only calls onClose";
    EXPECT_TRUE (synth.isOnDesktop());

    GenFloatWindow gen ("Arp", {});
    // The bytes are the UTF-8 form of a long dash and need fromUTF8, since juce::String takes a
    // plain literal as ASCII. The space after the last escape also ends it; a hex digit there
    // would be read as part of the escape.
    EXPECT_EQ (gen.getName(), juce::String::fromUTF8 ("Arp \xe2\x80\x94 MIDI GEN"));
    EXPECT_TRUE (gen.isAlwaysOnTop());
    gen.closeButtonPressed();  // no onClose: nothing
}

// ---- the view's placeholder, hiding and browser population ----------------------------------

struct FakeBrowser : SynthBrowserCard
{
    // The card is not a component itself. It hands out this one, which the view sizes, shows and
    // hides, so the tests read bounds and visibility here.
    juce::Component component;
    // Starting with controls on means that a false seen later must come from a call by the view.
    // The MPE column reports itself empty, the state in which a view could want to fill the list.
    bool controls = true, mpeEmpty = true;
    int rebuilds = 0, quickScans = 0, deepScans = 0;
    juce::Component& getComponent() override { return component; }
    void setControlsVisible (bool v) override { controls = v; }
    bool isMpeColumnEmpty() const override { return mpeEmpty; }
    void rebuildSynthList() override { ++rebuilds; }
    void startQuickScan (bool) override { ++quickScans; }
    void confirmDeepScan() override { ++deepScans; }
};

// A browser component with the card's calls under the same names, wrapped.
struct PlainBrowser : juce::Component
{
    bool controls = true;
    int rebuilds = 0, quick = 0, deep = 0;
    void setControlsVisible (bool v) { controls = v; }
    bool isMpeColumnEmpty() const { return true; }
    void rebuildSynthList() { ++rebuilds; }
    void startQuickScan (bool) { ++quick; }
    void confirmDeepScan() { ++deep; }
};

TEST (HostedViewBrowser, AWrappedBrowserComponentServesAsTheCard)
{
    HostedPluginEditor view;
    view.setBounds (0, 0, 640, 480);
    auto card = std::make_unique<SynthBrowserCardOf<PlainBrowser>> (std::make_unique<PlainBrowser>());
    // The reference is taken before the card is moved into the view. Moving the unique_ptr does
    // not move the browser, so the reference stays good while the view holds the card.
    auto& browser = card->get();
    view.setBrowser (std::move (card));
    EXPECT_EQ (browser.getParentComponent(), &view);
    EXPECT_EQ (browser.getBounds(), view.getLocalBounds());
    view.setLoadingState (true, "X");
    EXPECT_FALSE (browser.controls);
    EXPECT_FALSE (browser.isVisible());
    view.setLoadingState (false, {});
    EXPECT_TRUE (browser.controls);
}

TEST (HostedViewBrowser, ControlsFollowTheStateAndAnEmptyListIsFilled)
{
    SettingsGuard guard;
    AppSettings::getInstance().pluginHostingMode = 1;
    HostedPluginEditor view;
    view.setBounds (0, 0, 800, 600);
    auto card = std::make_unique<FakeBrowser>();
    auto& browser = *card;
    view.setBrowser (std::move (card));
    EXPECT_EQ (browser.component.getBounds(), view.getLocalBounds());

    view.setLoadingState (true, "X");
    EXPECT_FALSE (browser.controls);
    view.setLoadingState (false, "");
    EXPECT_TRUE (browser.controls);

    // The view takes ownership of the editor, which covers the place of the browser, so the
    // browser is hidden and its controls are switched off.
    auto editor = std::make_unique<juce::Component>();
    editor->setSize (300, 200);
    view.setHostedEditor (std::move (editor), "X");
    EXPECT_FALSE (browser.controls);
    EXPECT_FALSE (browser.component.isVisible());

    // Without a scanner nothing is scanned or rebuilt.
    view.clearHostedEditor();
    EXPECT_TRUE (browser.controls);
    // The fake still reports an empty MPE column, so the zero comes from the view having no
    // scanner and not from a list that is already filled.
    EXPECT_EQ (browser.rebuilds + browser.quickScans, 0);
    EXPECT_EQ (view.caption, "");
}

TEST (HostedViewBrowser, PlaceholderButtonsAndHiding)
{
    TQ_SKIP_WITHOUT_DISPLAY();
    test::ForgivingXErrors forgiving;
    SettingsGuard guard;
    auto& s = AppSettings::getInstance();
    s.pluginHostingMode = 1;
    s.detachedSynthOnTop = false;
    HostedPluginEditor view;
    view.setBounds (0, 0, 800, 600);
    int madeEditors = 0;
    std::vector<bool> changes;
    // Detaching calls this factory again instead of moving the docked editor over. The first
    // editor is made by hand below and the second by setDetached, which gives the count of 2.
    view.createEditor = [&]
    {
        ++madeEditors;
        auto c = std::make_unique<juce::Component>();
        c->setSize (500, 350);
        return c;
    };
    view.onDetachedChanged = [&] (bool d) { changes.push_back (d); };
    view.setHostedEditor (view.createEditor(), "");

    // Hiding also works while the editor is docked and there is no floating window: it then acts
    // on the docked editor itself.
    view.hideFloatWindow();
    EXPECT_TRUE (view.hiddenByApp);
    EXPECT_FALSE (view.getHostedEditor()->isVisible());
    view.showFloatWindow();
    EXPECT_FALSE (view.hiddenByApp);
    EXPECT_TRUE (view.getHostedEditor()->isVisible());

    view.setDetached (true);
    ASSERT_NE (view.getFloatWindow(), nullptr);
    EXPECT_EQ (view.getFloatWindow()->getName(), " - Tonquill") << "an empty caption";
    // The editor is 500 wide and the window of a fixed-size editor adds 2.
    EXPECT_EQ (view.getFloatWindow()->getWidth(), 502);
    EXPECT_EQ (madeEditors, 2) << "the floating window shows a fresh editor";
    EXPECT_EQ (view.placeholderText(), "Synth is in a separate window");

    // The picture is not examined. The view is painted for the effect on its own state, before the
    // pin box and the re-dock button are looked up for the clicks.
    juce::Image image (juce::Image::ARGB, 800, 600, true);
    {
        juce::Graphics g (image);
        view.paintEntireComponent (g, false);
    }
    click (view, view.pinBox.getCentre());
    EXPECT_TRUE (s.detachedSynthOnTop) << "the pin box flips the setting";
    click (view, view.pinBox.getCentre());
    EXPECT_FALSE (s.detachedSynthOnTop);

    // Copied before the click, because re-docking destroys the window and the pointer becomes
    // null.
    const auto firstBounds = view.getFloatWindow()->getBounds();
    click (view, view.redockButton.getCentre());
    EXPECT_EQ (view.getFloatWindow(), nullptr);
    EXPECT_EQ (view.shows(), HostedPluginEditor::Shows::dockedChild);
    // One call for detaching and one for re-docking. Setting the editor, hiding and showing it
    // again must not report a change.
    EXPECT_EQ (changes, (std::vector<bool> { true, false }));
    EXPECT_EQ (view.rememberedFloatBounds, firstBounds);

    // Destroying the window without re-docking, then detaching again: the same place.
    view.setDetached (true);
    // Moving the window makes its place differ from the one remembered at the re-dock, so the
    // checks below can tell a newly stored place from an old one.
    view.getFloatWindow()->setTopLeftPosition (firstBounds.getPosition() + juce::Point<int> (20, 10));
    const auto moved = view.getFloatWindow()->getBounds();
    view.destroyFloatWindow();
    EXPECT_FALSE (view.isDetached());
    EXPECT_EQ (view.rememberedFloatBounds, moved);
    view.clearHostedEditor();
    view.setDetached (true);
    // Just the position is compared, because the hosted editor was cleared in between and the size
    // need not be the same.
    EXPECT_EQ (view.getFloatWindow()->getPosition(), moved.getPosition());
    view.destroyFloatWindow();
    view.clearHostedEditor();
}

// The view in a 800 x 600 area with a hosted editor of the size given, floated.
void detachWithEditorOfSize (HostedPluginEditor& view, int width, int height)
{
    view.setBounds (0, 0, 800, 600);
    // The sizes are captured by value because the view keeps the lambda and calls it after this
    // function's parameters are gone.
    view.createEditor = [width, height]
    {
        auto c = std::make_unique<juce::Component>();
        c->setSize (width, height);
        return c;
    };
    view.setHostedEditor (view.createEditor(), "");
    view.setDetached (true);
}

TEST (HostedViewBrowser, TheFloatingWindowFollowsAnEditorThatResizesItself)
{
    TQ_SKIP_WITHOUT_DISPLAY();
    test::ForgivingXErrors forgiving;
    SettingsGuard guard;
    AppSettings::getInstance().pluginHostingMode = 1;
    AppSettings::getInstance().uiScale = 100;
    HostedPluginEditor view;
    detachWithEditorOfSize (view, 500, 350);
    auto& window = *view.getFloatWindow();
    // Both references are taken after detaching, since that is when the window and its fresh
    // editor are made.
    auto& editor = *view.getHostedEditor();
    ASSERT_EQ (window.getBounds().getWidth(), 502);
    ASSERT_EQ (window.getBounds().getHeight(), 414);
    const auto origin = window.getPosition();

    struct Step
    {
        const char* name;
        int editorW, editorH, windowW, windowH;
    };
    // The steps run in order on the same window, so each starts from the size the one before left.
    // The window opens 2 wider and 64 higher than the editor, but the first follow gives it the
    // editor's width and its height plus the 32 of the strip. After the skipped 3 pixels the next
    // follow lands on 603 x 445, editor plus strip again, so nothing skipped is lost.
    const Step steps[] = {
        { "the first change hugs the window to the editor", 550, 380, 550, 412 },
        { "3 pixels: no follow", 553, 383, 550, 412 },
        { "50 x 30 more: the same growth", 603, 413, 603, 445 },
        { "smaller than the minimum width: the minimum", 100, 300, 220, 332 },
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.name);
        // The window has to follow within this call, as the checks come right after it without a
        // message loop.
        editor.setSize (step.editorW, step.editorH);
        EXPECT_EQ (window.getWidth(), step.windowW);
        EXPECT_EQ (window.getHeight(), step.windowH);
        EXPECT_EQ (window.getPosition(), origin) << "the window keeps its place";
    }
    view.destroyFloatWindow();
    view.clearHostedEditor();
}

TEST (HostedViewBrowser, TheFloatingWindowStaysOnTheScreen)
{
    TQ_SKIP_WITHOUT_DISPLAY();
    test::ForgivingXErrors forgiving;
    SettingsGuard guard;
    AppSettings::getInstance().pluginHostingMode = 1;
    AppSettings::getInstance().uiScale = 100;
    // Pinning the screen makes the expected places independent of the real display. It is done
    // before the view exists and lasts until after the view is destroyed.
    const platform::ScopedPinnedScreen pin (platform::PinnedScreen { 1000, 600, 0.0, 0.0 });
    HostedPluginEditor view;
    detachWithEditorOfSize (view, 900, 700);
    ASSERT_NE (view.getFloatWindow(), nullptr);
    // The window would be 902 x 764. Its height is cut to the 600 of the screen and x is (1000 -
    // 902) / 2 = 49.
    EXPECT_EQ (view.getFloatWindow()->getBounds(), juce::Rectangle<int> (49, 0, 902, 600)) << "centred, cut to the height";

    // Remembered bounds that reach past the screen come back inside it.
    view.getFloatWindow()->setTopLeftPosition (400, 300);
    // The bounds are stored as they are, even though they reach to 1302 and 900. They are clamped
    // on the next detach: x is at most 1000 - 902 = 98 and y at most 600 - 600 = 0.
    view.destroyFloatWindow();
    EXPECT_EQ (view.rememberedFloatBounds, juce::Rectangle<int> (400, 300, 902, 600));
    view.clearHostedEditor();
    view.setHostedEditor (view.createEditor(), "");
    view.setDetached (true);
    ASSERT_NE (view.getFloatWindow(), nullptr);
    EXPECT_EQ (view.getFloatWindow()->getBounds(), juce::Rectangle<int> (98, 0, 902, 600));
    view.destroyFloatWindow();
    view.clearHostedEditor();
}

} // namespace
} // namespace tq
