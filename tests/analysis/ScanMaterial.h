#pragma once

// Monophonic audio of known notes for the scan's transcription tests, made on the spot at
// 48 kHz: sox squares, sines and sawtooths, one-second glides, vibrato, fluidsynth renders of
// python3-mido-written melodies (legato and detached) in GM instruments of both Debian
// SoundFonts, and espeak-ng vowels. Each piece is a mono WAV with the notes that made it; both
// extractors run on it the way the scan runs them, and aubionotes reads the same file.

#include "analysis/ClassicExtractor.h"
#include "analysis/ExtractJob.h"
#include "analysis/ScanDecode.h"
#include "analysis/SpectralAnalysis.h"
#include "support/EspeakVoice.h"
#include "support/NoteMatchScore.h"
#include "support/PythonWith.h"
#include "support/ScanAudio.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace tq::testscan
{

constexpr double kRate = 48000.0;

enum class Kind
{
    tone,    // sox squares and sines
    glide,   // one note whose curve glides to `target`
    melody,  // fluidsynth renders
    vowel    // espeak-ng
};

struct Piece
{
    std::string name;
    Kind kind = Kind::tone;
    juce::File wav;
    std::vector<float> samples;  // mono at `rate`
    double rate = kRate;
    std::vector<notematch::Note> notes;
    std::vector<double> targets;  // glides: the pitch each note ends on
};

inline std::vector<float> readMono (const juce::File& wav, double* rate = nullptr)
{
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (wav.createInputStream().release(), true));
    if (reader == nullptr)
        return {};
    if (rate != nullptr)
        *rate = reader->sampleRate;
    const auto n = static_cast<int> (reader->lengthInSamples);
    juce::AudioBuffer<float> buffer (static_cast<int> (reader->numChannels), n);
    reader->read (&buffer, 0, n, 0, true, true);
    std::vector<float> out (static_cast<size_t> (n), 0.0f);
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < n; ++i)
            out[static_cast<size_t> (i)] += buffer.getSample (c, i) / static_cast<float> (buffer.getNumChannels());
    return out;
}

inline std::vector<float> soxPart (const test::TempFolder& dir, const juce::StringArray& effect)
{
    const auto part = dir.child ("part.wav");
    part.deleteFile();
    test::soxSynth (part, kRate, 1, { "-b", "24" }, effect);
    return readMono (part);
}

inline void appendSilence (std::vector<float>& to, double seconds)
{
    to.insert (to.end(), static_cast<size_t> (std::lround (seconds * kRate)), 0.0f);
}

inline double now (const std::vector<float>& s) { return static_cast<double> (s.size()) / kRate; }

// Where an appended sound starts in the piece, and the seconds trimmed from its front.
struct Appended
{
    double onset, trimmed;
};

inline float peakOf (const std::vector<float>& s)
{
    float peak = 0.0f;
    for (float x : s)
        peak = std::max (peak, std::abs (x));
    return peak;
}

// Brings the peak to `db` dBFS; silence is left as it is.
inline void scaleToDb (std::vector<float>& s, double db)
{
    const float peak = peakOf (s);
    if (peak <= 0.0f)
        return;
    const auto g = static_cast<float> (std::pow (10.0, db / 20.0) / peak);
    for (auto& x : s)
        x *= g;
}

// Appends `part` trimmed to its sound (from and to 1 % of its peak).
inline Appended appendSound (std::vector<float>& samples, const std::vector<float>& part)
{
    const float peak = peakOf (part);
    size_t a = 0, b = part.size();
    while (a < b && std::abs (part[a]) < 0.01f * peak)
        ++a;
    while (b > a && std::abs (part[b - 1]) < 0.01f * peak)
        --b;
    const double onset = now (samples);
    samples.insert (samples.end(), part.begin() + static_cast<std::ptrdiff_t> (a), part.begin() + static_cast<std::ptrdiff_t> (b));
    return { onset, static_cast<double> (a) / kRate };
}

inline Piece finish (const test::TempFolder& dir, Piece p)
{
    p.wav = dir.child (p.name + ".wav");
    test::writeScanWav (p.wav, p.rate, { p.samples }, 24);
    return p;
}

// Notes of one waveform at the pitches, 0.5 s each with 0.25 s between them.
inline Piece tones (const test::TempFolder& dir, const std::string& name, const char* wave, const std::vector<int>& pitches)
{
    Piece p;
    p.name = name;
    p.kind = Kind::tone;
    appendSilence (p.samples, 0.2);
    for (const int pitch : pitches)
    {
        p.notes.push_back ({ now (p.samples), static_cast<double> (pitch), 0.5 });
        const auto part = soxPart (dir, { "synth", "0.5", wave, juce::String (test::midiToHz (pitch), 4), "vol", "0.3",
                                          "fade", "0.005", "0.5", "0.01" });
        p.samples.insert (p.samples.end(), part.begin(), part.end());
        appendSilence (p.samples, 0.25);
    }
    return finish (dir, std::move (p));
}

struct GlideSpec
{
    double from, to;  // MIDI
    double holdBefore, holdAfter;  // seconds of steady tone around the one-second glide
};

