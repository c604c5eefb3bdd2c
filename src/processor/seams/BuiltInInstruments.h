/*
 * Gives the processor three independent instruments that clear whatever buffer they are asked to
 * render and share no state. Of the synth's sound settings only tempo and filter cutoff are kept
 * and can be read back; the other setters drop their values.
 */
#pragma once

// Inert stand-ins of the three built-in instruments (wavetable synth, sampler, SoundFont
// player) with the calls the processor makes. They render silence. The engines replace
// this file when they land.

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>

namespace tq
{

class BuiltInSynth
{
public:
    void prepareToPlay(double rate) { sampleRate = rate; }
    // Clears the whole buffer, so anything a caller had mixed into it before is gone. The MIDI
    // events are neither read nor removed.
    void renderBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) noexcept { buffer.clear(); }
    void setTempo(double bpm) noexcept { tempo = bpm; }
    double getTempo() const noexcept { return tempo; }
    void updateLfoTiming() noexcept {}
    void setMemberBendRange(double) noexcept {}

    // Stored without a range check, so getFilterCutoff returns exactly what was passed.
    void setFilterCutoff(double hz) noexcept { cutoff = hz; }
    void setFilterResonance(double) noexcept {}
    void setAttack(double) noexcept {}
    void setDecay(double) noexcept {}
    void setSustain(double) noexcept {}
    void setRelease(double) noexcept {}
    void setDetune(int, double) noexcept {}
    void setLevel(float) noexcept {}
    void setMacro(int, double) noexcept {}
    void setGlide(double) noexcept {}
    void setFilterEnvAmount(double) noexcept {}
    void setFilterEnvAttack(double) noexcept {}
    void setFilterEnvDecay(double) noexcept {}
    void setFilterEnvSustain(double) noexcept {}
    void setFilterEnvRelease(double) noexcept {}
    void setVelocityAmount(double) noexcept {}
    void setVelocityToCutoff(double) noexcept {}

    // Adds nothing to the element; readState in turn accepts any element and leaves tempo and
    // cutoff as they are.
    void writeState(juce::XmlElement&) const {}
    bool readState(const juce::XmlElement&) { return true; }

    double getFilterCutoff() const noexcept { return cutoff; }

private:
    double sampleRate = 44100.0;
    double tempo = 120.0;
    double cutoff = 20000.0;
};

class BuiltInSampler
{
public:
    void prepareToPlay(double rate) { sampleRate = rate; }
    void renderBlock(juce::AudioBuffer<float>& buffer, const juce::MidiBuffer&) { buffer.clear(); }

private:
    double sampleRate = 44100.0;
};

class SoundFontPlayer
{
public:
    void prepareToPlay(double rate, int) { sampleRate = rate; }
    void renderBlock(juce::AudioBuffer<float>& buffer, const juce::MidiBuffer&) { buffer.clear(); }
    // The count moves only through this call, not through renderBlock, so the caller decides what
    // counts as one render.
    void advanceRenderCounter() noexcept { renderCounter.fetch_add(1); }

    // Atomic, so other threads can read it while it is being advanced.
    std::atomic<std::uint64_t> renderCounter{ 0 };

private:
    double sampleRate = 44100.0;
};

}  // namespace tq
