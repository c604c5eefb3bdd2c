// The synth view with the real test synth under X: loading from the synth menu and from a
// browser click, the editor docked as a child and on its own native window, detached into the
// floating window and back (with the X parent checked each time), the window following the
// plug-in's own resize, a failed load that docks the previous synth again, unloading; a load
// through the VST3 chooser's handler with its one completion, the display-mode reopen and the
// synth tab's unload; and the view's chrome, placeholder and loading screen driven by
// synthetic mouse events.

#include "editor/core/EditorFixture.h"
#include "HostedViewTestSupport.h"

#include "app/NativeWindowStacking.h"
#include "app/ToolRegistry.h"
#include "editor/hosted/HostedPluginEditor.h"
#include "hosting/PluginBreadcrumbs.h"
#include "hosting/PluginScanner.h"
#include "platform/NativeWindows.h"
#include "support/DisplayRequirement.h"
#include "support/ForgivingXErrors.h"

#include <gtest/gtest.h>

#include <thread>

#ifndef TQ_VST3_TQ_TEST_SYNTH_VST3_BUNDLE
#error "the test synth's bundle path is missing"
#endif

namespace tq
{
namespace
{

using test::pumpUntil;

platform::NativeWindowHandle handleOf (juce::Component& c)
{
    auto* peer = c.getPeer();
    return peer != nullptr ? reinterpret_cast<platform::NativeWindowHandle> (peer->getNativeHandle()) : 0;
}

using SettingsGuard = test::HostedSettingsGuard;

struct HostedSynthViewTest : test::EditorTest
{
    test::ForgivingXErrors forgiving;
    const juce::String synthPath = TQ_VST3_TQ_TEST_SYNTH_VST3_BUNDLE;
    ToolRegistry registry;
    std::unique_ptr<AppSettings> loadRules;
    SettingsGuard guard;
    juce::StringArray warnings;

    void SetUp() override
    {
        EditorTest::SetUp();
        TQ_SKIP_WITHOUT_DISPLAY();
        loadRules = std::make_unique<AppSettings> (
            juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("tq-hosted-view.json"), registry);
        loadRules->customScanPaths = { juce::File (synthPath).getParentDirectory().getFullPathName() };
        auto& s = AppSettings::getInstance();
        s.pluginHostingMode = 1;
        s.synthOpensDetached = false;
        s.detachedSynthOnTop = false;
        makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
        processor->synthHost.setSettings (loadRules.get());
        // No output-mode question over these windows: its focus change makes the plug-in window
        // post resize calls that the framework runs after the window is gone.
        processor->outputModeChosen.store (true);
        auto& e = openEditor();
        e.stopTicking();
        e.showWarningBox = [this] (const juce::String& title, const juce::String& text) { warnings.add (title + ": " + text); };
        e.setSize (1200, 800);
        e.addToDesktop (juce::ComponentPeer::windowIsResizable);
        e.setVisible (true);
        pumpUntil ([] { return false; }, 60);
    }

    void TearDown() override
    {
        if (editor != nullptr)
        {
            editor->hostedPluginEditor->destroyFloatWindow();
            editor->hostedPluginEditor->clearHostedEditor();
        }
        if (processor != nullptr)
            processor->synthHost.unloadPlugin();
        // While the plug-in's X errors are still forgiven.
        test::pumpHostedTeardown();
        EditorTest::TearDown();
        loadRules.reset();
    }

    HostedPluginEditor& view() { return *editor->hostedPluginEditor; }

    void addCatalogueEntry()
    {
        PluginScanner::PluginEntry entry;
        entry.name = "Tonquill Test Synth";
        entry.file = juce::File (synthPath);
        entry.tier = 1;
        processor->getPluginScanner().addEntries ({ entry });
    }

    int findParameter (const juce::String& name)
    {
        auto& host = processor->synthHost;
        for (int i = 0; i < host.getNumParameters(); ++i)
            if (host.getParameterName (i) == name)
                return i;
        return -1;
    }
};

TEST_F (HostedSynthViewTest, LoadsFromTheMenuDocksDetachesRedocksAndUnloads)
{
    auto& e = *editor;
    addCatalogueEntry();
    const auto menu = e.buildSynthMenu();
    int detectedId = 0;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().text == "Tonquill Test Synth")
            detectedId = it.getItem().itemID;
    ASSERT_EQ (detectedId, 100);

