// The MPE check's hidden copy: what the created instance is given, the thread the check runs
// on, the release and deletion on the message thread (with and without the editor), the load
// failure texts, and a real second instance of the test synth.

#include "editor/core/EditorFixture.h"
#include "editor/hosted/HostedViewTestSupport.h"

#include "editor/files/EditorHiddenCopy.h"

#include <gtest/gtest.h>

#include <atomic>

#ifndef TQ_VST3_TQ_TEST_SYNTH_VST3_BUNDLE
#error "the test synth's bundle path is missing"
#endif

namespace tq
{
namespace
{

// What happened to a stand-in instance, kept beyond its life.
struct InstanceLog
{
    // A copy of the bytes the instance was given, so it can be read after the instance is gone.
    juce::MemoryBlock stateGiven;
    double preparedRate = 0.0;
    int preparedBlock = 0;
    bool busesEnabled = false;
    // Atomic because the release and the deletion could come from another thread, which is the
    // very thing the tests look for.
    std::atomic<bool> released { false }, deleted { false };
    std::atomic<bool> releasedOnMessageThread { false }, deletedOnMessageThread { false };
    std::atomic<bool> releasedBeforeDeletion { false };
};

// A silent plug-in that records its life in the log. Its one output bus is declared disabled, so
// finding it enabled in prepareToPlay proves that the code under test switched it on.
class StandInInstance : public juce::AudioPluginInstance
{
public:
    explicit StandInInstance (InstanceLog& l)
        : juce::AudioPluginInstance (BusesProperties().withOutput ("Out", juce::AudioChannelSet::stereo(), false)), log (l)
    {
    }
    ~StandInInstance() override
    {
        log.deletedOnMessageThread = juce::MessageManager::existsAndIsCurrentThread();
        log.releasedBeforeDeletion = log.released.load();
        // Set last: a test that waits for deleted can then rely on the two flags above being
        // final.
        log.deleted = true;
    }
    void fillInPluginDescription (juce::PluginDescription& d) const override { d.name = "Stand-in"; }
    const juce::String getName() const override { return "Stand-in"; }
    void prepareToPlay (double rate, int block) override
    {
        log.preparedRate = rate;
        log.preparedBlock = block;
        // Reads the state at the moment of preparing, so enabling the bus afterwards would not
        // count.
        log.busesEnabled = getBus (false, 0) != nullptr && getBus (false, 0)->isEnabled();
    }
    void releaseResources() override
    {
        log.releasedOnMessageThread = juce::MessageManager::existsAndIsCurrentThread();
        log.released = true;
    }
    void processBlock (juce::AudioBuffer<float>& b, juce::MidiBuffer&) override { b.clear(); }
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void* data, int size) override { log.stateGiven.replaceAll (data, static_cast<size_t> (size)); }

private:
    // Only a reference, so the log has to outlive the instance. Tests therefore wait for the
    // deletion before their local log goes out of scope.
    InstanceLog& log;
};

// Runs the steps after a copy is created with a prepared request, and collects what comes back.
// The check's observations are atomics since it runs on a worker; the reports are a plain vector
// filled by the editor's callback.
struct HiddenCopy : test::EditorTest
{
    struct Report
    {
        MpeCheckResult result;
        juce::String name;
        bool onMessageThread = false;
        // Whether mpeCheckRunning was already false when the report arrived, so that a handler may
        // start another check.
        bool flagClearedFirst = false;
    };
    std::vector<Report> reports;
    // Starts as true so that a check that never ran cannot pass for one that ran off the message
    // thread.
    std::atomic<bool> checkOnMessageThread { true };
    std::atomic<int> checkRuns { 0 };
    std::atomic<int> rangeSeen { 0 };
    std::atomic<double> rateSeen { 0.0 };
    juce::String instanceName;

    void SetUp() override
    {
        EditorTest::SetUp();
        makeProcessor (juce::AudioProcessor::wrapperType_VST3);
        auto& e = openEditor();
        e.stopTicking();
        // Replaces the editor's own evaluation, so a result is only recorded here.
        e.evaluateMpeCheck = [this] (const MpeCheckResult& r, const juce::String& name)
        {
            reports.push_back ({ r, name, juce::MessageManager::existsAndIsCurrentThread(), ! editor->mpeCheckRunning });
        };
    }

