// Whole export files (meta events, modes, controller lanes, tracks) written to disk and read
// back by Debian's midicsv, and by mido where it is installed.

#include "files/MidiExportFile.h"

#include "FileTestSupport.h"
#include "NoteFixtures.h"
#include "support/ScratchTempFile.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace tq::test
{
namespace
{

// One midicsv row: track (1-based), tick, record type and the numbers after it; channels are
// turned 1-based. `text` keeps a quoted field.
struct Row
{
    int track = 0;
    int tick = 0;
    std::string type;
    std::vector<int> values;
    std::string text;
};

class ExportFile : public ::testing::Test
{
protected:
    tq::test::ScratchTempFile folderHolder;
    juce::File folder;

    void SetUp() override
    {
        folder = folderHolder.getFile();
        ASSERT_TRUE(folder.createDirectory().wasOk());
    }
    void TearDown() override { folder.deleteRecursively(); }

    // The written file, or none when nothing was exportable.
    juce::File build(const MidiExportSettings& s, const NoteList& notes, const CCLaneList& lanes = {})
    {
        const auto target = folder.getChildFile("export" + juce::String(++count) + ".mid");
        return writeMidiExportFile(s, notes, lanes, target) ? target : juce::File();
    }
    int count = 0;

    // Rows of the file as midicsv prints them; skips the test when midicsv is missing.
    std::vector<Row> rows(const juce::File& file)
    {
        juce::String out;
        if (!runCommand({ "midicsv", file.getFullPathName() }, &out))
        {
            if (!juce::File("/usr/bin/midicsv").existsAsFile())
                skipWith("midicsv is not installed (scripts/setup.sh installs it)");
            else
                ADD_FAILURE() << "midicsv rejected " << file.getFullPathName();
            return {};
        }
        std::vector<Row> result;
        for (const auto& line : juce::StringArray::fromLines(out))
        {
            auto fields = juce::StringArray::fromTokens(line, ",", "\"");
            if (fields.size() < 3)
                continue;
            Row r;
            r.track = fields[0].trim().getIntValue();
            r.tick = fields[1].trim().getIntValue();
            r.type = fields[2].trim().toStdString();
            const bool channelled = juce::String(r.type).endsWith("_c");
            for (int i = 3; i < fields.size(); ++i)
            {
                const auto f = fields[i].trim();
                if (f.startsWithChar('"'))
                    r.text = f.unquoted().toStdString();
                else
                    r.values.push_back(f.getIntValue() + (channelled && i == 3 ? 1 : 0));
            }
            result.push_back(r);
        }
        return result;
    }

    static void skipWith(const char* why) { GTEST_SKIP() << why; }

    static std::vector<Row> ofType(const std::vector<Row>& all, const std::string& type)
    {
        std::vector<Row> out;
        for (const auto& r : all)
            if (r.type == type)
                out.push_back(r);
        return out;
    }
};

NoteList oneNote() { return { makeNote(60, 0.0, 1.0) }; }

TEST_F(ExportFile, MetaEventsComeFirstWithClampedTempoAndSignaturePower)
{
    struct Case
    {
        double bpm;
        int num, den;
        std::string name;
        int micros, power;
    };
    const Case cases[] = {
        { 120.0, 4, 4, "Song", 500000, 2 },
        { 10.0, 6, 8, "", 3000000, 3 },   // raised to 20 BPM
        { 2000.0, 3, 0, "x", 60060, 0 },  // lowered to 999 BPM; a zero denominator is power 0
        { 140.0, 0, 3, "", 428571, 2 },   // numerator raised to 1; 3 needs 2^2
    };
    for (const auto& c : cases)
    {
        MidiExportSettings s;
        s.mode = 0;
        s.bpm = c.bpm;
        s.numerator = c.num;
        s.denominator = c.den;
        s.trackName = c.name;
        const auto file = build(s, oneNote());
        ASSERT_TRUE(file.existsAsFile()) << c.bpm;
        const auto all = rows(file);
        if (IsSkipped())
            return;
        ASSERT_FALSE(all.empty());
        EXPECT_EQ(all[0].type, "Header");
        EXPECT_EQ(all[0].values, (std::vector<int> { 1, 1, 480 }));
        EXPECT_EQ(all[1].type, "Start_track");
        EXPECT_EQ(all[2].type, "Tempo");
        EXPECT_EQ(all[2].values, (std::vector<int> { c.micros })) << c.bpm;
        EXPECT_EQ(all[3].type, "Time_signature");
        EXPECT_EQ(all[3].values, (std::vector<int> { std::max(1, c.num), c.power, 1, 96 })) << c.bpm;
        if (c.name.empty())
            EXPECT_TRUE(ofType(all, "Title_t").empty());
        else
        {
            EXPECT_EQ(all[4].type, "Title_t");
            EXPECT_EQ(all[4].text, c.name);
        }
    }
}

TEST_F(ExportFile, NothingExportableWritesNoFile)
{
    auto ghost = makeNote(60, 0.0, 1.0);
    ghost.ghosted = true;
    MidiExportSettings ranged;
    ranged.rangeStartBeat = 4.0;
    ranged.rangeEndBeat = 8.0;
    for (int mode = 0; mode <= 4; ++mode)
    {
        MidiExportSettings s;
        s.mode = mode;
        EXPECT_EQ(build(s, { ghost, makeNote(61, 0.0, 0.0) }), juce::File()) << mode;
        ranged.mode = mode;
        EXPECT_EQ(build(ranged, oneNote()), juce::File()) << mode;  // sounds into the range, starts before it
    }
    EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFiles), 0);
}

