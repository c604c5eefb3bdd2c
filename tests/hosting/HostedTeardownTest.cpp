// The teardown queue of hosted editors and instances: what goes at once, what waits for the
// messages posted before it and in which order, and what the framework's shutdown frees.

#include "FakeInstance.h"
#include "HostingTestSupport.h"

#include "hosting/HostedTeardown.h"
#include "support/DisplayRequirement.h"
#include "support/ForgivingXErrors.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <vector>

namespace tq
{
namespace
{

// A stand-in editor that records when it is freed; with `embeds`, it holds the framework's
// embedding of a foreign window as a plug-in editor does.
class RecordingEditor : public juce::Component
{
public:
    // The log is held by reference and written to on destruction, so it must outlive the editor,
    // including one still waiting in the teardown queue.
    RecordingEditor (std::vector<juce::String>& log, juce::String name, bool embeds) : events (log), label (std::move (name))
    {
        if (embeds)
        {
            embedding = std::make_unique<juce::XEmbedComponent> (true, false);
            addAndMakeVisible (*embedding);
        }
    }
    // The destructor body runs before the members are destroyed, so the entry is logged just
    // before the embedding goes.
    ~RecordingEditor() override { events.push_back (label + " freed"); }

private:
    std::vector<juce::String>& events;
    juce::String label;
    std::unique_ptr<juce::XEmbedComponent> embedding;
};

// Logs its end in the same way, before the FakeInstance part is destroyed, so instances and
// editors can be compared in one order.
class RecordingInstance : public test::FakeInstance
{
public:
    RecordingInstance (std::vector<juce::String>& log, juce::String name) : events (log), label (std::move (name)) {}
    ~RecordingInstance() override { events.push_back (label + " freed"); }

private:
    std::vector<juce::String>& events;
    juce::String label;
};

// Runs the message loop until the queue is empty, for up to 5000 ms. A timeout is recorded as a
// failure but ends only this helper; the calling test goes on to its own checks.
void pumpTeardown()
{
    ASSERT_TRUE (test::pumpUntil ([] { return ! isHostedTeardownPending(); }, 5000));
}

TEST (HostedTeardown, WithNothingQueuedPlainEditorsInstancesAndContinuationsGoAtOnce)
{
    std::vector<juce::String> events;
    juce::Component parent;
    auto editor = std::make_unique<RecordingEditor> (events, "editor", false);
    parent.addAndMakeVisible (*editor);

    retireHostedEditor (std::move (editor));
    EXPECT_EQ (parent.getNumChildComponents(), 0);
    retireHostedInstance (std::make_unique<RecordingInstance> (events, "instance"));
    afterHostedTeardown ([&] { events.push_back ("then"); });

    // The message loop has not run since the first call, so these entries can only come from work
    // done inside the calls themselves.
    EXPECT_EQ (events, (std::vector<juce::String> { "editor freed", "instance freed", "then" }));
    EXPECT_FALSE (isHostedTeardownPending());
    // Null is accepted by the three retire functions and queues nothing.
    retireHostedEditor (nullptr);
    retireHostedInstance (nullptr);
    retireHostedNode (nullptr);
    EXPECT_FALSE (isHostedTeardownPending());
}

TEST (HostedTeardown, AnEmbeddingEditorOutlivesTheMessagesPostedBeforeItAndWhatFollowsItWaits)
{
    TQ_SKIP_WITHOUT_DISPLAY();
    test::ForgivingXErrors forgiving;
    std::vector<juce::String> events;
    juce::Component parent;
    auto editor = std::make_unique<RecordingEditor> (events, "embedding editor", true);
    // Turns null when the editor is deleted, so the posted call can tell whether the editor is
    // alive without touching freed memory.
    juce::Component::SafePointer<juce::Component> watched (editor.get());
    parent.addAndMakeVisible (*editor);

    // What the framework's embedding does on a size change of its window: a call posted for later.
    juce::MessageManager::callAsync ([&] { events.push_back (watched != nullptr ? "posted call: editor alive" : "posted call: editor gone"); });
    retireHostedEditor (std::move (editor));
    EXPECT_EQ (parent.getNumChildComponents(), 0) << "out of its parent at once";
    retireHostedInstance (std::make_unique<RecordingInstance> (events, "its instance"));
    afterHostedTeardown ([&] { events.push_back ("next editor made"); });
    // Retired after the others but freed first: without an embedding it skips the queue, even
    // while items are waiting there.
    retireHostedEditor (std::make_unique<RecordingEditor> (events, "plain editor", false));
    juce::AudioProcessorGraph::Node::Ptr node (new juce::AudioProcessorGraph::Node ({}, std::make_unique<RecordingInstance> (events, "graph node")));
    retireHostedNode (node);
    // Drops the test's own reference, leaving the queue with the last one; otherwise the node's
    // instance would live until the end of the test and "graph node freed" would be missing below.
    node = nullptr;

    EXPECT_EQ (events, (std::vector<juce::String> { "plain editor freed" })) << "a plain editor has nothing to wait for";
    EXPECT_TRUE (isHostedTeardownPending());
    pumpTeardown();
    // The posted call comes before the embedding editor because it was posted first. The instance,
    // the continuation and the node then follow in the order they were handed over.
    EXPECT_EQ (events, (std::vector<juce::String> { "plain editor freed", "posted call: editor alive", "embedding editor freed",
                                                    "its instance freed", "next editor made", "graph node freed" }));
}

TEST (HostedTeardown, DrainingFreesEverythingQueuedInOrder)
{
    TQ_SKIP_WITHOUT_DISPLAY();
    test::ForgivingXErrors forgiving;
    std::vector<juce::String> events;
    // The embedding puts this editor in the queue, and the instance and continuation then have to
    // line up behind it.
    retireHostedEditor (std::make_unique<RecordingEditor> (events, "editor", true));
    retireHostedInstance (std::make_unique<RecordingInstance> (events, "instance"));
    afterHostedTeardown ([&] { events.push_back ("then"); });
    // Works without the message loop and runs continuations too, unlike the shutdown at exit
    // tested below.
    drainHostedTeardown();
    EXPECT_EQ (events, (std::vector<juce::String> { "editor freed", "instance freed", "then" }));
    EXPECT_FALSE (isHostedTeardownPending());
    test::pump (50);  // the posted messages find nothing left
    EXPECT_EQ (events.size(), 3u);
}

// Runs in the child process of the next test: queues an editor and its instance and ends
// without running the message loop. The framework's shutdown at exit frees them, in order.
TEST (HostedTeardownChild, EndsWithAnEditorAndItsInstanceQueued)
{
    // The variable is both the switch and the path of the result file; in an ordinary run it is
    // unset and the test skips.
    const char* log = std::getenv ("TQ_TEARDOWN_CHILD_LOG");
    if (log == nullptr)
        GTEST_SKIP() << "runs in a child process of the shutdown test";
    // Static because the queued items are freed after the test body has returned and still write
    // to this log.
    static std::vector<juce::String> events;
    struct WriteAtExit
    {
        ~WriteAtExit() { juce::File (std::getenv ("TQ_TEARDOWN_CHILD_LOG")).replaceWithText (juce::StringArray (events.data(), (int) events.size()).joinIntoString ("\n")); }
    };
    // Built after events and so destroyed before it, as statics go in reverse order; the log is
    // still intact when it is written to the file.
    static WriteAtExit writer;
    test::ForgivingXErrors forgiving;
    retireHostedEditor (std::make_unique<RecordingEditor> (events, "editor", true));
    retireHostedInstance (std::make_unique<RecordingInstance> (events, "instance"));
    // If this ran at shutdown, it would add a third line to the file, and the parent's comparison
    // would fail.
    afterHostedTeardown ([] { events.push_back ("a continuation at shutdown"); });
    ASSERT_TRUE (isHostedTeardownPending());
}

TEST (HostedTeardown, ItemsStillQueuedAtExitAreFreedByTheFrameworksShutdown)
{
    // Keeps a process that was itself started as the child from starting another one.
    if (std::getenv ("TQ_TEARDOWN_CHILD_LOG") != nullptr)
        GTEST_SKIP();
    TQ_SKIP_WITHOUT_DISPLAY();
    const auto log = juce::File::getSpecialLocation (juce::File::tempDirectory)
                         .getNonexistentChildFile ("tq-teardown-child-" + juce::String (juce::Random::getSystemRandom().nextInt64()), ".txt", false);
    // Starts this same program with a filter that picks the child test and with the variable set.
    // The result is a wait status, not an exit code, so a child killed by a signal fails the
    // WIFEXITED check.
    const int status = test::runThisProgram ("HostedTeardownChild.*", { "TQ_TEARDOWN_CHILD_LOG=" + log.getFullPathName() }, false);
    EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0) << "a clean exit (the leak check included): " << status;
    // A child that skipped its test would exit with 0 but write no file; the log would then read
    // as empty and fail here.
    EXPECT_EQ (juce::StringArray::fromLines (log.loadFileAsString()), juce::StringArray ({ "editor freed", "instance freed" }))
        << "no continuation makes anything at shutdown";
    log.deleteFile();
}

} // namespace
} // namespace tq
