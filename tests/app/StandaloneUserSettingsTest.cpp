// The settings that the standalone user tests write for a user who has seen the start-up help:
// the program finds them where it looks for its settings and reads each value as written.

#include "StandaloneUser.h"
#include "TestSupport.h"

#include "app/AppSettings.h"
#include "app/ToolRegistry.h"
#include "platform/AppFolders.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

TEST (StandaloneUserSettings, TheProgramReadsTheSeenUserSettingsWhereItLooks)
{
    test::TempFolder dir ("tq-seen-user-");
    const auto home = dir.child ("home");
    test::writeSeenUserSettings (home, { { "showModeOnboarding", 0 } });

    // The program's configuration folder is the one the user's environment names.
    const auto environment = test::userEnvironment (home, dir.child ("run"), dir.get(), ":0");
    ASSERT_EQ (environment.count ("XDG_CONFIG_HOME"), 1u);
    const platform::ScopedFolderOverride config (platform::UserFolder::applicationData,
                                                 juce::File (environment.at ("XDG_CONFIG_HOME")));
    const auto file = getSettingsFile();
    ASSERT_TRUE (file.existsAsFile()) << file.getFullPathName();

    ToolRegistry registry;
    AppSettings settings (file, registry);
    settings.openForFirstUse();
    EXPECT_FALSE (settings.showQuickStartOnOpen);
    EXPECT_FALSE (settings.showWhatsNewOnStartup);
    EXPECT_TRUE (settings.pillCalloutDismissed);
    EXPECT_EQ (settings.getUiScalePercent(), 100);
    EXPECT_TRUE (settings.uiScaleChosen);
    EXPECT_FALSE (settings.autosaveEnabled);
    EXPECT_FALSE (settings.showModeOnboarding);
}

} // namespace
} // namespace tq
