// The framework's VST3 run loop dispatches the descriptors that plug-in editors register with
// it. Removing the last VST3 effect in the same round of the event loop as such a descriptor's
// turn must leave the run loop there to take that turn.

#include "editor/hosted/HostedViewTestSupport.h"
#include "editor/fx/FxPluginLoader.h"
#include "editor/fx/FxSlotEditors.h"
#include "support/DisplayRequirement.h"
#include "support/ForgivingXErrors.h"

#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <gtest/gtest.h>

#include <poll.h>

#include <algorithm>
#include <vector>

#ifndef TQ_VST3_TQ_TEST_EFFECT_VST3_BUNDLE
#error "the build passes the test effect's bundle path"
#endif

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace tq
{
namespace
{

std::vector<int> watchedDescriptors()
{
    auto fds = juce::LinuxEventLoopInternal::getRegisteredFds();
    std::sort (fds.begin(), fds.end());
    return fds;
}

// Waits until one of the descriptors has something to read, without reading it.
bool waitUntilReadable (const std::vector<int>& fds, int timeoutMs)
{
    std::vector<pollfd> polled;
    for (const int fd : fds)
        polled.push_back ({ fd, POLLIN, 0 });
    return ::poll (polled.data(), polled.size(), timeoutMs) > 0;
}

TEST (Vst3RunLoop, RemovingTheLastEffectInTheRoundOfItsEditorsDescriptorsKeepsTheRunLoop)
{
    TQ_SKIP_WITHOUT_DISPLAY();
    test::ForgivingXErrors forgiving;
    test::HostedSettingsGuard guard;
    AppSettings::getInstance().uiScale = 100;
    juce::AudioPluginFormatManager formats;
    formats.addFormat (new juce::VST3PluginFormat());
    FxChain chain;
    MidiGeneratorSlot generator;
    juce::Component dockHost;
    dockHost.setSize (1200, 800);
    dockHost.setVisible (true);
    FxSlotEditors editors (chain, generator);
    editors.dockHost = &dockHost;
    editors.installReleaseCallbacks();
    FxPluginLoader loader (chain, generator, formats, editors);
    const auto before = watchedDescriptors();

    // The only VST3 plug-in of the process, its editor shown in a window: the plug-in has the
    // host's run loop watch its descriptors.
    loader.loadEffectFile (0, TQ_VST3_TQ_TEST_EFFECT_VST3_BUNDLE);
    ASSERT_TRUE (test::pumpUntil ([&] { return editors.getDockedFrame (0) != nullptr; }, 5000));
    editors.floatSlotEditor (0);
    std::vector<int> plugin;
    ASSERT_TRUE (test::pumpUntil ([&]
    {
        const auto now = watchedDescriptors();
        plugin.clear();
        std::set_difference (now.begin(), now.end(), before.begin(), before.end(), std::back_inserter (plugin));
        return editors.getFloatWindow (0) != nullptr && ! plugin.empty();
    }, 5000)) << "the plug-in's editor registers its descriptors with the run loop";

    // One round of the event loop: the message that removes the effect (as the mixer's remove
    // does) first, then the turn of the plug-in's descriptor that is ready.
    ASSERT_TRUE (waitUntilReadable (plugin, 5000));
    juce::MessageManager::callAsync ([&] { chain.clearSlot (0); });
    juce::dispatchNextMessageOnSystemQueue (true);

    EXPECT_EQ (chain.slots[0].instance, nullptr);
    EXPECT_EQ (editors.getFloatWindow (0), nullptr) << "the editor closed before its plug-in went";
    const auto after = watchedDescriptors();
    for (const int fd : plugin)
        EXPECT_EQ (std::count (after.begin(), after.end(), fd), 0) << "the plug-in's descriptors are no longer watched";
}

} // namespace
} // namespace tq
