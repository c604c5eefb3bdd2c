#pragma once

// One voice of the built-in wavetable synth: two unison wavetable oscillators, a sub
// oscillator, noise, the multimode filter, amplitude and filter envelopes, four LFOs and up
// to sixteen modulation routes, played per note with bend, pressure, slide and pan.
//
// The synth writes settings into the Relaxed fields from the message thread; everything
// else belongs to the audio thread. render() adds into the buffers it is given.

#include "instruments/MultimodeFilter.h"
#include "instruments/synth/Relaxed.h"
#include "instruments/synth/Wavetable.h"

#include <atomic>
#include <cstdint>

namespace tq
{

struct SynthModRoute
{
    static constexpr int curvePoints = 33;

    std::int32_t source = 0;
    std::int32_t destination = 0;
    double amount = 0.0;
    bool bipolar = false;
    bool enabled = true;
    bool curveOn = false;
    float curve[curvePoints] = {};
};

// Route sources and destinations.
namespace modsrc
{
enum : int { macro1 = 0, macro4 = 3, velocity = 4, pressure = 5, slide = 6, filterEnvelope = 7, lfo1 = 8,
             lfo4 = 11, ampEnvelope = 12, notePan = 13 };
}
namespace moddst
{
enum : int { cutoff = 0, resonance, drive, detuneA, blendA, widthA, level, filterMix, positionA, positionB,
             detuneB, levelA, levelB, subLevel, noiseLevel, panA, panB, voicePan, subPan, noisePan, blendB,
             widthB, pitchA, pitchB, count };
}

// Lock-free hand-over of the route list to the voices: a sequence counter around words
// written and read whole. The writer is the message thread; each voice copies the list at
// the start of a block when the counter moved and was even before and after the copy.
class RouteBank
{
public:
    static constexpr int maxRoutes = 16;

    void publish(const SynthModRoute* routes, int count) noexcept;

    // Copies into out when the list changed since lastSeen; returns the count, or -1 for "no change".
    int readIfChanged(SynthModRoute* out, std::uint32_t& lastSeen) const noexcept;

private:
    static constexpr std::size_t routeWords = (sizeof(SynthModRoute) + 7) / 8;
    std::atomic<std::uint32_t> sequence { 0 };
    std::atomic<std::int32_t> count { 0 };
    std::atomic<std::uint64_t> words[maxRoutes * routeWords] = {};
};

struct UnisonCopy
{
    double ratio = 1.0;
    double offset = 0.0;
    float gainL = 0.70710677f;
    float gainR = 0.70710677f;
    bool centre = true;
};

struct SynthOscillator
{
    static constexpr int maxCopies = 16;

    const Wavetable* wavetable = nullptr;  // audio thread (the synth's hand-over)
    Relaxed<bool> enabled { true };
    Relaxed<double> level { 1.0 };
    Relaxed<double> pan { 0.0 };
    Relaxed<double> fine { 0.0 };
    Relaxed<std::int32_t> octave { 0 };
    Relaxed<std::int32_t> semitone { 0 };
    Relaxed<std::int32_t> unisonVoices { 1 };
    Relaxed<double> detune { 25.0 };
    Relaxed<double> blend { 0.75 };
    Relaxed<double> width { 1.0 };
    Relaxed<std::int32_t> unisonMode { 0 };
    Relaxed<std::int32_t> stack { 0 };
    Relaxed<double> position { 0.0 };
    double lastPosition = -1.0;
    Relaxed<double> positionSpread { 0.0 };
    std::atomic<bool> dirty { true };
    int activeVoices = 1;
    UnisonCopy copies[maxCopies];
    double phases[maxCopies] = {};
    double spreadValues[maxCopies] = { 0.3, 0.6, 0.45, 0.8, 0.2, 0.7, 0.5, 0.35,
                                       0.65, 0.25, 0.55, 0.75, 0.4, 0.15, 0.85, 0.5 };
    double highPassL = 0.0, highPassR = 0.0;
    double detuneMod = 0.0;
    double blendMod = 0.0, widthMod = 0.0;
    Relaxed<double> falloff { 0.0 };
    Relaxed<double> phase { 0.0 };
    Relaxed<double> phaseRandom { 0.0 };

    void markDirty() noexcept { dirty.store(true, std::memory_order_release); }
    void updateUnison() noexcept;
};

using PublishedTableSlot = std::atomic<const float*>;

struct SynthLfo
{
    Relaxed<std::int32_t> shape { 7 };
    Relaxed<std::int32_t> mode { 0 };
    Relaxed<double> rate { 2.0 };
    Relaxed<double> startPhase { 0.0 };
    double phase = 0.0;
    Relaxed<double> globalPhase { 0.0 };
    Relaxed<double> value { 0.0 };  // read by the panel
    Relaxed<double> displayPhase { 0.0 };
    Relaxed<bool> retrigger { true };
    bool done = false;
    double shPrevious = 0.5, shNext = 0.5;
    std::int32_t lastCycle = 0;
    Relaxed<double> smoothing { 0.0 };
    double smoothed = 0.0;
    bool resetSmoothing = true;
    Relaxed<const PublishedTableSlot*> drawnTable { nullptr };
};

class SynthVoice
{
public:
    enum Stage : std::int32_t { idle = 0, attackStage = 1, holdStage = 2, decayStage = 3, sustainStage = 4,
                                releaseStage = 5 };

    SynthVoice() = default;
    SynthVoice(const SynthVoice&) = delete;
    SynthVoice& operator=(const SynthVoice&) = delete;

