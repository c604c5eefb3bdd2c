// Costs of the piano roll's note cache, its per-paint fold check, its channel overlay, its
// note strikes and the paint of its Preferences modal.

#include "BenchGui.h"
#include "app/AppSettings.h"
#include "app/ExactShape.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "processor/core/TonquillAudioProcessor.h"
#include "processor/link/InstanceLinkRegistry.h"
#include "pianoroll/link/RollLinkPanel.h"
#include "platform/AppFolders.h"
#include "pianoroll/stamps/RollChordFeature.h"
#include "pianoroll/stamps/RollPatternFeature.h"
#include "pianoroll/design/RollColourPicker.h"
#include "processor/recording/ScanLayers.h"
#include "processor/scan/SpectralAnalyzer.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace
{

struct RollBenchEnvironment : tq::bench::GuiBenchEnvironment
{
    RollBenchEnvironment() : GuiBenchEnvironment("tq-roll-bench") {}
};

tq::NoteList makeNotes() { return tq::bench::makeShortCurveNotes(); }

// 2,000 notes with pitch curves on every output channel, all visible on a 1920 x 1080 roll at
// zoom 1 x 2.56 scrolled to row 39.
tq::NoteList makeVisibleCurvedNotes()
{
    tq::NoteList notes;
    notes.reserve(2000);
    for (int i = 0; i < 2000; ++i)
    {
        tq::NoteData n;
        n.id = i + 1;
        // 40 rows of 50 notes, none covering another (stacked duplicates are drawn with extra marks).
        n.nn = 40 + i / 50;
        n.start = (i % 50) * 1.25;
        n.len = 0.5 + (i % 3) * 0.25;
        n.och = 1 + i % 15;
        n.PP = { tq::PitchPoint { 0.0, 0.0 }, tq::PitchPoint { 0.5, 1.5 }, tq::PitchPoint { 1.0, -0.5 } };
        notes.push_back(n);
    }
    return notes;
}

// A 1920 x 1080 roll over the 20,000-note sketch, its note cache built.
struct BenchRoll
{
    RollBenchEnvironment env;
    tq::NoteSequence seq;
    tq::PianoRollEditor roll;

    BenchRoll() : roll((seq.setNotesKeepingIds(makeNotes()), seq))
    {
        roll.setSize(1920, 1080);
        roll.refreshNoteCache();
    }
};

// Rebuilding the cache after one note's velocity changed, in a sequence of 20,000 notes
// with a short pitch curve each. The edit itself (which publishes a new note list) and the
// release of the replaced list by the roll's timer are not timed.
void BM_RefreshNoteCacheAfterOneEdit(benchmark::State& state)
{
    RollBenchEnvironment env;
    tq::NoteSequence seq;
    seq.setNotesKeepingIds(makeNotes());

    tq::PianoRollEditor roll(seq);
    roll.refreshNoteCache();
    int velocity = 1;
    for (auto _ : state)
    {
        state.PauseTiming();
        roll.noteCache.releaseRetired();  // what the roll's timer does between edits
        velocity = velocity % 127 + 1;
        seq.setNoteVelocity(10000, velocity);
        state.ResumeTiming();
        roll.refreshNoteCache();
        benchmark::DoNotOptimize(&roll.noteCache.front());
    }
    state.counters["notes"] = static_cast<double>(roll.noteCache.size());
}
// A fixed count: the untimed edit is far slower than the timed part.
BENCHMARK(BM_RefreshNoteCacheAfterOneEdit)->Unit(benchmark::kMillisecond)->Iterations(300);

// The first read of the used-pitch mask after such a refresh (it is derived on demand, for
// the folded rows).
void BM_UsedPitchMaskAfterOneEdit(benchmark::State& state)
{
    RollBenchEnvironment env;
    tq::NoteSequence seq;
    seq.setNotesKeepingIds(makeNotes());
    tq::PianoRollEditor roll(seq);
    roll.refreshNoteCache();
    int velocity = 1;
    for (auto _ : state)
    {
        state.PauseTiming();
        roll.noteCache.releaseRetired();
        velocity = velocity % 127 + 1;
        seq.setNoteVelocity(10000, velocity);
        roll.refreshNoteCache();
        state.ResumeTiming();
        benchmark::DoNotOptimize(roll.usedPitchMask.count());
    }
}
BENCHMARK(BM_UsedPitchMaskAfterOneEdit)->Unit(benchmark::kMillisecond)->Iterations(300);

// The check every paint makes of the folded rows when nothing changed, on a folded roll of
// 20,000 notes (target: under 5 microseconds).
void BM_FoldCheckUnchanged(benchmark::State& state)
{
    RollBenchEnvironment env;
    tq::NoteSequence seq;
    seq.setNotesKeepingIds(makeNotes());
    tq::PianoRollEditor roll(seq);
    tq::SteppedRollClock clock;
    roll.clock = &clock;
    roll.setSize(1920, 1080);
    roll.setScaleHighlight(true, 0, 0, false);
    roll.setScaleFold(true);
    roll.refreshNoteCache();
    roll.refreshFoldedRows();
    for (auto _ : state)
    {
        roll.refreshNoteCache();
        roll.refreshFoldedRows();
        benchmark::DoNotOptimize(roll.scrollRows);
    }
    state.counters["rows"] = static_cast<double>(roll.getTotalRows());
}
BENCHMARK(BM_FoldCheckUnchanged)->Unit(benchmark::kMicrosecond);

// Paints the 2,000 visible curved notes of a 1920 x 1080 roll (all 64 beats, 50 rows: pitches
// 39..88) into an image with `draw`, once per iteration.
// How the note images are used: drawn by two paints before timing (warm: a repaint or a scroll by
// whole pixels), dropped before each paint (cold: the first paint after a zoom), or not at all.
// warm: repainted unchanged (note layer and sprites kept); sprites: the note layer redrawn
// every paint from warm sprites (the pointer or the selection changed); cold: after a zoom;
// off: every note drawn directly; settle: after a zoom, every paint until the images are all
// drawn (one iteration is the whole run of paints).
// `whole`: notes without their image are drawn in full at once and markers one by one (the
// drawing before images were built a few each paint), else images missing after the paint's
// budget are stand-ins until a later paint.
enum class Sprites { warm, sprites, cold, off, settle };

template <typename Draw>
void paintVisibleCurvedNotes(benchmark::State& state, bool expressionOpen, Draw&& draw,
                             tq::NoteList notes = makeVisibleCurvedNotes(), Sprites sprites = Sprites::warm,
                             bool whole = false)
{
    RollBenchEnvironment env;
    tq::NoteSequence seq;
    seq.setNotesKeepingIds(std::move(notes));
    tq::PianoRollEditor roll(seq);
    roll.setSize(1920, 1080);
    if (expressionOpen)
        roll.setExpressionPanelOpen(true);
    roll.zoomX = 1.0f;
    roll.zoomY = 2.56f;
    roll.scrollRows = 39.0f;
    roll.refreshNoteCache();
    juce::Image image(juce::Image::ARGB, 1920, 1080, true);
    roll.noteSprites.enabled = sprites != Sprites::off;
    roll.noteLayer.enabled = sprites == Sprites::warm;
    roll.noteLayer.deferral.enabled = ! whole;
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // A sanitized build draws each image many times slower: the same share of the layer a paint.
    roll.noteLayer.deferral.budgetMs *= 20.0;
#endif
    const auto paint = [&] {
        juce::Graphics g(image);
        draw(roll, g);
    };
    const auto settle = [&] {
        for (int i = 0; i < 10000 && roll.noteLayer.deferral.lastWaiting > 0; ++i)
            paint();
    };
    // Warm-up with every image drawn at once: a paint's time budget would leave stand-ins for
    // many paints on a slow (sanitized) build.
    roll.noteLayer.deferral.enabled = false;
    for (int i = 0; (sprites == Sprites::warm || sprites == Sprites::sprites) && i < 2; ++i)
        paint();
    roll.noteLayer.deferral.enabled = ! whole;
    settle();
    int paints = 0;
    for (auto _ : state)
    {
        if (sprites == Sprites::cold || sprites == Sprites::settle)
            roll.noteSprites.clear();
        paint();
        ++paints;
        for (int i = 0; sprites == Sprites::settle && i < 10000 && roll.noteLayer.deferral.lastWaiting > 0; ++i, ++paints)
            paint();
    }
    state.counters["paints"] = benchmark::Counter(paints, benchmark::Counter::kAvgIterations);
    state.counters["standIns"] = roll.noteLayer.deferral.standIns;
    state.counters["notes"] = static_cast<double>(roll.noteCache.size());
    state.counters["drawn"] = roll.noteSprites.drawn;
    state.counters["blitted"] = roll.noteSprites.blitted;
    state.counters["MB"] = static_cast<double>(roll.noteSprites.bytes) / (1 << 20);
    state.counters["direct"] = static_cast<double>(std::count_if(roll.noteSprites.entries.begin(), roll.noteSprites.entries.end(), [](auto& e) { return e.second.direct; }));
}

// The output-channel overlay of 2,000 visible notes with pitch curves on every channel
// (target: under 3 milliseconds).
void BM_DrawNoteChannelMarks(benchmark::State& state)
{
    paintVisibleCurvedNotes(state, false, [](tq::PianoRollEditor& roll, juce::Graphics& g) { roll.drawNoteChannelMarks(g); });
}
BENCHMARK(BM_DrawNoteChannelMarks)->Unit(benchmark::kMillisecond);

// ---- the note pass ---------------------------------------------------------------------------

// The 2,000 visible notes above without channels; dense ones carry 32 pitch points with handles
// and an 8-cycle LFO segment with its rendered curve, plain ones no curve.
tq::NoteList makeVisibleNotes(bool dense)
{
    auto notes = makeVisibleCurvedNotes();
    for (auto& n : notes)
    {
        n.och = 0;
        n.PP.clear();
        if (! dense)
            continue;
        for (int k = 0; k < 32; ++k)
        {
            tq::PitchPoint p;
            p.t = k / 31.0;
            p.p = std::sin(k * 0.7 + n.id) * 1.5;
            p.hix = -0.01;
            p.hox = 0.01;
            p.hiy = 0.2;
            p.hoy = -0.2;
            n.PP.push_back(p);
        }
        tq::NoteLfo lfo;
        lfo.t0 = 0.25;
        lfo.t1 = 0.75;
        lfo.cy = 8.0;
        for (int k = 0; k <= 128; ++k)
        {
            const double t = lfo.t0 + (lfo.t1 - lfo.t0) * k / 128.0;
            lfo.GP.push_back({ t, std::sin((t - lfo.t0) / (lfo.t1 - lfo.t0) * 8.0 * 6.2831853) });
        }
        n.LFO.push_back(lfo);
    }
    return notes;
}

void drawNotes(tq::PianoRollEditor& roll, juce::Graphics& g) { roll.drawNotes(g); }

// "drawNotes" of 2,000 visible notes, dense-curve (target: under 16 milliseconds) or plain (under
// 8): repainted, with the note layer redrawn (in part or whole), cold, settling, and with no images.
void BM_DrawNotesWith(benchmark::State& state, bool curves, Sprites sprites, bool whole)
{
    paintVisibleCurvedNotes(state, false, drawNotes, makeVisibleNotes(curves), sprites, whole);
}
#define TQ_DRAW_NOTES_BENCH(name, curves, sprites, whole)                                                             \
    BENCHMARK_CAPTURE(BM_DrawNotesWith, name, curves, sprites, whole)->Name("BM_DrawNotes" #name)->Unit(benchmark::kMillisecond)
TQ_DRAW_NOTES_BENCH(DenseCurves, true, Sprites::warm, false);
TQ_DRAW_NOTES_BENCH(DenseCurvesLayerRedrawn, true, Sprites::sprites, false);
TQ_DRAW_NOTES_BENCH(DenseCurvesCold, true, Sprites::cold, false);
TQ_DRAW_NOTES_BENCH(DenseCurvesLayerRedrawnWhole, true, Sprites::sprites, true);
TQ_DRAW_NOTES_BENCH(DenseCurvesColdWhole, true, Sprites::cold, true);
TQ_DRAW_NOTES_BENCH(DenseCurvesSettle, true, Sprites::settle, false);
TQ_DRAW_NOTES_BENCH(DenseCurvesNoImages, true, Sprites::off, false);
TQ_DRAW_NOTES_BENCH(Plain, false, Sprites::warm, false);
TQ_DRAW_NOTES_BENCH(PlainLayerRedrawn, false, Sprites::sprites, false);
TQ_DRAW_NOTES_BENCH(PlainCold, false, Sprites::cold, false);
TQ_DRAW_NOTES_BENCH(PlainLayerRedrawnWhole, false, Sprites::sprites, true);
TQ_DRAW_NOTES_BENCH(PlainColdWhole, false, Sprites::cold, true);
TQ_DRAW_NOTES_BENCH(PlainSettle, false, Sprites::settle, false);
TQ_DRAW_NOTES_BENCH(PlainNoImages, false, Sprites::off, false);

// A whole paint with the EXPRESSION panel open (target: under 16 milliseconds). It measures
// whatever the filled paint slots draw at the time it runs.
void BM_FullPaint(benchmark::State& state)
{
    paintVisibleCurvedNotes(state, true, [](tq::PianoRollEditor& roll, juce::Graphics& g) { roll.paint(g); });
}
BENCHMARK(BM_FullPaint)->Unit(benchmark::kMillisecond);

// The navigation popup at its largest (800 x 500) drawing its miniature of the 2,000 curved
// notes directly, as it does on every paint, and the docked strip drawing its cached one.
void BM_NavPopupMiniature(benchmark::State& state)
{
    paintVisibleCurvedNotes(state, false, [](tq::PianoRollEditor& roll, juce::Graphics& g)
    {
        roll.navFloating = true;
        roll.navPopupBounds = { 200, 200, 800, 500 };
        roll.drawNavPopup(g);
    });
}
BENCHMARK(BM_NavPopupMiniature)->Unit(benchmark::kMillisecond);

void BM_NavBarCachedStrip(benchmark::State& state)
{
    paintVisibleCurvedNotes(state, false, [](tq::PianoRollEditor& roll, juce::Graphics& g) { roll.drawNavBar(g); });
}
BENCHMARK(BM_NavBarCachedStrip)->Unit(benchmark::kMicrosecond);

// A 1920 x 1080 roll with every grid layer on: scale wash, interval highlight, dotted eighths,
// groove, dimmed start bar, at about 120 pixels a beat; argument 1 adds a 19-step EDO grid
// (its step bands and labels replace the 12-note rows).
void setUpGridBench(tq::PianoRollEditor& roll, tq::NoteSequence& seq, bool edo)
{
    roll.setSize(1920, 1080);
    seq.addNote(64, 0.0, 1.0);
    roll.refreshNoteCache();
    roll.timelineBeats = 32;
    roll.zoomX = 2.0f;
    roll.setScaleHighlight(true, 2, 0, false);
    roll.scalePredictor = true;
    roll.focusedNoteId = roll.noteCache[0].id;
    roll.uiGridFixed = 3;
    roll.uiGridDotted = true;
    roll.grooveSettings.enabled = true;
    roll.grooveSettings.swing = 0.4f;
    roll.loopStartBar = 1.5;
    if (edo)
        roll.edoDivisions = 19;
}

// Rendering the grid directly (target: under 6 milliseconds).
void BM_GridDirectRender(benchmark::State& state)
{
    RollBenchEnvironment env;
    tq::NoteSequence seq;
    tq::PianoRollEditor roll(seq);
    setUpGridBench(roll, seq, state.range(0) != 0);
    juce::Image image(juce::Image::ARGB, 1920, 1080, true);
    for (auto _ : state)
    {
        juce::Graphics g(image);
        roll.renderGrid(g);
    }
}
BENCHMARK(BM_GridDirectRender)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Drawing the cached grid image once it is built (target: under 2 milliseconds), onto an
// opaque image like an opaque window's (argument 0) or onto an image with alpha (argument 1).
void BM_GridCachedDraw(benchmark::State& state)
{
    RollBenchEnvironment env;
    tq::NoteSequence seq;
    tq::PianoRollEditor roll(seq);
    setUpGridBench(roll, seq, false);
    tq::AppSettings::getInstance().useSoftwareRenderer = false;
    juce::Image image(state.range(0) != 0 ? juce::Image::ARGB : juce::Image::RGB, 1920, 1080, true);
    for (int i = 0; i < 2; ++i)
    {
        juce::Graphics g(image);
        roll.drawGrid(g);
    }
    for (auto _ : state)
    {
        juce::Graphics g(image);
        roll.drawGrid(g);
    }
    state.counters["builds"] = static_cast<double>(roll.gridCache.builds);
}
BENCHMARK(BM_GridCachedDraw)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
// Striking 64 of the 2,000 visible curved notes: snapshots, outlines and records (target:
// under 5 milliseconds). The list is emptied between calls, untimed.
void BM_AddNoteStrikes(benchmark::State& state)
{
    RollBenchEnvironment env;
    tq::NoteSequence seq;
    seq.setNotesKeepingIds(makeVisibleCurvedNotes());
    tq::PianoRollEditor roll(seq);
    tq::SteppedRollClock clock;  // reports the roll as showing
    roll.clock = &clock;
    roll.setSize(1920, 1080);
    roll.zoomX = 1.0f;
    roll.zoomY = 2.56f;
    roll.scrollRows = 39.0f;
    roll.refreshNoteCache();
    std::vector<int> ids;
    for (int id = 1; id <= 64 * 31; id += 31)
        ids.push_back(id);
    for (auto _ : state)
    {
        roll.addNoteStrikes(ids);
        state.PauseTiming();
        roll.clearNoteStrikes();
        state.ResumeTiming();
    }
    state.counters["struck"] = static_cast<double>(ids.size());
}
BENCHMARK(BM_AddNoteStrikes)->Unit(benchmark::kMillisecond);

// Rubber-band selection over 20,000 curved notes that all lie in the box's time span, the box
// covering a band of rows in the middle (target: under 4 milliseconds a call).
void BM_SelectNotesInRect(benchmark::State& state)
{
    RollBenchEnvironment env;
    tq::NoteSequence seq;
    seq.setNotesKeepingIds(makeNotes());
    tq::PianoRollEditor roll(seq);
    roll.setSize(1920, 1080);
    roll.timelineBeats = 5008;
    roll.zoomX = 1.0f;
    roll.zoomY = 2.56f;
    roll.scrollRows = 39.0f;
    roll.refreshNoteCache();
    const float top = roll.pitchToY(70.0), bottom = roll.pitchToY(60.0);
    for (auto _ : state)
        roll.selectNotesInRect(static_cast<float>(roll.keyboardWidth), top, 1919.0f, bottom, false);
    state.counters["selected"] = static_cast<double>(roll.selectedNoteIds.size());
}
BENCHMARK(BM_SelectNotesInRect)->Unit(benchmark::kMillisecond);
// Hit tests over 20,000 cached notes with pitch curves, the mouse on the start point of note
// 10,000 where two notes overlap (target: under 0.1 ms each). findNoteAt walks the whole cache
// for its tie-breaks; findPitchPointAt stops at the first hit. BM_WalkNoteCache is the floor:
// one read of every cached note's start.
struct HitBenchRoll
{
    RollBenchEnvironment env;
    tq::NoteSequence seq;
    tq::PianoRollEditor roll { seq };
    float x = 0.0f, y = 0.0f;

    HitBenchRoll()
    {
        seq.setNotesKeepingIds(makeNotes());
        roll.setSize(1920, 1080);
        roll.timelineBeats = 64;
        roll.zoomX = 4.0f;
        roll.zoomY = 4.0f;
        roll.viewStartBeat = 2496.0f;
        roll.refreshNoteCache();
        const auto& note = roll.noteCache[9999];
        roll.scrollRows = static_cast<float>(roll.pitchToRow(note.getExactPitch())) - 10.0f;
        const auto at = roll.pitchPointPosition(note, roll.placeNote(note), 0);
        x = at.x;
        y = at.y;
    }
};

void BM_FindNoteAt(benchmark::State& state)
{
    HitBenchRoll b;
    for (auto _ : state)
        benchmark::DoNotOptimize(b.roll.findNoteAt(b.x + 3.0f, b.y, true, false));
    state.counters["hit"] = b.roll.findNoteAt(b.x + 3.0f, b.y, true, false);
}
BENCHMARK(BM_FindNoteAt)->Unit(benchmark::kMicrosecond);

void BM_FindPitchPointAt(benchmark::State& state)
{
    HitBenchRoll b;
    for (auto _ : state)
        benchmark::DoNotOptimize(b.roll.findPitchPointAt(b.x, b.y));
    state.counters["hit"] = b.roll.findPitchPointAt(b.x, b.y).first;
}
BENCHMARK(BM_FindPitchPointAt)->Unit(benchmark::kMicrosecond);

void BM_WalkNoteCache(benchmark::State& state)
{
    HitBenchRoll b;
    for (auto _ : state)
    {
        double sum = 0.0;
        for (const auto& n : b.roll.noteCache)
            sum += n.start;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_WalkNoteCache)->Unit(benchmark::kMicrosecond);
// The EXPRESSION panel showing a controller lane of 100,000 points, all in view, on a roll
// 1920 px wide: the lane is thinned to one drawn point per 4 px.
void BM_VelocityPanelControllerLane(benchmark::State& state)
{
    RollBenchEnvironment env;
    tq::NoteSequence seq;
    const int lane = seq.addCCLane(74, "");
    tq::CCPointList points;
    points.reserve(100000);
    for (int i = 0; i < 100000; ++i)
        points.push_back(tq::CCPoint { i * 0.0006, 0.5 + 0.45 * std::sin(i * 0.01) });
    seq.setCCLanePoints(lane, points);
    seq.flushPendingCCLanesAndPurge();
    tq::PianoRollEditor roll(seq);
    roll.setSize(1920, 1080);
    roll.timelineBeats = 64;
    roll.zoomX = 1.0f;  // 64 visible beats: every point in view
    roll.viewStartBeat = 0.0f;
    roll.setExpressionPanelOpen(true);
    roll.expressionLaneTab = tq::kExpressionController;
    roll.expressionCcLaneId = lane;
    juce::Image image(juce::Image::ARGB, 1920, 1080, true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        juce::Graphics g(image);
        roll.drawVelocityPanel(g);
    }
    state.counters["drawnPoints"] = roll.expr.ccPointsDrawn;
}
BENCHMARK(BM_VelocityPanelControllerLane)->Unit(benchmark::kMillisecond);

// A Pencil press on the body of one note among 20,000 (three blocks of 70 rows of 100 notes):
// the hit tests, the selection and the move record; no processor, so nothing sounds.
void BM_PencilPressOnNote(benchmark::State& state)
{
    RollBenchEnvironment env;
    tq::NoteList notes;
    for (int i = 0; i < 20000; ++i)
    {
        tq::NoteData n;
        n.id = i + 1;
        n.nn = 30 + (i / 100) % 70;
        n.start = (i % 100) * 1.5 + (i / 7000) * 160.0;
        n.len = 1.0;
        notes.push_back(n);
    }
    tq::NoteSequence seq;
    seq.setNotesKeepingIds(notes);
    tq::PianoRollEditor roll(seq);
    roll.setSize(1920, 1080);
    roll.refreshNoteCache();
    const auto* target = roll.findCachedNote(5050);
    roll.viewStartBeat = static_cast<float>(target->start) - 2.0f;
    roll.scrollRows = static_cast<float>(127 - target->nn) - 10.0f;
    const float x = roll.beatToX(target->start + 0.5);
    const float y = roll.pitchToY(target->nn) + roll.getRowHeight() / 2.0f;
    const juce::MouseEvent e(juce::Desktop::getInstance().getMainMouseSource(), { x, y },
                             juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &roll, &roll, juce::Time(), { x, y }, juce::Time(), 1, false);
    const auto pointer = tq::RollPointer::pressed(e, *roll.clock);
    for (auto _ : state)
    {
        roll.focusedNoteId = -1;
        roll.selectedNoteIds.clear();
        benchmark::DoNotOptimize(roll.pressPencilOrPoint(pointer));
    }
    state.counters["tookNote"] = roll.pencilPress.noteDrag.noteId == 5050 ? 1.0 : 0.0;
}
BENCHMARK(BM_PencilPressOnNote)->Unit(benchmark::kMicrosecond);
// A left press with the Pencil on a note's body, the view scrolled to show it.
tq::RollPointer pencilPressOn(tq::PianoRollEditor& roll, const tq::NoteData& note, float beatsBefore)
{
    roll.viewStartBeat = static_cast<float>(note.start) - beatsBefore;
    roll.scrollRows = static_cast<float>(127 - note.nn) - 10.0f;
    tq::RollPointer p;
    p.position = p.pressPosition = { roll.beatToX(note.start + note.len * 0.3),
                                     roll.noteNumberToY(note.nn) + roll.getRowHeight() * 0.5f };
    p.modifiers = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier);
    p.clickCount = 1;
    roll.setTool(tq::kToolPencil);
    return p;
}
// A Pencil press on a note of a 20,000-note sequence through the roll's whole press chain.
// A 1920 x 1080 roll of the 20,000 short-curve notes scrolled to note 10,000.
struct RollOnNote
{
    RollOnNote()
    {
        seq.setNotesKeepingIds(makeNotes());
        roll.setSize(1920, 1080);
        roll.refreshNoteCache();
        note = roll.findCachedNote(10000);
        roll.viewStartBeat = static_cast<float>(note->start) - 4.0f;
        roll.scrollRows = static_cast<float>(127 - note->nn) - 10.0f;
    }
    RollBenchEnvironment env;
    tq::NoteSequence seq;
    tq::PianoRollEditor roll { seq };
    const tq::NoteData* note = nullptr;
};

void BM_PencilPressOnNoteWholeChain(benchmark::State& state)
{
    RollOnNote setup;
    auto& roll = setup.roll;
    auto p = pencilPressOn(roll, *setup.note, 4.0f);
    for (auto _ : state)
    {
        roll.pressAt(p);
        benchmark::DoNotOptimize(roll.press.hoveredNoteId);
    }
    state.counters["hoveredNote"] = roll.press.hoveredNoteId;
}
BENCHMARK(BM_PencilPressOnNoteWholeChain)->Unit(benchmark::kMicrosecond);
// Delete and Set Pitch chosen from the selection menu with 2,000 of 20,000 curved notes
// selected (target: under 50 ms each). The notes and the selection are restored untimed.
void selectionMenuBench(benchmark::State& state, int item)
{
    RollBenchEnvironment env;
    tq::NoteSequence seq;
    const auto notes = makeNotes();
    tq::PianoRollEditor roll(seq);
    roll.menuPresenter = [](const tq::RollMenuItems&, juce::Point<int>, std::function<void(int)>) {};
    roll.promptPresenter = [](const tq::RollTextPrompt&, std::function<void(int, const juce::String&)> done) { done(1, "G5 +20"); };
    for (auto _ : state)
    {
        state.PauseTiming();
        seq.setNotesKeepingIds(notes);
        roll.refreshNoteCache();
        roll.selectedNoteIds.clear();
        for (size_t i = 0; i < notes.size(); i += notes.size() / 2000)
            roll.selectedNoteIds.insert(notes[i].id);
        state.ResumeTiming();
        roll.handleNoteMenuResult(*roll.selectedNoteIds.begin(), item);
    }
    state.counters["notes"] = static_cast<double>(seq.getNumNotes());
}
void BM_SelectionMenuDelete(benchmark::State& state) { selectionMenuBench(state, 1); }
void BM_SelectionMenuSetPitch(benchmark::State& state) { selectionMenuBench(state, 9); }
BENCHMARK(BM_SelectionMenuDelete)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectionMenuSetPitch)->Unit(benchmark::kMillisecond);

// One Pencil mouse move through the whole hover chain on a 1920 x 1080 roll of 20,000 notes
// with a short pitch curve each: over empty grid and over a pitch point (target: under 1 ms).
void hoverBench(benchmark::State& state, bool overPoint)
{
    RollOnNote setup;
    auto& roll = setup.roll;
    const auto* note = setup.note;
    roll.tool = tq::kToolPencil;
    tq::RollPointer p;
    if (overPoint && ! note->PP.empty())
        p.position = roll.pitchPointPosition(*note, roll.placeNote(*note), 0);
    else
        p.position = { roll.beatToX(note->start) - 200.0f, roll.noteNumberToY(note->nn) - 150.0f };
    p.pressPosition = p.position;
    for (auto _ : state)
    {
        roll.hoverAt(p);
        benchmark::DoNotOptimize(roll.statusText.length());
    }
    state.counters["onPoint"] = roll.pointMarks.hoveredPoint.first == 10000 ? 1.0 : 0.0;
}
void BM_PencilHoverEmptyGrid(benchmark::State& state) { hoverBench(state, false); }
void BM_PencilHoverPitchPoint(benchmark::State& state) { hoverBench(state, true); }
BENCHMARK(BM_PencilHoverEmptyGrid)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PencilHoverPitchPoint)->Unit(benchmark::kMicrosecond);
// One preview step of a lane Simplify on a lane of 10,000 points (target: under 16 ms): the
// lane written back from its saved copy and reduced to the panel's count.
struct BenchSimplifyDialog : public tq::SimplifyDialog
{
};

