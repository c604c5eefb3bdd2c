#pragma once

// What the editor hands the video window beside its hooks: the sixteen colours from a skin and
// the diagnostic report lines.

#include "app/Theme.h"
#include "video/VideoWindow.h"

#include <optional>

namespace tq
{

VideoWindow::Palette videoPaletteFor (const Theme& theme);

// The sketch's video settings, and writing them back (markers replaced in order).
VideoSessionState videoSettingsOf (const SketchViewState& v);
void storeVideoSettings (const VideoSessionState& s, SketchViewState& v);

struct DiagnosticInputs
{
    juce::Time exeModified;  // the epoch when the file cannot be read
    juce::String osName, wrapperName, hostDescription;
    bool standalone = false;
    double sampleRate = 0.0;
    int blockSize = 0, latencySamples = 0;
    struct Device
    {
        juce::String typeName, name;
        double sampleRate = 0.0;
        int bufferSize = 0, outputLatency = 0, inputLatency = 0;
    };
    std::optional<Device> device;  // standalone with an open device only
    struct Display
    {
        double scale = 1.0;
        int width = 0, height = 0;
    };
    std::optional<Display> mainDisplay;
    float uiScale = 1.0f;
};

juce::StringArray diagnosticLines (const DiagnosticInputs& in);
// ISO 8601 with milliseconds and the local offset ("Z" for a zero offset).
juce::String isoTimeWithOffset (juce::Time t);

} // namespace tq
