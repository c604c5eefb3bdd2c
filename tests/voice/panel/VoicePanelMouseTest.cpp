// The panel's painted surfaces under a synthetic mouse at two UI scales: splitters, the meter's
// gate handles, the waveform strip of a loaded file, the MIC / FILE switch, the header chips,
// the OUT boxes and the take tiles.

#include "voice/panel/BehaviourRig.h"

#include "audiosend/AudioSendTestSupport.h"
#include "support/DisplayRequirement.h"
#include "support/ForgivingXErrors.h"
#include "support/TestSupport.h"
#include "voice/panel/WidgetTestSupport.h"

#include <cmath>

#include <gtest/gtest.h>

namespace tq::testpanel
{
namespace
{
using test::widgetMouse;
const juce::ModifierKeys kMiddle { juce::ModifierKeys::middleButtonModifier };

// Layout areas are in the panel's own coordinates, so their centres can be used directly as mouse
// positions.
juce::Point<float> centre (juce::Rectangle<int> r) { return r.getCentre().toFloat(); }

// Fixture that is itself the BehaviourPanel, so `p` and `host` are plain members in every test.
// The parameter is the UI scale, and pixel expectations are derived from the laid-out areas or
// from the scale.
struct Mouse : ::testing::TestWithParam<float>, BehaviourPanel
{
    Mouse() { open (GetParam()); }
    VoiceSettingsComponent& panel() { return *p; }
    // A click without movement. The release carries no mouse buttons, since the button is already
    // up by then.
    void press (juce::Point<float> at, juce::ModifierKeys mods = test::kLeftButton, int clicks = 1)
    {
        p->mouseDown (widgetMouse (*p, at, mods, clicks));
        p->mouseUp (widgetMouse (*p, at, mods.withoutMouseButtons(), clicks));
    }
    // A decoded 2-second file as the source.
    void loadFile()
    {
        test::TempFolder dir ("tq-panelmouse-");
        const auto wav = dir.child ("tone.wav");
        {
            // The inner scope destroys the writer, which completes the WAV header and closes the
            // stream it owns, before the file is decoded. 88200 samples at 44100 Hz make the 2
            // seconds.
            juce::AudioBuffer<float> b (1, 88200);
            for (int i = 0; i < b.getNumSamples(); ++i)
                b.setSample (0, i, 0.5f * std::sin (i * 0.05f));
            juce::WavAudioFormat format;
            std::unique_ptr<juce::AudioFormatWriter> w (format.createWriterFor (new juce::FileOutputStream (wav), 44100.0, 1, 16, {}, 0));
            w->writeFromAudioSampleBuffer (b, 0, b.getNumSamples());
        }
        juce::String message;
        // A failed ASSERT here leaves loadFile() but not the test that called it.
        ASSERT_TRUE (decodeVoiceAudioFile (host.player, wav, 44100.0, message)) << message;
        p->setSourceIsFile (true);
        ASSERT_FALSE (p->layoutState.waveformArea.isEmpty());
    }
    // The panel goes first because it refers to the host. The recorder's file source is then
    // cleared before the base class destroys the host.
    ~Mouse() override
    {
        p.reset();
        host.recorder.setFileSource (nullptr);
    }
};
} // namespace

TEST_P (Mouse, CardSplitterKeepsEveryCardAtLeastItsMinimum)
{
    auto& L = p->layoutState;
    auto& w = host.state.cardWeights;
    ASSERT_FALSE (L.cardSplitterAreas[0].isEmpty());
    const auto at = centre (L.cardSplitterAreas[0]);
    test::dragThrough (*p, { at, at + juce::Point<float> (4000.0f, 0.0f) });
    EXPECT_FLOAT_EQ (w[0], 1.75f + 0.7f - 0.35f);
    EXPECT_FLOAT_EQ (w[1], 0.35f);
    EXPECT_FLOAT_EQ (w[2], 1.05f);
    // The splitter moved with the weights, so its area is read again from the layout.
    const auto again = centre (L.cardSplitterAreas[0]);
    test::dragThrough (*p, { again, again - juce::Point<float> (4000.0f, 0.0f) });
    EXPECT_FLOAT_EQ (w[0], 0.35f);
    test::doubleClick (*p, centre (L.cardSplitterAreas[0]));
    EXPECT_FLOAT_EQ (w[0], 1.75f);
    EXPECT_FLOAT_EQ (w[1], 0.7f);
}

TEST_P (Mouse, RowSplitterGrowsTheCardRowUpToItsLimit)
{
    auto& L = p->layoutState;
    ASSERT_FALSE (L.rowSplitterArea.isEmpty());
    const int height = p->getHeight();
    const auto at = centre (L.rowSplitterArea);
    test::dragThrough (*p, { at, at + juce::Point<float> (0.0f, 500.0f) });
    // At scale 1 the limit is 2 * 110 = 220 pixels and at 1.5 it is 2 * 165 = 330, so the
    // 500-pixel drag passes it at both scales.
    const int limit = 2 * p->sc (110.0f);
    EXPECT_EQ (L.cardRowExtraHeight, limit);
    EXPECT_EQ (p->getHeight(), height + limit);
    EXPECT_TRUE (host.state.cardRowHeightSetByUser);
    // The stored height is in unscaled units: 330 pixels at scale 1.5 are kept as 220, the same as
    // at scale 1.
    EXPECT_EQ (host.state.cardRowExtraUnits, juce::roundToInt (limit / GetParam()));
    test::doubleClick (*p, centre (L.rowSplitterArea));
    EXPECT_EQ (L.cardRowExtraHeight, 0);
    EXPECT_FALSE (host.state.cardRowHeightSetByUser);
}

TEST_P (Mouse, MeterHandlesSetTheGateKnobs)
{
    p->setVoiceTab (VoiceSettingsComponent::tabInput);
    juce::Image image (juce::Image::ARGB, p->getWidth(), p->getHeight(), true);
    juce::Graphics g (image);
    // The handle areas are empty until the meter has been drawn, so the panel is painted into an
    // image before any press.
    p->paintEntireComponent (g, false);  // the meter's drawing stores the handles
    auto& L = p->layoutState;
    ASSERT_FALSE (L.gateOnHandleArea.isEmpty());
    const auto meter = L.meterArea.toFloat();
    test::dragThrough (*p, { centre (L.gateOnHandleArea), { meter.getX() - 50.0f, meter.getCentreY() } });
    // -60 is the left end of the meter and not of the knob, which reads -72 in the level view
    // test.
    EXPECT_EQ (p->input.gateOnKnob.getValue(), -60.0);
    // The handle has moved to the left end; painting again stores its new area for the next drag.
    p->paintEntireComponent (g, false);
    test::dragThrough (*p, { centre (L.gateOnHandleArea), { meter.getRight() + 50.0f, meter.getCentreY() } });
    EXPECT_EQ (p->input.gateOnKnob.getValue(), -6.0);  // the knob's top
    EXPECT_EQ (p->display.draggedGateHandle, 0);
}

TEST_P (Mouse, GateLineFromTheLevelView)
{
    auto& L = p->layoutState;
    ASSERT_FALSE (L.gateHandleArea.isEmpty());
    const auto view = L.gateHandleArea.toFloat();
    // The exact middle gives the smallest level, shown as -72 dB.
    p->mouseDown (widgetMouse (*p, { view.getX() + 2.0f, view.getY() + view.getHeight() * 0.5f }));
    // 20 * log10 (0.00025) is about -72.04 dB, which the knob reads as -72. The floor keeps the
    // level above zero, where the logarithm has no finite value. The press alone sets it, without
    // a drag.
    EXPECT_FLOAT_EQ (host.tracker.gateOn.load(), 0.00025f);
    EXPECT_EQ (p->input.gateOnKnob.getValue(), -72.0);
    p->mouseUp (widgetMouse (*p, { view.getX() + 2.0f, view.getY() }, {}));
    // The right half drags the NOTE OFF line.
    p->mouseDown (widgetMouse (*p, { view.getRight() - 2.0f, view.getY() + 1.0f }));
    // One pixel below the top is a different share of the height at each scale, yet 0.9 is
    // expected at both: it is the upper limit of the line.
    EXPECT_FLOAT_EQ (host.tracker.gateOff.load(), 0.9f);
    p->mouseUp (widgetMouse (*p, { view.getRight() - 2.0f, view.getY() + 1.0f }, {}));
}

TEST_P (Mouse, WaveformSeekLoopPanAndZoom)
{
    loadFile();
    auto& L = p->layoutState;
    const auto strip = L.waveformArea.toFloat();
    const auto length = host.player.getFileLength();
    const auto y = strip.getCentreY();
    // Turns a fraction of the strip into a pixel position. While the view shows the whole file, it
    // is also the fraction of the file.
    const auto xAt = [&] (double f) { return strip.getX() + static_cast<float> (f) * strip.getWidth(); };

    press ({ xAt (0.5), y });
    // Half of the last index, 88199, is 44099.5. One pixel covers length / width samples, so the
    // position can be known only to that step plus one sample for rounding.
    EXPECT_NEAR (static_cast<double> (host.player.getFilePlayPos()), (length - 1) * 0.5, length / strip.getWidth() + 1.0);

    // From a quarter to three quarters of the file: the loop should run from about sample 22050 to
    // 66150.
    test::dragThrough (*p, { { xAt (0.25), y }, { xAt (0.75), y } }, test::kRightButton);
    EXPECT_TRUE (p->display.fileLoop);
    EXPECT_NEAR (static_cast<double> (p->display.fileLoopStart), length * 0.25, length / strip.getWidth() + 1.0);
    EXPECT_NEAR (static_cast<double> (p->display.fileLoopEnd), length * 0.75, length / strip.getWidth() + 1.0);
    // A right click without a drag clears it.
    test::dragThrough (*p, { { xAt (0.5), y }, { xAt (0.5) + 3.0f, y } }, test::kRightButton);
    // The pointer moved 3 pixels, which still counts as a click and not as a new, tiny loop.
    EXPECT_FALSE (p->display.fileLoop);

    // Four steps in, four out: the same width.
    for (int i = 0; i < 4; ++i)
        p->mouseWheelMove (widgetMouse (*p, { xAt (0.3), y }, {}), juce::MouseWheelDetails { 0.0f, 1.0f, false, false, false });
    const double zoomed = p->display.fileViewEnd - p->display.fileViewStart;
    // Each wheel step divides the visible width by 1.35, so after four about 0.301 of the file is
    // shown.
    EXPECT_NEAR (zoomed, std::pow (1.0 / 1.35, 4.0), 1.0e-9);
    // A middle drag to the left pans later in the file.
    const double before = p->display.fileViewStart;
    test::dragThrough (*p, { { xAt (0.6), y }, { xAt (0.4), y } }, kMiddle);
    // The drag covers 0.2 of the strip, and the strip now shows `zoomed` of the file, so the view
    // shifts by 0.2 * 0.301, about 0.06 of the file.
    EXPECT_NEAR (p->display.fileViewStart - before, 0.2 * zoomed, 1.0e-6);
    for (int i = 0; i < 4; ++i)
        p->mouseWheelMove (widgetMouse (*p, { xAt (0.3), y }, {}), juce::MouseWheelDetails { 0.0f, -1.0f, false, false, false });
    EXPECT_NEAR (p->display.fileViewEnd - p->display.fileViewStart, 1.0, 1.0e-9);
    // The view is narrowed by hand because the zoom out has already brought back the full width,
    // and a double click would then have nothing visible to reset.
    p->display.fileViewStart = 0.2;
    p->display.fileViewEnd = 0.4;
    p->mouseDoubleClick (widgetMouse (*p, { xAt (0.5), y }, test::kLeftButton, 2));
    EXPECT_EQ (p->display.fileViewStart, 0.0);
    EXPECT_EQ (p->display.fileViewEnd, 1.0);
}

TEST_P (Mouse, SourceSwitchAndHeaderChips)
{
    auto& L = p->layoutState;
    // The switch is split into halves, MIC on the left and FILE on the right; the presses land 2
    // pixels inside each end.
    const auto sw = L.sourceSwitchArea.toFloat();
    press ({ sw.getRight() - 2.0f, sw.getCentreY() });
    EXPECT_TRUE (host.getInputRecorder().isSourceFile());
    press ({ sw.getX() + 2.0f, sw.getCentreY() });
    EXPECT_FALSE (host.getInputRecorder().isSourceFile());

    // One press has to change three things together: the tracker, the stored monitor state and the
    // preview toggle on the panel.
    press (centre (L.monitorToggleArea));
    EXPECT_TRUE (host.trackerOn);
    EXPECT_TRUE (host.state.monitorOn);
    EXPECT_TRUE (p->frame.livePreviewToggle.getToggleState());
    press (centre (L.monitorToggleArea));
    EXPECT_FALSE (host.trackerOn);

    // Arming with the input off switches it on first, without the settings.
    press (centre (L.recordToggleArea));
    EXPECT_TRUE (host.state.recordOn);
    EXPECT_TRUE (host.trackerOn);
    EXPECT_FALSE (host.inputOnWithSettings);
    std::vector<bool> menus;
    // The hook replaces the real popup menu and notes which chip asked for it, so the expected
    // order is record (false) and then monitor (true).
    p->pageHooks.showRecordFilterMenu = [&] (bool monitor, juce::Rectangle<int>) { menus.push_back (monitor); };
    press (centre (L.recordToggleArea), test::kRightButton);
    press (centre (L.monitorToggleArea), test::kRightButton);
    EXPECT_EQ (menus, (std::vector<bool> { false, true }));
    EXPECT_TRUE (host.state.recordOn);  // a menu press toggles nothing
}

// The same press on FILE has two meanings. With no file loaded it switches the source and opens no
// chooser; with a file already playing as the source it opens one.
TEST_P (Mouse, FileAgainOnceAFileIsTheSourceChoosesAnother)
{
    TQ_SKIP_WITHOUT_DISPLAY();
    test::ForgivingXErrors forgiving;  // the chooser's own window
    const auto sw = p->layoutState.sourceSwitchArea.toFloat();
    const juce::Point<float> fileHalf { sw.getRight() - 2.0f, sw.getCentreY() };
    press (fileHalf);  // no file yet: FILE only switches the source
    EXPECT_TRUE (host.getInputRecorder().isSourceFile());
    EXPECT_EQ (p->audioFileChooser, nullptr);

    loadFile();
    press (fileHalf);
    ASSERT_NE (p->audioFileChooser, nullptr);
    EXPECT_TRUE (host.getInputRecorder().isSourceFile());
    EXPECT_EQ (host.player.getFileLength(), 88200);  // the loaded file stays until another is chosen
    // Closes the chooser here, before the fixture takes the panel down.
    p->audioFileChooser.reset();
}

TEST_P (Mouse, OutBoxesStepThroughTheirFourStates)
{
    p->setVoiceTab (VoiceSettingsComponent::tabOut);
    auto& L = p->layoutState;
    ASSERT_FALSE (L.outputBoxAreas[0].isEmpty());
    auto& mon = host.state.monitorChoices[CaptureNotes];
    auto& rec = host.state.recordChoices[CaptureNotes];
    // Both flags start off so that the cycle has a known beginning: monitor, record, both, none.
    // The fourth press must return to the start.
    mon = rec = false;
    const std::pair<bool, bool> steps[] = { { true, false }, { false, true }, { true, true }, { false, false } };
    for (const auto& [m, r] : steps)
    {
        press (centre (L.outputBoxAreas[0]));
        EXPECT_EQ (mon, m);
        EXPECT_EQ (rec, r);
        // Overdub is the opposite of recording for the notes box, so it has to follow on each step
        // and not just when recording is switched on.
        EXPECT_EQ (host.state.notesOverdub, ! r);
    }
}

TEST_P (Mouse, PadTilesAddTriggersAndOneReject)
{
    p->setVoiceTab (VoiceSettingsComponent::tabTrig);
    // The toggle is set without notifying its listeners, so the tab is selected again to lay out
    // the page with the triggers active.
    p->trig.triggersActiveToggle.setToggleState (true, juce::dontSendNotification);
    p->setVoiceTab (VoiceSettingsComponent::tabTrig);
    auto& L = p->layoutState;
    // With one trigger, tile 0 is that trigger and tile 1 is the add tile. After the add, tiles 0
    // and 1 are triggers, so "+ TRIGGER" moves to 2 and "+ REJECT" to 3.
    ASSERT_EQ (p->triggers.size(), 1u);
    ASSERT_FALSE (L.trigPadAreas[1].isEmpty());
    press (centre (L.trigPadAreas[1]));
    ASSERT_EQ (p->triggers.size(), 2u);
    EXPECT_EQ (p->triggers[1].name, "Trigger 2");
    EXPECT_EQ (p->triggers[1].note, 38);
    EXPECT_EQ (p->getSelectedTrigger(), 1);
    // The tile areas are refreshed by a new layout; the next press relies on their shifted
    // positions.
    p->resized();
    press (centre (L.trigPadAreas[3]));  // "+ REJECT" sits after "+ TRIGGER"
    ASSERT_EQ (p->triggers.size(), 3u);
    EXPECT_EQ (p->triggers[2].type, PercussiveTrigger::reject);
    EXPECT_FALSE (p->triggers[2].vel);
    EXPECT_EQ (host.lastTip().title, "Reject pad added");
    press (centre (L.trigPadAreas[0]));
    EXPECT_EQ (p->getSelectedTrigger(), 0);
}

// Runs each test of the fixture twice, at scale 1 and at 1.5.
INSTANTIATE_TEST_SUITE_P (Scales, Mouse, ::testing::Values (1.0f, 1.5f));

// A right click on a take tile auditions it through slot 8 of the processor's trigger pads; a
// left click arms a redo of that take.
TEST (VoicePanelTakeTiles, RightClickAuditionsLeftClickRedoes)
{
    test::RealBusesLock lock;
    BehaviourPanel panel;
    TonquillAudioProcessor processor;
    panel.host.processor = &processor;
    panel.open();
    auto& p = *panel.p;
    p.setVoiceTab (VoiceSettingsComponent::tabTrig);
    juce::AudioBuffer<float> take (1, 2205);
    take.clear();
    take.setSample (0, 10, 0.5f);
    // The two hooks stand for the page's tiles: x from 400 to 419 is take 2, any other place is no
    // tile, and audio exists for take 2 of pad 0 alone.
    p.pageHooks.takeTileAt = [] (juce::Point<int> at) { return at.x >= 400 && at.x < 420 ? 2 : -1; };
    p.pageHooks.takeAudio = [&take] (int pad, int i) { return pad == 0 && i == 2 ? &take : nullptr; };
    const juce::Point<float> tile (410.0f, 5.0f);
    p.mouseDown (widgetMouse (p, tile, test::kRightButton));
    // The one nonzero sample, 0.5 at index 10, shows that the take's content arrived and not just
    // its length.
    const auto& slot = processor.block.pads.samples[8];
    EXPECT_EQ (slot.getNumSamples(), 2205);
    EXPECT_EQ (slot.getSample (0, 10), 0.5f);
    // No block is processed in this test, so the hit stays pending and can be read here.
    EXPECT_EQ (processor.block.pads.pendingHit.load(), 8);
    EXPECT_FALSE (p.captureArmed);

    p.mouseDown (widgetMouse (p, tile, test::kLeftButton));
    // Takes are counted from 0 inside and from 1 in the text, so index 2 is announced as take 3.
    EXPECT_EQ (p.redoTakeIndex, 2);
    EXPECT_TRUE (p.captureArmed);
    // The input was off, so arming switched it on and remembers having done so.
    EXPECT_TRUE (p.captureTurnedInputOn);
    EXPECT_TRUE (panel.host.trackerOn);
    EXPECT_EQ (panel.host.lastTip().title, "Redo take 3");
    EXPECT_EQ (panel.host.lastTip().text, "Play the sound once - it replaces just that take.");
    // The processor was declared after the panel's owner and is destroyed before it, so the panel
    // is closed first.
    panel.p.reset();
}

} // namespace tq::testpanel
