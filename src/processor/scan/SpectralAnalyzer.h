#pragma once

// One scan layer's engine: decodes its audio file on a loader thread, keeps the mono signal for
// the extractors and a monitor copy for the audio thread, analyses the signal into a snapshot
// and re-analyses zoomed-in stretches on a fine-detail thread.

#include "analysis/FineDetail.h"
#include "analysis/ScanDecode.h"
#include "analysis/SpectralTypes.h"
#include "processor/recording/ScanLayers.h"
#include "processor/scan/ScanImageSeam.h"
#include "processor/scan/SpectralColours.h"
#include "processor/scan/SpectralRenderWorker.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace tq
{

class SpectralAnalyzer : public ScanLayerAnalyzer
{
public:
    SpectralAnalyzer();
    ~SpectralAnalyzer() override;

    SpectralAnalyzer (const SpectralAnalyzer&) = delete;
    SpectralAnalyzer& operator= (const SpectralAnalyzer&) = delete;

    // ---- loading (message thread)
    // Cancels a running load and starts a new one placed at `originBeat` at `projectTempo`.
    void loadSource (const juce::String& path, double projectTempo, double originBeat);
    // Loads the same file again (after a setting that needs a new analysis changed).
    void reloadSource();
    // Loads the same file again at a new project tempo; nothing when tempo <= 0 or no file.
    void reloadWithTempo (double tempo);
    // While loading: raises the cancel flag and returns its previous value; else false.
    bool requestCancelLoad();
    // Joins every thread; the analyzer can load again afterwards.
    void stopThreads();

    juce::String getSourcePath() const;
    float getProgress() const noexcept { return progress.load(); }
    int getFftSize() const noexcept { return spectralFftSize (fftDetail); }
    juce::String getDetailLabel() const { return spectralDetailLabel (fftDetail); }
    juce::String getDisplayName() const;
    juce::String getFailureCause() const;

    // Called from worker threads after a fine analysis (or an image) was published.
    void setListener (std::function<void()> listener);
    void callListener();
    void setImageSeam (std::unique_ptr<ScanImageSeam> seam);

    // ---- results
    std::shared_ptr<const SpectralAnalysisSnapshot> getAnalysisSnapshot() const;
    bool hasAnalysis() const;
    bool isAnalysisComplete() const;
    int getAnalysisGeneration() const noexcept { return analysisGeneration.load(); }

    // ---- fine detail
    // The published fine analysis when it serves the view; otherwise asks for one and returns null.
    std::shared_ptr<const SpectralAnalysisSnapshot> getFineAnalysisFor (const FineView& view);
    struct FineJob
    {
        std::shared_ptr<const SpectralSourceContext> source;
        int startSample = 0, length = 0, hop = 0, generation = 0;
        std::uint64_t requestId = 0;
        bool valid = false;
        bool sameWork (const FineJob& other) const noexcept;
    };
    void requestFineAnalysis (FineJob job);
    void clearFineDetail();
    int getFineEpoch() const;
    std::shared_ptr<const SpectralAnalysisSnapshot> getFineAnalysis() const;
    bool isFineBusy() const;

    // ---- images (message thread)
    // The published full-layer image; null before the first one.
    std::shared_ptr<const SpectralColourSnapshot> getDisplaySnapshot() const;
    // The analysis the displayed image was made from: what is drawn is what is hit-tested and
    // extracted. Null while no image is shown.
    std::shared_ptr<const SpectralAnalysisSnapshot> getDisplayedAnalysis() const;
    // What extraction and the trace read: the analysis behind the shown image, else the latest.
    std::shared_ptr<const SpectralAnalysisSnapshot> getShownOrLatestAnalysis() const
    {
        auto shown = getDisplayedAnalysis();
        return shown != nullptr ? shown : getAnalysisSnapshot();
    }
    std::shared_ptr<const SpectralFineSnapshot> getViewportSnapshot() const;
    // Called every paint while the viewport image is wanted; renders only what changed.
    void requestViewportImage (const ViewportRequest& view);
    SpectralRenderWorker& getRenderWorker() noexcept { return *renderWorker; }

    // ---- look (message thread; none needs a new analysis)
    void syncColourSettings();
    SpectralColourSettings takeColourRequest();
    // Takes the look into the stored settings and renders the full-layer image again.
    void rebuildColourSnapshot();
    void setPalette (int index);
    void setGradientFromPalette (bool on);
    int addGradientStop (float position);
    void moveGradientStop (int index, float position);
    void removeGradientStop (int index);
    int getGradientStopCount() const noexcept { return static_cast<int> (gradientStops.size()); }
    GradientStop getGradientStop (int index) const;
    int getEffectivePalette() const noexcept { return effectivePalette; }
    const GradientTable& getColourTable() const noexcept { return colourTable; }
    int getSettingsCounter() const noexcept { return settingsCounter.load(); }

    float floorDb = -74.0f, brightness = 4.0f, lineWidth = 0.0f, knee = 0.5f, noiseSuppression = 0.2f;
    int ridgeSmoothing = 1;
    bool useLevelCurve = false;
    LevelCurve levelCurve;
    int octaveShift = 0;
    bool wholeLayerReference = false;
    int palette = 0;
    std::vector<GradientStop> gradientStops { { 0.0f, static_cast<std::int32_t> (0xff0b1020) }, { 0.5f, static_cast<std::int32_t> (0xff22c55e) },
                                              { 1.0f, static_cast<std::int32_t> (0xffffffff) } };
    bool customGradient = false, stopsSeeded = false;

    // ---- ScanLayerAnalyzer
    void stop() override { stopThreads(); }
    void pruneRetiredResults() override;
    double getResultLengthBeats() const override;
    bool isLoading() const override { return loading.load(); }
    bool isAnalysing() const override { return loading.load(); }
    float getLoadProgress() const override { return progress.load(); }
    Failure getFailure() const override;
    double getSourceSeconds() const override { return durationSeconds.load(); }
    double getScannedSeconds() const override { return analysedSeconds.load(); }
    double getCentrePitch() const override { return dominantPitch.load(); }
    bool isMonitored() const noexcept override;
    void mixMonitor (juce::AudioBuffer<float>& block, int numSamples, double blockStartBeat,
                     double beatsPerSample) noexcept override;
    int getNumGradientStops() const override { return getGradientStopCount(); }
    juce::uint32 getGradientStopColour (int index) const override { return static_cast<juce::uint32> (getGradientStop (index).c); }
    void setGradientStopColour (int index, juce::uint32 argb) override;
    bool usesCustomGradient() const override { return customGradient; }
    void applyCustomGradient() override;

    // ---- settings (message thread; those of the analysis reach it at the next load)
    double sectionStart = -1.0, sectionEnd = -1.0;
    std::atomic<double> audioOffsetBeats { 0.0 };  // the monitor reads it live
    double audioBpm = -1.0;
    bool stretchToBpm = true;
    int channel = 0;
    int fftDetail = 0, blendMode = 0, hopDivisor = 2;
    float tuningA4 = 440.0f;
    bool fineView = true;
    std::atomic<bool> monitorOn { true };
    std::atomic<float> monitorGain { 0.5f };

    // ---- placement and load state
    double getProjectTempo() const noexcept { return projectTempo.load(); }
    double getOriginBeat() const noexcept { return originBeat.load(); }
    double getMp3DelayBeats() const noexcept { return mp3DelayBeats.load(); }
    double getSampleRate() const noexcept { return sampleRate.load(); }
    int getSampleCount() const noexcept { return sampleCount.load(); }
    bool isStretched() const noexcept { return stretched.load(); }
    // The audio BPM in force: -1 when unknown or when stretching is off.
    double effectiveAudioBpm() const noexcept { return stretchToBpm && audioBpm > 0.0 ? audioBpm : -1.0; }
    // The monitor copies the audio thread may still read (current one included).
    size_t getNumMonitorCopies() const;

    std::atomic<double> dominantPitch { -1.0 };

private:
    class ImageSide;

    // The decoded audio the monitor plays, with the placement it was made for.
    struct MonitorCopy
    {
        std::shared_ptr<const std::vector<float>> samples;
        double sampleRate = 44100.0, projectTempo = 120.0, baseBeat = 0.0, audioBpm = -1.0;
        bool stretched = false;
    };

    void buildSnapshot (std::shared_ptr<SpectralSourceContext> context, const ScanDecodeRequest& request);
    void publishMonitorCopy (std::shared_ptr<const MonitorCopy> copy);
    void trimRetiredMonitorCopies();  // samples lock held
    void publishAnalysis (const SpectralAnalysisOutput& out, std::shared_ptr<SpectralSourceContext> context,
                          std::shared_ptr<const std::vector<float>> mono);
    void fineThreadLoop();
    void runFineJob (const FineJob& job);
    void dropFineAnalysis();  // publish lock held
    void stopFineThread();

    juce::String sourcePath;
    mutable std::mutex pathLock;
    juce::String displayName, failureCause;
    std::atomic<double> projectTempo { 120.0 }, originBeat { 0.0 }, mp3DelayBeats { 0.0 };
    std::atomic<double> durationSeconds { 0.0 }, analysedSeconds { 0.0 };
    std::atomic<float> progress { 0.0f };
    std::atomic<bool> loading { false }, cancelRequested { false }, failed { false }, unreadable { false },
        outOfMemory { false };

    // Monitor copy: the audio thread reads `monitorRaw`, marking it in `monitorInUse`.
    mutable std::mutex samplesLock;
    std::shared_ptr<const MonitorCopy> monitorCopy;
    std::vector<std::shared_ptr<const MonitorCopy>> retiredCopies;
    std::atomic<const MonitorCopy*> monitorRaw { nullptr }, monitorInUse { nullptr };
    std::atomic<int> sampleCount { 0 };
    std::atomic<double> sampleRate { 44100.0 };
    std::atomic<bool> stretched { false };

    // Published results.
    mutable std::recursive_mutex publishLock;
    std::shared_ptr<const SpectralAnalysisSnapshot> snapshot;
    std::atomic<int> analysisGeneration { 0 };
    std::shared_ptr<const SpectralAnalysisSnapshot> fineSnapshot;
    FineRecord fineRecord;
    int fineEpoch = 0;

    // Fine-detail jobs.
    mutable std::mutex fineLock;
    std::condition_variable fineWake;
    FineJob pendingJob, runningJob;
    bool finePending = false, fineRunning = false, fineStop = false;
    std::atomic<bool> fineAbort { false };
    std::uint64_t fineRequestCounter = 0, latestRequestId = 0;
    std::thread fineThread;

    std::mutex listenerLock;
    std::function<void()> listener;

    // Look derived from the fields, and the record the render jobs copy.
    int effectivePalette = 0;
    std::vector<GradientStop> normalisedStops;
    GradientTable colourTable {};
    mutable std::mutex colourLock;
    SpectralColourSettings colourSettings;
    std::atomic<int> settingsCounter { 0 };

    // The last viewport request (publish lock).
    ViewportRequest lastView;
    bool lastViewSet = false;
    int lastViewAnalysisGeneration = 0, lastViewSettingsGeneration = 0, lastViewFineEpoch = 0;
    int viewportRequestCounter = 0, viewportResubmissions = 0;

    std::unique_ptr<SpectralRenderWorker> renderWorker;
    std::unique_ptr<ScanImageSeam> imageSeam;
    std::thread loaderThread;
};

} // namespace tq