    const auto crumbs = getPluginBreadcrumbFile();
    const auto before = crumbs.loadFileAsString().length();
    e.onSynthMenuResult (detectedId);
    EXPECT_TRUE (view().loading);
    EXPECT_EQ (view().loadingText(), "Loading Tonquill Test Synth...");
    EXPECT_EQ (view().shows(), HostedPluginEditor::Shows::loading);
    EXPECT_EQ (e.getActiveTab(), TonquillAudioProcessorEditor::Tab::Synth);
    EXPECT_TRUE (view().isVisible());

    ASSERT_TRUE (pumpUntil ([&] { return view().hasHostedEditor(); }, 30000)) << warnings.joinIntoString ("\n");
    EXPECT_FALSE (view().loading);
    const auto written = crumbs.loadFileAsString().substring (before);
    for (const auto* line : { "[8b] callAsync callback entered (success=true)", "[9] createHostedEditor()...",
                              "[10] createHostedEditor() returned OK (420x260)", "[12] setEditor() complete" })
        EXPECT_TRUE (written.contains (line)) << line;
    EXPECT_EQ (e.pendingToastTitle, "Tonquill Test Synth is not MPE-compatible") << "column 1 while the output is MPE";

    // Docked as a child, centred in the view.
    auto* hosted = view().getHostedEditor();
    juce::Component::SafePointer<juce::Component> firstEditor (hosted);
    EXPECT_EQ (view().shows(), HostedPluginEditor::Shows::dockedChild);
    EXPECT_EQ (hosted->getParentComponent(), &view());
    EXPECT_FALSE (hosted->isOnDesktop());
    EXPECT_EQ (hosted->getPosition(), view().computeEditorBounds().getPosition());
    EXPECT_GE (e.getWidth(), 420 + 22);
    // The plug-in's own X window (its embedding) lies inside the editor's window.
    pumpUntil ([&] { return getNativeWindowForComponent (*hosted) != 0; }, 2000);
    const auto embedded = getNativeWindowForComponent (*hosted);
    ASSERT_NE (embedded, 0u);
    EXPECT_EQ (platform::topLevelWindowOf (embedded), platform::topLevelWindowOf (handleOf (e)));

    // "Native Window": the editor gets a native window whose X parent is the editor's window
    // (made once the previous editor is freed).
    e.onScanPathsMenuResult (303);
    ASSERT_TRUE (test::pumpHostedTeardown());
    hosted = view().getHostedEditor();
    ASSERT_NE (hosted, nullptr);
    EXPECT_TRUE (view().inOwnWindow);
    EXPECT_TRUE (hosted->isOnDesktop());
    pumpUntil ([] { return false; }, 50);
    EXPECT_EQ (platform::parentWindowOf (handleOf (*hosted)), handleOf (e));

    // Detached in native-window mode: the editor's window hangs from the floating window.
    view().setDetached (true);
    ASSERT_NE (view().getFloatWindow(), nullptr);
    ASSERT_TRUE (test::pumpHostedTeardown());
    hosted = view().getHostedEditor();
    ASSERT_NE (hosted, nullptr);
    pumpUntil ([] { return false; }, 50);
    EXPECT_EQ (platform::parentWindowOf (handleOf (*hosted)), handleOf (*view().getFloatWindow()));
    EXPECT_TRUE (AppSettings::getInstance().synthOpensDetached);
    EXPECT_EQ (view().shows(), HostedPluginEditor::Shows::detached);

