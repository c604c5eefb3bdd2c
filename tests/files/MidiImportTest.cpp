// MIDI files written by independent writers (mido, csvmidi) read into notes.

#include "files/MidiImport.h"

#include "files/MidiExportFile.h"
#include "model/CurveEval.h"

#include "model/NoteSequence.h"

#include "FileTestSupport.h"
#include "support/ScratchTempFile.h"

#include <gtest/gtest.h>

namespace tq::test
{
namespace
{

class MidiImport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        python = findPythonWith("mido");
        if (python.isEmpty())
            GTEST_SKIP() << "python3-mido is not installed (scripts/setup.sh installs it)";
        script = testDataFile("files/make_midi.py");
        ASSERT_TRUE(script.existsAsFile());
        ASSERT_TRUE(dir.getFile().createDirectory());
    }

    void TearDown() override { dir.getFile().deleteRecursively(); }

    juce::File write(const juce::String& name)
    {
        auto out = dir.getFile().getChildFile(name + ".mid");
        EXPECT_TRUE(runCommand({ python, script.getFullPathName(), name, out.getFullPathName() }));
        return out;
    }

    MidiImportResult import(const juce::String& name) { return importNotesFromMidiFile(write(name)); }

    juce::String python;
    juce::File script;
    tq::test::ScratchTempFile dir;
};

void expectPitch(const NoteData& n, std::initializer_list<std::pair<double, double>> points)
{
    ASSERT_EQ(n.PP.size(), points.size()) << "note " << n.nn;
    std::size_t i = 0;
    for (const auto& [t, p] : points)
    {
        EXPECT_NEAR(n.PP[i].t, t, 1e-9) << "note " << n.nn << " point " << i;
        EXPECT_NEAR(n.PP[i].p, p, 1e-6) << "note " << n.nn << " point " << i;
        EXPECT_FALSE(n.PP[i].hasHandles());
        EXPECT_EQ(n.PP[i].org, 0);
        ++i;
    }
}

void expectCurve(const CCPointList& list, std::initializer_list<std::pair<double, double>> points)
{
    ASSERT_EQ(list.size(), points.size());
    std::size_t i = 0;
    for (const auto& [t, v] : points)
    {
        EXPECT_NEAR(list[i].t, t, 1e-9) << "point " << i;
        EXPECT_NEAR(list[i].v, v, 1e-9) << "point " << i;
        ++i;
    }
}

TEST_F(MidiImport, MpeFileGivesEachNoteItsOwnCurves)
{
    const auto r = import("mpe");
    // The note on channel 4 never ends and is dropped; notes come in note-off order.
    ASSERT_EQ(r.notes.size(), 2u);
    EXPECT_EQ(r.bentNoteCount, 2);
    EXPECT_DOUBLE_EQ(r.bendRange, 24.0);  // channel 3's range, sent after its note ended

    const auto& a = r.notes[0];
    EXPECT_EQ(a.nn, 60);
    EXPECT_EQ(a.vel, 90);
    EXPECT_NEAR(a.start, 0.0, 1e-9);
    EXPECT_NEAR(a.len, 2.0, 1e-9);
    // Channel 2 bends by 1/16 of its 48-semitone range every quarter beat, each bend held until
    // the next (a point a 480th of a beat before it keeps the value); the master channel's bend
    // reaches no member note.
    const double h = 1.0 / 960.0;  // a 480th of a beat in the 2-beat note
    expectPitch(a, { { 0, 0 }, { 0.125 - h, 0 }, { 0.125, 3 }, { 0.25 - h, 3 }, { 0.25, 6 }, { 0.375 - h, 6 },
                     { 0.375, 9 }, { 0.5 - h, 9 }, { 0.5, 12 }, { 0.625 - h, 12 }, { 0.625, 15 }, { 0.75 - h, 15 },
                     { 0.75, 18 }, { 0.875 - h, 18 }, { 0.875, 21 }, { 1, 21 } });
    EXPECT_TRUE(a.prEd);
    expectCurve(a.PressP, { { 0, 64 / 127.0 }, { 0.25, 64 / 127.0 }, { 0.5, 1 }, { 1, 1 } });
    EXPECT_TRUE(a.slEd);
    expectCurve(a.SlideP, { { 0, 0 }, { 0.25, 0 }, { 1, 0 } });
    EXPECT_TRUE(a.PanP.empty());  // controller 10 is not read

    const auto& b = r.notes[1];
    EXPECT_EQ(b.nn, 64);
    EXPECT_EQ(b.vel, 70);
    EXPECT_NEAR(b.start, 1.0, 1e-9);
    EXPECT_NEAR(b.len, 2.0, 1e-9);
    // Half way up before the note-on, on a 24-semitone channel.
    expectPitch(b, { { 0, 12 }, { 1, 12 } });
    // Key pressure reaches the note of its key only.
    expectCurve(b.PressP, { { 0, 1 }, { 0.5, 1 }, { 1, 1 } });
    EXPECT_FALSE(b.slEd);
    EXPECT_TRUE(b.SlideP.empty());
}

