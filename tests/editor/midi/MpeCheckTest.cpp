// The synth MPE check from the editor's side: the report's rows and buttons for each outcome,
// and the run on a hidden copy of the test synth with a fake measurement and report overlay
// (a second start ignored, a closed overlay reopened by the report, Match, Use Pitch Wheel,
// the editor closed while the copy is measured).

#include "editor/core/EditorFixture.h"
#include "editor/hosted/HostedViewTestSupport.h"
#include "MidiTestSupport.h"

#include "editor/files/EditorHiddenCopy.h"
#include "editor/midi/MidiSettingsState.h"
#include "editor/midi/MpeCheckState.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace tq
{
namespace
{

using Row = MpeReportRow;

// The common starting point of the report cases: a synth that sounds with a clear pitch, checked
// with 48 semitones sent. Each case then changes just the fields it is about.
MpeCheckResult soundingResult()
{
    MpeCheckResult r;
    r.madeSound = r.hasClearPitch = true;
    r.sentRange = 48;
    return r;
}

TEST (MpeCheckReportRules, RowsAndButtonsPerOutcome)
{
    // Character 31 separates the parts of the advice. The report is expected to show it as "; ",
    // as the "mpe off" case spells out.
    const juce::String advice = juce::String ("Open Settings") + juce::String::charToString (31) + "Turn MPE on";
    struct Case
    {
        const char* what;
        std::function<void (MpeCheckResult&)> change;
        bool outputIsMpe;
        std::vector<Row> rows;
        juce::StringArray buttons;
    };
    // The number that starts a row is its kind: 0 for a good result, 1 for a problem and 2 for a
    // hint. The first three cases show the precedence: an error, silence or a missing pitch gives
    // a single row and hides everything else, even though the other fields still hold the values
    // of soundingResult.
    const std::vector<Case> cases = {
        { "error", [] (MpeCheckResult& r) { r.error = "bad bundle"; }, false, { { 1, "The check could not run: bad bundle" } }, { "Check again" } },
        { "silent", [] (MpeCheckResult& r) { r.madeSound = false; }, true,
          { { 1, "Synth made no sound for a plain note (A3). Try a simple patch, then check again." } }, { "Check again" } },
        { "no pitch", [] (MpeCheckResult& r) { r.hasClearPitch = false; }, true,
          { { 2, "This patch has no clear pitch (a pad or noise?), so bends can't be measured. Try a simple patch." } }, { "Check again" } },
        { "ranges match",
          [] (MpeCheckResult& r)
          {
              r.bendTested = r.mpeOn = r.bendRangeMeasured = r.rangesMatch = true;
              r.synthRange = 48;
          },
          true,
          { { 0, "MPE is on: each note bends on its own." }, { 0, "Bend range matches: Tonquill's 48 semitones land exactly." } },
          { "Check again" } },
        { "narrower",
          [] (MpeCheckResult& r)
          {
              // With rangesMatch left unset, the wording and the Match button come from comparing
              // synthRange with sentRange: 24 is below 48, so the bends come out narrower.
              r.bendTested = r.mpeOn = r.bendRangeMeasured = true;
              r.synthRange = 24;
          },
          true,
          { { 0, "MPE is on: each note bends on its own." },
            { 1, "Synth bends 24 semitones where Tonquill sends 48, so your bends come out narrower than drawn." } },
          { "Match bend range (24)", "Check again" } },
        { "wider",
          [] (MpeCheckResult& r)
          {
              // The bend test is not marked as run here, so no row about MPE being on is expected
              // although mpeOn is set.
              r.bendRangeMeasured = r.mpeOn = true;
              r.synthRange = 96;
          },
          true, { { 1, "Synth bends 96 semitones where Tonquill sends 48, so your bends come out wider than drawn." } },
          { "Match bend range (96)", "Check again" } },
        { "unknown synth range", [] (MpeCheckResult& r) { r.bendRangeMeasured = r.mpeOn = true; }, true, {}, { "Check again" } },
        { "mpe off",
          [] (MpeCheckResult& r)
          {
              // The synth's 2 semitones differ from the 48 sent, yet neither a range row nor a
              // Match button is expected: while MPE is off, the report offers the advice and the
              // pitch wheel instead. The last row appears because the output is not MPE in this
              // case.
              r.bendTested = r.bendRangeMeasured = true;
              r.synthRange = 2;
          },
          false,
          { { 1, "MPE is off: a bend on one note moves every note." }, { 2, "Open Settings; Turn MPE on" },
            { 2, "Tonquill is sending Pitch Wheel right now, not MPE." } },
          { "Check again", "Use Pitch Wheel instead" } },
        { "expression",
          [] (MpeCheckResult& r)
          {
              // Slide was tested but not marked as changing the sound, which gives a hint with the
              // remedy and not a problem row.
              r.pressureTested = r.slideTested = true;
              r.pressureChangesSound = true;
          },
          true,
          { { 0, "Pressure changes the sound." }, { 2, "Slide (CC74) doesn't change this patch (map it in the synth to use it)." } },
          { "Check again" } },
    };
    for (const auto& c : cases)
    {
        auto result = soundingResult();
        c.change (result);
        const auto built = buildMpeCheckReport (result, "Synth", advice, c.outputIsMpe);
        EXPECT_EQ (built.report.title, "MPE check: Synth");
        EXPECT_EQ (built.report.rows, c.rows) << c.what;
        EXPECT_EQ (built.report.buttons, c.buttons) << c.what;
    }
}

// ---- the run ----------------------------------------------------------------------------------

struct DialogLog
{
    // Held by shared_ptr outside the dialogs, so the counts and reports span all the overlays a
    // test opens and outlive each of them.
    int made = 0, finished = 0;
    std::vector<MpeReport> reports;
};

class FakeMpeDialog : public MpeCheckDialog
{
public:
    explicit FakeMpeDialog (std::shared_ptr<DialogLog> l) : log (std::move (l)) { ++log->made; }
    void setReport (const MpeReport& report) override { log->reports.push_back (report); }
    void finish() override
    {
        // Counted before onClose runs, because the editor drops its dialog in that callback;
        // nothing in this object is touched afterwards.
        ++log->finished;
        if (onClose)
            onClose();
    }

private:
    std::shared_ptr<DialogLog> log;
};

// What the measuring thread sees; it waits for the test to let it finish.
struct Measurement
{
    // The fields are atomic because the measuring thread and the test thread both use them while a
    // run is under way.
    std::atomic<bool> release { false };
    std::atomic<int> runs { 0 }, finishedRuns { 0 }, lastSentRange { 0 };
    std::atomic<bool> mpeOn { true };
    std::atomic<int> synthRange { 48 };
};

struct MpeCheckRun : test::EditorTest
{
    std::shared_ptr<DialogLog> log = std::make_shared<DialogLog>();
    std::shared_ptr<Measurement> measurement = std::make_shared<Measurement>();
    std::vector<int> mpeRequests;
    juce::String synthName;

    void SetUp() override
    {
        EditorTest::SetUp();
        makeProcessor (juce::AudioProcessor::wrapperType_VST3);
        auto& e = openEditor();
        e.stopTicking();
        // The log is captured by its shared_ptr, so each overlay made later writes to the same
        // log.
        e.mpeCheck->makeDialog = [log = log] { return std::make_unique<FakeMpeDialog> (log); };
        // The shared_ptr is copied into the function instead of capturing the fixture, so the
        // state stays alive for a measuring thread that is still running after the editor is gone.
        e.mpeCheck->measure = [m = measurement] (juce::AudioPluginInstance&, double, int sent)
        {
            // Raised before the wait, so a test can tell that a measurement has begun and is being
            // held.
            ++m->runs;
            m->lastSentRange = sent;
            // Waits for at most 3000 * 10 ms, about 30 seconds, so a test that never releases the
            // run does not leave the thread hanging for good.
            for (int i = 0; i < 3000 && ! m->release.load(); ++i)
                std::this_thread::sleep_for (std::chrono::milliseconds (10));
            MpeCheckResult r;
            r.madeSound = r.hasClearPitch = r.bendTested = r.bendRangeMeasured = true;
            r.mpeOn = m->mpeOn.load();
            r.sentRange = sent;
            r.synthRange = m->synthRange.load();
            // Whether the ranges match depends on what the editor sent, so a second run after
            // Match gives a different report without the test changing synthRange.
            r.rangesMatch = sent == r.synthRange;
            ++m->finishedRuns;
            return r;
        };
        e.midiSettings->sendMpeConfiguration = [this] (int members) { mpeRequests.push_back (members); };
    }

    void loadSynth()
    {
        synthName = test::adoptTestSynth (*processor);
        ASSERT_FALSE (synthName.isEmpty());
    }

    // Lets the running measurement finish and waits for its report.
    bool finishMeasurement (size_t reportsBefore)
    {
        // Starting a check already logs a "Checking" report, so reportsBefore has to be counted
        // after the start; counted earlier, that report would satisfy the first half of the
        // condition.
        measurement->release = true;
        const bool ok = test::pumpUntil ([&] { return log->reports.size() > reportsBefore && ! editor->mpeCheckRunning; }, 30000);
        // Holds the next run again, so a test can look at the running state before it lets that
        // run finish.
        measurement->release = false;
        return ok;
    }
};

TEST_F (MpeCheckRun, WithoutAHostedSynthNothingStarts)
{
    editor->startMpeCheck();
    EXPECT_FALSE (editor->mpeCheckRunning);
    EXPECT_EQ (log->made, 0);
    EXPECT_EQ (editor->mpeCheck->dialog, nullptr);
}

TEST_F (MpeCheckRun, ChecksAHiddenCopyAndReopensAClosedOverlayWithTheReport)
{
    loadSynth();
    // Differs from the 48 semitones the fake measurement reports, so the first report has a Match
    // button to offer.
    processor->mpePitchBendRange = 24;
    editor->onCheckMpe();  // the synth view's "Check MPE"
    ASSERT_TRUE (editor->mpeCheckRunning);
    ASSERT_EQ (log->made, 1);
    auto* overlay = editor->mpeCheck->dialog.get();
    ASSERT_NE (overlay, nullptr);
    EXPECT_EQ (overlay->getParentComponent(), editor.get());
    EXPECT_EQ (overlay->getBounds(), editor->getLocalBounds());
    ASSERT_EQ (log->reports.size(), 1u);
    EXPECT_EQ (log->reports[0].title, "Checking " + synthName + "...");
    EXPECT_EQ (log->reports[0].rows,
               (std::vector<Row> { { 3, "Listening to a hidden copy of " + synthName + " (the one you play is not touched)." } }));
    EXPECT_TRUE (log->reports[0].buttons.isEmpty());
    // No button handler is set while the check runs; the report with the result brings the handler
    // along with its buttons.
    EXPECT_FALSE (overlay->onButton);

    // The running flag turns the second start away before it makes an overlay or logs a report.
    editor->startMpeCheck();  // a second start while one runs
    EXPECT_EQ (log->made, 1);
    EXPECT_EQ (log->reports.size(), 1u);

    // Closing the overlay does not cancel the measurement. The single run still ends and its
    // report opens a second overlay.
    overlay->finish();  // the user closes the overlay while the copy is measured
    EXPECT_EQ (editor->mpeCheck->dialog, nullptr);
    EXPECT_EQ (overlay->getParentComponent(), nullptr);

    ASSERT_TRUE (finishMeasurement (1));
    EXPECT_EQ (measurement->runs.load(), 1);
    EXPECT_EQ (measurement->lastSentRange.load(), 24);
    EXPECT_EQ (log->made, 2) << "the report opens the overlay again";
    ASSERT_NE (editor->mpeCheck->dialog, nullptr);
    // Refers to an element of a vector that grows with the next check, so it must be read before
    // the button press below.
    const auto& report = log->reports.back();
    EXPECT_EQ (report.title, "MPE check: " + synthName);
    EXPECT_EQ (report.buttons, juce::StringArray ({ "Match bend range (48)", "Check again" }));
    EXPECT_EQ (processor->synthHost.getPluginName(), synthName) << "the synth that plays is untouched";

    // Match: the range follows the synth, then the check runs again and now matches.
    editor->mpeCheck->dialog->onButton (0);
    // Index 0 is the Match button of the report just shown. Pressing it raises the stored range
    // from 24 to the measured 48 and starts a new check at once.
    EXPECT_EQ (processor->mpePitchBendRange.load(), 48);
    EXPECT_EQ (editor->roll.hintText, "MPE bend range set to 48 to match the synth");
    EXPECT_TRUE (editor->mpeCheckRunning);
    EXPECT_EQ (log->reports.back().title, "Checking " + synthName + "...");
    // The new "Checking" report is already in the log at this point, so its current size is the
    // right count to wait beyond.
    ASSERT_TRUE (finishMeasurement (log->reports.size()));
    EXPECT_EQ (measurement->lastSentRange.load(), 48);
    EXPECT_EQ (log->reports.back().buttons, juce::StringArray ({ "Check again" }));
    EXPECT_EQ (log->reports.back().rows.back(), (Row { 0, "Bend range matches: Tonquill's 48 semitones land exactly." }));

    // Check again; an index outside the buttons does nothing.
    editor->mpeCheck->dialog->onButton (5);
    EXPECT_FALSE (editor->mpeCheckRunning);
    // The button list has shrunk to one entry now that the ranges match, so index 0 means "Check
    // again" here and no longer Match.
    editor->mpeCheck->dialog->onButton (0);
    EXPECT_TRUE (editor->mpeCheckRunning);
    ASSERT_TRUE (finishMeasurement (log->reports.size()));
    // The first check, the one started by Match and this repeat make three; the ignored start and
    // the index outside the list added none.
    EXPECT_EQ (measurement->runs.load(), 3);
}

TEST_F (MpeCheckRun, UsePitchWheelClosesTheReportAndSwitchesTheOutput)
{
    loadSynth();
    measurement->mpeOn = false;
    // Released before the start, so the measurement passes straight through its wait and no
    // finishMeasurement call is needed.
    measurement->release = true;
    editor->startMpeCheck();
    ASSERT_TRUE (test::pumpUntil ([&] { return ! editor->mpeCheckRunning; }, 30000));
    ASSERT_NE (editor->mpeCheck->dialog, nullptr);
    // A copy, so it stays valid whatever is logged later.
    const auto buttons = log->reports.back().buttons;
    ASSERT_EQ (buttons, juce::StringArray ({ "Check again", "Use Pitch Wheel instead" }));
    EXPECT_EQ (log->reports.back().rows.front(), (Row { 1, "MPE is off: a bend on one note moves every note." }));

    editor->mpeCheck->dialog->onButton (1);
    EXPECT_EQ (log->finished, 1);
    EXPECT_EQ (editor->mpeCheck->dialog, nullptr);
    // Mode 1 is the pitch wheel output, as the pill's state in the next check confirms.
    EXPECT_EQ (processor->midiOutputMode.load(), 1);
    EXPECT_TRUE (editor->outputModePill.values.pitchWheelMode);
    // A configuration with no member channels turns the MPE zone off, so the synth is told to
    // leave MPE when the output changes.
    EXPECT_EQ (mpeRequests, (std::vector<int> { 0 }));
    EXPECT_EQ (editor->roll.hintText, "MIDI out: Pitch Wheel (one bend for all notes)");
    // Unlike Match, this button does not start another check.
    EXPECT_EQ (measurement->runs.load(), 1);
}

TEST_F (MpeCheckRun, ACopyThatCannotBeMadeIsReported)
{
    // Calls the completion step directly with a null copy and an error text, the way a failed load
    // would arrive, so no synth has to be loaded.
    HiddenCopyRequest request;
    request.name = "Ghost";
    request.check = editor->mpeCheck->measure;
    // Set by hand because startMpeCheck is bypassed; the completion step has to clear it even on
    // failure, or later starts would be ignored.
    editor->mpeCheckRunning = true;
    onHiddenCopyLoaded (EditorRef (editor.get()), nullptr, "no such bundle", std::move (request));
    EXPECT_FALSE (editor->mpeCheckRunning);
    ASSERT_EQ (log->made, 1) << "the report opens the overlay";
    const auto& report = log->reports.back();
    EXPECT_EQ (report.title, "MPE check: Ghost");
    EXPECT_EQ (report.rows, (std::vector<Row> { { 1, "The check could not run: no such bundle" } }));
    EXPECT_EQ (report.buttons, juce::StringArray ({ "Check again" }));
    // The measuring function takes the copy by reference, so it must not be reached when there is
    // none.
    EXPECT_EQ (measurement->runs.load(), 0);
}

// The measuring thread outlives the editor; the copy is released on the message thread.
struct MpeCheckConcurrency : MpeCheckRun
{
};

TEST_F (MpeCheckConcurrency, TheEditorClosesWhileTheCopyIsMeasured)
{
    loadSynth();
    editor->startMpeCheck();
    // Waits until the measurement is really being held; closing earlier would only cover the
    // loading of the copy.
    ASSERT_TRUE (test::pumpUntil ([&] { return measurement->runs.load() == 1; }, 30000));
    // The editor goes first and the release follows, so the result is certain to arrive after its
    // destruction.
    editor.reset();
    measurement->release = true;
    ASSERT_TRUE (test::pumpUntil ([&] { return measurement->finishedRuns.load() == 1; }, 30000));
    // finishedRuns rises just before the measuring function returns, so the result may not have
    // been posted yet. The condition never becomes true, which keeps messages running for the
    // whole 200 ms and gives a late report the chance to show up.
    test::pumpUntil ([] { return false; }, 200);  // the posted result runs with no editor
    EXPECT_EQ (log->reports.size(), 1u) << "only the checking row; no report for a closed editor";
    // The processor outlives the editor, and the synth it hosts must still be loaded after the
    // hidden copy is gone.
    EXPECT_TRUE (processor->synthHost.isPluginLoaded());
}

} // namespace
} // namespace tq
