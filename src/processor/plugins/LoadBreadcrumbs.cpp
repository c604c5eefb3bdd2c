/*
 * Builds one time-stamped line and appends it to the log, opening and closing the file on each
 * call. Failures are silent, so logging never stops the caller.
 */
#include "processor/plugins/LoadBreadcrumbs.h"

#include "platform/AppFolders.h"

namespace tq
{

juce::File getLoadBreadcrumbsFile()
{
    const auto folder = platform::getApplicationDataFolder();
    if (folder == juce::File())
        return {};
    return folder.getChildFile ("plugin_load_breadcrumbs.log");
}

juce::String formatLoadBreadcrumb (const juce::String& text, juce::Time now)
{
    const auto line = now.formatted ("%H:%M:%S") + text + "\n";

    juce::String out;
    out.preallocateBytes (static_cast<size_t> (line.getNumBytesAsUTF8()) + 16);
    juce::juce_wchar previous = 0;
    for (auto p = line.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (c == '\n' && previous != '\r')
            out << "\r\n";
        else
            out += c;
        // Remembers the source character, not the output, so an existing "\r\n" gains no second
        // CR.
        previous = c;
    }
    return out;
}

void appendLoadBreadcrumbTo (const juce::File& file, const juce::String& text, juce::Time now)
{
    if (file == juce::File() || file.isDirectory() || ! file.getParentDirectory().isDirectory())
        return;

    // The stream starts at the end of an existing file, which makes this an append.
    juce::FileOutputStream stream (file, 16384);
    if (stream.failedToOpen())
        return;
    // Written as UTF-8 with line ends untouched, since they are already CR LF.
    stream.writeText (formatLoadBreadcrumb (text, now), false, false, nullptr);
}

void appendLoadBreadcrumb (const juce::String& text)
{
    appendLoadBreadcrumbTo (getLoadBreadcrumbsFile(), text, juce::Time::getCurrentTime());
}

} // namespace tq
