// Deferred calls do nothing once their component is gone; the synth-load breadcrumb line.

#include "editor/core/EditorDeferred.h"
#include "processor/plugins/LoadBreadcrumbs.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

// Posted messages and timer callbacks run on this thread only while the loop is pumped, so the
// tests below see no deferred call before they come here.
void runPendingMessages (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (milliseconds);
    while (juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
}

TEST (EditorDeferred, RunsWhileTheTargetLives)
{
    juce::Component target;
    OwnedDelayedCalls delayed;
    int calls = 0;
    callAsyncIfAlive (target, [&calls] (juce::Component&) { ++calls; });
    delayed.after (20, [&calls] { ++calls; });
    delayed.after (40, [&calls] { ++calls; });
    // The count covers the timed calls alone: two are waiting here, although three calls are due.
    EXPECT_EQ (delayed.pending(), 2u);
    // 150 ms lies well past the later delay of 40 ms, so the posted call and both timed ones have
    // run: 1 + 2 = 3.
    runPendingMessages (150);
    EXPECT_EQ (calls, 3);
    EXPECT_EQ (delayed.pending(), 0u);
}

TEST (EditorDeferred, DoesNothingAfterTheTargetIsDeleted)
{
    auto target = std::make_unique<juce::Component>();
    int calls = 0;
    auto held = std::make_shared<int> (0);
    std::weak_ptr<int> released = held;
    auto delayed = std::make_unique<OwnedDelayedCalls>();
    callAsyncIfAlive (*target, [&calls, held] (juce::Component&) { ++calls; });
    delayed->after (20, [&calls] { ++calls; });
    // From here only the posted lambda's copy keeps the int alive, so the weak pointer expires
    // only if that lambda is destroyed, not merely skipped.
    held.reset();
    target.reset();
    // Dropping the owner before the loop is pumped cancels the call due at 20 ms.
    delayed.reset();
    runPendingMessages (120);
    EXPECT_EQ (calls, 0);
    EXPECT_TRUE (released.expired()) << "the posted call releases what it holds";
}

TEST (EditorDeferred, SynthLoadBreadcrumbBytes)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("tq-editor-breadcrumb-" + juce::String (juce::Random::getSystemRandom().nextInt()));
    ASSERT_TRUE (folder.createDirectory());
    const auto file = folder.getChildFile ("plugin_load_breadcrumbs.log");
    // Months count from zero, so 11 is December. The final argument selects local time; the 431 ms
    // do not appear in the expected lines.
    const juce::Time at (2026, 11, 18, 9, 5, 7, 431, true);
    appendLoadBreadcrumbTo (file, synthLoadBreadcrumbText (true), at);
    appendLoadBreadcrumbTo (file, synthLoadBreadcrumbText (false), at);
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    EXPECT_EQ (bytes.toString(), "09:05:07  [8b] callAsync callback entered (success=true)\r\n"
                                 "09:05:07  [8b] callAsync callback entered (success=false)\r\n");

    // No folder, no write.
    const auto missing = folder.getChildFile ("missing").getChildFile ("plugin_load_breadcrumbs.log");
    appendLoadBreadcrumbTo (missing, synthLoadBreadcrumbText (true), at);
    EXPECT_FALSE (missing.exists());
    EXPECT_FALSE (missing.getParentDirectory().exists());
    folder.deleteRecursively();
}

} // namespace
} // namespace tq
