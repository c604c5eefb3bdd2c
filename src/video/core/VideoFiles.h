#pragma once

// Which remembered paths the video window opens: absolute paths of regular files only, so a
// sketch cannot point the player or the soundtrack decoder at a device or a pipe.

#include <juce_core/juce_core.h>

#include <filesystem>
#include <system_error>

namespace tq
{

inline bool isOpenableVideoFile (const juce::String& path)
{
    std::error_code ec;
    return path.isNotEmpty() && juce::File::isAbsolutePath (path)
        && std::filesystem::is_regular_file (std::filesystem::path (path.toStdString()), ec);
}

// Why a remembered path that is not openable is not opened: nothing is there ("missing"), it is
// a folder, device or pipe ("not a film file"), or it is relative ("not a full path").
inline juce::String whyVideoPathDoesNotOpen (const juce::String& path)
{
    if (! juce::File::isAbsolutePath (path))
        return "not a full path";
    std::error_code ec;
    return std::filesystem::exists (std::filesystem::path (path.toStdString()), ec) ? "not a film file" : "missing";
}

} // namespace tq
