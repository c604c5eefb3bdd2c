// The rhythm list: the built-in rhythms with the embedded MIDI file, MIDI files made by an
// independent writer (mido) read as rhythms, and scans that keep the selection by name.

#include "tools/generators/ChopRhythmList.h"

#include "tools/generators/ChopRhythmFile.h"
#include "tools/LibraryFakes.h"

#include <gtest/gtest.h>

namespace tq::test
{
namespace
{

// Reads, writes and lists rhythms through real files in a test folder, and compares the results as
// text so that a mismatch shows whole. ChopRhythmMidi tests use Python scripts through runScript,
// whose result is the trimmed output on exit code 0 and otherwise starts with "unavailable" or
// "failed: ", so it can't match expected output by accident. make expects its script to print
// nothing. hitsText turns a rhythm into one line for the tables, and the scan tests build folders
// with make and then check indexes and names.
juce::String runScript (const char* script, const juce::StringArray& args)
{
    const auto python = findPythonWith ("mido");
    const char* dataDir = std::getenv ("TQ_TEST_DATA");
    if (python.isEmpty() || dataDir == nullptr)
        return "unavailable";
    // The command goes in as an array, so a path with spaces stays one argument.
    juce::StringArray command { python, juce::File (dataDir).getChildFile ("tools").getChildFile (script).getFullPathName() };
    command.addArray (args);
    juce::ChildProcess p;
    if (! p.start (command))
        return "unavailable";
    // The output is read to its end before the wait; a script that filled the pipe while nobody
    // read it would block until the timeout. The exit code is only asked for after the wait.
    const auto out = p.readAllProcessOutput();
    p.waitForProcessToFinish (20000);
    return p.getExitCode() == 0 ? out.trim() : "failed: " + out;
}

// Times are rounded to four decimals, so smaller differences don't show. A rhythm without hits
// still gives its length, the colon and a space, as in "4: ".
juce::String hitsText (const ChopRhythm& r)
{
    juce::StringArray parts;
    for (const auto& h : r.hits)
        parts.add ("(" + juce::String (h.onset, 4) + " " + juce::String (h.end, 4) + ")");
    return juce::String (r.lengthBeats) + ": " + parts.joinIntoString (" ");
}

class ChopRhythmMidi : public LibraryFolders
{
protected:
    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running, so a missing tool is reported as a
        // skip and not as a failed comparison.
        if (findPythonWith ("mido").isEmpty() || std::getenv ("TQ_TEST_DATA") == nullptr)
            GTEST_SKIP() << "python3-mido (scripts/setup.sh installs it) and TQ_TEST_DATA are needed";
    }

