#pragma once

// The scan layers that the roll shows over the notes and the audio thread auditions. Each
// layer holds an analyzer of the scan machinery and the audio file it was made from; the
// analyzer being auditioned is published to the audio thread through an atomic pointer and
// freed only once the audio thread no longer reads it.

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <memory>
#include <vector>

namespace tq
{

// What the layer list needs of a scan analyzer.
class ScanLayerAnalyzer
{
public:
    virtual ~ScanLayerAnalyzer() = default;

    // Stops decoding and analysis and joins their threads; the analyzer can be started again.
    virtual void stop() = 0;
    // Drops the analyzer's retired result snapshots except the one its reader still uses.
    virtual void pruneRetiredResults() = 0;

    // The layer's length in beats once its analysis has a result; negative before.
    virtual double getResultLengthBeats() const { return -1.0; }
    // Decoding the source file, and how far it got (0..1).
    virtual bool isLoading() const { return false; }
    virtual float getLoadProgress() const { return 0.0f; }
    // Why the last load ended without a result.
    enum class Failure { none, unreadable, outOfMemory, other };
    virtual Failure getFailure() const { return Failure::none; }
    // The last load ended without a result: the file could not be decoded, memory ran out or
    // the loader could not run.
    virtual bool hasFailed() const { return getFailure() != Failure::none; }
    // Analysing the decoded audio.
    virtual bool isAnalysing() const { return false; }
    // The source file's length and the part that was scanned, in seconds.
    virtual double getSourceSeconds() const { return 0.0; }
    virtual double getScannedSeconds() const { return 0.0; }
    // The pitch the result centres on; 0 or less: none.
    virtual double getCentrePitch() const { return 0.0; }

    // Audio thread. Whether the layer's audio is monitored now (monitor on, samples decoded).
    virtual bool isMonitored() const noexcept { return false; }
    // Audio thread. Adds the layer's audio for a block starting at `blockStartBeat` to every
    // channel of `block`.
    virtual void mixMonitor (juce::AudioBuffer<float>& block, int numSamples, double blockStartBeat,
                             double beatsPerSample) noexcept
    {
        juce::ignoreUnused (block, numSamples, blockStartBeat, beatsPerSample);
    }

    // The layer's colour gradient stops (position 0..1, ARGB); none unless the analyzer has them.
    virtual int getNumGradientStops() const { return 0; }
    virtual juce::uint32 getGradientStopColour (int index) const { juce::ignoreUnused (index); return 0; }
    virtual void setGradientStopColour (int index, juce::uint32 argb) { juce::ignoreUnused (index, argb); }
    // True while the layer draws with its own gradient instead of a palette.
    virtual bool usesCustomGradient() const { return false; }
    // Rebuilds the colour table from the stops.
    virtual void applyCustomGradient() {}
};

// True when `file` is a scan render that the program itself wrote: a file directly inside
// `tempFolder` (the program's temporary folder) named "scan-render-*.wav". Only such files are
// deleted with their layer, whatever a layer claims to own.
bool isOwnedScanRender (const juce::File& file, const juce::File& tempFolder);

class ScanLayerList
{
public:
    static constexpr int kMaxLayers = 8;

    struct Layer
    {
        Layer() = default;
        Layer (int layerId, std::shared_ptr<ScanLayerAnalyzer> a, juce::String path, bool owns)
            : id (layerId), analyzer (std::move (a)), filePath (std::move (path)), ownsFile (owns)
        {
        }

        int id = 0;
        std::shared_ptr<ScanLayerAnalyzer> analyzer;
        juce::String filePath;
        bool ownsFile = false;   // deleted with the layer when isOwnedScanRender agrees
        juce::String name;       // the file name, or the name the caller gave
        int kind = 0;            // 0 audio of the user's, 1 rendered from the instrument for scanning
        int paletteIndex = 0;    // 0..4
        float opacity = 1.0f;
        bool visible = true;
        bool solo = false;
    };

    // `tempFolder`: the program's temporary folder, the only place owned files are deleted from.
    explicit ScanLayerList (juce::File tempFolder);
    ~ScanLayerList();

