// The panel's PRINT on audio of known notes (PrintMaterial.h): legato leaps print at their pitch,
// the analyser's frames keep clear of octave errors, melodies print their notes at any level from
// -30 to -6 dBFS, and the printed pitch and onsets sit at the times of the audio. aubiopitch (yin)
// and aubionotes on the same files are printed beside ours.

#include "voice/files/PrintMaterial.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

namespace tq
{
namespace
{

using namespace testprint;

// Everything the suite scores, made and printed once.
struct Library
{
    test::TempFolder dir { "tq-voiceprint-" };
    std::vector<Material> leapFiles, detached, legato, other;

    const Printed& printed(const Material& m)
    {
        auto& p = prints[m.wav.getFullPathName()];
        if (p == nullptr)
            p = printFile(m.wav);
        return *p;
    }
    const std::vector<Frame>& aubioFrames(const Material& m)
    {
        auto& a = aubio[m.wav.getFullPathName()];
        if (a.empty())
            a = aubioPitch(m.wav);
        return a;
    }

    Library()
    {
        for (int base : { 45, 57, 67 })
            for (bool up : { true, false })
                leapFiles.push_back(leaps(dir, base, up));
        for (int program : { 71, 73, 65 })  // clarinet, flute, alto sax
        {
            detached.push_back(rendered(dir, program, false));
            legato.push_back(rendered(dir, program, true));
        }
        other.push_back(glide(dir, 57.0, 64.0));
        other.push_back(vibrato(dir, 62.0));
    }

    static Library& get()
    {
        static Library library;
        return library;
    }

private:
    std::map<juce::String, std::unique_ptr<Printed>> prints;
    std::map<juce::String, std::vector<Frame>> aubio;
};

// The printed notes that overlap [from, to) seconds.
std::vector<Note> notesWithin(const std::vector<Note>& notes, double from, double to)
{
    std::vector<Note> out;
    for (const auto& n : notes)
        if (n.onset < to && n.onset + n.duration > from)
            out.push_back(n);
    return out;
}

void report(const Material& m, const juce::String& who, const notematch::FrameScore& s)
{
    std::cout << "[ " << m.name << " ] " << who << " frames: " << s.text() << std::endl;
}

void report(const Material& m, const juce::String& who, const notematch::NoteScore& s)
{
    std::cout << "[ " << m.name << " ] " << who << " notes: " << s.text() << std::endl;
}

TEST(VoiceFilePrint, LegatoLeapsPrintAtTheirPitch)
{
    // Each leap is one legato phrase, so it prints as one note: at the leap's target, its curve
    // starting at the first note. Before the choice rule was mended an upward leap held the two
    // notes' common period (its note two octaves and more below) to the end.
    auto& library = Library::get();
    for (const auto& m : library.leapFiles)
    {
        const auto* printed = &library.printed(m);
        report(m, "ours (analyser)", scoreTrack(m, printed->frames));
        report(m, "ours (printed curve)", scoreTrack(m, printed->curve));
        report(m, "aubiopitch", scoreTrack(m, library.aubioFrames(m)));
        for (size_t k = 0; k + 1 < m.notes.size(); k += 2)
        {
            const auto& a = m.notes[k];
            const auto& b = m.notes[k + 1];
            const auto here = notesWithin(printed->notes, a.onset, b.onset + b.duration);
            ASSERT_EQ(here.size(), 1u) << m.name << ": " << a.pitch << " -> " << b.pitch << notematch::notesText(here);
            EXPECT_EQ(here[0].pitch, b.pitch) << m.name << ": " << a.pitch << " -> " << b.pitch;
            EXPECT_NEAR(here[0].onset, a.onset, 0.05) << m.name << ": " << a.pitch << " -> " << b.pitch;
        }
        const auto curve = scoreTrack(m, printed->curve);
        EXPECT_EQ(curve.octaveErrors, 0) << m.name << ": " << curve.text();
        EXPECT_GE(curve.withinHalfShare(), 0.97) << m.name << ": " << curve.text();
    }
}

TEST(VoiceFilePrint, AGlideAndAVibratoPrintAsOneNoteThatFollowsThem)
{
    auto& library = Library::get();
    struct Case
    {
        const Material& m;
        int note;
    };
    for (const auto& c : { Case { library.other[0], 64 }, Case { library.other[1], 62 } })
    {
        const auto& printed = library.printed(c.m);
        const auto frames = scoreTrack(c.m, printed.frames), curve = scoreTrack(c.m, printed.curve);
        report(c.m, "ours (analyser)", frames);
        report(c.m, "ours (printed curve)", curve);
        report(c.m, "aubiopitch", scoreTrack(c.m, library.aubioFrames(c.m)));
        ASSERT_EQ(printed.notes.size(), 1u) << c.m.name << notematch::notesText(printed.notes);
        EXPECT_EQ(printed.notes[0].pitch, c.note) << c.m.name;
        EXPECT_GE(frames.withinHalfShare(), 0.95) << c.m.name << ": " << frames.text();
        EXPECT_GE(curve.withinHalfShare(), 0.9) << c.m.name << ": " << curve.text();
        EXPECT_LT(frames.medianCents, 15.0) << c.m.name << ": " << frames.text();
    }
}

TEST(VoiceFilePrint, EspeakVowelsPrintOneNoteAtAubiosPitch)
{
    // A spoken vowel drifts a little, so the reference is aubiopitch's median on the same file.
    test::TempFolder dir("tq-voiceprint-");
    struct Vowel
    {
        const char* phonemes;
        int pitch;
    };
    for (const auto& v : { Vowel { "[[a::::]]", 50 }, Vowel { "[[i::::]]", 80 }, Vowel { "[[u::::]]", 99 } })
    {
        const auto wav = testvoice::espeakWav(dir, juce::String("vowel-") + juce::String(v.pitch), v.phonemes, v.pitch);
        std::vector<double> reference;
        for (const auto& f : aubioPitch(wav))
            if (std::isfinite(f.pitch))
                reference.push_back(f.pitch);
        ASSERT_FALSE(reference.empty());
        const double aubio = testvoice::median(reference);
        const auto printed = printFile(wav);
        std::cout << v.phonemes << " at espeak pitch " << v.pitch << ": aubiopitch median " << aubio << ", printed"
                  << notematch::notesText(printed->notes) << std::endl;
        ASSERT_EQ(printed->notes.size(), 1u) << v.phonemes << notematch::notesText(printed->notes);
        EXPECT_NEAR(printed->notes[0].pitch, aubio, 0.75) << v.phonemes;
    }
}

// Where a track's octave frames fall: below or above the truth, and for those below, whether
// within 150 ms of a legato change (the window still holds the last note's release and reverb).
struct OctaveFrames
{
    int belowAfterChange = 0, belowElsewhere = 0, above = 0;