    HiddenCopyRequest request (const juce::String& name)
    {
        HiddenCopyRequest r;
        r.state.append ("STATE", 5);
        r.sampleRate = 48000.0;
        // Above the allowed range on purpose: the check has to receive 96, not 200.
        r.bendRange = 200;
        r.name = name;
        r.check = [this] (juce::AudioPluginInstance& instance, double rate, int range)
        {
            checkOnMessageThread = juce::MessageManager::existsAndIsCurrentThread();
            rateSeen = rate;
            rangeSeen = range;
            instanceName = instance.getName();
            // Counted after the values above are stored, so a count of one means they are in
            // place.
            ++checkRuns;
            MpeCheckResult result;
            result.madeSound = true;
            result.synthRange = 48;
            return result;
        };
        return r;
    }
};

TEST_F (HiddenCopy, TheCopyIsPreparedCheckedOnAWorkerAndDeletedOnTheMessageThread)
{
    InstanceLog log;
    editor->mpeCheckRunning = true;
    // Enters at the point where the loader hands over a finished instance, so no real plug-in is
    // needed. State and preparation are checked without pumping messages: they are done before
    // this call returns.
    onHiddenCopyLoaded (EditorRef (editor.get()), std::make_unique<StandInInstance> (log), {}, request ("Some Synth"));
    EXPECT_EQ (log.stateGiven.toString(), "STATE");
    EXPECT_DOUBLE_EQ (log.preparedRate, 48000.0);
    EXPECT_EQ (log.preparedBlock, 512);
    EXPECT_TRUE (log.busesEnabled);

    ASSERT_TRUE (test::pumpUntil ([&] { return ! reports.empty(); }, 20000));
    // The condition is never true, so this pumps for the full time and gives the deletion, or a
    // wrong second report, the chance to arrive.
    test::pumpUntil ([] { return false; }, 30);
    EXPECT_EQ (checkRuns.load(), 1);
    EXPECT_FALSE (checkOnMessageThread.load()) << "the check renders on its own thread";
    EXPECT_EQ (rangeSeen.load(), 96) << "the bend range is clamped to 1..96";
    EXPECT_DOUBLE_EQ (rateSeen.load(), 48000.0);
    ASSERT_EQ (reports.size(), 1u);
    EXPECT_TRUE (reports[0].onMessageThread);
    EXPECT_TRUE (reports[0].flagClearedFirst);
    EXPECT_TRUE (reports[0].result.madeSound);
    EXPECT_EQ (reports[0].name, "Some Synth");
    EXPECT_TRUE (log.deleted.load());
    EXPECT_TRUE (log.releasedBeforeDeletion.load());
    EXPECT_TRUE (log.releasedOnMessageThread.load());
    EXPECT_TRUE (log.deletedOnMessageThread.load());
}

TEST_F (HiddenCopy, ClosingTheEditorStillReleasesAndDeletesTheCopyOnTheMessageThread)
{
    InstanceLog log;
    onHiddenCopyLoaded (EditorRef (editor.get()), std::make_unique<StandInInstance> (log), {}, request ("Some Synth"));
    // Closed right after the hand-over, while the copy still has its check and clean-up ahead. The
    // copy may not depend on the editor for its release, and with the editor gone there is nobody
    // to report to.
    editor.reset();
    ASSERT_TRUE (test::pumpUntil ([&] { return log.deleted.load(); }, 20000));
    EXPECT_TRUE (log.releasedOnMessageThread.load());
    EXPECT_TRUE (log.deletedOnMessageThread.load());
    EXPECT_TRUE (reports.empty());

    // Gone before the creation finished: the new instance is deleted at once, unchecked.
    InstanceLog late;
    // An empty reference stands for an editor that has closed. No messages are pumped before the
    // next line, so the deletion has to happen within the call.
    onHiddenCopyLoaded (EditorRef(), std::make_unique<StandInInstance> (late), {}, request ("Some Synth"));
    EXPECT_TRUE (late.deleted.load());
    // Still the one run of the first copy; the late one added none.
    EXPECT_EQ (checkRuns.load(), 1);
}

TEST_F (HiddenCopy, ALoadFailureReportsTheLoadersTextOrAFixedOne)
{
    // An empty loader text is replaced by the fixed one, while "bad bundle" has to come through
    // unchanged.
    for (const auto* error : { "", "bad bundle" })
    {
        reports.clear();
        editor->mpeCheckRunning = true;
        onHiddenCopyLoaded (EditorRef (editor.get()), nullptr, error, request ("Some Synth"));
        // Nothing is pumped here, so a failure is reported within the call.
        ASSERT_EQ (reports.size(), 1u) << error;
        EXPECT_EQ (reports[0].result.error, juce::String (error).isEmpty() ? "could not load a second copy" : error);
        EXPECT_TRUE (reports[0].flagClearedFirst);
        EXPECT_FALSE (editor->mpeCheckRunning);
    }
    EXPECT_EQ (checkRuns.load(), 0);
}

TEST_F (HiddenCopy, WithoutACheckTheResultSaysSo)
{
    InstanceLog log;
    auto r = request ("Some Synth");
    // Calling an empty std::function throws, so its absence has to be noticed before the check is
    // started.
    r.check = nullptr;
    onHiddenCopyLoaded (EditorRef (editor.get()), std::make_unique<StandInInstance> (log), {}, std::move (r));
    ASSERT_TRUE (test::pumpUntil ([&] { return ! reports.empty(); }, 20000));
    EXPECT_FALSE (reports[0].result.error.isEmpty());
    // The report can arrive before the deletion, and the destructor still writes to the local log.
    ASSERT_TRUE (test::pumpUntil ([&] { return log.deleted.load(); }, 20000));
}

struct RealHiddenCopy : HiddenCopy
{
    juce::PluginDescription describeTestSynth()
    {
        juce::OwnedArray<juce::PluginDescription> types;
        juce::VST3PluginFormat format;
        format.findAllTypesForFile (types, TQ_VST3_TQ_TEST_SYNTH_VST3_BUNDLE);
        // An expectation, not an assertion, because GoogleTest's fatal assertions need a function
        // returning void. An empty description is returned instead, and the test stops on its
        // empty name.
        EXPECT_FALSE (types.isEmpty());
        return types.isEmpty() ? juce::PluginDescription() : *types[0];
    }
};

TEST_F (RealHiddenCopy, ASecondInstanceOfTheTestSynthIsChecked)
{
    const auto description = describeTestSynth();
    ASSERT_TRUE (description.name.isNotEmpty());
    editor->mpeCheckRunning = true;
    createHiddenCopy (processor->synthHost.getFormatManager(), description, request (description.name), EditorRef (editor.get()));
    ASSERT_TRUE (test::pumpUntil ([&] { return ! reports.empty(); }, 30000));
    EXPECT_EQ (checkRuns.load(), 1);
    EXPECT_EQ (instanceName, description.name);
    EXPECT_FALSE (checkOnMessageThread.load());
    EXPECT_TRUE (reports[0].result.error.isEmpty());
    EXPECT_FALSE (editor->mpeCheckRunning);
    EXPECT_FALSE (processor->synthHost.isPluginLoaded()) << "the copy is not the hosted instrument";

    // Closed while the copy is made: nothing checked or reported, the copy is deleted (ASan
    // checks it).
    reports.clear();
    createHiddenCopy (processor->synthHost.getFormatManager(), description, request (description.name), EditorRef (editor.get()));
    editor.reset();
    // Waits out the full time, so that a creation finishing late would still show up in the checks
    // below.
    test::pumpUntil ([&] { return false; }, 1000);
    EXPECT_EQ (checkRuns.load(), 1) << "no check for a closed editor";
    EXPECT_TRUE (reports.empty());
}

} // namespace
} // namespace tq
