#pragma once

// Audio of known notes for the file print, made on the spot at 48 kHz: sox legato leaps (sines,
// up and down by 2..12 semitones in three registers), a glide, a vibrato, fluidsynth renders of
// a python3-mido melody (legato and detached, three GM instruments) and espeak-ng vowels. The
// print runs as the panel's PRINT does (decode at the capture rate, the levelled offline analysis
// at hop 128, the frames placed by their timing, the tracker's defaults); what it printed is
// scored against the notes that made the audio, beside aubiopitch (yin) and aubionotes.

#include "voice/capture/InputRecorder.h"
#include "voice/engine/PitchTrackTranscription.h"
#include "voice/engine/VoiceFrameTrack.h"
#include "voice/files/RecorderHooks.h"
#include "voice/files/VoiceFilePlayer.h"

#include "model/CurveEval.h"
#include "model/NoteSequence.h"
#include "support/NoteMatchScore.h"
#include "support/PythonWith.h"
#include "voice/files/VoiceFileFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>
#include <limits>
#include <map>
#include <memory>
#include <vector>

namespace tq::testprint
{

using notematch::Frame;
using notematch::Note;

constexpr double kRate = 48000.0;
constexpr double kTempo = 120.0;  // the print's beats: half a second each
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

inline double hzOf(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }

// A file and what made it. Frames are scored where truePitch gives a number.
struct Material
{
    juce::String name;
    juce::File wav;
    std::vector<Note> notes;
    std::function<double(double)> truePitch;
};

// Truth from notes: the sounding note's pitch, `edge` seconds in from both of its ends (where a
// frame's 85 ms pitch window holds one note only).
inline std::function<double(double)> pitchOfNotes(std::vector<Note> notes, double edge = 0.045)
{
    return [notes, edge](double t) { return notematch::truthAt(notes, t, edge); };
}

// sox writes a 24-bit mono WAV at 48 kHz from effect parts joined with ":".
inline juce::File soxParts(const test::TempFolder& dir, const juce::String& name, const juce::StringArray& parts)
{
    juce::StringArray effect;
    for (int i = 0; i < parts.size(); ++i)
    {
        if (i > 0)
            effect.add(":");
        effect.addTokens(parts[i], " ", "");
    }
    return testvoice::soxFile(dir, name + ".wav", { "-r", "48000", "-c", "1", "-b", "24" }, effect);
}

inline juce::String soxTone(double seconds, double midi, const juce::String& wave = "sine", double vol = 0.5)
{
    return "synth " + juce::String(seconds, 3) + " " + wave + " " + juce::String(hzOf(midi), 4) + " vol " + juce::String(vol, 3);
}

inline juce::String soxRest(double seconds) { return "synth " + juce::String(seconds, 3) + " sine 100 vol 0"; }

// Seven legato leaps (0.6 s then 0.8 s, 0.5 s apart) from a register's base, up or down.
inline Material leaps(const test::TempFolder& dir, int base, bool up)
{
    Material m;
    m.name = juce::String("leaps ") + (up ? "up from " : "down to ") + juce::String(base);
    juce::StringArray parts;
    double t = 0.0;
    for (int interval : { 2, 3, 4, 5, 7, 9, 12 })
    {
        const int from = up ? base : base + interval, to = up ? base + interval : base;
        parts.add(soxTone(0.6, from));
        parts.add(soxTone(0.8, to));
        parts.add(soxRest(0.5));
        m.notes.push_back({ t, static_cast<double>(from), 0.6 });
        m.notes.push_back({ t + 0.6, static_cast<double>(to), 0.8 });
        t += 1.9;
    }
    m.wav = soxParts(dir, "leaps-" + juce::String(base) + (up ? "-up" : "-down"), parts);
    m.truePitch = pitchOfNotes(m.notes);
    return m;
}

// A one-second glide between steady ends, and a 6 Hz vibrato of +-40 cents.
inline Material glide(const test::TempFolder& dir, double from, double to)
{
    Material m;
    m.name = "glide " + juce::String(from) + " -> " + juce::String(to);
    m.wav = soxParts(dir, "glide", { soxTone(0.4, from, "sawtooth", 0.4),
                                     "synth 1 sawtooth " + juce::String(hzOf(from), 4) + "/" + juce::String(hzOf(to), 4) + " vol 0.4",
                                     soxTone(0.5, to, "sawtooth", 0.4) });
    m.notes = { { 0.0, from, 1.9 } };  // one note whose curve glides
    m.truePitch = [from, to](double t) {
        if (t < 0.05 || t > 1.85)
            return kNaN;
        if (t < 0.4)
            return from;
        if (t > 1.4)
            return to;
        // sox's "/" sweep is exponential in frequency: linear in semitones.
        return from + (to - from) * (t - 0.4);
    };
    return m;
}

inline Material vibrato(const test::TempFolder& dir, double midi)
{
    Material m;
    m.name = "vibrato " + juce::String(midi);
    // Written here: sox has no vibrato of a set depth. 2 s, a saw-like sum of five harmonics.
    const juce::File wav = dir.child("vibrato-" + juce::String(midi) + ".wav");
    const int n = static_cast<int>(2.0 * kRate);
    juce::AudioBuffer<float> buffer(1, n);
    double phase = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const double t = i / kRate;
        phase += 2.0 * juce::MathConstants<double>::pi * hzOf(midi + 0.4 * std::sin(2.0 * juce::MathConstants<double>::pi * 6.0 * t)) / kRate;
        double v = 0.0;
        for (int h = 1; h <= 5; ++h)
            v += std::sin(h * phase) / h;
        buffer.setSample(0, i, static_cast<float>(0.25 * v));
    }
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatWriter> writer(format.createWriterFor(new juce::FileOutputStream(wav), kRate, 1, 24, {}, 0));
    writer->writeFromAudioSampleBuffer(buffer, 0, n);
    writer.reset();
    m.wav = wav;
    m.notes = { { 0.0, midi, 2.0 } };
    m.truePitch = [midi](double t) {
        return t < 0.05 || t > 1.95 ? kNaN : midi + 0.4 * std::sin(2.0 * juce::MathConstants<double>::pi * 6.0 * t);
    };
    return m;
}