TEST_F(MidiImport, OneChannelFileUsesTwoSemitonesAndFixesTinyNotes)
{
    const auto r = import("one_channel");
    ASSERT_EQ(r.notes.size(), 2u);
    EXPECT_EQ(r.bentNoteCount, 2);
    EXPECT_DOUBLE_EQ(r.bendRange, 2.0);
    const double top = 2.0 * 8191.0 / 8192.0;
    expectPitch(r.notes[0], { { 0, 0 }, { 0.5 - 1.0 / 960.0, 0 }, { 0.5, top }, { 1, top } });
    EXPECT_NEAR(r.notes[0].len, 2.0, 1e-9);
    // The velocity-0 note-on started nothing; the one-tick note becomes a quarter beat.
    EXPECT_EQ(r.notes[1].nn, 65);
    EXPECT_EQ(r.notes[1].vel, 127);
    EXPECT_NEAR(r.notes[1].start, 2.0, 1e-9);
    EXPECT_DOUBLE_EQ(r.notes[1].len, 0.25);
    // It starts under the held bend: a flat curve at that bend.
    expectPitch(r.notes[1], { { 0, top }, { 1, top } });
    EXPECT_FALSE(r.notes[1].prEd);
}

TEST_F(MidiImport, SameKeyOverlapAcrossTracksEndsTheLaterNoteFirst)
{
    const auto r = import("overlap_tracks");
    ASSERT_EQ(r.notes.size(), 2u);
    EXPECT_EQ(r.notes[0].vel, 81);
    EXPECT_NEAR(r.notes[0].start, 1.0, 1e-9);
    EXPECT_NEAR(r.notes[0].len, 1.0, 1e-9);
    EXPECT_EQ(r.notes[1].vel, 80);
    EXPECT_NEAR(r.notes[1].start, 0.0, 1e-9);
    EXPECT_NEAR(r.notes[1].len, 3.0, 1e-9);
    EXPECT_EQ(r.bentNoteCount, 0);
    // Key pressure on the stacked key reaches the later-started note only.
    expectCurve(r.notes[0].PressP, { { 0, 1 }, { 0.5, 1 }, { 1, 1 } });
    EXPECT_TRUE(r.notes[1].PressP.empty());
}

TEST_F(MidiImport, TempoChangesKeepSecondsButBeatsFollowTheFirstTempo)
{
    const auto r = import("tempo_change");
    ASSERT_EQ(r.notes.size(), 1u);
    EXPECT_NEAR(r.notes[0].start, 3.0, 1e-9);  // 1.5 seconds at 120
    EXPECT_NEAR(r.notes[0].len, 2.0, 1e-9);    // 1 second at 120
}