void BM_LaneSimplifyPreviewStep(benchmark::State& state)
{
    RollBenchEnvironment env;
    tq::NoteSequence seq;
    tq::PianoRollEditor roll(seq);
    roll.setSize(1400, 900);
    const int lane = seq.addCCLane(1, "Mod");
    tq::CCPointList points;
    for (int i = 0; i < 10000; ++i)
    {
        tq::CCPoint p;
        p.t = i * 0.01;
        p.v = 0.5 + 0.4 * std::sin(i * 0.013) + 0.05 * std::sin(i * 0.31);
        points.push_back(p);
    }
    seq.setCCLanePoints(lane, points);
    tq::RollSimplifyHooks hooks;
    hooks.createSimplifyDialog = [] { return std::unique_ptr<tq::SimplifyDialog>(std::make_unique<BenchSimplifyDialog>()); };
    roll.setSimplifyPanels(std::move(hooks));
    roll.expressionPanelOpen = true;
    roll.expressionLaneTab = tq::kExpressionController;
    roll.expressionCcLaneId = lane;
    roll.openLaneSimplify();
    int target = 2;
    for (auto _ : state)
    {
        roll.simplify.dialog->onCountChange(target);
        target = target >= 64 ? 2 : target + 1;
    }
    state.counters["points"] = static_cast<double>(points.size());
    roll.simplify.dialog->onCancel();
}
BENCHMARK(BM_LaneSimplifyPreviewStep)->Unit(benchmark::kMillisecond);

