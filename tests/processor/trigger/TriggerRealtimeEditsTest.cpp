// Trigger mode on a big sketch while the message thread edits the cues' notes: the audio thread
// neither allocates nor frees, in POLY and in MONO.

#include "support/AllocationCounter.h"
#include "support/TriggerCueEdits.h"

#include "processor/core/TonquillAudioProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

namespace tq
{
namespace
{

constexpr double kRate = 48000.0;
constexpr int kBlock = 64;
constexpr int kNotes = 20000;
constexpr int kCues = 8;
constexpr double kCueLength = 4.0;

using trigger_edits::EditedNote;
using trigger_edits::StoppedHost;

NoteList denseSketch()
{
    return trigger_edits::denseSketch(kNotes);
}

// The message thread's side: edits of the cues' notes, as the roll makes them, and what the
// editor's timers drain.
class CueNoteEditor
{
public:
    explicit CueNoteEditor(TonquillAudioProcessor& processor) : p(processor)
    {
        for (const auto& n : p.mainSequence.getNotes())
            if (n.start < kCues * kCueLength)
                notes.push_back({ n.id, n.nn, n.start });
        pick = std::uniform_int_distribution<int>(0, static_cast<int>(notes.size()) - 1);
    }

    // A curve edit of every cue note before playing.
    void editCurvesOnce()
    {
        for (const auto& n : notes)
            p.mainSequence.movePitchPoint(n.id, 5, 5.0 / 16.0, 0.25);
        drain();
    }

    void editOnce()
    {
        trigger_edits::editCueNote(p, notes[static_cast<size_t>(pick(rng))], step++);
    }

    void drain()
    {
        p.mainSequence.flushPendingCCLanesAndPurge();
        p.serviceTriggerPublishing();
    }

private:
    TonquillAudioProcessor& p;
    std::vector<EditedNote> notes;
    std::mt19937 rng{ 3 };
    std::uniform_int_distribution<int> pick{ 0, 1 };
    int step = 0;
};

struct AudioThreadCounts
{
    long mallocs = 0, frees = 0;
    int firstBlock = -1;
    int blocksPlayingNotes = 0;
};

constexpr int kMinEdits = 40;

// Blocks back to back with trigger keys arriving (3 to 6 held), counting what each block
// allocates and frees after a warm-up. It plays on past `blocks` until the message thread has
// made kMinEdits edits, however busy the machine.
AudioThreadCounts runAudioThread(TonquillAudioProcessor& p, bool poly, int blocks, const std::atomic<int>& edits,
                                 std::atomic<bool>& done)
{
    AudioThreadCounts counts;
    juce::AudioBuffer<float> audio(2, kBlock);
    juce::MidiBuffer midi;
    midi.ensureSize(4096);
    std::mt19937 rng(7);
    std::vector<int> held;
    constexpr int kWarmUp = 150;
    for (int b = 0; b < blocks + kWarmUp || edits.load() < kMinEdits; ++b)
    {
        audio.clear();
        midi.clear();
        if (b % 37 == 0)
        {
            trigger_edits::pressOrReleaseCueKey(held, rng, midi, kCues);
        }
        test::AllocationCounter counter;
        p.processBlock(audio, midi);
        const long m = counter.count(), f = counter.freeCount();
        if (b < kWarmUp)
            continue;
        counts.mallocs += m;
        counts.frees += f;
        if ((m != 0 || f != 0) && counts.firstBlock < 0)
            counts.firstBlock = b - kWarmUp;
        const bool playing = poly ? !p.getTriggerMergedNotes().empty() : p.getCueWindow().valid;
        counts.blocksPlayingNotes += playing ? 1 : 0;
    }
    done.store(true);
    return counts;
}

class TriggerRealtimeEdits : public ::testing::TestWithParam<bool>
{
};

TEST_P(TriggerRealtimeEdits, AudioThreadNeitherAllocatesNorFreesWhileTheCuesNotesAreEdited)
{
    const bool poly = GetParam();
    TonquillAudioProcessor p;
    StoppedHost host;
    p.setPlayHead(&host);
    p.prepareToPlay(kRate, kBlock);
    p.setBuiltInKind(BuiltInInstrumentType::synth);
    p.mainSequence.setNotes(denseSketch());

    trigger_edits::playLoopingCues(p, kCues, kCueLength, poly);

    CueNoteEditor editor(p);
    editor.editCurvesOnce();

    std::atomic<bool> done{ false };
    std::atomic<int> edits{ 0 };
    AudioThreadCounts counts;
    std::thread audio([&] { counts = runAudioThread(p, poly, 2000, edits, done); });
    while (!done.load())
    {
        editor.editOnce();
        edits.fetch_add(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    audio.join();

    EXPECT_GE(edits.load(), kMinEdits);
    EXPECT_GT(counts.blocksPlayingNotes, 1000) << "the cues played";
    EXPECT_EQ(counts.mallocs, 0) << "first at block " << counts.firstBlock;
    EXPECT_EQ(counts.frees, 0) << "first at block " << counts.firstBlock;
}

INSTANTIATE_TEST_SUITE_P(Modes, TriggerRealtimeEdits, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Poly" : "Mono"; });

}  // namespace
}  // namespace tq
