// What the roll's drop reads of a dragged file: the kind by extension and the preview's note
// shapes.

#include "files/DroppedNotes.h"
#include "files/MidiImport.h"
#include "files/MpeSketch.h"
#include "support/HostileInput.h"
#include "support/SpecialFiles.h"
#include "support/TestSupport.h"
#include "support/ScratchTempFile.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

namespace tq::test
{
namespace
{

TEST(DroppedNotes, KindByExtension)
{
    struct Case
    {
        const char* path;
        DroppedFileKind kind;
    };
    const Case cases[] = {
        { "/a/s.TQ", DroppedFileKind::sketch },        { "/a/c.tqnotes", DroppedFileKind::notesDocument },
        { "/a/m.Midi", DroppedFileKind::midi },        { "/a/m.mpe", DroppedFileKind::mpe },
        { "/a/p.bmp", DroppedFileKind::overlayImage }, { "/a/g.GIF", DroppedFileKind::overlayImage },
        { "/a/w.aif", DroppedFileKind::audio },        { "/a/v.svg", DroppedFileKind::svg },
        { "/a.mid/readme", DroppedFileKind::none },    { "/a/notes.txt", DroppedFileKind::none },
    };
    for (const auto& c : cases)
        EXPECT_EQ(droppedFileKind(c.path), c.kind) << c.path;
    EXPECT_TRUE(isPlayheadImagePath("/a/v.SVG"));
    EXPECT_FALSE(isPlayheadImagePath("/a/p.bmp"));
}

// The notes readers of a drop, a Merge and an Import, on a link to /dev/zero and on a named
// pipe named as MIDI and MPE files: no notes, at once (in a child first, where an endless read
// or a wait for a writer would end).
TEST(DroppedNotes, DevicesAndNamedPipesGiveNoNotesAtOnce)
{
    TempFolder folder;
    for (const auto& name : { juce::String("x.mid"), juce::String("x.mpe") })
        for (const auto& file : { makeLinkToZeroDevice(folder.get(), "zero-" + name), makeNamedPipe(folder.get(), "fifo-" + name) })
        {
            SCOPED_TRACE(file.getFileName());
            ASSERT_NE(file, juce::File());
            const auto none = [&file] {
                return readDroppedNoteShapes(file).empty() && importMpeSketch(file).empty() && !readMidiFileTempo(file);
            };
            EXPECT_EQ(runInChild(none, 20), "finished");
            EXPECT_TRUE(none());
        }
}

TEST(DroppedNotes, MidiPreviewPairsNotesWithoutCurves)
{
    tq::test::ScratchTempFile temp(".mid");
    juce::MidiMessageSequence seq;
    seq.addEvent(juce::MidiMessage::tempoMetaEvent(1000000), 0.0);  // 60 BPM
    seq.addEvent(juce::MidiMessage::noteOn(3, 50, static_cast<std::uint8_t>(90)), 0.0);
    seq.addEvent(juce::MidiMessage::pitchWheel(3, 12000), 100.0);
    seq.addEvent(juce::MidiMessage::noteOff(3, 50), 960.0);        // one beat at 60 BPM
    seq.addEvent(juce::MidiMessage::noteOn(4, 70, static_cast<std::uint8_t>(1)), 960.0);
    seq.addEvent(juce::MidiMessage::noteOff(4, 70), 961.0);        // shorter than 0.01 beat
    seq.addEvent(juce::MidiMessage::noteOn(5, 72, static_cast<std::uint8_t>(64)), 960.0);  // never ended
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote(960);
    midi.addTrack(seq);
    {
        juce::FileOutputStream out(temp.getFile());
        ASSERT_TRUE(out.openedOk() && midi.writeTo(out, 1));
    }
    const auto notes = readDroppedNoteShapes(temp.getFile());
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].nn, 50);
    EXPECT_NEAR(notes[0].len, 1.0, 1e-6);
    EXPECT_EQ(notes[0].vel, 90);
    EXPECT_TRUE(notes[0].PP.empty());
    EXPECT_EQ(notes[1].nn, 70);
    EXPECT_NEAR(notes[1].start, 1.0, 1e-6);
    EXPECT_EQ(notes[1].len, 0.25);

    EXPECT_TRUE(readDroppedNoteShapes(juce::File("/nonexistent/x.mid")).empty());
    EXPECT_TRUE(readDroppedNotes(juce::File("/nonexistent/x.mpe")).notes.empty());
}

}  // namespace
}  // namespace tq::test
