#pragma once

// The classic extractor's background run over a whole layer: one thread per run over copies of
// the snapshot's grid, its notes converted and handed to the message thread (an empty list
// when cancelled or when nothing was found).

#include "analysis/ClassicExtractor.h"
#include "model/NoteData.h"

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace tq
{

// The analysed mono input from `startBeat` at `rate` (none: the grid alone).
struct ClassicExtractInput
{
    std::shared_ptr<const std::vector<float>> samples;
    double rate = 0.0, startBeat = 0.0;
    int windowSize = 0;  // the grid's FFT size; 0 for "BLEND"
    double tuningA4 = 440.0;
};

class ClassicExtractJob
{
public:
    using Completion = std::function<void (std::vector<NoteData>)>;

    ClassicExtractJob() = default;
    ~ClassicExtractJob();

    ClassicExtractJob (const ClassicExtractJob&) = delete;
    ClassicExtractJob& operator= (const ClassicExtractJob&) = delete;

    // Cancels and joins a previous run, then starts this one. False when no thread could be
    // started (nothing runs and nothing is posted).
    bool start (std::vector<float> grid, std::vector<float> frameLevels, int frames, double startBeat, double endBeat,
                double tempo, ClassicExtractParams params, Completion onDone, ClassicExtractInput input = {});
    void cancel() noexcept { cancelFlag = true; }
    bool isRunning() const noexcept { return running.load(); }
    bool cancelRequested() const noexcept { return cancelFlag.load(); }

    // Runs on the worker before the extraction (tests hold the run here).
    std::function<void()> onWorkerStart;

private:
    void stopWorker();

    std::thread worker;
    std::atomic<bool> cancelFlag { false };
    std::atomic<bool> running { false };
};

} // namespace tq
