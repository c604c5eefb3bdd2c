// The editor's news and update notice: the What's New dialog opening by itself when a seeded
// store holds unseen news, and the update banner appearing once a newer version is known.

#include "editor/core/EditorFixture.h"

#include "online/UpdateCheck.h"
#include "online/WhatsNewDialog.h"
#include "online/WhatsNewStore.h"

#include <gtest/gtest.h>

namespace tq::test
{
namespace
{

// Drives the two notices from data set in the process, with no request sent. The news test fills
// the shared store and settings, opens an editor and waits in real time for the dialog. The banner
// test steps the editor by hand and hands the update information a ready answer between two ticks.
TEST_F (EditorTest, WhatsNewOpensByItselfWhenTheStoreHoldsUnseenNews)
{
    auto& settings = AppSettings::getInstance();
    // The settings object is shared by the whole process, so the values changed here are put back
    // at the end.
    const auto savedSeen = settings.seenNewsIds;
    const auto savedVersion = settings.lastSeenWhatsNewVersion;
    settings.seenNewsIds = {};
    settings.lastSeenWhatsNewVersion = "0.9.10.0";
    settings.showWhatsNewOnStartup = true;
    settings.settingsFileMissing = false;

    // The store as its news worker leaves it; the editor's own start adds nothing (no addresses).
    NewsItem item;
    item.id = "fresh";
    item.title = "Something new";
    auto& store = getWhatsNewStore();
    store.setLists ({}, { item });
    ASSERT_EQ (countUnseenNews(), 1);

    makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
    const auto opened = juce::Time::getMillisecondCounterHiRes();
    auto& e = openEditor();
    e.setSize (1100, 760);
    double shownAfter = -1.0;
    // Waits up to 400 turns of 10 ms, about four seconds. If no dialog comes, shownAfter stays at
    // -1 and fails the check for the 1400 ms delay as well.
    for (int i = 0; i < 400 && shownAfter < 0.0; ++i)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        if (e.whatsNewDialog != nullptr)
            shownAfter = juce::Time::getMillisecondCounterHiRes() - opened;
    }
    ASSERT_GE (shownAfter, 1400.0);
    auto* dialog = dynamic_cast<WhatsNewDialog*> (e.whatsNewDialog.get());
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getSelectedTab(), 0);
    EXPECT_EQ (dialog->getBounds(), e.getLocalBounds());
    // Opening the dialog is what marks the news as seen; the count was 1 before.
    EXPECT_EQ (countUnseenNews(), 0);

    EXPECT_TRUE (dialog->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (e.whatsNewDialog, nullptr);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

    // The editor goes first, so it does not see the store emptied or the settings restored.
    editor.reset();
    store.setLists ({}, {});
    settings.seenNewsIds = savedSeen;
    settings.lastSeenWhatsNewVersion = savedVersion;
    settings.saveSettings();
}

class EditorBannerTest : public SteppedEditorTest
{
};

TEST_F (EditorBannerTest, ShowsOnceAnUpdateIsKnownAndTakesARowUnderTheHeader)
{
    auto& e = openStepped (juce::AudioProcessor::wrapperType_Standalone);
    e.setSize (1100, 760);
    ASSERT_NE (e.updateBanner, nullptr);
    e.runTick();
    EXPECT_FALSE (e.updateBanner->isVisible());
    // The roll's top without a banner, compared below to show that the banner pushes it down.
    const auto rollTop = e.roll.getY();

    UpdateConfig config;
    config.runningVersion = "0.9.10.0";
    getUpdateInfo().applyAnswer (R"({"latest":"0.9.11.0"})", config);
    // The answer changes just the shared information; the banner follows on the next tick.
    e.runTick();
    ASSERT_TRUE (e.updateBanner->isVisible());
    EXPECT_EQ (e.updateBanner->getY(), e.layout.banner.getY());
    EXPECT_EQ (e.updateBanner->getWidth(), e.getWidth());
    EXPECT_GT (e.updateBanner->getHeight(), 0);
    EXPECT_GT (e.roll.getY(), rollTop);
}

} // namespace
} // namespace tq::test
