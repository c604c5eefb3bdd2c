// MIDI export: 20,000 one-beat notes whose pitch, pressure, slide and pan curves all change,
// built as an MPE-mode file and written to the temporary folder.

#include "files/MidiExportFile.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{

// Times a fixed, curve-heavy note list on its way to a finished file on disk. curvedNotes builds
// the list once, before the timed loop; each of the three iterations then writes it, reads the
// file size and deletes the file. The last size is reported beside the time.
constexpr int kNotes = 20000;

tq::NoteList curvedNotes()
{
    tq::NoteList notes;
    notes.reserve(kNotes);
    for (int i = 0; i < kNotes; ++i)
    {
        tq::NoteData n;
        n.nn = 36 + i % 48;
        // Quarter-beat spacing with one-beat notes keeps four notes overlapping: note 4 starts at
        // beat 1.0, just as note 0 ends.
        n.start = i * 0.25;
        n.len = 1.0;
        for (int k = 0; k <= 4; ++k)
        {
            const double t = k / 4.0;
            tq::PitchPoint p;
            p.t = t;
            p.p = 2.0 * std::sin(i + k);
            n.PP.push_back(p);
            for (auto* list : { &n.PressP, &n.SlideP, &n.PanP })
            {
                tq::CCPoint c;
                c.t = t;
                c.v = 0.5 + 0.5 * std::sin(i * 0.3 + k + static_cast<double>(list - &n.PressP));
                list->push_back(c);
            }
        }
        notes.push_back(std::move(n));
    }
    return notes;
}

void BM_BuildAndWriteMpeExport(benchmark::State& state)
{
    const auto notes = curvedNotes();
    const auto folder = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("tq_export_bench");
    folder.createDirectory();
    tq::MidiExportSettings settings;  // MPE with every expression curve
    std::int64_t bytes = 0;
    for (auto _ : state)
    {
        const auto file = folder.getChildFile("bench_export.mid");
        tq::writeMidiExportFile(settings, notes, {}, file);
        bytes = file.getSize();
        benchmark::DoNotOptimize(bytes);
        // Deleting here makes each iteration create the file anew; the deletion counts in the
        // measured time.
        file.deleteFile();
    }
    state.counters["file_bytes"] = static_cast<double>(bytes);
    folder.deleteRecursively();
}
BENCHMARK(BM_BuildAndWriteMpeExport)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