// One-second glides (linear in pitch), each a note of its own between silences.
inline Piece glides (const test::TempFolder& dir, const std::string& name, const char* wave, const std::vector<GlideSpec>& specs)
{
    Piece p;
    p.name = name;
    p.kind = Kind::glide;
    appendSilence (p.samples, 0.2);
    for (const auto& g : specs)
    {
        const double length = g.holdBefore + 1.0 + g.holdAfter;
        p.notes.push_back ({ now (p.samples), g.from, length });
        p.targets.push_back (g.to);
        const auto a = juce::String (test::midiToHz (g.from), 4), b = juce::String (test::midiToHz (g.to), 4);
        // sox's synth chains: a held start, the exponential sweep, a held end
        juce::StringArray effect { "synth" };
        effect.add (juce::String (length));
        effect.add (wave);
        effect.add (a + "/" + b);
        effect.addArray ({ "vol", "0.3", "fade", "0.005", juce::String (length), "0.01" });
        auto part = soxPart (dir, effect);
        // the sweep above runs over the whole length: redo it piecewise when there are holds
        if (g.holdBefore > 0.0 || g.holdAfter > 0.0)
        {
            part.clear();
            double phase = 0.0;
            const auto n = static_cast<size_t> (std::lround (length * kRate));
            for (size_t i = 0; i < n; ++i)
            {
                const double t = static_cast<double> (i) / kRate;
                const double u = std::clamp ((t - g.holdBefore) / 1.0, 0.0, 1.0);
                const double hz = test::midiToHz (g.from + (g.to - g.from) * u);
                const double fade = std::min ({ 1.0, t / 0.005, (length - t) / 0.01 });
                part.push_back (static_cast<float> (0.3 * fade * std::sin (phase)));
                phase = std::fmod (phase + 2.0 * juce::MathConstants<double>::pi * hz / kRate, 2.0 * juce::MathConstants<double>::pi);
            }
        }
        p.samples.insert (p.samples.end(), part.begin(), part.end());
        appendSilence (p.samples, 0.3);
    }
    return finish (dir, std::move (p));
}

// A held sine with vibrato of the depth (semitones) at 5.5 Hz.
inline Piece vibrato (const test::TempFolder& dir, const std::string& name, const std::vector<std::pair<int, double>>& notes)
{
    Piece p;
    p.name = name;
    p.kind = Kind::tone;
    appendSilence (p.samples, 0.2);
    for (const auto& [pitch, depth] : notes)
    {
        p.notes.push_back ({ now (p.samples), static_cast<double> (pitch), 1.0 });
        double phase = 0.0;
        const auto n = static_cast<size_t> (kRate);
        for (size_t i = 0; i < n; ++i)
        {
            const double t = static_cast<double> (i) / kRate;
            const double hz = test::midiToHz (pitch + depth * std::sin (2.0 * juce::MathConstants<double>::pi * 5.5 * t));
            const double fade = std::min ({ 1.0, t / 0.005, (1.0 - t) / 0.01 });
            p.samples.push_back (static_cast<float> (0.3 * fade * std::sin (phase)));
            phase = std::fmod (phase + 2.0 * juce::MathConstants<double>::pi * hz / kRate, 2.0 * juce::MathConstants<double>::pi);
        }
        appendSilence (p.samples, 0.3);
    }
    return finish (dir, std::move (p));
}

// Harmonic tones, four a second with 25 ms between them, leaping by fourths and fifths with a
// slow vibrato of 20 cents.
inline Piece harmonicSteps (const test::TempFolder& dir, const std::string& name, double seconds)
{
    Piece p;
    p.name = name;
    p.kind = Kind::tone;
    const auto n = static_cast<size_t> (seconds * kRate);
    double phase = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        const double t = static_cast<double> (i) / kRate;
        const int step = static_cast<int> (t * 4.0);
        const double inNote = t * 4.0 - step;
        const double pitch = 57.0 + ((step * 5) % 12) + 0.2 * std::sin (2.0 * juce::MathConstants<double>::pi * 5.5 * t);
        phase = std::fmod (phase + 2.0 * juce::MathConstants<double>::pi * test::midiToHz (pitch) / kRate, 2.0 * juce::MathConstants<double>::pi);
        double v = 0.0;
        for (int h = 1; h <= 5; ++h)
            v += std::sin (h * phase) / h;
        p.samples.push_back (inNote < 0.9 ? static_cast<float> (0.2 * v) : 0.0f);
    }
    for (int step = 0; step < static_cast<int> (seconds * 4.0); ++step)
        p.notes.push_back ({ step * 0.25, 57.0 + ((step * 5) % 12), 0.225 });
    return finish (dir, std::move (p));
}

constexpr const char* kFluidGm = "/usr/share/sounds/sf2/FluidR3_GM.sf2";
constexpr const char* kTimGm = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// The start of a mido script writing one track at 120 BPM with the program set; tick(s) gives
// the tick of s seconds.
inline juce::String midoScriptOpening (int program)
{
    juce::String script;
    script << "import mido, sys\n"
           << "mid = mido.MidiFile(ticks_per_beat=480)\n"
           << "t = mido.MidiTrack(); mid.tracks.append(t)\n"
           << "t.append(mido.MetaMessage('set_tempo', tempo=500000))\n"
           << "t.append(mido.Message('program_change', program=" << program << ", time=0))\n"
           << "tick = lambda s: int(round(s * 960))\n";
    return script;
}

