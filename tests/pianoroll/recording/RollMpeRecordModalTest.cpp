// The recording modal: status lines per build and MIDI activity, the simplify section per
// capture and mode, captions, the timing offset, every control's setting or processor flag,
// closing, and the card and slider drags.

#include "RecordingPanelsFixture.h"

namespace tq::test
{

// Checks the recording modal through the texts and rectangles its paint leaves in the layout, and
// through presses on those rectangles. Controls write to the settings singleton, to atomics on an
// attached processor, or to both, and the tests compare the two sides. Settings and layout are
// shared state, so a test paints after changing either a setting or a processor flag and before it
// reads a text or a rectangle. Slider drags keep their own state in the roll, which outlives the
// modal being closed.
class RollMpeRecordTest : public RecordingPanelsTest
{
protected:
    void SetUp() override
    {
        RecordingPanelsTest::SetUp();
        roll->setSize (1600, 1400);  // room for the whole card at 200 %, which a smaller roll shrinks
        roll->mpeRecordOpen = true;
        paint();
    }
    // Two paints: the first measures the card, the second draws it at its height.
    juce::Image paint()
    {
        paintSlot (PaintSlot::mpeRecordModal);
        return paintSlot (PaintSlot::mpeRecordModal);
    }
    const RollMpeRecordLayout& layout() const { return panels().mpe; }
    bool drew (const juce::String& text) const { return layout().texts.contains (text); }
    // An empty rectangle means the control isn't drawn. The ASSERT then returns from this helper
    // only, so the test goes on without the press. The paint afterwards gives the next press
    // current rectangles, since a press can change the card's height and move the controls.
    void press (const juce::Rectangle<float>& r, int mods = kLeft)
    {
        ASSERT_FALSE (r.isEmpty());
        pressAt (r.getCentre(), mods);
        paint();
    }
};

TEST_F (RollMpeRecordTest, StatusLinesPerBuildAndMidiActivity)
{
    struct Case
    {
        const char* name;
        bool withProcessor;
        juce::AudioProcessor::WrapperType type;
        bool ignoreHost;
        juce::StringArray inputs;
        bool recentMidi;
        const char* line1;
        const char* line2;
    };
    using W = juce::AudioProcessor;
    const Case cases[] = {
        { "no processor", false, W::wrapperType_Standalone, false, {}, false, "No MIDI inputs enabled", "Waiting for MIDI" },
        { "standalone, inputs, playing", true, W::wrapperType_Standalone, false, { "Keys A", "Pad B" }, true,
          "Inputs: Keys A, Pad B", "Receiving MIDI" },
        { "standalone, none", true, W::wrapperType_Standalone, false, {}, true, "No MIDI inputs enabled", "Receiving MIDI" },
        { "plug-in ignoring the host", true, W::wrapperType_VST3, true, {}, false, "DAW MIDI: ignored", "Waiting for MIDI" },
        { "plug-in with a direct input", true, W::wrapperType_VST3, false, { "Keys A" }, true,
          "DAW MIDI: on (keys / piano roll pass through)", "Also direct: Keys A" },
    };
    for (const int percent : { 100, 200 })
        for (const auto& c : cases)
        {
            setScale (percent);
            const float s = percent / 100.0f;
            // The case without a processor runs again at 200 %, after the last case at 100 %
            // attached one, so the processor and the plug-in context are cleared before each case.
            roll->processor = nullptr;
            AppSettings::getInstance().pluginContext = false;
            if (c.withProcessor)
            {
                auto& p = attachProcessor (c.type);
                p.block.midiInIgnoreHost.store (c.ignoreHost);
                // A stamp 100 ms old is recent enough to count as activity, and 0 stands for no
                // message.
                p.midiInputQueue.lastMidiMessageMs.store (c.recentMidi ? juce::Time::getMillisecondCounter() - 100 : 0);
            }
            panels().enabledInputs = c.inputs;
            const auto image = paint();
            EXPECT_TRUE (drew (c.line1)) << c.name;
            EXPECT_TRUE (drew (c.line2)) << c.name;
            // the activity dot, 9 across at x + 36 in the middle of the status box
            const auto& card = layout().card;
            // Half of the 9 px dot added to its 36 px offset gives 40.5. Both offsets scale, so at
            // 200 % the pixel read is 81 right of and 168 below the card's corner.
            const auto dot = at (image, { card.getX() + 40.5f * s, card.getY() + 84.0f * s });
            const auto expected = c.recentMidi && c.withProcessor ? getTheme().getPlayColour() : juce::Colour (0xFF475569);
            EXPECT_TRUE (near (dot, expected, 6)) << c.name << " at " << percent;
            // At 200 % the card is 1472 wide, which the 1600 px roll of SetUp can hold.
            EXPECT_NEAR (card.getWidth(), 736.0f * s, 0.01f);
        }
}

TEST_F (RollMpeRecordTest, MidiSeenByTheBlockLightsTheDotForTwoSeconds)
{
    auto& p = attachProcessor();
    // The processor has to be prepared before its first block, with a block size that covers the
    // 256 samples used here.
    p.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> audio (2, 256);
    juce::MidiBuffer midi;
    p.processBlock (audio, midi);
    paint();
    EXPECT_TRUE (drew ("Waiting for MIDI")) << "an empty block is no activity";
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 0);
    p.processBlock (audio, midi);
    paint();
    EXPECT_TRUE (drew ("Receiving MIDI"));
    // Moving the stamp 2500 ms back puts it past the two-second window without making the test
    // wait.
    p.midiInputQueue.lastMidiMessageMs.store (juce::Time::getMillisecondCounter() - 2500);
    paint();
    EXPECT_TRUE (drew ("Waiting for MIDI"));
    p.releaseResources();
}

