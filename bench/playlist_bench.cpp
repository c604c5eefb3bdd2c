// The arrangement's costs: a song-mode rebuild of 64 clips over 8 patterns of 500 curved notes
// each (target under 5 ms), and the unchanged check the editor's timer runs on every tick
// (target under 20 us).

#include "processor/core/TonquillAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{

tq::NoteList patternNotes(int seed)
{
    tq::NoteList notes;
    for (int i = 0; i < 500; ++i)
    {
        tq::NoteData n;
        n.nn = 40 + (i + seed) % 40;
        n.start = (i % 125) * 0.125;  // 16 beats
        n.len = 0.25;
        for (int k = 0; k <= 8; ++k)
            n.PP.push_back(tq::PitchPoint{ k / 8.0, 0.3 * std::sin(k + i), 0.0, 0.0, 0.0, 0.0 });
        notes.push_back(n);
    }
    return notes;
}

void buildSong(tq::TonquillAudioProcessor& p)
{
    auto& list = p.patternList;
    std::vector<int> ids;
    for (int i = 0; i < 8; ++i)
    {
        auto& pattern = list.addPattern("", 16.0);
        pattern.sequence->setNotes(patternNotes(i));
        ids.push_back(pattern.id);
    }
    auto& track = list.tracks.front();
    for (int c = 0; c < 64; ++c)
        list.placeClip(track, ids[static_cast<size_t>(c % 8)], c * 16.0, 16.0);
    p.songMode.store(true);
}

void BM_PlaylistRebuild64Clips(benchmark::State& state)
{
    tq::TonquillAudioProcessor p;
    buildSong(p);
    p.resolvePendingPatternSwitch();
    for (auto _ : state)
    {
        p.patternList.changed = true;
        p.resolvePendingPatternSwitch();
        benchmark::DoNotOptimize(p.playlistSequence.getRevision());
    }
    state.counters["notes"] = static_cast<double>(p.playlistSequence.getNumNotes());
}
BENCHMARK(BM_PlaylistRebuild64Clips)->Unit(benchmark::kMillisecond);

// The share of the rebuild that is publishing: the flattened notes handed to a sequence again.
void BM_PlaylistPublishOnly(benchmark::State& state)
{
    tq::TonquillAudioProcessor p;
    buildSong(p);
    p.resolvePendingPatternSwitch();
    const auto notes = p.playlistSequence.getNotes();
    tq::NoteSequence target;
    for (auto _ : state)
    {
        target.setNotesKeepingIds(notes);
        benchmark::DoNotOptimize(target.getRevision());
    }
}
BENCHMARK(BM_PlaylistPublishOnly)->Unit(benchmark::kMillisecond);

void BM_PlaylistUnchangedCheck(benchmark::State& state)
{
    tq::TonquillAudioProcessor p;
    buildSong(p);
    p.resolvePendingPatternSwitch();
    for (auto _ : state)
    {
        p.resolvePendingPatternSwitch();
        benchmark::DoNotOptimize(p.appliedPatternId);
    }
}
BENCHMARK(BM_PlaylistUnchangedCheck)->Unit(benchmark::kMicrosecond);

}  // namespace
