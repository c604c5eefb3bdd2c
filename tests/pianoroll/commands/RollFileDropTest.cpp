// Files dragged onto the roll, driven with synthetic paths and points: the preview's beat
// and octave, snapping through the groove, the drop as one undo step, and the order in which
// a drop of several files is handled.

#include "pianoroll/core/RollFixture.h"

#include "files/MpeSketch.h"
#include "support/HostileImages.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace tq::test
{
namespace
{

class RollFileDrop : public RollTest
{
protected:
    void SetUp() override
    {
        RollTest::SetUp();
        // A random name gives each test its own folder, so tests running at the same time cannot
        // meet in it. TearDown deletes it with all its files.
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("drop-" + juce::Uuid().toString());
        ASSERT_TRUE (folder.createDirectory().wasOk());
        // With the view at beat 0 and snapping off, a pointer position maps straight to a beat.
        // Tests that need a snap or another view set it themselves.
        roll->viewStartBeat = 0.0f;
        roll->timeSnapping = false;
    }
    void TearDown() override
    {
        folder.deleteRecursively();
        RollTest::TearDown();
    }

    // A MIDI file of notes (key, start beat, length beats) at 120 BPM; `bend` adds a bend.
    juce::String midiFile (const juce::String& name, std::vector<std::tuple<int, double, double>> notes, bool bend = false)
    {
        // Times in this sequence are MIDI ticks, at 480 to a beat: a note at beat 2.0 starts at
        // tick 960. The factor must match the time format set on the file below.
        juce::MidiMessageSequence seq;
        // 500000 microseconds per quarter note is 120 BPM.
        seq.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0.0);
        for (const auto& [key, start, len] : notes)
        {
            seq.addEvent (juce::MidiMessage::noteOn (2, key, static_cast<std::uint8_t> (100)), start * 480);
            // The bend comes 60 ticks, an eighth of a beat, after the note-on, so it falls inside
            // notes longer than that. 12000 lies above the wheel's centre of 8192, so the pitch
            // goes up.
            if (bend)
                seq.addEvent (juce::MidiMessage::pitchWheel (2, 12000), start * 480 + 60);
            seq.addEvent (juce::MidiMessage::noteOff (2, key), (start + len) * 480);
        }
        juce::MidiFile midi;
        midi.setTicksPerQuarterNote (480);
        midi.addTrack (seq);
        const auto file = folder.getChildFile (name);
        juce::FileOutputStream out (file);
        // The stream closes when the function returns, so callers get the path of a finished file.
        EXPECT_TRUE (out.openedOk() && midi.writeTo (out, 1));
        return file.getFullPathName();
    }

    // The text is written as it is, whatever the extension says. This is how the tests make files
    // whose content does not fit their name.
    juce::String textFile (const juce::String& name, const juce::String& text)
    {
        const auto file = folder.getChildFile (name);
        EXPECT_TRUE (file.replaceWithText (text));
        return file.getFullPathName();
    }

    // The picture is 4 pixels wide, and later tests recognise it in the overlay by that width.
    juce::String pngFile (const juce::String& name)
    {
        juce::Image image (juce::Image::ARGB, 4, 3, true);
        const auto file = folder.getChildFile (name);
        juce::FileOutputStream out (file);
        juce::PNGImageFormat png;
        EXPECT_TRUE (out.openedOk() && png.writeImageToStream (image, out));
        return file.getFullPathName();
    }

    // Rounded to a whole pixel, as a pointer position is. The beat read back can be up to half a
    // pixel off, hence the tolerance of 0.02 in the beat checks.
    int xForBeat (double beat) const { return static_cast<int> (std::lround (roll->beatToX (beat))); }
    // Aims at the middle of the row, so that cutting off the fraction does not slip into the
    // neighbouring note.
    int yForNote (int note) const { return static_cast<int> (roll->noteNumberToY (note) + roll->getRowHeight() / 2.0f); }

    juce::File folder;
};

TEST_F (RollFileDrop, InterestFollowsTheExtensions)
{
    struct Case
    {
        const char* path;
        bool design, interested;
    };
    // Upper and lower case count alike, and only the file's own extension matters: `/a.mid/b` has
    // its dot in the folder name. An SVG is of interest only while the design panel is open.
    const Case cases[] = {
        { "/a/b.MID", false, true }, { "/a/b.midi", false, true }, { "/a/b.mpe", false, true },
        { "/a/b.tq", false, true },  { "/a/b.tqnotes", false, true }, { "/a/b.FLAC", false, true },
        { "/a/b.jpeg", false, true }, { "/a/b.txt", false, false }, { "/a.mid/b", false, false },
        { "/a/b.SVG", false, false }, { "/a/b.svg", true, true },
    };
    for (const auto& c : cases)
    {
        roll->designModalOpen = c.design;
        EXPECT_EQ (roll->isInterestedInFileDrag ({ c.path }), c.interested) << c.path;
    }
    roll->designModalOpen = false;
    // One usable file among the dragged ones is enough.
    EXPECT_TRUE (roll->isInterestedInFileDrag ({ "/a/b.txt", "/a/c.wav" }));
}

TEST_F (RollFileDrop, PreviewFollowsThePointerByBeatAndOctave)
{
    const auto path = midiFile ("a.mid", { { 40, 2.0, 1.0 }, { 47, 3.0, 0.5 } });
    // The picture comes first but holds no notes; the preview is read from the first file that has
    // some.
    roll->fileDragEnter ({ "/x/picture.png", path }, xForBeat (4.0), yForNote (62));
    const auto& c = roll->canvas;
    EXPECT_TRUE (c.fileDragHover);
    ASSERT_TRUE (c.fileDragIsNotes);
    ASSERT_EQ (c.fileDragNotes.size(), 2u);
    EXPECT_NEAR (c.fileDragNotes[0].start, 0.0, 1e-9) << "moved so the earliest starts at 0";
    EXPECT_NEAR (c.fileDragNotes[1].start, 1.0, 1e-9);
    EXPECT_NEAR (c.fileDragBeat, 4.0, 0.02);
    // The shift is whole octaves, from the lowest note's octave to the pointer's: 62 / 12 = 5 and
    // 40 / 12 = 3, so 2 * 12 = 24.
    EXPECT_EQ (c.fileDragPitch, 24) << "lowest note 40 (octave 3) over note 62 (octave 5)";

    roll->fileDragMove ({ path }, xForBeat (1.0), yForNote (41));
    EXPECT_NEAR (c.fileDragBeat, 1.0, 0.02);
    // 41 and 40 are in the same octave, so nothing is shifted, although the pointer is one note
    // higher.
    EXPECT_EQ (c.fileDragPitch, 0);
    roll->fileDragMove ({ path }, 2, yForNote (20));  // over the keyboard: never below beat 0
    EXPECT_EQ (c.fileDragBeat, 0.0);
    // 20 / 12 = 1, two octaves below the 3 of the lowest note.
    EXPECT_EQ (c.fileDragPitch, -24);

    // Leaving the roll must also clear the notes, or the next drag could show those of this file.
    roll->fileDragExit ({ path });
    EXPECT_FALSE (c.fileDragHover);
    EXPECT_FALSE (c.fileDragIsNotes);
    EXPECT_TRUE (c.fileDragNotes.empty());
}

TEST_F (RollFileDrop, SnapsThroughTheGroove)
{
    const auto path = midiFile ("a.mid", { { 60, 0.0, 1.0 } });
    roll->timeSnapping = true;
    roll->fileDragEnter ({ path }, xForBeat (2.93), yForNote (60));
    // The beat under the rounded pixel differs slightly from 2.93, but both snap to the same grid
    // line, so the tolerance can be tight.
    EXPECT_NEAR (roll->canvas.fileDragBeat, roll->snapBeatNonNegative (2.93, false), 1e-6);
    EXPECT_NEAR (roll->canvas.fileDragBeat, roll->snapBeatToGrid (2.93), 1e-6) << "no groove: the grid itself";

    GrooveSettings groove = roll->grooveSettings;
    groove.enabled = true;
    groove.swing = 0.6f;
    groove.amount = 1.0f;
    roll->applyGrooveSettings (groove);
    ASSERT_TRUE (roll->grooveSettings.isActive());
    {
        roll->fileDragMove ({ path }, xForBeat (2.93), yForNote (60));
        // The expected beat takes the groove's way round: the pointer's beat is straightened,
        // snapped to the straight grid and then grooved again. Snapping the grooved beat directly
        // could land on a different line. It starts from the rounded pixel, as the roll does.
        const double expected = GrooveSettings::toGrooved (
            roll->snapBeatToGrid (GrooveSettings::toStraight (roll->xToBeat (static_cast<float> (xForBeat (2.93))), roll->grooveSettings)),
            roll->grooveSettings);
        EXPECT_NEAR (roll->canvas.fileDragBeat, expected, 1e-6);
    }
}

TEST_F (RollFileDrop, NotesDropAsOneUndoStepAtThePreview)
{
    auto* seq = roll->getSequence();
    const auto path = midiFile ("a.mid", { { 40, 2.0, 1.0 }, { 120, 3.0, 0.5 } });
    roll->fileDragEnter ({ path }, xForBeat (4.0), yForNote (62));
    // Read before the drop, because dropping clears the preview.
    const double beat = roll->canvas.fileDragBeat;
    ASSERT_FALSE (seq->canUndo());
    roll->filesDropped ({ path }, xForBeat (4.0), yForNote (62));

    const auto notes = seq->getNotes();
    ASSERT_EQ (notes.size(), 2u);
    // The pointer's octave is 5 and that of note 40 is 3, so both notes move up by 24: 40 becomes
    // 64, while 120 would become 144 and is held at 127. The starts 2.0 and 3.0 keep their
    // distance of one beat.
    EXPECT_EQ (notes[0].nn, 64);
    EXPECT_EQ (notes[1].nn, 127) << "pushed above 127, kept at 127";
    EXPECT_NEAR (notes[0].start, beat, 1e-6);
    EXPECT_NEAR (notes[1].start, beat + 1.0, 1e-6);
    EXPECT_NE (notes[0].id, notes[1].id);
    EXPECT_FALSE (roll->canvas.fileDragHover);
    EXPECT_FALSE (roll->canvas.fileDragIsNotes);
    EXPECT_EQ (roll->canvas.fileDragPitch, 0);
    ASSERT_TRUE (seq->canUndo());
    // Both notes have to go with a single undo, leaving no step behind it.
    seq->undo();
    EXPECT_EQ (seq->getNumNotes(), 0);
    EXPECT_FALSE (seq->canUndo()) << "one undo step";
}

TEST_F (RollFileDrop, MpeDropWithoutPreviewAndTheExpressionTip)
{
    auto* seq = roll->getSequence();
    NoteData n;
    n.nn = 50, n.start = 1.0, n.len = 2.0;
    // A release velocity other than 64, so that the check below can tell a value read from the
    // file from the one a dropped note gets.
    n.relVel = 10;
    const auto mpe = textFile ("b.MPE", writeMpeSketchText ({ n }, {}));
    // No drag came first, so the drop has to read the file itself instead of using a preview.
    roll->filesDropped ({ mpe }, xForBeat (0.0), yForNote (50));
    auto notes = seq->getNotes();
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_EQ (notes[0].nn, 50);
    // The note began at beat 1.0 in the file and is moved so that the earliest note starts under
    // the pointer, here at beat 0.
    EXPECT_NEAR (notes[0].start, 0.0, 0.02);
    EXPECT_EQ (notes[0].relVel, 64) << "the drop reads the note shapes only";
    EXPECT_FALSE (roll->canvas.bannerVisible);

    const auto bent = midiFile ("c.mid", { { 60, 0.0, 1.0 } }, true);
    // The banner appears only for this file, whose note carries a pitch bend; the plain note
    // before it brought none.
    roll->filesDropped ({ bent }, xForBeat (8.0), yForNote (60));
    EXPECT_EQ (seq->getNumNotes(), 2);
    EXPECT_TRUE (roll->canvas.bannerTitle.startsWith ("1 notes imported, 1 with MPE expression")) << roll->canvas.bannerTitle;
    EXPECT_TRUE (roll->canvas.bannerText.startsWith ("Pitch bend read at +/-")) << roll->canvas.bannerText;
}

TEST_F (RollFileDrop, DamagedFilesChangeNothing)
{
    auto* seq = roll->getSequence();
    // Four ways to fail: a MIDI header followed by rubbish, JSON that breaks off, valid JSON whose
    // only note has a negative length, and a path with no file behind it.
    const juce::String damaged[] = { textFile ("bad.mid", "MThd garbage"), textFile ("bad.mpe", "{\"notes\": [{\"noteNumber\": 60"),
                                     textFile ("empty.mpe", "{\"notes\": [{\"lengthBeats\": -1}]}"),
                                     folder.getChildFile ("missing.mid").getFullPathName() };
    for (const auto& path : damaged)
    {
        roll->fileDragEnter ({ path }, 300, 300);
        EXPECT_FALSE (roll->canvas.fileDragIsNotes) << path;
        roll->filesDropped ({ path }, 300, 300);
        EXPECT_EQ (seq->getNumNotes(), 0) << path;
        // A failed import must not leave an empty undo step either.
        EXPECT_FALSE (seq->canUndo()) << path;
    }
}

// A damaged picture never reaches the system decoders: it does not load, and the drop goes on to
// the next file.
TEST_F (RollFileDrop, DamagedPicturesPassToTheNextFile)
{
    // The sound PNG has two uses: its bytes are the source of the damaged PNGs, and the file
    // itself is the one that must still load after a damaged one.
    const auto png = pngFile ("sound.png");
    juce::Image photo (juce::Image::RGB, 24, 16, true);
    juce::MemoryOutputStream jpegOut;
    ASSERT_TRUE (juce::JPEGImageFormat().writeImageToStream (photo, jpegOut));
    for (const auto& c : damagedPictures (bytesOf (juce::File (png)), bytesOf (jpegOut.getMemoryBlock())))
    {
        SCOPED_TRACE (c.name);
        // The good picture of the previous case is still in the overlay, so it is cleared first.
        // Otherwise the next check would fail although the damaged file had not loaded.
        roll->overlayVisible = false;
        roll->overlayPicture.image = {};
        const auto damaged = writeBytes (folder.getChildFile (juce::String ("damaged") + c.extension), c.bytes);
        roll->filesDropped ({ damaged.getFullPathName() }, 300, 300);
        EXPECT_FALSE (roll->overlayVisible);
        roll->filesDropped ({ damaged.getFullPathName(), png }, 300, 300);
        EXPECT_TRUE (roll->overlayVisible);
        // Width 4 means the sound PNG; the JPEG source is 24 pixels wide.
        EXPECT_EQ (roll->overlayPicture.image.getWidth(), 4);
    }
}

TEST_F (RollFileDrop, DropOrder)
{
    std::vector<juce::File> opened;
    roll->onOpenSketchFile = [&] (const juce::File& f) { opened.push_back (f); };
    auto* seq = roll->getSequence();
    const auto mid = midiFile ("a.mid", { { 60, 0.0, 1.0 } });
    const auto png = pngFile ("p.png");
    const auto brokenPng = textFile ("broken.png", "not a picture");
    // The sketch and the audio file are only paths and are never written: the sketch is handed on
    // to the handler without the roll opening it.
    const auto sketch = folder.getChildFile ("s.tq").getFullPathName();
    const auto wav = folder.getChildFile ("s.wav").getFullPathName();

    // A sketch anywhere in the list wins and ends the drop.
    roll->filesDropped ({ mid, png, sketch }, 300, 300);
    ASSERT_EQ (opened.size(), 1u);
    EXPECT_EQ (opened[0].getFullPathName(), sketch);
    EXPECT_FALSE (roll->overlayVisible);
    EXPECT_EQ (seq->getNumNotes(), 0);

    // A notes document with no handler: nothing happens.
    roll->filesDropped ({ "/x/clip.tqnotes", mid }, 300, 300);
    EXPECT_EQ (seq->getNumNotes(), 0);

    // An image that does not load passes to the next; a loaded image ends the drop.
    roll->viewStartBeat = 3.0f;
    // The MIDI file is first in the list and still adds no note, as pictures are tried before
    // notes whatever their order. The overlay is placed at the left edge of the view, beat 3, on
    // note 60 and at half opacity.
    roll->filesDropped ({ mid, brokenPng, png }, 300, 300);
    EXPECT_TRUE (roll->overlayVisible);
    EXPECT_EQ (roll->overlayPicture.image.getWidth(), 4);
    EXPECT_EQ (roll->overlayPicture.beat, 3.0);
    EXPECT_EQ (roll->overlayPicture.note, 60.0);
    EXPECT_EQ (roll->overlayPicture.opacity, 0.5f);
    EXPECT_EQ (seq->getNumNotes(), 0);

    // Audio goes to the scan set-up only while the roll has a scan-layer list.
    roll->filesDropped ({ wav, mid }, 300, 300);
    EXPECT_EQ (seq->getNumNotes(), 1) << "without a scan-layer list audio is passed over";
}

TEST_F (RollFileDrop, SvgNeedsTheDesignPanelsArea)
{
    std::vector<juce::File> playhead;
    roll->fileDrop.onPlayheadImageDropped = [&] (const juce::File& f) { playhead.push_back (f); };
    // Stands in for the design panel's layout: x = 50 is inside the playhead image area and x =
    // 500 outside.
    roll->fileDrop.isOverPlayheadImageArea = [] (juce::Point<int> p) { return p.x < 100; };
    const auto png = pngFile ("p.png");
    roll->designModalOpen = true;
    // Inside the area the SVG is taken and ends the drop, so the PNG after it is not loaded.
    roll->filesDropped ({ "/x/head.svg", png }, 50, 300);
    ASSERT_EQ (playhead.size(), 1u);
    EXPECT_EQ (playhead[0].getFileName(), "head.svg");
    EXPECT_FALSE (roll->overlayVisible);

    roll->filesDropped ({ "/x/head.svg" }, 500, 300);  // outside the area: ignored
    EXPECT_EQ (playhead.size(), 1u);
    // Outside the area the SVG is passed over and the drop goes on to the PNG, which becomes the
    // overlay.
    roll->filesDropped ({ "/x/head.svg", png }, 500, 300);
    EXPECT_TRUE (roll->overlayVisible);
    roll->designModalOpen = false;
}

} // namespace
} // namespace tq::test
