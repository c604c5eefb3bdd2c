#pragma once

// The diagnostic log of recorded-take draining: "record_drain_breadcrumbs.log" in the
// program's application data folder. Lines are written only while the in-memory option
// "Record raw and simplified" (AppSettings::recordRawAndSimplified) is on. The file's path is
// settled by the first line of a run; a log above 1 MiB is cut back to "(rotated)" then, once.
// Message thread only.

#include <juce_core/juce_core.h>

namespace tq
{

inline constexpr const char* kRecordDrainLogName = "record_drain_breadcrumbs.log";
inline constexpr juce::int64 kRecordDrainLogLimit = 1048576;

// Appends "HH:MM:SS " + message + LF when the option is on; write failures are ignored.
void appendRecordDrainBreadcrumb (const juce::String& message);

// The line as written: local time of day, a blank, the message and a line feed.
juce::String formatRecordDrainLine (const juce::String& message, juce::Time now);

// Cuts a log above the limit back to the single line "(rotated)" through a hidden temporary
// file next to it (up to five tries, 100 ms apart). True when the log was cut.
bool rotateRecordDrainLogIfLarge (const juce::File& log);

// The path the run settled on (empty before the first line).
juce::File getRecordDrainLogPath();

// Forgets the run's path so that the next line settles it again (tests only).
void resetRecordDrainLogForTests();

} // namespace tq