TEST_F (RollMpeRecordTest, SimplifySectionPerCaptureAndMode)
{
    struct Case
    {
        bool highSample;
        int mode;
        const char* shown;
        bool segments, sliders;
    };
    // High sample overrides the mode and hides the whole section. Mode 2 keeps the segments, so
    // another mode can still be chosen, but has no strength to set and drops both sliders.
    const Case cases[] = {
        { true, 0, "Bypassed - High sample keeps every event (~0.2 cent tolerance).", false, false },
        { false, 0, "Keeps holds flat, vibrato peaks and on-beat landmarks", true, true },
        { false, 1, "Plain shape-preserving reduction (Douglas-Peucker)", true, true },
        { false, 2, "Ships every raw sample - heavy, for forensic capture", true, false },
    };
    auto& settings = AppSettings::getInstance();
    for (const int percent : { 100, 200 })
        for (const auto& c : cases)
        {
            setScale (percent);
            settings.mpeHighSampleRecording = c.highSample;
            settings.recordSimplifyMode = c.mode;
            paint();
            const auto& L = layout();
            EXPECT_TRUE (drew (c.shown)) << c.mode << " " << c.highSample;
            EXPECT_EQ (drew ("Set Capture to Standard to reduce takes."), c.highSample);
            // An empty rectangle in the layout is how a control that isn't drawn is recognised.
            EXPECT_EQ (! L.simplify[0].isEmpty(), c.segments);
            EXPECT_EQ (! L.sliderHits[0].isEmpty() && ! L.sliderHits[1].isEmpty(), c.sliders);
            EXPECT_TRUE (drew (c.highSample ? "~3x denser event capture, kept almost verbatim - heavy on purpose"
                                            : "Throttled event capture - the take is then reduced below"));
            // the card grew or shrank to its content, kept inside the roll
            EXPECT_GE (L.card.getHeight(), 200.0f);
            EXPECT_GE (L.card.getY(), 4.0f);
        }
    // a slider can't be reached while High sample hides it
    settings.mpeHighSampleRecording = false;
    settings.recordSimplifyMode = 0;
    paint();
    // The point is copied while the slider is shown, because its rectangle is empty once High
    // sample hides it. The later press lands on the old place and must not start a drag.
    const auto sliderPoint = layout().sliderHits[0].getCentre();
    settings.mpeHighSampleRecording = true;
    paint();
    pressAt (sliderPoint);
    EXPECT_EQ (roll->panelSliders.recordSimplifySlider, -1);
}