TEST_F(MidiImport, TempoOnlyInSecondTrackKeepsSecondsButMapsAt120)
{
    const auto file = write("tempo_second_track");
    const auto read = readMidiFileInSeconds(file);
    ASSERT_TRUE(read.has_value());
    EXPECT_DOUBLE_EQ(read->bpm, 120.0);
    const auto r = importNotesFromMidi(read->file, read->bpm);
    ASSERT_EQ(r.notes.size(), 1u);
    // One beat a second in the file, read at 120: twice the beats.
    EXPECT_NEAR(r.notes[0].start, 2.0, 1e-9);
    EXPECT_NEAR(r.notes[0].len, 2.0, 1e-9);
    EXPECT_FALSE(readMidiFileTempo(file).has_value());
}

TEST_F(MidiImport, DenseBendsAreThinnedAndTheEndKeepsTheLastBend)
{
    const auto r = import("dense_bends");
    ASSERT_EQ(r.notes.size(), 1u);
    const auto& pp = r.notes[0].PP;
    // One bend a tick: a point is kept every 8 ticks (0.004 of the 4-beat note), plus the held
    // value and the jump at beat 3, the start and the end.
    ASSERT_EQ(pp.size(), 123u);
    for (std::size_t i = 1; i + 1 < pp.size(); ++i)
    {
        EXPECT_GT(pp[i].t, pp[i - 1].t);
        EXPECT_TRUE(pp[i].t - pp[i - 1].t >= 0.004 || std::abs(pp[i].p - pp[i - 1].p) >= 0.02) << i;
    }
    EXPECT_NEAR(pp[1].t, 8 / 1920.0, 1e-12);
    EXPECT_NEAR(pp[1].p, 2.0 * 8 / 8192.0, 1e-12);
    EXPECT_NEAR(pp[pp.size() - 3].t, 0.75 - 1.0 / 1920.0, 1e-12);
    EXPECT_NEAR(pp[pp.size() - 3].p, 2.0 * (2 * 480 - 1) / 8192.0, 1e-12);
    EXPECT_NEAR(pp[pp.size() - 2].t, 0.75, 1e-12);
    EXPECT_NEAR(pp.back().t, 1.0, 1e-12);
    EXPECT_NEAR(pp.back().p, 1.0, 1e-12);
    EXPECT_TRUE(r.notes[0].PressP.empty());
}

// A single bend is a step: the note keeps its pitch until the bend, in the notes and in the
// files written from them again, as mido reads them.
TEST_F(MidiImport, AStepInTheBendStaysAStepThroughImportAndExport)
{
    const auto r = import("stepped_bend");
    ASSERT_EQ(r.notes.size(), 1u);
    const auto& n = r.notes[0];
    ASSERT_NEAR(n.len, 2.0, 1e-9);
    for (const auto& [u, semitones] : { std::pair { 0.0, 0.0 }, { 0.25, 0.0 }, { 0.49, 0.0 }, { 0.5, 1.0 }, { 0.75, 1.0 },
                                        { 1.0, 1.0 } })
        EXPECT_NEAR(evaluatePitchCurve(n.PP, u), semitones, 1e-9) << u;

    const juce::String script = R"(
import sys, mido
f = mido.MidiFile(sys.argv[1])
on, off, bends = None, None, []
for track in f.tracks:
    t = 0
    for m in track:
        t += m.time
        if m.type == 'note_on' and m.velocity > 0 and m.note == 60:
            on, ch = t, m.channel
        elif (m.type == 'note_off' or (m.type == 'note_on' and m.velocity == 0)) and m.note == 60:
            off = t
        elif m.type == 'pitchwheel':
            bends.append((t, m.channel, m.pitch))
inside = [(t, p) for t, c, p in bends if c == ch and on <= t < off]
before = sorted(set(p for t, p in inside if t < 480))
after = sorted(set(p for t, p in inside if t >= 480))
print('note', on, off, 'before', before, 'after', after)
)";
    for (const int mode : { 2, 3, 4 })
    {
        MidiExportSettings s;
        s.mode = mode;
        const auto file = dir.getFile().getChildFile("again" + juce::String(mode) + ".mid");
        ASSERT_TRUE(writeMidiExportFile(s, r.notes, {}, file));
        juce::String out;
        EXPECT_TRUE(runCommand({ python, "-c", script, file.getFullPathName() }, &out)) << out;
        // a sixth of the 48-semitone wheel's half: +1 semitone
        EXPECT_TRUE(out.contains("note 0 960 before [0] after [171]")) << "mode " << mode << ": " << out;
    }
}

