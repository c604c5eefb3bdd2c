#pragma once

// A Visualizer: a small floating, movable and resizable window inside the roll that shows the
// instrument's output on a 16 ms timer. The roll creates, feeds and deletes it; every option
// lives in the window only. The Wave view is built; the XY, Groove and Chord views are offered
// disabled until they exist.

#include "editor/visualizer/WaveCapture.h"
#include "pianoroll/RollClock.h"
#include "pianoroll/RollMenus.h"
#include "pianoroll/seams/RollScopeWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <utility>
#include <vector>

namespace tq
{

class TonquillAudioProcessor;

class Oscilloscope : public RollScopeWindow,
                     public juce::TooltipClient,
                     private juce::Timer
{
public:
    enum ViewMode { wave = 0, xy = 1, groove = 3, chord = 4 };

    struct GrooveHit
    {
        float beatPhase = 0.0f;
        float velocity = 0.0f;
        double startBeat = 0.0, endBeat = 0.0;
    };

    explicit Oscilloscope (TonquillAudioProcessor* processor);
    ~Oscilloscope() override;

    // ---- owner links (each may be empty)
    std::function<float (int noteId)> noteFrequency;
    std::function<void()> onClose;
    std::function<std::vector<GrooveHit> (double fromBeat, double toBeat)> grooveHitsBetween;
    std::function<double()> playheadBeat;
    std::function<std::vector<double>()> chordPitches;
    std::function<std::pair<int, int>()> learnNote;  // (note id, note number); (-1, -1) none
    std::function<juce::String (int note)> noteNameOf;  // spelled for the roll's key
    // Menus go through here when set (tests); else the framework menu.
    std::function<void (const RollMenuItems&, std::function<void (int)>)> menuPresenter;
    const RollClock* clock = &RollClock::system();

    void setTrackedFrequency (float hz) { trackedFrequency = hz; }
    void setTrackedNoteId (int id) { trackedNoteId = id; }

    // RollScopeWindow
    void setScopeActive (bool isActive) override { active = isActive; }
    void stopScope() override { stopTimer(); }
    void startScope() { startTimer (16); }
    bool isScopeRunning() const { return isTimerRunning(); }

    // One tick of the timer (tests call it directly).
    void tick();
    // Repaints when something changed, or once more after the content went idle.
    void requestRepaint (bool changed);
    int getRepaintRequests() const { return repaintRequests; }

    static juce::String getViewModeName (int mode);
    float getLockedFrequency() const;
    juce::String getStatusText() const;
    juce::String getLevelText() const;
    RollMenuItems getContextMenuItems() const;
    void handleContextMenuResult (int id);
    RollMenuItems getViewMenuItems() const;
    void handleViewMenuResult (int id);
    juce::Rectangle<int> constrainToParent (juce::Rectangle<int> bounds) const;
    juce::Rectangle<float> getColourPickerBounds() const;

    // ---- state
    TonquillAudioProcessor* const processor;
    bool active = false;
    WaveLock lockMode = WaveLock::follow;
    int viewMode = wave;
    double sampleRate = 44100.0, bpm = 120.0;
    int trackedNoteId = -1, trackedNoteNumber = -1;
    float trackedFrequency = 0.0f, liveFrequency = 0.0f;
    bool learning = false, followHighest = false;
    int snapDivision = 2;
    juce::Colour customColour;
    bool hasCustomColour = false, colourByVolume = true;
    float pickerHue = 0.33f, pickerSaturation = 0.8f, pickerBrightness = 0.85f;
    juce::Colour traceColour { 0xFF4ADE80 };
    bool controlsHidden = false, locked = false, pickerOpen = false;

    // Wave
    ScopeSnapshot snapshot;
    WaveWindow window;
    float followFrequency = 0.0f;
    int waveFrame = 0;

    // hit rectangles, set by paint (empty: not shown)
    struct Hits
    {
        juce::Rectangle<float> viewButton, closeButton, backgroundToggle, swatch, grip, viewArea, moveHandle;
        std::array<juce::Rectangle<float>, 4> lockPills;
        std::array<juce::Rectangle<float>, 5> snapPills;
        juce::Rectangle<float> lowPill, highPill, learn;
        juce::Rectangle<float> pickerSquare, pickerHueBar, pickerReset, pickerByVolume;
    } hits;

    void paint (juce::Graphics& g) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void parentSizeChanged() override;
    juce::String getTooltip() override;

private:
    void timerCallback() override { tick(); }
    void tickWave();
    void setBackgroundHidden (bool hidden);
    void setColourFromPicker (juce::Point<float> p, bool hue);
    bool passToRoll (const juce::MouseEvent& e, int kind);
    bool mouseOverWindow() const;
    float scale() const;
    juce::Rectangle<float> gripArea() const;

    void paintChrome (juce::Graphics& g, bool hovered);
    void paintWave (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour background);
    void paintWaveGrid (juce::Graphics& g, juce::Rectangle<float> area);
    void paintControlRow (juce::Graphics& g, juce::Rectangle<float> row);
    void paintPicker (juce::Graphics& g);
    void paintGrip (juce::Graphics& g);

    enum class Drag { none, move, resize, pickerSquare, pickerHue };
    Drag drag = Drag::none;
    juce::Point<int> grabPoint;
    juce::Point<float> resizeStartMouse;
    juce::Rectangle<int> resizeStartBounds;

    juce::Image traceImage;
    bool traceImageOpaque = true;
    int drawnFrame = -1;
    juce::Colour drawnBackground;
    juce::Image pickerSquareImage, pickerHueImage;
    float pickerSquareHue = -1.0f;

    int previousViewMode = -1;
    bool previousHidden = false, previousMouseOver = false;
    juce::Rectangle<int> previousBounds;
    juce::Colour previousTraceColour;
    int idleRepaints = 0;
    int repaintRequests = 0;
};

} // namespace tq