// The end of a mido script that writes its `notes = [(key, onset s, length s, velocity), ...]`
// and saves the file it is given.
inline juce::String midoVelocityNotesClosing()
{
    juce::String script;
    script << "]\n"
           << "events = sorted([(tick(on + length), 0, n, 0) for n, on, length, v in notes] + [(tick(on), 1, n, v) for n, on, length, v in notes])\n"
           << "at = 0\n"
           << "for when, kind, n, v in events:\n"
           << "    t.append(mido.Message('note_on' if kind else 'note_off', note=n, velocity=v, time=when - at)); at = when\n"
           << "t.append(mido.MetaMessage('end_of_track', time=480))\n"
           << "mid.save(sys.argv[1])\n";
    return script;
}

// Runs `script` (python with mido, writing the MIDI file it is given) and renders that file
// with fluidsynth at `gain` and `rate`: the render's mono samples, none when a step failed.
inline std::vector<float> renderMidoScript (const test::TempFolder& dir, const std::string& name, const juce::String& python,
                                            const juce::String& script, const juce::String& gain, const juce::String& rate,
                                            const char* soundFont, double* readRate = nullptr)
{
    const auto mid = dir.child (name + ".mid"), py = dir.child (name + ".py");
    py.replaceWithText (script);
    bool ok = false;
    test::runTool ({ python, py.getFullPathName(), mid.getFullPathName() }, &ok);
    if (! ok)
        return {};
    const auto stereo = dir.child (name + "-stereo.wav");
    test::runTool ({ "fluidsynth", "-ni", "-g", gain, "-r", rate, "-F", stereo.getFullPathName(), soundFont, mid.getFullPathName() }, &ok);
    return ok ? readMono (stereo, readRate) : std::vector<float> {};
}

// A note of a melody drawn from a seed: its key, onset and length (seconds) and velocity.
struct SeededNote
{
    int key;
    double onset, length;
    int velocity;
};

// A seeded melody's notes, drawn from `random` after what the caller drew from it: from 0.5 s
// until `until`, keys from `low` to `high` (a key never follows itself but as a pair), each half
// a beat, a beat or one and a half long (at least 0.25 s), six in ten struck twice with the first
// let go 15 to 60 ms before the second, velocities 40 to 127; the last held two beats at least.
inline std::vector<SeededNote> drawSeededNotes (std::mt19937& random, double beat, int low, int high, double until)
{
    const auto between = [&] (int a, int b) { return std::uniform_int_distribution<int> (a, b) (random); };
    const auto step = [&] { return std::max (0.25, beat * 0.5 * between (1, 3)); };
    std::vector<SeededNote> notes;
    double on = 0.5;
    int last = -1;
    while (on < until)
    {
        int key = between (low, high);
        if (key == last)
            key = key < high ? key + 1 : key - 1;
        const double first = step();
        if (between (0, 9) < 6)
        {
            const double second = step(), gap = between (15, 60) / 1000.0;
            notes.push_back ({ key, on, first - gap, between (40, 127) });
            notes.push_back ({ key, on + first, second - 0.01, between (40, 127) });
            on += first + second;
        }
        else
        {
            notes.push_back ({ key, on, first - 0.01, between (40, 127) });
            on += first;
        }
        last = key;
    }
    if (! notes.empty())
        notes.back().length = std::max (notes.back().length, 2.0 * beat);
    return notes;
}

// `notes` written by python3-mido for `program` and rendered by `fluidsynth -F` at its defaults
// (44.1 kHz, gain 0.2) with `soundFont`: its mono samples at `readRate` (none without the tools).
inline std::vector<float> renderSeededNotes (const test::TempFolder& dir, const std::string& name, int program,
                                             const std::vector<SeededNote>& notes, const char* soundFont, double* readRate)
{
    const auto python = test::findPythonWith ("mido");
    if (python.isEmpty())
        return {};
    juce::String script;
    script << midoScriptOpening (program) << "notes = [";
    for (size_t k = 0; k < notes.size(); ++k)
        script << (k > 0 ? "," : "") << "(" << notes[k].key << "," << notes[k].onset << "," << notes[k].length << "," << notes[k].velocity << ")";
    script << midoVelocityNotesClosing();
    return renderMidoScript (dir, name, python, script, "0.2", "44100", soundFont, readRate);
}

// What was played, as the scans' notes are scored.
inline std::vector<notematch::Note> seededTruth (const std::vector<SeededNote>& notes)
{
    std::vector<notematch::Note> truth;
    for (const auto& n : notes)
        truth.push_back ({ n.onset, static_cast<double> (n.key), n.length });
    return truth;
}