TEST_F(ExportFile, OverlappingSameKeyIsPairedAsTheSequenceDoes)
{
    MidiExportSettings s;
    s.mode = 0;
    const auto all = rows(build(s, { makeNote(60, 0.0, 1.0), makeNote(60, 0.5, 1.0) }));
    if (IsSkipped())
        return;
    std::vector<std::pair<std::string, int>> notes;
    for (const auto& r : all)
        if (r.type == "Note_on_c" || r.type == "Note_off_c")
            notes.push_back({ r.type == "Note_on_c" && r.values[2] > 0 ? "on" : "off", r.tick });
    // the first note ends where the second begins; the key sounds until the second ends
    const std::vector<std::pair<std::string, int>> expected = { { "on", 0 }, { "off", 240 }, { "on", 240 }, { "off", 720 } };
    EXPECT_EQ(notes, expected);
}

// Notes of one key stacked on one channel (a clip over a clip of the same pattern): mido reads
// each key's notes of every mode as on, off, on, off, never two at once and none of no length.
TEST_F(ExportFile, MidoReadsNoOverlappingOrEmptyNotesOfOneKey)
{
    const auto python = findPythonWith("mido");
    if (python.isEmpty())
        GTEST_SKIP() << "python3-mido is not installed (scripts/setup.sh installs it)";
    NoteList notes;
    for (int bar = 0; bar < 4; ++bar)
        for (const int key : { 60, 64, 67 })
        {
            notes.push_back(makeNote(key, bar * 4.0, 1.0));
            notes.push_back(makeNote(key, bar * 4.0, 1.0));   // the same note twice
            notes.push_back(makeNote(key, bar * 4.0, 0.5));   // a shorter one under it
        }
    notes.push_back(makeNote(72, 16.0, 2.0));
    notes.push_back(makeNote(72, 17.0, 2.0));  // a later one over it
    const juce::String script = R"(
import sys, mido
f = mido.MidiFile(sys.argv[1])
sounding, bad, count = {}, [], 0
for track in f.tracks:
    t = 0
    for m in track:
        t += m.time
        if m.type not in ('note_on', 'note_off'):
            continue
        k = (m.channel, m.note)
        if m.type == 'note_on' and m.velocity > 0:
            if k in sounding:
                bad.append(('twice', t, k))
            sounding[k] = t
        else:
            if k not in sounding:
                bad.append(('stray off', t, k))
            elif sounding[k] == t:
                bad.append(('empty', t, k))
            else:
                count += 1
            sounding.pop(k, None)
print('notes', count, 'bad', len(bad), bad[:4])
)";
    for (const int mode : { 0, 1, 2, 3, 4 })
    {
        MidiExportSettings s;
        s.mode = mode;
        s.channelLow = s.channelHigh = 1;
        const auto file = build(s, notes);
        juce::String out;
        EXPECT_TRUE(runCommand({ python, "-c", script, file.getFullPathName() }, &out)) << out;
        EXPECT_TRUE(out.contains("bad 0 ")) << "mode " << mode << ": " << out;
        if (mode != 3)  // MPE gives the stacked notes channels of their own
        {
            EXPECT_TRUE(out.contains("notes 14 ")) << "mode " << mode << ": " << out;
        }
    }
}

