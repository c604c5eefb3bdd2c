#pragma once

// The process-wide trace log "mpe_record.log": timestamped lines from the playback engine,
// the block processing and the editor while the user has switched it on with a marker file
// on the desktop. Writers test `enabled` before they build a line, so a line costs one
// atomic read while the log is off.

#include <juce_core/juce_core.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <string_view>

namespace tq
{

class DebugTrace
{
public:
    static constexpr const char* kLogFileName = "mpe_record.log";
    static constexpr const char* kStartMarker = "MPE_RECORD_LOG";
    static constexpr const char* kStopMarker = "MPE_RECORD_STOP";

    std::atomic<bool> enabled{false};

    // Writes "<elapsed ms>ms  <text>\n" while the log is on.
    void log(std::string_view text);
    void logIfOpen(const juce::String& text);
    // Flushes the log's stream under its mutex while it is open.
    void flush();

    // Starts a new run: truncates the log file and writes its header.
    void startMpeRecordLog();

    // Acts on the desktop marker files (the editor's timer calls this once a second).
    void pollMarkerFiles();

    // The log file of the current settings.
    static juce::File logFile();

    DebugTrace();
    ~DebugTrace();
    DebugTrace(const DebugTrace&) = delete;
    DebugTrace& operator=(const DebugTrace&) = delete;

private:
    std::mutex mutex;
    std::ofstream stream;
    std::chrono::steady_clock::time_point startTime;
};

// The one instance, constructed on first use.
DebugTrace& getDebugTrace();

}  // namespace tq