    // Embedded again, detached: a child of the floating window's content.
    view().setDetached (false);
    ASSERT_TRUE (test::pumpHostedTeardown());
    e.onScanPathsMenuResult (302);
    ASSERT_TRUE (test::pumpHostedTeardown());
    view().setDetached (true);
    ASSERT_TRUE (test::pumpHostedTeardown());
    hosted = view().getHostedEditor();
    ASSERT_NE (hosted, nullptr);
    EXPECT_EQ (hosted->getParentComponent(), view().getFloatContent());
    EXPECT_EQ (hosted->getTopLevelComponent(), view().getFloatWindow());
    EXPECT_EQ (view().getFloatWindow()->getWidth(), 422);
    pumpUntil ([&] { return getNativeWindowForComponent (*hosted) != 0; }, 2000);
    EXPECT_EQ (platform::topLevelWindowOf (getNativeWindowForComponent (*hosted)),
               platform::topLevelWindowOf (handleOf (*view().getFloatWindow())))
        << "the plug-in's X window moved into the floating window";
    EXPECT_EQ (view().getFloatWindow()->getHeight(), 300 + scaledFloatTitleHeight() + 32) << "260 is raised to 300";

    // The plug-in resizes itself: the window follows by the same amount.
    const int sizeParam = findParameter ("Editor Size");
    ASSERT_GE (sizeParam, 0);
    const auto windowBefore = view().getFloatWindow()->getBounds();
    processor->synthHost.setParameterValue (sizeParam, 0.5f);
    ASSERT_TRUE (pumpUntil ([&] { return view().getHostedEditor()->getWidth() == 620; }, 3000));
    pumpUntil ([] { return false; }, 50);
    EXPECT_EQ (view().getFloatWindow()->getWidth(), 620) << "the window hugs the grown editor";
    EXPECT_EQ (view().getFloatWindow()->getHeight(), 360 + scaledFloatTitleHeight());
    EXPECT_EQ (view().getFloatWindow()->getPosition(), windowBefore.getPosition());
    processor->synthHost.setParameterValue (sizeParam, 0.0f);
    // The framework's embedding posts a call for each size change of the plug-in's window that
    // must run before that window goes: let the resize settle first.
    ASSERT_TRUE (pumpUntil ([&] { return view().getHostedEditor()->getWidth() == 420; }, 3000));
    pumpUntil ([] { return false; }, 200);

    // Back: docked as a child again; the floating window is gone.
    view().setDetached (false);
    EXPECT_EQ (view().getFloatWindow(), nullptr);
    EXPECT_FALSE (AppSettings::getInstance().synthOpensDetached);
    ASSERT_TRUE (test::pumpHostedTeardown());
    hosted = view().getHostedEditor();
    ASSERT_NE (hosted, nullptr);
    EXPECT_EQ (hosted->getParentComponent(), &view());
    EXPECT_EQ (firstEditor.getComponent(), nullptr) << "every move made a fresh editor; the old ones are gone";

