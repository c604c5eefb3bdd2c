#pragma once

// The breadcrumb log that the audition preview and the roll write diagnostic lines into:
// "plugin_load_breadcrumbs.log" in the program's application data folder, shared with the
// plug-in loading code (which alone rotates it).

#include <juce_core/juce_core.h>

namespace tq
{

// The log file; an empty File when the application data folder is unknown.
juce::File getLoadBreadcrumbsFile();

// Appends the local time of day ("%H:%M:%S"), the text and a line end, every line end written
// as CR LF. Never shortens the file; writes nothing when it cannot be opened.
void appendLoadBreadcrumb (const juce::String& text);

// The same, into a given file at a given time (the writer behind appendLoadBreadcrumb).
void appendLoadBreadcrumbTo (const juce::File& file, const juce::String& text, juce::Time now);

// The bytes of one line: time of day, text, line end; "\n" becomes "\r\n" and an existing
// "\r\n" stays as it is.
juce::String formatLoadBreadcrumb (const juce::String& text, juce::Time now);

} // namespace tq
