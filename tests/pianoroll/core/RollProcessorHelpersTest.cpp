// Roll helpers that reach the processor: expression preview messages, time-signature changes
// by hand and from the host, the plug-in test and the paint-time figures.

#include "RollProcessorFixture.h"
#include "model/TimeSignature.h"

#include <vector>

namespace tq::test
{
namespace
{

// Runs the roll's helpers against a real processor and checks what arrives there: MIDI bytes, the
// time signature and the paint times. The fixture leaves the roll unbound, so a case calls bind()
// first, or omits it to check the path without a processor. Expression previews are sent by the
// roll and come out of the next processed block, where the helpers below collect them. The meter
// cases write the processor's atomics in place of a host, and the paint cases use a clock that
// moves only when told to.
class RollProcessorHelpersTest : public RollProcessorTest
{
protected:
    // Runs one block and returns the bytes of the expression messages that came out on the
    // preview path, in order.
    std::vector<std::vector<juce::uint8>> runBlockAndCollect()
    {
        processor->prepareToPlay (44100.0, 256);
        juce::AudioBuffer<float> audio (2, 256);
        audio.clear();
        // Goes in empty, so whatever is found afterwards was put there by the processor.
        juce::MidiBuffer midi;
        processor->processBlock (audio, midi);
        std::vector<std::vector<juce::uint8>> out;
        for (const auto e : midi)
        {
            const auto m = e.getMessage();
            // Only pan (controller 10), slide (74) and channel pressure are kept; other messages
            // in the block would upset the exact comparisons. The bytes are copied because the
            // message lasts for one turn of the loop.
            if ((m.isController() && (m.getControllerNumber() == 10 || m.getControllerNumber() == 74)) || m.isChannelPressure())
                out.emplace_back (m.getRawData(), m.getRawData() + m.getRawDataSize());
        }
        return out;
    }

