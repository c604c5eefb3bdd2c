#pragma once

// The singer's vowel plane (jaw across, tongue up, both 0..1 as the voice tracker publishes
// them): the five calibrated vowel centres, the measured position with a fading trail, the raw
// formant position before the vowel snap, the recognised template vowel, the position the jaw
// and tongue routes send, and three toggles (OUT, MEAS, TMPL) for these overlays. Apart from the
// three display flags it changes nothing in the tracker. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace tq
{

class VoiceTracker;

class VowelMap : public juce::Component, private juce::Timer
{
public:
    static constexpr int kTrailSize = 24;

    // The tracker is not owned; without one the map draws its frame only.
    explicit VowelMap (VoiceTracker* tracker = nullptr);
    ~VowelMap() override;

    void setTracker (VoiceTracker* t) { tracker = t; }
    VoiceTracker* getTracker() const noexcept { return tracker; }

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    // Repaints every 50 ms while the map's own visible flag is set.
    void timerCallback() override;

    // Hit areas of the OUT, MEAS and TMPL toggles, written by every paint.
    std::array<juce::Rectangle<int>, 3> toggleAreas {};
    std::array<juce::Point<float>, kTrailSize> trail {};
    int trailCount = 0;

private:
    VoiceTracker* tracker = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VowelMap)
};

} // namespace tq
