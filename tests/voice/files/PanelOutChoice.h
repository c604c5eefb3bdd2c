#pragma once

// A voice panel whose OUT tab's pitch output was chosen as a user chooses it: the tracker and
// the panel state it leaves are what PRINT reads.

#include "voice/files/PrintMaterial.h"
#include "voice/panel/VoicePanelRig.h"

#include <memory>

namespace tq::testprint
{

struct OutChoice
{
    juce::ScopedJuceInitialiser_GUI gui;
    testpanel::RigHost host;
    std::unique_ptr<VoiceSettingsComponent> panel;

    explicit OutChoice(bool plain)
    {
        panel = std::make_unique<VoiceSettingsComponent>(host);
        panel->setSize(panel->sc(480.0f), panel->sc(850.0f));
        panel->setVoiceTab(VoiceSettingsComponent::tabOut);
        panel->out.pitchOutputBox.setSelectedId(plain ? 2 : 1, juce::sendNotificationSync);
    }

    std::unique_ptr<Printed> print(const juce::File& wav, double captureRate = kRate) const
    {
        return printFile(wav, host.tracker, host.state.flatNotes, captureRate);
    }
};

} // namespace tq::testprint