// A melody written as a MIDI file by python3-mido and rendered by fluidsynth with a GM
// SoundFont: each note `step` seconds apart, sounding `share` of that (1 is legato), played at
// `velocity`.
inline Piece fluidMelody (const test::TempFolder& dir, const std::string& name, int program, const std::vector<int>& pitches,
                          double step, double share, const char* soundFont = kFluidGm, int velocity = 100)
{
    Piece p;
    p.name = name;
    p.kind = Kind::melody;
    const auto python = test::findPythonWith ("mido");
    if (python.isEmpty())
        return p;
    const double lead = 0.25;
    juce::String script;
    script << midoScriptOpening (program)
           << "pitches = [";
    for (size_t k = 0; k < pitches.size(); ++k)
        script << (k > 0 ? "," : "") << pitches[k];
    script << "]\n"
           << "at = 0\n"
           << "events = []\n"
           << "for k, n in enumerate(pitches):\n"
           << "    on = " << lead << " + k * " << step << "\n"
           << "    events.append((tick(on + " << step * share << "), 0, n))\n"
           << "    events.append((tick(on), 1, n))\n"
           << "events.sort()\n"
           << "for when, kind, n in events:\n"
           << "    msg = 'note_on' if kind else 'note_off'\n"
           << "    t.append(mido.Message(msg, note=n, velocity=" << velocity << " if kind else 0, time=when - at)); at = when\n"
           << "t.append(mido.MetaMessage('end_of_track', time=480))\n"
           << "mid.save(sys.argv[1])\n";
    p.samples = renderMidoScript (dir, name, python, script, "0.6", "48000", soundFont);
    if (p.samples.empty())
        return p;
    for (size_t k = 0; k < pitches.size(); ++k)
        p.notes.push_back ({ lead + static_cast<double> (k) * step, static_cast<double> (pitches[k]), step * share });
    return finish (dir, std::move (p));
}

// A tune of notes with lengths of their own (key, seconds to the next note-on) as fluidMelody
// writes and renders it, each sounding `share` of its length.
inline Piece fluidTune (const test::TempFolder& dir, const std::string& name, int program, const std::vector<std::pair<int, double>>& tune,
                        double share, const char* soundFont = kFluidGm, int velocity = 100)
{
    Piece p;
    p.name = name;
    p.kind = Kind::melody;
    const auto python = test::findPythonWith ("mido");
    if (python.isEmpty())
        return p;
    const double lead = 0.25;
    juce::String script;
    script << midoScriptOpening (program)
           << "tune = [";
    for (size_t k = 0; k < tune.size(); ++k)
        script << (k > 0 ? "," : "") << "(" << tune[k].first << "," << tune[k].second << ")";
    script << "]\n"
           << "events = []\n"
           << "on = " << lead << "\n"
           << "for n, step in tune:\n"
           << "    events.append((tick(on + step * " << share << "), 0, n))\n"
           << "    events.append((tick(on), 1, n))\n"
           << "    on += step\n"
           << "events.sort()\n"
           << "at = 0\n"
           << "for when, kind, n in events:\n"
           << "    msg = 'note_on' if kind else 'note_off'\n"
           << "    t.append(mido.Message(msg, note=n, velocity=" << velocity << " if kind else 0, time=when - at)); at = when\n"
           << "t.append(mido.MetaMessage('end_of_track', time=480))\n"
           << "mid.save(sys.argv[1])\n";
    p.samples = renderMidoScript (dir, name, python, script, "0.6", "48000", soundFont);
    if (p.samples.empty())
        return p;
    double on = lead;
    for (const auto& [key, step] : tune)
    {
        p.notes.push_back ({ on, static_cast<double> (key), step * share });
        on += step;
    }
    return finish (dir, std::move (p));
}

// A played note of a render: its key, onset and sounding length (seconds).
struct PlayedNote
{
    int key;
    double onset, length;
};

// How fluidsynth renders: a user's default command line (`fluidsynth -F out.wav font file.mid`:
// 44.1 kHz, gain 0.2, 16 bits with its one-bit floor) unless told otherwise.
struct FluidRender
{
    int rate = 44100;
    double gain = 0.2;
    const char* soundFont = kFluidGm;
};

// Notes (polyphony allowed) written as a MIDI file by python3-mido in one GM program at velocity
// 100, rendered by fluidsynth; the piece is the render's mono mix at its rate, with the notes.
inline Piece fluidNotes (const test::TempFolder& dir, const std::string& name, int program, const std::vector<PlayedNote>& notes,
                         const FluidRender& how = {})
{
    Piece p;
    p.name = name;
    p.kind = Kind::melody;
    const auto python = test::findPythonWith ("mido");
    if (python.isEmpty())
        return p;
    juce::String script;
    script << midoScriptOpening (program)
           << "notes = [";
    for (size_t k = 0; k < notes.size(); ++k)
        script << (k > 0 ? "," : "") << "(" << notes[k].key << "," << notes[k].onset << "," << notes[k].length << ")";
    script << "]\n"
           << "events = sorted([(tick(on + length), 0, n) for n, on, length in notes] + [(tick(on), 1, n) for n, on, length in notes])\n"
           << "at = 0\n"
           << "for when, kind, n in events:\n"
           << "    msg = 'note_on' if kind else 'note_off'\n"
           << "    t.append(mido.Message(msg, note=n, velocity=100 if kind else 0, time=when - at)); at = when\n"
           << "t.append(mido.MetaMessage('end_of_track', time=480))\n"
           << "mid.save(sys.argv[1])\n";
    p.samples = renderMidoScript (dir, name, python, script, juce::String (how.gain), juce::String (how.rate), how.soundFont, &p.rate);
    if (p.samples.empty())
        return p;
    for (const auto& n : notes)
        p.notes.push_back ({ n.onset, static_cast<double> (n.key), n.length });
    std::stable_sort (p.notes.begin(), p.notes.end(), [] (const auto& a, const auto& b) { return a.onset < b.onset; });
    return finish (dir, std::move (p));
}

