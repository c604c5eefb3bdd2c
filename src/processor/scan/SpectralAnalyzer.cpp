/*
 * Each load is one pass on a loader thread: loadSource copies the settings, buildSnapshot decodes,
 * publishes the monitor copy that mixMonitor plays, then analyses, and publishAnalysis swaps the
 * new snapshot in. getFineAnalysisFor plans from that snapshot and, when no fine result fits,
 * queues a job for a second thread, which publishes its own snapshot and calls the listener.
 * Generation and request numbers decide whether a finished fine job is still wanted. Code that
 * holds both publishLock and fineLock takes publishLock first; the reverse order could deadlock.
 */
#include "processor/scan/SpectralAnalyzer.h"

#include "analysis/SpectralAnalysis.h"
#include "analysis/TimeStretch.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <new>

namespace tq
{

SpectralAnalyzer::~SpectralAnalyzer()
{
    // Destroying a std::thread that is still joinable ends the program, and both threads use this
    // object's members.
    stopThreads();
}

// ---- loading ----------------------------------------------------------------------------------

void SpectralAnalyzer::loadSource (const juce::String& path, double tempo, double origin)
{
    // Waits at most 100 x 5 ms = 500 ms; the join below then waits without limit for the rest of
    // the old load.
    if (loading.load())
    {
        cancelRequested.store (true);
        for (int i = 0; i < 100 && loading.load(); ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    // A load that ended by itself also leaves its thread joinable, and assigning over a joinable
    // std::thread calls std::terminate. The flags are reset only after the join, since clearing
    // cancelRequested earlier could let the old loader run on.
    if (loaderThread.joinable())
        loaderThread.join();

    {
        const std::lock_guard<std::mutex> lock (pathLock);
        sourcePath = path;
        failureCause.clear();
    }
    projectTempo.store (tempo);
    originBeat.store (origin);
    cancelRequested.store (false);
    failed.store (false);
    unreadable.store (false);
    outOfMemory.store (false);
    progress.store (0.01f);
    // Raised before the thread starts; raised later, it could overwrite the false that a quick
    // load stores at its end.
    loading.store (true);

    if (imageSeam != nullptr)
        imageSeam->loadStarted (*this);

    // The loader works from this copy and the request below, because fields such as fftDetail and
    // channel are not atomic and may change during the load.
    auto context = std::make_shared<SpectralSourceContext>();
    context->fftDetail = fftDetail;
    context->fftSize = spectralFftSize (fftDetail);
    context->fftOrder = spectralFftOrder (fftDetail);
    context->hop = spectralHop (context->fftSize, hopDivisor);
    context->blendMode = blendMode;
    context->channel = channel;
    context->multiResolution = fftDetail == kBlendDetail;
    context->projectTempo = tempo;
    context->originBeat = origin;
    context->audioBpm = effectiveAudioBpm();
    context->audioOffsetBeats = audioOffsetBeats.load();
    context->tuningA4 = tuningA4;

    ScanDecodeRequest request;
    request.path = path;
    request.sectionStart = sectionStart;
    request.sectionEnd = sectionEnd;
    request.channel = channel;

    try
    {
        // loading falls last, after the results or failure flags are stored, so whoever sees it
        // false can read the outcome.
        loaderThread = std::thread ([this, context, request]
        {
            buildSnapshot (context, request);
            loading.store (false);
        });
    }
    catch (const std::exception&)
    {
        {
            const std::lock_guard<std::mutex> lock (pathLock);
            failureCause = "the loader could not start";
        }
        failed.store (true);
        progress.store (0.0f);
        loading.store (false);
    }
}

void SpectralAnalyzer::reloadSource()
{
    const auto path = getSourcePath();
    // juce::File expects an absolute path, so that test comes first. A path that is not absolute
    // still goes to the decoder; only a folder or an empty path is skipped.
    if (path.isNotEmpty() && ! (juce::File::isAbsolutePath (path) && juce::File (path).isDirectory()))
        loadSource (path, projectTempo.load(), originBeat.load());
}

void SpectralAnalyzer::reloadWithTempo (double tempo)
{
    const auto path = getSourcePath();
    // Stricter than reloadSource: if the file has gone, a tempo change leaves the present result
    // and failure state alone.
    if (tempo > 0.0 && juce::File::isAbsolutePath (path) && juce::File (path).existsAsFile())
        loadSource (path, tempo, originBeat.load());
}

bool SpectralAnalyzer::requestCancelLoad()
{
    if (! loading.load())
        return false;
    return cancelRequested.exchange (true);
}

void SpectralAnalyzer::stopThreads()
{
    // The loader is joined first, since publishAnalysis touches the fine-job state and the image
    // seam, which are shut down after it. The cancel flag stays up until the next loadSource.
    cancelRequested.store (true);
    if (loaderThread.joinable())
        loaderThread.join();
    loading.store (false);
    stopFineThread();
    if (imageSeam != nullptr)
        imageSeam->stop();
}

juce::String SpectralAnalyzer::getSourcePath() const
{
    const std::lock_guard<std::mutex> lock (pathLock);
    return sourcePath;
}

juce::String SpectralAnalyzer::getDisplayName() const
{
    const std::lock_guard<std::mutex> lock (pathLock);
    return displayName;
}

juce::String SpectralAnalyzer::getFailureCause() const
{
    const std::lock_guard<std::mutex> lock (pathLock);
    return failureCause;
}

ScanLayerAnalyzer::Failure SpectralAnalyzer::getFailure() const
{
    // Running out of memory sets failed as well, so this test must come first or the case would be
    // reported as other.
    if (outOfMemory.load())
        return Failure::outOfMemory;
    if (failed.load())
        return Failure::other;
    if (unreadable.load())
        return Failure::unreadable;
    return Failure::none;
}

void SpectralAnalyzer::setListener (std::function<void()> f)
{
    const std::lock_guard<std::mutex> lock (listenerLock);
    listener = std::move (f);
}

void SpectralAnalyzer::callListener()
{
    std::function<void()> f;
    {
        const std::lock_guard<std::mutex> lock (listenerLock);
        // The copy lets the listener run with no lock held, so it may call setListener itself.
        f = listener;
    }
    if (f)
        f();
}

void SpectralAnalyzer::setImageSeam (std::unique_ptr<ScanImageSeam> seam)
{
    // The old seam is stopped before the assignment destroys it. No lock guards the pointer and
    // the loader uses it in publishAnalysis, so change it only while no load is running.
    if (imageSeam != nullptr)
        imageSeam->stop();
    imageSeam = std::move (seam);
}

void SpectralAnalyzer::buildSnapshot (std::shared_ptr<SpectralSourceContext> context, const ScanDecodeRequest& request)
{
    // The cause is stored before the flag goes up, so a reader that sees the flag finds its text.
    const auto fail = [this] (std::atomic<bool>& flag, const juce::String& cause)
    {
        {
            const std::lock_guard<std::mutex> lock (pathLock);
            failureCause = cause;
        }
        progress.store (0.0f);
        flag.store (true);
    };

    try
    {
        auto decoded = decodeScanSource (request, &cancelRequested, [this] { progress.store (0.1f); });
        if (decoded.sampleRate > 0.0)
        {
            durationSeconds.store (decoded.durationSeconds);
            analysedSeconds.store (decoded.analysedSeconds);
        }
        switch (decoded.status)
        {
            case ScanDecodeResult::Status::unreadable: fail (unreadable, decoded.cause); return;
            case ScanDecodeResult::Status::outOfMemory:
                failed.store (true);
                fail (outOfMemory, "not enough memory");
                return;
            // No flag and no cause: getFailure reports none, and the previous snapshot stays
            // published.
            case ScanDecodeResult::Status::cancelled: return;
            case ScanDecodeResult::Status::decoded: break;
        }
        progress.store (0.15f);
        if (cancelRequested.load())
            return;

        const double rate = decoded.sampleRate;
        auto mono = std::make_shared<const std::vector<float>> (std::move (decoded.mono));

        auto copy = std::make_shared<MonitorCopy>();
        copy->samples = mono;
        const double tempo = context->projectTempo;
        // The share of its length the audio may last at the project tempo: 100 BPM audio in a 120
        // BPM project gives 0.833, so 60 s become 50 s.
        const double ratio = context->audioBpm > 0.0 && tempo > 0.0 ? context->audioBpm / tempo : 1.0;
        // Differences up to half a percent are ignored: 120.5 against 120 gives 1.0042 and stays
        // as it is, 121 gives 1.0083 and is stretched. If the stretcher returns nothing, the copy
        // keeps the plain mono signal.
        if (std::abs (ratio - 1.0) > 0.005)
        {
            auto stretchedSamples = timeStretchWsola (*mono, ratio, &cancelRequested);
            if (cancelRequested.load())
                return;
            if (! stretchedSamples.empty())
            {
                copy->samples = std::make_shared<const std::vector<float>> (std::move (stretchedSamples));
                copy->stretched = true;
            }
        }

        // An MP3 decoder's first frame is the encoder's delay: the picture starts that much earlier.
        double delay = 0.0;
        // Only a section starting at sample 0 contains that frame of 1152 samples. At 44100 Hz it
        // lasts 0.0261 s, which at 120 BPM (0.5 s per beat) is 0.0522 beats.
        if (decoded.sectionStartSample == 0 && request.path.endsWith (".mp3"))
        {
            // The delay is measured in seconds of the original file, so the file's own BPM
            // converts it; the project tempo steps in when that is unknown.
            const double b = context->audioBpm > 0.0 ? context->audioBpm : tempo;
            delay = (1152.0 / rate) / (60.0 / b);
        }
        context->mp3DelayBeats = delay;
        mp3DelayBeats.store (delay);

        copy->sampleRate = rate;
        copy->projectTempo = tempo;
        // Leaves out audioOffsetBeats, which mixMonitor adds at every block, so changing the
        // offset moves the sound without a new load.
        copy->baseBeat = context->originBeat - delay;
        copy->audioBpm = context->audioBpm;
        // Published before the analysis, so the layer can already be heard while it runs, and also
        // if it fails or is cancelled.
        publishMonitorCopy (copy);

        const int fftSize = context->multiResolution ? 8192 : context->fftSize;
        std::shared_ptr<const std::vector<float>> analysed = mono;
        // Zeros fill a short clip up to one whole window: 3000 samples with a size of 4096 get
        // 1096 zeros. Only the analysis sees them; mono keeps its real length for the snapshot.
        if (static_cast<int> (mono->size()) < fftSize)
        {
            auto padded = std::make_shared<std::vector<float>> (*mono);
            padded->resize (static_cast<size_t> (fftSize), 0.0f);
            analysed = padded;
        }

        context->sampleRate = rate;
        SpectralAnalysisOutput out;
        const SpectralProgress report { &progress, &outOfMemory };
        if (! analyseContext (analysed->data(), static_cast<int> (analysed->size()), *context, out, &cancelRequested, &report))
        {
            // A false return can also mean a cancel, which records no failure. The outOfMemory
            // flag, handed over through report, tells the two apart.
            if (outOfMemory.load())
                fail (failed, "not enough memory");
            return;
        }
        progress.store (0.9f);
        dominantPitch.store (dominantPitchOf (out));

        publishAnalysis (out, context, mono);
        progress.store (0.95f);
        if (! cancelRequested.load())
        {
            {
                const std::lock_guard<std::mutex> lock (pathLock);
                displayName = juce::File (request.path).getFileName();
            }
            progress.store (1.0f);
        }
    }
    catch (const std::bad_alloc&)
    {
        failed.store (true);
        fail (outOfMemory, "not enough memory");
    }
    catch (const std::exception& e)
    {
        fail (failed, e.what());
    }
}

void SpectralAnalyzer::publishAnalysis (const SpectralAnalysisOutput& out, std::shared_ptr<SpectralSourceContext> context,
                                        std::shared_ptr<const std::vector<float>> mono)
{
    auto snap = std::make_shared<SpectralAnalysisSnapshot>();
    snap->levels = out.levels;
    snap->frameLevel = out.frameLevel;
    if (static_cast<int> (out.framePeakMax.size()) == out.frames)
        snap->framePeakMax = out.framePeakMax;
    snap->frames = out.frames;
    snap->rows = kSpectralRows;
    snap->peaks = out.peaks;
    snap->peakIndex = out.peakIndex;
    snap->generation = ++analysisGeneration;

    const std::lock_guard<std::recursive_mutex> lock (publishLock);
    double first = out.firstBeat, width = out.columnBeats;
    // The negated comparison is also true for NaN, which first > out.lastBeat would miss. The
    // fallback starts at the layer's placement and keeps the width above zero.
    if (! (first <= out.lastBeat) || width <= 0.0)
    {
        first = context->originBeat + context->audioOffsetBeats;
        width = std::max (1.0e-6, width);
    }
    // Beats mark column centres, so the edges lie half a width outside: first 4, width 0.5 and 8
    // frames give 3.75 to 7.75, exactly 8 columns.
    snap->startBeat = first - width / 2;
    snap->endBeat = (out.frames - 0.5) * width + first;
    snap->audioStartBeat = context->baseBeat();
    snap->audioEndBeat = snap->audioStartBeat + context->projectTempo / 60.0 * analysedSeconds.load();
    snap->columnBeats = width;
    snap->projectTempo = context->projectTempo;

    // The context is completed before its snapshot is published and must not change afterwards,
    // because fine jobs read it on their own thread without a lock.
    context->sampleCount = static_cast<int> (mono->size());
    context->samples = std::move (mono);
    snap->source = context;
    snapshot = snap;

    dropFineAnalysis();
    {
        const std::lock_guard<std::mutex> fine (fineLock);
        // The new number keeps a fine job made for the old snapshot from being published; the
        // abort flag ends a running one early.
        latestRequestId = ++fineRequestCounter;
        fineAbort.store (true);
    }
    // publishLock is still held here. It is recursive, so the seam may call getters such as
    // getAnalysisSnapshot on this thread.
    if (imageSeam != nullptr)
        imageSeam->analysisPublished (*this, snapshot);
}

// ---- monitor copy -----------------------------------------------------------------------------

void SpectralAnalyzer::publishMonitorCopy (std::shared_ptr<const MonitorCopy> copy)
{
    {
        const std::lock_guard<std::mutex> lock (samplesLock);
        if (monitorCopy != nullptr)
            retiredCopies.push_back (std::move (monitorCopy));
        monitorCopy = std::move (copy);
        // The pointer must switch before the trim reads monitorInUse. mixMonitor marks a copy and
        // then rereads the pointer, so either it notices the switch and marks the new copy, or the
        // trim sees its mark on the old one. In the other order, a copy could be freed while it is
        // being read.
        monitorRaw.store (monitorCopy.get());
        trimRetiredMonitorCopies();
    }
    const std::lock_guard<std::mutex> lock (samplesLock);
    stretched.store (monitorCopy->stretched);
    sampleCount.store (static_cast<int> (monitorCopy->samples->size()));
    sampleRate.store (monitorCopy->sampleRate);
}

void SpectralAnalyzer::trimRetiredMonitorCopies()
{
    // There is a single mark, so only one thread at a time may run mixMonitor. A null mark
    // releases all retired copies.
    const auto* used = monitorInUse.load();
    retiredCopies.erase (std::remove_if (retiredCopies.begin(), retiredCopies.end(),
                                         [used] (const auto& c) { return c.get() != used; }),
                         retiredCopies.end());
}

void SpectralAnalyzer::pruneRetiredResults()
{
    // Releases a copy that was still being read when it was replaced and so survived that trim. It
    // locks and frees memory, so keep it off the audio thread.
    const std::lock_guard<std::mutex> lock (samplesLock);
    trimRetiredMonitorCopies();
}

size_t SpectralAnalyzer::getNumMonitorCopies() const
{
    const std::lock_guard<std::mutex> lock (samplesLock);
    return retiredCopies.size() + (monitorCopy != nullptr ? 1 : 0);
}

bool SpectralAnalyzer::isMonitored() const noexcept
{
    return monitorOn.load() && sampleCount.load() > 0 && monitorRaw.load() != nullptr;
}

void SpectralAnalyzer::mixMonitor (juce::AudioBuffer<float>& block, int numSamples, double blockStartBeat,
                                   double beatsPerSample) noexcept
{
    // Mark what we read before using it; repeat until the published copy holds still, so that
    // trimRetiredMonitorCopies sees it.
    const auto* seen = monitorRaw.load();
    for (;;)
    {
        monitorInUse.store (seen);
        const auto* again = monitorRaw.load();
        if (again == seen)
            break;
        seen = again;
    }
    if (seen != nullptr && seen->samples != nullptr && monitorOn.load())
    {
        ScanAuditionSource source;
        source.signal = seen->samples->data();
        source.length = static_cast<int> (seen->samples->size());
        source.signalRate = seen->sampleRate;
        source.analyzerTempo = seen->projectTempo;
        source.fixedTempo = seen->stretched;
        source.projectTempo = seen->projectTempo;
        source.layerTempo = seen->audioBpm;
        source.layerStartBeat = seen->baseBeat + audioOffsetBeats.load();
        source.gain = monitorGain.load();
        renderScanAudition (source, blockStartBeat, beatsPerSample, block, numSamples);
    }
    monitorInUse.store (nullptr);
}

// ---- results ----------------------------------------------------------------------------------

std::shared_ptr<const SpectralAnalysisSnapshot> SpectralAnalyzer::getAnalysisSnapshot() const
{
    const std::lock_guard<std::recursive_mutex> lock (publishLock);
    return snapshot;
}

bool SpectralAnalyzer::hasAnalysis() const
{
    const std::lock_guard<std::recursive_mutex> lock (publishLock);
    return snapshot != nullptr;
}

bool SpectralAnalyzer::isAnalysisComplete() const
{
    const std::lock_guard<std::recursive_mutex> lock (publishLock);
    return snapshot != nullptr && ! snapshot->peaks.empty()
           && static_cast<int> (snapshot->peakIndex.size()) == snapshot->frames + 1;
}

double SpectralAnalyzer::getResultLengthBeats() const
{
    const std::lock_guard<std::recursive_mutex> lock (publishLock);
    return snapshot != nullptr ? snapshot->audioEndBeat : -1.0;
}

// ---- fine detail ------------------------------------------------------------------------------

bool SpectralAnalyzer::FineJob::sameWork (const FineJob& other) const noexcept
{
    // requestId is left out because requestFineAnalysis compares jobs before it hands out a
    // number.
    return source == other.source && startSample == other.startSample && length == other.length && hop == other.hop
           && generation == other.generation && valid && other.valid;
}

// Null means no analysis yet, no plan for this view, or a job that is not finished. Holding
// publishLock throughout keeps the plan, the source and the generation from the same snapshot.
std::shared_ptr<const SpectralAnalysisSnapshot> SpectralAnalyzer::getFineAnalysisFor (const FineView& view)
{
    const std::lock_guard<std::recursive_mutex> lock (publishLock);
    if (snapshot == nullptr)
        return nullptr;
    const auto plan = planFineAnalysis (*snapshot, view);
    if (! plan)
        return nullptr;
    if (fineSnapshot != nullptr && fineAnalysisServes (fineRecord, *plan, snapshot->generation))
        return fineSnapshot;

    FineJob job;
    job.source = snapshot->source;
    job.startSample = plan->start;
    job.length = plan->length;
    job.hop = plan->hop;
    job.generation = snapshot->generation;
    job.valid = true;
    requestFineAnalysis (std::move (job));
    return nullptr;
}

void SpectralAnalyzer::requestFineAnalysis (FineJob job)
{
    // The range must lie inside the signal: start 600 with length 500 needs 1100 samples, so a
    // signal of 1000 is refused. The sign has its own test because a negative start becomes a huge
    // size_t in the sum.
    if (job.source == nullptr || job.source->samples == nullptr
        || job.source->samples->size() < static_cast<size_t> (job.startSample) + static_cast<size_t> (job.length)
        || job.startSample < 0 || job.length < 1)
        return;

    const std::lock_guard<std::mutex> lock (fineLock);
    // Repeated paints of one view end here; otherwise each would abort the running job and begin
    // it again.
    if ((finePending && pendingJob.sameWork (job)) || (fineRunning && runningJob.sameWork (job)))
        return;
    // The thread starts with the first job, and again after stopFineThread, which leaves fineStop
    // true; hence the reset before starting.
    if (! fineThread.joinable())
    {
        fineStop = false;
        try
        {
            fineThread = std::thread ([this] { fineThreadLoop(); });
        }
        catch (const std::exception&)
        {
            return;  // the next paint asks again
        }
    }
    latestRequestId = ++fineRequestCounter;
    job.requestId = latestRequestId;
    // There is one slot, so a newer view replaces a job that is still waiting.
    pendingJob = std::move (job);
    finePending = true;
    fineAbort.store (true);
    fineWake.notify_all();
}

void SpectralAnalyzer::fineThreadLoop()
{
    for (;;)
    {
        FineJob job;
        {
            std::unique_lock<std::mutex> lock (fineLock);
            fineWake.wait (lock, [this] { return finePending || fineStop; });
            if (fineStop)
                return;
            runningJob = std::move (pendingJob);
            pendingJob = {};
            finePending = false;
            fineRunning = true;
            // Lowered under the same lock that claims the job, so an abort raised by a later
            // request is not wiped out.
            fineAbort.store (false);
            job = runningJob;
        }
        // An exception leaving a thread function would end the program; a job that throws just
        // yields no result.
        try
        {
            runFineJob (job);
        }
        catch (...)
        {
        }
        const std::lock_guard<std::mutex> lock (fineLock);
        runningJob = {};
        fineRunning = false;
    }
}

void SpectralAnalyzer::runFineJob (const FineJob& job)
{
    const auto& source = *job.source;
    // job.source shares ownership of the samples, so they stay alive even if a new load replaces
    // the snapshot meanwhile.
    const std::vector<float> part (source.samples->begin() + job.startSample,
                                   source.samples->begin() + job.startSample + job.length);
    SpectralPassSettings settings;
    settings.sampleRate = source.sampleRate;
    settings.projectTempo = source.projectTempo;
    settings.originBeat = source.originBeat;
    settings.fftSize = source.fftSize;
    settings.fftOrder = source.fftOrder;
    settings.hop = job.hop;
    settings.sampleOffset = job.startSample;
    settings.wantLevels = false;
    settings.parallel = true;

    SpectralAnalysisOutput out;
    if (! analyseSignal (part.data(), job.length, settings, out, &fineAbort, nullptr, source))
        return;
    if (out.frames < 1 || static_cast<int> (out.peakIndex.size()) != out.frames + 1)
        return;

    auto fine = std::make_shared<SpectralAnalysisSnapshot>();
    fine->frames = out.frames;
    fine->rows = kSpectralRows;
    fine->frameLevel = std::move (out.frameLevel);
    fine->peaks = std::move (out.peaks);
    fine->peakIndex = std::move (out.peakIndex);
    if (static_cast<int> (out.framePeakMax.size()) == out.frames)
        fine->framePeakMax = std::move (out.framePeakMax);
    fine->columnBeats = out.columnBeats;
    fine->startBeat = out.firstBeat - out.columnBeats / 2;
    fine->endBeat = (out.frames - 0.5) * out.columnBeats + out.firstBeat;
    fine->audioStartBeat = fine->startBeat;
    fine->audioEndBeat = fine->endBeat;
    fine->projectTempo = source.projectTempo;
    fine->generation = job.generation;
    fine->source = job.source;

    bool published = false;
    {
        const std::lock_guard<std::recursive_mutex> lock (publishLock);
        const std::lock_guard<std::mutex> jobs (fineLock);
        // A newer request, a new analysis or clearFineDetail moves these numbers on, and the late
        // result is then dropped. Both locks are held so that neither number can change between
        // the check and the swap.
        if (job.requestId == latestRequestId && snapshot != nullptr && snapshot->generation == job.generation)
        {
            fineSnapshot = std::move (fine);
            fineRecord = { job.startSample, job.length, job.hop, job.generation, job.requestId, true };
            ++fineEpoch;
            published = true;
        }
    }
    // Called with both locks released: fineLock is not recursive, so a listener that asks
    // isFineBusy would deadlock under it.
    if (published)
        callListener();
}

void SpectralAnalyzer::dropFineAnalysis()
{
    fineSnapshot.reset();
    fineRecord = {};
    // The epoch also moves when a result is dropped, so comparing getFineEpoch reveals a loss as
    // well as an arrival.
    ++fineEpoch;
}

void SpectralAnalyzer::clearFineDetail()
{
    if (imageSeam != nullptr)
        imageSeam->clearViewport();
    {
        // The two locks are taken one after the other, not nested, because waiting for publishLock
        // with fineLock held would reverse the order used in runFineJob.
        const std::lock_guard<std::mutex> lock (fineLock);
        pendingJob = {};
        finePending = false;
        fineAbort.store (true);
        latestRequestId = ++fineRequestCounter;
    }
    const std::lock_guard<std::recursive_mutex> lock (publishLock);
    if (fineSnapshot != nullptr)
        dropFineAnalysis();
}

void SpectralAnalyzer::stopFineThread()
{
    {
        const std::lock_guard<std::mutex> lock (fineLock);
        pendingJob = {};
        finePending = false;
        fineStop = true;
        fineAbort.store (true);
        fineWake.notify_all();
    }
    // Joined without the lock, because the loop needs fineLock to see fineStop and leave.
    if (fineThread.joinable())
        fineThread.join();
    const std::lock_guard<std::mutex> lock (fineLock);
    finePending = fineRunning = false;
}

int SpectralAnalyzer::getFineEpoch() const
{
    const std::lock_guard<std::recursive_mutex> lock (publishLock);
    return fineEpoch;
}

std::shared_ptr<const SpectralAnalysisSnapshot> SpectralAnalyzer::getFineAnalysis() const
{
    const std::lock_guard<std::recursive_mutex> lock (publishLock);
    return fineSnapshot;
}

bool SpectralAnalyzer::isFineBusy() const
{
    const std::lock_guard<std::mutex> lock (fineLock);
    return finePending || fineRunning;
}

} // namespace tq
