// The arrangement's costs: a song-mode rebuild of 64 clips over 8 patterns of 500 curved notes
// each (target under 5 ms), and the unchanged check the editor's timer runs on every tick
// (target under 20 us). The rebuild is measured as a gesture in the view asks for it (the
// changed flag), with one clip moving, with one note of a pattern edited, and with every note
// new (the export's fresh flattening).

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

// A clip dragged by a beat and back: its 500 notes are new each time.
void BM_PlaylistRebuildMovedClip(benchmark::State& state)
{
    tq::TonquillAudioProcessor p;
    buildSong(p);
    p.resolvePendingPatternSwitch();
    auto& clip = p.patternList.tracks.front().clips[20];
    double shift = 1.0;
    for (auto _ : state)
    {
        clip.start += shift;
        shift = -shift;
        p.patternList.changed = true;
        p.resolvePendingPatternSwitch();
        benchmark::DoNotOptimize(p.playlistSequence.getRevision());
    }
}
BENCHMARK(BM_PlaylistRebuildMovedClip)->Unit(benchmark::kMillisecond);

// One note of one pattern edited: its copies in the 8 clips of that pattern are new.
void BM_PlaylistRebuildEditedNote(benchmark::State& state)
{
    tq::TonquillAudioProcessor p;
    buildSong(p);
    p.resolvePendingPatternSwitch();
    auto& sequence = *p.patternList.patterns[1]->sequence;
    const int id = sequence.getNotes()[250].id;
    int velocity = 90;
    for (auto _ : state)
    {
        velocity = velocity == 90 ? 91 : 90;
        sequence.setNoteVelocity(id, velocity);
        p.resolvePendingPatternSwitch();
        benchmark::DoNotOptimize(p.playlistSequence.getRevision());
    }
}
BENCHMARK(BM_PlaylistRebuildEditedNote)->Unit(benchmark::kMillisecond);

// Every note copied: flattening with fresh ids, as the export does.
void BM_PlaylistFlattenAllNew(benchmark::State& state)
{
    tq::TonquillAudioProcessor p;
    buildSong(p);
    tq::NoteSequence target;
    for (auto _ : state)
    {
        tq::PlaylistNoteIds ids;
        benchmark::DoNotOptimize(tq::flattenPlaylist(ids, p.patternList, target, false));
    }
}
BENCHMARK(BM_PlaylistFlattenAllNew)->Unit(benchmark::kMillisecond);

// The share of the rebuild that is publishing: the flattened notes handed to a sequence again.
void BM_PlaylistPublishOnly(benchmark::State& state)
{
    tq::TonquillAudioProcessor p;
    buildSong(p);
    p.resolvePendingPatternSwitch();
    const auto shared = p.playlistSequence.shareNotes();
    std::vector<const tq::NotePtr*> notes;
    for (size_t i = 0; i < shared->size(); ++i)
        notes.push_back(&shared->pointer(i));
    tq::NoteSequence target;
    for (auto _ : state)
    {
        target.setSharedNotesKeepingIds(notes);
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