TEST_F (RollMpeRecordTest, SliderCaptionsAndTimingOffsetTexts)
{
    auto& settings = AppSettings::getInstance();
    struct Case
    {
        float pitch, expression;
        int offset;
        const char* pitchCaption;
        const char* expressionCaption;
        const char* offsetText;
    };
    // The middle row pins a curve: a straight line from 1 cent at 0 % to 8 cents at 100 % would
    // give 4.5 at 50 %, not 3. A positive offset carries a plus sign, and zero has no sign.
    const Case cases[] = {
        { 0.5f, 0.75f, 0, "50% - keeps pitch detail above ~3 cents", "75% - pressure / slide / pan lanes", "0 ms" },
        { 1.0f, 0.0f, 25, "100% - keeps pitch detail above ~8 cents", "0% - pressure / slide / pan lanes", "+25 ms" },
        { 0.0f, 1.0f, -40, "0% - keeps pitch detail above ~1 cents", "100% - pressure / slide / pan lanes", "-40 ms" },
    };
    for (const auto& c : cases)
    {
        settings.recordSimplifyStrength = c.pitch;
        settings.recordSimplifyStrengthExpr = c.expression;
        settings.recordOffsetMs = c.offset;
        paint();
        EXPECT_TRUE (drew (c.pitchCaption)) << c.pitchCaption;
        EXPECT_TRUE (drew (c.expressionCaption)) << c.expressionCaption;
        EXPECT_TRUE (drew (c.offsetText)) << c.offsetText;
    }
}