// Selects `wanted` notes spread evenly over the roll's cached notes.
void selectEvenly(tq::PianoRollEditor& roll, size_t wanted)
{
    const auto& cache = roll.noteCache;
    const int count = static_cast<int>(cache.size());
    const int step = std::max(1, count / static_cast<int>(wanted));
    for (int i = 0; i < count && roll.selectedNoteIds.size() < wanted; i += step)
        roll.selectedNoteIds.insert(cache[static_cast<size_t>(i)].id);
}

// One note-drag event moving 500 selected curved notes of a 20,000-note sketch: the edits from
// the press origins, one publish and the cache refresh (target: under 8 ms). Successive events
// alternate between two places a beat and a row apart so each one changes every note.
void BM_DragStepMovesSelection(benchmark::State& state)
{
    BenchRoll bench;
    auto& roll = bench.roll;
    roll.uiGridFixed = 3;
    selectEvenly(roll, 500);
    const auto* note = roll.findCachedNote(*roll.selectedNoteIds.begin());
    auto p = pencilPressOn(roll, *note, 2.0f);
    // The note drag as a press on the note's body leaves it (the overlapping curves of this
    // sketch would send a real press to a curve segment).
    auto& d = roll.pencilPress.noteDrag;
    d = {};
    d.anchor(*note, p.position.x, p.position.y, roll.xToBeat(p.position.x), roll.yToPitch(p.position.y));
    for (int id : roll.selectedNoteIds)
        if (const auto* n = roll.findCachedNote(id))
        {
            d.originNotes[id] = { n->nn, n->start };
            d.originFinePitches[id] = n->mp;
        }
    roll.focusedNoteId = note->id;
    roll.armGestureUndo();
    roll.setEditLane(4);
    const auto pressed = p.position;
    bool far = false;
    for (auto _ : state)
    {
        far = !far;
        p.position = far ? pressed + juce::Point<float>(roll.getPixelsPerBeat(), -roll.getRowHeight()) : pressed;
        p.roundedDistance = static_cast<int>(std::lround(p.position.getDistanceFrom(pressed)));
        roll.dragAt(p);
    }
    state.counters["selected"] = static_cast<double>(roll.selectedNoteIds.size());
    state.counters["moved"] = roll.findCachedNote(note->id)->start != d.anchorStart ? 1.0 : 0.0;
}
BENCHMARK(BM_DragStepMovesSelection)->Unit(benchmark::kMillisecond);

