#pragma once

// What the panel says about the last hit: a one-line summary and the explanation of why it did
// or did not fire, and the two trigger logs.

#include "voice/engine/VoiceTracker.h"
#include "voice/panel/PercussiveTrigger.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace tq
{

// Short name of a reason code (clamped to 0..10).
juce::String triggerReasonName (int reason);

// reason name, score / bar, level and floor, clarity, tone, balance and the pad's name.
juce::String triggerHitSummary (const VoiceTracker::KitDiagnosis& d, const std::vector<PercussiveTrigger>& pads);
// Why: empty for "no template" and "FIRED".
juce::String triggerHitExplanation (const VoiceTracker::KitDiagnosis& d, const std::vector<PercussiveTrigger>& pads);

constexpr juce::int64 kTriggerDiagLogCap = 2097152;

// Appends time stamp + line + CR LF; a file at `cap` bytes or more (cap > 0) is left alone.
// Best effort: false when the file cannot be opened.
bool appendTriggerLogLine (const juce::File& file, const juce::String& line, juce::int64 cap);

// "trig_teach.log" and "trig_diag.log" in the application-data folder; empty without one.
juce::File triggerTeachLogFile();
juce::File triggerDiagLogFile();

} // namespace tq
