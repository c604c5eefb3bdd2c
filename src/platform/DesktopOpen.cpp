/*
 * Hands web addresses and folders to the desktop's xdg-open. Both public calls check their
 * argument first and start the opener only if it passes. A true result means the opener was
 * started, not that it managed to open anything.
 */
#include "platform/DesktopOpen.h"

#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <thread>
#include <vector>

// POSIX leaves this declaration to the program; the child inherits our environment through it.
extern char** environ;

namespace tq::platform
{

namespace
{

bool isAddressCharacter (juce::juce_wchar c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return juce::String ("-._~:/?#[]@!$&'()*+,;=%").containsChar (c);
}

// Starts the opener with one argument and leaves the child to a reaper thread.
bool spawnOpener (const std::string& argument)
{
    std::string program = "xdg-open";
    // Passed as one argument without a shell, so characters such as & or ; are not interpreted.
    std::vector<char*> argv { program.data(), const_cast<char*> (argument.c_str()), nullptr };
    pid_t pid = 0;
    if (posix_spawnp (&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    // Waiting for the child keeps it from staying a zombie, without blocking the caller; EINTR
    // only restarts the wait.
    std::thread ([pid]
                 {
                     int status = 0;
                     while (waitpid (pid, &status, 0) < 0 && errno == EINTR) {}
                 })
        .detach();
    return true;
}

} // namespace

bool isOpenableWebAddress (const juce::String& url)
{
    if (! url.startsWith ("https://") || url.length() > 2048)
        return false;
    for (auto p = url.getCharPointer(); ! p.isEmpty(); ++p)
        if (! isAddressCharacter (*p))
            return false;
    // Skips the 8 characters of the scheme. From "host:8080/a?b" the authority is "host:8080" and
    // the host "host".
    const auto rest = url.substring (8);
    const auto authority = rest.upToFirstOccurrenceOf ("/", false, false)
                               .upToFirstOccurrenceOf ("?", false, false)
                               .upToFirstOccurrenceOf ("#", false, false);
    // Rejects user information before the host; an @ later in the path is still accepted.
    if (authority.containsChar ('@'))
        return false;
    const auto host = authority.upToFirstOccurrenceOf (":", false, false);
    return host.isNotEmpty() && ! host.startsWithChar ('.') && ! host.startsWithChar ('-');
}

bool openWebAddress (const juce::String& url)
{
    return isOpenableWebAddress (url) && spawnOpener (url.toStdString());
}

bool openFolder (const juce::File& folder)
{
    const auto path = folder.getFullPathName();
    if (! juce::File::isAbsolutePath (path) || ! folder.isDirectory() || path.startsWithChar ('-'))
        return false;
    return spawnOpener (path.toStdString());
}

} // namespace tq::platform
