// The trace pins the active layer's published analysis, places points by its beats and
// proposes the classic extractor's notes along the traced line.

#include "pianoroll/scan/ScanTraceSnapshots.h"

#include "processor/scan/ScanTestFiles.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

using Snapshots = ScanTraceSnapshots;

// The null list and the layer states are walked in the order a user meets them: no list, a layer
// that is not active, an active layer without analysis, and finally a finished one. Only the last
// yields a snapshot, and each earlier state must give null.
TEST (ScanTraceSnapshots, TheActiveLayersAnalysisIsTheSnapshot)
{
    ScanLayerList* none = nullptr;
    EXPECT_EQ (Snapshots (none).currentSnapshot(), nullptr);

    test::TempFolder dir ("tq-trace-");
    const auto wav = test::sineWav (dir, "t.wav", 440.0, 1.0);
    ScanLayerList list (juce::File {});
    ScanLayerList* bound = &list;
    const Snapshots snapshots (bound);
    auto a = std::make_shared<SpectralAnalyzer>();
    // The first field, 1, is the id that setActive is given below. Adding a layer does not make it
    // active.
    list.layers.push_back ({ 1, a, wav.getFullPathName(), false });
    EXPECT_EQ (snapshots.currentSnapshot(), nullptr) << "no active layer";
    list.setActive (1);
    EXPECT_EQ (snapshots.currentSnapshot(), nullptr) << "no analysis yet";

    a->loadSource (wav.getFullPathName(), 120.0, 4.0);
    // The analysis is not ready when loadSource returns, so the test has to wait for the analyzer
    // to go idle before it reads a snapshot.
    ASSERT_TRUE (test::waitIdle (*a));
    const auto shown = snapshots.currentSnapshot();
    const auto s = a->getAnalysisSnapshot();
    ASSERT_NE (s, nullptr);
    // Comparing addresses proves that the trace hands on the very object the analyzer published,
    // not a copy with equal contents.
    EXPECT_EQ (shown.get(), static_cast<const void*> (s.get()));
    const auto t = snapshots.timing (shown.get());
    EXPECT_EQ (t.startBeat, s->startBeat);
    EXPECT_EQ (t.endBeat, s->endBeat);
    EXPECT_EQ (t.frameCount, s->frames);
    EXPECT_EQ (snapshots.timing (nullptr).frameCount, 0);
    list.clear();
}

TEST (ScanTraceSnapshots, ProposesTheNotesAlongTheTracedLine)
{
    test::TempFolder dir ("tq-trace-");
    const auto wav = test::sineWav (dir, "t.wav", 440.0, 1.0);
    ScanLayerList list (juce::File {});
    ScanLayerList* bound = &list;
    Snapshots snapshots (bound);
    auto a = std::make_shared<SpectralAnalyzer>();
    list.layers.push_back ({ 1, a, wav.getFullPathName(), false });
    list.setActive (1);
    a->loadSource (wav.getFullPathName(), 120.0, 4.0);
    ASSERT_TRUE (test::waitIdle (*a));
    // One snapshot is held and passed to both timing and preview, so the frame numbers and beats
    // below belong to the same analysis.
    const auto shown = snapshots.currentSnapshot();
    const auto t = snapshots.timing (shown.get());
    // The path is placed by fractions of the frame count. With 21 frames it still spans 12.6 of
    // them, so a very short analysis cannot pass unnoticed.
    ASSERT_GT (t.frameCount, 20);
    // A line a little off the tone, over the middle of the layer.
    const StrokePoints path { { t.frameCount * 0.2, 69.4 }, { t.frameCount * 0.8, 68.8 } };
    const auto notes = snapshots.preview (shown.get(), path, 1.5);
    ASSERT_EQ (notes.size(), 1u);
    // 440 Hz is note 69. The line runs from 69.4 to 68.8 and averages 69.1, so this tolerance
    // shows that the pitch comes from the sound and not from the line.
    EXPECT_NEAR (notes[0].pitch, 69.0, 1e-9);
    const double beatsPerFrame = (t.endBeat - t.startBeat) / t.frameCount;
    // The note starts at the centre of the first whole frame at or after the line's start. With 21
    // frames the line starts at 4.2, which rounds up to 5, and the note starts 5.5 frames in.
    EXPECT_NEAR (notes[0].start, t.startBeat + (std::ceil (t.frameCount * 0.2) + 0.5) * beatsPerFrame, 1e-9);
    ASSERT_FALSE (notes[0].points.empty());
    // The second value of a point is an offset from the note's own pitch, so a steady tone stays
    // near zero.
    EXPECT_NEAR (notes[0].points[0].second, 0.0, 0.1);
    const auto note = snapshots.toNoteData (notes[0]);
    EXPECT_EQ (note.nn, 69);
    EXPECT_EQ (note.start, notes[0].start);
    EXPECT_FALSE (note.customCol);
    EXPECT_EQ (note.PressP.size(), 2u);
    // nothing without a snapshot; a faint merged note is amber
    EXPECT_TRUE (snapshots.preview (nullptr, path, 1.5).empty());
    auto faint = notes[0];
    faint.confidence = 0.05;
    faint.pitch = 69.3;
    const auto amber = snapshots.toNoteData (faint);
    EXPECT_TRUE (amber.customCol);
    EXPECT_EQ (amber.colA, 0x80f59e0bu);
    // The whole number 69 is the note, and the 0.3 left over from 69.3 has to move into the bend
    // points. An offset of 0.02 becomes 0.32, which keeps the sounding pitch.
    EXPECT_NEAR (amber.PP[0].p, notes[0].points[0].second + 0.3, 1e-9);
    list.clear();
}

} // namespace
} // namespace tq
