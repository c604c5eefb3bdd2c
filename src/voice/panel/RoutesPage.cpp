/*
 * Builds the route, output, preset and take helpers in their declared order, then fills the route
 * rows once all exist.
 */
#include "voice/panel/RoutesPage.h"

#include "voice/panel/VoiceSettingsComponent.h"

namespace tq
{

RoutesPage::RoutesPage (VoiceSettingsComponent& panel, VoicePanelHost& host)
    : routeEditor (panel, host),
      outputOptions (panel, host),
      presetRow (host, panel, panel.frame.panelPresetBox, panel.frame.panelPresetSaveButton),
      takeActions (panel, host)
{
    routeEditor.refreshRouteRows();
}

} // namespace tq