    ScanLayerList (const ScanLayerList&) = delete;
    ScanLayerList& operator= (const ScanLayerList&) = delete;

    // Message thread. Stops and releases every analyzer, deletes the files the layers own (see
    // isOwnedScanRender) and empties the list.
    void clear();

    // Message thread. Publishes the analyzer the audio thread may audition; the previous one
    // is retired, not freed.
    void setCurrent (std::shared_ptr<ScanLayerAnalyzer> analyzer);

    // Message thread. Frees the retired analyzers the audio thread no longer reads.
    void pruneRetired();

    // Message thread; unknown ids return false or change nothing.
    Layer* getActiveLayer();
    Layer* findLayer (int id);
    // Makes the layer active; its analyzer becomes the one the audio thread monitors.
    bool setActive (int id);
    // Removes the layer: the last remaining one becomes active when it was; stops its
    // analyzer and deletes the file it owns.
    bool remove (int id);
    void setLayerVisible (int id, bool visible);
    // Swaps the layer with the one at clamp(index + delta) in the display order.
    bool moveLayer (int id, int delta);
    // Only `id` is solo when `on`, none otherwise; a solo layer is made visible.
    void soloLayer (int id, bool on);
    bool canToggleAB() const;
    // Shows the other layer of the A/B pair (formed from the top two visible layers when
    // there is none) and makes it active; false when no pair can be formed.
    bool toggleAB();
    // Forgets the A/B pair.
    void forgetAB();
    // The analyzer the audio thread reads; for checks on the message thread.
    const ScanLayerAnalyzer* getCurrent() const noexcept { return current.get(); }

    // Audio thread: holds the published analyzer for one block.
    class ReaderGuard
    {
    public:
        explicit ReaderGuard (ScanLayerList& list) noexcept;
        ~ReaderGuard();
        ScanLayerAnalyzer* get() const noexcept { return analyzer; }

        ReaderGuard (const ReaderGuard&) = delete;
        ReaderGuard& operator= (const ReaderGuard&) = delete;

    private:
        ScanLayerList& owner;
        ScanLayerAnalyzer* analyzer = nullptr;
    };

    const juce::File& getTempFolder() const noexcept { return tempFolder; }
    size_t getNumRetired() const noexcept { return retired.size(); }

    std::vector<Layer> layers;
    int activeLayerId = -1;
    int compareIdA = -1;
    int compareIdB = -1;
    bool abShowsA = false;
    int nextId = 1;
    bool changed = false;

private:
    void deleteOwnedFile (const Layer& layer) const;
    int indexOf (int id) const;

    juce::File tempFolder;
    std::shared_ptr<ScanLayerAnalyzer> current;
    std::atomic<ScanLayerAnalyzer*> currentRaw { nullptr };
    std::atomic<ScanLayerAnalyzer*> inUse { nullptr };
    std::vector<std::shared_ptr<ScanLayerAnalyzer>> retired;
};

// What the audition of one layer reads for a block.
struct ScanAuditionSource
{
    const float* signal = nullptr;  // the decoded mono signal
    int length = 0;
    double signalRate = 44100.0;    // R
    double analyzerTempo = 120.0;   // the analyzer's own tempo
    bool fixedTempo = false;        // the analyzer keeps its own tempo
    double projectTempo = 0.0;      // the project tempo it follows; 0 or below when unknown
    double layerTempo = 120.0;      // L, the layer's own tempo
    double layerStartBeat = 0.0;
    double sourceOffsetBeats = 0.0;
    double sectionOffsetBeats = 0.0;
    float gain = 1.0f;
};

// Adds the layer's audio for a block starting at `blockStartBeat` with `beatsPerSample` to
// every channel of the block (cubic interpolation inside the signal, linear at its edges).
void renderScanAudition (const ScanAuditionSource& source, double blockStartBeat, double beatsPerSample,
                         juce::AudioBuffer<float>& block, int numSamples) noexcept;

} // namespace tq