// A tune of 0.6 s notes whose repeated keys (60, 64, 65, 72, 60) are played again at once: as
// fluidTune renders it with a share under 1, each is let go that much before it sounds again.
inline std::vector<std::pair<int, double>> restruckTune()
{
    return { { 60, 0.6 }, { 60, 0.6 }, { 64, 0.6 }, { 64, 0.6 }, { 67, 0.6 }, { 65, 0.6 }, { 65, 0.6 },
             { 62, 0.6 }, { 72, 0.6 }, { 72, 0.6 }, { 69, 0.6 }, { 60, 0.6 }, { 60, 0.6 } };
}

// espeak-ng vowels, each a second or so, with silence between; their truth is the energy onset
// and aubiopitch's (yin) median over the vowel's middle.
inline Piece vowels (const test::TempFolder& dir, const std::string& name, const std::vector<const char*>& phonemes, int espeakPitch,
                     const juce::String& voice)
{
    Piece p;
    p.name = name;
    p.kind = Kind::vowel;
    appendSilence (p.samples, 0.2);
    int k = 0;
    for (const auto* ph : phonemes)
    {
        const auto wav = dir.child ("vowel-" + juce::String (k++) + ".wav");
        test::runTool ({ "espeak-ng", "-v", voice, "-w", wav.getFullPathName(), "-s", "60", "-p", juce::String (espeakPitch), ph });
        const auto at48 = dir.child (wav.getFileNameWithoutExtension() + "-48k.wav");
        test::runTool ({ "sox", "-V1", wav.getFullPathName(), "-r", "48000", "-b", "24", at48.getFullPathName() });
        const auto [onset, trimmed] = appendSound (p.samples, readMono (at48));
        const double end = now (p.samples);
        // yin's reading over the middle of the vowel
        std::vector<double> pitches;
        const auto text = test::runTool ({ "aubiopitch", "-i", at48.getFullPathName(), "-p", "yin", "-u", "midi" });
        for (const auto& line : juce::StringArray::fromLines (text))
        {
            const auto fields = juce::StringArray::fromTokens (line, " \t", "");
            const double t = fields.size() >= 2 ? fields[0].getDoubleValue() - trimmed : -1.0;
            if (fields.size() >= 2 && fields[1].getDoubleValue() > 20.0 && t > 0.3 * (end - onset) && t < 0.7 * (end - onset))
                pitches.push_back (fields[1].getDoubleValue());
        }
        p.notes.push_back ({ onset, test::medianOf (pitches), end - onset });
        appendSilence (p.samples, 0.3);
    }
    return finish (dir, std::move (p));
}

using test::monotoneVoiceData;

// Sustained espeak-ng vowels of a monotone voice, one key each (phonemes such as "[[a:a:a:a:]]"
// last about 1.2 s), with silence between. The variant's pitch F gives a voice near F - 9 Hz,
// so F is set from the key that way and the truth pitch is aubiopitch's (yin) median over the
// vowel's middle; the truth onset is where the sound passes 1 % of its peak.
inline Piece monotoneVowels (const test::TempFolder& dir, const std::string& name,
                             const std::vector<std::pair<const char*, int>>& vowelsAndKeys)
{
    Piece p;
    p.name = name;
    p.kind = Kind::vowel;
    appendSilence (p.samples, 0.25);
    int k = 0;
    for (const auto& [ph, key] : vowelsAndKeys)
    {
        const int hz = static_cast<int> (std::lround (test::midiToHz (key) + 9.0));
        const auto data = monotoneVoiceData (dir, hz);
        if (data == juce::File())
            return p;
        const auto wav = dir.child (juce::String (name) + "-" + juce::String (k++) + ".wav");
        test::runTool ({ "espeak-ng", "--path=" + data.getFullPathName(), "-v", "en+tqmono", "-w", wav.getFullPathName(), "-s", "60", ph });
        const auto at48 = dir.child (wav.getFileNameWithoutExtension() + "-48k.wav");
        test::runTool ({ "sox", "-V1", wav.getFullPathName(), "-r", "48000", "-b", "24", at48.getFullPathName() });
        const auto [onset, trimmed] = appendSound (p.samples, readMono (at48));
        const double length = now (p.samples) - onset;
        std::vector<double> pitches;
        const auto text = test::runTool ({ "aubiopitch", "-i", at48.getFullPathName(), "-p", "yin", "-u", "midi" });
        for (const auto& line : juce::StringArray::fromLines (text))
        {
            const auto fields = juce::StringArray::fromTokens (line, " \t", "");
            const double t = fields.size() >= 2 ? fields[0].getDoubleValue() - trimmed : -1.0;
            if (fields.size() >= 2 && fields[1].getDoubleValue() > 20.0 && t > 0.3 * length && t < 0.7 * length)
                pitches.push_back (fields[1].getDoubleValue());
        }
        p.notes.push_back ({ onset, pitches.empty() ? 0.0 : test::medianOf (pitches), length });
        appendSilence (p.samples, 0.35);
    }
    return finish (dir, std::move (p));
}

