// Note and canonical-document formats at sketch scale: 20,000 notes with curves.
//
// Argument 0: every note has a bent pitch curve (4 points, one with handles) and shaped
// pressure, slide and pan curves (3, 2 and 2 points). Argument 1: the same, and every fourth
// note also carries a vibrato region with its rendered curve (17 points).

#include "model/CanonicalNotes.h"
#include "model/xml/NoteXml.h"

#include <benchmark/benchmark.h>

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

NoteList makeNotes(bool withVibrato)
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
        n.PP[1].t = 0.3;
        n.PP[1].p = 0.35 + (i % 3) * 0.1;
        n.PP[1].hix = -0.05;
        n.PP[1].hox = 0.05;
        n.PP[2].t = 0.7;
        n.PP[2].p = -0.2;
        n.PP[3].t = 1.0;
        n.PP[3].p = -0.2;
        n.PP[3].org = 1;
        n.PressP = {point(0.0, 0.8), point(0.4, 0.95, 0.1), point(1.0, 0.3)};
        n.SlideP = {point(0.0, 0.5), point(1.0, 0.62)};
        n.PanP = {point(0.0, 0.5), point(1.0, 0.5)};
        if (withVibrato && i % 4 == 0)
        {
            NoteLfo lfo;
            lfo.t0 = 0.3;
            lfo.t1 = 0.7;
            lfo.ai0 = 1;
            lfo.ai1 = 2;
            lfo.SP = {point(0.0, 1.0)};
            lfo.DP = {point(0.0, 0.5), point(1.0, 0.5)};
            for (int k = 0; k <= 16; ++k)
                lfo.GP.push_back(point(0.3 + 0.4 * k / 16.0, (k % 2) != 0 ? 0.25 : -0.25));
            n.LFO.push_back(lfo);
        }
        notes.push_back(std::move(n));
    }
    return notes;
}

const NoteList& notes(bool withVibrato)
{
    static const NoteList plain = makeNotes(false);
    static const NoteList vibrato = makeNotes(true);
    return withVibrato ? vibrato : plain;
}

// Builds the element tree, reads every note back and frees the tree.
void BM_NotesXmlWriteAndRead(benchmark::State& state)
{
    const NoteList& input = notes(state.range(0) != 0);
    for (auto _ : state)
    {
        auto element = writeNoteListXml(input);
        NoteList back = readNoteListXml(*element);
        benchmark::DoNotOptimize(back.data());
        element.reset();
    }
    state.SetItemsProcessed(state.iterations() * kNotes);
}
BENCHMARK(BM_NotesXmlWriteAndRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same through text, as a sketch file carries it.
void BM_NotesXmlTextWriteAndRead(benchmark::State& state)
{
    const NoteList& input = notes(state.range(0) != 0);
    for (auto _ : state)
    {
        const juce::String text = writeNoteListXml(input)->toString();
        const auto element = juce::parseXML(text);
        NoteList back = readNoteListXml(*element);
        benchmark::DoNotOptimize(back.data());
    }
    state.SetItemsProcessed(state.iterations() * kNotes);
}
BENCHMARK(BM_NotesXmlTextWriteAndRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_CanonicalDocumentAndDigest(benchmark::State& state)
{
    const NoteList& input = notes(state.range(0) != 0);
    NotesDocumentInfo info;
    info.appVersion = "0.9.10.0";
    info.pattern = "Pattern 1";
    info.bpm = 120.0;
    for (auto _ : state)
    {
        const juce::String doc = buildNotesDocument(input, info);
        const juce::String digest = sha256Hex(doc);
        benchmark::DoNotOptimize(digest.getCharPointer().getAddress());
    }
    state.SetItemsProcessed(state.iterations() * kNotes);
}
BENCHMARK(BM_CanonicalDocumentAndDigest)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