// One paint of the Preferences modal on each page (the argument), the measure pass included, at
// UI scale 2 on a 1920 x 1080 roll; the longest page's figure has the target: under 4 ms, so
// hover repaints fit a 60 Hz frame.
void BM_PreferencesPaintPage(benchmark::State& state)
{
    RollBenchEnvironment env;
    auto& settings = tq::AppSettings::getInstance();
    const int savedScale = settings.uiScale, savedTab = settings.prefsTab2;
    settings.uiScale = 200;
    settings.prefsTab2 = static_cast<int>(state.range(0));
    tq::NoteSequence seq;
    tq::PianoRollEditor roll(seq);
    roll.setSize(1920, 1080);
    roll.preferencesOpen = true;
    juce::Image image(juce::Image::ARGB, 1920, 1080, true, juce::SoftwareImageType());
    const auto before = tq::exactShapeStats();
    for (auto _ : state)
    {
        juce::Graphics g(image);
        roll.paintSlots[tq::PaintSlot::preferencesModal](g);
    }
    const auto after = tq::exactShapeStats();
    state.counters["rows"] = static_cast<double>(roll.settingsModals.prefs.rows.size());
    // shapes rasterised, drawn from the cache and left to the framework, per paint
    state.counters["made"] = benchmark::Counter(static_cast<double>(after.made - before.made), benchmark::Counter::kAvgIterations);
    state.counters["drawn"] = benchmark::Counter(static_cast<double>(after.drawn - before.drawn), benchmark::Counter::kAvgIterations);
    state.counters["fw"] = benchmark::Counter(static_cast<double>(after.framework - before.framework), benchmark::Counter::kAvgIterations);
    settings.uiScale = savedScale;
    settings.prefsTab2 = savedTab;
}
BENCHMARK(BM_PreferencesPaintPage)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// One Arpeggiate preview in a 20,000-note sketch: the 2,000 preview notes of the last preview
// go and 2,000 generated ones come in, published once, with the selection (target: under
// 16 ms). The generation is the dialog's and is not timed; two lists alternate.
void BM_ArpeggiatePreviewStep(benchmark::State& state)
{
    RollBenchEnvironment env;
    tq::NoteSequence seq;
    seq.setNotesKeepingIds(makeNotes());
    tq::PianoRollEditor roll(seq);
    roll.refreshNoteCache();
    selectEvenly(roll, 2000);
    roll.prepareArpeggiate();
    roll.editDialogs.arpDialog = std::make_unique<tq::ArpDialog>();
    roll.installArpCallbacks();
    std::array<std::vector<tq::NoteData>, 2> generated;
    for (int k = 0; k < 2; ++k)
        for (const auto& n : roll.editDialogs.arpSourceNotes)
        {
            auto g = n;
            g.start += 0.125 * (k + 1);
            generated[static_cast<size_t>(k)].push_back(g);
        }
    int k = 0;
    for (auto _ : state)
    {
        roll.editDialogs.arpDialog->onPreview(generated[static_cast<size_t>(k)]);
        k = 1 - k;
    }
    state.counters["preview"] = static_cast<double>(roll.editDialogs.arpPreviewIds.size());
    state.counters["notes"] = static_cast<double>(seq.getNumNotes());
    roll.editDialogs.arpDialog->onCancel();
}
BENCHMARK(BM_ArpeggiatePreviewStep)->Unit(benchmark::kMillisecond);

