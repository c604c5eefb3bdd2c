/*
 * Names and places offline render files and clears out old export renders. The two file makers
 * look up their private folder on each call and pass an empty File on when there is none, so a
 * caller must test the result before writing. Pruning finds its files by the prefix that the
 * export names start with, so the two must change together.
 */
#include "files/AudioRenderFiles.h"

#include "platform/AppFolders.h"
#include "platform/PrivateFolder.h"

namespace tq
{

namespace
{

constexpr juce::int64 kRenderKeepMs = 604800000;  // 7 days

// 32 random bits as 8 lower-case hex digits, from a new version-4 UUID.
juce::String randomHex8()
{
    // The first 8 digits come before the UUID's fixed version and variant bits, so all of them are
    // random.
    return juce::Uuid().toString().substring (0, 8).toLowerCase();
}

} // namespace

juce::File getAudioExportFolder()
{
    return platform::getPrivateTempFolder ("Tonquill_AudioExport", "AudioExport");
}

juce::File getScanRenderFolder()
{
    return platform::getPrivateTempFolder (platform::applicationFolderName, "ScanRenders");
}

juce::String makeExportRenderName (juce::Time when, bool flac)
{
    return "Tonquill_render_" + when.formatted ("%Y%m%d_%H%M%S") + "_" + randomHex8() + (flac ? ".flac" : ".wav");
}

juce::File makeExportRenderFile (bool flac)
{
    const auto folder = getAudioExportFolder();
    return folder == juce::File() ? juce::File() : folder.getChildFile (makeExportRenderName (juce::Time::getCurrentTime(), flac));
}

juce::File makeScanRenderFile()
{
    const auto folder = getScanRenderFolder();
    if (folder == juce::File())
        return {};
    return folder.getChildFile ("scan-render-" + juce::Time::getCurrentTime().formatted ("%Y%m%d-%H%M%S-") + randomHex8()
                                + ".wav");
}

int pruneOldExportRenders (const juce::File& folder, juce::Time now)
{
    if (! folder.isDirectory())
        return 0;
    int removed = 0;
    // A file exactly 7 days old stays, as does one dated after now, whose age is negative. A
    // failed delete isn't counted.
    for (const auto& f : folder.findChildFiles (juce::File::findFiles, false, "Tonquill_render_*"))
        if ((now - f.getLastModificationTime()).inMilliseconds() > kRenderKeepMs && f.deleteFile())
            ++removed;
    return removed;
}

} // namespace tq
