#pragma once

// The plug-in breadcrumb log "plugin_load_breadcrumbs.log" in the program's application-data
// folder. Every line is appended on its own (opened, written, closed), so that the lines
// written before a crash survive it; line ends are CR LF.

#include <juce_core/juce_core.h>

namespace tq
{

inline constexpr std::int64_t breadcrumbRotationBytes = 2097152;

// The log file in the application-data folder.
juce::File getPluginBreadcrumbFile();

// The load pipeline's writer (any thread): "HH:MM:SS.mmm", two spaces, the text. The first
// line a process writes to a log larger than 2 MiB restarts it with
// "(rotated - older breadcrumbs discarded)".
void appendPluginLoadBreadcrumb (const juce::String& text);

// The hosted windows' writer (message thread): "HH:MM:SS", "  [host] ", the text; no size check.
void logHostBreadcrumb (const juce::String& text);

// The plug-in scanner's writer (any thread): "HH:MM:SS", "  [scan] ", the text; no size check.
void logScanBreadcrumb (const juce::String& text);

// Appends one line, turning every line feed into CR LF (a CR LF pair stays as it is). The
// line is dropped when the file cannot be opened.
void appendBreadcrumbLine (const juce::File& file, const juce::String& line);

} // namespace tq