TEST_F (RollMpeRecordTest, EachControlSetsItsSettingOrProcessorFlag)
{
    auto& p = attachProcessor();
    auto& settings = AppSettings::getInstance();
    paint();
    struct Case
    {
        const char* name;
        std::function<juce::Rectangle<float> (const RollMpeRecordLayout&)> where;
        std::function<bool()> check;
    };
    // The order matters, since each case starts from what the ones before it left. Standard has to
    // undo High sample before the simplify segments can be pressed, because they aren't drawn
    // under High sample. Pitch is pressed twice, off and on, and the slide arm at index 2 must
    // survive both. Musical comes last of the three modes, which decides the mode found in the
    // file at the end.
    const Case cases[] = {
        { "High sample", [] (const RollMpeRecordLayout& l) { return l.capture[1]; },
          [&] { return settings.mpeHighSampleRecording && p.highSampleCapture.load(); } },
        { "Standard", [] (const RollMpeRecordLayout& l) { return l.capture[0]; },
          [&] { return ! settings.mpeHighSampleRecording && ! p.highSampleCapture.load(); } },
        { "Geometric", [] (const RollMpeRecordLayout& l) { return l.simplify[1]; }, [&] { return settings.recordSimplifyMode == 1; } },
        { "Off", [] (const RollMpeRecordLayout& l) { return l.simplify[2]; }, [&] { return settings.recordSimplifyMode == 2; } },
        { "Musical", [] (const RollMpeRecordLayout& l) { return l.simplify[0]; }, [&] { return settings.recordSimplifyMode == 0; } },
        { "Pressure off", [] (const RollMpeRecordLayout& l) { return l.expression[1]; },
          [&] { return ! roll->expr.recArmed[1] && ! p.recordPressure.load(); } },
        { "Pan on", [] (const RollMpeRecordLayout& l) { return l.expression[3]; },
          [&] { return roll->expr.recArmed[3] && p.recordPan.load(); } },
        { "Pitch switches expression recording off", [] (const RollMpeRecordLayout& l) { return l.expression[0]; },
          [&] { return ! p.recordExpression.load() && roll->expr.recArmed[2] && roll->mpeRecordOpen; } },
        { "and on again", [] (const RollMpeRecordLayout& l) { return l.expression[0]; },
          [&] { return p.recordExpression.load() && roll->expr.recArmed[2]; } },
        { "96st", [] (const RollMpeRecordLayout& l) { return l.bendRange[3]; }, [&] { return p.recordBendRangeOverride.load() == 96; } },
        { "Auto", [] (const RollMpeRecordLayout& l) { return l.bendRange[0]; }, [&] { return p.recordBendRangeOverride.load() == 0; } },
        { "LFO capture", [] (const RollMpeRecordLayout& l) { return l.lfoRow; }, [&] { return ! settings.recordCaptureLFOs; } },
        { "fine tuning", [] (const RollMpeRecordLayout& l) { return l.fineTuningRow; }, [&] { return settings.preserveFineTuning; } },
        { "count-in", [] (const RollMpeRecordLayout& l) { return l.countInRow; }, [&] { return ! settings.recordCountIn; } },
        { "raw and simplified", [] (const RollMpeRecordLayout& l) { return l.rawRow; }, [&] { return settings.recordRawAndSimplified; } },
    };
    // These start values are the opposite of what the checks expect, so a press that did nothing
    // would fail its case.
    settings.recordCaptureLFOs = true;
    settings.preserveFineTuning = false;
    settings.recordCountIn = true;
    // Pressure starts armed and pan unarmed, so their presses show both directions. Slide is never
    // pressed and serves as the arm that has to stay on while pitch is switched.
    roll->expr.recArmed = { false, true, true, false };
    for (const auto& c : cases)
    {
        press (c.where (layout()));
        EXPECT_TRUE (c.check()) << c.name;
        EXPECT_TRUE (roll->mpeRecordOpen) << c.name;
    }
    // saved keys read back by python3's json module; the raw copy is not a key of the file
    if (const auto mode = settingsFileValue ("recordSimplifyMode"); mode.isNotEmpty())
    {
        // Only the mode is tested for being readable. If it can be read, the other keys are
        // expected in the same file too.
        EXPECT_EQ (mode, "0");
        EXPECT_EQ (settingsFileValue ("preserveFineTuning"), "true");
        EXPECT_EQ (settingsFileValue ("recordCountIn"), "false");
        EXPECT_FALSE (settingsFileHasKey ("recordRawAndSimplified"));
    }
}

TEST_F (RollMpeRecordTest, TimingOffsetButtonsClampAndReachTheProcessor)
{
    auto& p = attachProcessor();
    auto& settings = AppSettings::getInstance();
    // 140 lies within five presses of the upper limit, so the remaining presses test that the
    // value stays at 150 instead of running past it.
    settings.recordOffsetMs = 140;
    paint();
    for (int i = 0; i < 5; ++i)
        press (layout().plusRect);
    EXPECT_EQ (settings.recordOffsetMs, 150);
    EXPECT_EQ (p.recordOffsetMs.load(), 150);
    EXPECT_TRUE (drew ("+150 ms"));
    settings.recordOffsetMs = 0;
    paint();
    // From 0, 31 presses reach 150 only if each adds at least 5: steps of 4 would end at 124.
    for (int i = 0; i < 31; ++i)
        press (layout().plusRect);
    EXPECT_EQ (settings.recordOffsetMs, 150);
    // -148 is 2 ms from the lower limit, so a full step down has to be cut short at -150 rather
    // than skipped.
    settings.recordOffsetMs = -148;
    paint();
    press (layout().minusRect);
    press (layout().minusRect);
    EXPECT_EQ (settings.recordOffsetMs, -150);
    // The processor holds its own copy of the offset, which has to be the clamped value as well.
    EXPECT_EQ (p.recordOffsetMs.load(), -150);
    if (const auto saved = settingsFileValue ("recordOffsetMs"); saved.isNotEmpty())
    {
        EXPECT_EQ (saved, "-150");
    }
}

