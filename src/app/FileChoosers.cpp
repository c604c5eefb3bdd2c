#include "app/FileChoosers.h"

namespace tq
{
namespace
{
const char* const kMidiPatterns = "*.mid;*.midi;*.mpe";

std::unique_ptr<juce::FileChooser> makeFromSpec(const FileChooserSpec& spec)
{
    return std::make_unique<juce::FileChooser>(spec.title, spec.start, spec.patterns);
}
}  // namespace

juce::String chooserPatterns(const juce::String& patterns)
{
    return patterns.trim().isEmpty() ? juce::String("*") : patterns;
}

FileChooserSpec importMidiChooserSpec(const juce::File& start)
{
    return { "Import MIDI / MPE File", start, kMidiPatterns };
}

FileChooserSpec mergeMidiChooserSpec(const juce::File& start)
{
    return { "Merge MIDI / MPE File", start, kMidiPatterns };
}

std::unique_ptr<juce::FileChooser> makeFileChooser(const juce::String& title, const juce::File& start,
                                                   const juce::String& patterns)
{
    return makeFromSpec({ title, start, chooserPatterns(patterns) });
}

std::unique_ptr<juce::FileChooser> makeImportMidiChooser(const juce::File& start)
{
    return makeFromSpec(importMidiChooserSpec(start));
}

std::unique_ptr<juce::FileChooser> makeMergeMidiChooser(const juce::File& start)
{
    return makeFromSpec(mergeMidiChooserSpec(start));
}

}  // namespace tq
