// Adding scan layers: the file checks, the 8-layer limit with and without replacing, deleting
// only the program's own renders, the analyser fields the arguments set, the first layer's
// tab; the tempo guess from file names and the scan time and bar:beat formats.

#include "pianoroll/core/RollFixture.h"
#include "pianoroll/modals/RollInlineEntry.h"
#include "pianoroll/scan/RollScanTakeLayer.h"
#include "processor/scan/ScanTestFiles.h"

#include <gtest/gtest.h>

namespace tq::test
{
namespace
{

// Adds layers to a list the fixture owns, mostly through add(), which calls the roll's
// addScanLayerFromFile with defaults for whatever a test does not care about. The roll holds only
// a pointer to that list, so a test can swap it for null or read the layers directly. Loading goes
// on in the background: tests call waitIdle before they read results, and run the message loop
// only where the roll's timer or posted repaints matter. The ScanTexts tests need no roll and
// check the text helpers alone.
class RollScanLayersTest : public RollTest
{
protected:
    void SetUp() override
    {
        RollTest::SetUp();
        auto& s = AppSettings::getInstance();
        savedTab = s.scanPanelTab;
        roll->scanLayers = &list;
        wav = sineWav (dir, "loop.wav", 440.0, 0.3);
    }

    void TearDown() override
    {
        list.clear();
        RollTest::TearDown();
        // Adding a first layer writes this shared setting, so it is put back for the tests that
        // follow in the same process.
        AppSettings::getInstance().scanPanelTab = savedTab;
    }

    // The defaults stand for a plain add: no replacing, no deleting, no BPM given (0), and -1 for
    // both section ends, which means the whole file.
    bool add (const juce::File& f, bool replace = false, bool deleteOnFailure = false, int channel = 0,
              double bpm = 0.0, int detail = 4, double s0 = -1.0, double s1 = -1.0)
    {
        return roll->addScanLayerFromFile (f.getFullPathName(), 120.0, 0.0, {}, 0, replace, deleteOnFailure, bpm, channel,
                                           detail, s0, s1);
    }

    // Dereferences without a check, so call it only after an add that succeeded.
    SpectralAnalyzer& active() { return *roll->getActiveSpectralAnalyzer(); }