TEST_F (RollMpeRecordTest, BendRangeWithoutAProcessorIsIgnoredAndReadsAutoFortyEight)
{
    paint();
    EXPECT_TRUE (drew ("Auto (48)"));
    // With no processor there is no override to store. The press still counts as one inside the
    // card, so the modal stays open.
    press (layout().bendRange[2]);
    EXPECT_TRUE (roll->mpeRecordOpen);
    auto& p = attachProcessor();
    // With no override set, the Auto label takes its number from the processor's range, here 24
    // instead of the 48 shown without a processor.
    p.mpePitchBendRange.store (24);
    paint();
    EXPECT_TRUE (drew ("Auto (24)")) << "the effective range of the output mode";
    press (layout().bendRange[2]);
    EXPECT_EQ (p.recordBendRangeOverride.load(), 48);
    // The label now follows the override: it reads 48 although the range stored above was 24.
    EXPECT_TRUE (drew ("Auto (48)"));
}

TEST_F (RollMpeRecordTest, ClosingPresses)
{
    int midiSettings = 0;
    // Counts the calls over the whole loop. The MIDI Settings button both closes the modal and
    // asks for the settings, and the other four presses must not call this.
    roll->onShowMidiSettings = [&] { ++midiSettings; };
    struct Case
    {
        const char* name;
        std::function<juce::Point<float> (const RollMpeRecordLayout&)> where;
        bool open;
    };
    // The points are functions of the layout because it is painted anew for each case. The first
    // one is 6 px inside the card's bottom left corner, where no control lies.
    const Case cases[] = {
        { "inside on nothing", [] (const RollMpeRecordLayout& l) { return l.card.getBottomLeft().translated (6.0f, -6.0f); }, true },
        { "close", [] (const RollMpeRecordLayout& l) { return l.closeRect.getCentre(); }, false },
        { "Done", [] (const RollMpeRecordLayout& l) { return l.doneRect.getCentre(); }, false },
        { "MIDI Settings", [] (const RollMpeRecordLayout& l) { return l.midiSettingsRect.getCentre(); }, false },
        { "outside", [] (const RollMpeRecordLayout& l) { return l.card.getTopLeft().translated (-2.0f, -2.0f); }, false },
    };
    for (const auto& c : cases)
    {
        roll->mpeRecordOpen = true;
        paint();
        pressAt (c.where (layout()));
        EXPECT_EQ (roll->mpeRecordOpen, c.open) << c.name;
    }
    EXPECT_EQ (midiSettings, 1);
}

TEST_F (RollMpeRecordTest, CardDragMovesItAndTheDraggedPlaceStaysAfterReopening)
{
    // A roll 1200 wide leaves 464 px beside the 736 px card, room for a 40 px move without the
    // card meeting an edge.
    roll->setSize (1200, 1000);
    paint();
    const auto before = layout().card;
    // A point in the card's upper part that lies on no control, so the press takes hold of the
    // card itself.
    const juce::Point<float> grab (before.getX() + 200.0f, before.getY() + 30.0f);
    pressAt (grab);
    EXPECT_TRUE (roll->panelSliders.recordModalMoving);
    dragTo (grab, grab.translated (-40.0f, 25.0f));
    releaseAt (grab.translated (-40.0f, 25.0f));
    EXPECT_FALSE (roll->panelSliders.recordModalMoving);
    paint();
    // The card moves by the pointer's own offset, 40 left and 25 down, and doesn't jump its corner
    // to the pointer.
    EXPECT_NEAR (layout().card.getX(), before.getX() - 40.0f, 0.5f);
    EXPECT_NEAR (layout().card.getY(), before.getY() + 25.0f, 0.5f);
    pressAt (layout().closeRect.getCentre());
    // Reopens through the roll's own call rather than by setting the flag, so a reset of the place
    // on opening would show up here.
    roll->showMpeRecordModal();
    paint();
    EXPECT_NEAR (layout().card.getX(), before.getX() - 40.0f, 0.5f);
}