// ---- running the extractors as the scan does ----

inline std::shared_ptr<SpectralSourceContext> sourceOf (const Piece& p)
{
    auto s = std::make_shared<SpectralSourceContext>();
    s->samples = std::make_shared<const std::vector<float>> (p.samples);
    s->sampleCount = static_cast<int> (p.samples.size());
    s->sampleRate = p.rate;
    s->projectTempo = 60.0;  // beats are seconds
    // the Scan Audio modal's default detail (FFT 512) and hop
    s->fftDetail = 4;
    s->fftSize = spectralFftSize (4);
    s->fftOrder = spectralFftOrder (4);
    s->hop = spectralHop (s->fftSize, 2);
    return s;
}

// The native engine with the request's defaults; notes in seconds.
inline std::vector<ExtractedNote> nativeNotes (const Piece& p)
{
    ExtractRequest q;
    q.source = sourceOf (p);
    q.sampleCount = static_cast<std::int64_t> (p.samples.size());
    const std::atomic<bool> cancel { false };
    return ExtractJob::run (q, cancel).notes;
}

// The classic request over an analysis made at tempo 60, placed as the analyser publishes it,
// with the analysed input (from beat 0) as the roll's run hands it over.
inline ClassicExtractRequest classicRequestOf (const SpectralAnalysisOutput& out, const std::vector<float>& input, double rate = kRate)
{
    ClassicExtractRequest q;
    q.grid = out.levels.data();
    q.frames = out.frames;
    q.startBeat = out.firstBeat - out.columnBeats / 2;
    q.endBeat = out.firstBeat + (out.frames - 0.5) * out.columnBeats;
    q.tempo = 60.0;
    q.frameLevels = out.frameLevel.empty() ? nullptr : out.frameLevel.data();
    q.input = input.data();
    q.inputCount = static_cast<std::int64_t> (input.size());
    q.inputRate = rate;
    return q;
}

// The Scan Audio modal's detail codes for 512, 1K, 2K, 4K, 8K and "BLEND".
constexpr int kDetail512 = 4, kDetail1k = 0, kDetail2k = 1, kDetail4k = 2, kDetail8k = 3, kDetailBlend = 5;

// The detail the material tests scan at for the classic engine: the modal's default, or the code
// in TQ_SCAN_CLASSIC_DETAIL, to measure the material at the modal's other sizes.
inline int classicDetail()
{
    const char* code = std::getenv ("TQ_SCAN_CLASSIC_DETAIL");
    return code != nullptr ? std::atoi (code) : kDetail512;
}

// Samples of silence put before a render, to read a table on another phase of the analysis grid:
// 0, or the count in TQ_SCAN_GRID_SHIFT (a render moved by part of a hop scans otherwise).
inline size_t gridShift()
{
    const char* samples = std::getenv ("TQ_SCAN_GRID_SHIFT");
    return samples != nullptr ? static_cast<size_t> (std::max (std::atoi (samples), 0)) : 0;
}

// The scan's analysis of a piece at a detail, with the modal's hop (a quarter of the FFT).
inline bool analyseAt (const Piece& p, int detail, SpectralAnalysisOutput& out)
{
    auto s = sourceOf (p);
    s->fftDetail = detail;
    s->fftSize = spectralFftSize (detail);
    s->fftOrder = spectralFftOrder (detail);
    s->hop = spectralHop (s->fftSize, 2);
    s->multiResolution = detail == kDetailBlend;
    return analyseContext (p.samples.data(), s->sampleCount, *s, out, nullptr, nullptr);
}

// The classic extractor with the roll's parameters on the scan's analysis; notes in seconds.
inline std::vector<SketchNote> classicNotes (const Piece& p, int detail = classicDetail())
{
    SpectralAnalysisOutput out;
    if (! analyseAt (p, detail, out))
        return {};
    auto q = classicRequestOf (out, p.samples, p.rate);
    q.windowSize = detail == kDetailBlend ? 0 : spectralFftSize (detail);
    return ClassicExtractor::extractNotes (q, {}, nullptr);
}

inline std::vector<notematch::Note> asNotes (const std::vector<ExtractedNote>& found)
{
    std::vector<notematch::Note> out;
    for (const auto& n : found)
        out.push_back ({ n.startBeat, static_cast<double> (n.pitch), n.lengthBeats });
    return out;
}