// Without a bend-range message a bend keeps the size the file's layout gives it: a plain file
// bends by the MIDI default of 2 semitones, so a quarter of the wheel is +1 and the full wheel
// +2 - a General MIDI file (parts on channels 1, 2 and 10; or on 2 to 9 with drums on 10) or two
// parts on channels 3 and 12 alone; a file laid out as MPE by 48 - its configuration message,
// or notes rotated over three member channels, one at a time on each. The sketch exported again
// (48-semitone multi-channel) says the same through mido: each note's bend times its channel's
// range.
TEST_F(MidiImport, PlainFilesBendByTheMidiDefaultAndMpeLayoutsBy48)
{
    struct Case
    {
        const char* name;
        double range;
        std::vector<std::pair<int, double>> bends;  // key, semitones
    };
    const double full = 8191.0 / 8192.0;
    for (const auto& c : { Case { "general_midi", 2.0, { { 60, 1.0 }, { 43, 2.0 * full }, { 36, 0.0 } } },
                           Case { "two_parts", 2.0, { { 60, 1.0 }, { 64, 1.0 }, { 72, 0.0 }, { 74, 0.0 } } },
                           Case { "gm_song", 2.0, { { 41, 1.0 }, { 42, 0.0 }, { 43, 0.0 }, { 44, 0.0 }, { 45, 0.0 },
                                                    { 46, 0.0 }, { 47, 0.0 }, { 48, 0.0 }, { 36, 0.0 }, { 38, 0.0 } } },
                           Case { "mpe_rotated", 48.0, { { 60, 24.0 }, { 62, 0.0 }, { 64, 0.0 }, { 65, 0.0 }, { 67, 0.0 },
                                                         { 69, 0.0 } } },
                           Case { "mpe_configured", 48.0, { { 60, 24.0 } } } })
    {
        SCOPED_TRACE(c.name);
        const auto r = import(c.name);
        ASSERT_EQ(r.notes.size(), c.bends.size());
        EXPECT_DOUBLE_EQ(r.bendRange, c.range);

        MidiExportSettings s;
        s.mode = 4;
        s.channelLow = 1;
        s.channelHigh = 8;
        const auto file = dir.getFile().getChildFile(juce::String(c.name) + "-again.mid");
        ASSERT_TRUE(writeMidiExportFile(s, r.notes, {}, file));
        const juce::String script = R"(
import sys, mido
f = mido.MidiFile(sys.argv[1])
rpn, rng, pitch, out = {}, {}, {}, []
for track in f.tracks:
    for m in track:
        if m.type == 'control_change' and m.control in (101, 100):
            rpn.setdefault(m.channel, [127, 127])[0 if m.control == 101 else 1] = m.value
        elif m.type == 'control_change' and m.control == 6 and rpn.get(m.channel) == [0, 0]:
            rng[m.channel] = m.value
        elif m.type == 'pitchwheel':
            pitch[m.channel] = m.pitch
        elif m.type == 'note_on' and m.velocity > 0:
            out.append('%d:%.3f' % (m.note, pitch.get(m.channel, 0) / 8192 * rng.get(m.channel, 2)))
print(' '.join(out))
)";
        juce::String read;
        EXPECT_TRUE(runCommand({ python, "-c", script, file.getFullPathName() }, &read)) << read;
        // a step of the 48-semitone wheel is 0.006 semitone
        const auto heard = juce::StringArray::fromTokens(read.trim(), " ", "");
        ASSERT_EQ(heard.size(), (int) c.bends.size()) << read;
        for (const auto& [key, semitones] : c.bends)
        {
            double found = -1000.0;
            for (const auto& h : heard)
                if (h.upToFirstOccurrenceOf(":", false, false).getIntValue() == key)
                    found = h.fromFirstOccurrenceOf(":", false, false).getDoubleValue();
            EXPECT_NEAR(found, semitones, 0.006) << "key " << key << ": " << read;
        }
    }
}

