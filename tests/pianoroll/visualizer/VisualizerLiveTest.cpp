// The built-in synth holds a note through real blocks; the header scope and a Visualizer
// opened on the roll both draw a trace that leaves the centre line. The blocks and the scope
// ticks run on the test thread one after the other, so no timing is involved.

#include "editor/header/HeaderScopeEditorFixture.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

// How far apart the highest and lowest changed rows lie within `area`, comparing a painting
// of silence with one of the note.
int changedRowSpan (const juce::Image& before, const juce::Image& after, juce::Rectangle<int> area)
{
    int top = area.getBottom(), bottom = area.getY() - 1;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto a = before.getPixelAt (x, y), b = after.getPixelAt (x, y);
            const int d = std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue());
            if (d > 60)
            {
                top = std::min (top, y);
                bottom = std::max (bottom, y);
            }
        }
    return bottom - top;
}

juce::Image paintOf (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (image);
    c.paint (g);
    return image;
}

class VisualizerLiveTest : public test::HeaderScopeEditorTest
{
protected:
    void SetUp() override
    {
        HeaderScopeEditorTest::SetUp();
        processor->prepareToPlay (44100.0, 512);
        processor->setBuiltInKind (BuiltInInstrumentType::synth);
    }

    // Blocks of the live output; the first carries `first`.
    void runBlocks (int count, std::optional<juce::MidiMessage> first = std::nullopt)
    {
        for (int b = 0; b < count; ++b)
        {
            juce::AudioBuffer<float> buffer (std::max (2, processor->getTotalNumOutputChannels()), 512);
            buffer.clear();
            juce::MidiBuffer midi;
            if (b == 0 && first)
                midi.addEvent (*first, 0);
            processor->processBlock (buffer, midi);
        }
    }

    SteppedRollClock clock;
};

TEST_F (VisualizerLiveTest, AHeldNoteOnTheBuiltInSynthDrawsATraceInBothScopes)
{
    auto& e = openEditor();
    e.stopTicking();
    e.setSize (1600, 900);
    auto& scope = e.headerScope;
    scope.stopTimer();  // the test runs the scope's ticks
    ASSERT_TRUE (scope.isVisible());
    auto* v = e.roll.openVisualizer();
    ASSERT_NE (v, nullptr);
    v->stopScope();
    v->clock = &clock;
    clock.pointerOver = false;
    ASSERT_TRUE (processor->block.meters.captureEnabled.load());

    const auto tickBoth = [&]
    {
        for (int t = 0; t < 3; ++t)
        {
            scope.tickWith (scope.readFeed());
            clock.advance (16.0);
            v->tick();
        }
    };

    runBlocks (8);
    tickBoth();
    const auto scopeSilent = paintOf (scope), windowSilent = paintOf (*v);

    runBlocks (40, juce::MidiMessage::noteOn (1, 57, static_cast<juce::uint8> (110)));
    ASSERT_GT (processor->block.meters.lowestHeldNoteFrequency.load(), 200.0f) << "the note is held";
    tickBoth();
    const auto scopeNote = paintOf (scope), windowNote = paintOf (*v);

    EXPECT_GT (scope.engine.peak, 0.01f);
    const int scopeHeight = scope.getHeight() - 9;
    EXPECT_GE (changedRowSpan (scopeSilent, scopeNote, { 6, 4, scope.getWidth() / 2, scopeHeight }), scopeHeight / 3)
        << "the header trace swings away from its centre line";

    EXPECT_NE (v->getLevelText(), "-80.0 dB");
    const auto area = v->hits.viewArea.toNearestInt();
    // unscaled (full scale at 0.45 of the height), so a quiet synth swings less: a flat line
    // changes at most the few rows of its glow
    EXPECT_GE (changedRowSpan (windowSilent, windowNote, area), 16) << "the Visualizer's trace is not flat";

    // The same signal through the XY view fills the figure beyond a line through the centre.
    v->handleViewMenuResult (2);
    runBlocks (4);
    clock.advance (16.0);
    v->tick();
    EXPECT_LT (v->xyGain, 100.0f);

    runBlocks (2, juce::MidiMessage::noteOff (1, 57));
}

TEST_F (VisualizerLiveTest, TheSyncedSpinReadsTheProcessorsTransport)
{
    Oscilloscope v (processor.get());
    v.clock = &clock;
    processor->setTimeSignature (3, 4);
    processor->ownTransportPlaying.store (true);
    processor->playHead.ppqPosition.store (1.5);
    EXPECT_NEAR (v.getSyncPhase(), 3.14159265f, 1.0e-5f) << "half of a 3/4 bar";
    // stopped: the play head's position no longer counts; the last beat goes on at the tempo
    processor->ownTransportPlaying.store (false);
    processor->playHead.ppqPosition.store (0.0);
    clock.advance (100.0);
    v.bpm = 120.0;
    EXPECT_NEAR (v.getSyncPhase(), static_cast<float> ((1.7 / 3.0) * 2.0 * 3.14159265358979), 1.0e-5f);
}

} // namespace
} // namespace tq
