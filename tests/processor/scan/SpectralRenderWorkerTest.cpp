// The render worker's jobs: generation rejection, a newer job aborting the running one, stop
// and restart, the scratch buffer; and the analyzer's image requests on a real analysis.

#include "processor/scan/SpectralAnalyzer.h"
#include "processor/scan/SpectralRenderWorker.h"

#include "processor/scan/ScanTestFiles.h"
#include "support/SpectralFixtures.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace tq
{
namespace
{

using test::SyntheticAnalysis;

// Holds every render at its start until released; counts the renders that started.
struct RenderGate
{
    // Guards both open and started, which the render thread and the test thread share.
    std::mutex m;
    std::condition_variable cv;
    bool open = false;
    int started = 0;

    // The hook keeps a plain pointer to the gate and runs on the rendering side, so the gate has
    // to outlive the last render that starts. The tests see to this by waiting for the worker to
    // be idle before they return.
    void install (SpectralRenderWorker& w)
    {
        w.renderStarting = [this] (bool)
        {
            std::unique_lock<std::mutex> l (m);
            ++started;
            cv.notify_all();
            // The lock is given up while waiting, so waitStarted and release can go on. The
            // condition also lets a render straight through when the gate is already open.
            cv.wait (l, [this] { return open; });
        };
    }
    // Returns false after 60 seconds, so a render that doesn't start fails the test instead of
    // hanging it. The count is cumulative: n is the total since the gate was made.
    bool waitStarted (int n)
    {
        std::unique_lock<std::mutex> l (m);
        return cv.wait_for (l, std::chrono::seconds (60), [&] { return started >= n; });
    }
    // Opens the gate for good. Later renders are still counted but no longer held.
    void release()
    {
        const std::lock_guard<std::mutex> l (m);
        open = true;
        cv.notify_all();
    }
};

// The generation orders jobs, and the palette gives a test a visible mark to tell two looks apart
// by colour.
SpectralColourSettings look (int generation, int palette = 0)
{
    SpectralColourSettings s;
    s.floorDb = -90.0f;
    s.noiseSuppression = 0.0f;
    s.palette = palette;
    s.settingsGeneration = generation;
    return s;
}

// Holds a level cell for the full-layer image and a track of peaks for the viewport, so one
// analysis suits both kinds of job.
std::shared_ptr<const SpectralAnalysisSnapshot> analysis (int generation)
{
    SyntheticAnalysis a (64);
    a.generation = generation;
    a.level (10, 100) = 1.0f;
    a.track ([] (int) { return 60.0f; });
    return a.build();
}

TEST (SpectralRenderWorker, OlderJobsAreRejectedAndEqualOnesAccepted)
{
    SpectralRenderWorker w;
    RenderGate gate;
    // Holding the first render keeps the worker busy while the other jobs arrive, so acceptance is
    // decided against what was submitted and not against what has been finished.
    gate.install (w);
    EXPECT_TRUE (w.submitColourJob (analysis (2), look (5)));
    ASSERT_TRUE (gate.waitStarted (1));
    EXPECT_FALSE (w.submitColourJob (analysis (2), look (4))) << "older settings";
    EXPECT_FALSE (w.submitColourJob (analysis (1), look (9))) << "older analysis";
    EXPECT_TRUE (w.submitColourJob (analysis (2), look (5))) << "an equal pair";
    // The analysis generation is compared first and the settings generation only decides between
    // equal ones. That is why (3, 1) passes after (2, 5), while (1, 9) was refused.
    EXPECT_TRUE (w.submitColourJob (analysis (3), look (1))) << "a newer analysis";
    const ViewportRequest view { 0.0, 4.0, 70.0, 50.0, 64, 64, 1.0f };
    EXPECT_TRUE (w.submitViewportJob (analysis (1), look (1), view, 1, nullptr)) << "the viewport slot has its own pair";

    SyntheticAnalysis empty (0);
    EXPECT_FALSE (w.submitColourJob (empty.build(), look (99))) << "no frames";
    SyntheticAnalysis noPeaks (8);
    EXPECT_FALSE (w.submitViewportJob (noPeaks.build(), look (99), view, 2, nullptr)) << "no peaks";
    // Both generations are newer than what the viewport slot last accepted, so only the empty view
    // can be the reason for refusal.
    EXPECT_FALSE (w.submitViewportJob (analysis (9), look (99), ViewportRequest {}, 3, nullptr)) << "an empty view";

    gate.release();
    ASSERT_TRUE (w.waitIdle (60000));
    // Of the three accepted colour jobs the last one, (3, 1), has to be the one shown. Its 64
    // frames of a quarter beat each end at beat 16.
    const auto shown = w.getColourSnapshot();
    ASSERT_NE (shown, nullptr);
    EXPECT_EQ (shown->analysisGeneration, 3);
    EXPECT_EQ (shown->settingsGeneration, 1);
    EXPECT_EQ (shown->frames, 64);
    EXPECT_EQ (shown->image.getWidth(), 64);
    EXPECT_EQ (shown->image.getHeight(), kSpectralRows);
    EXPECT_DOUBLE_EQ (shown->endBeat, 16.0);
    ASSERT_NE (w.getViewportSnapshot(), nullptr);
    EXPECT_EQ (w.getViewportSnapshot()->view, view);
}

TEST (SpectralRenderWorker, ANewerJobAbortsTheRunningOneAndOnlyItIsPublished)
{
    SpectralRenderWorker w;
    RenderGate gate;
    gate.install (w);
    std::atomic<int> published { 0 };
    w.publishedCallback = [&published] { ++published; };

    ASSERT_TRUE (w.submitColourJob (analysis (1), look (1, 1)));
    ASSERT_TRUE (gate.waitStarted (1));  // the first render is held at its start
    // Arrives while the first render is held, so that render finds itself outdated as soon as the
    // gate opens.
    ASSERT_TRUE (w.submitColourJob (analysis (1), look (2, 2)));
    gate.release();
    ASSERT_TRUE (w.waitIdle (60000));
    // Both renders passed the start hook, so a published count of 1 means the first was given up
    // midway and not merely skipped in the queue.
    EXPECT_EQ (gate.started, 2);
    EXPECT_EQ (published.load(), 1) << "the aborted render publishes nothing";
    const auto shown = w.getColourSnapshot();
    ASSERT_NE (shown, nullptr);
    EXPECT_EQ (shown->settingsGeneration, 2);
    // Row 100 is at y 347 - 100 = 247. Palette 2 belongs to the second job only, so the colour
    // proves whose pixels these are.
    EXPECT_EQ (shown->image.getPixelAt (10, 247).getARGB(), opaquePaletteColour (2, 1.0f, 0));
}

TEST (SpectralRenderWorker, StopsAndStartsAgainAndReleasesTheScratchBufferWhenIdle)
{
    SpectralRenderWorker w;
    auto blurred = look (1);
    blurred.lineWidth = 1.0f;  // works on a copy of the matrix in the scratch buffer
    ASSERT_TRUE (w.submitColourJob (analysis (1), blurred));
    ASSERT_TRUE (w.waitIdle (60000));
    EXPECT_TRUE (w.isRunning());
    // The blur needed the buffer during the render, so a capacity of zero shows the memory was
    // given back once the queue ran dry.
    EXPECT_EQ (w.getScratchCapacity(), 0u);

    w.cancelAll();
    EXPECT_FALSE (w.isRunning());
    EXPECT_NE (w.getColourSnapshot(), nullptr) << "results stay published";
    // A new generation makes the second result distinguishable from the first, which is still
    // published at this point.
    blurred.settingsGeneration = 2;
    // Submitting is enough to start the stopped worker again; no separate start call is needed.
    ASSERT_TRUE (w.submitColourJob (analysis (1), blurred));
    EXPECT_TRUE (w.isRunning());
    ASSERT_TRUE (w.waitIdle (60000));
    EXPECT_EQ (w.getColourSnapshot()->settingsGeneration, 2);
    EXPECT_EQ (w.getFailedStarts(), 0);
}

TEST (SpectralRenderWorker, ClearingTheViewportDropsItsImageAndQueuedJob)
{
    SpectralRenderWorker w;
    const ViewportRequest view { 0.0, 4.0, 70.0, 50.0, 64, 64, 1.0f };
    ASSERT_TRUE (w.submitViewportJob (analysis (1), look (1), view, 1, nullptr));
    ASSERT_TRUE (w.waitIdle (60000));
    ASSERT_NE (w.getViewportSnapshot(), nullptr);
    // Installed only after the first image is published, so the gate counts and holds just the
    // second render.
    RenderGate gate;
    gate.install (w);
    ASSERT_TRUE (w.submitViewportJob (analysis (1), look (2), view, 2, nullptr));
    ASSERT_TRUE (gate.waitStarted (1));
    EXPECT_TRUE (w.isViewportQueuedOrBusy());
    // Called while the render is held, so it has to remove the image already shown and also keep
    // the running job from publishing one afterwards.
    w.clearViewport();
    gate.release();
    ASSERT_TRUE (w.waitIdle (60000));
    EXPECT_EQ (w.getViewportSnapshot(), nullptr);
    EXPECT_FALSE (w.isViewportQueuedOrBusy());
}

// ---- through the analyzer ---------------------------------------------------------------------

struct LoadedAnalyzer : ::testing::Test
{
    void SetUp() override
    {
        const auto wav = test::sineWav (dir, "a440.wav", 440.0, 3.0);
        analyzer.fftDetail = 1;
        analyzer.loadSource (wav.getFullPathName(), 120.0, 0.0);
        // The analysis has to finish first, because the image is rendered from it. Waiting for the
        // worker alone could return before there was an image job to wait for.
        ASSERT_TRUE (test::waitIdle (analyzer));
        ASSERT_TRUE (analyzer.getRenderWorker().waitIdle (60000));
    }

    // Declared before the analyzer, so it is destroyed after it and the file's folder outlives the
    // object that loaded the file.
    test::TempFolder dir { "tq-scanimg-" };
    SpectralAnalyzer analyzer;
};

TEST_F (LoadedAnalyzer, EachLoadPublishesAFullLayerImageOfItsAnalysis)
{
    const auto shown = analyzer.getDisplaySnapshot();
    ASSERT_NE (shown, nullptr);
    // Compares pointers: the image has to belong to the very analysis now held, not to an equal
    // one.
    EXPECT_EQ (analyzer.getDisplayedAnalysis(), analyzer.getAnalysisSnapshot());
    EXPECT_EQ (shown->frames, analyzer.getAnalysisSnapshot()->frames);
    EXPECT_EQ (shown->image.getWidth(), shown->frames);
    // The sine's row, 4 x (69 - 21) = 192 quarter semitones up, is drawn in the middle column.
    const int x = shown->frames / 2;
    EXPECT_GT (shown->image.getPixelAt (x, 347 - 192).getAlpha(), 0);

    analyzer.reloadSource();
    ASSERT_TRUE (test::waitIdle (analyzer));
    ASSERT_TRUE (analyzer.getRenderWorker().waitIdle (60000));
    // The first load was generation 1. Reloading the same file still counts as a new analysis and
    // gets a new image.
    EXPECT_EQ (analyzer.getDisplaySnapshot()->analysisGeneration, 2);
    EXPECT_EQ (analyzer.getDisplayedAnalysis(), analyzer.getAnalysisSnapshot());
}

TEST_F (LoadedAnalyzer, OnlyTheLastOfTwoQuickPaletteChangesIsPublished)
{
    RenderGate gate;
    // Installed after SetUp has waited for the load's own image, so only the palette changes reach
    // the gate and the listener's count.
    gate.install (analyzer.getRenderWorker());
    std::atomic<int> published { 0 };
    analyzer.setListener ([&published] { ++published; });
    analyzer.noiseSuppression = 0.0f;  // the image shows the analysed levels as they are
    analyzer.setPalette (1);
    // The render for palette 1 must be running before the second change is made. Otherwise the two
    // changes could merge in the queue and no abort would take place.
    ASSERT_TRUE (gate.waitStarted (1));
    analyzer.setPalette (2);
    gate.release();
    ASSERT_TRUE (analyzer.getRenderWorker().waitIdle (60000));
    EXPECT_EQ (published.load(), 1);
    const auto shown = analyzer.getDisplaySnapshot();
    EXPECT_EQ (shown->settingsGeneration, analyzer.getSettingsCounter());
    const auto analysed = analyzer.getDisplayedAnalysis();
    const int x = shown->frames / 2;
    auto s = analyzer.takeColourRequest();
    // The matrix is stored frame after frame with kSpectralRows values each, so column x, row 192
    // is at x x kSpectralRows + 192.
    const float v = analysed->levels[static_cast<size_t> (x) * kSpectralRows + 192];
    EXPECT_EQ (s.palette, 2);
    const SpectralColourLookup colourOf (s);
    // A real analysis needn't reach level 1, so the expected colour is worked out from the stored
    // level through the same mapping as the render.
    EXPECT_EQ (shown->image.getPixelAt (x, 347 - 192).getARGB(), colourOf (s.mapLevel (v)));
}

TEST_F (LoadedAnalyzer, RepeatedIdenticalViewportRequestsQueueNothing)
{
    auto& worker = analyzer.getRenderWorker();
    // A plain int is enough because the test reads it only after the worker has gone idle.
    int renders = 0;
    worker.renderStarting = [&renders] (bool viewport) { renders += viewport ? 1 : 0; };
    const auto s = analyzer.getAnalysisSnapshot();
    // The whole layer on 200 pixels: coarse enough that no fine detail is asked for.
    const ViewportRequest view { s->startBeat, s->endBeat, 80.0, 60.0, 200, 100, 1.0f };
    analyzer.requestViewportImage (view);
    ASSERT_TRUE (worker.waitIdle (60000));
    // Checked so that no fine analysis is still running that could disturb the render counts
    // below.
    ASSERT_FALSE (analyzer.isFineBusy());
    ASSERT_NE (analyzer.getViewportSnapshot(), nullptr);
    EXPECT_EQ (renders, 1);
    // The view and the look are both unchanged, so these five requests have to leave the count at
    // 1.
    for (int i = 0; i < 5; ++i)
        analyzer.requestViewportImage (view);
    EXPECT_FALSE (worker.isViewportQueuedOrBusy());
    EXPECT_EQ (renders, 1);

    auto moved = view;
    moved.t0 += 0.5;
    analyzer.requestViewportImage (moved);
    ASSERT_TRUE (worker.waitIdle (60000));
    EXPECT_EQ (renders, 2);
    EXPECT_EQ (analyzer.getViewportSnapshot()->view, moved);
    // The view stays the same from here on, yet the new look makes it worth rendering again: the
    // count goes from 2 to 3 across the rebuild and the repeated request.
    analyzer.rebuildColourSnapshot();  // a look change
    ASSERT_TRUE (worker.waitIdle (60000));
    analyzer.requestViewportImage (moved);
    ASSERT_TRUE (worker.waitIdle (60000));
    EXPECT_EQ (renders, 3);

    // Drops the viewport image and the memory of the last request together. If the memory stayed,
    // the next identical request would be ignored and the view would remain empty.
    analyzer.clearFineDetail();
    EXPECT_EQ (analyzer.getViewportSnapshot(), nullptr);
    analyzer.requestViewportImage (moved);
    ASSERT_TRUE (worker.waitIdle (60000));
    EXPECT_EQ (renders, 4) << "the request memory went with it";
}

// Submissions from two threads while the message thread reads the published images.
TEST (SpectralRenderWorkerConcurrency, SubmitsAndReadsRaceFree)
{
    SpectralRenderWorker w;
    std::atomic<int> callbacks { 0 };
    w.publishedCallback = [&callbacks] { ++callbacks; };
    const auto a = analysis (1);
    const ViewportRequest view { 0.0, 16.0, 70.0, 50.0, 128, 64, 1.0f };
    std::atomic<bool> done { false };
    std::thread colours ([&]
    {
        // Each thread has a slot of its own and counts its generations upwards, so no submission
        // is older than the one before it in that slot.
        for (int g = 1; g <= 60; ++g)
            w.submitColourJob (a, look (g, g % 5));
    });
    std::thread viewports ([&]
    {
        for (int g = 1; g <= 60; ++g)
            w.submitViewportJob (a, look (g), view, g, nullptr);
    });
    std::thread reader ([&]
    {
        while (! done.load())
        {
            // Holding the pointer in a local keeps the image alive while it is checked, even if
            // the worker publishes a newer one meanwhile.
            if (const auto c = w.getColourSnapshot())
            {
                EXPECT_EQ (c->image.getWidth(), 64);
            }
            if (const auto v = w.getViewportSnapshot())
            {
                EXPECT_EQ (v->image.getWidth(), 128);
            }
            // The results are ignored. The calls are there to read the worker's state while other
            // threads change it.
            w.isViewportQueuedOrBusy();
            w.getScratchCapacity();
        }
    });
    colours.join();
    viewports.join();
    ASSERT_TRUE (w.waitIdle (120000));
    // Set only after the worker is idle, so the reader keeps running through the whole stretch of
    // publishing.
    done.store (true);
    reader.join();
    ASSERT_NE (w.getColourSnapshot(), nullptr);
    EXPECT_EQ (w.getColourSnapshot()->settingsGeneration, 60) << "the last accepted job is the one shown";
    EXPECT_EQ (w.getViewportSnapshot()->requestNumber, 60);
    // The final job of each slot publishes once, giving two. How many earlier ones finish before
    // being replaced depends on timing, so no upper count is checked.
    EXPECT_GE (callbacks.load(), 2);
    // Stops the worker while the counter its callback writes to still exists.
    w.cancelAll();
}

} // namespace
} // namespace tq
