// Free Transform: one node-drag step warping 2,000 selected curved notes (refit, a 4 x 4 mesh
// with curved nodes) in a 20,000-note sketch, published once; the same with the whole mesh
// moved; and the overlay of a 6 x 6 mesh.

#include "BenchGui.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/tools/RollWarpTools.h"

#include <benchmark/benchmark.h>

namespace
{

struct FreeTransformBenchEnvironment : tq::bench::GuiBenchEnvironment
{
    FreeTransformBenchEnvironment() : GuiBenchEnvironment("tq-roll-free-transform-bench") {}
};

// Slices at even spacing and every interior node curved with its default handles bent a little.
void shapeMesh(tq::WarpMesh& mesh, int cells)
{
    for (int i = 1; i < cells; ++i)
    {
        mesh.addSlice(true, i / static_cast<double>(cells));
        mesh.addSlice(false, i / static_cast<double>(cells));
    }
    for (int r = 0; r < mesh.rows(); ++r)
        for (int c = 0; c < mesh.columns(); ++c)
        {
            auto& h = mesh.getNodeHandles(c, r);
            h.curved = true;
            const double w = (mesh.beatEnd - mesh.beatStart) / (3.0 * cells);
            const double p = (mesh.pitchHigh - mesh.pitchLow) / (3.0 * cells);
            h.right = { w, p * 0.2 };
            h.left = { -w, -p * 0.2 };
            h.up = { w * 0.1, p };
            h.down = { -w * 0.1, -p };
        }
}

// A 20,000-note sketch with every tenth note selected and Free Transform started on them,
// in refit mode over a 4 x 4 mesh of curved nodes.
struct TransformedSketch
{
    TransformedSketch() : roll(seq), tools(*tq::warpToolsOf(roll)), mesh(tools.getMesh())
    {
        seq.setNotesKeepingIds(tq::bench::makeShortCurveNotes());
        roll.setSize(1400, 800);
        roll.refreshNoteCache();
        for (size_t i = 0; i < 2000; ++i)
            roll.selectedNoteIds.insert(roll.noteCache[i * 10].id);
        tools.startFreeTransform();
        mesh.curveMode = 1;
        shapeMesh(mesh, 3);
    }
    ~TransformedSketch() { tools.cancelFreeTransform(); }

    tq::NoteSequence seq;
    tq::PianoRollEditor roll;
    tq::RollWarpTools& tools;
    tq::WarpMesh& mesh;
};

void BM_FreeTransformNodeDrag2000Of20000(benchmark::State& state)
{
    FreeTransformBenchEnvironment env;
    TransformedSketch sketch;
    const auto start = sketch.mesh.node(1, 1);
    double step = 0.0;
    for (auto _ : state)
    {
        step = step > 1.0 ? 0.0 : step + 0.1;
        sketch.mesh.node(1, 1) = start + tq::MeshPoint { step * 20.0, step };
        sketch.tools.applyWarpToNotes();
    }
}
BENCHMARK(BM_FreeTransformNodeDrag2000Of20000)->Unit(benchmark::kMillisecond);

// The same sketch with the whole mesh dragged: every node moves, so every note warps again.
void BM_FreeTransformMoveAll2000Of20000(benchmark::State& state)
{
    FreeTransformBenchEnvironment env;
    TransformedSketch sketch;
    const auto start = sketch.mesh.nodes;
    double step = 0.0;
    for (auto _ : state)
    {
        step = step > 1.0 ? 0.0 : step + 0.1;
        for (size_t i = 0; i < start.size(); ++i)
            sketch.mesh.nodes[i] = start[i] + tq::MeshPoint { step * 20.0, step };
        sketch.tools.applyWarpToNotes();
    }
}
BENCHMARK(BM_FreeTransformMoveAll2000Of20000)->Unit(benchmark::kMillisecond);

// The warp alone, for the same notes and mesh: what the drag step spends before publishing.
void BM_WarpNotesOnly2000(benchmark::State& state)
{
    FreeTransformBenchEnvironment env;
    TransformedSketch sketch;
    sketch.mesh.node(1, 1) = sketch.mesh.node(1, 1) + tq::MeshPoint { 10.0, 0.5 };
    std::map<int, int> indexMap;
    for (auto _ : state)
        for (const auto& [id, saved] : sketch.mesh.savedNotes)
            benchmark::DoNotOptimize(sketch.mesh.warpNote(saved, indexMap));
}
BENCHMARK(BM_WarpNotesOnly2000)->Unit(benchmark::kMillisecond);

void BM_DrawFreeTransform6x6(benchmark::State& state)
{
    FreeTransformBenchEnvironment env;
    tq::NoteSequence seq;
    tq::PianoRollEditor roll(seq);
    roll.setSize(1400, 800);
    tq::NoteData n;
    n.nn = 60;
    n.start = 1.0;
    n.len = 6.0;
    const int id = seq.addNoteCopy(n);
    roll.refreshNoteCache();
    roll.centreViewOn(4.0, 62.0);
    roll.selectedNoteIds = { id };
    auto& tools = *tq::warpToolsOf(roll);
    tools.startFreeTransform();
    auto& mesh = tools.getMesh();
    mesh.pitchHigh = mesh.pitchLow + 8.0;
    mesh.layOutUndeformed();
    shapeMesh(mesh, 5);
    mesh.selectedNodeCol = mesh.selectedNodeRow = 2;
    juce::Image image(juce::Image::ARGB, roll.getWidth(), roll.getHeight(), true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        juce::Graphics g(image);
        tools.drawFreeTransform(g);
    }
    tools.cancelFreeTransform();
}
BENCHMARK(BM_DrawFreeTransform6x6)->Unit(benchmark::kMillisecond);

} // namespace
