// Hosted editors of the built test plug-ins whose embedded window has just reported a size
// change: the framework's embedding has posted a call that uses it, and every owner closes the
// editor before that call runs. The editor must outlive the call, and its plug-in the editor.
// Under the address sanitizer a freed editor is a heap-use-after-free in that call.

#include "HostedViewTestSupport.h"
#include "app/ToolRegistry.h"
#include "editor/fx/FxPluginLoader.h"
#include "editor/fx/FxSlotEditors.h"
#include "editor/hosted/HostedPluginEditor.h"
#include "hosting/HostedTeardown.h"
#include "hosting/SynthHost.h"
#include "support/DisplayRequirement.h"
#include "support/ForgivingXErrors.h"

#include <gtest/gtest.h>

#include "support/EmbeddedPluginWindow.h"

#ifndef TQ_VST3_TQ_TEST_EFFECT_VST3_BUNDLE
#error "the build passes the test effect's bundle path"
#endif
#ifndef TQ_VST3_TQ_TEST_SYNTH_VST3_BUNDLE
#error "the build passes the test synth's bundle path"
#endif

namespace tq
{
namespace
{

using test::pumpUntil;

// Gives each test a visible 1200x800 window as dock host, plus an effect chain, a generator slot
// and the editors and loader built on them. Tests open an editor, put the embedding's call in the
// message queue, close the editor while that call still waits, and only then run the loop.
struct HostedTeardownTest : ::testing::Test
{
    void SetUp() override
    {
        // A skip here leaves the editors and loader null; TearDown still runs and copes, since
        // resetting an empty pointer does nothing.
        TQ_SKIP_WITHOUT_DISPLAY();
        // The guard member read the old values when the fixture was constructed, so both writes
        // are undone when it is destroyed.
        AppSettings::getInstance().uiScale = 100;
        AppSettings::getInstance().pluginHostingMode = 1;
        formats.addFormat (new juce::VST3PluginFormat());
        window.setSize (1200, 800);
        window.addToDesktop (0);
        window.setVisible (true);
        editors = std::make_unique<FxSlotEditors> (chain, generator);
        editors->dockHost = &window;
        editors->installReleaseCallbacks();
        loader = std::make_unique<FxPluginLoader> (chain, generator, formats, *editors);
    }

    // The loader was built on the editors, so it goes first. The pump then frees editors still
    // queued for teardown while the chain, the generator and the X error forgiveness exist.
    void TearDown() override
    {
        loader.reset();
        editors.reset();
        test::pumpHostedTeardown();
    }

    // Returns once slot 0 has a docked frame. A failed assertion leaves only this function, so a
    // caller has to check HasFatalFailure before using the frame.
    void loadEffect()
    {
        loader->loadEffectFile (0, TQ_VST3_TQ_TEST_EFFECT_VST3_BUNDLE);
        ASSERT_TRUE (pumpUntil ([&] { return editors->getDockedFrame (0) != nullptr; }, 5000));
    }

    // The plug-in's window once the editor's embedding holds it; 0 when it never does.
    Window waitForPluginWindow (juce::Component& editor)
    {
        Window plugin = 0;
        // Finding the window is not enough: it must also be the client of an embedding, or a size
        // change would reach nobody that posts a call. A window found but never embedded within
        // the 5 seconds still gives 0.
        const bool held = pumpUntil ([&]
        {
            plugin = pluginWindows.find (editor);
            return plugin != 0 && test::EmbeddedPluginWindow::isClientOfAnEmbedding (plugin);
        }, 5000);
        return held ? plugin : 0;
    }

    // Hands the framework a size change of the plug-in's window: true once the embedding
    // posted its call.
    bool reportPluginWindowResized (juce::Component& editor)
    {
        // The wait runs the message loop, so it comes before the dispatch. Nothing is pumped
        // afterwards, which leaves the posted call pending for the caller to close the editor
        // over.
        const auto plugin = waitForPluginWindow (editor);
        return plugin != 0 && pluginWindows.dispatchConfigure (plugin);
    }

