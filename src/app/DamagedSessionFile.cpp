/*
 * Checks the session file before it is loaded and, when it is not a readable properties file,
 * keeps it under a free ".bad" name. A regular file is copied and stays in place; anything else is
 * renamed without being opened. Both ways log the outcome and post a start-up notice, and return
 * the kept file, or an empty File on failure.
 */
#include "app/DamagedSessionFile.h"

#include "app/StartupNotices.h"
#include "platform/OutsideFile.h"

#include <cstdio>
#include <limits>

namespace tq
{

juce::File keepDamagedSessionFileAside (const juce::File& sessionFile)
{
    if (! sessionFile.existsAsFile())
        return {};
    auto target = sessionFile.getSiblingFile (sessionFile.getFileName() + ".bad");
    // Earlier kept files are not overwritten: with .bad and .bad2 present the name is .bad3. The
    // search ends after .bad999, so the target may still exist here; both branches below test it
    // again.
    for (int n = 2; target.exists() && n < 1000; ++n)
        target = sessionFile.getSiblingFile (sessionFile.getFileName() + ".bad" + juce::String (n));

    // A named pipe or a device (or a link to one) would hold the start up or never end: it is
    // moved aside by its name, unopened.
    if (! platform::isRegularFile (sessionFile))
    {
        // Renamed, never copied: a copy would read what it leads to.
        if (target.exists()
            || ::rename (sessionFile.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
        {
            juce::Logger::writeToLog ("Session: " + sessionFile.getFullPathName() + " is not a regular file and could not be moved aside");
            postStartupNotice ("The last session could not be restored",
                               sessionFile.getFullPathName() + " is not a regular file, nor could it be moved aside");
            return {};
        }
        juce::Logger::writeToLog ("Session: " + sessionFile.getFullPathName() + " is not a regular file; moved to " + target.getFileName());
        postStartupNotice ("The last session could not be restored",
                           "Its file is not a regular file; it was moved aside as " + target.getFullPathName());
        return target;
    }

    juce::String text;
    const auto read = platform::readOutsideFileText (sessionFile, std::numeric_limits<int>::max(), text);
    // An empty file holds nothing worth keeping, so no copy is made and no notice posted.
    if (read.ok() && text.isEmpty())
        return {};
    // The framework's properties file in its XML form: one PROPERTIES element.
    juce::XmlDocument document (text);
    if (read.ok() && document.getDocumentElementIfTagMatches ("PROPERTIES") != nullptr)
        return {};

    // A failed read gives its own reason, otherwise the parser's. The text may be empty, as when
    // the XML is sound but has another root element, and the brackets are then dropped.
    const auto error = read.ok() ? document.getLastParseError() : read.reason();
    const auto reason = error.isNotEmpty() ? " (" + error + ")" : juce::String();
    if (target.exists() || ! sessionFile.copyFileTo (target))
    {
        juce::Logger::writeToLog ("Session: " + sessionFile.getFullPathName() + " could not be read" + reason
                                  + " and could not be copied aside");
        postStartupNotice ("The last session could not be restored",
                           sessionFile.getFullPathName() + " could not be read, nor copied aside");
        return {};
    }
    juce::Logger::writeToLog ("Session: " + sessionFile.getFullPathName() + " could not be read" + reason + "; kept as "
                              + target.getFileName());
    postStartupNotice ("The last session could not be restored",
                       "Its file could not be read; the old file is kept as " + target.getFullPathName());
    return target;
}

} // namespace tq
