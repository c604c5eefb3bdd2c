/*
 * Carries a request from `submit` through a single pending slot to a worker thread, and its result
 * back through `deliver`. The pending and running tasks, the cache and the ids are shared under
 * one mutex, which is released while an analysis runs and before a callback is delivered.
 * Cancelling is cooperative: a flag in the task is set, and the analysis has to look at it. The
 * worker stores finished results in the cache, where `submit` looks before it queues anything.
 */
#include "analysis/ExtractJob.h"

#include "analysis/LanePowers.h"
#include "analysis/MessageThreadPost.h"
#include "analysis/NativeYinAnalyser.h"
#include "analysis/NoiseFloor.h"
#include "analysis/NoteBuilder.h"


#include <chrono>
#include <exception>
#include <stdexcept>
#include <system_error>

namespace tq
{
namespace
{

// Analyses running in this module: one counter per loaded module, not inline in a header.
std::atomic<int> runningCount { 0 };

ExtractionResultPtr resultWithStatus (const ExtractRequest& request, std::int32_t status)
{
    auto r = std::make_shared<ExtractionResult> (ExtractJob::makeResult (request));
    r->status = status;
    return r;
}

double msSince (std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to)
{
    return std::chrono::duration<double, std::milli> (to - from).count();
}

} // namespace

// The source is compared by pointer, so an equal copy of the same samples counts as different
// work. The settings must match exactly, with no tolerance.
bool ExtractRequest::sameWork (const ExtractRequest& o) const noexcept
{
    return source == o.source && snapshotGeneration == o.snapshotGeneration && layerId == o.layerId
        && startSample == o.startSample && sampleCount == o.sampleCount && backend == o.backend && minHz == o.minHz
        && maxHz == o.maxHz && sensitivity == o.sensitivity && minNoteMs == o.minNoteMs && gapMs == o.gapMs
        && glideCents == o.glideCents;
}

ExtractJob::ExtractJob() : ExtractJob (&ExtractJob::run) {}

ExtractJob::ExtractJob (Analysis a) : analysis (std::move (a)) {}

// The pending task is dropped without an answer, while a running one is told to cancel and its
// result still goes to `deliver` before the worker ends. The join has to come after the lock is
// released, because the worker takes the mutex again once its analysis returns.
ExtractJob::~ExtractJob()
{
    {
        std::lock_guard<std::mutex> lock (mutex);
        stop = true;
        if (running)
            *running->cancel = true;
        if (pending)
        {
            *pending->cancel = true;
            pending.reset();
        }
    }
    wake.notify_all();
    if (worker.joinable())
        worker.join();
    cache.clear();
    cacheTotal = 0;
    running.reset();
}

// Stamped on requests submitted from now on; tasks already pending or running keep the context
// they were given.
void ExtractJob::setContext (std::uint64_t c)
{
    std::lock_guard<std::mutex> lock (mutex);
    context = c;
}

int ExtractJob::runningAnalyses() noexcept
{
    return runningCount.load();
}

std::size_t ExtractJob::cachedBytes() const
{
    std::lock_guard<std::mutex> lock (mutex);
    return cacheTotal;
}

std::size_t ExtractJob::cachedEntries() const
{
    std::lock_guard<std::mutex> lock (mutex);
    return cache.size();
}

// Echoes the request so that a receiver can match a result to what it asked, even a failed or
// cancelled one. The analyser id starts as the requested backend until `run` learns the actual
// one.
ExtractionResult ExtractJob::makeResult (const ExtractRequest& q)
{
    ExtractionResult r;
    r.context = q.context;
    r.jobId = q.jobId;
    r.snapshotGeneration = q.snapshotGeneration;
    r.layerId = q.layerId;
    r.targetSequence = q.targetSequence;
    r.sequenceRevision = q.sequenceRevision;
    r.startSample = q.startSample;
    r.sampleCount = q.sampleCount;
    r.requestedBackend = q.backend;
    r.minHz = q.minHz;
    r.maxHz = q.maxHz;
    r.sensitivity = q.sensitivity;
    r.minNoteMs = q.minNoteMs;
    r.gapMs = q.gapMs;
    r.glideCents = q.glideCents;
    r.analyserId = q.backend;
    return r;
}

// An estimate from capacities rather than sizes, since reserved room takes memory too. Bends and
// warning texts are added one by one because each lives in its own allocation.
std::size_t ExtractJob::accountedSize (const ExtractionResult& r)
{
    std::size_t bytes = 200 + sizeof (ExtractionResult);
    bytes += r.requestedBackend.capacity() + r.analyserId.capacity() + r.message.capacity();
    bytes += r.notes.capacity() * sizeof (ExtractedNote);
    for (const auto& n : r.notes)
        bytes += n.bends.capacity() * sizeof (ExtractedBendPoint);
    bytes += r.warnings.capacity() * sizeof (std::string);
    for (const auto& w : r.warnings)
        bytes += w.capacity();
    return bytes;
}

std::uint64_t ExtractJob::submit (ExtractRequest request, Callback callback)
{
    std::shared_ptr<Task> displaced;
    ExtractionResultPtr hit;
    std::uint64_t id = 0;
    {
        std::unique_lock<std::mutex> lock (mutex);
        // Started here, once every member the worker reads is initialised. A worker that cannot
        // start leaves the running and pending tasks as they were and reports a failure.
        if (! worker.joinable())
        {
            try
            {
                // Happens once: the thread stays joinable until the destructor joins it, so later
                // submissions skip this block.
                worker = std::thread ([this] { workerLoop(); });
            }
            catch (const std::system_error& e)
            {
                request.context = context;
                request.jobId = nextJobId++;
                // `deliver` may call the callback at once on this thread, and a callback that
                // submits or cancels again would deadlock on a mutex still held here.
                lock.unlock();
                auto failed = std::make_shared<ExtractionResult> (makeResult (request));
                failed->status = ExtractStatus::failed;
                failed->message = std::string ("analysis failed: ") + e.what();
                deliver (callback, failed);
                return request.jobId;
            }
        }
        request.context = context;
        id = request.jobId = nextJobId++;
        for (auto it = cache.begin(); it != cache.end(); ++it)
        {
            if (it->result->status != ExtractStatus::notesFound || ! it->request.sameWork (request))
                continue;
            // The cached result is shared and immutable, so the answer is a copy that takes on
            // this request's identity. Its timings remain those of the run that computed it.
            auto copy = std::make_shared<ExtractionResult> (*it->result);
            copy->context = request.context;
            copy->jobId = request.jobId;
            copy->targetSequence = request.targetSequence;
            copy->sequenceRevision = request.sequenceRevision;
            hit = copy;
            // Moves the entry to the front without copying it, which keeps the list in order of
            // use for the eviction in `workerLoop`.
            cache.splice (cache.begin(), cache, it);
            break;
        }
        if (running)
        {
            *running->cancel = true;
            // Set even when the cache has the answer: the newest request wins either way, and the
            // worker reads this mark to tell a superseded task from one that `cancelAll` stopped.
            running->superseded = true;
        }
        // Only one request can wait. The older one is taken out under the lock and answered after
        // it is released.
        displaced = std::move (pending);
        pending.reset();
        if (hit == nullptr)
        {
            auto task = std::make_shared<Task>();
            task->request = request;
            // Moved only when there was no hit, as the hit's delivery below still needs the
            // callback.
            task->callback = std::move (callback);
            pending = task;
        }
    }
    if (displaced != nullptr)
        deliver (displaced->callback, resultWithStatus (displaced->request, ExtractStatus::superseded));
    if (hit != nullptr)
    {
        deliver (callback, hit);
        return id;
    }
    wake.notify_all();
    return id;
}

// Only the pending task is answered here. The running one is answered by the worker, with whatever
// status its analysis returns, so one that was just finishing can still deliver its notes.
void ExtractJob::cancelAll()
{
    std::shared_ptr<Task> taken;
    {
        std::lock_guard<std::mutex> lock (mutex);
        if (running)
            *running->cancel = true;
        taken = std::move (pending);
        pending.reset();
    }
    if (taken != nullptr)
        deliver (taken->callback, resultWithStatus (taken->request, ExtractStatus::cancelled));
}

// Waits for one of the module's analysis slots, runs the analysis and turns what it throws into a
// failed result, since an exception leaving the worker thread would end the process.
ExtractionResultPtr ExtractJob::runTask (const Task& task)
{
    const auto& cancel = *task.cancel;
    bool admitted = false;
    while (! admitted && ! cancel.load())
    {
        int now = runningCount.load();
        // The exchange succeeds only if the count is still the one just read. If two jobs both
        // read 1, one raises it to 2 and the other sleeps 2 ms and reads again.
        if (now < kMaxRunningAnalyses && runningCount.compare_exchange_strong (now, now + 1))
            admitted = true;
        else
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }
    // Cancelled while waiting: no slot was taken, so the count must not be lowered on this path.
    if (! admitted)
        return resultWithStatus (task.request, ExtractStatus::cancelled);

    ExtractionResultPtr result;
    try
    {
        result = std::make_shared<ExtractionResult> (analysis (task.request, cancel));
    }
    catch (const std::exception& e)
    {
        auto r = std::make_shared<ExtractionResult> (makeResult (task.request));
        r->status = ExtractStatus::failed;
        r->message = std::string ("analysis failed: ") + e.what();
        result = r;
    }
    catch (...)
    {
        auto r = std::make_shared<ExtractionResult> (makeResult (task.request));
        r->status = ExtractStatus::failed;
        r->message = "analysis failed (unknown exception)";
        result = r;
    }
    // Reached after a normal return and after either catch, so a slot taken is given back once.
    runningCount.fetch_sub (1);
    return result;
}

// Holds the mutex except while analysing and delivering. `submit` and `cancelAll` can therefore
// reach the running task's cancel flag during a long analysis.
void ExtractJob::workerLoop()
{
    std::unique_lock<std::mutex> lock (mutex);
    for (;;)
    {
        wake.wait (lock, [this] { return stop || pending != nullptr; });
        if (stop && pending == nullptr)
            return;

        running = std::move (pending);
        pending.reset();
        // A reference of its own keeps the task alive through the unlocked stretch and past the
        // reset of `running`.
        auto task = running;
        lock.unlock();
        auto result = runTask (*task);
        lock.lock();

        // Stored before the superseded check below, so a task overtaken just as it finished still
        // leaves its notes for a later equal request. Cancelled and failed results are not stored.
        if (result->status == ExtractStatus::notesFound || result->status == ExtractStatus::noNotes)
        {
            const auto bytes = accountedSize (*result);
            if (bytes <= kCacheBudget)
            {
                cache.push_front ({ task->request, result, bytes });
                cacheTotal += bytes;
                // Drops the least recently used entries. With two results of 30 MiB the total of
                // 60 exceeds 48, so the older goes and 30 remain; the new entry fits the budget by
                // itself and stays.
                while (cacheTotal > kCacheBudget && cache.size() > 1)
                {
                    cacheTotal -= cache.back().bytes;
                    cache.pop_back();
                }
            }
        }
        // Replaces only what the callback gets; the cache keeps the real result. A failure is
        // passed on as it is.
        if (task->superseded && result->status != ExtractStatus::failed)
            result = resultWithStatus (task->request, ExtractStatus::superseded);
        if (running == task)
            running.reset();
        lock.unlock();
        // A callback called directly on this thread may throw, and that must not end the worker.
        try
        {
            deliver (task->callback, result);
        }
        catch (...)
        {
        }
        lock.lock();
    }
}

void ExtractJob::deliver (const Callback& callback, ExtractionResultPtr result)
{
    if (! callback)
        return;
    // Captures copies, so the callback and the result live until the message thread gets to them,
    // even if the task is gone by then.
    postToMessageThread ([callback, result] { callback (result); });
}

// Static and without access to the job's state: everything comes from the request and the cancel
// flag. Bad input gives a failed result with a message rather than an exception.
ExtractionResult ExtractJob::run (const ExtractRequest& q, const std::atomic<bool>& cancel)
{
    auto r = makeResult (q);
    const auto fail = [&r] (std::string message) {
        r.status = ExtractStatus::failed;
        r.message = std::move (message);
        return r;
    };
    if (cancel.load())
    {
        r.status = ExtractStatus::cancelled;
        return r;
    }
    // A test of the prefix alone: "native-yin/1" passes, whatever follows the name.
    if (q.backend.size() < 10 || q.backend.rfind ("native-yin", 0) != 0)
        return fail ("backend not available in this build: " + q.backend);
    const auto& src = q.source;
    // Written as a negated comparison so that a NaN rate is refused as well; the pitch band below
    // is tested the same way.
    if (src == nullptr || src->samples == nullptr || ! (src->sampleRate > 0.0))
        return fail ("no frozen source");
    if (q.sampleCount < 1 || q.startSample < 0
        || q.startSample + q.sampleCount > static_cast<std::int64_t> (src->samples->size()))
        return fail ("selection outside the source");
    // The limit counts samples, not time: 57600000 of them are 20 minutes at 48 kHz but 10 minutes
    // at 96 kHz.
    if (q.sampleCount > kExtractMaxSamples)
        return fail ("selection longer than the supported maximum (20 minutes at 48 kHz)");
    if (! (q.minHz > 0.0 && q.minHz < q.maxHz))
        return fail ("invalid pitch band");

    const auto t0 = std::chrono::steady_clock::now();
    NativeYinSettings settings;
    settings.minHz = q.minHz;
    settings.maxHz = q.maxHz;
    settings.threshold = 0.6f;
    settings.sampleLimit = kExtractMaxSamples;
    const auto evidence = NativeYinAnalyser::analyse (src->samples->data() + q.startSample, q.sampleCount, src->sampleRate,
                                                      settings, &cancel);
    // Asked before the evidence is looked at, so that an analysis cut short is reported as
    // cancelled and not as a failure for want of frames.
    if (cancel.load())
    {
        r.status = ExtractStatus::cancelled;
        return r;
    }
    if (evidence.frames.empty())
        return fail ("analysis produced no evidence");
    const auto t1 = std::chrono::steady_clock::now();
    if (! evidence.analyserId.empty())
        r.analyserId = evidence.analyserId;

    const double tempo = src->projectTempo > 0.0 ? src->projectTempo : 120.0;
    // Samples to seconds to beats: a selection starting at sample 96000 of a 48 kHz source at 120
    // bpm lies 2 s, or 4 beats, after the source's base beat.
    const double startBeat = src->baseBeat() + static_cast<double> (q.startSample) / src->sampleRate * tempo / 60.0;
    NoteBuildParams params;
    params.sensitivity = q.sensitivity;
    params.minNoteMs = q.minNoteMs;
    params.gapMs = q.gapMs;
    params.glideCents = q.glideCents;
    // A plain pointer into the source's samples, which the request's shared pointer keeps alive
    // for the whole run.
    params.input = src->samples->data() + q.startSample;
    params.inputCount = q.sampleCount;
    // (the note passes read the same floors and the same partials' rotations again and again)
    const NoiseFloorScope floors (params.input, params.inputCount);
    // Named, like the floors above, so that both last until the function returns and cover the
    // whole note building; an unnamed temporary would end on its own line.
    const RotationsScope rotations;
    auto notes = NoteBuilder::build (evidence, params, tempo, startBeat, &cancel);
    // Notes from a build that was cancelled may be incomplete, so they are dropped here and never
    // reach the result or the cache.
    if (cancel.load())
    {
        r.status = ExtractStatus::cancelled;
        return r;
    }
    const auto t2 = std::chrono::steady_clock::now();
    r.notes = std::move (notes);
    r.analysisMs = msSince (t0, t1);
    r.noteBuildingMs = msSince (t1, t2);
    r.status = r.notes.empty() ? ExtractStatus::noNotes : ExtractStatus::notesFound;
    // One warning is enough however many notes lie outside 0 to 127, and the notes themselves are
    // kept.
    for (const auto& n : r.notes)
        if (n.pitch < 0 || n.pitch > 127)
        {
            r.warnings.push_back ("a note lies outside MIDI range");
            break;
        }
    return r;
}

} // namespace tq