// The melody, in beats of 0.5 s.
struct MelodyNote
{
    int pitch;
    double beats;
};

inline const std::vector<MelodyNote>& melody()
{
    static const std::vector<MelodyNote> m { { 60, 1 }, { 64, 1 }, { 67, 1 }, { 72, 2 }, { 69, 1 }, { 65, 1 },
                                             { 62, 1 }, { 71, 1 }, { 67, 1 }, { 57, 1 }, { 64, 1 }, { 60, 2 } };
    return m;
}

// The melody as a MIDI file by python3-mido (legato: each note to the next; detached: 70 % of its
// length), rendered by fluidsynth with Debian's GM SoundFont at its default settings, then its peak
// set by sox when peakDb is below 0.
inline Material rendered(const test::TempFolder& dir, int program, bool legato, double peakDb = 0.0,
                         const std::vector<MelodyNote>& tune = melody(), const juce::String& tuneName = {})
{
    Material m;
    const juce::String tag = "gm" + juce::String(program) + tuneName.replaceCharacter(' ', '-') + (legato ? "-legato" : "-detached");
    m.name = "fluidsynth program " + juce::String(program) + (tuneName.isEmpty() ? juce::String() : " " + tuneName)
             + (legato ? " legato" : " detached")
             + (peakDb < 0.0 ? " at " + juce::String(peakDb, 0) + " dBFS" : juce::String());
    const juce::String python = test::findPythonWith("mido");
    EXPECT_TRUE(python.isNotEmpty()) << "python3-mido";
    juce::String notes;
    for (const auto& n : tune)
        notes << "(" << n.pitch << "," << n.beats << "),";
    const juce::File mid = dir.child(tag + ".mid");
    const juce::String script =
        "import mido\n"
        "m=mido.MidiFile(ticks_per_beat=480); t=mido.MidiTrack(); m.tracks.append(t)\n"
        "t.append(mido.MetaMessage('set_tempo',tempo=500000))\n"
        "t.append(mido.Message('program_change',program=" + juce::String(program) + ",time=0))\n"
        "gap=0\n"
        "for p,b in [" + notes + "]:\n"
        "    d=int(b*480); on=d if " + (legato ? "True" : "False") + " else int(d*0.7)\n"
        "    t.append(mido.Message('note_on',note=p,velocity=90,time=gap))\n"
        "    t.append(mido.Message('note_off',note=p,velocity=0,time=on)); gap=d-on\n"
        "t.append(mido.Message('note_off',note=0,velocity=0,time=gap+960))\n"
        "m.save('" + mid.getFullPathName() + "')\n";
    bool ok = false;
    test::runTool({ python, "-c", script }, &ok);
    EXPECT_TRUE(ok) << script;
    const juce::File wav = dir.child(tag + ".wav");
    test::runTool({ "fluidsynth", "-ni", "-F", wav.getFullPathName(), "-r", "48000",
                    "/usr/share/sounds/sf2/FluidR3_GM.sf2", mid.getFullPathName() }, &ok);
    EXPECT_TRUE(ok && wav.existsAsFile()) << "fluidsynth";
    m.wav = wav;
    if (peakDb < 0.0)
    {
        m.wav = dir.child(tag + "-" + juce::String(-peakDb, 0) + "dB.wav");
        // Mixed to mono first, so the peak is the one the decoder's mono mix has.
        test::runTool({ "sox", "-V1", wav.getFullPathName(), m.wav.getFullPathName(), "remix", "-", "gain", "-n", juce::String(peakDb, 1) }, &ok);
        EXPECT_TRUE(ok);
    }
    double t = 0.0;
    for (const auto& n : tune)
    {
        m.notes.push_back({ t, static_cast<double>(n.pitch), n.beats * 0.5 * (legato ? 1.0 : 0.7) });
        t += n.beats * 0.5;
    }
    m.truePitch = pitchOfNotes(m.notes);
    return m;
}

