#include "app/DamagedSessionFile.h"

#include "app/StartupNotices.h"

namespace tq
{

juce::File keepDamagedSessionFileAside (const juce::File& sessionFile)
{
    if (! sessionFile.existsAsFile() || sessionFile.getSize() == 0)
        return {};
    // The framework's properties file in its XML form: one PROPERTIES element.
    juce::XmlDocument document (sessionFile);
    if (document.getDocumentElementIfTagMatches ("PROPERTIES") != nullptr)
        return {};

    auto target = sessionFile.getSiblingFile (sessionFile.getFileName() + ".bad");
    for (int n = 2; target.exists() && n < 1000; ++n)
        target = sessionFile.getSiblingFile (sessionFile.getFileName() + ".bad" + juce::String (n));
    const auto reason = document.getLastParseError().isNotEmpty() ? " (" + document.getLastParseError() + ")" : juce::String();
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
