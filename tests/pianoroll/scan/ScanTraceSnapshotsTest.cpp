// The trace pins the active layer's published analysis and places points by its beats.

#include "pianoroll/scan/ScanTraceSnapshots.h"

#include "processor/scan/ScanTestFiles.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

struct Snapshots : ScanTraceSnapshots
{
    using ScanTraceSnapshots::ScanTraceSnapshots;
    std::vector<RollTracedNote> preview (const void*, const StrokePoints&, double) override { return {}; }
    NoteData toNoteData (const RollTracedNote&) const override { return {}; }
};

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
    list.layers.push_back ({ 1, a, wav.getFullPathName(), false });
    EXPECT_EQ (snapshots.currentSnapshot(), nullptr) << "no active layer";
    list.setActive (1);
    EXPECT_EQ (snapshots.currentSnapshot(), nullptr) << "no analysis yet";

    a->loadSource (wav.getFullPathName(), 120.0, 4.0);
    ASSERT_TRUE (test::waitIdle (*a));
    const auto shown = snapshots.currentSnapshot();
    const auto s = a->getAnalysisSnapshot();
    ASSERT_NE (s, nullptr);
    EXPECT_EQ (shown.get(), static_cast<const void*> (s.get()));
    const auto t = snapshots.timing (shown.get());
    EXPECT_EQ (t.startBeat, s->startBeat);
    EXPECT_EQ (t.endBeat, s->endBeat);
    EXPECT_EQ (t.frameCount, s->frames);
    EXPECT_EQ (snapshots.timing (nullptr).frameCount, 0);
    list.clear();
}

} // namespace
} // namespace tq