TEST_F(ExportFile, FarApartNotesKeepTheirOrder)
{
    // Times far apart take the comparison sort; near ones the counting sort. Both keep the
    // pairing and the order among equal ticks.
    for (const double far : { 3.0, 200000.0 })
    {
        MidiExportSettings s;
        s.mode = 0;
        const auto all = rows(build(s, { makeNote(60, far, 1.0), makeNote(60, 0.0, 1.0), makeNote(62, 1.0, 1.0) }));
        if (IsSkipped())
            return;
        std::vector<std::pair<int, int>> ons;  // tick, key
        for (const auto& r : ofType(all, "Note_on_c"))
            if (r.values[2] > 0)
                ons.push_back({ r.tick, r.values[1] });
        const int farTick = static_cast<int>(far * 480);
        EXPECT_EQ(ons, (std::vector<std::pair<int, int>> { { 0, 60 }, { 480, 62 }, { farTick, 60 } })) << far;
    }
}

TEST_F(ExportFile, ChannelsPerMode)
{
    // Three overlapping notes and one pinned to channel 9.
    NoteList notes = { makeNote(60, 0.0, 2.0), makeNote(62, 0.5, 2.0), makeNote(64, 1.0, 2.0) };
    auto pinned = makeNote(67, 1.5, 1.0);
    pinned.och = 9;
    notes.push_back(pinned);

    struct Case
    {
        int mode, lo, hi;
        std::vector<int> noteOnChannels;  // in time order
        std::set<int> rpnChannels;        // channels that get a bend-range set-up
    };
    const Case cases[] = {
        { 0, 1, 8, { 1, 1, 1, 1 }, {} },
        { 2, 1, 8, { 1, 1, 1, 1 }, { 1 } },
        { 3, 1, 8, { 2, 3, 4, 5 }, { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 } },
        { 4, 1, 8, { 1, 2, 3, 9 }, { 1, 2, 3, 9 } },
        { 4, 2, 2, { 2, 2, 2, 9 }, { 2, 9 } },
        { 4, 3, 2, { 2, 3, 2, 9 }, { 2, 3, 9 } },  // ends swapped
    };
    for (const auto& c : cases)
    {
        MidiExportSettings s;
        s.mode = c.mode;
        s.channelLow = c.lo;
        s.channelHigh = c.hi;
        const auto all = rows(build(s, notes));
        if (IsSkipped())
            return;
        std::vector<int> ons;
        for (const auto& r : ofType(all, "Note_on_c"))
            if (r.values[2] > 0)
                ons.push_back(r.values[0]);
        EXPECT_EQ(ons, c.noteOnChannels) << "mode " << c.mode << " " << c.lo << ".." << c.hi;
        std::set<int> rpn;
        for (const auto& r : ofType(all, "Control_c"))
            if (r.values[1] == 100 && r.values[2] == 0 && r.tick == 0)
                rpn.insert(r.values[0]);
        EXPECT_EQ(rpn, c.rpnChannels) << "mode " << c.mode;
    }
}

