#pragma once

// Turns a mono stream of voice samples into one PitchTracker::Frame per hop: level and clip,
// spectrum features, NSDF pitch with growl and punch, the LPC envelope shape, vowel template
// matching and formant positions. One thread drives an instance; settings and templates may be
// written from other threads at any time.

#include "voice/engine/PitchTrackerFrame.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace tq
{

// The vowel templates of one calibrated voice. Columns are template numbers; entries at or above
// count are ignored.
struct VowelTemplateTable
{
    static constexpr int kMaxTemplates = 16;
    std::int32_t count = 0;
    float shape[kMaxTemplates][16] = {};  // unit-length band vectors, as Frame::shape
    float f0Hz[kMaxTemplates] = {};       // pitch the template was taken at; 0 = none
    float tongue[kMaxTemplates] = {};     // F2 position 0..1
    float jaw[kMaxTemplates] = {};        // F1 position 0..1
    std::int32_t vowel[kMaxTemplates] = {};
};

// How an analyser measured its frames: the level window (samples) and the pitch path's decimation.
struct FrameTiming
{
    int levelWindow = 1024;
    int decimation = 1;
};

class VoiceAnalyser
{
public:
    using Frame = PitchTracker::Frame;
    static constexpr int kWindow = 1024;
    static constexpr int kRingSize = 2048;
    static constexpr int kGridPoints = 128;

    VoiceAnalyser();
    ~VoiceAnalyser();
    VoiceAnalyser(const VoiceAnalyser&) = delete;
    VoiceAnalyser& operator=(const VoiceAnalyser&) = delete;

    // Settings: written by any thread, read once or more per frame.
    std::atomic<bool> lateShapeEnabled { false };
    std::atomic<std::int32_t> levelWindow { 1024 };  // samples, used clamped to 16..1024
    std::atomic<float> clipThreshold { 0.7f };       // used clamped to 0.02..0.99
    std::atomic<std::int32_t> decimation { 1 };      // pitch path factor; below 2 off, above 8 is 8
    std::atomic<float> f1Min { 250.0f }, f1Max { 900.0f };
    std::atomic<float> f2Min { 700.0f }, f2Max { 2500.0f };
    std::atomic<float> templateLock { 0.8f };  // weight of the template position in jaw and tongue
    std::atomic<float> f2PriorLowHz { 700.0f }, f2PriorHighHz { 2500.0f };
    std::atomic<float> brightnessLow { 0.0f }, brightnessHigh { 1.0f };

    // Installs a template table (an empty one switches matching off): fills the slot that is not
    // active, then makes it active. Writers take turns; the analysing thread never waits.
    void setVowelTemplates(const VowelTemplateTable& table) noexcept;
    // The active table (count 0 when none).
    VowelTemplateTable vowelTemplates() const noexcept;
    int activeTemplateSlot() const noexcept { return activeSlot.load(std::memory_order_acquire); }

    // Starts a stream; hop is clamped to 64..1024. Keeps settings, templates and adaptive state.
    void prepare(double sampleRate, int hop);
    // Feeds samples and appends every frame they complete. Non-finite samples count as 0.
    void pushSamples(const float* samples, int count, std::vector<Frame>& out);
    // Feeds one sample; true when it completed a frame, which is then in out.
    bool pushSample(float x, Frame& out) noexcept;
    // Analyses the newest 1024 samples into out (needs 1024 samples fed since prepare).
    Frame& analyseFrame(Frame& out) noexcept;

    double getSampleRate() const noexcept { return sampleRate; }
    int getHop() const noexcept { return hop; }
    std::int64_t getSamplesFed() const noexcept { return samplesFed; }
    int getMinLag() const noexcept { return minLag; }
    int getMaxLag() const noexcept { return maxLag; }
    int getUnpitchedRun() const noexcept { return unpitchedRun; }
    int getVoicedRun() const noexcept { return voicedRun; }

    // Where a frame's measurements lie in the stream, as (fractional) sample indices counted like
    // samplePos. Its level: the middle of the newest levelWindow samples. Its pitch: the middle of
    // the window it was found in, which with decimation d reaches d x 1024 samples back once the
    // decimated ring holds 1024 samples (and the low-pass adds its delay); before that, and
    // without decimation, the middle of the frame's own window.
    FrameTiming timing() const noexcept;
    static double levelCentreOf(std::int64_t samplePos, int levelWindow) noexcept;
    static double pitchCentreOf(std::int64_t samplePos, int decimation) noexcept;
    // Whether a decimation factor averages pairs of samples before its low-pass.
    static constexpr bool halvesFirst(int decimation) noexcept { return decimation > 4 && decimation % 2 == 0; }

    // The envelope stage's fixed tables, shared by all analysers.
    static const std::array<float, 15>& decimationLowpass() noexcept;
    static double gridHz(int i) noexcept;

private:
    struct SharedTemplates
    {
        std::atomic<std::int32_t> count { 0 };
        std::atomic<float> shape[VowelTemplateTable::kMaxTemplates][16];
        std::atomic<float> f0Hz[VowelTemplateTable::kMaxTemplates];
        std::atomic<float> tongue[VowelTemplateTable::kMaxTemplates];
        std::atomic<float> jaw[VowelTemplateTable::kMaxTemplates];
        std::atomic<std::int32_t> vowel[VowelTemplateTable::kMaxTemplates];
        void store(const VowelTemplateTable& t) noexcept;
        void load(VowelTemplateTable& t) const noexcept;
    };

    // Envelope handed from the envelope stage to formant tracking.
    struct Envelope
    {
        float power[kGridPoints];
        float db[kGridPoints];
        float meanPower = 0.0f;
    };

    void pitchStage(Frame& out) noexcept;
    float maxNsdfAround(int centre, int halfWidth, const float* x, int lo, int hi) noexcept;
    float nsdfAt(const float* x, int lag) const noexcept;
    float peakHeight(int lag) const noexcept;
    int heldPeriodOf(int chosen, const int* lags, const float* values, int count, float share, const float* x, int lo,
                     int hi) noexcept;
    int shorterPeriodOf(int chosen, const int* lags, int count, float threshold, float doubleThreshold, int lo,
                        int hi) const noexcept;
    int ownPeriodOf(int chosen, const int* lags, const float* values, int count, int lo) const noexcept;
    void growlStage(Frame& out, int chosen, const float* x, int lo, int hi) noexcept;
    void punchStage(Frame& out) noexcept;
    bool envelopeStage(Frame& out, Envelope& env) noexcept;
    void lateShapeStage(Frame& out) noexcept;
    void vowelStage(Frame& out, int slot) noexcept;
    void formantStage(Frame& out, const Envelope& env) noexcept;
    void restartFormantState() noexcept;
    static double envelopePeakHz(const float* power, int n, int i) noexcept;

    SharedTemplates templateSlots[2];
    std::atomic<std::int32_t> activeSlot { -1 };
    std::atomic<bool> templateWriting { false };

    double sampleRate = 44100.0;
    int hop = 256;
    std::vector<float> ring;
    int ringWritePos = 0, ringCount = 0;
    int hopCounter = 0;
    std::int64_t samplesFed = 0;
    std::vector<float> decimatedRing;
    int decimatedWritePos = 0, decimatedCount = 0, decimationPhase = 0;
    float decimationTaps[9] = {};
    // An even factor over 4 first averages pairs of samples (the nine taps then run at half the
    // rate), so a high rate's pitch path sees the band a rate half as high sees.
    float halvingHeld = 0.0f;
    bool halvingFull = false;
    float window[kWindow] = {};
    float decimatedWindow[kWindow] = {};
    juce::dsp::FFT fft { 10 };
    float fftBuffer[2 * kWindow] = {};
    float prevSpectrum[513] = {};
    bool prevSpectrumValid = false;
    float flux = 0.0f;
    float centroidHz = 0.0f;
    float levelPeakHold = 0.0f;
    float sustainHold = 0.0f;
    int sustainFrames = 999;
    int unvoicedRun = 999;
    int voicedRun = 999;
    int minLag = 44, maxLag = 630;
    std::vector<float> nsdf;
    int prevLag = 0, unpitchedRun = 999, anchorLag = 0, anchorAge = 0;
    int lagDecimation = 1;  // decimation of the source prevLag and anchorLag were measured in
    float growlHistory[3] = {};
    float growlHold = 0.0f;
    int onsetState = -1;
    float onsetPeakFlux = 0.0f, onsetCentroidHz = 0.0f, fluxBaseline = 0.0f;
    int punchRefractory = 0;
    double lpcHistory[16] = {};
    bool lpcHistoryValid = false;
    float jawHistory[3] = { -1.0f, -1.0f, -1.0f };
    float tongueHistory[3] = { -1.0f, -1.0f, -1.0f };
    float jawSmoothed = -1.0f, tongueSmoothed = -1.0f;
    int lastVowel = -1, vowelRun = 0;
    int tongueMissingFrames = 0;
    float tongueFallback[5] = {};
    int tongueFallbackPos = 0, tongueFallbackCount = 0;

    // Per-stream work tables, filled by prepare.
    double windowD[kWindow] = {};                 // the pitch source in double precision
    double gridCos[kGridPoints][15] = {}, gridSin[kGridPoints][15] = {};  // cos(kw), sin(kw)
    float hannWindow[kWindow] = {};
};

}  // namespace tq
