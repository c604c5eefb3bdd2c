// MPE sketch documents: the canonical text, the round trip of every curve, and what the
// readers keep of damaged or out-of-range documents.

#include "files/MpeSketch.h"

#include "FileTestSupport.h"
#include "NoteFixtures.h"
#include "support/ScratchTempFile.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tq::test
{
namespace
{

// Two notes using every key of the format: handles, broken flags, ghosting, edited flags.
NoteList fixtureNotes()
{
    // The numbers must survive as text exactly, since expectSameNotes compares them with plain
    // equality. Velocities 90 and 30 differ from the 100 and 64 that a document without those keys
    // yields, so a reader that skips either key is noticed.
    auto a = makeNote(62, 1.5, 0.75);
    a.vel = 90;
    a.relVel = 30;
    a.PP = { pp(0, 0), pp(0.5, 1.25), pp(1, -0.5) };
    // The middle pitch point carries all four handle values, each different, so swapped or lost
    // handle keys show up as a mismatch.
    a.PP[1].hix = -0.1, a.PP[1].hiy = 0.2, a.PP[1].hox = 0.15, a.PP[1].hoy = -0.25, a.PP[1].broken = true;
    a.PressP = { cc(0, 0.25), cc(1, 0.75) };
    a.PressP[1].hix = 0.125, a.PressP[1].broken = true;
    a.SlideP = { cc(0.5, 1.0) };
    a.SlideP[0].broken = true;  // no handles: the flag is not written
    a.PanP = { cc(0, 0.5) };
    a.prEd = a.paEd = true;

    // This note starts before the other one but stands second in the list. The comparison goes by
    // index, so writing and reading must keep the list order and not sort by start.
    auto b = makeNote(40, 0.0, 2.0);
    b.ghosted = true;
    b.slEd = true;
    return { a, b };
}

// Compares two lists position by position without tolerance. An ASSERT here leaves only this
// helper, so the calling test carries on after a size mismatch.
void expectSameNotes(const NoteList& got, const NoteList& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i)
    {
        const auto& g = got[i];
        const auto& w = want[i];
        EXPECT_EQ(g.nn, w.nn);
        EXPECT_EQ(g.start, w.start);
        EXPECT_EQ(g.len, w.len);
        EXPECT_EQ(g.vel, w.vel);
        EXPECT_EQ(g.relVel, w.relVel);
        EXPECT_EQ(g.ghosted, w.ghosted);
        EXPECT_EQ(std::tie(g.prEd, g.slEd, g.paEd), std::tie(w.prEd, w.slEd, w.paEd));
        ASSERT_EQ(g.PP.size(), w.PP.size());
        for (std::size_t k = 0; k < g.PP.size(); ++k)
        {
            const auto& p = g.PP[k];
            const auto& q = w.PP[k];
            EXPECT_EQ(std::tie(p.t, p.p, p.hix, p.hiy, p.hox, p.hoy, p.broken),
                      std::tie(q.t, q.p, q.hix, q.hiy, q.hox, q.hoy, q.broken));
        }
        // The three expression lists share one point type, so one loop covers them. The size check
        // guards the indexing below it.
        for (int type = 0; type < 3; ++type)
        {
            const auto& gl = g.expressionList(type);
            const auto& wl = w.expressionList(type);
            ASSERT_EQ(gl.size(), wl.size()) << type;
            for (std::size_t k = 0; k < gl.size(); ++k)
            {
                EXPECT_EQ(std::tie(gl[k].t, gl[k].v, gl[k].hix, gl[k].hiy, gl[k].hox, gl[k].hoy),
                          std::tie(wl[k].t, wl[k].v, wl[k].hix, wl[k].hiy, wl[k].hox, wl[k].hoy));
                // A broken flag is expected back only where the wanted point has handles. The
                // slide point of the first fixture note is broken without handles and must
                // therefore read as false, while the pressure point with hix 0.125 must stay
                // broken.
                EXPECT_EQ(gl[k].broken, wl[k].broken && wl[k].hasHandles());
            }
        }
    }
}

TEST(MpeSketch, CanonicalTextMatchesTheGoldenFile)
{
    const auto golden = testDataFile("files/two_notes.mpe");
    ASSERT_TRUE(golden.existsAsFile()) << golden.getFullPathName();
    // Only the file's end is trimmed, so a trailing blank or line break produced by the writer
    // would still fail the comparison.
    const auto text = writeMpeSketchText(fixtureNotes(), { 8.0, true, 2.0 });
    EXPECT_EQ(text, golden.loadFileAsString().trimEnd());
    EXPECT_FALSE(text.containsChar('\n'));
}

TEST(MpeSketch, RoundTripKeepsEveryCurve)
{
    const auto notes = fixtureNotes();
    // The first pass stays in memory; the second goes through a file and importMpeSketch, which
    // also has to pick the sketch reader.
    expectSameNotes(readMpeSketchText(writeMpeSketchText(notes, {}), MpeReadDepth::full), notes);

    tq::test::ScratchTempFile temp(".MPE");  // the extension is compared ignoring case
    ASSERT_TRUE(temp.getFile().replaceWithText(writeMpeSketchText(notes, {})));
    expectSameNotes(importMpeSketch(temp.getFile()), notes);
}

TEST(MpeSketch, ShapesReaderTakesOnlyTheNoteShapes)
{
    const auto shapes = readMpeSketchText(writeMpeSketchText(fixtureNotes(), {}), MpeReadDepth::shapes);
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_EQ(shapes[0].vel, 90);
    EXPECT_EQ(shapes[0].PP.size(), 3u);
    // The fixture has release velocity 30 here; 64 shows that this depth leaves the field at its
    // default. The same holds for the ghosted and slEd flags of the second note, both true in the
    // fixture.
    EXPECT_EQ(shapes[0].relVel, 64);
    EXPECT_TRUE(shapes[0].PressP.empty());
    EXPECT_FALSE(shapes[1].ghosted);
    EXPECT_FALSE(shapes[1].slEd);
}

TEST(MpeSketch, ReadersClampAndSkipDamagedNotes)
{
    // One document and the first note expected from it. The defaults are the values expected when
    // a key is absent, and a negative pointT means that no pressure point is checked.
    struct Case
    {
        const char* name;
        const char* text;
        int count;
        int nn = 0, vel = 100, relVel = 64;
        double pointT = -1.0, pointV = -1.0;
    };
    // The table keeps only a pointer to this text, so the string has to outlive the loop over the
    // cases.
    const std::string deeplyNested = "{\"notes\": " + std::string (100000, '[') + "}";
    // Finite values outside their range are clamped: note number 300 becomes 127, velocity 0
    // becomes 1, and a point at t 3 with v 2 lands on 1 and 1. A missing or negative length, or a
    // number such as 1e999 that overflows to infinity, drops the whole note, even when it sits in
    // a single curve point. A missing note number is accepted as 0.
    const Case cases[] = {
        { "not JSON", "{\"notes\": [", 0 },
        { "root is an array", "[{\"notes\": []}]", 0 },
        { "notes is not an array", "{\"notes\": 3}", 0 },
        { "only numbers and strings", "{\"notes\": [1, \"x\"]}", 0 },
        { "no length", "{\"notes\": [{\"noteNumber\": 60, \"startBeat\": 0}]}", 0 },
        { "negative length", "{\"notes\": [{\"noteNumber\": 60, \"lengthBeats\": -1}]}", 0 },
        { "infinite start", "{\"notes\": [{\"startBeat\": 1e999, \"lengthBeats\": 1}]}", 0 },
        { "overlong integer", "{\"notes\": [{\"noteNumber\": 99999999999999999999, \"lengthBeats\": 1}]}", 0 },
        { "nested past the reader's stack", deeplyNested.c_str(), 0 },
        { "no note number", "{\"notes\": [{\"lengthBeats\": 1}]}", 1, 0 },
        { "high values", "{\"notes\": [{\"noteNumber\": 300, \"lengthBeats\": 1, \"velocity\": 500, \"releaseVelocity\": 900,"
                         " \"pressurePoints\": [{\"t\": 3, \"v\": 2}]}]}",
          1, 127, 127, 127, 1.0, 1.0 },
        { "low values", "{\"notes\": [{\"noteNumber\": -4, \"lengthBeats\": 1, \"velocity\": 0, \"releaseVelocity\": -3,"
                        " \"pressurePoints\": [{\"t\": -1, \"v\": -2}]}]}",
          1, 0, 1, 0, 0.0, 0.0 },
        { "infinite point", "{\"notes\": [{\"lengthBeats\": 1, \"slidePoints\": [{\"t\": 0, \"v\": -1e999}]}]}", 0 },
        { "infinite pitch point", "{\"notes\": [{\"lengthBeats\": 1, \"pitchPoints\": [{\"time\": 0, \"pitchOffset\": 1e999}]}]}", 0 },
    };
    for (const auto& c : cases)
    {
        const auto notes = readMpeSketchText(c.text, MpeReadDepth::full);
        ASSERT_EQ(static_cast<int>(notes.size()), c.count) << c.name;
        // Without a note there is no notes[0] to look at.
        if (c.count == 0)
            continue;
        EXPECT_EQ(notes[0].nn, c.nn) << c.name;
        EXPECT_EQ(notes[0].vel, c.vel) << c.name;
        EXPECT_EQ(notes[0].relVel, c.relVel) << c.name;
        if (c.pointT >= 0.0)
        {
            ASSERT_EQ(notes[0].PressP.size(), 1u) << c.name;
            EXPECT_EQ(notes[0].PressP[0].t, c.pointT) << c.name;
            EXPECT_EQ(notes[0].PressP[0].v, c.pointV) << c.name;
        }
    }
}

TEST(MpeSketch, OtherExtensionsAreReadAsMidi)
{
    tq::test::ScratchTempFile temp(".txt");
    juce::MidiMessageSequence seq;
    seq.addEvent(juce::MidiMessage::noteOn(1, 64, (std::uint8_t) 100), 0.0);
    // At 480 ticks per quarter note these 480 ticks are one beat, the length expected below.
    seq.addEvent(juce::MidiMessage::noteOff(1, 64), 480.0);
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote(480);
    midi.addTrack(seq);
    {
        // The stream lives in its own block so that it is flushed and closed before the import
        // opens the same file.
        juce::FileOutputStream out(temp.getFile());
        ASSERT_TRUE(out.openedOk());
        ASSERT_TRUE(midi.writeTo(out, 1));
    }
    const auto notes = importMpeSketch(temp.getFile());
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].nn, 64);
    EXPECT_NEAR(notes[0].len, 1.0, 1e-9);  // 120 BPM without a tempo event

    // Text that is no MIDI data and a path without a file both give an empty list.
    ASSERT_TRUE(temp.getFile().replaceWithText("{\"notes\": []}"));
    EXPECT_TRUE(importMpeSketch(temp.getFile()).empty());
    EXPECT_TRUE(importMpeSketch(juce::File("/nonexistent/a.mpe")).empty());
}

}  // namespace
}  // namespace tq::test