// ---- aubio beside ours -------------------------------------------------------------------------

inline std::vector<Note> aubioNotes(const juce::File& wav)
{
    std::vector<Note> out;
    const auto text = test::runTool({ "aubionotes", "-i", wav.getFullPathName() });
    for (const auto& line : juce::StringArray::fromLines(text))
    {
        const auto parts = juce::StringArray::fromTokens(line, "\t ", "");
        if (parts.size() == 3)
            out.push_back({ parts[1].getDoubleValue(), parts[0].getDoubleValue(), parts[2].getDoubleValue() - parts[1].getDoubleValue() });
    }
    return out;
}

// aubiopitch's track by `method` (yin by default, yinfft its own default) as MIDI numbers (NaN
// where it finds none).
inline std::vector<Frame> aubioPitch(const juce::File& wav, const char* method = "yin")
{
    std::vector<Frame> out;
    const auto text = test::runTool({ "aubiopitch", "-i", wav.getFullPathName(), "-p", method });
    for (const auto& line : juce::StringArray::fromLines(text))
    {
        const auto parts = juce::StringArray::fromTokens(line, "\t ", "");
        if (parts.size() != 2)
            continue;
        const double hz = parts[1].getDoubleValue();
        out.push_back({ parts[0].getDoubleValue(), hz > 20.0 ? 69.0 + 12.0 * std::log2(hz / 440.0) : kNaN });
    }
    return out;
}

// Where a WAV file sounds: its first and last samples at 1 % of its peak or more (first > last
// when it cannot be read), and its length in samples.
struct SoundingSpan
{
    int first = 0, last = -1, length = 0;
};

