// The z-order listener: its rules against a recording stand-in, and the real X stacking of a
// stand-in synth window against a stand-in editor window, on a private X server of its own,
// bare and under a window manager; the voice window of a real editor under the manager, against
// a stand-in plug-in window and against the test synth's own floating window.

#include "support/BareHostedView.h"
#include "app/AppSettings.h"
#include "app/FloatingWindowYield.h"
#include "app/ToolRegistry.h"
#include "editor/core/TonquillAudioProcessorEditor.h"
#include "processor/core/TonquillAudioProcessor.h"
#include "support/ProcessorOfType.h"
#include "ui/DialogCommon.h"
#include "voice/panel/VoiceSettingsComponent.h"
#include "editor/dialogs/DialogTestSupport.h"
#include "editor/core/SmartZOrderListener.h"
#include "editor/hosted/HostedPluginEditor.h"
#include "editor/hosted/HostedViewTestSupport.h"
#include "platform/NativeWindowOps.h"
#include "support/ForgivingXErrors.h"
#include "support/PrivateXServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <cstdlib>
#include <typeinfo>

#include "support/SettleUntil.h"
#include "support/XTestInput.h"
#include "support/XTestWindow.h"

namespace tq
{
namespace
{

struct FakeHostedView : test::BareHostedView
{
    bool detached = true, restacked = false, blocking = false;
    juce::Component* floating = nullptr;
    int raiseCalls = 0;
    bool realRaise = false;