TEST_F(MidiImport, TempoIsTheFirstOfTheFirstTrackClamped)
{
    auto file = write("mpe");
    ASSERT_TRUE(readMidiFileTempo(file).has_value());
    EXPECT_NEAR(*readMidiFileTempo(file), 100.0, 1e-9);

    auto upper = dir.getFile().getChildFile("copy.MIDI");
    ASSERT_TRUE(file.copyFileTo(upper));
    EXPECT_NEAR(readMidiFileTempo(upper).value_or(0), 100.0, 1e-9);
    auto other = dir.getFile().getChildFile("copy.mpe");
    ASSERT_TRUE(file.copyFileTo(other));
    EXPECT_FALSE(readMidiFileTempo(other).has_value());
    EXPECT_FALSE(readMidiFileTempo(dir.getFile().getChildFile("missing.mid")).has_value());
}

TEST_F(MidiImport, InstallReplacesOrAddsInOnePublishWithOneUndoStep)
{
    const auto r = import("mpe");
    ASSERT_EQ(r.notes.size(), 2u);
    for (const auto how : { NoteInstall::replace, NoteInstall::add })
    {
        NoteSequence seq;
        NoteData old;
        old.nn = 30;
        const int oldId = seq.addNoteCopy(old);
        const auto revision = seq.getRevision();
        installImportedNotes(seq, r.notes, how);
        EXPECT_EQ(seq.getRevision(), revision + 1);
        const auto notes = seq.getNotes();
        const std::size_t kept = how == NoteInstall::add ? 1 : 0;
        ASSERT_EQ(notes.size(), kept + 2);
        EXPECT_EQ(notes[kept].nn, 60);
        EXPECT_GT(notes[kept].id, oldId);
        EXPECT_EQ(notes[kept].PanP.size(), 2u);  // the model's flat default
        EXPECT_EQ(notes[kept + 1].PressP.size(), 3u);

        installImportedNotes(seq, {}, how);  // no notes: nothing changes
        EXPECT_EQ(seq.getRevision(), revision + 1);
        seq.undo();
        ASSERT_EQ(seq.getNumNotes(), 1);
        EXPECT_EQ(seq.getNotes()[0].id, oldId);
    }
}

