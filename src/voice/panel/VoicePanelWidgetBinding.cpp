// The panel's nested widgets bound to the engine: the twelve curve pads to their kept point lists
// and their engine targets, the two vowel maps to the tracker, the take row to the last take.

#include "voice/panel/CurvePadBindings.h"
#include "voice/panel/VoiceSettingsComponent.h"

namespace tq
{

CurvePad& VoiceSettingsComponent::curvePadAt (int padIndex)
{
    const int route = routeOfCurvePad (padIndex);
    return route < 0 ? input.inputCurvePad : routes.routeCurvePads[static_cast<size_t> (route)];
}

void VoiceSettingsComponent::bindWidgets()
{
    auto& state = host.getVoicePanelState();
    const CurvePadTargets targets { host.getInputRecorder(), host.getVoiceTracker(), { &input.gateOnKnob, &input.gateOffKnob } };
    input.inputCurvePad.showAxes = true;
    // The gate handles set the NOTE ON and NOTE OFF knobs in dB on the pad's -60..0 dB scale.
    for (auto* knob : targets.gateKnobs)
        knob->setRange (-60.0, 0.0);
    // Callbacks first, so that a kept curve reaches the engine when its list is attached.
    for (int i = 0; i < kNumCurvePads; ++i)
    {
        auto& pad = curvePadAt (i);
        bindCurvePadCallbacks (pad, i, targets);
        attachCurvePad (pad, state.padPoints[static_cast<size_t> (i)]);
        pad.setEnabled (true);
    }

    frame.vowelMapCard.setTracker (&host.getVoiceTracker());
    routes.vowelMapRoutes.setTracker (&host.getVoiceTracker());

    frame.takeRow.getLastTakePath = [&state] { return state.lastTakeFile.getFullPathName(); };
    frame.takeRow.getScanLayerPath = [&state] { return state.scanLayerSourceFile.getFullPathName(); };

    for (auto* c : std::initializer_list<juce::Component*> { &frame.vowelMapCard, &routes.vowelMapRoutes, &frame.takeRow })
        c->setEnabled (true);
}

} // namespace tq
