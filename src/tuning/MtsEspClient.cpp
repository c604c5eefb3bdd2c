/*
 * Loads the tuning library at run time, resolves its functions into a table of pointers and
 * registers as a client. The registered flag is set last and guards the queries, so a failed load
 * answers like a missing master. The free functions at the end also accept a null client and
 * reduce the master's state to a name and one comparable number.
 */
#include "tuning/MtsEspClient.h"

#include "tuning/ScalaReport.h"

#include <dlfcn.h>

#include <cmath>
#include <cstring>

namespace tq
{
namespace
{

template <typename Fn>
bool resolve (void* handle, const char* name, Fn& target)
{
    // dlsym knows nothing of types: the signature comes from the field passed as target, which
    // must match the library's export.
    target = reinterpret_cast<Fn> (dlsym (handle, name));
    return target != nullptr;
}

}  // namespace

LibMtsClient::LibMtsClient (const juce::String& libraryPath)
{
    // Only a fixed absolute path: a bare name would make the loader search other folders.
    if (! juce::File::isAbsolutePath (libraryPath))
    {
        fail ("the library path is not absolute");
        return;
    }
    if (! juce::File (libraryPath).existsAsFile())
    {
        fail (libraryPath + " is not installed");
        return;
    }

    // Clears any older error, so that the text read after a failed dlopen belongs to this load.
    dlerror();
    handle = dlopen (libraryPath.toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
    {
        const char* error = dlerror();
        fail (error != nullptr ? juce::String (error) : "the library could not be loaded");
        return;
    }

    struct Required
    {
        const char* name;
        bool found;
    };
    const Required required[] = {
        { "MTS_RegisterClient", resolve (handle, "MTS_RegisterClient", fn.registerClient) },
        { "MTS_DeregisterClient", resolve (handle, "MTS_DeregisterClient", fn.deregisterClient) },
        { "MTS_HasMaster", resolve (handle, "MTS_HasMaster", fn.hasMaster) },
        { "MTS_GetTuningTable", resolve (handle, "MTS_GetTuningTable", fn.getTuningTable) },
        { "MTS_UseMultiChannelTuning", resolve (handle, "MTS_UseMultiChannelTuning", fn.useMultiChannelTuning) },
        { "MTS_GetMultiChannelTuningTable",
          resolve (handle, "MTS_GetMultiChannelTuningTable", fn.getMultiChannelTuningTable) },
    };
    // The result is ignored because this function is optional; its pointer stays null and
    // getMasterScaleName tests for that.
    resolve (handle, "MTS_GetScaleName", fn.getScaleName);

    for (const auto& r : required)
    {
        if (! r.found)
        {
            fail (juce::String ("the library lacks ") + r.name);
            return;
        }
    }

    fn.registerClient();
    registered = true;
}

LibMtsClient::~LibMtsClient()
{
    // Has to come before dlclose, since the pointer leads into the library's code.
    if (registered)
        fn.deregisterClient();
    if (handle != nullptr)
        dlclose (handle);
}

void LibMtsClient::fail (const juce::String& reason)
{
    status = "not available: " + reason;
    // Drops the pointers along with the library they lead into; the null handle below keeps the
    // destructor from closing it twice.
    fn = {};
    if (handle != nullptr)
    {
        dlclose (handle);
        handle = nullptr;
    }
}

bool LibMtsClient::hasMaster() const
{
    return registered && fn.hasMaster();
}

std::optional<juce::String> LibMtsClient::getMasterScaleName() const
{
    // No function gives nullopt, which scaleName turns into "12-TET"; a function that returns null
    // gives an empty name instead.
    if (! registered || fn.getScaleName == nullptr)
        return std::nullopt;
    const char* name = fn.getScaleName();
    if (name == nullptr)
        return juce::String();
    return decodeOutsideText (name, std::strlen (name));
}

double LibMtsClient::getRetuningSemitones (int note) const
{
    if (! registered || note < 0 || note > 127)
        return 0.0;
    const double* table = fn.getTuningTable();
    if (table == nullptr)
        return 0.0;
    const double hz = table[note];
    const double equal = 440.0 * std::pow (2.0, (note - 69) / 12.0);
    const double semitones = 12.0 * std::log2 (hz / equal);
    // A table entry of 0 Hz gives minus infinity and a negative one NaN; both count as no
    // retuning.
    return std::isfinite (semitones) ? semitones : 0.0;
}

namespace MtsEsp
{

juce::String scaleName (const MtsEspClient* client)
{
    if (client == nullptr || ! client->hasMaster())
        return {};
    return client->getMasterScaleName().value_or ("12-TET");
}

double retuningSignature (const MtsEspClient* client)
{
    if (client == nullptr || ! client->hasMaster())
        return 0.0;
    double sum = 0.0;
    // The weight n + 1 makes the same retuning count differently on different keys. A master in
    // plain 12-tone tuning also gives 0.
    for (int n = 0; n < 128; ++n)
        sum = (n + 1) * client->getRetuningSemitones (n) + sum * 1.000001;
    return sum;
}

}  // namespace MtsEsp

}  // namespace tq
