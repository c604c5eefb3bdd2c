#pragma once

// The built-in wavetable synth: fourteen voices for the MPE member channels (channel 1 plays
// them polyphonically), a preview voice on channel 16, the wavetables its oscillators play,
// four LFO clocks, drawn LFO and response tables, modulation routes, a smoothed master level
// and a soft clipper.
//
// Setters run on the message thread (a few also on the audio thread between sub-blocks);
// each clamps, stores in the synth and copies into every voice. renderBlock runs on the
// audio thread and neither allocates nor locks.

#include "instruments/MemberVoices.h"
#include "instruments/synth/Relaxed.h"
#include "instruments/synth/SynthVoice.h"
#include "instruments/synth/Wavetable.h"
#include "model/NoteData.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

namespace tq
{

class BuiltInSynth
{
public:
    static constexpr int numVoices = 14;
    static constexpr int tableSize = 512;

    struct LfoSettings
    {
        Relaxed<std::int32_t> shape { 7 };
        Relaxed<std::int32_t> division { 4 };
        Relaxed<std::int32_t> mode { 0 };
        Relaxed<bool> sync { true };
        Relaxed<bool> retrigger { true };
        Relaxed<double> rate { 2.0 };
        Relaxed<double> phase { 0.0 };
        Relaxed<double> smoothing { 0.0 };
        PitchPointList points;  // message thread
    };

    struct OscSettings
    {
        Relaxed<bool> enabled { true };
        Relaxed<double> level { 1.0 }, pan { 0.0 };
        Relaxed<std::int32_t> octave { 0 }, semitone { 0 };
        Relaxed<double> fine { 0.0 };
        Relaxed<std::int32_t> unisonVoices { 1 };
        Relaxed<double> detune { 25.0 }, blend { 0.75 }, width { 1.0 };
        Relaxed<std::int32_t> unisonMode { 0 }, stack { 0 };
        Relaxed<double> falloff { 0.0 }, phase { 0.0 }, phaseRandom { 0.0 };
        Relaxed<double> position { 0.0 }, spread { 0.0 };
    };

    BuiltInSynth();
    ~BuiltInSynth();

    BuiltInSynth(const BuiltInSynth&) = delete;
    BuiltInSynth& operator=(const BuiltInSynth&) = delete;

    // Restores every default (run by the constructor).
    void init();
    // Sets every patch setting to the barebones sine and removes the routes (message thread).
    void initializePatch();

    void prepareToPlay(double sampleRate);
    void renderBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) noexcept;
    void handleMidiEvent(const juce::MidiMessage& message) noexcept;
    void renderRange(float* left, float* right, int n) noexcept;
    void updateBlock() noexcept;

    // Tempo (BPM) written by the processor before it calls updateLfoTiming.
    void setTempo(double bpm) noexcept { tempo = bpm; }
    double getTempo() const noexcept { return tempo; }
    void updateLfoTiming() noexcept;

    // Bend range of the member channels, 1..96 semitones (48 by default).
    void setMemberBendRange(double semitones) noexcept;

    // ---- Wavetables (message thread) ----
    void setOscWavetable(int osc, const Wavetable* table, std::shared_ptr<Wavetable> owner);
    void setOscShape(int shape, int osc);
    void setFactoryWavetable(int kind, int osc);
    void setUserWavetable(const std::vector<float>& samples, const juce::String& name, int osc);
    juce::String getOscWavetableName(int osc) const;
    std::vector<float> getUserWavetableData(int osc) const;
    int getWavetableKind(int osc) const noexcept { return wavetableKind[oscIndex(osc)]; }
    int getFactoryKind(int osc) const noexcept { return factoryKind[oscIndex(osc)]; }
    int getOscShape(int osc) const noexcept { return basicShapeNumber[oscIndex(osc)]; }
    const Wavetable* getCurrentWavetable(int osc) const noexcept { return current[oscIndex(osc)]; }
    // Frees replaced tables that the audio thread no longer holds (also done by every install).
    void releaseUnusedWavetables();
    int keptWavetableCount() const noexcept { return static_cast<int>(keepAlive.size()); }

    // ---- Drawn curves (message thread) ----
    void setLfoCurve(const PitchPointList& points, int lfo);
    const PitchPointList& getLfoCurve(int lfo) const noexcept { return lfoSettings[clampLfo(lfo)].points; }
    // Response curve of expression input 0 velocity, 1 pressure, 2 slide, 3 pan.
    void setResponseCurve(int index, const PitchPointList& points);
    const PitchPointList& getResponseCurve(int index) const noexcept { return responsePoints[std::clamp(index, 0, 3)]; }
    bool hasResponseTable(int index) const noexcept;