    // Sends between preparing and processing, and returns what the one block put out.
    // runBlockAndCollect prepares a second time, so the previews sent here have to outlast that
    // call.
    std::vector<std::vector<juce::uint8>> drainAfter (const std::function<void()>& send)
    {
        processor->prepareToPlay (44100.0, 256);
        send();
        return runBlockAndCollect();
    }
};

using Bytes = std::vector<std::vector<juce::uint8>>;

// ---- expression preview ------------------------------------------------------------------------

TEST (RollExpressionPreview, SevenBitValuesRoundHalvesAwayAndClamp)
{
    // 0.5 * 127 = 63.5, which goes up to 64. Values outside 0 to 1 end at 127 or 0.
    EXPECT_EQ (expressionTo7Bit (0.5), 64);  // 63.5
    EXPECT_EQ (expressionTo7Bit (1.0), 127);
    EXPECT_EQ (expressionTo7Bit (0.0), 0);
    EXPECT_EQ (expressionTo7Bit (1.7), 127);
    EXPECT_EQ (expressionTo7Bit (-0.3), 0);
}

TEST_F (RollProcessorHelpersTest, DefaultsReachTheProcessorInOrder)
{
    bind();
    // In this mode the last used values are sent; mode 1 in the next case sends the manual ones.
    roll->mpeDefaultsMode = 0;  // the Auto set
    roll->lastPressure = 1.0;
    roll->lastSlide = 0.5;
    roll->lastPan = 0.5;
    const auto sent = drainAfter ([this] { roll->sendExpressionDefaultsPreview (1); });
    // 0xB0 is a controller and 0xD0 channel pressure, both on channel 1. Pan comes first, then
    // slide, then pressure, and 0.5 becomes 0x40.
    EXPECT_EQ (sent, (Bytes { { 0xB0, 0x0A, 0x40 }, { 0xB0, 0x4A, 0x40 }, { 0xD0, 0x7F } }));
}

TEST_F (RollProcessorHelpersTest, ManualDefaultsAndChannelClamps)
{
    bind();
    roll->mpeDefaultsMode = 1;
    roll->manualPressure = 0.0;
    roll->manualSlide = 1.0;
    // 0.25 * 127 = 31.75 is rounded to 32, the 0x20 expected below.
    roll->manualPan = 0.25;  // 31.75
    // Channels count from 1: 0 is raised to 1, giving status 0xB0, and 17 in the next call is
    // lowered to 16, giving 0xBF.
    EXPECT_EQ (drainAfter ([this] { roll->sendExpressionDefaultsPreview (0); }),
               (Bytes { { 0xB0, 0x0A, 0x20 }, { 0xB0, 0x4A, 0x7F }, { 0xD0, 0x00 } }));
    EXPECT_EQ (drainAfter ([this] { roll->sendExpressionDefaultsPreview (17); }),
               (Bytes { { 0xBF, 0x0A, 0x20 }, { 0xBF, 0x4A, 0x7F }, { 0xDF, 0x00 } }));
    EXPECT_EQ (drainAfter ([this] { roll->sendExpressionDefaultsPreviewCh16(); }),
               (Bytes { { 0xBF, 0x0A, 0x20 }, { 0xBF, 0x4A, 0x7F }, { 0xDF, 0x00 } }));
}

TEST_F (RollProcessorHelpersTest, NoteExpressionIsReadAtTheClampedFraction)
{
    bind();
    NoteData n;
    n.nn = 60;
    n.start = 2.0;
    n.len = 2.0;
    // Pan rises from 0 at the note's start to 1 at its end, so the value sent shows where the
    // curve was read.
    n.PanP = { CCPoint { 0.0, 0.0 }, CCPoint { 1.0, 1.0 } };
    const int id = processor->mainSequence.addNoteCopy (n);
    // Before the start: pan 0; past the end: pan 1; no pressure or slide points: 127 and 64.
    EXPECT_EQ (drainAfter ([&] { roll->sendNoteExpressionPreview (id, -1.0); }),
               (Bytes { { 0xBF, 0x0A, 0x00 }, { 0xBF, 0x4A, 0x40 }, { 0xDF, 0x7F } }));
    // The second argument is a fraction of the note and not a beat: 1.5 is held to 1 and reads pan
    // 0x7F, though beat 1.5 would lie before the note.
    EXPECT_EQ (drainAfter ([&] { roll->sendNoteExpressionPreview (id, 1.5); }),
               (Bytes { { 0xBF, 0x0A, 0x7F }, { 0xBF, 0x4A, 0x40 }, { 0xDF, 0x7F } }));
    // No note has this id, so not even default values are sent.
    EXPECT_TRUE (drainAfter ([&] { roll->sendNoteExpressionPreview (id + 100, 0.5); }).empty());
}

// bind() is left out, so the roll has no processor to send to. The block is still run on the
// fixture's own processor, which would show a message that got through.
TEST_F (RollProcessorHelpersTest, NothingIsSentWithoutAProcessor)
{
    const auto sent = drainAfter ([this] {
        roll->sendExpressionDefaultsPreview (1);
        roll->sendExpressionDefaultsPreviewCh16();
        roll->sendNoteExpressionPreview (1, 0.0);
    });
    EXPECT_TRUE (sent.empty());
}

// ---- time signature ----------------------------------------------------------------------------

struct MeterCase
{
    const char* name;
    int numerator, denominator;
    bool fromHost, playing;
    bool result;
    int expectNumerator, expectDenominator;
    bool followAfter;  // the follow flag starts on
    const char* hint;
};

// Takes the parameter interface alone, because RollProcessorTest already derives from
// ::testing::Test and TestWithParam would bring in that base a second time.
class RollMeterTest : public RollProcessorTest, public ::testing::WithParamInterface<MeterCase>
{
};

TEST_P (RollMeterTest, AppliesOnlyWhileStopped)
{
    const auto c = GetParam();
    bind();
    // Starts on, so that a change by hand turning it off can be told from a refused one, which
    // leaves it alone.
    processor->timeSigFollowHost.store (true);
    processor->ownTransportPlaying.store (c.playing);
    EXPECT_EQ (roll->applyTimeSignature (c.numerator, c.denominator, c.fromHost), c.result);
    EXPECT_EQ (roll->timeSigNumerator, c.expectNumerator);
    EXPECT_EQ (roll->timeSigDenominator, c.expectDenominator);
    // The roll and the processor each hold the meter, and the two must agree after a refusal as
    // well as after a change.
    EXPECT_EQ (processor->getTimeSignature(), std::make_pair (c.expectNumerator, c.expectDenominator));
    EXPECT_EQ (processor->timeSigFollowHost.load(), c.followAfter);
    EXPECT_EQ (roll->hintText, juce::String (c.hint));
}

// An accepted change by hand ends following the host; one from the host does not. A refusal
// because of playback leaves a hint, while an impossible meter is refused without one. Asking for
// the current 4/4 succeeds even during playback, since nothing would change, and leaves the follow
// flag on. The numerator may go up to 32, so 33 fails.
INSTANTIATE_TEST_SUITE_P (
    Table, RollMeterTest,
    ::testing::Values (MeterCase { "ByHandStopped", 7, 8, false, false, true, 7, 8, false, "" },
                       MeterCase { "ByHandPlaying", 7, 8, false, true, false, 4, 4, true, "Time signature applies when playback stops." },
                       MeterCase { "HostStopped", 3, 4, true, false, true, 3, 4, true, "" },
                       MeterCase { "HostPlaying", 3, 4, true, true, false, 4, 4, true,
                                   "Host changed to 3/4 - applies when playback stops." },
                       MeterCase { "SameWhilePlaying", 4, 4, false, true, true, 4, 4, true, "" },
                       MeterCase { "NumeratorTooLarge", 33, 4, false, false, false, 4, 4, true, "" },
                       MeterCase { "NumeratorZero", 0, 4, false, false, false, 4, 4, true, "" },
                       MeterCase { "DenominatorThree", 5, 3, true, false, false, 4, 4, true, "" },
                       MeterCase { "Largest", 32, 32, false, false, true, 32, 32, false, "" }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST_F (RollProcessorHelpersTest, HostPlayingCountsAsPlaying)
{
    bind();
    // Only the host's flag is set here, so it must block the change without the processor's own
    // transport running. The same call succeeds once the flag is off.
    processor->hostPlaying.store (true);
    EXPECT_FALSE (roll->applyTimeSignature (6, 8, false));
    processor->hostPlaying.store (false);
    EXPECT_TRUE (roll->applyTimeSignature (6, 8, false));
}

TEST_F (RollProcessorHelpersTest, MeterNeedsAProcessor)
{
    // Not bound: the call returns false and the roll keeps its 4/4.
    EXPECT_FALSE (roll->applyTimeSignature (3, 4, false));
    EXPECT_EQ (roll->timeSigNumerator, 4);
}

TEST_F (RollProcessorHelpersTest, TimerAppliesAHostMeterOnceStopped)
{
    bind();
    // The place where the processor publishes the host's meter; the case writes it directly, with
    // 0 for none reported.
    auto& hostSig = processor->block.published.hostTimeSignature;
    processor->timeSigFollowHost.store (true);
    hostSig.store (0);
    // Called directly, so the case does not depend on a running timer.
    roll->timerCallback();
    EXPECT_EQ (roll->timeSigNumerator, 4) << "no host meter reported";

    hostSig.store (packTimeSignature (3, 4));
    processor->ownTransportPlaying.store (true);
    // The published meter is left in place while playback runs. Unlike a direct call to
    // applyTimeSignature, the waiting timer shows no hint.
    roll->timerCallback();
    EXPECT_EQ (roll->timeSigNumerator, 4);
    EXPECT_TRUE (roll->hintText.isEmpty()) << "the timer waits without a notice";

    processor->ownTransportPlaying.store (false);
    // The value was not written again: the tick after the stop finds the same 3/4 still waiting
    // and applies it.
    roll->timerCallback();
    EXPECT_EQ (roll->timeSigNumerator, 3);
    EXPECT_EQ (processor->getTimeSignature(), std::make_pair (3, 4));
    EXPECT_TRUE (processor->timeSigFollowHost.load());

    // With following off a newly published 5/8 is ignored even though playback is stopped, and the
    // roll stays at 3/4.
    processor->timeSigFollowHost.store (false);
    hostSig.store (packTimeSignature (5, 8));
    roll->timerCallback();
    EXPECT_EQ (roll->timeSigNumerator, 3) << "not following the host";
}

// ---- plug-in builds and paint figures ------------------------------------------------------------

TEST_F (RollProcessorHelpersTest, PluginBuildForEveryWrapperButTheStandalone)
{
    EXPECT_FALSE (roll->isPluginBuild()) << "no processor";
    for (const auto& [type, plugin] : { std::pair { juce::AudioProcessor::wrapperType_Standalone, false },
                                        std::pair { juce::AudioProcessor::wrapperType_VST3, true },
                                        std::pair { juce::AudioProcessor::wrapperType_Undefined, true } })  // CLAP
    {
        // Replaces both the processor and the roll, so the binding is lost and has to be made
        // again on each turn.
        makeProcessor (type);
        bind();
        EXPECT_EQ (roll->isPluginBuild(), plugin) << type;
    }
}

TEST_F (RollProcessorHelpersTest, PaintFeedsTheFiguresOnlyWhileTheTraceRuns)
{
    bind();
    SteppedRollClock clock;
    roll->clock = &clock;
    juce::Image image (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true);
    {
        juce::Graphics g (image);
        roll->paintEntireComponent (g, false);
    }
    // The trace is still off, so this first paint must leave the figure at its start value.
    EXPECT_EQ (processor->paintTotalMs.load(), 0.0);

    processor->perfTraceEnabled.store (true);
    // A peak set by hand makes the decay visible: a paint of 0 ms leaves 10 * 0.995 = 9.95.
    processor->paintTotalMs.store (10.0);
    {
        juce::Graphics g (image);
        roll->paintEntireComponent (g, false);
    }
    // The stepped clock stands still: the paint took 0 ms, so the peak only decays.
    EXPECT_DOUBLE_EQ (processor->paintTotalMs.load(), 9.95);
    // The worst paint is kept apart from the peak, so the 10 stored above does not show up here.
    EXPECT_EQ (processor->takeWorstPaintMs(), 0.0);
}

TEST (RollPaintMeter, KeepsADecayingPeakAndTheWorstPaint)
{
    // The figures hold only the addresses of these two, which must therefore outlive each meter
    // that uses them.
    std::atomic<double> smoothed { 0.0 }, worst { 0.0 };
    const PaintTimeFigures figures { &smoothed, &worst };
    SteppedRollClock clock;
    {
        // The meter stores its time when it is destroyed, so the inner block marks the paint: the
        // clock moves 8 ms between its start and its end.
        const PaintTimeMeter meter (clock, figures, true);
        clock.advance (8.0);
    }
    EXPECT_DOUBLE_EQ (smoothed.load(), 8.0);
    EXPECT_DOUBLE_EQ (worst.load(), 8.0);
    PaintTimeMeter::record (figures, 2.0);
    // The new 2 ms is less than the decayed peak, so 8 * 0.995 = 7.96 stays. The worst value does
    // not decay.
    EXPECT_DOUBLE_EQ (smoothed.load(), 8.0 * 0.995);
    EXPECT_DOUBLE_EQ (worst.load(), 8.0);
    {
        const PaintTimeMeter idle (clock, figures, false);
        clock.advance (50.0);
    }
    EXPECT_DOUBLE_EQ (worst.load(), 8.0) << "not armed: nothing stored";
}

} // namespace
} // namespace tq::test
