// A few bars of engine output written as a Standard MIDI File and read back by an
// independent reader (mido), checked the way an MPE receiver sees them.

#include "support/PythonWith.h"
#include "processor/engine/PlaybackEngine.h"

#include "EngineTestSupport.h"
#include "support/ScratchTempFile.h"

#include <gtest/gtest.h>

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdlib>
#include <map>
#include <set>
#include <sstream>

namespace tq::test
{
namespace
{

struct FileEvent
{
    int tick;
    std::string type;
    int channel, a, b;
};

TEST(MpeMidiFile, IndependentReaderSeesChannelsNotesAndBends)
{
    const auto python = findPythonWith("mido");
    if (python.isEmpty())
        GTEST_SKIP() << "python3-mido is not installed (scripts/setup.sh installs it)";

    const char* dataDir = std::getenv("TQ_TEST_DATA");
    ASSERT_NE(dataDir, nullptr);
    const auto script = juce::File(dataDir).getChildFile("processor/read_midi.py");
    ASSERT_TRUE(script.existsAsFile());

    // Notes: a chord (one with fine pitch, one gliding two semitones and holding), a melody,
    // and a 15-note cluster with fine pitch that makes the last note steal a channel.
    NoteList notes;
    std::map<int, int> bendAtStart;  // note number -> bend the receiver must hold at its note-on
    notes.push_back(makeNote(1, 60, 0.0, 4.0));
    bendAtStart[60] = 8192;
    auto fine = makeNote(2, 64, 0.0, 4.0);
    fine.mp = 0.5;
    notes.push_back(fine);
    bendAtStart[64] = 8277;
    auto glide = makeNote(3, 67, 0.0, 4.0);
    glide.PP = {PitchPoint{0.0, 0.0}, PitchPoint{0.5, 2.0}, PitchPoint{1.0, 2.0}};
    notes.push_back(glide);
    bendAtStart[67] = 8192;
    for (int i = 0; i < 4; ++i)
    {
        notes.push_back(makeNote(10 + i, 72 + 2 * i, 4.0 + i, 1.0));
        bendAtStart[72 + 2 * i] = 8192;
    }
    for (int i = 0; i < 15; ++i)
    {
        auto n = makeNote(20 + i, 40 + i, 8.0 + 0.05 * i, 4.0);
        n.mp = 0.25;
        notes.push_back(n);
        bendAtStart[40 + i] = 8235;
    }

    // 120 bpm at 48 kHz: a beat is 24000 samples; 960 ticks per beat make 25 samples a tick.
    PlaybackEngine engine;
    engine.indexNotes(notes);
    juce::MidiMessageSequence seq;
    seq.addEvent(juce::MidiMessage::tempoMetaEvent(500000), 0.0);
    const int block = 512;
    const double beatsPerBlock = block / 24000.0;
    std::int64_t sampleAt = 0;
    auto add = [&](const juce::MidiBuffer& midi) {
        for (const auto m : midi)
            seq.addEvent(juce::MidiMessage(m.data, m.numBytes), double(sampleAt + m.samplePosition) / 25.0);
    };
    for (double x = 0.0; x < 16.0; x += beatsPerBlock, sampleAt += block)
    {
        juce::MidiBuffer midi;
        engine.renderNotesForBlock(midi, notes, x, x + beatsPerBlock, block, true);
        add(midi);
    }
    juce::MidiBuffer last;
    engine.renderNotesForBlock(last, notes, 16.0, 16.0, block, false);
    add(last);

    juce::MidiFile file;
    file.setTicksPerQuarterNote(960);
    file.addTrack(seq);
    tq::test::ScratchTempFile temp(".mid");
    {
        juce::FileOutputStream out(temp.getFile());
        ASSERT_TRUE(out.openedOk());
        ASSERT_TRUE(file.writeTo(out));
    }

    juce::ChildProcess reader;
    ASSERT_TRUE(reader.start(juce::StringArray{python, script.getFullPathName(), temp.getFile().getFullPathName()}));
    const auto text = reader.readAllProcessOutput();
    ASSERT_EQ(reader.getExitCode(), 0u) << text;

    std::vector<FileEvent> evs;
    std::istringstream lines(text.toStdString());
    FileEvent e;
    while (lines >> e.tick >> e.type >> e.channel >> e.a >> e.b)
        evs.push_back(e);
    ASSERT_GT(evs.size(), 100u);

    // Setup: the lower-zone configuration on channel 1, a 48-semitone range on 2..15.
    ASSERT_GE(evs.size(), 4u);
    EXPECT_EQ(evs[0].type, "control_change");
    EXPECT_EQ(evs[0].channel, 1);
    EXPECT_EQ((std::vector<int>{evs[1].a, evs[1].b, evs[2].a, evs[2].b}), (std::vector<int>{100, 6, 6, 14}));
    std::set<int> ranged;
    for (size_t i = 0; i + 2 < evs.size(); ++i)
        if (evs[i].type == "control_change" && evs[i].a == 100 && evs[i].b == 0 && evs[i + 1].a == 6)
            if (evs[i + 1].b == 48)
                ranged.insert(evs[i].channel);
    EXPECT_EQ(ranged.size(), 14u);
    EXPECT_EQ(*ranged.begin(), 2);
    EXPECT_EQ(*ranged.rbegin(), 15);

    // One note per member channel, each starting with its own bend, all ended at the stop.
    std::map<int, int> bendOf, soundingOn;
    std::set<int> played;
    int glideFinal = -1;
    for (const auto& ev : evs)
    {
        if (ev.type == "pitchwheel")
        {
            bendOf[ev.channel] = ev.a;
            continue;
        }
        const bool isOn = ev.type == "note_on" && ev.b > 0;
        const bool isOff = ev.type == "note_off" || (ev.type == "note_on" && ev.b == 0);
        if (isOn)
        {
            EXPECT_GE(ev.channel, 2);
            EXPECT_LE(ev.channel, 15);
            EXPECT_EQ(soundingOn.count(ev.channel), 0u) << "two notes on channel " << ev.channel;
            soundingOn[ev.channel] = ev.a;
            played.insert(ev.a);
            ASSERT_EQ(bendAtStart.count(ev.a), 1u) << ev.a;
            EXPECT_EQ(bendOf.count(ev.channel) ? bendOf[ev.channel] : 8192, bendAtStart[ev.a])
                << "note " << ev.a << " on channel " << ev.channel;
        }
        else if (isOff)
        {
            EXPECT_EQ(soundingOn[ev.channel], ev.a);
            if (ev.a == 67)
                glideFinal = bendOf[ev.channel];
            soundingOn.erase(ev.channel);
        }
    }
    EXPECT_EQ(played.size(), bendAtStart.size());
    EXPECT_TRUE(soundingOn.empty());
    EXPECT_EQ(glideFinal, 8533);  // two semitones with range 48
}

}  // namespace
}  // namespace tq::test