    // ---- Routes (message thread) ----
    int setModRoute(int source, int destination, double amount, bool bipolar);
    void setModRouteEnabled(int index, bool on);
    void setModRouteCurve(int index, const PitchPointList& points);
    void clearModRoutes();
    void publishModRoutes();
    // Both do nothing for an index outside the list; the amount is limited to -1..1.
    void setModRouteAmount(int index, double amount);
    void setModRouteBipolar(int index, bool bipolar);
    // Removes a route and its curve; later routes move up by one.
    void removeModRoute(int index);

    // ---- Live values for displays (message thread, relaxed reads) ----
    // The macro's value for a macro, else the source's value in each active voice and then the
    // preview voice, at most 16; returns the count.
    int collectModSourceValues(int source, double (&values)[16]) const noexcept;
    // Amplitude stage of the highest-numbered active voice, else the active preview voice's, else 0.
    int activeEnvelopeStage() const noexcept;
    // The voice activeEnvelopeStage reads, or null.
    const SynthVoice* displayVoice() const noexcept;
    int getNumModRoutes() const noexcept { return static_cast<int>(routes.size()); }
    const SynthModRoute& getModRoute(int index) const noexcept { return routes[size_t(index)]; }
    const PitchPointList& getModRouteCurve(int index) const noexcept { return routeCurves[size_t(index)]; }

    // ---- Global parameters ----
    void setLevel(float dB) noexcept;
    void setOctave(int n) noexcept;
    void setSemitone(int n) noexcept;
    void setTuneHz(double hz) noexcept;
    void setAttack(double s) noexcept;
    void setHold(double s) noexcept;
    void setDecay(double s) noexcept;
    void setSustain(double v) noexcept;
    void setRelease(double s) noexcept;
    void setReleaseCurve(double p) noexcept;
    void setGlide(double s) noexcept;
    void setPan(double v) noexcept;
    void setPhase(double v) noexcept;
    void setPhaseRandom(double v) noexcept;
    void setFilterOn(bool on) noexcept;
    void setFilterType(int t) noexcept;
    void setFilterCutoff(double hz) noexcept;
    void setFilterResonance(double v) noexcept;
    void setFilterDrive(double v) noexcept;
    void setFilterMix(double v) noexcept;
    void setFilterKeyTrack(double v) noexcept;
    void setFilterRouting(int bits) noexcept;
    void setFilterEnvAmount(double octaves) noexcept;
    void setFilterEnvAttack(double s) noexcept;
    void setFilterEnvDecay(double s) noexcept;
    void setFilterEnvSustain(double v) noexcept;
    void setFilterEnvRelease(double s) noexcept;
    void setPressureToCutoff(double v) noexcept;
    void setSlideToCutoff(double v) noexcept;
    void setVelocityAmount(double v) noexcept;
    void setVelocityToCutoff(double v) noexcept;
    void setVelocityCurve(double p) noexcept;
    void setPressureCurve(double p) noexcept;
    void setSlideCurve(double p) noexcept;
    void setMacro(int index, double v) noexcept;
    void setMacroName(int index, const juce::String& name);
    void setSub(bool on, int shape, int octave, double level) noexcept;
    void setSubPan(double v) noexcept;
    void setNoise(bool on, int colour, double level) noexcept;
    void setNoisePan(double v) noexcept;

    // ---- Per-oscillator parameters (osc 0 or below: A, above 0: B) ----
    void setOscEnabled(int osc, bool on) noexcept;
    void setOscLevel(int osc, double v) noexcept;
    void setOscPan(int osc, double v) noexcept;
    void setOscTuning(int osc, int octave, int semitone, double fine) noexcept;
    int setUnisonVoices(int osc, int n) noexcept;
    void setDetune(int osc, double cents) noexcept;
    void setBlend(int osc, double v) noexcept;
    void setWidth(int osc, double v) noexcept;
    void setUnisonMode(int osc, int m) noexcept;
    void setUnisonStack(int osc, int s) noexcept;
    void setUnisonFalloff(int osc, double v) noexcept;
    void setOscStartPhase(int osc, double v) noexcept;
    void setOscPhaseRandom(int osc, double v) noexcept;
    void setWavetablePosition(int osc, double v) noexcept;
    void setWavetableSpread(int osc, double v) noexcept;

    // ---- LFO parameters (lfo clamped to 0..3; each runs updateLfoTiming) ----
    void setLfoShape(int lfo, int shape) noexcept;
    void setLfoSync(int lfo, bool on) noexcept;
    void setLfoDivision(int lfo, int division) noexcept;
    void setLfoRate(double hz, int lfo) noexcept;
    void setLfoRetrigger(int lfo, bool on) noexcept;
    void setLfoMode(int lfo, int mode) noexcept;
    void setLfoPhase(double phase, int lfo) noexcept;
    void setLfoSmoothing(int lfo, double v) noexcept;
    const LfoSettings& getLfoSettings(int lfo) const noexcept { return lfoSettings[clampLfo(lfo)]; }