    void prepare(double rate, std::uint32_t seed);
    void noteOn(int note, int velocity127) noexcept;
    void noteOff() noexcept;
    void kill() noexcept;
    void render(float* left, float* right, int n) noexcept;

    // Direct copy of a route list (audio thread or before playback).
    void setModRoutes(const SynthModRoute* list, int count) noexcept;
    // Route list read at the start of every block (the synth's hand-over).
    void attachRouteBank(const RouteBank* bank) noexcept { routeBank = bank; }

    void setResonance(double v) noexcept { resonance = v; }
    void setDrive(double v) noexcept { drive = v; }

    double expressionResponse(int index, double x, double power) const noexcept;
    double velocityResponse() const noexcept;
    // Current value of a route source in this voice, for displays (message thread).
    double modSourceValue(int source) const noexcept;

    // Expression on the audio thread; received flags let values sent before a note-on survive it.
    void setBend(double semitones) noexcept { bend = semitones; bendReceived = true; }
    void setPressure(double v) noexcept { pressure = v; pressureReceived = true; }
    void setSlide(double v) noexcept { slide = v; slideReceived = true; }
    void setPan(double v) noexcept { pan = v; panReceived = true; }
    void clearReceivedFlags() noexcept { bendReceived = pressureReceived = slideReceived = panReceived = false; }

    double nextRandom() noexcept
    {
        randomState = randomState * 1664525u + 1013904223u;
        return double(randomState >> 8) * (1.0 / 16777216.0);
    }

    // Envelope settings.
    Relaxed<double> attack { 0.005 }, hold { 0.0 }, decay { 0.1 }, sustain { 0.7 }, release { 0.05 };
    double decayCoef = 0.0, killCoef = 0.0, filterDecayCoef = 0.0, filterReleaseCoef = 0.0;
    Relaxed<double> sampleRate { 44100.0 };
    Relaxed<std::int32_t> note { 60 };
    Relaxed<float> velocity { 0.0f };
    Relaxed<bool> active { false };
    Relaxed<std::int32_t> octave { 0 }, semitone { 0 };
    Relaxed<double> phaseRandom { 1.0 };
    Relaxed<double> phase { 0.0 };
    Relaxed<double> tuneHz { 440.0 };
    SynthOscillator oscA, oscB;

    struct Sub
    {
        Relaxed<const Wavetable*> wavetable { nullptr };
        Relaxed<bool> enabled { false };
        Relaxed<std::int32_t> octave { -1 };
        Relaxed<double> level { 0.5 };
        double phase = 0.0;
    } sub;

    Relaxed<std::int32_t> routing { 15 };
    Relaxed<double> subPan { 0.0 }, noisePan { 0.0 };

    struct Noise
    {
        Relaxed<bool> enabled { false };
        Relaxed<std::int32_t> colour { 0 };
        Relaxed<double> level { 0.3 };
        double b0 = 0.0, b1 = 0.0, b2 = 0.0;
    } noise;

    std::uint32_t randomState = 1;

    // Amplitude envelope (the panel reads these).
    Relaxed<std::int32_t> stage { idle };
    Relaxed<double> level { 0.0 };
    Relaxed<double> releaseCurve { 5.0 };
    double releaseStartLevel = 0.0;
    Relaxed<double> releaseProgress { 0.0 };
    double holdCount = 0.0;
    Relaxed<bool> killing { false };
    bool firstBlock = false;
    bool bendReceived = false, pressureReceived = false, slideReceived = false, panReceived = false;

    MultimodeFilter filter;  // audio thread; settings arrive through the fields below
    Relaxed<bool> filterOn { false };
    Relaxed<std::int32_t> filterType { 1 };
    Relaxed<double> baseCutoff { 20000.0 };
    Relaxed<double> pressureToCutoff { 0.0 }, slideToCutoff { 0.0 };
    Relaxed<double> filterMix { 1.0 };
    Relaxed<double> keyTrack { 0.0 };
    Relaxed<double> drive { 0.0 };
    Relaxed<double> resonance { 0.0 };

    SynthModRoute routes[RouteBank::maxRoutes];
    std::int32_t routeCount = 0;
    bool filterEnvelopeUsed = false;

    Relaxed<double> macros[4] = { 0.0, 0.0, 0.0, 0.0 };
    SynthLfo lfos[4];

    Relaxed<double> glide { 0.0 };
    double glidedNote = 60.0;
    Relaxed<double> pan { 0.5 };
    Relaxed<double> globalPan { 0.0 };

    struct FilterEnvelope
    {
        std::int32_t stage = 0;
        Relaxed<double> level { 0.0 };  // read by the panel
        Relaxed<double> attack { 0.005 }, decay { 0.2 }, sustain { 0.0 }, release { 0.1 };
        Relaxed<double> amount { 0.0 };
    } filterEnv;

    Relaxed<double> velocityAmount { 1.0 };
    Relaxed<double> pressureCurve { 1.0 }, slideCurve { 1.0 }, velocityCurve { 1.0 };
    const PublishedTableSlot* responseTables[4] = {};
    Relaxed<double> velocityToCutoff { 0.0 };
    Relaxed<double> smoothedCutoff { 20000.0 };
    double bend = 0.0;
    Relaxed<double> pressure { 0.0 }, slide { 0.0 };  // read by the panel

private:
    void evaluateLfos(int n) noexcept;
    void pullRoutes() noexcept;
    void goIdle() noexcept;

    const RouteBank* routeBank = nullptr;
    std::uint32_t routeSequenceSeen = 0;
};

}  // namespace tq