inline std::vector<notematch::Note> asNotes (const std::vector<SketchNote>& found)
{
    std::vector<notematch::Note> out;
    for (const auto& n : found)
        out.push_back ({ n.start, static_cast<double> (n.pitch), n.length });
    return out;
}

// aubionotes' notes of the file (its default method).
inline std::vector<notematch::Note> aubioNotes (const juce::File& wav)
{
    std::vector<notematch::Note> out;
    const auto text = test::runTool ({ "aubionotes", "-i", wav.getFullPathName() });
    for (const auto& line : juce::StringArray::fromLines (text))
    {
        const auto parts = juce::StringArray::fromTokens (line, "\t ", "");
        if (parts.size() == 3)
            out.push_back ({ parts[1].getDoubleValue(), parts[0].getDoubleValue(), parts[2].getDoubleValue() - parts[1].getDoubleValue() });
    }
    return out;
}

// The found notes on a played note's key that begin while it sounds (from 50 ms before its
// onset to 50 ms before its end): more than one is the note cut into pieces.
inline std::vector<notematch::Note> sameKeyPieces (const notematch::Note& played, const std::vector<notematch::Note>& found)
{
    std::vector<notematch::Note> out;
    const double key = std::round (played.pitch);
    for (const auto& f : found)
        if (std::abs (f.pitch - key) < 0.5 && f.onset >= played.onset - 0.05 && f.onset < played.onset + played.duration - 0.05)
            out.push_back (f);
    return out;
}

// The played note sounding at a time, or null.
inline const notematch::Note* playedAt (const std::vector<notematch::Note>& played, double t)
{
    const notematch::Note* best = nullptr;
    for (const auto& n : played)
        if (t >= n.onset - 0.05 && t <= n.onset + n.duration + 0.05)
            if (best == nullptr || std::abs (t - n.onset) < std::abs (t - best->onset))
                best = &n;
    return best;
}

// Pairs of one key struck twice, the first let go `gapsMs[k]` before the second sounds, each pair on
// its key (keys[k % keys.size()]) and `step` seconds a note, then a last note of two steps.
inline std::vector<PlayedNote> restruckPairs (const std::vector<int>& gapsMs, const std::vector<int>& keys, double step = 0.4, double lead = 0.5)
{
    std::vector<PlayedNote> out;
    double on = lead;
    for (size_t k = 0; k < gapsMs.size(); ++k)
    {
        const int key = keys[k % keys.size()];
        out.push_back ({ key, on, step - gapsMs[k] / 1000.0 });
        out.push_back ({ key, on + step, step });
        on += 2.0 * step;
    }
    out.push_back ({ keys.front(), on, 2.0 * step });
    return out;
}

// The first and the last sample of a piece louder than `belowPeakDb` under its peak (seconds):
// where its sound begins and where its last release has died away.
inline std::pair<double, double> soundSpan (const Piece& p, double belowPeakDb = 40.0)
{
    float peak = 0.0f;
    for (float x : p.samples)
        peak = std::max (peak, std::abs (x));
    const float floor = peak * static_cast<float> (std::pow (10.0, -belowPeakDb / 20.0));
    size_t a = 0, b = p.samples.size();
    while (a < b && std::abs (p.samples[a]) <= floor)
        ++a;
    while (b > a && std::abs (p.samples[b - 1]) <= floor)
        --b;
    return { static_cast<double> (a) / p.rate, static_cast<double> (b) / p.rate };
}

// The re-struck pairs of a piece (a note on the key of the note before it) and how many of them
// are two notes, one on each: its found notes on the key that begin while it sounds.
struct RestruckCount
{
    int pairs = 0, split = 0;
    std::string unsplit;  // the second notes' onsets of the pairs that are not
};

inline RestruckCount countRestruck (const std::vector<notematch::Note>& played, const std::vector<notematch::Note>& found)
{
    RestruckCount c;
    for (size_t k = 1; k < played.size(); ++k)
    {
        if (std::round (played[k - 1].pitch) != std::round (played[k].pitch))
            continue;
        ++c.pairs;
        if (sameKeyPieces (played[k - 1], found).size() == 1 && sameKeyPieces (played[k], found).size() == 1)
            ++c.split;
        else
            c.unsplit += " " + std::to_string (played[k].onset).substr (0, 6);
    }
    return c;
}

// Notes of 0.3 to 0.5 s on ten keys from 60 to 76 drawn from `random` until `until` s, most of
// them played twice with the first let go one of `gaps` (s) before the second, the rest followed
// at once by another key.
inline std::vector<PlayedNote> restruckMelodyFrom (std::mt19937& random, double until, const std::vector<double>& gaps)
{
    const auto pick = [&] (const std::vector<double>& from) { return from[random() % from.size()]; };
    const std::vector<double> keys { 60, 62, 64, 65, 67, 69, 71, 72, 74, 76 }, steps { 0.3, 0.4, 0.5 };
    std::vector<PlayedNote> notes;
    double on = 0.5;
    int last = -1;
    while (on < until)
    {
        int key = static_cast<int> (pick (keys));
        key += key == last ? 2 : 0;
        const double step = pick (steps);
        if (random() % 10 < 6)
        {
            const double next = pick (steps);
            notes.push_back ({ key, on, step - pick (gaps) });
            notes.push_back ({ key, on + step, next - 0.01 });
            on += step + next;
        }
        else
        {
            notes.push_back ({ key, on, step - 0.01 });
            on += step;
        }
        last = key;
    }
    return notes;
}