    TempFolder dir { "tq-scanlayers-" };
    TempFolder temp { "tq-scanlayers-temp-" };
    // Built on temp, which must therefore be declared before it. The test tone lies in dir,
    // outside this folder, and so counts as a user's file.
    ScanLayerList list { temp.get() };
    juce::File wav;
    int savedTab = 1;
};

TEST_F (RollScanLayersTest, ArgumentsReachTheLayerAndItsAnalyser)
{
    struct Case
    {
        int channel;
        double bpm;
        int detail;
        double s0, s1;
        int wantChannel;
        double wantBpm;
    };
    // Channels are clamped to 0..2, so 5 becomes 2 and -3 becomes 0. A BPM of 0 or below is stored
    // as -1, while 96 stays 96. Detail and section ends pass through unchanged.
    for (const auto& c : { Case { 5, 0.0, 4, -1.0, -1.0, 2, -1.0 }, Case { -3, 96.0, 5, 0.1, 0.2, 0, 96.0 },
                           Case { 1, -5.0, 2, -1.0, -1.0, 1, -1.0 } })
    {
        ASSERT_TRUE (add (wav, false, false, c.channel, c.bpm, c.detail, c.s0, c.s1));
        auto& a = active();
        EXPECT_EQ (a.channel, c.wantChannel);
        EXPECT_EQ (a.audioBpm, c.wantBpm);
        EXPECT_EQ (a.fftDetail, c.detail);
        EXPECT_EQ (a.sectionStart, c.s0);
        EXPECT_EQ (a.sectionEnd, c.s1);
        EXPECT_EQ (a.palette, 0);
        const auto* layer = list.getActiveLayer();
        ASSERT_NE (layer, nullptr);
        EXPECT_EQ (layer->name, "loop.wav");
        EXPECT_EQ (layer->analyzer.get(), roll->activeAnalyzer);
        EXPECT_TRUE (waitIdle (a));
    }
    EXPECT_EQ (list.layers.size(), 3u);
    // Still set because no message has been handled since the adds, so the timer has not yet run.
    EXPECT_TRUE (roll->timerState.centreOnScanResult);
    EXPECT_TRUE (roll->isTimerRunning());
}

TEST_F (RollScanLayersTest, MissingListPathsAndFoldersAddNothing)
{
    for (const auto& path : { juce::String(), dir.get().getFullPathName(), dir.child ("none.wav").getFullPathName(),
                              juce::String ("relative.wav") })
        EXPECT_FALSE (roll->addScanLayerFromFile (path, 120.0, 0.0, {}, 0, false, true, 0.0, 0, 4, -1.0, -1.0)) << path;
    roll->scanLayers = nullptr;
    EXPECT_FALSE (add (wav));
    // The loop above passed this file's own folder with deleteOnFailure set, so the file also
    // shows that a refused folder is not deleted.
    EXPECT_TRUE (wav.existsAsFile());
    EXPECT_TRUE (list.layers.empty());
}

TEST_F (RollScanLayersTest, TheFirstLayerOpensTheLookTabAndReplacingTheOnlyOneDoesNot)
{
    auto& s = AppSettings::getInstance();
    s.scanPanelTab = 3;
    ASSERT_TRUE (add (wav));
    EXPECT_EQ (s.scanPanelTab, 1);
    // Moved off 1 again, so that a replacement wrongly treated as a first layer would show.
    s.scanPanelTab = 3;
    const int firstId = list.activeLayerId;
    ASSERT_TRUE (add (wav, true));
    EXPECT_EQ (s.scanPanelTab, 3);
    ASSERT_EQ (list.layers.size(), 1u);
    EXPECT_NE (list.activeLayerId, firstId);
}

TEST_F (RollScanLayersTest, ALoadThatEndsBeforeTheTimerRunsStillCentresOnItsPitch)
{
    ASSERT_TRUE (add (wav));
    auto& a = active();
    ASSERT_TRUE (waitIdle (a));  // no message handled yet: the timer never saw it loading
    ASSERT_GT (a.getCentrePitch(), 0.0);
    // The pitch's row goes to the middle of the view: with 40 visible rows, a pitch on row 50
    // scrolls to row 30, unless the clamp limits it.
    const float want = roll->clampScrollRows (static_cast<float> (roll->pitchToRow (a.getCentrePitch())) - roll->getVisibleRows() * 0.5f);
    // If the roll already stood there, the last check would pass without any centring.
    ASSERT_NE (roll->scrollRows, want);
    for (int i = 0; i < 200 && roll->timerState.centreOnScanResult; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    EXPECT_FALSE (roll->timerState.centreOnScanResult);
    EXPECT_FLOAT_EQ (roll->scrollRows, want);
}

TEST_F (RollScanLayersTest, AFullListRefusesNewLayersAndReplacesTheActiveOne)
{
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE (add (wav));
    // A layer from the middle is made active, so that replacing in place and appending at the end
    // give different results.
    list.setActive (list.layers[2].id);
    const int replaced = list.layers[2].id;

    // an owned render is deleted when refused, a user's file never
    const auto render = temp.child ("scan-render-1.wav");
    ASSERT_TRUE (wav.copyFileTo (render));
    struct Case
    {
        juce::File file;
        bool deleteOnFailure;
        bool kept;
    };
    // The flag alone deletes nothing: the render in the list's folder goes, but wav stays even
    // with deleteOnFailure true.
    for (const auto& c : { Case { render, true, false }, Case { wav, true, true }, Case { wav, false, true } })
    {
        // Cleared each round, so the text checked below comes from this attempt.
        roll->canvas.bannerTitle = {};
        EXPECT_FALSE (add (c.file, false, c.deleteOnFailure));
        EXPECT_EQ (roll->canvas.bannerTitle, "Scan layers are full");
        EXPECT_EQ (roll->canvas.bannerText, "Delete one of the 8 layers, then try again");
        EXPECT_EQ (c.file.existsAsFile(), c.kept);
        EXPECT_EQ (list.layers.size(), 8u);
    }

    ASSERT_TRUE (add (wav, true));
    ASSERT_EQ (list.layers.size(), 8u);
    EXPECT_EQ (list.findLayer (replaced), nullptr);
    EXPECT_EQ (list.layers.back().id, list.activeLayerId) << "appended at the end as the active layer";

    // replacing without an active layer is refused the same way
    list.activeLayerId = -1;
    roll->canvas.bannerTitle = {};
    // The first refusal above deleted the render, so it is copied anew.
    ASSERT_TRUE (wav.copyFileTo (render));
    EXPECT_FALSE (add (render, true, true));
    EXPECT_EQ (roll->canvas.bannerTitle, "Scan layers are full");
    EXPECT_FALSE (render.existsAsFile());
}

TEST_F (RollScanLayersTest, ATakeFollowsTheSketchTempoAtItsBeat)
{
    ASSERT_TRUE (addTakeAsScanLayer (*roll, wav, 0.0, 3.0));
    auto& a = active();
    EXPECT_EQ (a.fftDetail, 4);
    // A plain add without a BPM leaves -1 here; a take gets the sketch's 120 as its own tempo.
    EXPECT_EQ (a.audioBpm, 120.0);
    ASSERT_TRUE (waitIdle (a));
    EXPECT_EQ (a.getOriginBeat(), 3.0);
    EXPECT_EQ (a.getProjectTempo(), 120.0);
}

TEST_F (RollScanLayersTest, ListenersRepaintThroughTheMessageLoopAndAreDetached)
{
    ASSERT_TRUE (add (wav));
    auto& a = active();
    ASSERT_TRUE (waitIdle (a));
    a.callListener();  // from any thread: only posts
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    // Must come before the roll is destroyed. The list still holds the analyser, so the reference
    // stays valid and its listener can be called after detaching.
    roll->detachScanListeners();
    a.callListener();
    roll.reset();  // a listener left behind would reach a roll that is gone
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    SUCCEED();
}

TEST (ScanTexts, TempoGuessFromFileNames)
{
    struct Case
    {
        const char* name;
        double bpm;
    };
    // 0 means no guess. A number marked bpm wins over a bare one, so "song 95 stems 140bpm" gives
    // 140. A bare number counts in "take 85" but not when joined to letters, as in "drums90" or
    // "90s loop", and 310 is refused even with the mark.
    for (const auto& c : { Case { "loop_120bpm", 120.0 }, Case { "loop 128 BPM", 128.0 }, Case { "song 95 stems 140bpm", 140.0 },
                           Case { "track_2024_mix", 0.0 }, Case { "drums90", 0.0 }, Case { "pad_090", 0.0 },
                           Case { "beat 100 120bpm", 120.0 }, Case { "take 85", 85.0 }, Case { "310bpm", 0.0 },
                           Case { "45 bpm", 45.0 }, Case { "groove_96bpm", 96.0 }, Case { "voice take", 0.0 },
                           Case { "pad 92.5", 92.5 }, Case { "90s loop", 0.0 } })
        EXPECT_EQ (guessBpmFromFileName (c.name), c.bpm) << c.name;
}

TEST (ScanTexts, ScanTimeAndBarBeat)
{
    EXPECT_EQ (formatScanTime (65.3), "1:05.3");
    EXPECT_EQ (formatScanTime (5.0), "0:05.0");
    // Negative times are shown as zero.
    EXPECT_EQ (formatScanTime (-2.0), "0:00.0");
    EXPECT_EQ (formatScanTime (212.4), "3:32.4");
    EXPECT_EQ (formatBarBeat (5.5, 4, 4), "2:2.5");
    // Positions count in quarter notes, and a 6/8 bar holds 6 * 4 / 8 = 3 of them. Position 4.0 is
    // thus 1.0 into the second bar, and beats count from 1, which gives 2:2.0.
    EXPECT_EQ (formatBarBeat (4.0, 6, 8), "2:2.0");
    // A 1/8 bar would hold 0.5 and is raised to 1, so 2.5 falls 0.5 into the third bar.
    EXPECT_EQ (formatBarBeat (2.5, 1, 8), "3:1.5") << "at least one beat per bar";
    EXPECT_EQ (formatBarBeat (0.0, 3, 4), "1:1.0");
}

} // namespace
} // namespace tq::test