inline SoundingSpan soundingSpan(const juce::File& wav)
{
    SoundingSpan span;
    std::unique_ptr<juce::AudioFormatReader> reader(juce::WavAudioFormat().createReaderFor(new juce::FileInputStream(wav), true));
    EXPECT_NE(reader, nullptr) << wav.getFullPathName();
    if (reader == nullptr)
        return span;
    const int n = static_cast<int>(reader->lengthInSamples);
    juce::AudioBuffer<float> audio(1, n);
    reader->read(&audio, 0, n, 0, true, false);
    const float peak = audio.getMagnitude(0, 0, n);
    span.last = n - 1;
    span.length = n;
    while (span.first < n && std::abs(audio.getSample(0, span.first)) < 0.01f * peak)
        ++span.first;
    while (span.last > span.first && std::abs(audio.getSample(0, span.last)) < 0.01f * peak)
        --span.last;
    return span;
}

// The median of `v` (its upper middle), NaN when empty.
inline double medianOf(std::vector<double> v)
{
    if (v.empty())
        return kNaN;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// ---- the print ----------------------------------------------------------------------------------

struct Printed
{
    std::vector<Note> notes;     // the printed notes, onsets in seconds
    std::vector<Frame> curve;    // the printed pitch (note + curve) every 10 ms inside each note
    std::vector<Frame> frames;   // the analyser's pitch as the print placed it (NaN unpitched)
    float filePeak = 0.0f;
    NoteSequence sequence;
};

inline double secondsOf(double beats) { return beats * 60.0 / kTempo; }

// The panel's PRINT on a WAV, as the editor runs it: decoded for a 48 kHz capture, the levelled
// chain of a recorder at its defaults, transcribed with the given settings. `captureRate` is the
// audio device's rate the panel decodes the file at.
inline std::unique_ptr<Printed> printFileAs(const juce::File& wav, const PitchTrackParams& params, VoicePrintSettings print,
                                            double captureRate = kRate)
{
    auto out = std::make_unique<Printed>();
    VoiceFilePlayer player;
    juce::String message;
    EXPECT_TRUE(decodeVoiceAudioFile(player, wav, captureRate, message)) << message;
    InputRecorder recorder;
    std::vector<PitchTracker::Frame> frames;
    player.analyseDecodedFile(frames, 128, filePrintChainOf(recorder));
    out->filePeak = player.getFilePeak();

    const auto track = trackFromFileFrames(frames, kTempo, player.getFileRate(), 0.0, player.getAnalysisTiming());
    for (const auto& p : track)
        out->frames.push_back({ secondsOf(p.beat), p.pitch > 0.0f ? static_cast<double>(p.pitch) : kNaN });

    print.tempoBpm = kTempo;
    transcribePitchTrack(out->sequence, track, params, print);
    for (const auto& n : out->sequence.getNotes())
    {
        out->notes.push_back({ secondsOf(n.start), static_cast<double>(n.nn), secondsOf(n.len) });
        for (double x = 0.0; x < 1.0; x += 0.01 / secondsOf(n.len))
            out->curve.push_back({ secondsOf(n.start + x * n.len), n.nn + evaluatePitchCurve(n.PP, x) });
    }
    std::sort(out->notes.begin(), out->notes.end(), [](const Note& a, const Note& b) { return a.onset < b.onset; });
    return out;
}

// The same with a tracker's settings and the panel's plain-notes choice, as the editor prints.
inline std::unique_ptr<Printed> printFile(const juce::File& wav, const VoiceTracker& tracker, bool flatNotes,
                                          double captureRate = kRate)
{
    auto params = filePrintParams(tracker);
    params.notesOnly = flatNotes;
    return printFileAs(wav, params, filePrintSettings({}, tracker), captureRate);
}

// The transcription of a file at the tracker's defaults and the roll's default print settings.
inline std::unique_ptr<Printed> printFile(const juce::File& wav)
{
    const VoiceTracker tracker;
    return printFileAs(wav, filePrintParams(tracker), {});
}

inline notematch::FrameScore scoreTrack(const Material& m, const std::vector<Frame>& track, notematch::FramePool* pool = nullptr)
{
    notematch::FramePool here;
    for (const auto& f : track)
        here.add(f.pitch, m.truePitch(f.time));
    if (pool != nullptr)
        pool->addAll(here);
    return here.score();
}

}  // namespace tq::testprint
