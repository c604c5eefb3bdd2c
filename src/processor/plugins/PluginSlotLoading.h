#pragma once

// What the effect slots and the MIDI-generator slot share when they look for a plug-in.

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace tq
{

// (ok, error text)
using PluginSlotCallback = std::function<void (bool, const juce::String&)>;

// Asks each format of the manager whether the file might hold its kind of plug-in; the first
// that says so and lists at least one description gives its first description. False when
// none does, with `error` set to "No plugin found in " and the file name.
bool findFirstPluginDescription (juce::AudioPluginFormatManager& formatManager, const juce::String& path,
                                 juce::PluginDescription& description, juce::String& error);

// The name shown for a plug-in that could not be loaded: its saved name, else the file name
// without folder and extension.
juce::String missingPluginDisplayName (const juce::String& name, const juce::String& file);

} // namespace tq