// One whole-track Groove preview over 20,000 notes: the grid groove and every note written from
// the straight notes, published once (target: under 16 ms). The swing alternates.
void BM_GroovePreviewWholeTrack(benchmark::State& state)
{
    BenchRoll bench;
    auto& seq = bench.seq;
    auto& roll = bench.roll;
    roll.showGrooveDialog();
    auto settings = roll.editDialogs.grooveDialog->settings;
    settings.division = 4;
    bool odd = false;
    for (auto _ : state)
    {
        odd = !odd;
        settings.swing = odd ? 0.5f : 0.25f;
        roll.previewGroove(settings);
    }
    state.counters["notes"] = static_cast<double>(seq.getNumNotes());
    roll.cancelGroove();
}
BENCHMARK(BM_GroovePreviewWholeTrack)->Unit(benchmark::kMillisecond);

// One Strum dialog preview over 2,000 selected notes of a 20,000-note sketch: the saved notes
// written back and strummed again, published once (target: under 16 ms). The amount alternates.
void BM_StrumPreviewOfSelection(benchmark::State& state)
{
    BenchRoll bench;
    auto& roll = bench.roll;
    selectEvenly(roll, 2000);
    roll.showStrumDialog();
    auto& dialog = *roll.editDialogs.strumDialog;
    bool odd = false;
    for (auto _ : state)
    {
        odd = !odd;
        dialog.amountBeats = odd ? 0.25 : 0.125;
        roll.previewStrum();
    }
    state.counters["selected"] = static_cast<double>(roll.selectedNoteIds.size());
    dialog.onCancel();
}
BENCHMARK(BM_StrumPreviewOfSelection)->Unit(benchmark::kMillisecond);

