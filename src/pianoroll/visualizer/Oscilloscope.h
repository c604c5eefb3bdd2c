#pragma once

// A Visualizer: a small floating, movable and resizable window inside the roll that shows the
// instrument's output on a 16 ms timer. The roll creates, feeds and deletes it; every option
// lives in the window only. Four views: Wave, XY (Lissajous), Groove (note starts on a beat
// clock) and Chord (a rotating figure of the chord's ratios).

#include "pianoroll/visualizer/ChordView.h"
#include "pianoroll/visualizer/GrooveView.h"
#include "pianoroll/visualizer/WaveCapture.h"
#include "pianoroll/visualizer/XYView.h"
#include "pianoroll/core/RollClock.h"
#include "pianoroll/commands/RollMenus.h"
#include "pianoroll/seams/RollScopeWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <utility>
#include <vector>

namespace tq
{

class TonquillAudioProcessor;
struct MeterFeeds;

class Oscilloscope : public RollScopeWindow,
                     public juce::TooltipClient,
                     private juce::Timer
{
public:
    enum ViewMode { wave = 0, xy = 1, groove = 3, chord = 4 };

    using GrooveHit = tq::GrooveHit;
    using GrooveDot = tq::GrooveDot;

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
    // The play head the synced spin reads; unset: the processor's.
    std::function<SpinTransport()> spinTransport;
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
    static juce::String getSpinDivisionName (int division) { return spinDivisionName (division); }
    // The synced spin's yaw, radians (advances its beat clock).
    float getSyncPhase();
    void setSpinFromX (float x);
    void setXYSlider (int index, float position);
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
    MeterFeeds* feeds = nullptr;  // the processor's capture; tests and benchmarks may point it elsewhere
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

    // XY
    XYSettings xySettings;
    float xyGain = 1.0f;
    juce::Path xyPath;
    int xyFrame = 0, xyDrawnFrame = -1;
    int activeXYSlider = -1;

    // Chord
    std::vector<double> currentChord;
    ChordFigure chordFigure;
    float orbitPitch = 0.35f, orbitYaw = 0.0f;
    float spinSpeed = 0.004f;
    bool spinSync = false;
    int spinDivision = 2;
    float syncYawOffset = 0.0f;
    SyncedSpin syncedSpin;

    // Groove
    GrooveState grooveState;
    float fadeSeconds = 1.2f;
    bool sustain = false;

    // hit rectangles, set by paint (empty: not shown)
    struct Hits
    {
        juce::Rectangle<float> viewButton, closeButton, backgroundToggle, swatch, grip, viewArea, moveHandle;
        std::array<juce::Rectangle<float>, 4> lockPills;
        std::array<juce::Rectangle<float>, 5> snapPills;
        juce::Rectangle<float> lowPill, highPill, learn;
        juce::Rectangle<float> pickerSquare, pickerHueBar, pickerReset, pickerByVolume;
        std::array<juce::Rectangle<float>, 3> xySliders;
        juce::Rectangle<float> fadeSlider, sustainToggle, spinSlider, syncButton;
    } hits;

    void paint (juce::Graphics& g) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void parentSizeChanged() override;
    juce::String getTooltip() override;

private:
    void timerCallback() override { tick(); }
    void tickWave();
    void tickXY();
    void tickChord();
    void tickGrooveView();
    void dropTrail() { xyTrailImage = {}; }
    juce::Colour plainTraceColour() const;
    bool startOrbit (const juce::MouseEvent& e);
    void setBackgroundHidden (bool hidden);
    void setColourFromPicker (juce::Point<float> p, bool hue);
    bool passToRoll (const juce::MouseEvent& e, int kind);
    bool mouseOverWindow() const;
    float scale() const;
    juce::Rectangle<float> gripArea() const;

    void paintChrome (juce::Graphics& g, bool hovered);
    void paintView (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour background);
    void paintWave (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour background);
    void paintXY (juce::Graphics& g, juce::Rectangle<float> area);
    void paintChord (juce::Graphics& g, juce::Rectangle<float> area);
    void paintXYSliders (juce::Graphics& g, juce::Rectangle<float> row);
    void paintStatusLine (juce::Graphics& g, juce::Rectangle<float> line);
    void paintChordStatus (juce::Graphics& g, juce::Rectangle<float> line);
    void paintGrooveStatus (juce::Graphics& g, juce::Rectangle<float> line);
    void paintWaveGrid (juce::Graphics& g, juce::Rectangle<float> area);
    void paintControlRow (juce::Graphics& g, juce::Rectangle<float> row);
    void paintPicker (juce::Graphics& g);
    void paintGrip (juce::Graphics& g);

    enum class Drag { none, move, resize, pickerSquare, pickerHue, spin, fade, xySlider, orbit };
    Drag drag = Drag::none;
    juce::Point<int> grabPoint;
    juce::Point<float> resizeStartMouse;
    juce::Rectangle<int> resizeStartBounds;
    juce::Point<float> orbitPress;
    float orbitStartPitch = 0.0f, orbitStartYaw = 0.0f;
    juce::Image xyTrailImage;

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