// Bytes written by csvmidi: a repeated note-on inside one track, velocity-0 note-offs, a tempo
// of 3000 BPM (clamped by the tempo probe) and a zero tempo.
TEST(MidiImportBytes, CsvmidiFileWithRepeatedNoteOnInOneTrack)
{
    tq::test::ScratchTempFile dir;
    ASSERT_TRUE(dir.getFile().createDirectory());
    struct Cleanup
    {
        juce::File f;
        ~Cleanup() { f.deleteRecursively(); }
    } cleanup{ dir.getFile() };
    const auto csv = dir.getFile().getChildFile("in.csv");
    const auto mid = dir.getFile().getChildFile("out.mid");
    csv.replaceWithText("0, 0, Header, 1, 1, 96\n"
                        "1, 0, Start_track\n"
                        "1, 0, Tempo, 20000\n"
                        "1, 0, Note_on_c, 5, 60, 100\n"
                        "1, 96, Note_on_c, 5, 60, 90\n"
                        "1, 192, Note_on_c, 5, 60, 0\n"
                        "1, 192, Program_c, 5, 7\n"
                        "1, 288, Note_on_c, 5, 61, 50\n"
                        "1, 288, Note_off_c, 5, 61, 0\n"
                        "1, 300, End_track\n"
                        "0, 0, End_of_file\n");
    if (!runCommand({ "csvmidi", csv.getFullPathName(), mid.getFullPathName() }))
        GTEST_SKIP() << "csvmidi is not installed (scripts/setup.sh installs it)";

    const auto read = readMidiFileInSeconds(mid);
    ASSERT_TRUE(read.has_value());
    EXPECT_NEAR(read->bpm, 3000.0, 1e-9);  // unclamped for the conversion
    EXPECT_NEAR(readMidiFileTempo(mid).value_or(0), 999.0, 1e-9);
    const auto r = importNotesFromMidi(read->file, read->bpm);
    // The reader ends the first note where the second starts. It puts a note-off before a
    // note-on of the same instant, so key 61 never ends and is dropped.
    ASSERT_EQ(r.notes.size(), 2u);
    EXPECT_EQ(r.notes[0].vel, 100);
    EXPECT_NEAR(r.notes[0].len, 1.0, 1e-9);
    EXPECT_EQ(r.notes[1].vel, 90);
    EXPECT_NEAR(r.notes[1].start, 1.0, 1e-9);
    EXPECT_NEAR(r.notes[1].len, 1.0, 1e-9);

    csv.replaceWithText("0, 0, Header, 0, 1, 96\n1, 0, Start_track\n1, 0, Tempo, 0\n"
                        "1, 0, Note_on_c, 0, 60, 100\n1, 96, Note_off_c, 0, 60, 0\n1, 96, End_track\n"
                        "0, 0, End_of_file\n");
    ASSERT_TRUE(runCommand({ "csvmidi", csv.getFullPathName(), mid.getFullPathName() }));
    EXPECT_FALSE(readMidiFileTempo(mid).has_value());
    const auto zero = readMidiFileInSeconds(mid);
    ASSERT_TRUE(zero.has_value());
    EXPECT_DOUBLE_EQ(zero->bpm, 120.0);
}

TEST(MidiImportBytes, TimeCodeDivisionWithoutTicksGivesNoNotes)
{
    // 25 frames a second with 0 ticks a frame: every time stamp comes out infinite.
    const std::uint8_t bytes[] = { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0xE7, 0x00,
                                   'M', 'T', 'r', 'k', 0, 0, 0, 12, 0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0,
                                   0x00, 0xFF, 0x2F, 0x00 };
    juce::MemoryInputStream in(bytes, sizeof(bytes), false);
    const auto read = readMidiFileInSeconds(in);
    ASSERT_TRUE(read.has_value());
    EXPECT_TRUE(importNotesFromMidi(read->file, read->bpm).notes.empty());
}

TEST_F(MidiImport, TruncatedOrGarbageBytesGiveNoNotes)
{
    juce::MemoryBlock bytes;
    ASSERT_TRUE(write("mpe").loadFileAsData(bytes));
    for (std::size_t n = 0; n < bytes.getSize(); ++n)
    {
        juce::MemoryInputStream in(bytes.getData(), n, false);
        const auto read = readMidiFileInSeconds(in);
        EXPECT_TRUE(!read || importNotesFromMidi(read->file, read->bpm).notes.empty()) << n;
    }
    juce::Random rng(38);
    for (int round = 0; round < 200; ++round)
    {
        auto damaged = bytes;
        for (int k = 0; k < 8; ++k)
            static_cast<char*>(damaged.getData())[rng.nextInt(static_cast<int>(damaged.getSize()))] =
                static_cast<char>(rng.nextInt(256));
        juce::MemoryInputStream in(damaged, false);
        if (const auto read = readMidiFileInSeconds(in))
            (void) importNotesFromMidi(read->file, read->bpm);  // any result, no crash
    }
    juce::MemoryBlock garbage;
    for (int i = 0; i < 4096; ++i)
        garbage.append("\x90\x3c\x64\xff", 4);
    juce::MemoryInputStream in(garbage, false);
    EXPECT_FALSE(readMidiFileInSeconds(in).has_value());
    EXPECT_TRUE(importNotesFromMidiFile(juce::File("/nonexistent/x.mid")).notes.empty());
}

}  // namespace
}  // namespace tq::test
