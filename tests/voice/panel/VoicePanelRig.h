#pragma once

// A voice panel over real engine objects: a recorder, a tracker and a calibration run, with the
// processor facts and the UI scale under the test's control.

#include "voice/capture/InputRecorder.h"
#include "voice/engine/VoiceCalibration.h"
#include "voice/engine/VoiceTracker.h"
#include "voice/panel/VoiceSettingsComponent.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tq::testpanel
{

struct RigHost : VoicePanelHost
{
    InputRecorder recorder;
    VoiceTracker tracker;
    VoiceCalibration calibration;
    VoicePanelState state;
    float scale = 1.0f;
    bool standalone = true;
    bool trackerOn = false;
    int trackerSwitchOffs = 0;
    int bus = 0;

    InputRecorder& getInputRecorder() override { return recorder; }
    VoiceTracker& getVoiceTracker() override { return tracker; }
    VoiceCalibration& getVoiceCalibration() override { return calibration; }
    VoicePanelState& getVoicePanelState() override { return state; }
    double getHostSampleRate() const override { return 48000.0; }
    int getHostBlockSize() const override { return 512; }
    int getVoiceBusIndex() const override { return bus; }
    VoiceInputFeed feed;
    VoiceInputFeed getVoiceInputFeed() const override { return feed; }
    bool isStandaloneProgram() const override { return standalone; }
    bool isVoiceTrackerActive() const override { return trackerOn; }
    void setVoiceTrackerActive (bool on) override
    {
        trackerOn = on;
        if (! on)
            ++trackerSwitchOffs;
    }
    void showHeaderTip (const juce::String&, const juce::String&) override {}
    juce::String getBusRoutingHint (int b) const override { return "Route bus " + juce::String (b); }
    float getUiScale() const override { return scale; }
};

// A component with its children, over black.
inline juce::Image shotOf (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::black);
    c.paintEntireComponent (g, false);
    return image;
}

// A press and release at a point of a component on the desktop, through its window's peer, as
// the window system delivers them.
inline void clickThroughPeer (juce::Component& window, juce::Point<float> at)
{
    auto* peer = window.getPeer();
    const auto send = [peer, at] (juce::ModifierKeys mods) {
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods, juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
    };
    send ({});
    send (juce::ModifierKeys::leftButtonModifier);
    send ({});
}

// The same at the centre of a child.
inline void clickThroughWindow (juce::Component& window, juce::Component& target)
{
    clickThroughPeer (window, window.getLocalPoint (&target, target.getLocalBounds().getCentre()).toFloat());
}

// A panel at 480 x 850 layout units over the rig, at the scale given.
struct ScaledPanel
{
    juce::ScopedJuceInitialiser_GUI gui;
    RigHost host;
    std::unique_ptr<VoiceSettingsComponent> p;

    void open (float scale, bool standalone)
    {
        host.scale = scale;
        host.standalone = standalone;
        p = std::make_unique<VoiceSettingsComponent> (host);
        p->setSize (p->sc (480.0f), p->sc (850.0f));
    }

    // The whole panel with its children, over black.
    juce::Image shot() { return shotOf (*p); }
};

inline void turnMessageLoop (int ms = 30) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

} // namespace tq::testpanel
