#pragma once

// A small CLAP host for the tests: loads a .clap module, creates its plug-in, runs blocks with
// events in and collects the events and audio that come out.

#include <clap/entry.h>
#include <clap/ext/audio-ports.h>
#include <clap/ext/gui.h>
#include <clap/ext/note-ports.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <clap/plugin-factory.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace tq::test
{

// One CLAP event held by value.
struct ClapEventCopy
{
    std::vector<uint8_t> bytes;

    const clap_event_header_t& header() const { return *reinterpret_cast<const clap_event_header_t*> (bytes.data()); }
    template <typename Event>
    const Event& as() const
    {
        return *reinterpret_cast<const Event*> (bytes.data());
    }
    template <typename Event>
    static ClapEventCopy of (const Event& e)
    {
        ClapEventCopy c;
        c.bytes.resize (sizeof (Event));
        std::memcpy (c.bytes.data(), &e, sizeof (Event));
        return c;
    }
};

ClapEventCopy noteEvent (uint16_t type, uint32_t time, int channel, int key, double velocity, int32_t noteId = -1);
ClapEventCopy midiEvent (uint32_t time, uint8_t b0, uint8_t b1, uint8_t b2);
ClapEventCopy paramEvent (uint32_t time, clap_id id, double value);

class ClapModule
{
public:
    explicit ClapModule (const std::string& path);
    ~ClapModule();

    bool isLoaded() const noexcept { return entry != nullptr && factory != nullptr; }
    const clap_plugin_entry_t* getEntry() const noexcept { return entry; }
    const clap_plugin_factory_t* getFactory() const noexcept { return factory; }
    void* symbol (const char* name) const;
    std::string error;

private:
    void* handle = nullptr;
    const clap_plugin_entry_t* entry = nullptr;
    const clap_plugin_factory_t* factory = nullptr;
    bool initialised = false;
};

class ClapTestHost
{
public:
    ClapTestHost (const ClapModule& module, std::string hostName, const char* pluginId = nullptr);
    ~ClapTestHost();

    const clap_plugin_t* plugin() const noexcept { return instance; }
    template <typename Ext>
    const Ext* extension (const char* id) const
    {
        return instance != nullptr ? static_cast<const Ext*> (instance->get_extension (instance, id)) : nullptr;
    }

    bool activate (double sampleRate, uint32_t maxFrames);
    void deactivate();

    // Runs one block: the events go in (sorted by time by the caller), the output events and
    // the audio of every output port come back.
    struct Block
    {
        clap_process_status status = CLAP_PROCESS_ERROR;
        std::vector<ClapEventCopy> events;
        std::vector<std::vector<std::vector<float>>> outputs; // port, channel, sample
    };
    Block process (uint32_t frames, const std::vector<ClapEventCopy>& in = {},
                   const clap_event_transport_t* transport = nullptr, float inputLevel = 0.0f);

    std::vector<uint8_t> saveState() const;
    bool loadState (const std::vector<uint8_t>& bytes) const;

    int flushRequests = 0;
    // Sizes the plug-in asked for through the GUI extension's request_resize.
    std::vector<std::pair<uint32_t, uint32_t>> resizeRequests;

private:
    static const void* getExtension (const clap_host_t*, const char*);

    clap_host_t host {};
    std::string name;
    const clap_plugin_t* instance = nullptr;
    bool active = false;
    bool processing = false;
    uint32_t maxFrames = 0;
    clap_host_params_t hostParams {};
    clap_host_gui_t hostGui {};
};

} // namespace tq::test
