#pragma once

// A real voice panel on its CAL tab over the calibration rig's private folders, with the header
// tips it shows recorded.

#include "CalibrationRig.h"

#include "voice/calibration/CalibrationPage.h"
#include "voice/panel/VoicePanelRig.h"

#include <initializer_list>
#include <memory>

namespace tq::testcal
{

struct TipHost : testpanel::RigHost
{
    juce::String title, text;
    int tips = 0;
    VoiceInputDeviceFacts device;
    void showHeaderTip (const juce::String& t, const juce::String& x) override
    {
        title = t;
        text = x;
        ++tips;
    }
    VoiceInputDeviceFacts getInputDeviceFacts() const override { return device; }
};

struct CalPanel : Folders
{
    juce::ScopedJuceInitialiser_GUI gui;
    TipHost host;
    std::unique_ptr<VoiceSettingsComponent> p;

    void open (float scale = 1.0f)
    {
        host.scale = scale;
        host.device = { true, "hw:0", "USB mic", 128 };
        p = std::make_unique<VoiceSettingsComponent> (host);
        p->setSize (p->sc (480.0f), p->sc (850.0f));
        p->setVoiceTab (VoiceSettingsComponent::tabCal);
    }
    CalibrationPage& page() { return *p->calibrationPage; }
    CalibrationSession& session() { return page().session; }

    // Library files of the names given (with extension), each a bare profile.
    void addLibraryFiles (std::initializer_list<const char*> names)
    {
        library().createDirectory();
        for (const char* name : names)
            library().getChildFile (name).replaceWithText ("<VoiceProfile/>");
    }

    juce::Image shot() { return testpanel::shotOf (*p); }
};

} // namespace tq::testcal