    // A MIDI file written by mido: ticks per beat, then the script's event words.
    juce::File make (const juce::File& file, const juce::String& events, int ticks = 480)
    {
        // Lets a test name a file in a folder that isn't there yet, such as sub/deep.mid.
        file.getParentDirectory().createDirectory();
        juce::StringArray args { file.getFullPathName(), juce::String (ticks) };
        // The event words are split at spaces with no quote characters, so a word can't contain a
        // space.
        args.addTokens (events, " ", {});
        args.removeEmptyStrings();
        // An EXPECT, because the ASSERT macros can't be used in a function that returns a value. A
        // test goes on with the file even when the script failed.
        EXPECT_EQ (runScript ("make_rhythm.py", args), "") << events;
        return file;
    }
};

TEST (ChopRhythmBuiltIns, NineRhythmsInOrderWithTheEmbeddedOneLast)
{
    const auto rhythms = builtInChopRhythms();
    juce::StringArray names;
    for (const auto& r : rhythms)
        names.add (r.name);
    // Stops the test here on a wrong count, since rhythms[1], [6] and [8] are indexed below.
    ASSERT_EQ (names.size(), 9);
    EXPECT_EQ (names.joinIntoString (","), "Dotted 8th,Swing,Off-Beat,Tresillo,Clave,Trap,Waltz,Euclidean,Pocket");
    EXPECT_EQ (hitsText (rhythms[1].rhythm), "4: (0.0000 0.5800) (0.6670 0.9000) (1.0000 1.5800) (1.6670 1.9000) "
                                             "(2.0000 2.5800) (2.6670 2.9000) (3.0000 3.5800) (3.6670 3.9000)");
    EXPECT_EQ (rhythms[6].rhythm.lengthBeats, 3.0);

    // Onset and end in beats. They are the ticks of the next test divided by 480: 1590 / 480 =
    // 3.3125 and 1680 / 480 = 3.5.
    const double expected[][2] = { { 0, 0.25 },     { 0.625, 0.875 }, { 1, 1.25 },     { 1.625, 1.875 }, { 2, 2.25 },
                                   { 2.625, 2.875 }, { 3, 3.25 },     { 3.3125, 3.5 }, { 3.625, 3.875 } };
    const auto& pocket = rhythms[8].rhythm;
    EXPECT_EQ (pocket.lengthBeats, 4.0);
    ASSERT_EQ (pocket.hits.size(), 9u);
    for (size_t i = 0; i < 9; ++i)
    {
        EXPECT_NEAR (pocket.hits[i].onset, expected[i][0], 1e-9) << i;
        EXPECT_NEAR (pocket.hits[i].end, expected[i][1], 1e-9) << i;
    }

    ChopRhythmList list;
    EXPECT_EQ (list.getBuiltInCount(), 9);
    EXPECT_EQ (list.size(), 9);
    // Built-ins take indexes 0 to 8, so 8 is the last of them and user rhythms start at 9.
    EXPECT_FALSE (list.isUserRhythm (8));
}

TEST_F (ChopRhythmMidi, EmbeddedFileIsThe101ByteFileAnotherReaderSees)
{
    const auto& bytes = embeddedRhythmMidi();
    ASSERT_EQ (bytes.size(), 101u);
    const auto file = root.child ("pocket.mid");
    file.replaceWithData (bytes.data(), bytes.size());
    const auto lines = juce::StringArray::fromLines (runScript ("read_rhythm.py", { file.getFullPathName() }));
    juce::StringArray expected { "format 1", "ticks 480", "tracks 1" };
    const int ticks[][2] = { { 0, 120 }, { 300, 420 }, { 480, 600 }, { 780, 900 }, { 960, 1080 },
                             { 1260, 1380 }, { 1440, 1560 }, { 1590, 1680 }, { 1740, 1860 } };
    for (const auto& t : ticks)
    {
        // The notes don't overlap, so listing each note's on and off together also gives the
        // events in tick order.
        expected.add ("on " + juce::String (t[0]) + " 1 36 100");
        expected.add ("off " + juce::String (t[1]) + " 1 36 0");
    }
    EXPECT_EQ (lines.joinIntoString ("|"), expected.joinIntoString ("|"));
    // every event carries its own status byte: 0x90 nine times and 0x80 nine times
    EXPECT_EQ (std::count (bytes.begin(), bytes.end(), 0x90), 9);
    // Both counts run over all bytes, not just status bytes. Delta times can have the high bit set
    // too (a gap of 180 ticks is 0x81 0x34), so a changed rhythm could alter a count without a
    // change in its events.
    EXPECT_EQ (std::count (bytes.begin(), bytes.end(), 0x80), 9);
}

TEST_F (ChopRhythmMidi, MidiFilesBecomeRhythms)
{
    // The event words are kind:tick:key, with velocity and channel after the key of a note-on
    // where they matter. A tempo word carries microseconds per beat: 666667 is 90 BPM. The word
    // "track" starts another track.
    struct Case
    {
        const char* what;
        const char* events;
        const char* expected;
    };
    // Ticks are 480 to the beat. In the tempo change case a beat lasts 0.5 s up to tick 960, which
    // is at 1 s, and 1 s after it, so the second note runs from 1 s to 2 s. Divided by the first
    // tempo's 0.5 s that is beat 2 to beat 4. The length is rounded up to whole bars of four
    // beats: an end at tick 2160 is beat 4.5 and gives 8, an end at exactly 4 stays at 4.
    const Case cases[] = {
        { "90 BPM", "tempo:0:666667 on:0:60 off:480:60 on:480:62 off:960:62", "4: (0.0000 1.0000) (1.0000 2.0000)" },
        { "tempo change read through the map, converted with the first tempo",
          "tempo:0:500000 tempo:960:1000000 on:0:60 off:480:60 on:960:60 off:1440:60", "4: (0.0000 1.0000) (2.0000 4.0000)" },
        { "overlapping notes on two keys", "on:0:60 on:240:64 off:480:60 off:720:64", "4: (0.0000 1.0000) (0.5000 1.5000)" },
        // the framework's reader ends a note where the same key starts again on its channel
        { "a second note-on of a key on its channel", "on:0:60 on:240:60 off:480:60", "4: (0.0000 0.5000) (0.5000 1.0000)" },
        { "a second note-on of a key on another channel replaces the open onset", "on:0:60:100:1 on:240:60:100:2 off:480:60:1",
          "4: (0.5000 1.0000)" },
        { "note-on with velocity 0 ends a note; channels are ignored", "on:0:60:100:1 on:480:60:0:2 on:480:61 off:960:61:5",
          "4: (0.0000 1.0000) (1.0000 2.0000)" },
        { "ends at 4.5 beats: two bars", "on:1920:60 off:2160:60", "8: (4.0000 4.5000)" },
        { "ends at 4 beats: one bar", "on:0:60 off:1920:60", "4: (0.0000 4.0000)" },
        { "sorted by onset across tracks", "on:960:60 off:1200:60 track on:0:61 off:240:61", "4: (0.0000 0.5000) (2.0000 2.5000)" },
        { "a later track's tempo wins", "on:0:60 off:480:60 track tempo:0:1000000", "4: (0.0000 1.0000)" },
        { "no note pairs", "on:0:60 off:480:61 on:960:62", "4: " },
    };
    int n = 0;
    for (const auto& c : cases)
    {
        const auto file = make (root.child ("case" + juce::String (n++) + ".mid"), c.events);
        EXPECT_EQ (hitsText (readRhythmFile (file)), c.expected) << c.what;
    }
    // not a MIDI file, or no file: no hits
    root.child ("junk.mid").replaceWithText ("MThd but not really");
    // The text begins with the real MIDI header mark, so a look at the first four bytes alone
    // would not turn it away.
    EXPECT_TRUE (readRhythmFile (root.child ("junk.mid")).hits.empty());
    EXPECT_TRUE (readRhythmFile (root.child ("none.mid")).hits.empty());
}

TEST_F (ChopRhythmMidi, ScanListsMidAndMidiFilesWithHitsSortedIgnoringCase)
{
    const auto folder = root.child ("config").getChildFile ("Tonquill").getChildFile ("Rhythms");
    ChopRhythmList list;
    // The scan takes the selected index and returns the index to select afterwards. Without a
    // folder argument it uses the Rhythms folder under the test's config folder.
    EXPECT_EQ (list.scanUserRhythms (3), 3);  // the folder is made, nothing added
    EXPECT_TRUE (folder.isDirectory());
    EXPECT_EQ (list.size(), 9);

    const char* pair = "on:0:60 off:480:60";
    make (folder.getChildFile ("b.mid"), pair);
    make (folder.getChildFile ("A.midi"), pair);
    make (folder.getChildFile ("a.b.mid"), pair);
    // A note-on that is never ended makes no hit, and a file without hits is not listed.
    make (folder.getChildFile ("empty.mid"), "on:0:60");
    folder.getChildFile ("junk.mid").replaceWithText ("nope");
    folder.getChildFile ("notes.txt").replaceWithText ("x");
    // Files in subfolders are left out of the list.
    make (folder.getChildFile ("sub").getChildFile ("deep.mid"), pair);
    EXPECT_EQ (list.scanUserRhythms (folder, 0), 0);
    juce::StringArray user;
    for (int i = list.getBuiltInCount(); i < list.size(); ++i)
        user.add (list.getName (i));
    EXPECT_EQ (user.joinIntoString (","), "a.b,A,b");  // by full path: "a.b.mid" before "A.midi"
    EXPECT_TRUE (list.isUserRhythm (9));
    EXPECT_EQ (list.findRhythmByName ("a.b"), 9);
    // The lookup is case-sensitive, although the sorting is not: "b" is in the list, "B" isn't
    // found.
    EXPECT_EQ (list.findRhythmByName ("B"), -1);
    // Nine built-ins and three files fill indexes 0 to 11, so 12 is one past the end and gives an
    // empty name.
    EXPECT_EQ (list.getName (12), "");
}

TEST_F (ChopRhythmMidi, RescansKeepTheSelectedRhythmByName)
{
    const auto folder = root.child ("rhythms");
    const char* pair = "on:0:60 off:480:60";
    make (folder.getChildFile ("Basic.mid"), pair);
    make (folder.getChildFile ("Groove.mid"), pair);
    ChopRhythmList list;
    list.scanUserRhythms (folder, 0);
    ASSERT_EQ (list.findRhythmByName ("Groove"), 10);

    make (folder.getChildFile ("Alpha.mid"), pair);
    // The index passed in refers to the list before the scan: 10 was Groove. Alpha now takes 9 and
    // Basic 10, so the same name is found again at 11.
    EXPECT_EQ (list.scanUserRhythms (folder, 10), 11);
    EXPECT_EQ (list.getName (11), "Groove");
    EXPECT_EQ (list.scanUserRhythms (folder, 1), 1);  // a built-in stays where it is

    folder.getChildFile ("Groove.mid").deleteFile();
    // The selected name is gone, so the selection falls back to the first built-in. Alpha and
    // Basic remain, which makes 9 + 2 = 11 entries.
    EXPECT_EQ (list.scanUserRhythms (folder, 11), 0);
    EXPECT_EQ (list.size(), 11);
    EXPECT_EQ (list.scanUserRhythms (folder, 50), 0);  // past the end: no name to keep
    EXPECT_EQ (list.scanUserRhythms (folder, -1), 0);
}

TEST_F (ChopRhythmMidi, WrittenRhythmFilesReadBackMergedClippedAndInBars)
{
    const auto file = root.child ("Rhythms").getChildFile ("Mine.mid");
    // The first two onsets are 0.00005 beat apart and become one hit, which keeps the later end,
    // 1.5, and is then cut at 1.2 where the next hit starts. The last end, 4.5, lies past one bar,
    // so the rhythm reads back 8 beats long.
    ASSERT_TRUE (writeChopRhythmFile (file, { { 0.0, 1.0 }, { 0.00005, 1.5 }, { 1.2, 2.0 }, { 3.5, 4.5 } }));
    EXPECT_EQ (hitsText (readRhythmFile (file)), "8: (0.0000 1.2000) (1.2000 2.0000) (3.5000 4.5000)");
    ChopRhythmList list;
    list.scanUserRhythms (file.getParentDirectory(), 0);
    EXPECT_EQ (list.findRhythmByName ("Mine"), 9);
}

} // namespace
} // namespace tq::test
