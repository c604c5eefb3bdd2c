#pragma once

// An editor opened on a processor whose block the test drives like a recording host, with the
// recording settings the drain reads put back afterwards and the drain's process-wide values
// and breadcrumb log reset.

#include "editor/core/EditorFixture.h"
#include "app/AppSettings.h"
#include "editor/files/RecordDrainBreadcrumbs.h"
#include "editor/core/TonquillAudioProcessorEditor.h"
#include "pianoroll/core/RollClock.h"
#include "processor/block/BlockDriver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>

namespace tq::test
{

inline constexpr double kSpb = BlockDriver::kSamplesPerBeat;

inline std::int64_t sampleOf (double beat)
{
    return static_cast<std::int64_t> (std::llround (beat * kSpb));
}


// The window settings an editor may change are put back by EditorTest.
class TakeDrainTest : public EditorTest
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        const auto& s = AppSettings::getInstance();
        saved = { s.recordSimplifyMode, s.recordSimplifyStrength, s.recordSimplifyStrengthExpr, s.recordCaptureLFOs,
                  s.preserveFineTuning, s.recordRawAndSimplified };
        applyRecordingSettings ({});
    }

    void TearDown() override
    {
        editor.reset();
        rig.reset();
        applyRecordingSettings (saved);
        if (const auto log = getRecordDrainLogPath(); log != juce::File())
            log.deleteFile();
        resetRecordDrainLogForTests();
        EditorTest::TearDown();
    }

    // A fresh processor and editor; the drain's process-wide values start over. Without an
    // expression choice the processor records as a new one does.
    void open (std::optional<bool> expression)
    {
        editor.reset();
        rig = std::make_unique<RecordRig> (expression);
        recordDrainProcessState() = {};
        resetRecordDrainLogForTests();
        editor = std::make_unique<TonquillAudioProcessorEditor> (rig->p);
        editor->roll.clock = &clock;
    }

    // MIDI for the block that starts at a sample and lasts n samples.
    using BlockInput = std::function<void (std::int64_t start, int n, juce::MidiBuffer&)>;

    // Runs blocks of 512 samples and the two drain steps every 800 samples (60 ticks a second),
    // as the editor's timer does; returns the number of ticks.
    int runAndTick (std::int64_t samples, const std::function<void (int)>& afterTick = {}, const BlockInput& input = {})
    {
        const auto end = rig->position + samples;
        std::int64_t nextTick = rig->position + 800;
        int ticks = 0;
        while (rig->position < end)
        {
            const auto start = rig->position;
            if (input)
                rig->block (512, [&] (juce::MidiBuffer& m) { input (start, 512, m); });
            else
                rig->block (512);
            while (rig->position >= nextTick)
            {
                nextTick += 800;
                clock.advance (1000.0 / 60.0);
                const int drained = editor->drainRecordedTakes();
                editor->commitControllerTakeIfEnded();
                ++ticks;
                if (afterTick)
                    afterTick (drained);
            }
        }
        return ticks;
    }

    juce::String logText() const { return getRecordDrainLogPath().loadFileAsString(); }

    struct RecordingSettings
    {
        int mode = 0;
        float strength = 1.0f, strengthExpr = 0.75f;
        bool captureLfos = true, preserveFineTuning = false, rawAndSimplified = false;
    };

    static void applyRecordingSettings (const RecordingSettings& r)
    {
        auto& s = AppSettings::getInstance();
        s.recordSimplifyMode = r.mode;
        s.recordSimplifyStrength = r.strength;
        s.recordSimplifyStrengthExpr = r.strengthExpr;
        s.recordCaptureLFOs = r.captureLfos;
        s.preserveFineTuning = r.preserveFineTuning;
        s.recordRawAndSimplified = r.rawAndSimplified;
    }

    SteppedRollClock clock;
    std::unique_ptr<RecordRig> rig;

private:
    RecordingSettings saved;
};

} // namespace tq::test
