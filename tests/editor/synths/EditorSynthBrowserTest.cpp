// The synth browser wired to the editor window: the processor's scanner, the built-in choices,
// the editor's deep-scan request and the scanner's list-changed notice.

#include "editor/dialogs/DialogTestSupport.h"
#include "editor/core/EditorFixture.h"
#include "editor/hosted/HostedPluginEditor.h"
#include "editor/seams/SynthBrowserCard.h"
#include "editor/synths/EditorSynthBrowser.h"
#include "editor/synths/SynthBrowser.h"
#include "support/DisplayRequirement.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tq
{
namespace
{

using test::EditorTest;

TEST_F (EditorTest, ConnectedBrowserReachesTheEditorAndTheScanner)
{
    TQ_SKIP_WITHOUT_DISPLAY();
    makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
    auto& e = openEditor();
    auto browser = std::make_unique<SynthBrowser>();
    browser->setBounds (0, 0, 1000, 700);
    connectSynthBrowser (e, *browser);

    EXPECT_EQ (browser->getScanner(), &processor->getPluginScanner());
    EXPECT_TRUE (browser->settingsButton.isEnabled());
    EXPECT_FALSE (browser->browseButton.isEnabled());  // the synth menu is the hosted view's

    processor->setBuiltInKind (BuiltInInstrumentType::sampler);
    browser->pickSynth (juce::File());
    EXPECT_EQ (processor->getBuiltInKind(), BuiltInInstrumentType::synth);

    ASSERT_TRUE (e.confirmDeepScan != nullptr);
    e.confirmDeepScan();
    EXPECT_NE (browser->confirmDialog, nullptr);

    // The editor opened with no results starts a quick scan of its own, which ends by putting
    // its list in place of the catalogue: it is let finish first (under load it can end after
    // the change below and take it away).
    if (e.hostedPluginEditor != nullptr)
        if (auto* card = dynamic_cast<SynthBrowserCardOf<SynthBrowser>*> (e.hostedPluginEditor->getBrowser()))
        {
            const auto end = juce::Time::getMillisecondCounter() + 30000;
            while (card->get().quickScanRunning && juce::Time::getMillisecondCounter() < end)
                juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
            ASSERT_FALSE (card->get().quickScanRunning);
        }

    // A change of the catalogue reaches the columns through a posted message. The catalogue may
    // already hold entries of an earlier test's scan (the process shares its quick-scan list).
    PluginScanner::PluginEntry synth;
    synth.name = "Qqx Listed";
    synth.file = juce::File ("/nowhere/Qqx Listed.vst3");
    synth.tier = 3;
    processor->getPluginScanner().addEntries ({ synth });
    processor->getPluginScanner().installRemoteGuides ({});
    test::runMessages (50);
    const auto& listed = browser->columns[unknownColumn].list.entries;
    ASSERT_EQ (listed.size(), processor->getPluginScanner().copyEntries (3).size());
    EXPECT_EQ (std::count_if (listed.begin(), listed.end(), [] (const auto& entry) { return entry.name == "Qqx Listed"; }), 1);

    // Once the browser is gone a late notice does nothing.
    browser.reset();
    processor->getPluginScanner().installRemoteGuides ({});
    test::runMessages (20);
    e.confirmDeepScan();
}

} // namespace
} // namespace tq