// One Equation preview of 4,096 notes: the notes generated and snapped, copied into the roll
// and handed to the processor's audition (target: under 16 ms). Parameter a alternates.
void BM_EquationPreviewOfManyNotes(benchmark::State& state)
{
    RollBenchEnvironment env;
    tq::TonquillAudioProcessor processor;
    tq::PianoRollEditor roll(processor.mainSequence);
    roll.setSize(1920, 1080);
    roll.processor = &processor;
    roll.showEquationDialog();
    auto& settings = roll.editDialogs.equationDialog->settings;
    settings.text = "sin(a*x)";
    settings.notesMode = true;
    settings.stepBeats = 0.25;
    settings.startBeat = 0.0;
    settings.lengthBeats = 1024.0;
    bool odd = false;
    for (auto _ : state)
    {
        odd = !odd;
        settings.a = odd ? 2.0 : 1.0;
        roll.regenerateEquationPreview();
    }
    state.counters["notes"] = static_cast<double>(roll.notePass.equationPreviewNotes.size());
    roll.closeEquationDialog();
    roll.processor = nullptr;
}
BENCHMARK(BM_EquationPreviewOfManyNotes)->Unit(benchmark::kMillisecond);
// ---- Link: ghost notes of the peers and the peer list --------------------------------------
// Three other instances of 2,000 notes each, shown as ghosts on a 1920 x 1080 roll (target:
// under 4 ms); the peer list asked again with no peer changed (target: under 20 us).
struct LinkBenchPeers
{
    struct Peer
    {
        tq::NoteList notes;
        std::int64_t revision = 1;
    };
    std::array<Peer, 3> peers;
    tq::TonquillAudioProcessor self;

    LinkBenchPeers()
    {
        auto& registry = tq::InstanceLinkRegistry::getInstance();
        for (size_t k = 0; k < peers.size(); ++k)
        {
            auto& peer = peers[k];
            peer.notes = makeVisibleCurvedNotes();
            for (auto& n : peer.notes)
                n.nn += static_cast<int>(k);
            registry.registerInstance(&peer, { [&peer] { return peer.notes; }, [&peer] { return peer.revision; } });
        }
        registry.storeHiddenPeers(&self, {});
    }
    ~LinkBenchPeers()
    {
        for (auto& peer : peers)
            tq::InstanceLinkRegistry::getInstance().unregisterInstance(&peer);
    }
};

void BM_LinkGhostNotesThreePeers(benchmark::State& state)
{
    RollBenchEnvironment env;
    LinkBenchPeers rig;
    tq::PianoRollEditor roll(rig.self.mainSequence);
    roll.setSize(1920, 1080);
    roll.processor = &rig.self;
    roll.zoomX = 1.0f;
    roll.zoomY = 2.56f;
    roll.scrollRows = 39.0f;
    roll.viewStartBeat = 0.0f;
    juce::Image image(juce::Image::ARGB, 1920, 1080, true, juce::SoftwareImageType());
    juce::Graphics g(image);
    roll.paintSlots[tq::PaintSlot::linkedGhostNotes](g);  // the view set is synchronised once
    tq::RollLinkPanel::of(roll)->hiddenPeers.clear();     // every peer's eye open
    for (auto _ : state)
        roll.paintSlots[tq::PaintSlot::linkedGhostNotes](g);
    state.counters["ghosts"] = static_cast<double>(tq::InstanceLinkRegistry::getInstance().getPeerNotes(&rig.self, {}).size());
    roll.processor = nullptr;
}
BENCHMARK(BM_LinkGhostNotesThreePeers)->Unit(benchmark::kMillisecond);

void BM_LinkPeersUnchanged(benchmark::State& state)
{
    RollBenchEnvironment env;
    LinkBenchPeers rig;
    auto& registry = tq::InstanceLinkRegistry::getInstance();
    registry.getPeers(&rig.self);
    for (auto _ : state)
        benchmark::DoNotOptimize(registry.getPeers(&rig.self));
}
BENCHMARK(BM_LinkPeersUnchanged)->Unit(benchmark::kMicrosecond);
// ---- note design and the Design modal --------------------------------------------------------

// "drawNotes" of the 2,000 visible curved notes coloured by relative-pitch gradients, each note
// drawn directly every paint (target: under 16 milliseconds). The pitch range and the built
// gradients are kept for the note-cache version.
tq::NoteList makePitchGradientNotes()
{
    auto notes = makeVisibleCurvedNotes();
    for (auto& n : notes)
        n.exprCol = 3;
    return notes;
}
void BM_DrawNotesPitchGradients(benchmark::State& state)
{
    paintVisibleCurvedNotes(state, false, drawNotes, makePitchGradientNotes(), Sprites::off);
}
BENCHMARK(BM_DrawNotesPitchGradients)->Unit(benchmark::kMillisecond);
// The same notes as a repaint draws them from their images: the note layer kept (warm), the
// layer redrawn from the notes' images (sprites) and the first paint after a zoom (cold)
// (targets: under 16 milliseconds).
void BM_DrawNotesPitchGradientsWarm(benchmark::State& state)
{
    paintVisibleCurvedNotes(state, false, drawNotes, makePitchGradientNotes(), Sprites::warm);
}
BENCHMARK(BM_DrawNotesPitchGradientsWarm)->Unit(benchmark::kMillisecond);
void BM_DrawNotesPitchGradientsSprites(benchmark::State& state)
{
    paintVisibleCurvedNotes(state, false, drawNotes, makePitchGradientNotes(), Sprites::sprites);
}
BENCHMARK(BM_DrawNotesPitchGradientsSprites)->Unit(benchmark::kMillisecond);
void BM_DrawNotesPitchGradientsCold(benchmark::State& state)
{
    paintVisibleCurvedNotes(state, false, drawNotes, makePitchGradientNotes(), Sprites::cold);
}
BENCHMARK(BM_DrawNotesPitchGradientsCold)->Unit(benchmark::kMillisecond);
// The paints after a zoom until no note is a stand-in (target: 6 paints), as for dense curves.
void BM_DrawNotesPitchGradientsSettle(benchmark::State& state)
{
    paintVisibleCurvedNotes(state, false, drawNotes, makePitchGradientNotes(), Sprites::settle);
}
BENCHMARK(BM_DrawNotesPitchGradientsSettle)->Unit(benchmark::kMillisecond);

