#pragma once

// The Audio Send's 320 x 200 window: bus chooser, SEND switch, trim knob, a level meter of the
// sent copy and a status line telling whether an instrument listens on the bus. Its 50 ms
// timer also runs the voice bus's foreign-block takeover.

#include "app/VoiceKnob.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace tq
{

class VoiceSendProcessor;

class FxLnF : public juce::LookAndFeel_V4
{
public:
    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool highlighted, bool down) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down) override;
    void drawComboBox (juce::Graphics& g, int width, int height, bool down, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox& box) override;
};

class VoiceSendEditor : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    explicit VoiceSendEditor (VoiceSendProcessor& processor);
    ~VoiceSendEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // One status tick (the timer calls it every 50 ms).
    void timerCallback() override;

    const juce::String& getStatusText() const noexcept { return statusText; }
    juce::Colour getStatusColour() const noexcept { return statusColour; }

    juce::ComboBox& getBusChooser() noexcept { return busChooser; }
    juce::TextButton& getSendSwitch() noexcept { return sendSwitch; }
    VoiceKnob& getTrimKnob() noexcept { return trimKnob; }
    juce::Rectangle<float> getMeterBounds() const noexcept { return meterBounds; }
    juce::Rectangle<int> getReadoutBounds() const noexcept { return readoutBounds; }

    // Level of a peak in dB, -100 for silence; the readout's text for it.
    static float levelDb (float peak);
    static juce::String readoutText (float db);

private:
    void refreshControlsFromProcessor();

    VoiceSendProcessor* processor;
    FxLnF look;
    juce::ComboBox busChooser;
    juce::TextButton sendSwitch;
    VoiceKnob trimKnob { "SEND" };
    juce::Rectangle<float> meterBounds;
    juce::Rectangle<int> readoutBounds;
    juce::String statusText { "Starting..." };
    juce::Colour statusColour { 0xFF555568 };
    juce::uint64 lastReaderCounter = 0;
    int unchangedTicks = 3;  // no reader until its counter is seen to move
    int lastCollisionCount = 0;
    juce::uint32 seenStateSerial = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VoiceSendEditor)
};

} // namespace tq
