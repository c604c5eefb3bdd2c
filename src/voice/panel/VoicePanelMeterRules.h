#pragma once

// Rules of the voice panel's level displays, apart from the drawing.

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstdint>
#include <vector>

namespace tq
{

class VoiceTracker;

struct MeterZone
{
    float from, to;
    juce::Colour colour;
};

inline const std::array<MeterZone, 5>& meterZones()
{
    static const std::array<MeterZone, 5> zones { { { -60.0f, -40.0f, juce::Colour (0xff475569) },
                                                    { -40.0f, -18.0f, juce::Colour (0xff0e7490) },
                                                    { -18.0f, -6.0f, juce::Colour (0xff22c55e) },
                                                    { -6.0f, -3.0f, juce::Colour (0xffeab308) },
                                                    { -3.0f, 0.0f, juce::Colour (0xffef4444) } } };
    return zones;
}

// Meter x of a dB value: linear from -60 to 0 dB across the bar.
float meterX (juce::Rectangle<float> bar, float db);
// The peak readout: "--" at 1e-5 and below, else the dB with one decimal, coloured by band.
juce::String meterReadoutText (float peak);
juce::Colour meterReadoutColour (float peakDb, bool hasPeak);

// Samples the scope shows: 0.35 s capped at 38400, or 15434 with the rate unknown.
int scopeWindowSamples (double sampleRate);

// A scope column's colour for its peak; blended toward grey while no note sounds.
juce::Colour scopeColumnColour (float peak, bool noteOn);

struct NoteEventMark
{
    std::uint64_t time;
    int kind;  // 0 off, 1 on, 2 re-articulated on
};
// The tracker's last (at most 64) note events, sorted by position, equal positions in log order.
std::vector<NoteEventMark> recentNoteEvents (const VoiceTracker& tracker);

} // namespace tq