// One paint of the open Design modal's THEMES tab with a swatch being edited, and of its
// OPTIONS tab with a playhead shape, at 100 % (target: under 4 milliseconds each).
void paintDesignModal(benchmark::State& state, int tab)
{
    RollBenchEnvironment env;
    tq::NoteSequence seq;
    tq::PianoRollEditor roll(seq);
    roll.setSize(1920, 1080);
    roll.designModalOpen = true;
    roll.design.tab = tab;
    roll.inlineEntry.pickerColourSlot = 2;
    if (tab == tq::kDesignTabOptions)
        roll.playheadPicture.loadSvgText(tq::playheadShapes()[0].svg);
    juce::Image image(juce::Image::ARGB, 1920, 1080, true);
    for (int i = 0; i < 3; ++i)  // the measured height settles
    {
        juce::Graphics g(image);
        roll.drawDesignModal(g);
    }
    for (auto _ : state)
    {
        juce::Graphics g(image);
        roll.drawDesignModal(g);
    }
}
void BM_DrawDesignModalThemes(benchmark::State& state) { paintDesignModal(state, tq::kDesignTabThemes); }
BENCHMARK(BM_DrawDesignModalThemes)->Unit(benchmark::kMillisecond);
void BM_DrawDesignModalOptions(benchmark::State& state) { paintDesignModal(state, tq::kDesignTabOptions); }
BENCHMARK(BM_DrawDesignModalOptions)->Unit(benchmark::kMillisecond);
// ---- Stamp tool chords ------------------------------------------------------------------------

// One Stamp hover step on a 1920 x 1080 roll of 20,000 notes under a 19-division Tuning Snap:
// the hover chain, then the ghost drawn with its chord retuned (the row alternates, so the
// retuning is recomputed every step). Target: under 8 ms.
void BM_StampHoverStepTuned(benchmark::State& state)
{
    RollOnNote setup;
    auto& roll = setup.roll;
    roll.setTool(tq::kToolStamp);
    roll.edoDivisions = 19;
    roll.tuneSnapIdx = 7;  // 19-EDO
    roll.tuneSnapOn = true;
    roll.refreshMtsEspStatus();
    juce::Image image(juce::Image::ARGB, 1920, 1080, true, juce::SoftwareImageType());
    tq::RollPointer p;
    const float x = roll.beatToX(setup.note->start + 1.0);
    int row = 0;
    for (auto _ : state)
    {
        row ^= 1;
        p.position = p.pressPosition = { x, roll.noteNumberToY(setup.note->nn - 3 - row) + 2.0f };
        roll.hoverAt(p);
        juce::Graphics g(image);
        roll.paintSlots[tq::PaintSlot::stampPreview](g);
    }
    state.counters["tuned"] = roll.chordFeature->tuningAppliesToChords() ? 1.0 : 0.0;
}
BENCHMARK(BM_StampHoverStepTuned)->Unit(benchmark::kMillisecond);

// The Stamp panel's paint phase with the arpeggio and bass rows shown. Target: under 2 ms.
void BM_DrawStampPanel(benchmark::State& state)
{
    RollOnNote setup;
    auto& roll = setup.roll;
    roll.setTool(tq::kToolStamp);
    roll.chordSelection.chordArpEnabled = roll.chordSelection.chordBassEnabled = true;
    juce::Image image(juce::Image::ARGB, 1920, 1080, true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        juce::Graphics g(image);
        roll.paintSlots[tq::PaintSlot::stampPanel](g);
    }
    state.counters["pills"] = static_cast<double>(roll.chordFeature->lastLayout().pills.size());
}
BENCHMARK(BM_DrawStampPanel)->Unit(benchmark::kMillisecond);

// One LFO generator preview at 150 cycles on a note among 20,000: the dialog expands the LFO,
// the roll splices the points into the note's pitch curve and writes it (target: under 16 ms).
void BM_LfoGeneratorPreview150Cycles(benchmark::State& state)
{
    BenchRoll bench;
    auto& seq = bench.seq;
    auto& roll = bench.roll;
    roll.openLfoGenerator(10000, 0, 1);
    auto* dialog = roll.editDialogs.lfoDialog.get();
    if (dialog == nullptr)
    {
        state.SkipWithError("the generator did not open");
        return;
    }
    dialog->cyclesSlider.setValue(150.0, juce::dontSendNotification);
    for (auto _ : state)
    {
        state.PauseTiming();
        roll.noteCache.releaseRetired();  // what the roll's timer does between previews
        state.ResumeTiming();
        dialog->refreshPreview();
    }
    state.counters["points"] = static_cast<double>(roll.lfoGen.lastPreview.size());
    state.counters["notes"] = static_cast<double>(seq.getNumNotes());
    dialog->onCancel();
}
BENCHMARK(BM_LfoGeneratorPreview150Cycles)->Unit(benchmark::kMillisecond);

// ---- the note design picker -----------------------------------------------------------------

// One drag step of the picker's colour square with 500 selected notes among 20,000, the picker
// repainted (target: under 8 milliseconds). On the Colour tab the step only sets colour A; on
// the Expression tab with a stop selected it recolours that stop on all 500 notes.
void colourSquareDragStep(benchmark::State& state, bool recolourStop)
{
    BenchRoll bench;
    auto& roll = bench.roll;
    for (int id = 1; id <= 500; ++id)
    {
        roll.selectedNoteIds.insert(id);
        bench.seq.setNoteGradientStops(id, { { 0.0f, static_cast<std::int32_t>(0xFF000000) },
                                             { 1.0f, static_cast<std::int32_t>(0xFFFFFFFF) } });
    }
    roll.refreshNoteCache();
    roll.commandHooks.openNoteColourPicker(roll.getNoteColourPickerStart(1));
    auto& picker = *roll.colourPickerFeature;
    picker.tab = recolourStop ? tq::kPickerTabExpression : tq::kPickerTabColour;
    roll.autoColor = false;
    juce::Image image(juce::Image::ARGB, 1920, 1080, true, juce::SoftwareImageType());
    {
        juce::Graphics g(image);
        roll.paintSlots[tq::PaintSlot::colorPicker](g);
    }
    picker.selectedStop = recolourStop ? 0 : -1;
    picker.squareDrag = true;
    const auto square = picker.hits.square;
    tq::RollPointer p;
    int step = 0;
    for (auto _ : state)
    {
        p.position = { square.getX() + static_cast<float>(step % 100) * square.getWidth() / 100.0f, square.getCentreY() };
        ++step;
        picker.drag(p);
        juce::Graphics g(image);
        roll.paintSlots[tq::PaintSlot::colorPicker](g);
    }
    picker.closeColourPicker();
}
void BM_ColourSquareDragStep500Selected(benchmark::State& state) { colourSquareDragStep(state, false); }
BENCHMARK(BM_ColourSquareDragStep500Selected)->Unit(benchmark::kMillisecond);
void BM_ColourSquareStopRecolour500Selected(benchmark::State& state) { colourSquareDragStep(state, true); }
BENCHMARK(BM_ColourSquareStopRecolour500Selected)->Unit(benchmark::kMillisecond);

// ---- pattern stamps -----------------------------------------------------------------------------

