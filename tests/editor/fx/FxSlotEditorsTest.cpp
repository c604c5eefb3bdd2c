// Effect and generator editors with the built test effect (a 320 x 200 editor): docking at the
// placement search's choice, floating and re-docking through posted button actions, the shared
// MIDI switch, pinning, editors closing or moving with their plug-ins, the generator window,
// loads from a picker pick and a chooser completion, and the missing-effect notice.

#include "editor/hosted/HostedViewTestSupport.h"
#include "editor/fx/FxDockPlacement.h"
#include "editor/fx/FxPluginLoader.h"
#include "editor/fx/FxSlotEditors.h"
#include "support/DisplayRequirement.h"
#include "support/ForgivingXErrors.h"

#include <gtest/gtest.h>

#include <thread>

#ifndef TQ_VST3_TQ_TEST_EFFECT_VST3_BUNDLE
#error "the build passes the test effect's bundle path"
#endif

namespace tq
{
namespace
{

const juce::String effectPath = TQ_VST3_TQ_TEST_EFFECT_VST3_BUNDLE;

// The first candidate is (60, 70) plus 30 in both directions for each slot, times the scale: slot
// 2 gives (120, 130). The corners keep 16 from the host's edges, so top-right is x = 1200 - 330 -
// 16 = 854. In the small host y is held to 300 - 235 - 16 = 49 and x to 0, as the frame is wider
// than the host.
TEST (FxDockPlacement, CandidatesAndTheLeastOverlap)
{
    struct Case
    {
        const char* name;
        int slot;
        juce::Point<int> host;
        float scale;
        std::vector<juce::Rectangle<int>> obstacles;
        juce::Point<int> expected;
    };
    // The size of a frame around the 320 x 200 test editor: 5 on the left, right and bottom, and
    // 30 for the title bar.
    const juce::Point<int> frame { 330, 235 };
    // An equal overlap keeps the earlier candidate. In the last case neither obstacle touches the
    // bottom-right corner at (854, 549), while the first candidate and the upper corners are fully
    // covered.
    const Case cases[] = {
        { "slot 0 in an empty host", 0, { 1200, 800 }, 1.0f, {}, { 60, 70 } },
        { "slot 0 at scale 1.5", 0, { 1200, 800 }, 1.5f, {}, { 90, 105 } },
        { "slot 2 steps down and right", 2, { 1200, 800 }, 1.0f, {}, { 120, 130 } },
        { "clamped into a small host", 0, { 300, 300 }, 1.0f, {}, { 0, 49 } },
        { "first overlapped, top-left free", 1, { 1200, 800 }, 1.0f, { { 400, 200, 400, 300 } }, { 16, 16 } },
        { "first and top-left overlapped: top-right", 1, { 1200, 800 }, 1.0f, { { 60, 70, 330, 235 } }, { 854, 16 } },
        { "everything overlapped alike keeps the first", 1, { 1200, 800 }, 1.0f, { { 0, 0, 1200, 800 } }, { 90, 100 } },
        { "the smallest overlap wins", 0, { 1200, 800 }, 1.0f,
          { { 0, 0, 1200, 300 }, { 0, 300, 600, 500 } }, { 854, 549 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (chooseDockPosition (c.slot, c.host, frame, c.scale, c.obstacles), c.expected);
    }
}

// Wires one chain, one generator slot, one editor manager and one loader together as an editor
// window would, with a plain component as the docking view. Tests load through the loader and then
// look at what the manager opened.
struct FxEditorsFixture : ::testing::Test
{
    void SetUp() override
    {
        TQ_SKIP_WITHOUT_DISPLAY();
        AppSettings::getInstance().uiScale = 100;
        // The format manager takes ownership of the format. VST3 is the only one added, so a .clap
        // file finds nothing to host it.
        formats.addFormat (new juce::VST3PluginFormat());
        // The expected positions are computed from this size. The component must also be visible,
        // because a hidden docking view is passed over.
        dockHost.setSize (1200, 800);
        dockHost.setVisible (true);
        editors = std::make_unique<FxSlotEditors> (chain, generator);
        editors->dockHost = &dockHost;
        // Lets the manager hear of a plug-in about to leave its slot, so that the editor closes
        // before the plug-in is freed.
        editors->installReleaseCallbacks();
        loader = std::make_unique<FxPluginLoader> (chain, generator, formats, *editors);
        loader->installMissingNotice();
        // Replaces the file dialog: the request is recorded and the test completes it through
        // chooserDone, at once or never.
        loader->launchChooser = [this] (const juce::String& title, const juce::String& pattern,
                                        std::function<void (const juce::File&)> done)
        {
            chooserTitle = title;
            chooserPattern = pattern;
            chooserDone = std::move (done);
        };
    }

    // The loader refers to the manager and the manager to the chain and the generator, so they go
    // in that order and the plug-ins last. Resetting an empty pointer does nothing, so this also
    // works when SetUp returned early.
    void TearDown() override
    {
        loader.reset();
        editors.reset();
        // What the chain and the generator handed to the teardown queue is freed while the
        // plug-in's X errors are still forgiven.
        generator.release();
        for (int slot = 0; slot < 4; ++slot)
            chain.clearSlot (slot);
        test::pumpHostedTeardown();
    }

    // Loads the effect into the slot through the loader and waits until its editor opened.
    void loadEffect (int slot)
    {
        // The revision is compared as well as the instance because a slot being replaced already
        // holds one: the instance check alone would end the wait before the new plug-in arrived. A
        // failed ASSERT leaves this helper only, so tests check the frame again before they use
        // it.
        const auto before = chain.revision.load();
        loader->loadEffectFile (slot, effectPath);
        ASSERT_TRUE (test::pumpUntil ([&] { return chain.revision.load() != before && chain.slots[(size_t) slot].instance != nullptr; }, 5000));
    }

    // JUCE lets a processor have one active editor and clears it when that editor is deleted, so
    // null here proves that the editor is gone and not merely hidden.
    juce::AudioProcessorEditor* activeEditor (int slot) const
    {
        auto* instance = chain.slots[(size_t) slot].instance.get();
        return instance != nullptr ? instance->getActiveEditor() : nullptr;
    }

    // Gives posted actions 30 ms to run; waits for a plug-in to load use pumpUntil with a longer
    // limit.
    static void pump() { juce::MessageManager::getInstance()->runDispatchLoopUntil (30); }

    // The button is given as a pointer to member. Its rectangle is set by layoutButtons(), which
    // has to run before the centre is read, since nothing has painted the frame here.
    static void clickFrameButton (FxEditorFrame& f, juce::Rectangle<float> FxEditorFrame::*button)
    {
        f.layoutButtons();
        test::pressAndRelease (f, (f.*button).getCentre());
    }

    // Members are destroyed in reverse order, so this first one outlives the formats, the chain
    // and every plug-in they hold.
    test::ForgivingXErrors forgiving;
    test::HostedSettingsGuard guard;
    juce::AudioPluginFormatManager formats;
    FxChain chain;
    MidiGeneratorSlot generator;
    juce::Component dockHost;
    // Declared after the chain and the generator it refers to, and before the loader that refers
    // to it.
    std::unique_ptr<FxSlotEditors> editors;
    std::unique_ptr<FxPluginLoader> loader;
    juce::String chooserTitle, chooserPattern;
    std::function<void (const juce::File&)> chooserDone;
};

TEST_F (FxEditorsFixture, APickedEffectLoadsAndDocksAtThePlacementChoice)
{
    auto picker = loader->makeEffectPicker (0);
    // The entries are replaced behind the picker's back, so the filter is rebuilt to keep its
    // indices within the new single entry.
    picker->entries = { { "Tonquill Test Effect", effectPath, true } };
    picker->rebuildFilter();
    picker->pick (0);
    ASSERT_TRUE (test::pumpUntil ([&] { return editors->getDockedFrame (0) != nullptr; }, 5000));

    auto* frame = editors->getDockedFrame (0);
    EXPECT_EQ (frame->getParentComponent(), &dockHost);
    EXPECT_EQ (frame->getBounds(), juce::Rectangle<int> (60, 70, 330, 235));
    EXPECT_EQ (frame->title, "Tonquill Test Effect");
    ASSERT_NE (frame->getEditor(), nullptr);
    EXPECT_EQ (frame->getEditor(), activeEditor (0));
    // Inside the frame the editor starts after the 5-pixel border and the 30-pixel title bar.
    EXPECT_EQ (frame->getEditor()->getBounds(), juce::Rectangle<int> (5, 30, 320, 200));

    // A second editor in slot 1 avoids the first frame: its first candidate overlaps, top-left
    // (16, 16) overlaps too, top-right is free.
    loadEffect (1);
    ASSERT_NE (editors->getDockedFrame (1), nullptr);
    EXPECT_EQ (editors->getDockedFrame (1)->getPosition(), juce::Point<int> (1200 - 16 - 330, 16));

    // Opening again only fronts the existing frame.
    auto* same = editors->getDockedFrame (0);
    editors->openSlotEditor (0);
    EXPECT_EQ (editors->getDockedFrame (0), same);
}

TEST_F (FxEditorsFixture, FloatsAndRedocksThroughPostedButtons)
{
    loadEffect (2);
    auto* frame = editors->getDockedFrame (2);
    ASSERT_NE (frame, nullptr);
    // Kept to show by address that floating and re-docking hand over one editor and never make a
    // second.
    auto* editor = frame->getEditor();

    // The press only posts the action. Floating deletes the frame, and doing that at once would
    // destroy the component whose mouse handler is still running.
    clickFrameButton (*frame, &FxEditorFrame::floatButton);
    EXPECT_EQ (editors->getDockedFrame (2), frame) << "nothing is deleted inside the press";
    pump();
    EXPECT_EQ (editors->getDockedFrame (2), nullptr);
    auto* window = editors->getFloatWindow (2);
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getEditor(), editor) << "the same editor moves";
    EXPECT_EQ (window->getName(), "Tonquill Test Effect");
    EXPECT_TRUE (window->isOnDesktop());
    EXPECT_TRUE (window->isAlwaysOnTop()) << "a new window starts pinned";
    auto& host = window->getHost();
    // The floating content has no side borders: the editor's 320 x 200 plus a strip of 30 above it
    // gives 320 x 230.
    EXPECT_EQ (host.getBounds().withZeroOrigin(), juce::Rectangle<int> (0, 0, 320, 230));
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 30, 320, 200));

