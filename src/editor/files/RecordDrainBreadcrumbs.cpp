/*
 * Appends timestamped lines to a diagnostic log while the option is on. The first line settles the
 * path and trims an oversized log; later lines reuse that path from a function-local static. Each
 * line opens and closes the file itself.
 */
#include "editor/files/RecordDrainBreadcrumbs.h"

#include "app/AppSettings.h"
#include "platform/AppFolders.h"

namespace tq
{
namespace
{

struct LogPath
{
    // Kept apart from the file, so a run without a data folder settles on an empty path and does
    // not look again.
    bool settled = false;
    juce::File file;
};

LogPath& logPath()
{
    static LogPath path;
    return path;
}

void settleLogPath()
{
    auto& path = logPath();
    path.settled = true;
    const auto folder = platform::getApplicationDataFolder();
    if (folder == juce::File())
        return;
    if (! folder.isDirectory())
        folder.createDirectory();
    path.file = folder.getChildFile (kRecordDrainLogName);
    rotateRecordDrainLogIfLarge (path.file);
}

} // namespace

juce::String formatRecordDrainLine (const juce::String& message, juce::Time now)
{
    return now.formatted ("%H:%M:%S ") + message + "\n";
}

bool rotateRecordDrainLogIfLarge (const juce::File& log)
{
    if (! log.existsAsFile() || log.getSize() <= kRecordDrainLogLimit)
        return false;

    // A sibling, so the move stays within one folder.
    const auto temp = log.getSiblingFile ("." + log.getFileName() + ".tmp");
    temp.replaceWithText ("(rotated)\n", false, false, "\n");
    bool replaced = false;
    if (temp.existsAsFile())
    {
        for (int attempt = 0; attempt < 5 && ! replaced; ++attempt)
        {
            // A failed move is retried after 100 ms; five failures cost half a second.
            replaced = temp.moveFileTo (log);
            if (! replaced)
                juce::Thread::sleep (100);
        }
    }
    if (temp.existsAsFile())
        temp.deleteFile();
    return replaced;
}

juce::File getRecordDrainLogPath()
{
    return logPath().file;
}

void resetRecordDrainLogForTests()
{
    logPath() = {};
}

void appendRecordDrainBreadcrumb (const juce::String& message)
{
    if (! AppSettings::getInstance().recordRawAndSimplified)
        return;
    if (! logPath().settled)
        settleLogPath();
    const auto& file = logPath().file;
    if (file == juce::File() || file.isDirectory())
        return;

    // FileOutputStream starts at the end of an existing file, so this appends.
    juce::FileOutputStream stream (file, 16384);
    if (stream.failedToOpen())
        return;
    stream.writeText (formatRecordDrainLine (message, juce::Time::getCurrentTime()), false, false, nullptr);
}

} // namespace tq
