// Trigger mode's block on a big sketch while the message thread edits the cues' notes: the real
// processor with the built-in synth, 48 kHz, 64-sample blocks, a stopped host (the own transport
// plays), eight 4-beat cues looping their last two beats while held. An audio thread runs
// blocks back to back for 4 s with trigger keys arriving (3 to 6 held); the message thread edits
// the cues' notes about 60 times a second (moves, transposes, pitch and pressure point moves in
// update brackets, deletes and re-adds) and drains what the editor's timers drain.
//
// Counters: "worst_mid_pct" the worst block of the middle 99.9 % as a share of the block's
// duration, "median_ms", "worst_ms" (raw), and the heap allocations and frees made on the
// audio thread (through operator new and delete).

#include "../tests/support/TriggerCueEdits.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <new>
#include <random>
#include <thread>
#include <vector>

namespace
{

thread_local bool countingThread = false;
std::atomic<long> audioMallocs{ 0 }, audioFrees{ 0 };

void* allocate(std::size_t size)
{
    if (countingThread)
        audioMallocs.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void release(void* p) noexcept
{
    if (countingThread && p != nullptr)
        audioFrees.fetch_add(1, std::memory_order_relaxed);
    std::free(p);
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate(size); } catch (...) { return nullptr; }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate(size); } catch (...) { return nullptr; }
}
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }

namespace
{

constexpr double kRate = 48000.0;
constexpr int kBlock = 64;
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kRunMs = 500;  // a smoke run
#else
constexpr int kRunMs = 4000;
#endif
constexpr int kCues = 8;
constexpr double kCueLength = 4.0;

using tq::trigger_edits::denseSketch;
using tq::trigger_edits::EditedNote;
using tq::trigger_edits::StoppedHost;
using tq::trigger_edits::editCueNote;

void BM_TriggerBlockWithEdits(benchmark::State& state)
{
    const bool poly = state.range(0) == 1;
    const int count = static_cast<int>(state.range(1));

    tq::TonquillAudioProcessor p;
    StoppedHost host;
    p.setPlayHead(&host);
    p.prepareToPlay(kRate, kBlock);
    p.setBuiltInKind(tq::BuiltInInstrumentType::synth);
    p.mainSequence.setNotes(denseSketch(count));
    tq::trigger_edits::playLoopingCues(p, kCues, kCueLength, poly);

    std::vector<EditedNote> edited;
    for (const auto& n : p.mainSequence.getNotes())
        if (n.start < kCues * kCueLength)
            edited.push_back({ n.id, n.nn, n.start });
    for (const auto& n : edited)  // the curves were edited once before playing
        p.mainSequence.movePitchPoint(n.id, 5, 5.0 / 16.0, 0.25);
    p.mainSequence.flushPendingCCLanesAndPurge();

    for (auto _ : state)
    {
        audioMallocs.store(0);
        audioFrees.store(0);
        std::atomic<bool> done{ false };
        std::vector<double> ms;
        std::thread audio([&] {
            juce::AudioBuffer<float> buffer(2, kBlock);
            juce::MidiBuffer midi;
            midi.ensureSize(4096);
            std::mt19937 rng(7);
            std::vector<int> held;
            ms.reserve(1 << 22);
            const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kRunMs);
            for (int b = 0; std::chrono::steady_clock::now() < end && ms.size() + 1 < ms.capacity(); ++b)
            {
                buffer.clear();
                midi.clear();
                if (b % 18 == 0)  // about 20 note-ons an audio second
                {
                    tq::trigger_edits::pressOrReleaseCueKey(held, rng, midi, kCues);
                }
                const auto start = std::chrono::steady_clock::now();
                countingThread = b >= 200;  // after a warm-up
                p.processBlock(buffer, midi);
                countingThread = false;
                const auto took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
                if (b >= 200)
                    ms.push_back(took);
            }
            done.store(true);
        });
        int step = 0;
        while (!done.load())
        {
            editCueNote(p, edited[static_cast<size_t>(step * 7919) % edited.size()], step);
            ++step;
            std::this_thread::sleep_for(std::chrono::microseconds(16667));
        }
        audio.join();

        std::sort(ms.begin(), ms.end());
        const double blockMs = kBlock / kRate * 1000.0;
        const size_t n = ms.size();
        const size_t cut = n / 2000;  // 0.05 % at each end
        const double worstMiddle = n > 0 ? ms[n - 1 - cut] : 0.0;
        state.counters["worst_mid_ms"] = worstMiddle;
        state.counters["worst_mid_pct"] = 100.0 * worstMiddle / blockMs;
        state.counters["median_ms"] = n > 0 ? ms[n / 2] : 0.0;
        state.counters["worst_ms"] = n > 0 ? ms.back() : 0.0;
        state.counters["blocks"] = static_cast<double>(n);
        state.counters["edits"] = step;
        state.counters["audio_mallocs"] = static_cast<double>(audioMallocs.load());
        state.counters["audio_frees"] = static_cast<double>(audioFrees.load());
    }
}

}  // namespace

BENCHMARK(BM_TriggerBlockWithEdits)
    ->ArgNames({ "poly", "notes" })
    ->ArgsProduct({ { 1, 0 }, { 20000, 2000 } })
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
