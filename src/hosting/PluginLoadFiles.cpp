/*
 * Keeps the load pipeline's files on disk and its set of tokens in memory. The path hash names
 * both a plug-in's cache file and its scan sentinel, while the deadman has one fixed name. A
 * cached description counts only while the binary size stored with it equals the current one, so
 * writer and reader both measure with getPluginFileSize. The deadman's text and the process check
 * share a line order that must change in both together.
 */
#include "hosting/PluginLoadFiles.h"
#include "platform/SafeFileWrite.h"

#include "model/xml/XmlText.h"
#include "platform/AppFolders.h"
#include "platform/OutsideFile.h"

#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace tq
{

// Hashes the text as given, so two spellings of one path lead to two different files.
juce::String pluginPathHash (const juce::String& path)
{
    return juce::String (path.hashCode64());
}

std::int64_t getPluginFileSize (const juce::String& path)
{
    const juce::File f (path);
    if (f.existsAsFile())
        return f.getSize();
    if (! f.isDirectory())
        return -1;

    // A bundle: the library named after the bundle first, else the first library found.
    const auto contents = f.getChildFile ("Contents");
    const auto wanted = f.getFileNameWithoutExtension() + ".so";
    juce::File found;
    for (const auto& archFolder : contents.findChildFiles (juce::File::findDirectories, false, "*-linux"))
    {
        if (archFolder.getChildFile (wanted).existsAsFile())
            return archFolder.getChildFile (wanted).getSize();
        // Only a fallback, kept from the first folder that has a library. The loop goes on because
        // a later folder may still hold the wanted name, such as "Synth.so" for "Synth.vst3".
        if (found == juce::File())
            for (const auto& lib : archFolder.findChildFiles (juce::File::findFiles, false, "*.so"))
            {
                found = lib;
                break;
            }
    }
    return found.existsAsFile() ? found.getSize() : -1;
}

juce::Array<juce::File> getPluginLibraries (const juce::String& path)
{
    const juce::File f (path);
    if (f.existsAsFile())
        return { f };
    // A path that does not exist ends up here too and yields an empty list.
    juce::Array<juce::File> libraries;
    for (const auto& archFolder : f.getChildFile ("Contents").findChildFiles (juce::File::findDirectories, false, "*-linux"))
        libraries.addArray (archFolder.findChildFiles (juce::File::findFiles, false, "*.so"));
    return libraries;
}

juce::File getPluginCacheFolder()
{
    return platform::getApplicationDataFolder().getChildFile ("plugin_cache");
}

juce::File getCachedDescriptionFile (const juce::String& path)
{
    return getPluginCacheFolder().getChildFile (pluginPathHash (path) + ".xml");
}

std::optional<juce::PluginDescription> readCachedPluginDescription (const juce::String& path)
{
    const auto file = getCachedDescriptionFile (path);
    if (! file.existsAsFile())
        return std::nullopt;
    const auto xml = parseXmlFile (file);
    if (xml == nullptr)
        return std::nullopt;

    const auto cachedSize = xml->getStringAttribute ("_cachedFileSize", "-1").getLargeIntValue();
    const auto currentSize = getPluginFileSize (path);
    // A missing attribute reads as -1, and so does the size of a plug-in without a binary. The
    // second test keeps these two from passing as a match.
    if (cachedSize != currentSize || currentSize < 0)
    {
        file.deleteFile();
        return std::nullopt;
    }

    juce::PluginDescription description;
    if (! description.loadFromXml (*xml))
        return std::nullopt;
    return description;
}

void writeCachedPluginDescription (const juce::String& path, const juce::PluginDescription& description)
{
    auto xml = description.createXml();
    if (xml == nullptr)
        return;
    // Without a binary this stores -1, which the reader never accepts.
    xml->setAttribute ("_cachedFileSize", juce::String (getPluginFileSize (path)));
    xml->setAttribute ("_cachedFilePath", path);
    writeTextViaTempFile (getCachedDescriptionFile (path), xml->toString());
}

bool writeTextViaTempFile (const juce::File& target, const juce::String& text)
{
    const auto utf8 = text.toUTF8();
    // sizeInBytes() counts the terminating zero, which must not reach the file: "abc" gives 4, so
    // 3 bytes are written.
    return platform::writeBytesViaTempFile (utf8.getAddress(), utf8.sizeInBytes() - 1, target);
}

juce::File getScanSentinelFile (const juce::String& path)
{
    return platform::getApplicationDataFolder().getChildFile ("scan_" + pluginPathHash (path) + ".inflight");
}

juce::File getLoadDeadmanFile()
{
    return platform::getApplicationDataFolder().getChildFile ("plugin_load_inflight.deadman");
}

juce::String makeLoadDeadmanText (const juce::String& name, const juce::String& path, const juce::String& token)
{
    // isDeadmanOfAnotherLiveProcess takes the process id from index 4: name 0, path 1, time 2,
    // token 3, id 4.
    return name + "\r\n" + path + "\r\n" + juce::Time::getCurrentTime().toISO8601 (true) + "\r\n" + token + "\r\n"
           + juce::String (static_cast<juce::int64> (::getpid()));
}

juce::StringArray readLoadDeadmanLines()
{
    const auto file = getLoadDeadmanFile();
    if (! file.existsAsFile())
        return {};
    juce::StringArray lines;
    lines.addLines (platform::loadOutsideFileText (file));
    return lines;
}

bool isDeadmanOfAnotherLiveProcess (const juce::StringArray& lines)
{
    if (lines.size() < 5)
        return false;
    const auto text = lines[4].trim();
    // Digits only, so a minus sign is refused before kill(), where a negative id addresses a
    // process group.
    if (text.isEmpty() || ! text.containsOnly ("0123456789"))
        return false;
    const auto pid = static_cast<pid_t> (text.getLargeIntValue());
    // Zero would address the caller's own process group, and this process's own id is not another
    // process.
    if (pid <= 0 || pid == ::getpid())
        return false;
    // Signal 0 delivers nothing and only tests that the process exists. EPERM also means it
    // exists, but belongs to someone this process may not signal.
    return ::kill (pid, 0) == 0 || errno == EPERM;
}

std::set<juce::String>& getInFlightLoadTokens()
{
    // Never deleted, so threads still running while statics are destroyed can go on using it. Hold
    // getInFlightLoadMutex() for as long as the returned reference is used.
    static auto* tokens = new std::set<juce::String>();
    return *tokens;
}

std::mutex& getInFlightLoadMutex()
{
    static auto* mutex = new std::mutex();
    return *mutex;
}

bool isLoadTokenInFlight (const juce::String& token)
{
    // The mutex is not recursive, so a caller that already holds it must look in the set directly.
    const std::lock_guard<std::mutex> lock (getInFlightLoadMutex());
    return token.isNotEmpty() && getInFlightLoadTokens().count (token) > 0;
}

juce::String makeLoadToken()
{
    return juce::Uuid().toString();
}

} // namespace tq