// A melody of `seconds` made from `seed`, the re-struck pairs let go 15 to 60 ms apart.
inline std::vector<PlayedNote> restruckMelody (unsigned seed, double seconds)
{
    std::mt19937 random (seed);
    return restruckMelodyFrom (random, seconds - 1.0, { 0.015, 0.025, 0.035, 0.045, 0.06 });
}

// (key, ms let go before the next note-on; 0 is legato), a note every `spacing` s (0.4 by
// default), the last held twice as long.
inline std::vector<PlayedNote> tuneOf (const std::vector<std::pair<int, int>>& tune, double spacing = 0.4)
{
    std::vector<PlayedNote> out;
    double on = 0.5;
    for (const auto& [key, gapMs] : tune)
    {
        out.push_back ({ key, on, spacing - (gapMs > 0 ? gapMs / 1000.0 : 0.01) });
        on += spacing;
    }
    out.back().length = 2.0 * spacing;
    return out;
}

// A scan engine of the tables: the native engine (-1), aubionotes beside (-2), else the classic
// scan at that detail; `within`: seconds between a found onset and the played one.
struct ScanEngine
{
    const char* name;
    int detail;
    double within = 0.05;
};

// The native scan and the classic one at every size and in BLEND.
inline std::vector<ScanEngine> everyScan()
{
    return { { "native", -1 },          { "classic512", kDetail512 }, { "classic1K", kDetail1k }, { "classic2K", kDetail2k },
             { "classic4K", kDetail4k }, { "classic8K", kDetail8k },  { "classicBLEND", kDetailBlend } };
}

// everyScan() and then `more`.
inline std::vector<ScanEngine> everyScanAnd (std::initializer_list<ScanEngine> more)
{
    auto out = everyScan();
    out.insert (out.end(), more);
    return out;
}

// The notes each of `scans` finds in `p`: the scans side by side, aubionotes (detail -2) after
// them, so no tool is forked while they allocate.
inline std::vector<std::vector<notematch::Note>> notesOfEachScan (const Piece& p, const std::vector<ScanEngine>& scans)
{
    std::vector<std::vector<notematch::Note>> out (scans.size());
    std::vector<std::thread> pool;
    for (size_t e = 0; e < scans.size(); ++e)
        if (scans[e].detail != -2)
            pool.emplace_back ([&, e] { out[e] = scans[e].detail == -1 ? asNotes (nativeNotes (p)) : asNotes (classicNotes (p, scans[e].detail)); });
    for (auto& t : pool)
        t.join();
    for (size_t e = 0; e < scans.size(); ++e)
        if (scans[e].detail == -2)
            out[e] = aubioNotes (p.wav);
    return out;
}

// Reads the piece's WAV the way Scan Audio reads a file; false when it is not decoded.
inline bool readAsScanAudio (Piece& p)
{
    ScanDecodeRequest request;
    request.path = p.wav.getFullPathName();
    auto got = decodeScanSource (request, nullptr);
    if (got.status != ScanDecodeResult::Status::decoded)
        return false;
    p.samples = std::move (got.mono);
    p.rate = got.sampleRate;
    return true;
}

// The piece Scan Audio reads from a 24-bit WAV of the samples.
inline Piece decodedPiece (const test::TempFolder& dir, const std::string& name, const std::vector<float>& samples, double rate,
                           std::vector<notematch::Note> truth)
{
    Piece p;
    p.name = name;
    p.kind = Kind::melody;
    p.notes = std::move (truth);
    p.wav = dir.child (name + ".wav");
    if (test::writeScanWav (p.wav, rate, { samples }, 24))
        readAsScanAudio (p);
    return p;
}

// Renders of `restruckMelody` one after another, `seconds` each, one GM program a part: the
// piece at the renders' rate, with where each part begins.
inline Piece restruckParts (const test::TempFolder& dir, const std::string& name, unsigned seed, const std::vector<int>& programs,
                            double seconds, std::vector<double>* partStarts = nullptr)
{
    Piece mix;
    mix.rate = 44100.0;
    unsigned k = 0;
    for (const int program : programs)
    {
        auto part = fluidNotes (dir, name + "-" + std::to_string (program), program, restruckMelody (seed + k++, seconds));
        if (part.samples.size() < static_cast<size_t> ((seconds - 1.0) * part.rate))
            return {};
        const double offset = static_cast<double> (mix.samples.size()) / mix.rate;
        if (partStarts != nullptr)
            partStarts->push_back (offset);
        part.samples.resize (static_cast<size_t> (seconds * part.rate), 0.0f);
        mix.samples.insert (mix.samples.end(), part.samples.begin(), part.samples.end());
        for (auto n : part.notes)
        {
            n.onset += offset;
            mix.notes.push_back (n);
        }
    }
    mix.name = name;
    return finish (dir, std::move (mix));
}

} // namespace tq::testscan
