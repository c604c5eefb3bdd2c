#pragma once

// Files the plug-in load pipeline keeps in the program's application-data folder: the
// description cache ("plugin_cache/<hash>.xml"), the scan sentinels
// ("scan_<hash>.inflight") and the load deadman ("plugin_load_inflight.deadman"), plus the
// process-wide set of load tokens in flight.

#include <juce_audio_processors/juce_audio_processors.h>

#include <mutex>
#include <optional>
#include <set>

namespace tq
{

// The path's 64-bit string hash as a signed decimal number.
juce::String pluginPathHash (const juce::String& path);

// The size of the plug-in's binary: for a VST3 bundle folder the shared library inside it
// (Contents/<arch>-linux/*.so), for a plain file the file; -1 when there is none.
std::int64_t getPluginFileSize (const juce::String& path);

// The shared libraries of a VST3 bundle (Contents/*-linux/*.so), or the file itself.
juce::Array<juce::File> getPluginLibraries (const juce::String& path);

juce::File getPluginCacheFolder();
juce::File getCachedDescriptionFile (const juce::String& path);

// The cached description of the path: none when the cache file is missing, does not parse,
// or does not load as a description (the file stays), or when its recorded size differs
// from the plug-in's current size (the file is deleted).
std::optional<juce::PluginDescription> readCachedPluginDescription (const juce::String& path);

// Writes the description with "_cachedFileSize" and "_cachedFilePath" through a temporary
// file that replaces the target. Failures are not reported.
void writeCachedPluginDescription (const juce::String& path, const juce::PluginDescription& description);
// Writes the text (UTF-8) through a temporary sibling; the old file stays whole on failure.
bool writeTextViaTempFile (const juce::File& target, const juce::String& text);

juce::File getScanSentinelFile (const juce::String& path);

juce::File getLoadDeadmanFile();

// The deadman's text: name, path, ISO 8601 time, token and this process's id, CR LF between
// the lines and none after the last.
juce::String makeLoadDeadmanText (const juce::String& name, const juce::String& path, const juce::String& token);

// Lines of the deadman file (empty when it is not a file).
juce::StringArray readLoadDeadmanLines();

// True when the deadman's lines name a process id of another process that is still running.
bool isDeadmanOfAnotherLiveProcess (const juce::StringArray& lines);

std::set<juce::String>& getInFlightLoadTokens();
std::mutex& getInFlightLoadMutex();
bool isLoadTokenInFlight (const juce::String& token);

// A new random UUID as 32 lower-case hexadecimal digits.
juce::String makeLoadToken();

} // namespace tq
