#pragma once

// The identity of a sketch and the optional stored tempo, as the sketch reader takes them.

#include <juce_core/juce_core.h>

#include <optional>

namespace tq
{

struct SketchIdentity
{
    juce::String sketchId;          // dashed random UUID, made once
    juce::String revisionId;
    juce::String parentRevisionId;
    juce::String revisionKind;      // "save", "saveas" or "autosave"
    juce::String createdAt;         // milliseconds since 1970, decimal
    juce::String displayName;       // not taken from a loaded sketch
};

// The loaded identity when it names a sketch; otherwise a fresh one with a new random sketchId
// and every other member empty.
SketchIdentity adoptSketchIdentity(const std::optional<SketchIdentity>& loaded);

// "tempoBpm" clamped to 20..999 when present and above 0; nothing otherwise.
std::optional<double> readTempoBpm(const juce::XmlElement& e);

}  // namespace tq
