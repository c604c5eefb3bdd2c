#pragma once

// The metronome's sound popup, shown in a call-out box at the metronome button: the sound kind
// (click, tone or a MIDI note through the instrument), the click volume 0..200 % and the MIDI
// click's note and channel. It keeps copies and reports every change at once.

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace tq
{

// The call-out frame the popup sits in: a dark gradient with a thin outline, no shadow.
class GlassCallOutLookAndFeel : public juce::LookAndFeel_V4
{
public:
    void drawCallOutBoxBackground (juce::CallOutBox& box, juce::Graphics& g, const juce::Path& path, juce::Image& cache) override;
    int getCallOutBoxBorderSize (const juce::CallOutBox& box) override;
};

struct StepperRects
{
    juce::Rectangle<float> minus, plus, value;
};

// Where everything of the popup goes for its width, height and the UI scale.
struct MetronomePopupLayout
{
    float topSectionBottom = 0.0f;
    juce::Rectangle<float> titleRow;
    std::array<juce::Rectangle<float>, 3> modeButtons;
    juce::Rectangle<float> volumeBar, hintRow;
    juce::Rectangle<float> midiTitle, noteLabel, channelLabel, textRow1, textRow2;
    StepperRects note, channel;
};
MetronomePopupLayout layoutMetronomePopup (float width, float height, float scale);

// A stepper's minus, plus and value areas in a rectangle.
StepperRects layoutStepper (juce::Rectangle<float> r, float scale);

// Texts the popup shows.
struct PopupText
{
    juce::String text;
    juce::Colour colour;
};
PopupText metronomeVolumeText (float volume, int mode);
juce::String midiClickNoteName (int note);  // note 60 is "C5"

class MetronomeVolumePopup : public juce::Component
{
public:
    struct MidiClick
    {
        int channel = 16;  // 1..16
        int note = 69;     // 0..120
    };

    MetronomeVolumePopup (float volume, int mode, MidiClick midiClick);

    float volume = 1.0f;
    int mode = 0;  // 0 click, 1 tone, 2 MIDI
    MidiClick midiClick;
    std::function<void (float)> onVolumeChange;
    std::function<void (int)> onModeChange;
    std::function<void (const MidiClick&)> onMidiClickChange;

    // Hit areas (written by paint and on resize).
    MetronomePopupLayout hitAreas;

    void setVolume (float newVolume);
    // which 0 the note, 1 the channel.
    void stepMidiClick (int which, int delta);
    void setVolumeFromX (float x);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;

private:
    void updateHitAreas();
    void paintStepper (juce::Graphics& g, const StepperRects& r, const juce::String& value, juce::Point<float> mouse, bool hovered);
};

} // namespace tq
