#pragma once

// The voice panel's asynchronous height requests. Each is delivered later on the message thread
// and does nothing once the panel is gone.

namespace tq
{

class VoiceSettingsComponent;

// "fit": takes the height when it differs from the current one by more than 2 pixels.
void postPanelHeightChange (VoiceSettingsComponent* panel, int height);
// "grow": takes the height only when it is larger than the current one.
void postPanelHeightGrow (VoiceSettingsComponent* panel, int height);

} // namespace tq