    bool isDetached() const override { return detached; }
    juce::Component* getFloatingWindow() const override { return floating; }
    bool isRestacked() const override { return restacked; }
    void setRestacked (bool r) override { restacked = r; }
    bool isBlocking() const override { return blocking; }
    void raiseFloatTopmost() override
    {
        ++raiseCalls;
        if (restacked && juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0 && realRaise && floating != nullptr)
            bringFloatingWindowToTop (*floating);
        restacked = false;
    }
};

struct SettingGuard
{
    SettingGuard() : saved (AppSettings::getInstance().detachedSynthOnTop) {}
    ~SettingGuard() { AppSettings::getInstance().detachedSynthOnTop = saved; }
    bool saved;
};

struct EnterCase
{
    const char* name;
    bool detached, floating, restacked, onTopSetting, modal, blocking;
    platform::NativeWindowHandle synthWindow, editorWindow;
    bool placed;
};

TEST (SmartZOrderListener, EnterPutsTheSynthBehindOnlyWhenAllowed)
{
    SettingGuard guard;
    const EnterCase cases[] = {
        { "all clear", true, true, false, false, false, false, 11, 22, true },
        { "docked", false, true, false, false, false, false, 11, 22, false },
        { "no floating window", true, false, false, false, false, false, 11, 22, false },
        { "already restacked", true, true, true, false, false, false, 11, 22, false },
        { "kept on top by the setting", true, true, false, true, false, false, 11, 22, false },
        { "a modal component is up", true, true, false, false, true, false, 11, 22, false },
        { "blocking", true, true, false, false, false, true, 11, 22, false },
        { "synth has no native window", true, true, false, false, false, false, 0, 22, false },
        { "editor has no native window", true, true, false, false, false, false, 11, 0, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::Component editor, child, synth;
        editor.addAndMakeVisible (child);
        std::vector<std::pair<platform::NativeWindowHandle, platform::NativeWindowHandle>> placed;
        SmartZOrderListener::Ops ops;
        ops.nativeWindowOf = [&] (juce::Component& w) { return &w == &synth ? c.synthWindow : &w == &editor ? c.editorWindow : 99; };
        ops.placeBehind = [&] (auto a, auto b) { placed.emplace_back (a, b); };
        ops.modalActive = [&] { return c.modal; };
        FakeHostedView view;
        view.detached = c.detached;
        view.floating = c.floating ? &synth : nullptr;
        view.restacked = c.restacked;
        view.blocking = c.blocking;
        AppSettings::getInstance().detachedSynthOnTop = c.onTopSetting;

        SmartZOrderListener listener (editor, ops);
        listener.hostedView = [&view] { return &view; };
        listener.mouseEnter (test::mouseAt (child, { 1.0f, 1.0f }));
        if (c.placed)
        {
            ASSERT_EQ (placed.size(), 1u);
            EXPECT_EQ (placed[0].first, c.synthWindow);
            EXPECT_EQ (placed[0].second, c.editorWindow) << "behind the editor's top-level window";
            EXPECT_TRUE (view.restacked);
        }
        else
        {
            EXPECT_TRUE (placed.empty());
            EXPECT_EQ (view.restacked, c.restacked);
        }
    }
}

TEST (SmartZOrderListener, ExitHandsBackToTheHostedViewWhenDetached)
{
    juce::Component editor;
    FakeHostedView view;
    SmartZOrderListener listener (editor, {});
    listener.mouseExit (test::mouseAt (editor, {}));  // no hosted view: nothing
    listener.hostedView = [&view] { return &view; };
    listener.mouseExit (test::mouseAt (editor, {}));
    EXPECT_EQ (view.raiseCalls, 1);
    view.detached = false;
    listener.mouseExit (test::mouseAt (editor, {}));
    EXPECT_EQ (view.raiseCalls, 1);
}

// ---- real stacking on a private X server ----------------------------------------------------

int stackIndexOf (juce::Component& c)
{
    const auto top = platform::topLevelWindowOf (reinterpret_cast<platform::NativeWindowHandle> (c.getPeer()->getNativeHandle()));
    const auto order = platform::topLevelStackingOrder();
    const auto it = std::find (order.begin(), order.end(), top);
    return it == order.end() ? -1 : static_cast<int> (it - order.begin());
}

using test::settleUntil;

// What counts as one of the editor's dialogs just now, for failure messages.
std::string dialogsUpReport (TonquillAudioProcessorEditor& e)
{
    std::string t = "dialogs up:";
    if (e.noticeOverlay != nullptr && e.noticeOverlay->isVisible())
        t += " the notice";
    if (e.roll.isAnyModalOpen())
        t += " a roll modal or panel";
    for (auto* c : e.getChildren())
        if (dialog::isShownInSlot (*c))
            t += std::string (" ") + typeid (*c).name();
    if (modalWindowUp())
        t += " a modal window";
    return t + "; ";
}

// A window's way up to the root as the server has it, each with its map state, and whether the
// top one is in the stacking order, for failure messages.
std::string stackReport (const char* name, juce::Component& c)
{
    auto* peer = c.getPeer();
    if (peer == nullptr)
        return std::string (name) + ": no window; ";
    test::XTestDisplay x;
    const auto mapState = [&x] (platform::NativeWindowHandle w)
    {
        const auto a = x.ok() ? x.attributesOf (static_cast<Window> (w)) : std::nullopt;
        return ! a ? "gone" : a->map_state == IsViewable ? "viewable" : a->map_state == IsUnviewable ? "unviewable" : "unmapped";
    };
    auto w = reinterpret_cast<platform::NativeWindowHandle> (peer->getNativeHandle());
    std::string text = name + std::string (":");
    for (int depth = 0; w != 0 && depth < 8; ++depth, w = platform::parentWindowOf (w))
        text += " 0x" + juce::String::toHexString (static_cast<juce::int64> (w)).toStdString() + " " + mapState (w);
    return text + ", stack index " + std::to_string (stackIndexOf (c)) + "; ";
}

// The pointer as the window system reports it to the editor's window: a move to a point given
// in that window's own coordinates (outside its bounds when the pointer is elsewhere). A window
// manager may have placed the window elsewhere than asked, so no screen position is assumed.
void movePointerTo (juce::Component& window, juce::Point<float> local)
{
    auto* peer = window.getPeer();
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, local, {},
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                            juce::Time::currentTimeMillis());
}

// Puts the real pointer in the screen's far corner, away from the test's windows (a window
// manager places them where it likes, maybe under the pointer), and waits until the framework
// sees nothing under it: real enter events would otherwise put a window under the mouse before
// the synthetic moves, which then enter nothing. Before the first synthetic move.
bool parkRealPointer()
{
    test::XTestDisplay x;
    test::XTestInput input (x);
    if (! input.ok())
        return false;
    input.moveTo (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea.getBottomRight() - juce::Point<int> (1, 1));
    return settleUntil ([] { return juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse() == nullptr; });
}

// A point over the editor, in its own coordinates, that the other window does not cover as the
// framework sees the two: a window manager may place that window over part of the editor, and a
// move there would reach the window on top.
juce::Point<float> uncoveredPointOf (juce::Component& editor, juce::Component& other)
{
    const auto covered = other.getScreenBounds();
    const int w = editor.getWidth(), h = editor.getHeight();
    for (const auto p : { juce::Point<int> (100, 100), { w - 40, 40 }, { 40, h - 40 }, { w - 40, h - 40 } })
        if (! covered.contains (editor.localPointToGlobal (p)))
            return p.toFloat();
    return { 100.0f, 100.0f };
}

// Where the framework has the mouse, for failure messages.
std::string mouseReport (juce::Component& editor, juce::Component& synth)
{
    const auto mouse = juce::Desktop::getInstance().getMainMouseSource();
    const auto* under = mouse.getComponentUnderMouse();
    return ("mouse at " + mouse.getScreenPosition().toString() + " over "
            + (under == nullptr ? juce::String ("nothing") : under == &editor ? "the editor" : under == &synth ? "the synth" : "a child")
            + ", editor " + editor.getScreenBounds().toString() + ", synth " + synth.getScreenBounds().toString()
            + ", editor showing " + (editor.isShowing() ? "yes" : "no"))
        .toStdString();
}

// Why a child test skips here: outside the child process, or (when it needs one) without the
// window manager; empty when it runs.
std::string childSkipReason (bool needsManager)
{
    if (std::getenv ("TQ_STACKING_CHILD") == nullptr)
        return "runs in the child process of WindowStacking";
    if (needsManager && juce::String (std::getenv ("TQ_STACKING_WM")) != "1")
        return "the real floating windows are checked under a window manager only";
    return {};
}

// A standalone's editor of the processor on the desktop, showing; null when it did not show.
std::unique_ptr<TonquillAudioProcessorEditor> showEditorOf (TonquillAudioProcessor& processor)
{
    std::unique_ptr<TonquillAudioProcessorEditor> editor (dynamic_cast<TonquillAudioProcessorEditor*> (processor.createEditor()));
    if (editor == nullptr)
        return {};
    editor->setBounds (0, 0, 1200, 800);
    editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    editor->setVisible (true);
    if (! settleUntil ([&] { return editor->isShowing() && stackIndexOf (*editor) >= 0; }))
        return {};
    return editor;
}

// Runs only inside the child process that WindowStacking starts on its own X server.
TEST (WindowStackingChild, SynthWindowStaysBehindTheEditorWhileThePointerIsOverIt)
{
    if (const auto why = childSkipReason (false); ! why.empty())
        GTEST_SKIP() << why;
    test::PausedLeakCheck pausedLeakCheck;
    test::ForgivingXErrors forgiving;
    SettingGuard guard;
    ASSERT_TRUE (platform::nativeWindowsAvailable());
    const bool wantManager = juce::String (std::getenv ("TQ_STACKING_WM")) == "1";
    ASSERT_TRUE (settleUntil ([&] { return platform::windowManagerRunning() == wantManager; }, 10000))
        << "window manager expected: " << wantManager;

    juce::Component editor, child, synth;
    editor.addAndMakeVisible (child);
    child.setBounds (0, 0, 600, 400);
    editor.setBounds (100, 100, 600, 400);
    editor.addToDesktop (0);
    editor.setVisible (true);
    synth.setBounds (400, 300, 400, 300);
    synth.addToDesktop (0);
    synth.setVisible (true);
    ASSERT_TRUE (parkRealPointer());
    ASSERT_TRUE (settleUntil ([&] { return stackIndexOf (editor) >= 0 && stackIndexOf (synth) >= 0; }))
        << stackReport ("editor", editor) << stackReport ("synth", synth);
    movePointerTo (editor, { 900.0f, 700.0f });
    const auto synthHandle = synth.getPeer()->getNativeHandle();

    bringFloatingWindowToTop (synth);
    ASSERT_TRUE (settleUntil ([&] { return stackIndexOf (synth) > stackIndexOf (editor); })) << "starts floating on top";

    FakeHostedView view;
    view.floating = &synth;
    view.realRaise = true;
    SmartZOrderListener listener (editor);
    listener.hostedView = [&view] { return &view; };
    editor.addMouseListener (&listener, true);

    AppSettings::getInstance().detachedSynthOnTop = false;
    movePointerTo (editor, uncoveredPointOf (editor, synth));  // over the editor's child
    ASSERT_TRUE (settleUntil ([&] { return view.restacked; })) << "the pointer entered the editor; " << mouseReport (editor, synth);
    EXPECT_TRUE (settleUntil ([&] { return stackIndexOf (synth) == stackIndexOf (editor) - 1; }))
        << "directly below: synth " << stackIndexOf (synth) << ", editor " << stackIndexOf (editor);

    movePointerTo (editor, { 900.0f, 700.0f });
    ASSERT_TRUE (settleUntil ([&] { return ! view.restacked; })) << "the pointer left the editor";
    EXPECT_TRUE (settleUntil ([&] { return stackIndexOf (synth) > stackIndexOf (editor); })) << "back on top";

    AppSettings::getInstance().detachedSynthOnTop = true;
    const int raisesBefore = view.raiseCalls;
    movePointerTo (editor, uncoveredPointOf (editor, synth));
    settleUntil ([] { return false; }, 500);
    EXPECT_FALSE (view.restacked);
    EXPECT_GT (stackIndexOf (synth), stackIndexOf (editor)) << "kept on top by the setting";
    movePointerTo (editor, { 900.0f, 700.0f });
    EXPECT_TRUE (settleUntil ([&] { return view.raiseCalls > raisesBefore; }));

    EXPECT_EQ (synth.getPeer()->getNativeHandle(), synthHandle) << "the synth window was never recreated";
    editor.removeMouseListener (&listener);
    synth.removeFromDesktop();
    editor.removeFromDesktop();
}

// The same with the real synth view: its floating window, kept above while pinned, behind the
// editor in Auto mode while the pointer is over it; pin changes never re-create the window
// (which would tear out an embedded plug-in editor).
TEST (WindowStackingChild, FloatingSynthWindowOfTheViewPinsAndRestacks)
{
    if (const auto why = childSkipReason (true); ! why.empty())
        GTEST_SKIP() << why;
    test::PausedLeakCheck pausedLeakCheck;
    test::ForgivingXErrors forgiving;
    SettingGuard guard;
    auto& settings = AppSettings::getInstance();
    const int savedMode = settings.pluginHostingMode;
    settings.pluginHostingMode = 1;
    ASSERT_TRUE (platform::nativeWindowsAvailable());

    juce::Component editor;
    HostedPluginEditor view;
    view.modalActive = [] { return false; };
    view.createEditor = []
    {
        auto c = std::make_unique<juce::Component>();
        c->setSize (400, 300);
        return c;
    };
    editor.addAndMakeVisible (view);
    view.setBounds (0, 0, 600, 400);
    editor.setBounds (100, 100, 600, 400);
    editor.addToDesktop (0);
    editor.setVisible (true);
    SmartZOrderListener listener (editor);
    listener.hostedView = [&view]() -> HostedView* { return &view; };
    editor.addMouseListener (&listener, true);
    ASSERT_TRUE (parkRealPointer());
    movePointerTo (editor, { 900.0f, 700.0f });

    settings.detachedSynthOnTop = true;
    view.setDetached (true);
    auto* window = view.getFloatWindow();
    ASSERT_NE (window, nullptr);
    window->setTopLeftPosition (800, 600);  // clear of the editor and of the parked real pointer
    const auto handle = window->getPeer()->getNativeHandle();
    ASSERT_TRUE (settleUntil ([&] { return stackIndexOf (*window) > stackIndexOf (editor) && stackIndexOf (editor) >= 0; }))
        << "pinned: above the editor";
    test::XTestDisplay x;
    ASSERT_TRUE (x.ok());
    const auto keptAbove = [&] { return x.hasWmState (static_cast<Window> (reinterpret_cast<std::uintptr_t> (handle)), "_NET_WM_STATE_ABOVE"); };
    EXPECT_TRUE (settleUntil (keptAbove)) << "pinned: kept above by the window manager";

    // Pin off (the placeholder's pin box): Auto. The pointer over the editor puts the window
    // directly behind it; leaving puts it back on top.
    juce::Image image (juce::Image::ARGB, 600, 400, true);
    {
        juce::Graphics g (image);
        view.paintEntireComponent (g, false);
    }
    const auto pin = view.pinBox.getCentre();
    view.mouseDown (test::mouseAt (view, pin));
    EXPECT_FALSE (settings.detachedSynthOnTop);
    // A window kept above stays over the editor whatever is asked: wait until the window
    // manager has taken the state off (a loaded machine runs it late).
    ASSERT_TRUE (settleUntil ([&] { return ! keptAbove(); }, 60000)) << "the window manager took the keep-above state off";
    movePointerTo (editor, uncoveredPointOf (editor, *window));
    ASSERT_TRUE (settleUntil ([&] { return view.isRestacked(); })) << "the pointer entered the editor; " << mouseReport (editor, *window);
    EXPECT_TRUE (settleUntil ([&] { return stackIndexOf (*window) == stackIndexOf (editor) - 1; }))
        << "directly behind the editor: " << stackIndexOf (*window) << " / " << stackIndexOf (editor);
    movePointerTo (editor, { 900.0f, 700.0f });
    ASSERT_TRUE (settleUntil ([&] { return ! view.isRestacked(); }));
    EXPECT_TRUE (settleUntil ([&] { return stackIndexOf (*window) > stackIndexOf (editor); })) << "back on top";

    view.mouseDown (test::mouseAt (view, pin));
    EXPECT_TRUE (settings.detachedSynthOnTop);
    settleUntil ([] { return false; }, 200);
    EXPECT_EQ (window->getPeer()->getNativeHandle(), handle) << "the floating window was never re-created";

    editor.removeMouseListener (&listener);
    view.destroyFloatWindow();
    view.clearHostedEditor();
    editor.removeFromDesktop();
    settings.pluginHostingMode = savedMode;
}

// The voice window of a real editor: kept above from its first showing, above the editor again
// once a file chooser of ours has come and gone, and raised over a plug-in's window kept above
// when the control that opens it is used again.
TEST (WindowStackingChild, TheVoiceWindowStaysAboveTheEditorAndComesBackWhenOpenedAgain)
{
    if (const auto why = childSkipReason (true); ! why.empty())
        GTEST_SKIP() << why;
    test::PausedLeakCheck pausedLeakCheck;
    test::ForgivingXErrors forgiving;
    auto processor = test::makeProcessorOfType (juce::AudioProcessor::wrapperType_Standalone);
    // A user who has chosen the output mode: the first start's card asking for it is one of the
    // editor's dialogs, below which the floating windows stay while it is up.
    processor->outputModeChosen.store (true);
    auto editor = showEditorOf (*processor);
    ASSERT_NE (editor, nullptr);

    editor->showVoiceSettingsDialog();
    auto* voice = editor->voiceSettingsWindow.get();
    ASSERT_NE (voice, nullptr);
    ASSERT_TRUE (settleUntil ([&] { return voice->isShowing() && stackIndexOf (*voice) >= 0; }));
    test::XTestDisplay x;
    ASSERT_TRUE (x.ok());
    const auto keptAbove = [&] (juce::Component& w)
    {
        return x.hasWmState (static_cast<Window> (reinterpret_cast<std::uintptr_t> (w.getPeer()->getNativeHandle())),
                             "_NET_WM_STATE_ABOVE");
    };
    EXPECT_TRUE (settleUntil ([&] { return keptAbove (*voice); }, 30000)) << "the voice window is kept above";
    ASSERT_FALSE (editor->isOwnDialogUp()) << dialogsUpReport (*editor);

    // The panel's file chooser (FILE, then its browse row) up and cancelled: the voice window
    // yields while it is up and stands above the editor once it is gone, the editor activated
    // meanwhile.
    auto* panel = editor->getVoicePanel();
    ASSERT_NE (panel, nullptr);
    panel->chooseAudioFile();
    ASSERT_TRUE (settleUntil ([&] { return modalWindowUp() && editor->floatingWindowYield != nullptr && editor->floatingWindowYield->isYielding(); }));
    auto* modal = juce::ModalComponentManager::getInstance()->getModalComponent (0);
    ASSERT_NE (modal, nullptr);
    modal->exitModalState (0);
    ASSERT_TRUE (settleUntil ([] { return ! modalWindowUp(); }));
    editor->toFront (true);
    EXPECT_TRUE (settleUntil ([&] { return keptAbove (*voice) && stackIndexOf (*voice) > stackIndexOf (*editor); }, 30000))
        << "voice " << stackIndexOf (*voice) << ", editor " << stackIndexOf (*editor) << "; " << dialogsUpReport (*editor);

    // A plug-in's window kept above over the voice window: opening the voice window raises it.
    FloatingPanelWindow plugin ("Plug-in", juce::DocumentWindow::closeButton, true, {});
    plugin.setBounds (voice->getBounds());
    plugin.setVisible (true);
    // A window mapped without the focus may be put below the focused one: raised until on top.
    ASSERT_TRUE (settleUntil ([&]
    {
        setFloatWindowKeepAbove (plugin, true);
        return stackIndexOf (plugin) > stackIndexOf (*voice);
    }, 30000));
    editor->showVoiceSettingsDialog();
    EXPECT_EQ (editor->voiceSettingsWindow.get(), voice);
    EXPECT_TRUE (settleUntil ([&] { return stackIndexOf (*voice) > stackIndexOf (plugin); }, 30000))
        << "voice " << stackIndexOf (*voice) << ", plug-in " << stackIndexOf (plugin) << "; " << dialogsUpReport (*editor);

    editor->voiceSettingsWindow.reset();
    editor.reset();
}

// The same with the real test synth's editor in its floating window, as a user has it: the voice
// window opened from the mic button, the plug-in's window clicked over it, the voice window
// opened again from the mic button, then the panel's file chooser up and cancelled while the
// plug-in's window is up. Every press is a real one through the server.
TEST (WindowStackingChild, TheVoiceWindowComesBackOverAClickedPlugInWindow)
{
    if (const auto why = childSkipReason (true); ! why.empty())
        GTEST_SKIP() << why;
    test::PausedLeakCheck pausedLeakCheck;
    test::ForgivingXErrors forgiving;
    test::HostedSettingsGuard settingsGuard;
    auto& settings = AppSettings::getInstance();
    settings.pluginHostingMode = 1;
    settings.synthOpensDetached = true;
    settings.detachedSynthOnTop = true;
    const juce::File synthFile (TQ_VST3_TQ_TEST_SYNTH_VST3_BUNDLE);
    ToolRegistry registry;
    AppSettings loadRules (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("tq-stacking-voice.json"),
                           registry);
    loadRules.customScanPaths = { synthFile.getParentDirectory().getFullPathName() };

    // The synth chosen in the synth browser opens in its floating window (the editor's ticks
    // run meanwhile, as in the program).
    auto processor = test::makeProcessorOfType (juce::AudioProcessor::wrapperType_Standalone);
    processor->outputModeChosen.store (true);
    processor->synthHost.setSettings (&loadRules);
    auto editor = showEditorOf (*processor);
    ASSERT_NE (editor, nullptr);
    juce::StringArray warnings;
    editor->showWarningBox = [&warnings] (const juce::String& title, const juce::String& text) { warnings.add (title + ": " + text); };
    ASSERT_NE (editor->hostedPluginEditor, nullptr);
    auto& view = *editor->hostedPluginEditor;
    view.onPluginChosen (synthFile);
    ASSERT_TRUE (settleUntil ([&] { return view.hasHostedEditor() && view.getFloatWindow() != nullptr; }, 30000))
        << "the synth's editor in its window; " << warnings.joinIntoString ("\n");
    auto* plugin = view.getFloatWindow();
    ASSERT_TRUE (settleUntil ([&] { return plugin->isShowing() && stackIndexOf (*plugin) >= 0; }, 30000));

    test::XTestDisplay x;
    test::XTestInput input (x);
    ASSERT_TRUE (input.ok());
    const auto keptAbove = [&] (juce::Component& w)
    {
        return x.hasWmState (static_cast<Window> (reinterpret_cast<std::uintptr_t> (w.getPeer()->getNativeHandle())),
                             "_NET_WM_STATE_ABOVE");
    };
    // Every press below goes to a place on the screen worked out from where the framework has
    // the windows. A window manager on a busy machine places, moves and frames a window late, and
    // the framework learns of it later still: a place is taken once the server has the window
    // where the framework does.
    const auto placedOnServer = [&] (juce::Component& w)
    {
        auto* peer = w.getPeer();
        const auto at = peer != nullptr ? x.screenPositionOf (static_cast<Window> (reinterpret_cast<std::uintptr_t> (peer->getNativeHandle())))
                                        : std::nullopt;
        const auto wanted = w.getScreenPosition();
        return at && at->first == wanted.x && at->second == wanted.y;
    };
    const auto placeReport = [&] (juce::Component& w)
    {
        auto* peer = w.getPeer();
        const auto at = peer != nullptr ? x.screenPositionOf (static_cast<Window> (reinterpret_cast<std::uintptr_t> (peer->getNativeHandle())))
                                        : std::nullopt;
        return "framework " + w.getScreenPosition().toString().toStdString() + ", server "
               + (at ? std::to_string (at->first) + ", " + std::to_string (at->second) : std::string ("none"));
    };
    ASSERT_TRUE (settleUntil ([&] { return placedOnServer (*editor) && placedOnServer (*plugin); }, 30000))
        << "editor " << placeReport (*editor) << "; plug-in " << placeReport (*plugin);
    const auto mic = editor->micButton.getScreenBounds().getCentre();
    const auto report = [&]
    {
        return "voice " + std::to_string (stackIndexOf (*editor->voiceSettingsWindow)) + ", plug-in "
               + std::to_string (stackIndexOf (*plugin)) + ", editor " + std::to_string (stackIndexOf (*editor)) + "; "
               + dialogsUpReport (*editor);
    };
    const auto voiceOnTop = [&]
    {
        auto* voice = editor->voiceSettingsWindow.get();
        return voice != nullptr && keptAbove (*voice) && stackIndexOf (*voice) > stackIndexOf (*plugin)
               && stackIndexOf (*voice) > stackIndexOf (*editor);
    };

    // The mic button's right click opens the voice window over everything.
    input.rightClick (mic);
    ASSERT_TRUE (settleUntil ([&] { return editor->voiceSettingsWindow != nullptr && editor->voiceSettingsWindow->isShowing(); }, 30000));
    auto* voice = editor->voiceSettingsWindow.get();
    // Moved below the header, and the plug-in's window over part of it, both clear of the mic
    // button.
    voice->setTopLeftPosition (std::max (0, mic.x - voice->getWidth() / 2), mic.y + 40);
    ASSERT_TRUE (settleUntil ([&] { return voice->getScreenBounds().getY() > mic.y && placedOnServer (*voice); }, 30000))
        << "voice " << placeReport (*voice);
    const auto voiceArea = voice->getScreenBounds();
    const int screenRight = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea.getRight();
    plugin->setTopLeftPosition (std::max (0, std::min (voiceArea.getRight() - 200, screenRight - plugin->getWidth())), voiceArea.getY() + 60);
    ASSERT_TRUE (settleUntil ([&] { return placedOnServer (*plugin) && placedOnServer (*voice); }, 30000))
        << "plug-in " << placeReport (*plugin) << "; voice " << placeReport (*voice);
    EXPECT_TRUE (settleUntil (voiceOnTop, 30000)) << "opened: " << report();

    // A click in the plug-in's own editor brings its window over the voice window.
    const auto pluginArea = view.getHostedEditor()->getScreenBounds();
    ASSERT_FALSE (pluginArea.contains (mic));
    ASSERT_FALSE (voiceArea.contains (mic)) << voiceArea.toString() << " " << mic.toString();
    std::optional<juce::Point<int>> inPlugin;
    for (int fx = 9; fx >= 1 && ! inPlugin; --fx)
        for (int fy = 1; fy <= 9 && ! inPlugin; ++fy)
            if (const auto p = pluginArea.getRelativePoint (fx / 10.0f, fy / 10.0f); ! voiceArea.contains (p))
                inPlugin = p;
    ASSERT_TRUE (inPlugin.has_value()) << "plug-in " << pluginArea.toString() << ", voice " << voiceArea.toString();
    input.click (*inPlugin);
    ASSERT_TRUE (settleUntil ([&] { return stackIndexOf (*plugin) > stackIndexOf (*voice); }, 30000))
        << "clicked at " << inPlugin->toString() << ": " << report() << "plug-in " << placeReport (*plugin) << ", voice "
        << placeReport (*voice);

    // Opened again from the mic button: over the plug-in's window and the editor.
    input.rightClick (mic);
    EXPECT_EQ (editor->voiceSettingsWindow.get(), voice);
    EXPECT_TRUE (settleUntil (voiceOnTop, 30000)) << "opened again: " << report();

    // The panel's file chooser while the plug-in's window is up: once it is gone the voice
    // window is over both again.
    auto* panel = editor->getVoicePanel();
    ASSERT_NE (panel, nullptr);
    panel->chooseAudioFile();
    ASSERT_TRUE (settleUntil ([&] { return modalWindowUp() && editor->floatingWindowYield->isYielding(); }, 30000));
    auto* modal = juce::ModalComponentManager::getInstance()->getModalComponent (0);
    ASSERT_NE (modal, nullptr);
    modal->exitModalState (0);
    ASSERT_TRUE (settleUntil ([] { return ! modalWindowUp(); }));
    EXPECT_TRUE (settleUntil (voiceOnTop, 30000)) << "after the chooser: " << report();
    EXPECT_TRUE (settleUntil ([&] { return keptAbove (*plugin); }, 30000)) << "the plug-in's window is kept above again";

    editor->voiceSettingsWindow.reset();
    view.destroyFloatWindow();
    view.clearHostedEditor();
    processor->synthHost.unloadPlugin();
    test::pumpHostedTeardown();
    editor.reset();
    test::pumpHostedTeardown();
}

class WindowStacking : public ::testing::TestWithParam<bool>
{
};

// A window manager that has put up its check window may still be starting, and can miss the map
// requests of windows made meanwhile, which then never show. It is ready once it has taken on
// a window of ours, mapped again while it has not.
bool managerTakesWindows (const juce::String& display, int timeoutMs)
{
    test::XTestDisplay x (display.toRawUTF8());
    if (! x.ok())
        return false;
    const auto probe = x.create (0, 0, 0, 10, 10);
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);
    bool managed = false;
    for (int i = 1; ! managed && juce::Time::getMillisecondCounter() < end; ++i)
    {
        juce::Thread::sleep (20);
        managed = x.isManaged (probe);
        if (! managed && i % 25 == 0)
            x.map (probe);
    }
    x.destroy (probe);
    return managed;
}

TEST_P (WindowStacking, ChildProcessChecksTheStackingOrder)
{
    const bool withManager = GetParam();
    if (! test::programExists ("Xvfb") || (withManager && ! test::programExists ("openbox")))
        GTEST_SKIP() << "needs Xvfb" << (withManager ? " and openbox (scripts/setup.sh installs both)" : "");
    test::PrivateXServer x (withManager);
    ASSERT_TRUE (x.ok()) << "could not start a private X server";
    if (withManager)
    {
        ASSERT_TRUE (managerTakesWindows (x.display(), 60000)) << "the window manager took on no window";
    }

    const auto exe = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
    juce::ChildProcess child;
    // The child runs its own tests whole, whatever shard of them this process runs.
    ASSERT_TRUE (child.start (juce::StringArray { "env", "-u", "GTEST_SHARD_INDEX", "-u", "GTEST_TOTAL_SHARDS",
                                                  "DISPLAY=" + x.display(), "TQ_STACKING_CHILD=1",
                                                  juce::String ("TQ_STACKING_WM=") + (withManager ? "1" : "0"), exe,
                                                  "--gtest_filter=WindowStackingChild.*" }));
    const auto output = child.readAllProcessOutput();
    child.waitForProcessToFinish (10000);
    EXPECT_EQ (child.getExitCode(), 0u) << output;
    EXPECT_TRUE (output.contains ("[       OK ] WindowStackingChild.")) << output;
}

INSTANTIATE_TEST_SUITE_P (BareAndManaged, WindowStacking, ::testing::Values (false, true),
                          [] (const auto& info) { return info.param ? std::string ("Openbox") : std::string ("Bare"); });

} // namespace
} // namespace tq
