#pragma once

// The CAL tab's text builders: a card's one-line summary and the input advice line.

#include "voice/calibration/CalibrationSession.h"
#include "voice/panel/VoicePanelHost.h"

#include <juce_core/juce_core.h>

#include <cstdint>

namespace tq
{

// "Not measured", "2 of 3 takes", "room -61.2   quiet -34.0   loud -12.5 dB" ...; empty for
// another card index.
juce::String describeCalibrationCard (const CalibrationSession& session, int card);

struct LatencyAdvice
{
    juce::String text;
    std::uint32_t argb = 0;  // 0: nothing to say
};

LatencyAdvice describeLatencyAdvice (bool sourceIsFile, bool standalone, const VoiceInputDeviceFacts& device,
                                     bool busLive, int busIndex);

} // namespace tq
