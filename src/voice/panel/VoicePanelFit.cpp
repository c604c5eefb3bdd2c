/*
 * Both public calls share one helper that queues applyHeightRequest and differ only in the
 * growOnly flag.
 */
#include "voice/panel/VoicePanelFit.h"

#include "voice/panel/VoiceSettingsComponent.h"

namespace tq
{
namespace
{

void post (VoiceSettingsComponent* panel, int height, bool growOnly)
{
    // The message can run after the panel is destroyed, so the callback captures this weak
    // pointer.
    juce::Component::SafePointer<VoiceSettingsComponent> weak (panel);
    juce::MessageManager::callAsync ([weak, height, growOnly] {
        if (auto* p = weak.getComponent())
            p->applyHeightRequest (height, growOnly);
    });
}

} // namespace

void postPanelHeightChange (VoiceSettingsComponent* panel, int height) { post (panel, height, false); }

void postPanelHeightGrow (VoiceSettingsComponent* panel, int height) { post (panel, height, true); }

} // namespace tq