TEST_F (RollMpeRecordTest, SliderDragSetsTheStrengthAndTheReleaseSavesIt)
{
    auto& settings = AppSettings::getInstance();
    settings.saveSettings();
    const auto track = layout().sliderTracks[0];
    const juce::Point<float> start (track.getX() + 0.2f * track.getWidth(), track.getCentreY());
    // The end lies 30 px below the track, so the result of 0.8 also shows that y plays no part
    // once the slider is held.
    const juce::Point<float> end (track.getX() + 0.8f * track.getWidth(), track.getCentreY() + 30.0f);
    pressAt (start);
    EXPECT_EQ (roll->panelSliders.recordSimplifySlider, 0);
    EXPECT_NEAR (settings.recordSimplifyStrength, 0.2f, 0.01f);
    // Read after the press and before the drag, so the comparison below covers the drag alone. The
    // strength in memory is already 0.2 here.
    const auto savedBefore = settingsFileValue ("recordSimplifyStrength");
    dragTo (start, end);
    EXPECT_NEAR (settings.recordSimplifyStrength, 0.8f, 0.01f);
    if (savedBefore.isNotEmpty())
    {
        EXPECT_EQ (settingsFileValue ("recordSimplifyStrength"), savedBefore) << "not saved while dragged";
    }
    releaseAt (end);
    EXPECT_EQ (roll->panelSliders.recordSimplifySlider, -1);
    if (const auto saved = settingsFileValue ("recordSimplifyStrength"); saved.isNotEmpty())
    {
        EXPECT_NEAR (saved.getFloatValue(), 0.8f, 0.01f);
    }

    // the expression slider, pressed just outside its drawn track (the hit grows by 5 px)
    paint();
    const auto expr = layout().sliderHits[1];
    pressAt ({ expr.getRight() + 1.5f, expr.getBottom() + 4.0f });
    EXPECT_EQ (roll->panelSliders.recordSimplifySlider, 1);
    // The press is 1.5 px past the right end, so the value is clamped to exactly 1 and needs no
    // tolerance.
    EXPECT_FLOAT_EQ (settings.recordSimplifyStrengthExpr, 1.0f);
    releaseAt ({ expr.getRight(), expr.getBottom() });
}

TEST_F (RollMpeRecordTest, EscapeDuringASliderDragStillSavesOnRelease)
{
    auto& settings = AppSettings::getInstance();
    const auto track = layout().sliderTracks[1];
    const juce::Point<float> at (track.getX() + 0.3f * track.getWidth(), track.getCentreY());
    pressAt (at);
    // A true result means the key was used. It closes the modal but leaves the slider held, so the
    // release has to be handled with the modal already shut, or the new strength would never reach
    // the file.
    EXPECT_TRUE (roll->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (roll->mpeRecordOpen);
    releaseAt (at);
    EXPECT_EQ (roll->panelSliders.recordSimplifySlider, -1);
    if (const auto saved = settingsFileValue ("recordSimplifyStrengthExpr"); saved.isNotEmpty())
    {
        // The file is compared with memory here and memory with 0.3 below. Together they show that
        // the pressed value was both kept and saved.
        EXPECT_NEAR (saved.getFloatValue(), settings.recordSimplifyStrengthExpr, 0.001f);
    }
    EXPECT_NEAR (settings.recordSimplifyStrengthExpr, 0.3f, 0.01f);
}

TEST_F (RollMpeRecordTest, StatusLineFollowsTheArmedFlag)
{
    auto& p = attachProcessor();
    paint();
    EXPECT_TRUE (drew ("Status: Ready - arm RECORD to capture"));
    // The flag is set directly on the processor, so the status text changes only with the next
    // paint.
    p.recordingArmed.store (true);
    paint();
    EXPECT_TRUE (drew ("Status: ARMED - play your controller to record"));
}

} // namespace tq::test