    host.layoutButtons();
    // Re-docking deletes the window that holds this button, so it is posted in the same way.
    test::pressAndRelease (host, host.redockButton.getCentre());
    EXPECT_EQ (editors->getFloatWindow (2), window);
    pump();
    EXPECT_EQ (editors->getFloatWindow (2), nullptr);
    ASSERT_NE (editors->getDockedFrame (2), nullptr);
    EXPECT_EQ (editors->getDockedFrame (2)->getEditor(), editor);

    // The frame's close button closes the editor.
    clickFrameButton (*editors->getDockedFrame (2), &FxEditorFrame::closeButton);
    pump();
    EXPECT_EQ (editors->getDockedFrame (2), nullptr);
    // Closing deletes the editor, whereas floating and re-docking only move it.
    EXPECT_EQ (activeEditor (2), nullptr);

    // A floating window's own close button acts at once; its editor, which embeds the
    // plug-in's window, is freed one message later.
    editors->openSlotEditor (2);
    editors->floatSlotEditor (2);
    ASSERT_NE (editors->getFloatWindow (2), nullptr);
    editors->getFloatWindow (2)->closeButtonPressed();
    EXPECT_EQ (editors->getFloatWindow (2), nullptr);
    // The window is gone already, but its editor waits in the teardown queue, so the queue has to
    // run before the plug-in reports no active editor.
    ASSERT_TRUE (test::pumpHostedTeardown());
    EXPECT_EQ (activeEditor (2), nullptr);
}

// The flag lives in the chain's slot and both views read it there, so neither has to be told when
// the other changes it. Pressing the button in the frame turns it on, pressing it in the floating
// strip turns it off again.
TEST_F (FxEditorsFixture, MidiSwitchIsSharedAndPinningChangesTheStrip)
{
    loadEffect (0);
    auto* frame = editors->getDockedFrame (0);
    ASSERT_NE (frame, nullptr);
    clickFrameButton (*frame, &FxEditorFrame::midiButton);
    EXPECT_TRUE (chain.slots[0].recvMidi.load());
    EXPECT_TRUE (frame->isMidiOn());

    editors->floatSlotEditor (0);
    auto& host = editors->getFloatWindow (0)->getHost();
    EXPECT_TRUE (host.isMidiOn()) << "the floating strip shows the same flag";
    host.layoutButtons();
    test::pressAndRelease (host, host.midiButton.getCentre());
    EXPECT_FALSE (chain.slots[0].recvMidi.load());

    bool pinnedState = true;
    // The manager's own callback is copied before it is replaced and is still called, so the
    // window keeps reacting to the pin while the test listens.
    auto keepAbove = host.onPinChanged;
    host.onPinChanged = [&] (bool pinned) { pinnedState = pinned; keepAbove (pinned); };
    EXPECT_EQ (host.hintText(), "Stays above all windows");
    test::pressAndRelease (host, host.pinButton.getCentre());
    EXPECT_FALSE (host.pinned);
    EXPECT_FALSE (pinnedState);
    EXPECT_EQ (host.hintText(), "Normal stacking");
    // PINNED is 58 wide, AUTO only 50. Buttons to its right move when the pin changes, so their
    // rectangles have to be read afresh.
    EXPECT_FLOAT_EQ (host.pinButton.getWidth(), 50.0f) << "\"AUTO\" is narrower";

    // The next window of the slot starts pinned again.
    editors->redockSlotEditor (0);
    editors->floatSlotEditor (0);
    EXPECT_TRUE (editors->getFloatWindow (0)->getHost().pinned);
}

// The two strips number their buttons differently. In the frame 1 is float, 2 close and 3 MIDI; in
// the floating strip 1 is re-dock, 2 the pin and 3 MIDI; 0 means none in both. At x = 120 the
// frame reports 3 (107 to 141) and the strip 2 (68 to 126).
TEST_F (FxEditorsFixture, HoverCodesOfTheFrameAndTheFloatingStrip)
{
    // With no editor the inside is 200 x 120, and the borders and title bar make it 210 x 155.
    FxEditorFrame frame ("Echo", nullptr, {}, {});
    EXPECT_EQ (frame.getBounds(), juce::Rectangle<int> (0, 0, 210, 155)) << "200 x 120 inside without an editor";
    FxFloatHost host;
    host.setSize (400, 230);
    struct Case
    {
        juce::Point<float> at;
        int frameCode, hostCode;
    };
    // Frame (210 wide): MIDI 107..141, float 144..172, close 175..203, all at y 5.5..24.5.
    // Strip: RE-DOCK 6..64, PINNED 68..126, MIDI 130..174, at y 5..25.
    const Case cases[] = {
        { { 120.0f, 15.0f }, 3, 2 },
        { { 150.0f, 15.0f }, 1, 3 },
        { { 190.0f, 15.0f }, 2, 0 },
        { { 30.0f, 15.0f }, 0, 1 },
        { { 190.0f, 40.0f }, 0, 0 },
    };
    for (const auto& c : cases)
    {
        frame.mouseMove (test::mouseAt (frame, c.at));
        host.mouseMove (test::mouseAt (host, c.at));
        EXPECT_EQ (frame.hoverCode, c.frameCode) << c.at.toString();
        EXPECT_EQ (host.hoverCode, c.hostCode) << c.at.toString();
    }
    // Hovers the close button first, so that the 0 after the exit is a change and not the starting
    // value.
    frame.mouseMove (test::mouseAt (frame, { 190.0f, 15.0f }));
    frame.mouseExit (test::mouseAt (frame, { 300.0f, 15.0f }));
    EXPECT_EQ (frame.hoverCode, 0);
}

TEST_F (FxEditorsFixture, FramePaintShowsTheMidiSwitchAndTheHoveredClose)
{
    bool midi = false;
    FxEditorFrame frame ("Echo", nullptr, {}, {});
    // The callback reads the local variable each time, so changing it between the two paints is
    // enough.
    frame.isMidiOn = [&] { return midi; };
    frame.layoutButtons();
    const auto midiPixel = frame.midiButton.getTopLeft().translated (2.0f, 2.0f).toInt();
    const auto closePixel = frame.closeButton.getTopLeft().translated (2.0f, 2.0f).toInt();

    const auto off = test::paintToImage (frame);
    midi = true;
    // Code 2 is the frame's close button. Both changes go into the second paint, so the first
    // serves as the plain picture for both comparisons.
    frame.hoverCode = 2;
    const auto on = test::paintToImage (frame);
    EXPECT_NE (off.getPixelAt (midiPixel.x, midiPixel.y), on.getPixelAt (midiPixel.x, midiPixel.y)) << "the accent tint";
    const auto close = on.getPixelAt (closePixel.x, closePixel.y);
    // Compares channels with a margin, so a slightly different red still passes.
    EXPECT_GT (close.getRed(), close.getBlue() + 60) << "the hovered close button is red";
    EXPECT_LT (off.getPixelAt (closePixel.x, closePixel.y).getRed(), 60);
}

// Across, the whole frame stays in the host, so x runs from 0 to 1200 - 330 = 870. Down, only the
// 30-pixel title bar has to stay, so y reaches 800 - 30 = 770 and the rest may hang below. The
// frame can thus still be grabbed wherever it is dropped.
TEST_F (FxEditorsFixture, DraggingAFrameKeepsItsTitleBarInside)
{
    loadEffect (0);
    auto* frame = editors->getDockedFrame (0);
    ASSERT_NE (frame, nullptr);
    struct Case
    {
        juce::Point<float> by;
        juce::Point<int> expected;
    };
    const Case cases[] = {
        { { 0.0f, -500.0f }, { 60, 0 } },
        { { 0.0f, 2000.0f }, { 60, 800 - 30 } },
        { { 5000.0f, 0.0f }, { 1200 - 330, 70 } },
        { { -5000.0f, 0.0f }, { 0, 70 } },
    };
    for (const auto& c : cases)
    {
        // Each case starts from the same place, since the last one left the frame at an edge.
        frame->setTopLeftPosition (60, 70);
        // Ten pixels down is inside the title bar, and 40 across is well left of the buttons.
        const juce::Point<float> grab { 40.0f, 10.0f };
        frame->mouseDown (test::mouseAt (*frame, grab, juce::ModifierKeys::leftButtonModifier));
        ASSERT_TRUE (frame->dragging);
        frame->mouseDrag (test::mouseAt (*frame, grab + c.by, juce::ModifierKeys::leftButtonModifier));
        frame->mouseUp (test::mouseAt (*frame, grab + c.by));
        EXPECT_EQ (frame->getPosition(), c.expected);
    }
    // A press below the title bar does not drag.
    frame->mouseDown (test::mouseAt (*frame, { 40.0f, 100.0f }, juce::ModifierKeys::leftButtonModifier));
    EXPECT_FALSE (frame->dragging);
}

TEST_F (FxEditorsFixture, RemoveReplaceAndReorderCloseOrMoveEditorsWithTheirPlugins)
{
    loadEffect (0);
    loadEffect (1);
    editors->floatSlotEditor (1);
    ASSERT_NE (editors->getDockedFrame (0), nullptr);
    ASSERT_NE (editors->getFloatWindow (1), nullptr);

    // Reorder: the chain exchanges the plug-ins, the editors follow them.
    auto* plugin0 = chain.slots[0].instance.get();
    {
        const juce::SpinLock::ScopedLockType lock (chain.slotLock);
        std::swap (chain.slots[0].instance, chain.slots[1].instance);
    }
    // Exchanging the instances does not move the editors; whoever reorders the chain has to make
    // this call too. Slot 0 was docked and slot 1 floating, so afterwards the frame belongs to
    // slot 1 and the window to slot 0.
    editors->swapSlotEditors (0, 1);
    ASSERT_NE (editors->getDockedFrame (1), nullptr);
    EXPECT_EQ (editors->getDockedFrame (1)->getEditor(), plugin0->getActiveEditor());
    ASSERT_NE (editors->getFloatWindow (0), nullptr);
    EXPECT_EQ (editors->getFloatWindow (0)->getEditor(), chain.slots[0].instance->getActiveEditor());
    // Only the instances were exchanged, not the MIDI flags. Setting slot 1's flag shows that the
    // moved frame no longer reads slot 0.
    chain.slots[1].recvMidi = true;
    EXPECT_TRUE (editors->getDockedFrame (1)->isMidiOn()) << "the moved frame reads its new slot";

    // Remove: a floating editor goes at once.
    chain.clearSlot (0);
    EXPECT_EQ (editors->getFloatWindow (0), nullptr);

    // Replace: the docked editor closes when the new instance arrives, and the new one opens.
    auto* oldFrame = editors->getDockedFrame (1);
    // Kept for its address only; the plug-in it points to is replaced by the load below.
    auto* oldPlugin = chain.slots[1].instance.get();
    loadEffect (1);
    EXPECT_NE (chain.slots[1].instance.get(), oldPlugin);
    ASSERT_NE (editors->getDockedFrame (1), nullptr);
    EXPECT_EQ (editors->getDockedFrame (1)->getEditor(), activeEditor (1));
    (void) oldFrame;
}

// Both managers listen to one chain and one generator. Each must hear about a plug-in leaving, and
// one manager's end must not silence the other.
TEST_F (FxEditorsFixture, TwoEditorWindowsOnOneProcessorBothCloseEditorsBeforeRelease)
{
    loadEffect (0);
    loadEffect (1);
    auto second = std::make_unique<FxSlotEditors> (chain, generator);
    second->dockHost = &dockHost;
    second->installReleaseCallbacks();
    // A plug-in has one active editor, so the first manager gives up slot 1 before the second
    // opens it.
    editors->closeDockedEditor (1);
    second->openSlotEditor (1);
    ASSERT_NE (second->getDockedFrame (1), nullptr);

    chain.clearSlot (1);
    EXPECT_EQ (second->getDockedFrame (1), nullptr) << "the second window's editor closed first";

    // Takes away the second manager's registration only; the clearSlot below checks that the first
    // is still called.
    second.reset();
    ASSERT_NE (editors->getDockedFrame (0), nullptr);
    chain.clearSlot (0);
    EXPECT_EQ (editors->getDockedFrame (0), nullptr) << "the first window still hears the chain";

    editors.reset();
    EXPECT_FALSE (chain.onSlotWillChange) << "cleared with the last window";
    EXPECT_FALSE (generator.onWillChange);
}

// While the docking view is hidden and no fallback is set, the plug-in still loads but its editor
// has nowhere to go. Once a fallback host exists the same slot opens there.
TEST_F (FxEditorsFixture, AnEditorWithoutAHostIsDeletedAndAFrameOpensInTheFallbackWhenTheViewIsHidden)
{
    juce::Component window;
    window.setSize (900, 600);
    dockHost.setVisible (false);
    loadEffect (3);
    EXPECT_EQ (editors->getDockedFrame (3), nullptr);
    EXPECT_EQ (activeEditor (3), nullptr) << "the made editor was deleted";

    editors->fallbackHost = &window;
    editors->openSlotEditor (3);
    ASSERT_NE (editors->getDockedFrame (3), nullptr);
    EXPECT_EQ (editors->getDockedFrame (3)->getParentComponent(), &window);
    // Slot 3's first candidate: 60 + 3 x 30 = 150 and 70 + 3 x 30 = 160, which fits the 900 x 600
    // window without being moved.
    EXPECT_EQ (editors->getDockedFrame (3)->getPosition(), juce::Point<int> (150, 160));
    // The fallback window is a local and ends before TearDown runs, so the frame is closed while
    // its parent still exists.
    editors->closeDockedEditor (3);
}

TEST_F (FxEditorsFixture, TheGeneratorWindowOpensAndCloses)
{
    loader->loadGeneratorFile (effectPath);
    ASSERT_TRUE (test::pumpUntil ([&] { return editors->getGeneratorWindow() != nullptr; }, 5000));
    auto* window = editors->getGeneratorWindow();
    // The dash is spelled as UTF-8 bytes, which a juce::String has to be told to decode; its plain
    // constructor expects ASCII.
    EXPECT_EQ (window->getName(), juce::String::fromUTF8 ("Tonquill Test Effect \xe2\x80\x94 MIDI GEN"));
    EXPECT_TRUE (window->isAlwaysOnTop());
    EXPECT_FALSE (window->getWantsKeyboardFocus());
    ASSERT_NE (window->getContentComponent(), nullptr);
    // The editor is the window's content itself, without the strip that a floating effect window
    // has.
    EXPECT_EQ (window->getContentComponent(), generator.instance->getActiveEditor());
    EXPECT_EQ (window->getContentComponent()->getBounds().withZeroOrigin(), juce::Rectangle<int> (0, 0, 320, 200));

    window->closeButtonPressed();
    EXPECT_EQ (editors->getGeneratorWindow(), window) << "the close is posted";
    pump();
    EXPECT_EQ (editors->getGeneratorWindow(), nullptr);
    EXPECT_EQ (generator.instance->getActiveEditor(), nullptr);

    editors->openGeneratorEditor();
    ASSERT_NE (editors->getGeneratorWindow(), nullptr);
    // Releasing the plug-in closes the window within the call, with no message in between, because
    // the editor must not outlive its plug-in.
    generator.release();
    EXPECT_EQ (editors->getGeneratorWindow(), nullptr) << "released with its plug-in";
}

TEST_F (FxEditorsFixture, ChooserCompletionsAndFailedLoads)
{
    loader->loadEffectFromChooser (1);
    EXPECT_EQ (chooserTitle, "Load Effect");
    EXPECT_EQ (chooserPattern, "*.vst3;*.clap");
    ASSERT_TRUE (chooserDone);
    // An empty file stands for a cancelled dialog: nothing is loaded and no status appears.
    chooserDone (juce::File());  // cancelled
    pump();
    EXPECT_EQ (chain.slots[1].instance, nullptr);
    EXPECT_TRUE (loader->statusText.isEmpty());

    loader->loadEffectFromChooser (1);
    chooserDone (juce::File (effectPath));
    ASSERT_TRUE (test::pumpUntil ([&] { return editors->getDockedFrame (1) != nullptr; }, 5000));

    // A file no format hosts (JUCE 7 hosts no CLAP) says why on the status line.
    const auto clap = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("Nothing.clap");
    clap.replaceWithText ("not a plug-in");
    juce::String shown;
    // Set after the successful load, so it catches only the failures below. Both are reported
    // within chooserDone itself, which is why no messages are run before the checks.
    loader->showStatus = [&] (const juce::String& t) { shown = t; };
    loader->loadEffectFromChooser (2);
    chooserDone (clap);
    EXPECT_EQ (shown, "FX: No plugin found in Nothing.clap");
    EXPECT_EQ (loader->statusText, shown);
    EXPECT_EQ (chain.slots[2].instance, nullptr);

    loader->loadGeneratorFromChooser();
    EXPECT_EQ (chooserTitle, "Load MIDI Generator");
    chooserDone (clap);
    // A failed generator load has its own text, without the file's name.
    EXPECT_EQ (shown, "MIDI GEN: could not load that plugin");
    clap.deleteFile();
}

// The saved name is empty, so the notice takes "Echo" from the file name, and the saved index 2 is
// shown as slot 3.
TEST_F (FxEditorsFixture, AMissingEffectOnRestoreShowsTheNoticeAndAnEmptySlot)
{
    juce::XmlElement saved ("FxChain");
    auto* slot = saved.createNewChildElement ("Slot");
    slot->setAttribute ("index", 2);
    slot->setAttribute ("file", "/nowhere/Plugins/Echo.vst3");
    slot->setAttribute ("name", "");
    slot->setAttribute ("state", "c3RhdGU=");
    chain.readState (saved, formats, {});
    EXPECT_TRUE (loader->statusText.isEmpty()) << "the notice is posted";
    pump();
    EXPECT_EQ (loader->statusText, "Slot 3: Echo not found - kept, will re-save");
    EXPECT_EQ (chain.slots[2].instance, nullptr);
    editors->openSlotEditor (2);
    EXPECT_EQ (editors->getDockedFrame (2), nullptr) << "a kept slot has no editor";
}

// Adds nothing to the fixture; it gives the threaded test a suite name of its own.
struct FxEditorsConcurrency : FxEditorsFixture
{
};

// The restore may be called on any thread, but editors and windows belong to the message thread.
// The change is therefore handed over, and the old plug-ins stay in their slots until the message
// thread has closed their editors.
TEST_F (FxEditorsConcurrency, ARestoreOnAnotherThreadClosesEditorsOnTheMessageThread)
{
    loadEffect (0);
    loadEffect (1);
    editors->floatSlotEditor (1);
    loader->loadGeneratorFile (effectPath);
    ASSERT_TRUE (test::pumpUntil ([&] { return editors->getGeneratorWindow() != nullptr; }, 5000));
    ASSERT_NE (editors->getDockedFrame (0), nullptr);
    ASSERT_NE (editors->getFloatWindow (1), nullptr);

    // A chain element without slots and a bare generator element restore to nothing, so every
    // plug-in has to go.
    const juce::XmlElement emptyChain ("FxChain");
    const juce::XmlElement emptyGenerator ("MidiGenerator");
    std::thread restorer ([&]
    {
        chain.readState (emptyChain, formats, {});
        readMidiGeneratorState (generator, emptyGenerator, formats, {});
    });
    // This blocks the message thread until the restore returns, so a restore that waited for a
    // message to be handled would hang here. It also means that no message has run before the next
    // two checks.
    restorer.join();
    EXPECT_NE (editors->getDockedFrame (0), nullptr) << "nothing closed on the restoring thread";
    EXPECT_NE (chain.slots[0].instance, nullptr);

    // Now the posted work runs: docked frame, floating window and generator window close, and the
    // slots are emptied.
    pump();
    EXPECT_EQ (editors->getDockedFrame (0), nullptr);
    EXPECT_EQ (editors->getFloatWindow (1), nullptr);
    EXPECT_EQ (editors->getGeneratorWindow(), nullptr);
    EXPECT_EQ (chain.slots[0].instance, nullptr);
    EXPECT_EQ (chain.slots[1].instance, nullptr);
    EXPECT_EQ (generator.instance, nullptr);
}

} // namespace
} // namespace tq
