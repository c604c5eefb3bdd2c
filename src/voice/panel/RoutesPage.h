#pragma once

// What the panel owns for the ROUTES and OUT pages, the preset row and the take row's actions.

#include "voice/panel/OutputOptions.h"
#include "voice/panel/RouteEditor.h"
#include "voice/panel/TakeActions.h"
#include "voice/presets/VoicePresetFlow.h"

namespace tq
{

struct RoutesPage
{
    RoutesPage (VoiceSettingsComponent& panel, VoicePanelHost& host);

    RouteEditor routeEditor;
    OutputOptions outputOptions;
    VoicePresetRow presetRow;
    TakeActions takeActions;
};

} // namespace tq
