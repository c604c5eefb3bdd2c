/*
 * Writes time-stamped lines to a log file that marker files on the desktop switch on and off. An
 * atomic flag turns callers away early while the log is off, and one mutex guards the stream and
 * the start time. The markers act only when pollMarkerFiles runs.
 */
#include "processor/core/DebugTrace.h"

#include "platform/AppFolders.h"

#include <cstdio>

namespace tq
{

DebugTrace::DebugTrace() : startTime(std::chrono::steady_clock::now()) {}

DebugTrace::~DebugTrace()
{
    const std::lock_guard<std::mutex> guard(mutex);
    if (stream.is_open())
        stream.close();
}

DebugTrace& getDebugTrace()
{
    static DebugTrace instance;
    return instance;
}

juce::File DebugTrace::logFile()
{
    const auto folder = platform::getApplicationDataFolder();
    return folder == juce::File() ? juce::File() : folder.getChildFile(kLogFileName);
}

void DebugTrace::log(std::string_view text)
{
    if (!enabled.load())
        return;
    // Taken before the lock, so waiting for another writer does not shift the stamp.
    const auto now = std::chrono::steady_clock::now();
    const std::lock_guard<std::mutex> guard(mutex);
    // The log can be on without a file, or be stopped between the flag check and the lock.
    if (!stream.is_open())
        return;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - startTime).count();
    char stamp[32];
    // At 1500 ms this gives "1500ms  " and len 8, without the terminator.
    const int len = std::snprintf(stamp, sizeof(stamp), "%lldms  ", static_cast<long long>(ms));
    stream.write(stamp, len);
    stream.write(text.data(), static_cast<std::streamsize>(text.size()));
    stream.put('\n');
}

void DebugTrace::logIfOpen(const juce::String& text)
{
    if (!enabled.load())
        return;
    // Converted only when the log is on; log takes the mutex itself, so it must not be held here.
    const auto utf8 = text.toStdString();
    log(utf8);
}

void DebugTrace::flush()
{
    const std::lock_guard<std::mutex> guard(mutex);
    if (stream.is_open())
        stream.flush();
}

void DebugTrace::startMpeRecordLog()
{
    // Without a known application-data folder the log is on but writes nothing.
    const auto file = logFile();
    if (file != juce::File())
    {
        const auto folder = file.getParentDirectory();
        if (!folder.isDirectory())
            folder.createDirectory();
        if (file.existsAsFile())
            file.deleteFile();
    }

    const std::lock_guard<std::mutex> guard(mutex);
    if (!stream.is_open() && file != juce::File())
        stream.open(file.getFullPathName().toStdString(), std::ios::out | std::ios::trunc | std::ios::binary);
    startTime = std::chrono::steady_clock::now();
    // Raised under the mutex, so lines from other threads wait until the header is written.
    enabled.store(true);
    if (stream.is_open())
        stream << "=== MPE Record Log Started ===\n";
}

void DebugTrace::pollMarkerFiles()
{
    const auto desktop = platform::getUserFolder(platform::UserFolder::desktop);
    if (desktop == juce::File())
        return;

    const auto startMarker = desktop.getChildFile(kStartMarker);
    if (startMarker.existsAsFile() && !enabled.load())
    {
        startMarker.deleteFile();
        startMpeRecordLog();
    }

    // Checked after the start marker: with both present and the log off, one poll starts and stops
    // it.
    const auto stopMarker = desktop.getChildFile(kStopMarker);
    if (stopMarker.existsAsFile() && enabled.load())
    {
        stopMarker.deleteFile();
        enabled.store(false);
        const std::lock_guard<std::mutex> guard(mutex);
        if (stream.is_open())
        {
            stream << "=== STOPPED ===\n";
            stream.close();
        }
    }
}

}  // namespace tq
