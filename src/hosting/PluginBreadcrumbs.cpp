/*
 * Writes timestamped lines to one shared log file. The writers build their text and pass it to
 * appendBreadcrumbLine, which opens, writes and closes the file on every call. The folder is
 * created before each of them appends, because fopen creates a file but not its folder. Only the
 * load writer runs the size check first.
 */
#include "hosting/PluginBreadcrumbs.h"

#include "platform/AppFolders.h"

#include <cstdio>
#include <mutex>

namespace tq
{

namespace
{

juce::String withCrLf (const juce::String& text)
{
    // Folding CR LF to LF first keeps an existing pair from becoming CR CR LF: "a\r\nb\n" ends up
    // as "a\r\nb\r\n".
    return text.replace ("\r\n", "\n").replace ("\n", "\r\n");
}

// The size of a log is looked at once per process (once per log file, so that a test that
// redirects the folder gets the same treatment).
void rotateOnceIfLarge (const juce::File& file)
{
    static std::mutex mutex;
    static juce::StringArray checked;
    {
        const std::lock_guard<std::mutex> lock (mutex);
        if (checked.contains (file.getFullPathName()))
            return;
        // Recorded before the size is looked at, so a log that outgrows the limit later in this
        // process is not restarted.
        checked.add (file.getFullPathName());
    }
    file.getParentDirectory().createDirectory();
    if (file.existsAsFile() && file.getSize() > breadcrumbRotationBytes)
        file.replaceWithText ("(rotated - older breadcrumbs discarded)\r\n", false, false, nullptr);
}

} // namespace

juce::File getPluginBreadcrumbFile()
{
    return platform::getApplicationDataFolder().getChildFile ("plugin_load_breadcrumbs.log");
}

void appendBreadcrumbLine (const juce::File& file, const juce::String& line)
{
    const auto bytes = withCrLf (line + "\n").toStdString();
    if (auto* f = std::fopen (file.getFullPathName().toRawUTF8(), "ab"))
    {
        std::fwrite (bytes.data(), 1, bytes.size(), f);
        std::fclose (f);
    }
}

void appendPluginLoadBreadcrumb (const juce::String& text)
{
    const auto file = getPluginBreadcrumbFile();
    rotateOnceIfLarge (file);
    const auto now = juce::Time::getCurrentTime();
    // Milliseconds are padded to three digits, so 7 is written as "007" and the text column stays
    // aligned.
    appendBreadcrumbLine (file, now.formatted ("%H:%M:%S.") + juce::String (now.getMilliseconds()).paddedLeft ('0', 3)
                                    + "  " + text);
}

static void appendTaggedBreadcrumb (const char* tag, const juce::String& text)
{
    const auto file = getPluginBreadcrumbFile();
    file.getParentDirectory().createDirectory();
    appendBreadcrumbLine (file, juce::Time::getCurrentTime().formatted ("%H:%M:%S") + "  " + tag + " " + text);
}

void logHostBreadcrumb (const juce::String& text)
{
    appendTaggedBreadcrumb ("[host]", text);
}

void logScanBreadcrumb (const juce::String& text)
{
    appendTaggedBreadcrumb ("[scan]", text);
}

} // namespace tq
