/*
 * Runs colour and viewport renders on one background thread, started by the first job that is
 * accepted. A submit checks its input, stores it in the slot of its kind and wakes the loop, which
 * takes the job out, renders without the lock and publishes the image only if the slot still wants
 * it. A slot holds one waiting job, so a newer one overwrites it. One mutex guards the slots,
 * results and busy flags, while the abort flags are atomics that a render can poll without it.
 */
#include "processor/scan/SpectralRenderWorker.h"

#include <chrono>
#include <system_error>

namespace tq
{

namespace
{

using Lock = std::lock_guard<std::recursive_mutex>;

// Compares the analysis first and the settings second: (3, 9) is older than (4, 1), and (4, 1) is
// older than (4, 2). Equal pairs are not older, so the same pair can be submitted again.
bool olderThan (int analysisA, int settingsA, int analysisB, int settingsB) noexcept
{
    return analysisA < analysisB || (analysisA == analysisB && settingsA < settingsB);
}

} // namespace

SpectralRenderWorker::~SpectralRenderWorker()
{
    cancelAll();
}

// Call with the lock held. A thread started here blocks on that lock until the submitter lets go,
// so it cannot take a viewport job before its view and fine analysis are filled in.
bool SpectralRenderWorker::accept (Slot& slot, const Analysis& analysis, const SpectralColourSettings& settings)
{
    const int ag = analysis->generation, sg = settings.settingsGeneration;
    if (slot.generationSet && olderThan (ag, sg, slot.analysisGeneration, slot.settingsGeneration))
        return false;
    if (! thread.joinable())
    {
        stopRequested = false;
        // A failed start leaves the slot untouched, and the next submit tries to start the thread
        // again.
        try
        {
            thread = std::thread ([this] { loop(); });
        }
        catch (const std::system_error&)
        {
            ++failedStarts;
            return false;
        }
    }
    slot.analysisGeneration = ag;
    slot.settingsGeneration = sg;
    slot.generationSet = true;
    slot.analysis = analysis;
    slot.settings = settings;
    slot.pending = true;
    // Stops a running render of this kind; the loop clears the flag when it takes the new job.
    slot.abortRequested.store (true);
    return true;
}

bool SpectralRenderWorker::submitColourJob (Analysis analysis, const SpectralColourSettings& settings)
{
    // The casts come before the product, so large frame and row counts cannot overflow int. Extra
    // levels are accepted, too few are not.
    if (analysis == nullptr || analysis->frames <= 0 || analysis->rows <= 0
        || analysis->levels.size() < static_cast<size_t> (analysis->frames) * static_cast<size_t> (analysis->rows))
        return false;
    const Lock l (lock);
    if (! accept (colourSlot, analysis, settings))
        return false;
    wake.notify_all();
    return true;
}

bool SpectralRenderWorker::submitViewportJob (Analysis analysis, const SpectralColourSettings& settings,
                                              const ViewportRequest& view, int requestNumber, Analysis fineAnalysis)
{
    // peakIndex needs one entry more than there are frames: 100 frames need 101. The fine analysis
    // is not checked and may be null.
    if (analysis == nullptr || analysis->peaks.empty() || static_cast<int> (analysis->peakIndex.size()) != analysis->frames + 1
        || view.isEmpty())
        return false;
    const Lock l (lock);
    if (! accept (viewportSlot, analysis, settings))
        return false;
    viewportSlot.view = view;
    viewportSlot.requestNumber = requestNumber;
    viewportSlot.fine = std::move (fineAnalysis);
    wake.notify_all();
    return true;
}

void SpectralRenderWorker::loop()
{
    std::vector<float> work;  // the scratch buffer while a render runs
    for (;;)
    {
        bool viewport = false;
        Analysis analysis, fine;
        SpectralColourSettings settings;
        ViewportRequest view;
        int requestNumber = 0;
        {
            std::unique_lock<std::recursive_mutex> l (lock);
            wake.wait (l, [this] { return colourSlot.pending || viewportSlot.pending || stopRequested; });
            if (stopRequested)
                return;
            // Colour goes first: a viewport job is taken only when no colour job is pending.
            viewport = ! colourSlot.pending;
            auto& slot = viewport ? viewportSlot : colourSlot;
            analysis = std::move (slot.analysis);
            settings = slot.settings;
            if (viewport)
            {
                view = slot.view;
                requestNumber = slot.requestNumber;
                fine = std::move (slot.fine);
            }
            slot.pending = false;
            busy = true;
            busyIsViewport = viewport;
            // Cleared in the same locked step that takes the job, so an abort raised by a later
            // submit or clear is not lost.
            slot.abortRequested.store (false);
            work.swap (scratch);
        }

        if (renderStarting)
            renderStarting (viewport);

        // Outside the lock only the slot's atomic flag is used; the render works on the local
        // copies.
        auto& slot = viewport ? viewportSlot : colourSlot;
        juce::Image image;
        try
        {
            image = viewport ? renderViewportImage (*analysis, fine.get(), settings, view, work, &slot.abortRequested)
                             : renderColourImage (*analysis, settings, work, &slot.abortRequested);
        }
        catch (const std::bad_alloc&)
        {
            // An invalid image fails the publish test below, so running out of memory costs this
            // one job and not the thread.
            image = {};
        }

        bool published = false;
        {
            const Lock l (lock);
            // The slot may have taken a newer job during the render. One with the same pair still
            // passes this test, and then the abort flag keeps the older image back.
            const bool current = slot.generationSet && slot.analysisGeneration == analysis->generation
                                 && slot.settingsGeneration == settings.settingsGeneration;
            if (image.isValid() && ! stopRequested && current && ! slot.abortRequested.load())
            {
                if (viewport)
                {
                    auto r = std::make_shared<SpectralFineSnapshot>();
                    r->image = image;
                    r->analysis = analysis;
                    r->fineAnalysis = fine;
                    r->view = view;
                    r->analysisGeneration = analysis->generation;
                    r->settingsGeneration = settings.settingsGeneration;
                    r->requestNumber = requestNumber;
                    // Swaps the pointer and leaves the old snapshot alone, so a reader that still
                    // holds it sees no change.
                    viewportResult = std::move (r);
                }
                else
                {
                    auto r = std::make_shared<SpectralColourSnapshot>();
                    r->image = image;
                    r->analysis = analysis;
                    r->analysisGeneration = analysis->generation;
                    r->settingsGeneration = settings.settingsGeneration;
                    r->frames = analysis->frames;
                    r->startBeat = analysis->startBeat;
                    r->endBeat = analysis->endBeat;
                    colourResult = std::move (r);
                }
                published = true;
            }
        }
        // The callback runs outside the lock but before the worker reads as idle, so a waiter
        // that saw it idle also saw the callback.
        if (published && publishedCallback)
            publishedCallback();
        {
            const Lock l (lock);
            busy = false;
            busyIsViewport = false;
            work.swap (scratch);
            // Swapping with an empty vector gives the memory back, which clear() would not do.
            // With more work queued the buffer is kept for it.
            if (! colourSlot.pending && ! viewportSlot.pending && ! stopRequested)
                std::vector<float>().swap (scratch);
            idle.notify_all();
        }
    }
}

std::shared_ptr<const SpectralColourSnapshot> SpectralRenderWorker::getColourSnapshot() const
{
    const Lock l (lock);
    return colourResult;
}

std::shared_ptr<const SpectralFineSnapshot> SpectralRenderWorker::getViewportSnapshot() const
{
    const Lock l (lock);
    return viewportResult;
}

// The slot keeps its generation pair, so older jobs are still refused after a clear.
void SpectralRenderWorker::clearViewport()
{
    const Lock l (lock);
    viewportResult.reset();
    viewportSlot.pending = false;
    viewportSlot.analysis.reset();
    viewportSlot.fine.reset();
    viewportSlot.abortRequested.store (true);
}

// Published images and generation pairs stay. Call it from a thread other than the worker, which
// cannot join itself.
void SpectralRenderWorker::cancelAll()
{
    {
        const Lock l (lock);
        for (auto* slot : { &colourSlot, &viewportSlot })
        {
            slot->pending = false;
            slot->analysis.reset();
            slot->fine.reset();
            slot->abortRequested.store (true);
        }
        stopRequested = true;
        wake.notify_all();
    }
    // Joins without the lock, because the worker needs it to end its pass and see the stop flag.
    if (thread.joinable())
        thread.join();
    const Lock l (lock);
    stopRequested = false;
    busy = busyIsViewport = false;
    std::vector<float>().swap (scratch);
    idle.notify_all();
}

bool SpectralRenderWorker::isViewportQueuedOrBusy() const
{
    const Lock l (lock);
    return viewportSlot.pending || (busy && busyIsViewport);
}

bool SpectralRenderWorker::waitIdle (int timeoutMs) const
{
    std::unique_lock<std::recursive_mutex> l (lock);
    return idle.wait_for (l, std::chrono::milliseconds (timeoutMs),
                          [this] { return ! busy && ! colourSlot.pending && ! viewportSlot.pending; });
}

// During a render the buffer is in the loop's local vector, so this reads the empty one swapped in
// for it.
size_t SpectralRenderWorker::getScratchCapacity() const
{
    const Lock l (lock);
    return scratch.capacity();
}

// Stays true while the thread merely waits for work.
bool SpectralRenderWorker::isRunning() const
{
    const Lock l (lock);
    return thread.joinable();
}

} // namespace tq