    void add(const Material& m, const std::vector<Frame>& track)
    {
        for (const auto& f : track)
        {
            const double truth = m.truePitch(f.time);
            if (! std::isfinite(truth) || ! std::isfinite(f.pitch) || std::abs(f.pitch - truth) < 11.5)
                continue;
            if (f.pitch > truth)
            {
                ++above;
                continue;
            }
            bool afterChange = false;
            for (size_t k = 1; k < m.notes.size(); ++k)
            {
                const auto& last = m.notes[k - 1];
                const bool legato = std::abs(last.onset + last.duration - m.notes[k].onset) < 0.001;
                afterChange = afterChange || (legato && f.time >= m.notes[k].onset && f.time < m.notes[k].onset + 0.15);
            }
            ++(afterChange ? belowAfterChange : belowElsewhere);
        }
    }

    juce::String text() const
    {
        return "octave frames below the note within 150 ms of a legato change " + juce::String(belowAfterChange)
               + ", below elsewhere " + juce::String(belowElsewhere) + ", above " + juce::String(above);
    }
};

TEST(VoiceFilePrint, MonophonicMaterialHasNoOctaveErrors)
{
    // The analyser's frames where one note sounds: leaps, a glide, a vibrato and melodies in three
    // instruments, detached and legato. In a legato render each note starts over the last one's
    // release and reverb; a frame there counts as the note sounding newest. Legato renders are
    // also reported apart.
    auto& library = Library::get();
    notematch::FramePool ours, aubio, oursLegato, aubioLegato;
    std::vector<const Material*> mono;
    for (const auto* list : { &library.leapFiles, &library.detached, &library.other })
        for (const auto& m : *list)
            mono.push_back(&m);
    for (const auto* m : mono)
    {
        report(*m, "ours", scoreTrack(*m, library.printed(*m).frames, &ours));
        report(*m, "aubiopitch", scoreTrack(*m, library.aubioFrames(*m), &aubio));
    }
    OctaveFrames legatoOctaves;
    for (const auto& m : library.legato)
    {
        OctaveFrames here;
        here.add(m, library.printed(m).frames);
        legatoOctaves.add(m, library.printed(m).frames);
        report(m, "ours", scoreTrack(m, library.printed(m).frames, &oursLegato));
        std::cout << "[ " << m.name << " ] ours: " << here.text() << std::endl;
        report(m, "aubiopitch", scoreTrack(m, library.aubioFrames(m), &aubioLegato));
    }
    notematch::FramePool all;
    all.addAll(ours);
    all.addAll(oursLegato);
    std::cout << "monophonic, ours: " << ours.score().text() << "\nmonophonic, aubiopitch: " << aubio.score().text()
              << "\nlegato renders, ours: " << oursLegato.score().text() << "\nlegato renders, ours: " << legatoOctaves.text()
              << "\nlegato renders, aubiopitch: " << aubioLegato.score().text()
              << "\nall, ours: " << all.score().text() << std::endl;
    EXPECT_LT(ours.score().octaveShare(), 0.005) << ours.score().text();
    EXPECT_GE(ours.score().withinHalfShare(), 0.97) << ours.score().text();
    EXPECT_LT(oursLegato.score().octaveShare(), 0.005) << oursLegato.score().text() << "; " << legatoOctaves.text();
    EXPECT_LT(all.score().octaveShare(), 0.005) << all.score().text();
}

TEST(VoiceFilePrint, MelodiesPrintTheirNotes)
{
    // Detached melodies print note for note (the flute's slow attack may start a note late). A
    // legato phrase prints as one note whose curve moves (no phrase split by default), so legato
    // material counts in the pooled score but is held only to its pitch. The pooled score over
    // everything is printed beside aubionotes'.
    auto& library = Library::get();
    notematch::NoteScore pooled, pooledAubio, detached;
    for (const auto* list : { &library.detached, &library.legato, &library.leapFiles })
        for (const auto& m : *list)
        {
            const auto& printed = library.printed(m);
            const auto ours = notematch::scoreNotes(m.notes, printed.notes);
            const auto aubio = notematch::scoreNotes(m.notes, aubioNotes(m.wav));
            report(m, "ours", ours);
            report(m, "aubionotes", aubio);
            pooled += ours;
            pooledAubio += aubio;
            if (list == &library.detached)
            {
                detached += ours;
                EXPECT_GE(ours.f1(), 0.8) << m.name << ": " << ours.text() << notematch::notesText(printed.notes);
                ASSERT_EQ(printed.notes.size(), m.notes.size()) << m.name << notematch::notesText(printed.notes);
                for (size_t i = 0; i < m.notes.size(); ++i)
                    EXPECT_EQ(printed.notes[i].pitch, m.notes[i].pitch) << m.name << " note " << i;
            }
            else
            {
                EXPECT_GE(scoreTrack(m, printed.frames).withinHalfShare(), 0.9) << m.name;
            }
        }
    std::cout << "detached melodies, ours: " << detached.text() << "\npooled notes, ours: " << pooled.text()
              << "\npooled notes, aubionotes: " << pooledAubio.text() << std::endl;
    EXPECT_GE(detached.f1(), 0.9) << detached.text();
}

TEST(VoiceFilePrint, QuietAndLoudFilesPrintTheSameNotes)
{
    // A file has no input gain to turn up: its analysis is levelled, so the melody prints from
    // -30 dBFS as from -6 dBFS. The audio that plays keeps its level.
    auto& library = Library::get();
    for (double peakDb : { -30.0, -20.0, -6.0 })
    {
        const auto m = rendered(library.dir, 73, false, peakDb);
        const auto printed = printFile(m.wav);
        EXPECT_NEAR(20.0 * std::log10(printed->filePeak), peakDb, 0.2) << m.name;
        const auto ours = notematch::scoreNotes(m.notes, printed->notes);
        report(m, "ours", ours);
        ASSERT_EQ(printed->notes.size(), m.notes.size()) << m.name << notematch::notesText(printed->notes);
        for (size_t i = 0; i < m.notes.size(); ++i)
            EXPECT_EQ(printed->notes[i].pitch, m.notes[i].pitch) << m.name << " note " << i;
        EXPECT_GE(ours.f1(), 0.8) << m.name << ": " << ours.text() << notematch::notesText(printed->notes);
    }
}

TEST(VoiceFilePrint, AnOffsetInTheFileChangesNoPrintedNote)
{
    // The same melody at -6 dBFS with +0.3 added (sox's dcshift) prints the notes of the file
    // without it: the chain's high-pass takes the offset out before the analyser, and the
    // levelling, which reads the peak with the offset, only moves the level by 4 dB.
    auto& library = Library::get();
    const auto m = rendered(library.dir, 73, false, -6.0);
    const auto shifted = library.dir.child("gm73-offset.wav");
    bool ok = false;
    test::runTool({ "sox", "-V1", m.wav.getFullPathName(), shifted.getFullPathName(), "dcshift", "0.3" }, &ok);
    ASSERT_TRUE(ok && shifted.existsAsFile()) << "sox";
    const auto plain = printFile(m.wav), offset = printFile(shifted);
    ASSERT_EQ(offset->notes.size(), plain->notes.size()) << notematch::notesText(plain->notes) << "\n" << notematch::notesText(offset->notes);
    for (size_t i = 0; i < plain->notes.size(); ++i)
    {
        EXPECT_EQ(offset->notes[i].pitch, plain->notes[i].pitch) << "note " << i;
        EXPECT_NEAR(offset->notes[i].onset, plain->notes[i].onset, 0.02) << "note " << i;
    }
}

TEST(VoiceFilePrint, PrintedPitchAndOnsetsSitAtTheAudiosTimes)
{
    // Each frame is placed at the middle of what it measured: the level window for the level and
    // the pitch window (the decimated one reaches 85 ms back) for the pitch. So a leap's printed
    // pitch crosses half-way at the leap, and a note printed from silence starts at its onset (a
    // tone without attack reaches the gate half a level window, about 10 ms, before that window's
    // middle).
    std::vector<double> crossings, onsets;
    auto& library = Library::get();
    for (const auto& m : library.leapFiles)
    {
        const auto* printed = &library.printed(m);
        for (size_t k = 0; k + 1 < m.notes.size(); k += 2)
        {
            const auto& a = m.notes[k];
            const auto& b = m.notes[k + 1];
            const double half = 0.5 * (a.pitch + b.pitch);
            for (const auto& f : printed->frames)
                if (f.time > b.onset - 0.1 && std::isfinite(f.pitch) && (b.pitch > a.pitch ? f.pitch > half : f.pitch < half))
                {
                    crossings.push_back(f.time - b.onset);
                    break;
                }
            const auto here = notesWithin(printed->notes, a.onset, b.onset + b.duration);
            if (! here.empty())
                onsets.push_back(here[0].onset - a.onset);
        }
    }
    ASSERT_EQ(crossings.size(), 42u);
    ASSERT_EQ(onsets.size(), 42u);
    std::sort(crossings.begin(), crossings.end());
    std::sort(onsets.begin(), onsets.end());
    const double crossing = crossings[crossings.size() / 2], onset = onsets[onsets.size() / 2];
    std::cout << "median pitch crossing " << 1000.0 * crossing << " ms after the leap, median onset " << 1000.0 * onset
              << " ms after the note" << std::endl;
    EXPECT_NEAR(crossing, 0.0, 0.008);
    EXPECT_NEAR(onset, 0.0, 0.012);
}

TEST(VoiceFilePrint, LevelingScalesTheAnalysisNotThePlayback)
{
    // A tone at -30 dBFS: the print's analysis sees its peak at -1 dBFS, the panel's own analysis
    // (the live chain's fixed gain) and what plays keep the file's level.
    test::TempFolder dir("tq-voiceprint-");
    const auto wav = soxParts(dir, "quiet", { soxTone(0.5, 57.0, "sine", 1.0) + " gain -30" });
    VoiceFilePlayer player;
    testvoice::loadInto(player, wav, kRate);
    InputRecorder recorder;
    const auto loudest = [](const std::vector<PitchTracker::Frame>& frames) {
        float peak = 0.0f;
        for (const auto& f : frames)
            peak = std::max(peak, f.peak);
        return peak;
    };
    std::vector<PitchTracker::Frame> levelled, plain;
    player.analyseDecodedFile(levelled, 128, filePrintChainOf(recorder));
    player.analyseDecodedFile(plain, 256, chainSettingsOf(recorder));
    // The same chain (its high-pass overshoots at the tone's start) at two gains.
    EXPECT_NEAR(loudest(levelled) / loudest(plain), kFilePrintPeak / player.getFilePeak(), 0.01f * kFilePrintPeak / player.getFilePeak());
    std::vector<float> heard(static_cast<size_t>(player.getFileLength()));
    player.setFilePlaying(true);
    ASSERT_EQ(player.readFileBlock(heard.data(), static_cast<int>(heard.size())), static_cast<int>(heard.size()));
    float peak = 0.0f;
    for (float v : heard)
        peak = std::max(peak, std::abs(v));
    EXPECT_NEAR(peak, 0.0316f, 0.001f);
    EXPECT_FLOAT_EQ(player.getFilePeak(), peak);
}

TEST(VoiceFilePrint, LevelingGainTable)
{
    // Silence and readings that are no number leave the gain alone; the gain is held to +-40 dB.
    struct Case
    {
        float peak, target, db;
    };
    for (const auto& c : { Case { 0.0f, 0.89f, 0.0f }, Case { std::nanf(""), 0.89f, 0.0f }, Case { -1.0f, 0.89f, 0.0f },
                           Case { 0.89f, 0.89f, 0.0f }, Case { 0.0281f, 0.89f, 30.01f }, Case { 1.0e-4f, 0.89f, 40.0f },
                           Case { 1.0f, 0.89f, -1.01f }, Case { 0.5f, std::numeric_limits<float>::infinity(), 0.0f } })
        EXPECT_NEAR(levelingGainDb(c.peak, c.target), c.db, 0.01) << c.peak << " to " << c.target;
}

}  // namespace
}  // namespace tq
