// The module's entry point and its one plug-in descriptor. ClapPluginInfo.h is written per
// plug-in target by tq_add_clap_plugin.

#include "builds/clap/ClapWrapper.h"

#include "ClapPluginInfo.h"

namespace
{
const char* features[] = { TQ_CLAP_FEATURES nullptr };

const clap_plugin_descriptor_t descriptor {
    CLAP_VERSION_INIT,
    TQ_CLAP_ID,
    TQ_CLAP_NAME,
    TQ_CLAP_VENDOR,
    "",
    "",
    "",
    TQ_CLAP_VERSION,
    TQ_CLAP_DESCRIPTION,
    features,
};

bool init (const char* path) { return tq::clapwrapper::entryInit (path); }
void deinit() { tq::clapwrapper::entryDeinit(); }
const void* getFactory (const char* id) { return tq::clapwrapper::entryGetFactory (id, &descriptor); }
} // namespace

extern "C" CLAP_EXPORT const clap_plugin_entry_t clap_entry { CLAP_VERSION_INIT, init, deinit, getFactory };
