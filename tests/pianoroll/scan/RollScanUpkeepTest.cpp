// The roll's timer releases what the audio thread no longer reads and reloads layers with a
// BPM once the project tempo has held for 400 ms.

#include "pianoroll/core/RollMouseEvents.h"
#include "pianoroll/core/RollProcessorFixture.h"
#include "processor/scan/ScanTestFiles.h"

#include <gtest/gtest.h>

namespace tq::test
{
namespace
{

// Calls the roll's timer by hand on a clock that the test steps, then clicks Cancel in the painted
// progress box. The timer has two jobs here: freeing analyzers that were retired when the active
// layer changed, and reloading layers whose audio has a BPM after a tempo change. The roll borrows
// local objects of the tests, so those pointers are put back before a test ends.
class RollScanUpkeepTest : public RollProcessorTest
{
};

TEST_F (RollScanUpkeepTest, TheTimerPrunesRetiredAnalyzersAndFollowsTheTempo)
{
    bind();
    SteppedRollClock clock;
    roll->clock = &clock;
    TempFolder dir ("tq-rollscan-");
    const auto wav = sineWav (dir, "loop.wav", 440.0, 0.5);
    auto& list = processor->scanLayers;
    auto first = std::make_shared<SpectralAnalyzer>();
    auto second = std::make_shared<SpectralAnalyzer>();
    // Just the second layer gets a BPM, so it alone has to follow the project tempo.
    second->audioBpm = 100.0;
    for (auto& a : { first, second })
    {
        a->loadSource (wav.getFullPathName(), 120.0, 0.0);
        ASSERT_TRUE (waitIdle (*a));
    }
    list.layers.push_back ({ 1, first, wav.getFullPathName(), false });
    list.layers.push_back ({ 2, second, wav.getFullPathName(), false });
    list.setActive (1);
    {
        // Stands in for the audio thread: the analyzer retired by the switch below must not be
        // freed while the guard lives.
        const ScanLayerList::ReaderGuard audio (list);
        list.setActive (2);
        roll->timerCallback();
        EXPECT_EQ (list.getNumRetired(), 1u) << "still read by the audio thread";
    }
    roll->timerCallback();
    EXPECT_EQ (list.getNumRetired(), 0u);

    // The first tick takes in 120, the next sees 96 and starts the wait; 399 ms are too few, one
    // more makes the 400.
    processor->tempoBpm.store (120.0);
    roll->timerCallback();
    processor->tempoBpm.store (96.0);
    roll->timerCallback();
    clock.advance (399.0);
    roll->timerCallback();
    EXPECT_FALSE (second->isLoading());
    EXPECT_EQ (second->getProjectTempo(), 120.0);
    clock.advance (1.0);
    roll->timerCallback();
    ASSERT_TRUE (waitIdle (*second));
    EXPECT_EQ (second->getProjectTempo(), 96.0);
    EXPECT_EQ (first->getProjectTempo(), 120.0) << "no audio BPM: stays where it was placed";
    roll->clock = &RollClock::system();
    list.clear();
}

TEST_F (RollScanUpkeepTest, TheProgressBoxCancelStopsTheLoadAndKeepsThePicture)
{
    bind();
    TempFolder dir ("tq-rollscan-");
    const auto shortFile = sineWav (dir, "short.wav", 440.0, 0.5);
    // Four minutes of audio at blend detail, so that the load is still running when Cancel is
    // clicked.
    const auto longFile = sineWav (dir, "long.wav", 440.0, 240.0);
    SpectralAnalyzer a;
    a.loadSource (shortFile.getFullPathName(), 120.0, 0.0);
    ASSERT_TRUE (waitIdle (a));
    const auto picture = a.getAnalysisSnapshot();
    a.fftDetail = kBlendDetail;
    a.loadSource (longFile.getFullPathName(), 120.0, 0.0);
    // Points at a local object, hence the reset at the end.
    roll->activeAnalyzer = &a;
    juce::Image image (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true);
    {
        juce::Graphics g (image);
        roll->drawScanBoxes (g);
    }
    ASSERT_FALSE (roll->canvas.scanCancelRect.isEmpty());
    const auto x = roll->canvas.scanCancelRect.getCentre();
    roll->mouseDown (rollMouseEvent (*roll, x.x, x.y));
    roll->mouseUp (rollMouseEvent (*roll, x.x, x.y));
    ASSERT_TRUE (waitIdle (a));
    EXPECT_EQ (a.getAnalysisSnapshot(), picture) << "the cancelled load published nothing";
    EXPECT_FALSE (a.requestCancelLoad());
    roll->activeAnalyzer = nullptr;
}

} // namespace
} // namespace tq::test
