#pragma once

// A scan layer's render thread: turns analyses into the full-layer image (one pixel per column
// and pitch row) and the viewport image (the visible window at screen size, each spectral peak
// a thin ridge linked to its neighbours in time). Stale jobs are rejected by their generation
// pair; a newer job of the same kind aborts the running render; the paint only reads
// published images.

#include "analysis/SpectralTypes.h"
#include "processor/scan/SpectralColours.h"

#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace tq
{

struct ViewportRequest
{
    double t0 = 0.0, t1 = 0.0;                 // beats
    double topPitch = 0.0, bottomPitch = 0.0;  // MIDI pitch at the top and bottom edges
    int width = 0, height = 0;                 // pixels
    float lineWidth = 1.0f;                    // ridge line width in pixels

    bool isEmpty() const noexcept { return width <= 0 || height <= 0 || ! (t1 > t0) || ! (topPitch > bottomPitch); }
    bool operator== (const ViewportRequest& o) const noexcept
    {
        return t0 == o.t0 && t1 == o.t1 && topPitch == o.topPitch && bottomPitch == o.bottomPitch && width == o.width
               && height == o.height && lineWidth == o.lineWidth;
    }
};

struct SpectralColourSnapshot
{
    juce::Image image;  // frames x 348; row y shows pitch row 347 - y
    std::shared_ptr<const SpectralAnalysisSnapshot> analysis;
    int analysisGeneration = 0, settingsGeneration = 0, frames = 0;
    double startBeat = 0.0, endBeat = 0.0;
};

struct SpectralFineSnapshot
{
    juce::Image image;
    std::shared_ptr<const SpectralAnalysisSnapshot> analysis, fineAnalysis;
    ViewportRequest view;
    int analysisGeneration = 0, settingsGeneration = 0, requestNumber = 0;
};

// The renders, also used directly by tests and benchmarks. `abort` may be null; an aborted
// render returns an invalid image. `scratch` is reused between calls.
juce::Image renderColourImage (const SpectralAnalysisSnapshot& analysis, const SpectralColourSettings& settings,
                               std::vector<float>& scratch, const std::atomic<bool>* abort = nullptr);
juce::Image renderViewportImage (const SpectralAnalysisSnapshot& coarse, const SpectralAnalysisSnapshot* fine,
                                 const SpectralColourSettings& settings, const ViewportRequest& view,
                                 std::vector<float>& scratch, const std::atomic<bool>* abort = nullptr);

class SpectralRenderWorker
{
public:
    SpectralRenderWorker() = default;
    ~SpectralRenderWorker();

    SpectralRenderWorker (const SpectralRenderWorker&) = delete;
    SpectralRenderWorker& operator= (const SpectralRenderWorker&) = delete;

    using Analysis = std::shared_ptr<const SpectralAnalysisSnapshot>;

    // Called on the worker thread, no lock held, after a result was published.
    std::function<void()> publishedCallback;
    // Called on the worker thread when a render starts (true: viewport), no lock held; a test
    // holds a render here.
    std::function<void (bool)> renderStarting;

    bool submitColourJob (Analysis analysis, const SpectralColourSettings& settings);
    bool submitViewportJob (Analysis analysis, const SpectralColourSettings& settings, const ViewportRequest& view,
                            int requestNumber, Analysis fineAnalysis);

    std::shared_ptr<const SpectralColourSnapshot> getColourSnapshot() const;
    std::shared_ptr<const SpectralFineSnapshot> getViewportSnapshot() const;

    // Drops the viewport image, its queued job and the fine analysis attached to it, and stops
    // a viewport render in progress.
    void clearViewport();
    // Clears both slots, aborts and joins; a later job starts the thread again.
    void cancelAll();

    bool isViewportQueuedOrBusy() const;
    // Waits until nothing is queued or rendering; false when `timeoutMs` passed first.
    bool waitIdle (int timeoutMs) const;
    size_t getScratchCapacity() const;
    int getFailedStarts() const noexcept { return failedStarts.load(); }
    bool isRunning() const;

private:
    struct Slot
    {
        bool pending = false;
        Analysis analysis;
        SpectralColourSettings settings;
        int analysisGeneration = 0, settingsGeneration = 0;
        bool generationSet = false;
        std::atomic<bool> abortRequested { false };
        // viewport only
        ViewportRequest view;
        int requestNumber = 0;
        Analysis fine;
    };

    bool accept (Slot& slot, const Analysis& analysis, const SpectralColourSettings& settings);
    void loop();

    mutable std::recursive_mutex lock;
    mutable std::condition_variable_any wake, idle;
    std::thread thread;
    bool busy = false, busyIsViewport = false, stopRequested = false;
    std::atomic<int> failedStarts { 0 };
    Slot colourSlot, viewportSlot;
    std::shared_ptr<const SpectralColourSnapshot> colourResult;
    std::shared_ptr<const SpectralFineSnapshot> viewportResult;
    std::vector<float> scratch;
};

} // namespace tq
