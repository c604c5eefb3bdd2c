// The extract tool end to end on a 20,000-note sketch file: load, container check, parse,
// probe or collect and validate, build the notes document, write it, print the JSON result.
// Each case runs with the tool's compact parser ("/compact") and, for comparison, with the
// framework's parser that the tool used before ("/framework"); the goal for the compact
// figures is at most a third of the framework's.
// Every note has a bent pitch curve (4 points, one with handles) and shaped pressure, slide
// and pan curves (3, 2 and 2 points): 220,000 curve points, within the tool's budget.

#include "extract/ExtractCommand.h"
#include "model/CanonicalNotes.h"
#include "model/xml/NoteXml.h"
#include "model/SketchContainer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace
{

using namespace tq;

constexpr int kNotes = 20000;

CCPoint point(double t, double v, double handle = 0.0)
{
    CCPoint p;
    p.t = t;
    p.v = v;
    p.hix = -handle;
    p.hox = handle;
    return p;
}

NoteList makeNotes()
{
    NoteList notes;
    notes.reserve(kNotes);
    for (int i = 0; i < kNotes; ++i)
    {
        NoteData n;
        n.nn = 36 + (i * 7) % 48;
        n.start = i * 0.25;
        n.len = 0.2 + (i % 5) * 0.1;
        n.vel = 40 + (i * 13) % 87;
        n.PP.resize(4);
        n.PP[0].t = 0.0;
        n.PP[1].t = 0.3;
        n.PP[1].p = 0.5 + (i % 3) * 0.25;
        n.PP[1].hix = -0.05;
        n.PP[1].hox = 0.05;
        n.PP[2].t = 0.7;
        n.PP[2].p = -0.25;
        n.PP[3].t = 1.0;
        n.PP[3].p = -0.25;
        n.PressP = {point(0.0, 0.9), point(0.5, 0.6, 0.1), point(1.0, 0.3)};
        n.SlideP = {point(0.0, 0.5), point(1.0, 0.5 + (i % 4) * 0.1)};
        n.PanP = {point(0.0, 0.5), point(1.0, 0.5)};
        notes.push_back(std::move(n));
    }
    return notes;
}

class SketchFile
{
public:
    SketchFile()
    {
        juce::XmlElement root("Tonquill");
        root.setAttribute("version", "0.9.10.0");
        root.setAttribute("schema", "tonquill-sketch/1");
        root.setAttribute("sketchId", juce::Uuid().toDashedString());
        root.setAttribute("boundPattern", 1);
        root.setAttribute("tempoBpm", 128.0);
        root.addChildElement(writeNoteListXml(makeNotes()).release());
        auto* pattern = root.createNewChildElement("Arrangement")->createNewChildElement("Pattern");
        pattern->setAttribute("id", 1);
        pattern->setAttribute("name", "Pattern 1");
        pattern->setAttribute("adopt", 1);

        const juce::MemoryBlock bytes = writeSketchContainer(root);
        file.replaceWithData(bytes.getData(), bytes.getSize());
        sha = sha256Hex(bytes.getData(), bytes.getSize());
        size = bytes.getSize();
    }
    ~SketchFile() { folder.deleteRecursively(); }

    juce::File folder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                            .getNonexistentChildFile("tq_extract_bench", "", false);
    juce::File file = (folder.createDirectory(), folder.getChildFile("bench.tq"));
    juce::String sha;
    std::size_t size = 0;
};

SketchFile& sketch()
{
    static SketchFile instance;
    return instance;
}

void run(benchmark::State& state, const juce::StringArray& args, extract::SketchParser parser)
{
    for (auto _ : state)
    {
        const auto outcome = extract::runExtractCommand(args, parser);
        if (outcome.exitCode != 0)
        {
            state.SkipWithError(outcome.json.toRawUTF8());
            break;
        }
        benchmark::DoNotOptimize(outcome.json.length());
    }
    state.counters["sketch_bytes"] = static_cast<double>(sketch().size);
}

// Five runs of each case, reported as mean, median, spread and the fastest run (the figure
// least disturbed by other work on a shared machine).
void fiveRuns(benchmark::internal::Benchmark* b)
{
    b->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->ComputeStatistics(
        "min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
}

void BM_ExtractProbe(benchmark::State& state, extract::SketchParser parser)
{
    run(state, {"probe", sketch().file.getFullPathName()}, parser);
}
BENCHMARK_CAPTURE(BM_ExtractProbe, compact, extract::SketchParser::compact)->Apply(fiveRuns);
BENCHMARK_CAPTURE(BM_ExtractProbe, framework, extract::SketchParser::framework)->Apply(fiveRuns);

void BM_ExtractToFile(benchmark::State& state, extract::SketchParser parser)
{
    const juce::String out = sketch().folder.getChildFile("out.tqnotes").getFullPathName();
    run(state,
        {"extract", sketch().file.getFullPathName(), "--source-sha256", sketch().sha, "--out", out, "--overwrite"},
        parser);
}
BENCHMARK_CAPTURE(BM_ExtractToFile, compact, extract::SketchParser::compact)->Apply(fiveRuns);
BENCHMARK_CAPTURE(BM_ExtractToFile, framework, extract::SketchParser::framework)->Apply(fiveRuns);

// Second and later runs find the clip in the cache and compare it instead of writing.
void BM_ExtractToCache(benchmark::State& state, extract::SketchParser parser)
{
    run(state,
        {"extract", sketch().file.getFullPathName(), "--source-sha256", sketch().sha, "--cache-dir",
         sketch().folder.getChildFile("store").getFullPathName()},
        parser);
}
BENCHMARK_CAPTURE(BM_ExtractToCache, compact, extract::SketchParser::compact)->Apply(fiveRuns);
BENCHMARK_CAPTURE(BM_ExtractToCache, framework, extract::SketchParser::framework)->Apply(fiveRuns);

}  // namespace
