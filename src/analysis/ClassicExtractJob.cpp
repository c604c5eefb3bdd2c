/*
 * Runs the note extraction on a worker thread that owns its buffers, then posts the converted
 * notes to the message thread. Starting, like destruction, first cancels and joins the run before,
 * so a job has at most one worker. The cancel flag goes to the worker and `running` comes back
 * from it.
 */
#include "analysis/ClassicExtractJob.h"

#include "analysis/MessageThreadPost.h"
#include "analysis/SketchNoteConversion.h"

#include <system_error>

namespace tq
{

ClassicExtractJob::~ClassicExtractJob()
{
    stopWorker();
}

void ClassicExtractJob::stopWorker()
{
    cancelFlag = true;
    // A finished thread stays joinable, and destroying or assigning over a joinable `std::thread`
    // terminates the program.
    if (worker.joinable())
        worker.join();
}

bool ClassicExtractJob::start (std::vector<float> grid, std::vector<float> frameLevels, int frames, double startBeat,
                               double endBeat, double tempo, ClassicExtractParams params, Completion onDone, ClassicExtractInput input)
{
    stopWorker();
    cancelFlag = false;
    // Set before the thread exists: set afterwards, it could overwrite the worker's own false.
    running = true;
    try
    {
        worker = std::thread ([this, grid = std::move (grid), levels = std::move (frameLevels), frames, startBeat, endBeat,
                               tempo, params, onDone = std::move (onDone), hold = onWorkerStart, input = std::move (input)]() mutable {
            if (hold)
                hold();
            ClassicExtractRequest q;
            q.grid = grid.data();
            q.frames = frames;
            q.startBeat = startBeat;
            q.endBeat = endBeat;
            q.tempo = tempo;
            // Levels count only when they cover the frames: 99 for 100 frames give null, and the
            // extraction goes unweighted.
            q.frameLevels = levels.size() >= static_cast<size_t> (frames) && ! levels.empty() ? levels.data() : nullptr;
            if (input.samples != nullptr && ! input.samples->empty())
            {
                q.input = input.samples->data();
                q.inputCount = static_cast<std::int64_t> (input.samples->size());
                q.inputRate = input.rate;
                q.inputStartBeat = input.startBeat;
                q.windowSize = input.windowSize;
                q.tuningA4 = input.tuningA4;
            }
            // With no frames the extractor returns an empty list before it reads a cell, and the
            // completion is still posted.
            if (grid.size() < static_cast<size_t> (frames) * static_cast<size_t> (q.bins))
                q.frames = 0;
            auto notes = ClassicExtractor::extractNotes (q, params, &cancelFlag);
            running = false;
            std::vector<NoteData> made;
            if (! cancelFlag.load() && ! notes.empty())
                made = sketchNotesToNoteData (notes);
            // Captures no `this`, so the completion may run after the job is gone; `isRunning` is
            // already false by then.
            postToMessageThread ([onDone = std::move (onDone), made = std::move (made)]() mutable {
                if (onDone)
                    onDone (std::move (made));
            });
        });
    }
    catch (const std::system_error&)
    {
        running = false;
        return false;
    }
    return true;
}

} // namespace tq