    // Unload from the menu: back to the browser, and no editor outlives its instance.
    juce::Component::SafePointer<juce::Component> lastEditor (hosted);
    e.onSynthMenuResult (2);
    EXPECT_FALSE (view().hasHostedEditor());
    ASSERT_TRUE (test::pumpHostedTeardown());
    EXPECT_EQ (lastEditor.getComponent(), nullptr);
    EXPECT_EQ (view().shows(), HostedPluginEditor::Shows::browser);
    EXPECT_EQ (e.synthTabButton.label, "Synth");
    EXPECT_FALSE (processor->synthHost.isPluginLoaded());
}

TEST_F (HostedSynthViewTest, BrowserClickLoadsAndAFailedLoadDocksThePreviousSynthAgain)
{
    auto& e = *editor;
    ASSERT_TRUE (view().onPluginChosen);
    const auto crumbsBefore = getPluginBreadcrumbFile().loadFileAsString().length();
    view().onPluginChosen (juce::File (synthPath));
    EXPECT_EQ (view().loadingName, "Tonquill Test Synth");
    ASSERT_TRUE (pumpUntil ([&] { return view().hasHostedEditor(); }, 30000)) << warnings.joinIntoString ("\n");
    EXPECT_EQ (e.synthTabButton.label, "Piano Roll");
    EXPECT_FALSE (getPluginBreadcrumbFile().loadFileAsString().substring (crumbsBefore).contains ("[8b]"))
        << "only a detected synth writes the [8b] line";

    // The chooser's result: a missing file fails; the loaded synth's editor comes back.
    e.onVst3FileChosen (juce::File ("/nonexistent/Missing Synth.vst3"));
    EXPECT_EQ (view().loadingName, "Missing Synth");
    EXPECT_FALSE (view().hasHostedEditor()) << "the editor is cleared when the load starts";
    ASSERT_TRUE (pumpUntil ([&] { return ! warnings.isEmpty(); }, 30000));
    EXPECT_TRUE (warnings[0].startsWith ("Failed to load plugin: ")) << warnings[0];
    EXPECT_TRUE (processor->synthHost.isPluginLoaded());
    EXPECT_TRUE (view().hasHostedEditor()) << "the previous synth is docked again";
    EXPECT_EQ (view().caption, "Tonquill Test Synth");

    e.onVst3FileChosen (juce::File());
    EXPECT_FALSE (view().loading) << "a cancelled chooser does nothing";
}

// ---- the view alone, with a stand-in editor -------------------------------------------------------

struct ViewAlone : ::testing::Test
{
    SettingsGuard guard;
    HostedPluginEditor view;
    void SetUp() override
    {
        AppSettings::getInstance().pluginHostingMode = 1;
        view.setBounds (0, 0, 1000, 800);
        view.modalActive = [] { return false; };
    }
    static juce::MouseEvent eventAt (juce::Component& c, juce::Point<float> p) { return test::mouseAt (c, p); }
    void click (juce::Point<float> p) { test::pressAndRelease (view, p); }
    std::unique_ptr<juce::Component> standIn (int w, int h)
    {
        auto c = std::make_unique<juce::Component>();
        c->setSize (w, h);
        return c;
    }
};

TEST_F (ViewAlone, ChromeButtonsCallTheirCallbacks)
{
    int closes = 0, badges = 0, checks = 0, spaces = 0, resets = 0;
    view.onCloseEditor = [&] { ++closes; };
    view.onRatingBadge = [&] { ++badges; };
    view.onCheckMpe = [&] { ++checks; };
    view.onSpaceLockToggled = [&] { ++spaces; };
    view.onResetSize = [&] { ++resets; };
    view.setHostedEditor (standIn (700, 400), "");
    EXPECT_EQ (view.shows(), HostedPluginEditor::Shows::dockedChild);
    view.layoutChromeNow();
    const auto c = view.chrome;
    ASSERT_FALSE (c.resetSize.isEmpty());
    const bool lock = AppSettings::getInstance().synthSpaceLock;
    click (c.close.getCentre());
    click (c.badge.getCentre());
    click (c.checkMpe.getCentre());
    click (c.space.getCentre());
    click (c.space.getCentre());
    click (c.resetSize.getCentre());
    EXPECT_EQ (closes, 1);
    EXPECT_EQ (badges, 1);
    EXPECT_EQ (checks, 1);
    EXPECT_EQ (spaces, 2);
    EXPECT_EQ (AppSettings::getInstance().synthSpaceLock, lock) << "two clicks return the lock";
    EXPECT_EQ (resets, 1);

    // A drag on the title bar moves the editor and the offset survives a panel resize.
    const juce::Point<float> start (c.frame.getX() + 6.0f, c.titleBar.getCentreY());
    const auto before = view.getHostedEditor()->getPosition();
    view.mouseDown (eventAt (view, start));
    view.mouseDrag (eventAt (view, start.translated (-30.0f, 20.0f)));
    view.mouseUp (eventAt (view, start.translated (-30.0f, 20.0f)));
    EXPECT_EQ (view.getHostedEditor()->getPosition(), before + juce::Point<int> (-30, 20));
    view.setSize (990, 790);
    EXPECT_EQ (view.getHostedEditor()->getPosition(), before + juce::Point<int> (-30, 20));
}

TEST_F (ViewAlone, PaintedStatesAndTexts)
{
    juce::Image image (juce::Image::ARGB, 1000, 800, true);
    {
        juce::Graphics g (image);
        view.setLoadingState (true, "");
        EXPECT_EQ (view.loadingText(), "Loading plugin...");
        view.paintEntireComponent (g, false);
    }
    // The loading screen's centre dot is green.
    EXPECT_EQ (image.getPixelAt (500, 336).getGreen() > 150, true);
    view.setLoadingState (false, "");
    EXPECT_EQ (view.placeholderText(), "Synth is in a separate window");

    view.mpeRating = 5;
    view.setHostedEditor (standIn (500, 300), "");
    view.layoutChromeNow();
    {
        juce::Graphics g (image);
        view.paintEntireComponent (g, false);
    }
    const auto badge = view.chrome.badge.getCentre().toInt().translated (-6, 0);
    const auto px = image.getPixelAt (badge.x, badge.y);
    EXPECT_GT (px.getBlue(), px.getRed()) << "a rating of 5 draws the slate badge";
    EXPECT_EQ (view.getHostedEditor()->getBounds(), juce::Rectangle<int> (250, 263, 500, 300));
}

TEST_F (HostedSynthViewTest, AChooserLoadEndsInOneCompletionOnTheMessageThreadFromAnyThread)
{
    auto& e = *editor;
    int attached = 0;
    bool attachedOffMessageThread = false;
    e.onShowMpeAdvice = [&]
    {
        ++attached;
        attachedOffMessageThread |= ! juce::MessageManager::existsAndIsCurrentThread();
    };
    e.onVst3FileChosen (juce::File (synthPath));
    EXPECT_TRUE (e.hostedPluginEditor->loading);
    ASSERT_TRUE (test::pumpUntil ([&] { return attached > 0; }, 30000)) << warnings.joinIntoString ("\n");
    test::pumpUntil ([] { return false; }, 200);
    EXPECT_EQ (attached, 1);
    EXPECT_FALSE (attachedOffMessageThread);
    EXPECT_TRUE (warnings.isEmpty()) << warnings.joinIntoString ("\n");
    EXPECT_TRUE (processor->synthHost.isPluginLoaded());
    EXPECT_FALSE (e.hostedPluginEditor->loading);
    EXPECT_TRUE (e.hostedPluginEditor->hasHostedEditor());

    // A loader calling back from its own thread: still one message, handled on this thread.
    auto done = e.makeSynthLoadCompletion (TonquillAudioProcessorEditor::SynthLoadSource::chooser);
    std::thread loader ([&] { done (true, {}); });
    loader.join();
    EXPECT_EQ (attached, 1) << "nothing happens on the loader thread";
    ASSERT_TRUE (test::pumpUntil ([&] { return attached == 2; }, 5000));
    test::pumpUntil ([] { return false; }, 300);
    EXPECT_EQ (attached, 2);
    EXPECT_FALSE (attachedOffMessageThread);

    // The display mode reopens the loaded synth's editor.
    int reopened = 0;
    e.reopenHostedEditor = [&, reopen = e.reopenHostedEditor]
    {
        ++reopened;
        reopen();
    };
    // Each new plug-in window settles before the next one replaces it (the framework's embedding
    // posts its configure handling with a plain pointer).
    e.onScanPathsMenuResult (303);
    pumpUntil ([] { return false; }, 300);
    e.onScanPathsMenuResult (302);
    pumpUntil ([] { return false; }, 300);
    EXPECT_EQ (AppSettings::getInstance().pluginHostingMode, 1);
    EXPECT_EQ (reopened, 2);
    EXPECT_TRUE (e.hostedPluginEditor->hasHostedEditor()) << "the same synth's editor again";

    // Unloaded from the synth tab's menu.
    e.onUnloadSynthMenuResult (1);
    EXPECT_FALSE (processor->synthHost.isPluginLoaded());
    EXPECT_FALSE (e.hostedPluginEditor->hasHostedEditor());
    EXPECT_EQ (e.getActiveTab(), TonquillAudioProcessorEditor::Tab::PianoRoll);
    EXPECT_EQ (e.synthTabButton.label, "Synth");
}

} // namespace
} // namespace tq