    // ---- Getters ----
    float getLevel() const noexcept { return level; }
    float getTargetGain() const noexcept { return targetGain.load(); }
    int getOctave() const noexcept { return globalOctave; }
    int getSemitone() const noexcept { return globalSemitone; }
    double getTuneHz() const noexcept { return tuneHz; }
    double getAttack() const noexcept { return attack; }
    double getHold() const noexcept { return hold; }
    double getDecay() const noexcept { return decay; }
    double getSustain() const noexcept { return sustain; }
    double getRelease() const noexcept { return release; }
    double getReleaseCurve() const noexcept { return releaseCurve; }
    double getGlide() const noexcept { return glide; }
    double getPan() const noexcept { return pan; }
    double getPhase() const noexcept { return phase; }
    double getPhaseRandom() const noexcept { return phaseRandom; }
    bool isFilterOn() const noexcept { return filterOn; }
    int getFilterType() const noexcept { return filterType; }
    double getFilterCutoff() const noexcept { return filterCutoff; }
    double getFilterResonance() const noexcept { return filterResonance; }
    double getFilterDrive() const noexcept { return filterDrive; }
    double getFilterMix() const noexcept { return filterMix; }
    double getFilterKeyTrack() const noexcept { return filterKeyTrack; }
    int getFilterRouting() const noexcept { return filterRouting; }
    double getFilterEnvAmount() const noexcept { return filterEnvAmount; }
    double getFilterEnvAttack() const noexcept { return filterEnvAttack; }
    double getFilterEnvDecay() const noexcept { return filterEnvDecay; }
    double getFilterEnvSustain() const noexcept { return filterEnvSustain; }
    double getFilterEnvRelease() const noexcept { return filterEnvRelease; }
    double getPressureToCutoff() const noexcept { return pressureToCutoff; }
    double getSlideToCutoff() const noexcept { return slideToCutoff; }
    double getVelocityAmount() const noexcept { return velocityAmount; }
    double getVelocityToCutoff() const noexcept { return velocityToCutoff; }
    double getVelocityCurve() const noexcept { return velocityCurve; }
    double getPressureCurve() const noexcept { return pressureCurve; }
    double getSlideCurve() const noexcept { return slideCurve; }
    double getMacro(int i) const noexcept { return i >= 0 && i < 4 ? macros[i].load() : 0.0; }
    juce::String getMacroName(int i) const;
    const juce::String& getOwnMacroName(int i) const noexcept { return macroNames[std::clamp(i, 0, 3)]; }
    bool isSubOn() const noexcept { return subOn; }
    int getSubShape() const noexcept { return subShape; }
    int getSubOctave() const noexcept { return subOctave; }
    double getSubLevel() const noexcept { return subLevel; }
    double getSubPan() const noexcept { return subPan; }
    bool isNoiseOn() const noexcept { return noiseOn; }
    int getNoiseColour() const noexcept { return noiseColour; }
    double getNoiseLevel() const noexcept { return noiseLevel; }
    double getNoisePan() const noexcept { return noisePan; }
    double getMemberBendRange() const noexcept { return memberBendRange; }
    double getKeyboardBendRange() const noexcept { return keyboardBendRange; }

    const OscSettings& getOscSettings(int osc) const noexcept { return oscSettings[oscIndex(osc)]; }
    bool isOscillatorOn(int osc) const noexcept { return getOscSettings(osc).enabled; }
    int getOscOctave(int osc) const noexcept { return getOscSettings(osc).octave; }
    int getOscSemitone(int osc) const noexcept { return getOscSettings(osc).semitone; }
    double getOscFine(int osc) const noexcept { return getOscSettings(osc).fine; }

    // Voices, for displays and tests.
    const SynthVoice& getVoice(int i) const noexcept { return i >= numVoices ? previewVoice : voices[size_t(i)]; }
    const SynthVoice& getPreviewVoice() const noexcept { return previewVoice; }
    int getVoiceNote(int i) const noexcept { return voiceNote[size_t(i)]; }
    bool isKeyDown(int note) const noexcept { return note >= 0 && note < 128 && keyDown[size_t(note)] != 0; }
    double getSampleRate() const noexcept { return sampleRate; }

    // ---- Patch state in the sketch XML ----
    void writeState(juce::XmlElement& root) const;
    bool readState(const juce::XmlElement& root);

private:
    static int oscIndex(int osc) noexcept { return osc > 0 ? 1 : 0; }
    static int clampLfo(int lfo) noexcept { return std::clamp(lfo, 0, 3); }

