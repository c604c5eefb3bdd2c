#pragma once

// Pure rules of loading a synth from the editor: the loading screen's name for a plug-in path,
// the catalogue column a loaded plug-in belongs to, and the notice that column gives.

#include <juce_core/juce_core.h>

#include <utility>

namespace tq
{

class PluginScanner;

// The file name (after the last '/') without its last extension; a name whose only dot is its
// first character stays whole ("Foo Synth.vst3" -> "Foo Synth", ".vst3" -> ".vst3").
juce::String displayNameOfPluginPath (const juce::String& path);

// The browser column of a loaded plug-in: columns 0, 1 and 3 are searched in this order, an
// entry matching by file (ignoring case) or by name (ignoring case); no match gives 3.
int findCatalogueColumn (const PluginScanner& scanner, const juce::String& path, const juce::String& name);

// The pending notice (title, detail) after a load: only while the output is MPE, for column 1
// ("not MPE-compatible") and column 3 ("not in the MPE list"); empty otherwise.
std::pair<juce::String, juce::String> mpeColumnNotice (int column, bool mpeOutput, const juce::String& name);

} // namespace tq
