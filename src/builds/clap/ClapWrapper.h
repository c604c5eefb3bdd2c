#pragma once

// Our CLAP wrapper: runs any juce::AudioProcessor made by createPluginFilter() as a CLAP
// plug-in. Compiled into each CLAP module by tq_add_clap_plugin.

#include <clap/entry.h>
#include <clap/plugin-factory.h>

namespace tq::clapwrapper
{

// The module's entry functions, used by the module's clap_entry.
bool entryInit (const char* pluginPath);
void entryDeinit();
const void* entryGetFactory (const char* factoryId, const clap_plugin_descriptor_t* descriptor);

} // namespace tq::clapwrapper
