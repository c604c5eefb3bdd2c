// Instrument tracking: the window size for a hosted editor, the host window fit, the built-in
// instrument switch through fake panels, and the tab following the test synth's load and unload.

#include "editor/core/EditorFixture.h"
#include "editor/hosted/HostedViewTestSupport.h"

#include "app/ToolRegistry.h"
#include "hosting/PluginBreadcrumbs.h"
#include "pianoroll/core/RollClock.h"
#include "support/DisplayRequirement.h"
#include "support/ForgivingXErrors.h"

#ifndef TQ_VST3_TQ_TEST_SYNTH_VST3_BUNDLE
#error "the build passes the test synth's path"
#endif

namespace tq
{
namespace
{

using test::EditorTest;

// Checks how the editor sizes itself around an instrument's own editor and how it follows the
// instrument that is loaded. The sizing and host fit rules are functions that take their inputs
// and time as arguments, so they are tested with plain numbers first. The same rules then run
// through a real editor whose ticks are called by hand on a stepped clock. The last tests put fake
// views in the editor's raw pointers, load a real test plug-in and watch what the ticks do. Those
// pointers must be cleared before the fakes go out of scope.
TEST (EditorHostedSize, SizingFormulaOverDisplayScales)
{
    struct Case
    {
        const char* name;
        int compW, compH;
        double scale;
        std::optional<juce::Rectangle<int>> userArea;
        int editorW, editorH;
        int width, height;
    };
    const juce::Rectangle<int> big (0, 0, 3000, 2000), small (0, 0, 1000, 700);
    // The expected sizes add 22 to the width and 129 to the height. 1600x1000 at scale 2 becomes
    // 800x500, then 822x629, and the width is raised to 900. 1500x800 at 1.5 becomes 1000x533,
    // then 1022x662. 1200x700 at scale 2 is not divided and gives 1222x829. The current editor
    // size is a lower bound, and the user area is applied last.
    const Case cases[] = {
        { "1600x1000 at scale 2 is halved", 1600, 1000, 2.0, big, 700, 500, 900, 629 },
        { "a larger editor is kept", 1600, 1000, 2.0, big, 1000, 700, 1000, 700 },
        { "1200x700 at scale 1", 1200, 700, 1.0, big, 700, 500, 1222, 829 },
        { "1200x700 at scale 2 stays (not large)", 1200, 700, 2.0, big, 700, 500, 1222, 829 },
        { "1500x800 at scale 1.5 is divided", 1500, 800, 1.5, big, 600, 400, 1022, 662 },
        { "small editors get the minimum", 300, 200, 1.0, big, 600, 400, 900, 400 },
        { "clamped to the user area", 1200, 700, 1.0, small, 700, 500, 1000, 700 },
        { "no display found: no clamp", 1200, 700, 1.0, std::nullopt, 700, 500, 1222, 829 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto r = sizeForHostedEditor (c.compW, c.compH, c.scale, c.userArea, c.editorW, c.editorH, 2000, 1200);
        EXPECT_EQ (r.width, c.width);
        EXPECT_EQ (r.height, c.height);
        EXPECT_EQ (r.minWidth, 600);
        EXPECT_EQ (r.minHeight, 400);
        // The upper limit leaves 200 pixels of room above the chosen size but is not lowered below
        // the 2000 passed in. For 1222 that is 1422, so 2000 stands.
        EXPECT_EQ (r.maxWidth, std::max (2000, c.width + 200));
        EXPECT_EQ (r.maxHeight, std::max (1200, c.height + 200));
    }
}

TEST (EditorHostFit, ShrinksOnTheSecondCheckOnly)
{
    // Carries the strikes and the time of the last check from call to call, so the order of the
    // calls below matters.
    InstrumentTrackingState s;
    HostFitInputs in;
    in.openedMs = 1000;
    in.editorW = 1000;
    in.editorH = 700;
    in.hasParent = true;
    in.parentArea = { 0, 0, 990, 690 };
    in.hasLimits = true;
    // The smallest width of 995 is above the parent's 990. Shrinking would break that limit, so
    // the result has to bring a new minimum of 990, while 400 already fits and stays.
    in.minW = 995;
    in.minH = 400;
    in.maxW = 3000;
    in.maxH = 2000;

    // 3000 - 1000 is 2000 ms since opening, still inside the quiet time. At 3500 exactly 2500 ms
    // have passed and the first check counts.
    in.nowMs = 3000;
    EXPECT_FALSE (checkHostFit (s, in).checked) << "nothing in the first 2500 ms";
    in.nowMs = 3500;
    auto r = checkHostFit (s, in);
    EXPECT_TRUE (r.checked);
    EXPECT_FALSE (r.shrink);
    EXPECT_EQ (s.fitStrikes, 1);
    // Only 300 ms after the check at 3500, so this call is skipped and does not add a strike.
    in.nowMs = 3800;
    EXPECT_FALSE (checkHostFit (s, in).checked) << "at most every 500 ms";
    in.nowMs = 4000;
    r = checkHostFit (s, in);
    ASSERT_TRUE (r.shrink) << "the second check, about a second after the mismatch began";
    EXPECT_EQ (r.width, 990);
    EXPECT_EQ (r.height, 690);
    EXPECT_TRUE (r.newLimits);
    EXPECT_EQ (r.minW, 990);
    EXPECT_EQ (r.minH, 400);
    EXPECT_EQ (r.maxW, 3000);
    EXPECT_EQ (s.hostFitNote, "fit 1000x700 -> view 990x690; ");
    EXPECT_EQ (s.fitStrikes, 0);

    // A 2-pixel difference never shrinks; a held button resets the strikes.
    InstrumentTrackingState t;
    in.parentArea = { 0, 0, 998, 698 };
    // Nine checks, 500 ms apart, each see a difference of 2 pixels. Two real strikes would be
    // enough to shrink, so none of these may count.
    for (juce::uint32 now = 3500; now < 8000; now += 500)
    {
        in.nowMs = now;
        EXPECT_FALSE (checkHostFit (t, in).shrink);
    }
    in.parentArea = { 0, 0, 900, 600 };
    in.nowMs = 8500;
    checkHostFit (t, in);
    in.mouseDown = true;
    in.nowMs = 9000;
    checkHostFit (t, in);
    EXPECT_EQ (t.fitStrikes, 0);
    in.mouseDown = false;
    // Strike one came at 8500 and the held button at 9000 wiped it, so this is strike one again
    // and not the second.
    in.nowMs = 9500;
    EXPECT_FALSE (checkHostFit (t, in).shrink);

    // The host window's free area decides when it is smaller than the parent.
    InstrumentTrackingState u;
    // The parent is now larger than the 1000x700 editor and cannot cause a shrink itself. The free
    // area is 800 wide and 2000 high, so the width drops to 800 and the height stays at 700.
    in.parentArea = { 0, 0, 2000, 2000 };
    in.hostFreeArea = [] { return juce::Rectangle<int> (0, 0, 800, 2000); };
    in.nowMs = 10000;
    checkHostFit (u, in);
    in.nowMs = 10500;
    r = checkHostFit (u, in);
    EXPECT_TRUE (r.shrink);
    EXPECT_EQ (r.width, 800);
    EXPECT_EQ (r.height, 700);

    // Takes the offset from the window size and divides by the scale: (1000 - 100) / 2 = 450 and
    // (800 - 50) / 2 = 375. With an offset of 902 the width is 98 / 2 = 49, which is refused, and
    // a scale of 0 gives no size at all.
    EXPECT_EQ (hostFreeSize (1000, 800, 100, 50, 2.0), (juce::Point<int> (450, 375)));
    EXPECT_FALSE (hostFreeSize (1000, 800, 902, 0, 2.0).has_value()) << "49 pixels wide";
    EXPECT_FALSE (hostFreeSize (1000, 800, 0, 0, 0.0).has_value());
}

// A VST3 editor whose ticks run by hand on a stepped clock with no mouse button down.
class PluginEditorTest : public EditorTest
{
protected:
    // Stops the editor's own ticks before handing it the stepped clock, so time moves by
    // clock.advance and work happens in runTick. The editor keeps a pointer to the fixture's
    // clock.
    TonquillAudioProcessorEditor& openSteppedEditor()
    {
        makeProcessor (juce::AudioProcessor::wrapperType_VST3);
        auto& e = openEditor();
        e.stopTicking();
        clock.buttonDown = false;
        e.clock = &clock;
        return e;
    }

    SteppedRollClock clock;
};

TEST_F (PluginEditorTest, PluginEditorShrinksIntoASmallerParentOnTheSecondCheck)
{
    auto& e = openSteppedEditor();
    // The editor was opened before it got the stepped clock, so its opening time is set again
    // here; otherwise the elapsed time would mix two clocks.
    e.openTimeMs = clock.millisecondCounter();
    e.setSize (1000, 700);
    juce::Component host;
    host.setSize (980, 690);
    host.addAndMakeVisible (e);

    // 2600 ms is past the quiet time, so this tick gives the first strike and leaves the size
    // alone. The tick 500 ms later gives the second and shrinks to the parent's 980x690.
    clock.advance (2600.0);
    e.runTick();
    EXPECT_EQ (e.getWidth(), 1000);
    clock.advance (500.0);
    e.runTick();
    EXPECT_EQ (e.getWidth(), 980);
    EXPECT_EQ (e.getHeight(), 690);
    EXPECT_EQ (e.tracking.hostFitNote, "fit 1000x700 -> view 980x690; ");
    // The parent is a local while the editor belongs to the fixture and lives longer, so they are
    // separated first.
    host.removeChildComponent (&e);
}

// The window of a host that takes a view's size when it is first shown as the window's smallest
// size and lowers it only when a view that says it cannot be resized asks for a size (Ardour's
// VST3 windows): a view's own resize asks the window, which grows but never goes below it; the
// window manager's resize gives the view the window's new size, never below it either.
class OpeningSizeFloorHost : public juce::Component
{
public:
    explicit OpeningSizeFloorHost (juce::AudioProcessorEditor& v) : view (v)
    {
        setSize (view.getWidth(), view.getHeight());
        addAndMakeVisible (view);
        addToDesktop (0);
        setVisible (true);
        // Taken after the window is shown, as the opening size is what becomes the floor. shown is
        // set last so that childBoundsChanged ignores the steps of the setup.
        floor = { view.getWidth(), view.getHeight() };
        shown = true;
    }
    ~OpeningSizeFloorHost() override { removeChildComponent (&view); }

    // JUCE calls this when the view moves or changes size. A view that is not resizable sets a new
    // floor, while a resizable one resizes the window, held at the floor. With a floor of
    // 1400x850, a request for 800x560 leaves the window at 1400x850.
    void childBoundsChanged (juce::Component*) override
    {
        if (! shown || following)
            return;
        if (! view.isResizable())
            floor = { view.getWidth(), view.getHeight() };
        else
            setSize (std::max (floor.x, view.getWidth()), std::max (floor.y, view.getHeight()));
    }

    void resizeByWindowManager (int w, int h)
    {
        setSize (std::max (floor.x, w), std::max (floor.y, h));
        // While the window sizes the view, childBoundsChanged must not answer, or it would treat
        // the window's own change as a request from the view.
        const juce::ScopedValueSetter<bool> inside (following, true);
        view.setSize (getWidth(), getHeight());
    }

    juce::AudioProcessorEditor& view;
    juce::Point<int> floor;
    bool shown = false, following = false;
};

TEST_F (PluginEditorTest, PluginEditorShrinksInAHostThatKeepsItsOpeningSizeAsTheFloor)
{
    TQ_SKIP_WITHOUT_DISPLAY();
    test::ForgivingXErrors forgiving;
    auto& e = openSteppedEditor();
    e.hostKeepsOpeningSize = [] { return true; };
    e.setSize (1400, 850);
    // Built after the editor got its size, so the floor starts at 1400x850.
    OpeningSizeFloorHost host (e);
    ASSERT_NE (e.getPeer(), nullptr);

    clock.advance (100.0);
    e.runTick();
    EXPECT_EQ (e.getBounds(), juce::Rectangle<int> (0, 0, 1400, 850)) << "the editor keeps its size";
    EXPECT_EQ (host.getWidth(), 1400);
    EXPECT_TRUE (e.isResizable());
    const auto* limits = e.getConstrainer();
    ASSERT_NE (limits, nullptr);
    // This host moves its floor just when the view is not resizable. A floor at the minimum
    // therefore means that during the tick the editor was briefly fixed at its smallest size, then
    // made resizable and set back to 1400x850.
    EXPECT_EQ (host.floor.x, limits->getMinimumWidth()) << "the window's floor is the editor's smallest size";
    EXPECT_EQ (host.floor.y, limits->getMinimumHeight());

    // Both this size and the 800x560 below lie under the opening size, so they are reached only
    // because the floor was lowered.
    host.resizeByWindowManager (900, 600);
    EXPECT_EQ (e.getWidth(), 900);
    EXPECT_EQ (e.getHeight(), 600);
    // Its own corner: the editor asks for a smaller size and the window follows.
    e.setSize (800, 560);
    EXPECT_EQ (host.getWidth(), 800);
    EXPECT_EQ (host.getHeight(), 560);

    // Once per editor: a later tick leaves the floor alone.
    host.floor = { 700, 500 };
    clock.advance (600.0);
    e.runTick();
    EXPECT_EQ (host.floor.x, 700);
    EXPECT_EQ (host.floor.y, 500);
}

class FakeHostedView : public HostedView
{
public:
    juce::Component& getComponent() override { return component; }
    bool hasHostedEditor() const override { return editor != nullptr; }
    // Takes ownership of the component and counts the call, so a test can tell a single install
    // from a repeated one.
    void setHostedEditor (std::unique_ptr<juce::Component> c, const juce::String& n) override
    {
        editor = std::move (c);
        name = n;
        ++installs;
    }
    void clearHostedEditor() override { editor.reset(); }
    // Counts requests, whether or not a float window is open, and leaves the detached flag alone.
    void destroyFloatWindow() override { ++floatDestroyed; }
    bool hasFloatWindow() const override { return detached; }
    void setDetached (bool d) override { detached = d; }
    void setLoadingState (bool, const juce::String&) override {}
    void setBrowserControlsVisible (bool) override {}
    void confirmDeepScan() override {}

    juce::Component component;
    std::unique_ptr<juce::Component> editor;
    juce::String name;
    int installs = 0, floatDestroyed = 0;
    bool detached = false;
};

// Remembers the last tab asked for as a word, which the tests compare with the instrument they
// chose.
class FakeShell : public BuiltInInstrumentShell
{
public:
    juce::Component& getComponent() override { return component; }
    void showSynthTab() override { shown = "synth"; }
    void showSamplerTab() override { shown = "sampler"; }
    void showSoundFontTab() override { shown = "soundfont"; }
    juce::Component component;
    juce::String shown;
};

class FakeStrip : public ParamMappingStripView
{
public:
    juce::Component& getComponent() override { return component; }
    void refreshParamNames() override { ++refreshes; }
    void setSynthInfo (const juce::String& n, const juce::String& t, int r) override
    {
        name = n;
        text = t;
        rating = r;
    }
    juce::Component component;
    int refreshes = 0;
    juce::String name, text;
    // Starts at -1 because 0 is a value the editor really sends, so a 0 proves setSynthInfo was
    // called.
    int rating = -1;
};

TEST_F (EditorTest, SelectBuiltInInstrumentSwitchesPanelsAndMode)
{
    struct Case
    {
        int kind;
        bool unload;
        BuiltInInstrumentType mode;
        const char* shellTab;
        const char* stripName;
    };
    // Kinds 0 to 2 map to the three instruments, and 7 shows that an unknown number falls back to
    // the synth. The unload flag varies with the rows to cover both paths.
    const Case cases[] = {
        { 0, false, BuiltInInstrumentType::synth, "synth", "Tonquill Synth" },
        { 1, true, BuiltInInstrumentType::sampler, "sampler", "Tonquill Sampler" },
        { 2, false, BuiltInInstrumentType::soundFont, "soundfont", "Tonquill SF Loader" },
        { 7, true, BuiltInInstrumentType::synth, "synth", "Tonquill Synth" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.kind);
        makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
        auto& e = openEditor();
        e.stopTicking();
        FakeHostedView view;
        FakeShell shell;
        FakeStrip strip;
        e.hostedView = &view;
        e.builtInShell = &shell;
        e.mappingStrip = &strip;
        // With unload set, the shell has to take over exactly this rectangle. The view and the
        // strip start visible, so finding them hidden later is a real change.
        view.component.setBounds (10, 60, 800, 500);
        view.component.setVisible (true);
        strip.component.setVisible (true);

        e.selectBuiltInInstrument (c.kind, c.unload);
        EXPECT_EQ (processor->getBuiltInKind(), c.mode);
        EXPECT_EQ (shell.shown, c.shellTab);
        EXPECT_EQ (strip.refreshes, 1);
        EXPECT_EQ (strip.name, c.stripName);
        EXPECT_EQ (strip.text, "Fully MPE compatible out of the box");
        EXPECT_EQ (strip.rating, 0);
        EXPECT_EQ (view.floatDestroyed, c.unload ? 1 : 0);
        EXPECT_EQ (view.component.isVisible(), ! c.unload);
        EXPECT_EQ (strip.component.isVisible(), ! c.unload);
        if (c.unload)
        {
            EXPECT_EQ (shell.component.getBounds(), juce::Rectangle<int> (10, 60, 800, 500));
            EXPECT_EQ (e.synthTabButton.label, "Piano Roll");
        }
        // The fakes are locals of this loop pass. Clearing the pointers before the editor is
        // destroyed keeps its shutdown from reaching them.
        e.hostedView = nullptr;
        e.builtInShell = nullptr;
        e.mappingStrip = nullptr;
        editor.reset();
    }
}

using test::pumpUntil;

TEST_F (EditorTest, TabLabelAndHostedEditorFollowTheTestSynth)
{
    const juce::String synthPath = TQ_VST3_TQ_TEST_SYNTH_VST3_BUNDLE;
    ToolRegistry registry;
    AppSettings settings (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("tq-editor-track.json"),
                          registry);
    settings.customScanPaths = { juce::File (synthPath).getParentDirectory().getFullPathName() };

    makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
    auto& host = processor->synthHost;
    host.setSettings (&settings);
    auto& e = openEditor();
    e.stopTicking();
    FakeHostedView view;
    FakeStrip strip;
    e.hostedView = &view;
    e.mappingStrip = &strip;

    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);  // the posted opening size
    e.runTick();
    e.runTick();
    EXPECT_EQ (e.synthTabButton.label, "Synth");
    const auto sizeBefore = e.getBounds();

    const bool savedDetached = AppSettings::getInstance().synthOpensDetached;
    // Must stay off through the load and the tick after it, because that tick installs the
    // plug-in's editor and is expected to dock it.
    AppSettings::getInstance().synthOpensDetached = false;
    bool done = false, ok = false;
    host.loadPluginFromFile (synthPath, [&] (bool success, const juce::String&) { done = true; ok = success; });
    // The load reports back through a callback, so messages are pumped until it arrives or the
    // limit runs out.
    ASSERT_TRUE (pumpUntil ([&] { return done; }, 20000));
    ASSERT_TRUE (ok);
    e.runTick();
    AppSettings::getInstance().synthOpensDetached = savedDetached;
    EXPECT_EQ (e.synthTabButton.label, "Tonquill Test Synth");
    EXPECT_EQ (view.floatDestroyed, 1) << "a new instrument replaces the hosted editor";
    ASSERT_EQ (view.installs, 1) << "the test synth's editor is installed";
    EXPECT_EQ (view.name, "Tonquill Test Synth");
    EXPECT_EQ (view.editor->getWidth(), 420);
    // The synth's editor is 420 wide, and 420 + 22 = 442 is below the minimum of 900, so 900 is
    // the bound unless the window was already wider.
    EXPECT_GE (e.getWidth(), std::max (sizeBefore.getWidth(), 900)) << "docked: the window grows to hold the editor";
    EXPECT_GE (e.getHeight(), std::max (sizeBefore.getHeight(), 260 + 129));
    EXPECT_EQ (strip.refreshes, 1);
    // Nothing changed since the last tick, so the counts must stand still; otherwise the hosted
    // editor would be rebuilt on each tick.
    e.runTick();
    EXPECT_EQ (view.floatDestroyed, 1) << "the same instrument is handled once";
    EXPECT_EQ (strip.refreshes, 1);

    // Space lock: with a hosted instrument and the focus inside, the key's down edge hands
    // Space to the roll once.
    auto& global = AppSettings::getInstance();
    const bool savedLock = global.synthSpaceLock;
    global.synthSpaceLock = true;
    bool down = false, focusInside = true;
    e.tickHooks.spaceKeyDown = [&] { return down; };
    e.tickHooks.focusInsideEditor = [&] { return focusInside; };
    const auto crumbs = [] { return getPluginBreadcrumbFile().loadFileAsString(); };
    const juce::String phrase ("space lock: poll fired");
    // Counts the phrase by removing it and dividing the lost length by its own. The phrase has 22
    // characters, so a text that gets 44 shorter held it twice.
    const auto countLines = [&] { return (crumbs().length() - crumbs().replace (phrase, "").length()) / phrase.length(); };
    // The file may already hold such lines from earlier, so the test compares differences and not
    // totals.
    const int before = countLines();
    down = true;
    // The key stays down over two ticks, but only the first sees it change from up to down.
    e.runTick();
    e.runTick();
    const int afterPress = countLines();
    EXPECT_EQ (afterPress - before, 1) << "once per press";
    EXPECT_TRUE (crumbs().contains ("space lock: poll fired - focus inside the hosted synth, handing Space to the roll (mode: PLUGIN)"));
    down = false;
    // A tick with the key up is needed so that the next press is a new edge. The focus is then the
    // one reason why no line is added.
    e.runTick();
    focusInside = false;
    down = true;
    e.runTick();
    EXPECT_EQ (countLines(), afterPress) << "focus outside: nothing";
    global.synthSpaceLock = savedLock;

    view.editor.reset();  // the plug-in's editor goes before the plug-in
    host.unloadPlugin();
    // The tick notices that the plug-in is gone, puts the tab label back and asks a second time
    // for the float window to be destroyed.
    e.runTick();
    EXPECT_EQ (e.synthTabButton.label, "Synth");
    EXPECT_FALSE (view.hasHostedEditor());
    EXPECT_EQ (view.floatDestroyed, 2);

    e.hostedView = nullptr;
    e.mappingStrip = nullptr;
    editor.reset();
    // The host still holds a pointer to the local settings, so it is cleared before they go out of
    // scope.
    host.setSettings (nullptr);
}

} // namespace
} // namespace tq