    template <typename F>
    void forEachVoice(F&& f)
    {
        for (auto& v : voices)
            f(v);
        f(previewVoice);
    }
    SynthOscillator& voiceOsc(SynthVoice& v, int osc) noexcept { return oscIndex(osc) == 0 ? v.oscA : v.oscB; }
    // Changes one oscillator of every voice and has it recompute its unison tables.
    template <typename F>
    void updateVoiceOscillators(int osc, F&& change)
    {
        forEachVoice([&](SynthVoice& v) {
            auto& o = voiceOsc(v, osc);
            change(o);
            o.markDirty();
        });
    }
    void fillTable(float* table, const PitchPointList& points, bool bipolar);
    void releaseVoice(SynthVoice& v) noexcept;
    double lfoRate(int i) const noexcept;

    std::array<std::uint8_t, 128> keyDown {};

    // Wavetable hand-over: published is what the message thread installed last, inUse what the
    // audio thread took last; a table held by neither is freed on the message thread.
    std::atomic<const Wavetable*> published[2] = {};
    std::atomic<const Wavetable*> inUse[2] = {};
    const Wavetable* current[2] = {};
    const Wavetable* taken[2] = {};  // audio thread
    std::vector<std::shared_ptr<Wavetable>> keepAlive;

    std::int32_t wavetableKind[2] = {};
    std::int32_t factoryKind[2] = {};
    std::int32_t basicShapeNumber[2] = { 0, 1 };
    OscSettings oscSettings[2];

    LfoSettings lfoSettings[4];
    float lfoTables[4][2][tableSize] = {};
    int lfoToggle[4] = {};
    PublishedTableSlot lfoSlots[4] = {};

    PitchPointList responsePoints[4];
    float responseTables[4][2][tableSize] = {};
    int responseToggle[4] = {};
    PublishedTableSlot responseSlots[4] = {};

    Relaxed<double> tempo { 120.0 };
    double lfoClock[4] = {};

    std::unique_ptr<Wavetable> basic[5];

    std::array<SynthVoice, numVoices> voices;
    SynthVoice previewVoice;

    // Settings as set (some unclamped, as the panel shows them).
    Relaxed<std::int32_t> globalOctave { 0 }, globalSemitone { 0 };
    Relaxed<double> tuneHz { 440.0 };
    Relaxed<double> attack { 0.005 }, hold { 0.0 }, decay { 0.1 }, sustain { 0.7 }, release { 0.05 };
    Relaxed<double> releaseCurve { 5.0 }, glide { 0.0 }, pan { 0.0 }, phase { 0.0 }, phaseRandom { 1.0 };
    Relaxed<bool> filterOn { false };
    Relaxed<std::int32_t> filterType { 1 };
    Relaxed<double> filterCutoff { 20000.0 }, filterResonance { 0.0 }, filterDrive { 0.0 }, filterMix { 1.0 };
    Relaxed<double> filterKeyTrack { 0.0 };
    Relaxed<std::int32_t> filterRouting { 15 };
    Relaxed<double> filterEnvAmount { 0.0 }, filterEnvAttack { 0.005 }, filterEnvDecay { 0.2 };
    Relaxed<double> filterEnvSustain { 0.0 }, filterEnvRelease { 0.1 };
    Relaxed<double> pressureToCutoff { 0.0 }, slideToCutoff { 0.0 };
    Relaxed<double> velocityAmount { 1.0 }, velocityToCutoff { 0.0 };
    Relaxed<double> velocityCurve { 1.0 }, pressureCurve { 1.0 }, slideCurve { 1.0 };
    Relaxed<double> macros[4] = { 0.0, 0.0, 0.0, 0.0 };
    Relaxed<bool> subOn { false };
    Relaxed<std::int32_t> subShape { 0 }, subOctave { -1 };
    Relaxed<double> subLevel { 0.5 }, subPan { 0.0 };
    Relaxed<bool> noiseOn { false };
    Relaxed<std::int32_t> noiseColour { 0 };
    Relaxed<double> noiseLevel { 0.3 }, noisePan { 0.0 };
    Relaxed<double> memberBendRange { 48.0 };

    std::vector<SynthModRoute> routes;
    std::vector<PitchPointList> routeCurves;
    RouteBank routeBank;

    juce::String macroNames[4];

    Relaxed<float> level { -8.0f };
    std::atomic<float> targetGain { 0.39810717f };
    float currentGain = 0.39810717f;

    double sampleRate = 44100.0;
    std::int32_t roundRobin = 0;
    std::array<std::int32_t, numVoices> voiceNote {};
    MemberVoices<numVoices> memberVoices;
    double keyboardBendRange = 12.0;
    double keyboardBend = 0.0;
    std::int32_t rpnMsb = 127, rpnLsb = 127;
};

}  // namespace tq
