#pragma once

// The file choosers of the file commands: titles, patterns and start folders in one place.
// The caller owns and launches the chooser; launching a new one replaces the previous.

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tq
{

struct FileChooserSpec
{
    juce::String title;
    juce::File start;
    juce::String patterns;  // "*" when none were given
};

// "*" for an empty or blank pattern string, else the string itself.
juce::String chooserPatterns(const juce::String& patterns);

FileChooserSpec importMidiChooserSpec(const juce::File& start);
FileChooserSpec mergeMidiChooserSpec(const juce::File& start);

std::unique_ptr<juce::FileChooser> makeFileChooser(const juce::String& title, const juce::File& start,
                                                   const juce::String& patterns);
std::unique_ptr<juce::FileChooser> makeImportMidiChooser(const juce::File& start);
std::unique_ptr<juce::FileChooser> makeMergeMidiChooser(const juce::File& start);

}  // namespace tq