// A stamp of eight notes with a four-point pitch curve and a pressure curve each.
tq::Stamp makeBenchStamp(int i)
{
    tq::Stamp s;
    s.name = "Pattern " + juce::String(i);
    s.tags = { i % 2 == 0 ? "drums" : "keys", "tag" + juce::String(i % 7) };
    for (int k = 0; k < 8; ++k)
    {
        tq::StampNote n;
        n.beatOffset = k * 0.5;
        n.pitchOffset = (k * 5 + i) % 12;
        n.lengthBeats = 0.5;
        n.pitchPoints = { tq::PitchPoint { 0.0, 0.0 }, tq::PitchPoint { 0.3, 0.5 }, tq::PitchPoint { 0.7, -0.5 }, tq::PitchPoint { 1.0, 0.0 } };
        n.pressure = { tq::CCPoint { 0.0, 0.2 }, tq::CCPoint { 1.0, 0.8 } };
        s.notes.push_back(n);
    }
    return s;
}

// An empty library, then `count` stamps saved into the (redirected) user folder.
tq::StampLibrary& fillStampLibrary(int count)
{
    auto& library = tq::StampLibrary::getInstance();
    library.loadFolders();
    for (int i = 0; i < count; ++i)
    {
        auto s = makeBenchStamp(i);
        library.saveStamp(s);
    }
    return library;
}

// A rescan of 500 stamp files in the user folder. Target: under 300 ms.
void BM_StampLibraryRescan500(benchmark::State& state)
{
    RollBenchEnvironment env;
    auto& library = fillStampLibrary(500);
    for (auto _ : state)
        library.loadFolders();
    state.counters["stamps"] = library.size();
}
BENCHMARK(BM_StampLibraryRescan500)->Unit(benchmark::kMillisecond);

// The pattern browser over 200 stamps whose thumbnails are cached. Target: under 8 ms.
void BM_PaintPatternBrowser200(benchmark::State& state)
{
    RollBenchEnvironment env;
    fillStampLibrary(200);
    tq::NoteSequence seq;
    tq::PianoRollEditor roll(seq);
    roll.setSize(1920, 1080);
    roll.setTool(tq::kToolStamp);
    roll.chordFeature->patternsTabActive = true;
    juce::Image image(juce::Image::ARGB, 1920, 1080, true, juce::SoftwareImageType());
    const juce::Rectangle<float> area(1500.0f, 100.0f, 380.0f, 900.0f);
    {
        juce::Graphics g(image);
        roll.patternFeature->paintPatternBrowser(g, area);  // renders the visible thumbnails
    }
    for (auto _ : state)
    {
        juce::Graphics g(image);
        roll.patternFeature->paintPatternBrowser(g, area);
    }
    state.counters["results"] = static_cast<double>(roll.patternFeature->lastBrowserLayout().results.size());
    roll.patternFeature->patternsHidden();
}
BENCHMARK(BM_PaintPatternBrowser200)->Unit(benchmark::kMillisecond);


// ---- the scan panel, the "Scan Audio" modal and the extraction preview

// A roll with one analysed scan layer of a short tone, at UI scale 2.
struct ScanPanelBench
{
    ScanPanelBench()
    {
        tq::AppSettings::getInstance().uiScale = 200;
        roll.setSize(1920, 1300);
        roll.scanLayers = &layers;
        juce::AudioBuffer<float> tone(1, 16000);
        for (int i = 0; i < tone.getNumSamples(); ++i)
            tone.setSample(0, i, 0.4f * static_cast<float>(std::sin(i * 2.0 * 3.14159265 * 330.0 / 16000.0)));
        {
            std::unique_ptr<juce::OutputStream> out(file.createOutputStream());
            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatWriter> writer(wav.createWriterFor(out.get(), 16000.0, 1, 16, {}, 0));
            if (writer != nullptr)
            {
                out.release();
                writer->writeFromAudioSampleBuffer(tone, 0, tone.getNumSamples());
            }
        }
        for (int i = 0; i < 5; ++i)
            roll.addScanLayerFromFile(file.getFullPathName(), 120.0, 0.0, "layer " + juce::String(i + 1), 0, false, false, 0.0, 0,
                                      4, -1.0, -1.0);
        for (auto& layer : layers.layers)
            while (layer.analyzer->isLoading())
                juce::Thread::sleep(2);
    }
    ~ScanPanelBench()
    {
        roll.detachScanListeners();
        layers.clear();
        tq::AppSettings::getInstance().uiScale = 100;
        file.deleteFile();
    }

    RollBenchEnvironment env;
    juce::File file = juce::File::getSpecialLocation(juce::File::tempDirectory).getNonexistentChildFile("tq-scan-bench", ".wav");
    tq::ScanLayerList layers{ juce::File::getSpecialLocation(juce::File::tempDirectory) };
    tq::NoteSequence seq;
    tq::PianoRollEditor roll{ seq };
    juce::Image image{ juce::Image::ARGB, 1920, 1300, true, juce::SoftwareImageType() };
};

// One tab of the scan panel with five layers at UI scale 2. Target: under 2 ms.
void BM_DrawScanPanel(benchmark::State& state)
{
    ScanPanelBench b;
    tq::AppSettings::getInstance().scanPanelTab = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        juce::Graphics g(b.image);
        b.roll.drawScanPanel(g);
    }
    tq::AppSettings::getInstance().scanPanelTab = 1;
}
BENCHMARK(BM_DrawScanPanel)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// The "Scan Audio" modal with its overview at UI scale 2. Target: under 2 ms.
void BM_DrawScanConfirmModal(benchmark::State& state)
{
    ScanPanelBench b;
    b.roll.openInlineNumberEditor(b.file.getFullPathName());
    auto& w = b.roll.scanWaveform;
    w.peaks.assign(600, 0.5f);
    w.durationSeconds = 1.0;
    w.sectionEnd = 1.0;
    const auto before = tq::exactShapeStats();
    for (auto _ : state)
    {
        juce::Graphics g(b.image);
        b.roll.drawScanConfirmModal(g);
    }
    const auto after = tq::exactShapeStats();
    // shapes rasterised, drawn from the cache and left to the framework, per paint
    state.counters["made"] = benchmark::Counter(static_cast<double>(after.made - before.made), benchmark::Counter::kAvgIterations);
    state.counters["drawn"] = benchmark::Counter(static_cast<double>(after.drawn - before.drawn), benchmark::Counter::kAvgIterations);
    state.counters["fw"] = benchmark::Counter(static_cast<double>(after.framework - before.framework), benchmark::Counter::kAvgIterations);
    b.roll.addSectionAsScanLayer(false);
}
BENCHMARK(BM_DrawScanConfirmModal)->Unit(benchmark::kMillisecond);

// The preview of 2,000 bent notes rebuilt. Target: under 5 ms.
void BM_RebuildExtractionPreview2000Bent(benchmark::State& state)
{
    tq::ExtractionResult r;
    for (int i = 0; i < 2000; ++i)
    {
        tq::ExtractedNote n;
        n.pitch = 48 + i % 36;
        n.startBeat = i * 0.5;
        n.lengthBeats = 0.45;
        for (int k = 0; k < 12; ++k)
            n.bends.push_back({ 0.05 + k * 0.08, 40.0 * std::sin(k * 0.9 + i), 1.0 });
        r.notes.push_back(std::move(n));
    }
    std::vector<tq::NoteData> notes;
    std::vector<juce::String> warnings;
    for (auto _ : state)
    {
        tq::buildExtractionPreview(r, 2, 2, notes, warnings);
        benchmark::DoNotOptimize(notes.data());
    }
    state.counters["notes"] = static_cast<double>(notes.size());
}
BENCHMARK(BM_RebuildExtractionPreview2000Bent)->Unit(benchmark::kMillisecond);

}  // namespace