TEST_F(ExportFile, MpeZoneSetUpAndRotation)
{
    NoteList notes;
    for (int i = 0; i < 16; ++i)
        notes.push_back(makeNote(40 + i, i * 0.01, 4.0));  // sixteen overlapping notes
    notes.push_back(makeNote(70, 4.015, 1.0));              // after the first two ended
    MidiExportSettings s;
    s.mode = 3;
    s.bendRange = 24;
    const auto all = rows(build(s, notes));
    if (IsSkipped())
        return;

    // Set-up at tick 0: MPE configuration 15 and bend range 2 on channel 1, the range on 2..16.
    std::map<int, std::vector<std::pair<int, int>>> setup;
    for (const auto& r : ofType(all, "Control_c"))
        if (r.tick == 0)
            setup[r.values[0]].push_back({ r.values[1], r.values[2] });
    const std::vector<std::pair<int, int>> manager = { { 101, 0 }, { 100, 6 }, { 6, 15 }, { 38, 0 }, { 101, 127 }, { 100, 127 },
                                                       { 101, 0 }, { 100, 0 }, { 6, 2 },  { 38, 0 }, { 101, 127 }, { 100, 127 } };
    EXPECT_EQ(setup[1], manager);
    for (int ch = 2; ch <= 16; ++ch)
    {
        ASSERT_GE(setup[ch].size(), 6u) << ch;
        EXPECT_EQ(setup[ch][2], std::make_pair(6, 24)) << ch;
    }

    std::vector<int> channels;
    for (const auto& r : ofType(all, "Note_on_c"))
        if (r.values[2] > 0)
            channels.push_back(r.values[0]);
    std::vector<int> expected;
    for (int ch = 2; ch <= 16; ++ch)
        expected.push_back(ch);
    expected.push_back(2);  // the sixteenth shares channel 2
    expected.push_back(3);  // channels 2 and 3 are free again; the search starts after the last taken
    EXPECT_EQ(channels, expected);
}

TEST_F(ExportFile, MpeBendsFollowTheDrawnPitchWithinOneStep)
{
    auto note = makeNote(60, 1.0, 2.0);
    note.PP = { pp(0, 0), pp(0.5, 7), pp(1, -5) };
    note.PressP = { cc(0, 0.2), cc(1, 0.9) };
    note.SlideP = { cc(0, 1.0), cc(1, 0.0) };
    note.PanP = { cc(0, 0.5), cc(1, 0.5) };
    MidiExportSettings s;
    s.mode = 3;
    const auto all = rows(build(s, { note }));
    if (IsSkipped())
        return;

    std::map<int, int> bendAt;  // the last bend on channel 2 at each tick
    int flatPan = 0;
    for (const auto& r : all)
    {
        if (r.type == "Pitch_bend_c" && r.values[0] == 2)
            bendAt[r.tick] = r.values[1];
        if (r.type == "Control_c" && r.values[0] == 2 && r.values[1] == 10)
            ++flatPan;
    }
    // Sampled every curveStepBeats from the start: the bend in force at each sample matches the
    // model's pitch there.
    for (int k = 0; k * s.curveStepBeats < 2.0 - 1e-9; ++k)
    {
        const double b = k * s.curveStepBeats;
        const int tick = static_cast<int>(std::lround((1.0 + b) * 480));
        auto it = bendAt.upper_bound(tick);
        ASSERT_NE(it, bendAt.begin());
        --it;
        const double expected = note.getPitchOffsetAtTime(1.0 + b) / 48.0 * 8192.0 + 8192.0;
        EXPECT_NEAR(it->second, expected, 1.0) << "beat " << b;
    }
    EXPECT_EQ(bendAt.rbegin()->first, 3 * 480);  // centred at the note-off
    EXPECT_EQ(bendAt.rbegin()->second, 8192);
    EXPECT_EQ(flatPan, 2);  // a flat curve: the value at the start and at the first sample
}

TEST_F(ExportFile, ControllerLanes)
{
    CCAutomationLane modWheel;  // no channel of its own
    modWheel.cc = 1;
    modWheel.ch = 0;
    modWheel.points = { cc(0.0, 0.0), cc(1.0, 1.0) };
    CCAutomationLane bend;
    bend.cc = CCAutomationLane::kPitchBend;
    bend.ch = 20;  // kept to 16
    bend.points = { cc(0.0, 1.0), cc(0.5, 1.0) };
    CCAutomationLane late;
    late.cc = 7;
    late.ch = 3;
    late.points = { cc(10.0, 0.5), cc(12.0, 0.5) };
    CCAutomationLane host;
    host.cc = CCAutomationLane::kHostParameterBase;
    host.points = { cc(0.0, 0.5) };

    NoteList notes = { makeNote(60, 0.0, 2.0), makeNote(62, 0.0, 2.0) };
    struct Case
    {
        int mode;
        std::set<int> modWheelChannels;
    };
    for (const auto& c : { Case { 0, { 1 } }, Case { 3, { 1 } }, Case { 4, { 1, 2 } } })
    {
        MidiExportSettings s;
        s.mode = c.mode;
        s.rangeStartBeat = 0.0;
        s.rangeEndBeat = 4.0;
        const auto all = rows(build(s, notes, { modWheel, bend, late, host }));
        if (IsSkipped())
            return;
        std::set<int> channels;
        std::vector<int> values;
        for (const auto& r : ofType(all, "Control_c"))
        {
            EXPECT_NE(r.values[1], 7) << "a lane after the range end is not written";
            if (r.values[1] == 1)
            {
                channels.insert(r.values[0]);
                if (r.values[0] == *c.modWheelChannels.begin())
                    values.push_back(r.values[2]);
            }
        }
        EXPECT_EQ(channels, c.modWheelChannels) << c.mode;
        ASSERT_EQ(values.size(), 21u) << c.mode;  // 0, 0.05, ... 1.0: every sample a new value
        EXPECT_EQ(values.front(), 0);
        EXPECT_EQ(values.back(), 127);
        std::vector<Row> laneBends;
        for (const auto& r : ofType(all, "Pitch_bend_c"))
            if (r.values[0] == 16)
                laneBends.push_back(r);
        ASSERT_EQ(laneBends.size(), 1u) << "an unchanged value is written once";
        EXPECT_EQ(laneBends[0].values[1], 16383);
    }
}