    // Members are destroyed in reverse order, so this first one outlasts all the others, including
    // the plug-in instances in the chain and generator.
    test::ForgivingXErrors forgiving;
    test::HostedSettingsGuard guard;
    test::EmbeddedPluginWindow pluginWindows;
    juce::AudioPluginFormatManager formats;
    FxChain chain;
    MidiGeneratorSlot generator;
    juce::Component window;
    std::unique_ptr<FxSlotEditors> editors;
    std::unique_ptr<FxPluginLoader> loader;
};

TEST_F (HostedTeardownTest, EveryEffectEditorOwnerFreesTheEditorAfterTheCallItsWindowPosted)
{
    using Step = std::function<void (HostedTeardownTest&)>;
    using Find = std::function<juce::Component* (HostedTeardownTest&)>;
    // One way of closing an editor: how to open it, how to find it, how to close it, and whether
    // the plug-in instance should still be in its slot afterwards.
    struct Case
    {
        const char* name;
        Step open;
        Find editor;
        bool closeIsPosted;  // a button posts the close: pressed before the window's call
        Step close;
        bool isGenerator, pluginStays;
    };
    const Step docked = [] (HostedTeardownTest& t) { t.loadEffect(); };
    const Step floating = [] (HostedTeardownTest& t)
    {
        t.loadEffect();
        t.editors->floatSlotEditor (0);
    };
    const Step generatorWindow = [] (HostedTeardownTest& t)
    {
        t.loader->loadGeneratorFile (TQ_VST3_TQ_TEST_EFFECT_VST3_BUNDLE);
        ASSERT_TRUE (pumpUntil ([&] { return t.editors->getGeneratorWindow() != nullptr; }, 5000));
    };
    // The finders dereference the owning frame or window unchecked, so they may run only after the
    // matching open step has succeeded.
    const Find dockedEditor = [] (HostedTeardownTest& t) { return t.editors->getDockedFrame (0)->getEditor(); };
    const Find floatingEditor = [] (HostedTeardownTest& t) { return t.editors->getFloatWindow (0)->getEditor(); };
    const Find generatorEditor = [] (HostedTeardownTest& t) { return t.editors->getGeneratorWindow()->getContentComponent(); };

    const Case cases[] = {
        { "the docked frame's close button", docked, dockedEditor, true,
          [] (HostedTeardownTest& t) { t.editors->getDockedFrame (0)->onClose(); }, false, true },
        { "the floating window's close button", floating, floatingEditor, false,
          [] (HostedTeardownTest& t) { t.editors->getFloatWindow (0)->closeButtonPressed(); }, false, true },
        { "the last effect removed with its editor docked", docked, dockedEditor, false,
          [] (HostedTeardownTest& t) { t.chain.clearSlot (0); }, false, false },
        { "the last effect removed while its closed editor waits", floating, floatingEditor, false,
          [] (HostedTeardownTest& t)
          {
              // Closing first hands the editor over for teardown; clearing the slot in the same
              // step then removes the plug-in while that editor is still waiting.
              t.editors->closeFloatWindow (0);
              t.chain.clearSlot (0);
          }, false, false },
        { "the generator window's close button", generatorWindow, generatorEditor, true,
          [] (HostedTeardownTest& t) { t.editors->getGeneratorWindow()->closeButtonPressed(); }, true, true },
        { "the generator released with its plug-in", generatorWindow, generatorEditor, false,
          [] (HostedTeardownTest& t) { t.generator.release(); }, true, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.open (*this);
        if (HasFatalFailure())
            return;
        // A SafePointer turns null when its component is deleted, so the test can ask later
        // whether the editor was freed without touching it.
        juce::Component::SafePointer<juce::Component> editor (c.editor (*this));
        ASSERT_NE (editor.getComponent(), nullptr);

        const auto pluginWindow = waitForPluginWindow (*editor);
        ASSERT_NE (pluginWindow, 0u);
        // Messages run in the order posted. A posted close must therefore be queued before the
        // embedding's call to run ahead of it, while a direct close takes effect at once and so
        // comes after the dispatch. Either way the editor is closed with the call outstanding.
        if (c.closeIsPosted)
            c.close (*this);
        ASSERT_TRUE (pluginWindows.dispatchConfigure (pluginWindow)) << "the embedding posted its call";
        if (! c.closeIsPosted)
            c.close (*this);

        ASSERT_TRUE (pumpUntil ([&] { return editors->getDockedFrame (0) == nullptr && editors->getFloatWindow (0) == nullptr
                                             && editors->getGeneratorWindow() == nullptr; }, 5000));
        ASSERT_TRUE (test::pumpHostedTeardown());
        // This posts a marker behind everything already queued, so once it has run the embedding's
        // call has run too.
        ASSERT_TRUE (test::runPostedMessages()) << "the embedding's call ran";
        EXPECT_EQ (editor.getComponent(), nullptr) << "freed once the call ran";
        EXPECT_EQ (editors->getDockedFrame (0), nullptr);
        EXPECT_EQ (editors->getFloatWindow (0), nullptr);
        EXPECT_EQ (editors->getGeneratorWindow(), nullptr);
        auto* plugin = c.isGenerator ? generator.instance.get() : chain.slots[0].instance.get();
        // For example, the docked frame's close button leaves the effect in slot 0, while
        // clearSlot leaves a null instance there.
        EXPECT_EQ (plugin != nullptr, c.pluginStays);
        if (plugin != nullptr)
        {
            EXPECT_EQ (plugin->getActiveEditor(), nullptr);
        }
        // The cases share one chain and generator. A docked frame left in slot 0 would satisfy the
        // next loadEffect's wait before its own effect had loaded.
        chain.clearSlot (0);
        generator.release();
    }
}

// Adds a synth host and its view, wired as owner and editor maker, with the test synth loaded and
// its editor docked before each test.
struct HostedSynthTeardownTest : HostedTeardownTest
{
    void SetUp() override
    {
        HostedTeardownTest::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be checked again
        // here.
        if (IsSkipped())
            return;
        rules = std::make_unique<AppSettings> (
            juce::File::getSpecialLocation (juce::File::tempDirectory)
                .getChildFile ("tq-hosted-teardown-" + juce::String (juce::Time::getHighResolutionTicks()) + ".json"),
            registry);
        rules->customScanPaths = { juce::File (TQ_VST3_TQ_TEST_SYNTH_VST3_BUNDLE).getParentDirectory().getFullPathName() };
        host = std::make_unique<SynthHost>();
        host->setSettings (rules.get());
        view = std::make_unique<HostedPluginEditor>();
        view->setBounds (window.getLocalBounds());
        window.addAndMakeVisible (*view);
        view->createEditor = [this]() -> std::unique_ptr<juce::Component> { return host->createPluginEditor(); };
        // The unload test never clears the view itself: this callback makes the view let go of its
        // editor before the host releases the plug-in.
        host->onBeforeRelease = [this]
        {
            view->destroyFloatWindow();
            view->clearHostedEditor();
        };

        bool done = false, ok = false;
        // Two flags keep a failed load apart from a missing answer: a failure ends the wait at
        // once and is caught by the second assertion.
        host->loadPluginFromFile (TQ_VST3_TQ_TEST_SYNTH_VST3_BUNDLE, [&] (bool success, const juce::String&) { done = true; ok = success; });
        ASSERT_TRUE (pumpUntil ([&] { return done; }, 20000));
        ASSERT_TRUE (ok);
        view->setHostedEditor (host->createPluginEditor(), host->getPluginName());
        ASSERT_TRUE (view->hasHostedEditor());
    }

    void TearDown() override
    {
        // The host is null after a skip. Otherwise it unloads while the callback can still reach
        // the view; the callback is dropped before the view it uses is destroyed.
        if (host != nullptr)
        {
            host->unloadPlugin();
            host->onBeforeRelease = nullptr;
        }
        view.reset();
        host.reset();
        HostedTeardownTest::TearDown();
    }

    ToolRegistry registry;
    std::unique_ptr<AppSettings> rules;
    std::unique_ptr<SynthHost> host;
    std::unique_ptr<HostedPluginEditor> view;
};

TEST_F (HostedSynthTeardownTest, UnloadingTheSynthFreesItsEditorAfterTheCallItsWindowPosted)
{
    juce::Component::SafePointer<juce::Component> editor (view->getHostedEditor());
    ASSERT_TRUE (reportPluginWindowResized (*editor));

    host->unloadPlugin();
    // No message has run since the unload, so this shows the view is emptied synchronously,
    // although the editor itself is freed later.
    EXPECT_FALSE (view->hasHostedEditor());
    EXPECT_FALSE (host->isPluginLoaded());
    ASSERT_TRUE (test::pumpHostedTeardown());
    ASSERT_TRUE (test::runPostedMessages()) << "the embedding's call ran";
    EXPECT_EQ (editor.getComponent(), nullptr);
}

TEST_F (HostedSynthTeardownTest, DetachingAndRedockingMakeTheNextEditorOnceThePreviousIsFreed)
{
    // The order matters: the redock pass starts from the floating window that the detach pass
    // leaves behind.
    for (const bool detach : { true, false })
    {
        SCOPED_TRACE (detach ? "detach" : "redock");
        juce::Component::SafePointer<juce::Component> previous (view->getHostedEditor());
        ASSERT_NE (previous.getComponent(), nullptr);
        ASSERT_TRUE (reportPluginWindowResized (*previous));

        view->setDetached (detach);
        // The floating window appears or goes within setDetached itself; the next editor arrives
        // only through the message loop, hence the wait below.
        EXPECT_EQ (view->hasFloatWindow(), detach);
        ASSERT_TRUE (pumpUntil ([&] { return view->hasHostedEditor(); }, 5000)) << "the plug-in made its next editor";
        ASSERT_TRUE (test::runPostedMessages()) << "the embedding's call ran";
        EXPECT_EQ (previous.getComponent(), nullptr);
        auto* next = view->getHostedEditor();
        EXPECT_EQ (host->createPluginEditor(), nullptr) << "the shown editor is the plug-in's active one";
        // The cast gives both branches a common type, as the floating content and the view are
        // different component classes.
        EXPECT_EQ (next->getParentComponent(), detach ? static_cast<juce::Component*> (view->getFloatContent()) : view.get());
    }
}

} // namespace
} // namespace tq
