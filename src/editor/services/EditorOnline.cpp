// The editor's side of the news and update notice: the what's-new store's tick hooks and the
// update banner, shown once the update check found a newer version.

#include "app/AppSettings.h"
#include "editor/core/EditorPaint.h"
#include "editor/core/TonquillAudioProcessorEditor.h"
#include "online/UpdateBanner.h"
#include "online/UpdateCheck.h"
#include "online/WhatsNewStore.h"

namespace tq
{

void TonquillAudioProcessorEditor::installOnlineServices()
{
    if (! tickHooks.startReleaseNotesFetch)
        tickHooks.startReleaseNotesFetch = [] { startReleaseNotesFetch(); };
    if (! tickHooks.countUnseenNews)
        tickHooks.countUnseenNews = [] { return countUnseenNews(); };
    if (! tickHooks.isFirstRun)
        tickHooks.isFirstRun = [] { return AppSettings::getInstance().settingsFileMissing; };

    updateBanner = std::make_unique<UpdateBanner>();
    addChildComponent (*updateBanner);
    if (! tickHooks.updateBanner)
        tickHooks.updateBanner = [this]
        {
            auto& info = getUpdateInfo();
            if (! info.hasStartedCheck())
                info.startCheckOnce (updateConfigFromSettings (AppSettings::getInstance(), kVersionText));
            if (updateBanner == nullptr || updateBanner->isVisible() || ! info.isUpdateAvailable())
                return;
            updateBanner->setVisible (true);
            resized();
        };
}

} // namespace tq