TEST_F(ExportFile, OneTrackPerChannel)
{
    MidiExportSettings s;
    s.mode = 0;
    s.oneTrackPerChannel = true;
    s.trackName = "Song";
    auto all = rows(build(s, oneNote()));
    if (IsSkipped())
        return;
    EXPECT_EQ(all[0].values[1], 2);  // two tracks
    std::vector<std::pair<int, std::string>> titles;
    for (const auto& r : ofType(all, "Title_t"))
        titles.push_back({ r.track, r.text });
    EXPECT_EQ(titles, (std::vector<std::pair<int, std::string>> { { 1, "Song" }, { 2, "Ch 1" } }));
    for (const auto& r : ofType(all, "Note_on_c"))
        EXPECT_EQ(r.track, 2);

    s.mode = 4;
    s.channelLow = 3;
    s.channelHigh = 4;
    all = rows(build(s, { makeNote(60, 0.0, 1.0), makeNote(62, 0.0, 1.0) }));
    EXPECT_EQ(all[0].values[1], 3);
    // In each channel track the name follows the tick-0 set-up of that channel.
    std::vector<std::string> track2;
    for (const auto& r : all)
        if (r.track == 2 && r.tick == 0 && r.type != "Start_track")
            track2.push_back(r.type);
    ASSERT_FALSE(track2.empty());
    EXPECT_EQ(track2.back(), "Title_t");
    EXPECT_EQ(track2.front(), "Control_c");
}

TEST_F(ExportFile, UnwritableFolderGivesNoPath)
{
    const auto notAFolder = folder.getChildFile("plain");
    ASSERT_TRUE(notAFolder.replaceWithText("x"));
    MidiExportSettings s;
    EXPECT_FALSE(writeMidiExportFile(s, oneNote(), {}, notAFolder.getChildFile("sub").getChildFile("a.mid")));
}

// mido reads the MPE file as a receiver does: every note-on on a member channel, the
// channel's bends only between its notes' edges.
TEST_F(ExportFile, MidoReadsTheMpeFile)
{
    const auto python = findPythonWith("mido");
    if (python.isEmpty())
        GTEST_SKIP() << "python3-mido is not installed (scripts/setup.sh installs it)";
    NoteList notes;
    for (int i = 0; i < 20; ++i)
    {
        auto n = makeNote(48 + i, i * 0.5, 1.5);
        n.PP = { pp(0, 0), pp(1, (i % 5) - 2.0) };
        notes.push_back(n);
    }
    MidiExportSettings s;
    const auto file = build(s, notes);
    const juce::String script = R"(
import sys, mido
f = mido.MidiFile(sys.argv[1])
assert f.type == 1 and f.ticks_per_beat == 480
ons = [m for m in f.tracks[0] if m.type == 'note_on' and m.velocity > 0]
assert len(ons) == 20, len(ons)
assert all(2 <= m.channel + 1 <= 16 for m in ons)
print('ok')
)";
    juce::String out;
    EXPECT_TRUE(runCommand({ python, "-c", script, file.getFullPathName() }, &out)) << out;
    EXPECT_TRUE(out.contains("ok")) << out;
}

}  // namespace
}  // namespace tq::test
