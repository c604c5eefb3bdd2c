#pragma once

// The transport buttons: sound output, play, voice input, record and metronome (drawn flat on
// the header), loop, and the follow/reveal pair (one two-segment panel). The owner writes the
// state fields (through setField or the per-tick helpers below, which repaint only on change)
// and assigns the callbacks; a click never repaints these buttons by itself unless noted.

#include "editor/header/HeaderWidget.h"

namespace tq
{

// Release inside: the right click goes to onRightClick, any other to onClick.
class TwoCallbackButton : public HeaderWidget
{
public:
    std::function<void()> onClick, onRightClick;
    void mouseUp (const juce::MouseEvent& e) override;
};

class MicButton : public TwoCallbackButton
{
public:
    MicButton();
    bool active = false;  // voice input on
    bool armed = false;   // voice recording armed
    void paint (juce::Graphics& g) override;
};

class LoopButton : public HeaderWidget
{
public:
    bool loopOn = false;
    bool canLoopSelection = false;
    bool hostInCharge = false;
    std::function<void()> onClick;

    // The three fields from the roll; true when one changed (the owner then reapplies the tooltip).
    bool setLoopState (bool on, bool selectionLoopable, bool hostLoop);

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
};

class RecordButton : public TwoCallbackButton
{
public:
    RecordButton();
    bool armed = false;
    bool recording = false;  // armed and playing
    float pulsePhase = 0.0f;
    bool lastPaintedHover = false;

    // One timer tick: armed from the record-arm flag, recording = armed and playing; while
    // recording the pulse advances and the button repaints every tick, otherwise it repaints
    // when a field changed or the hover differs from the last paint.
    void tick (bool armedNow, bool playing);

    void paint (juce::Graphics& g) override;
};

// The pulse phase after one tick: + 0.25, wrapped by 2 pi once above it.
float advancePulsePhase (float phase);

class PlayButton : public HeaderWidget
{
public:
    PlayButton();
    bool playing = false;
    std::function<void()> onClick;
    void paint (juce::Graphics& g) override;
    void mouseUp (const juce::MouseEvent& e) override;
};

class SoundButton : public HeaderWidget
{
public:
    SoundButton();
    bool outputOn = true;
    bool sounding = false;
    std::function<void()> onClick;

    // One timer tick: output on = not muted; sounding follows the output level with hysteresis.
    void refresh (bool outputEnabled, float level);

    void paint (juce::Graphics& g) override;
    void mouseUp (const juce::MouseEvent& e) override;
};

// Sounding turns on above 0.004 and off once the level is no longer above 0.0008.
bool nextSounding (bool sounding, float level);

class MetronomeButton : public TwoCallbackButton
{
public:
    static constexpr double kFlashMs = 180.0;
    static constexpr double kRepaintWindowMs = 220.0;

    MetronomeButton();
    bool on = false;
    double lastBeatMs = -1.0e9;  // high-resolution milliseconds
    bool isDownbeat = false;

    // A beat the processor reported: its time and its index within the bar.
    void noteBeat (double beatMs, int indexInBar);
    // One timer tick: repaints while on and within 220 ms of the last beat.
    void tick();
    // The flash's alpha factor at a time: (1 - t / 180) x 0.55 on a downbeat, x 0.28 otherwise,
    // for 0 <= t < 180 while on; else 0.
    float flashAlphaAt (double nowMs) const;

    void paint (juce::Graphics& g) override;
};

// The left (follow) and right (reveal) segments of one control.
class FollowRevealSegment : public HeaderWidget
{
public:
    std::function<void()> onClick;
    void mouseDown (const juce::MouseEvent& e) override;

protected:
    explicit FollowRevealSegment (bool leftSegment) : left (leftSegment) {}
    // The panel in the on or off look, and the divider; returns the icon colour and scale.
    juce::Colour paintSegment (juce::Graphics& g, bool on);
    juce::AffineTransform iconTransform() const;
    float iconSize() const;
    const bool left;
};

class FollowButton : public FollowRevealSegment
{
public:
    FollowButton();
    int followMode = 0;  // 0 off, any other value on
    void paint (juce::Graphics& g) override;
};

class RevealButton : public FollowRevealSegment
{
public:
    RevealButton();
    bool revealOn = false;
    void paint (juce::Graphics& g) override;
};

// Outlines of the two segments (follow: square right edge; reveal: square left edge).
juce::Path makeFollowSegmentOutline (float w, float h);
juce::Path makeRevealSegmentOutline (float w, float h);

} // namespace tq
