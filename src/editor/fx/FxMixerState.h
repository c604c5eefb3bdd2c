#pragma once

// The mixer panel's state apart from the component: its layout rectangles (recomputed from the
// UI scale and width before every paint and mouse event), the gesture in progress, hover, the
// wheel accumulator, the meter ballistics and the status line. The pure rules the panel is
// built from sit here too, so tests and the benchmark can reach them directly.

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace tq
{

constexpr int kMixerSlots = 4;

// Every length is pixels times the UI scale, except the few whole-pixel ones.
struct FxMixerLayout
{
    float scale = 1.0f;
    int shownRows = 1;
    juce::Rectangle<float> titleBar, closeButton, automationHeader, stripArea, separator;
    juce::Rectangle<float> generatorRow, generatorBypass, generatorRemove;
    juce::Rectangle<float> instrumentRow, instrumentName, instrumentKnob, fxHeader;
    std::array<juce::Rectangle<float>, kMixerSlots> rows, mixKnobs, gainBars, removes;
    juce::Rectangle<float> masterSeparator, masterLabel, masterSlider, meter;

    float masterTop() const { return masterSeparator.getY(); }
};

FxMixerLayout layoutMixerRegions (float scale, float width, int shownRows);

// int(330 s).
int scaledMixerWidth (float scale);
// int((44 rows + 277) s).
int mixerPreferredHeight (int shownRows, float scale);
// 4 when the last slot is loaded; else the highest loaded slot + 2 (1 with none).
int visibleEffectRows (const std::array<bool, kMixerSlots>& loaded);

// 20 log10 of a linear gain, floored (a gain of 0 gives the floor).
float gainToDecibels (float gain, float floorDb);
float decibelsToGain (float db);
// An effect's gain bar: the gain chosen by a press or drag at x.
float gainBarGainAt (juce::Rectangle<float> bar, float x);
// A level in decibels with one decimal and " dB", with "+" in front of 0 and above when asked.
juce::String mixerDecibelText (float db, bool plusSign);
// Where a level sits on the meter, 0..1 (-60 dB to +6 dB).
float meterPosition (float level);
// A gain on the -24..+6 dB sweep of the instrument knob, the master slider and the gain bars.
float sweepPosition (float db);

// Smoothed levels, peak holds and the clip latch of the master meter, per 33 ms tick.
struct MixerMeter
{
    std::array<float, 2> level {}, hold {};
    bool clip = false;

    // What the meter draws: each bar's end, each hold mark's place (-1: none) and the latch.
    struct Look
    {
        std::array<float, 2> bar {}, hold { -1.0f, -1.0f };
        bool clip = false;
        bool operator== (const Look& o) const { return bar == o.bar && hold == o.hold && clip == o.clip; }
        bool operator!= (const Look& o) const { return ! (*this == o); }
    };
    Look look() const;

    void step (float left, float right);
    void clear() { clip = false; hold = {}; }
};

enum class MixerDrag
{
    idle,
    instrumentGain,
    move,
    master,
    mix,
    gain,
    reorder
};

// Hover codes: 0 none, 1 title bar, 2 close button, 3 effect row (with its index), 4 master
// slider, 5 MIDI GEN row or instrument name.
struct MixerHover
{
    int code = 0;
    int row = -1;
    bool operator== (const MixerHover& o) const { return code == o.code && row == o.row; }
    bool operator!= (const MixerHover& o) const { return ! (*this == o); }
};

MixerHover mixerHoverAt (const FxMixerLayout& layout, juce::Point<float> p);

struct FxMixerState
{
    FxMixerLayout layout;
    MixerHover hover;
    bool overRemove = false;  // the pointer is inside the hovered row's remove cross

    // The wheel's reorder: accumulated delta, the time of the last step and its slot.
    float wheelAccumulator = 0.0f;
    juce::uint32 lastWheelMs = 0;
    int wheelSlot = -1;

    MixerDrag drag = MixerDrag::idle;
    int draggedSlot = -1;
    int pendingOpenSlot = -1;
    juce::Point<int> pressPosition;
    float pressX = 0.0f, pressY = 0.0f;
    float startDb = 0.0f, startMix = 0.0f;

    MixerMeter meter;
    MixerMeter::Look shownMeter;  // the look of the last meter repaint
    int meterRepaints = 0;        // repaints the tick asked for the meter

    juce::String statusText;
    juce::uint32 statusMs = 0;

    int lastSeenRevision = -1;
    int lastPaintedRevision = -1;
};

// The status line is drawn while its stamp is at most 11999 ms old.
bool mixerStatusShown (const FxMixerState& state, juce::uint32 nowMs);

} // namespace tq
