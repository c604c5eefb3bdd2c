#pragma once

// The notes document the extract tool writes, its place in the clip cache, and the writing of
// the output file through a temporary file that is then moved into place, so that a reader
// never sees a half-written clip.

#include "model/NoteData.h"
#include "platform/SafeFileWrite.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace tq::extract
{

inline constexpr const char* kNativeFormat = "tonquill-notes/v1";

struct ClipHeader
{
    juce::String appVersion;
    juce::String patternName;
    juce::String key;  // always empty in the tool
    double bpm = 120.0;
    int meterNumerator = 4;
    int meterDenominator = 4;
};

// The canonical notes document of the instrument's model for the notes.
juce::String buildClipDocument(const NoteList& notes, const ClipHeader& header);

// One canonical "Note" element.
std::unique_ptr<juce::XmlElement> writeNoteElement(const NoteData& note);

// <cache root>/cache/clips/<clip hash>.tqnotes
juce::File clipCacheFile(const juce::File& cacheRoot, const juce::String& clipSha256);

struct OutputReport
{
    bool existed = false;   // the target existed, or appeared while publishing
    bool repaired = false;  // a cache file of that name held other bytes and was replaced
    bool cached = false;    // the cache already held exactly these bytes; nothing was written
    juce::String error;
};

// Writes the document's UTF-8 bytes to the target. In cache mode an existing target holding
// the same bytes is success without writing, and one holding other bytes is replaced; outside
// cache mode an existing target is replaced only when overwriting is allowed. A target that is
// the source file (the same file by device and inode, whatever path or link names it) or that
// exists as anything but a regular file is never touched. A new file gets the mode the umask
// leaves of 0666, a replaced one keeps its permission bits.
bool writeOutputFile(const juce::File& target, const juce::String& document, bool cacheMode, bool overwriteAllowed,
                     OutputReport& report, const juce::File& source = {});

using platform::replaceFileAtomically;

}  // namespace tq::extract
