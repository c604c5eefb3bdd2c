#pragma once

// The extract tool's reading of a sketch file held in memory. The container is checked, and
// declarations and deep nesting refused, before any XML is parsed. On top of that check: the
// probe, which describes identity, patterns and states, and the collection, which gathers and
// validates the notes of one pattern or state and builds their notes document.

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tq::extract
{

inline constexpr std::size_t kMaxSketchBytes = 67108864;  // 64 MiB
inline constexpr int kMaxSketchDepth = 9;                 // refused from this depth on

struct StateEntry
{
    int id = 0;
    juce::String name;
    int noteCount = 0;
};

struct PatternEntry
{
    int id = -1;
    juce::String name;
    bool adopt = false;  // shows the sketch's top-level notes and states
    int noteCount = 0;
    int liveState = 0;
    std::vector<StateEntry> states;
};

struct ProbeResult
{
    bool ok = false;
    juce::String error;
    juce::String sha256;
    juce::String appVersion, schema, sketchId, revisionId, parentRevisionId, revisionKind, createdAt, displayName;
    bool dirty = false;
    double bpm = 0.0;  // 0: none
    int boundPattern = -1;
    int liveState = 0;
    int patternCount = 0;
    int noteCount = 0;
    std::vector<PatternEntry> patterns;
};

struct ExtractRequest
{
    juce::String sourceSha256;
    int patternId = -1;  // -1: the bound pattern
    int stateId = -1;    // -1: the pattern's current notes
    juce::String appVersion;
};

struct ExtractResult
{
    bool ok = false;
    juce::String code;  // "bad_request", "refused", "source_changed", "unknown_pattern", "unknown_state"
    juce::String error;
    juce::String sourceSha256;  // empty until the file was hashed
    juce::String clipSha256;
    juce::String document;
    std::size_t documentBytes = 0;  // UTF-8 size of the document
    int patternId = -1;
    juce::String patternName;
    int state = 0;
    int noteCount = 0;
};

// Which parser reads the checked text: the tool's compact one, or the framework's, as the
// instrument reads sketches (kept for comparison; both give the same results).
enum class SketchParser
{
    compact,
    framework,
};

// The XML text of the container as a view into the data, or false with the message.
bool readSketchContainer(const void* data, std::size_t size, const char*& text, std::size_t& textBytes,
                         juce::String& error);

// The greatest depth of elements that have content; self-closing elements do not count.
int measureXmlDepth(const char* text, std::size_t numBytes) noexcept;

ProbeResult readSketchIdentity(const void* data, std::size_t size, SketchParser parser = SketchParser::compact);

// Fills the entry's live state and states from a "States" element (null: none).
void readSketchStates(const juce::XmlElement* states, PatternEntry& entry);

ExtractResult collectPatternNotes(const void* data, std::size_t size, const ExtractRequest& request,
                                  SketchParser parser = SketchParser::compact);

}  // namespace tq::extract
