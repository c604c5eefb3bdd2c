// The tracker's frame step allocates and locks nothing, and runs while another thread writes
// its settings, curves and pad bank.

#include "voice/engine/TrackerRig.h"

#include "support/AllocationCounter.h"
#include "support/LockCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace tq
{
namespace
{

using namespace testtracker;

// Frames of a whole performance: a sung note with routes, a glide, a whisper, drum hits, silence.
std::vector<Frame> performance()
{
    std::vector<Frame> frames;
    auto add = [&frames](const Frame& f, int n) { frames.insert(frames.end(), static_cast<size_t>(n), f); };
    auto sung = voiced(60.0f);
    sung.jaw = 0.4f;
    sung.tongue = 0.6f;
    sung.punch = 0.7f;
    sung.reso = 0.5f;
    sung.shapeValid = true;
    sung.shape[2] = 0.8f;
    add(sung, 40);
    for (int i = 0; i < 40; ++i)
        add(voiced(60.0f + 0.1f * static_cast<float>(i)), 1);
    add(silent(), 30);
    add(hiss(), 3);
    add(voiced(63.0f), 20);
    add(silent(), 30);
    Frame drum = hiss();
    drum.noise = 0.0f;
    drum.shapeValid = true;
    for (auto& v : drum.shape)
        v = 0.25f;
    for (int i = 0; i < 4; ++i)
    {
        add(drum, 3);
        add(silent(), 12);
    }
    return frames;
}

TriggerBankEntry flatPad(int note)
{
    TriggerBankEntry e;
    e.hasProfile = true;
    e.templateCount = 0;
    e.note = note;
    for (auto& v : e.meanProfile)
        v = 0.25f;
    return e;
}

TEST(VoiceTrackerRealtime, FrameStepAllocatesAndLocksNothing)
{
    TrackerRig rig(48.0, true);
    for (int i = 0; i < kNumVoiceRoutes; ++i)
        rig.t.routeFields(i).on->store(true);
    rig.t.routeReleaseMs[kRouteJaw] = 50;
    rig.t.cc14bit = true;
    rig.t.vowelTune = 0.5f;
    const auto pad = flatPad(40);
    rig.t.bank.publish(&pad, 1);
    rig.t.bank.triggersLive = true;
    int sent = 0;
    rig.t.beginTake(48000.0, 128, 48.0, [&sent](const juce::MidiMessage&) { ++sent; });
    const auto frames = performance();
    rig.run(frames[0]);  // the first frame copies the bank

    test::AllocationCounter allocations;
    test::LockCounter locks;
    for (const auto& f : frames)
        rig.run(f);
    EXPECT_EQ(allocations.count(), 0);
    EXPECT_EQ(locks.count(), 0);
    EXPECT_GT(rig.t.kitFireCount.load(), 0);
    EXPECT_GT(sent, 100);
}

TEST(VoiceTrackerConcurrency, SettingsCurvesAndBankWrittenWhileFramesRun)
{
    TrackerRig rig(48.0, true);
    rig.t.bank.triggersLive = true;
    const float sensitivity = rig.t.sensitivity.load();
    const int noteEntryMode = rig.t.noteEntryMode.load();
    const int bendPolicy = rig.t.bendPolicy.load();
    const auto scaleMask = rig.t.tuneScaleMask.load();
    const auto frames = performance();
    std::atomic<bool> stop{ false };
    std::atomic<int> rounds{ 0 };
    std::thread analysis([&] {
        while (!stop.load())
        {
            for (const auto& f : frames)
                rig.run(f);
            rounds.fetch_add(1);
        }
    });

    // The message thread: settings, curves and banks, and readers of the published records.
    for (int i = 0; rounds.load() < 20 || i < 2000; ++i)
    {
        rig.t.sensitivity = 0.3f + 0.01f * static_cast<float>(i % 20);
        rig.t.noteEntryMode = i % 4;
        rig.t.bendPolicy = i % 2;
        rig.t.tuneScaleMask = static_cast<std::uint16_t>(i % 2 != 0 ? 0xAB5 : 0xFFF);
        rig.t.routeFields(i % kNumVoiceRoutes).on->store(i % 3 != 0);
        rig.t.routeCcScope[static_cast<size_t>(i % kNumVoiceRoutes)] = i % 4;
        const float curve[3] = { static_cast<float>(i % 2), 0.5f, static_cast<float>((i + 1) % 2) };
        writeCurveTable33(rig.t.routeCurves[static_cast<size_t>(i % kNumVoiceRoutes)], curve, 3);
        const TriggerBankEntry pads[2] = { flatPad(36 + i % 8), flatPad(50) };
        rig.t.bank.publish(pads, 1 + i % 2);
        VoiceTracker::Shape16 shape;
        VoiceTracker::KitDiagnosis diagnosis;
        rig.t.featureSnapshot.tryRead(shape);
        rig.t.kitDiagnosis.read(diagnosis);
        for (int r = 0; r < kNumVoiceRoutes; ++r)
        {
            const float out = rig.t.routeOutput[static_cast<size_t>(r)].load();
            ASSERT_GE(out, 0.0f);
            ASSERT_LE(out, 1.0f);
        }
        if (i % 64 == 0)
            std::this_thread::yield();
    }
    // Then two rounds on settled settings and one bank: how often pads fire while everything
    // keeps changing depends on the two threads' speeds; a settled tracker fires whatever they are.
    rig.t.sensitivity = sensitivity;
    rig.t.noteEntryMode = noteEntryMode;
    rig.t.bendPolicy = bendPolicy;
    rig.t.tuneScaleMask = scaleMask;
    const auto settledPad = flatPad(40);
    rig.t.bank.publish(&settledPad, 1);
    const int settled = rounds.load() + 2;
    while (rounds.load() <= settled)
        std::this_thread::yield();
    stop = true;
    analysis.join();
    EXPECT_GE(rounds.load(), 20);
    EXPECT_GT(rig.t.kitFireCount.load(), 0);
}

// A record read while it is rewritten is either one whole version or refused. A writer that never
// rests can refuse every read, so it rests after every 64 versions until the reader has read once:
// a read then always succeeds, and the reads between overlap the writes.
TEST(VoiceTrackerConcurrency, SequencedRecordsAreNeverTorn)
{
    struct Wide
    {
        std::int32_t v[64];
    };
    SeqRecord<Wide> record;
    std::atomic<bool> stop{ false };
    std::atomic<int> rests{ 0 }, readInRest{ 0 };
    std::thread writer([&] {
        Wide w;
        for (std::int32_t k = 0; !stop.load(); ++k)
        {
            std::fill(std::begin(w.v), std::end(w.v), k);
            record.publish(w);
            if (k % 64 == 63)
            {
                rests.fetch_add(1);
                while (!stop.load() && readInRest.load() < rests.load())
                    std::this_thread::yield();
            }
        }
    });
    int restingReads = 0, refusedAtRest = 0, torn = 0;
    for (int i = 0; i < 200000 || restingReads < 10; ++i)
    {
        Wide w;
        const bool resting = readInRest.load() < rests.load();
        const bool read = record.tryRead(w);
        if (resting)
        {
            refusedAtRest += read ? 0 : 1;
            ++restingReads;
            readInRest.fetch_add(1);
        }
        if (read && std::any_of(std::begin(w.v), std::end(w.v), [&](std::int32_t x) { return x != w.v[0]; }))
            ++torn;
    }
    stop = true;
    writer.join();
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(refusedAtRest, 0) << "a resting writer's record was refused";
}

}  // namespace
}  // namespace tq
