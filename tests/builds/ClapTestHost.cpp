/*
 * Loads a CLAP module through its C entry point and drives one plug-in from it the way a host
 * would, on the caller's thread. The event builders pack CLAP structs into byte copies; process()
 * lends those to the plug-in through an input list and collects what it pushes back as new copies.
 * ClapTestHost borrows the factory of a ClapModule, so the module must outlive the host. The call
 * order is construct, activate(), process() as often as needed, deactivate(); the destructor does
 * the last step if the caller has not. State passes through streams that move a few bytes at a
 * time.
 */
#include "ClapTestHost.h"

#include <dlfcn.h>

#include <algorithm>

namespace tq::test
{

// Serves every event that uses clap_event_note_t (on, off, choke), since only the header's type
// tells them apart. The narrowing to int16_t keeps -1, CLAP's wildcard, intact for channel and
// key; a noteId of -1 means that no id is given.
ClapEventCopy noteEvent (uint16_t type, uint32_t time, int channel, int key, double velocity, int32_t noteId)
{
    clap_event_note_t e {};
    e.header = { sizeof (e), time, CLAP_CORE_EVENT_SPACE_ID, type, 0 };
    e.note_id = noteId;
    e.port_index = 0;
    e.channel = static_cast<int16_t> (channel);
    e.key = static_cast<int16_t> (key);
    e.velocity = velocity;
    return ClapEventCopy::of (e);
}

ClapEventCopy midiEvent (uint32_t time, uint8_t b0, uint8_t b1, uint8_t b2)
{
    clap_event_midi_t e {};
    e.header = { sizeof (e), time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_MIDI, 0 };
    e.port_index = 0;
    e.data[0] = b0;
    e.data[1] = b1;
    e.data[2] = b2;
    return ClapEventCopy::of (e);
}

// The cookie stays null from the zero initialisation, so the plug-in has to find the parameter by
// its id.
ClapEventCopy paramEvent (uint32_t time, clap_id id, double value)
{
    clap_event_param_value_t e {};
    e.header = { sizeof (e), time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 };
    e.param_id = id;
    // With -1 in all four address fields the value applies to the whole plug-in and not to one
    // note, port, channel or key.
    e.note_id = -1;
    e.port_index = -1;
    e.channel = -1;
    e.key = -1;
    e.value = value;
    return ClapEventCopy::of (e);
}

// Module ----------------------------------------------------------------------------------------

ClapModule::ClapModule (const std::string& path)
{
    // RTLD_NOW resolves the functions the module needs at load time, so a missing one fails here
    // with a message and not later in mid-test. RTLD_LOCAL keeps the module's symbols from
    // resolving references in libraries loaded afterwards.
    handle = dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
    {
        // dlerror() may return null, and a std::string must not be built from a null pointer.
        const char* e = dlerror();
        error = e != nullptr ? e : "dlopen failed";
        return;
    }
    entry = static_cast<const clap_plugin_entry_t*> (dlsym (handle, "clap_entry"));
    if (entry == nullptr)
    {
        error = "no clap_entry";
        return;
    }
    // The version is checked first, and the short circuit keeps init() from being called on an
    // incompatible entry.
    if (! clap_version_is_compatible (entry->clap_version) || ! entry->init (path.c_str()))
    {
        error = "entry refused";
        // Makes isLoaded() false. As initialised is still false too, the destructor skips deinit()
        // and only closes the library.
        entry = nullptr;
        return;
    }
    // Set before the factory lookup: once init() has succeeded, deinit() is owed even if no
    // factory turns up.
    initialised = true;
    factory = static_cast<const clap_plugin_factory_t*> (entry->get_factory (CLAP_PLUGIN_FACTORY_ID));
    if (factory == nullptr)
        error = "no plug-in factory";
}

ClapModule::~ClapModule()
{
    // deinit() is code inside the library, so it has to run before dlclose().
    if (initialised)
        entry->deinit();
    if (handle != nullptr)
        dlclose (handle);
}

void* ClapModule::symbol (const char* name) const
{
    // On Linux a null handle means RTLD_DEFAULT to dlsym, which would search the whole process
    // instead of this module.
    return handle != nullptr ? dlsym (handle, name) : nullptr;
}

// Host ------------------------------------------------------------------------------------------

namespace
{
// Input side of process(): ctx points at this struct, which in turn points at the caller's vector.
// Nothing is copied, so the headers handed out are good only while that vector is alive and
// unchanged.
struct EventList
{
    const std::vector<ClapEventCopy>* events;

    static uint32_t size (const clap_input_events_t* list)
    {
        return static_cast<uint32_t> (static_cast<const EventList*> (list->ctx)->events->size());
    }
    static const clap_event_header_t* get (const clap_input_events_t* list, uint32_t index)
    {
        const auto& events = *static_cast<const EventList*> (list->ctx)->events;
        return index < events.size() ? &events[index].header() : nullptr;
    }
};

// Output side of process(): ctx is the block's event vector. The plug-in's event need not outlive
// the call, hence the copy; the vector grows as needed, so the list never reports itself full.
bool pushCopy (const clap_output_events_t* list, const clap_event_header_t* e)
{
    auto& out = *static_cast<std::vector<ClapEventCopy>*> (list->ctx);
    ClapEventCopy c;
    // The header's size covers the whole event, so the fields behind the header are kept and as()
    // can read them later.
    c.bytes.assign (reinterpret_cast<const uint8_t*> (e), reinterpret_cast<const uint8_t*> (e) + e->size);
    out.push_back (std::move (c));
    return true;
}
} // namespace

ClapTestHost::ClapTestHost (const ClapModule& module, std::string hostName, const char* pluginId) : name (std::move (hostName))
{
    host.clap_version = CLAP_VERSION;
    // The static callbacks find their way back to this object through host_data, so it must stay
    // at the same address while the plug-in lives. The name pointer likewise relies on the member
    // string.
    host.host_data = this;
    host.name = name.c_str();
    host.vendor = "Tonquill tests";
    host.url = "";
    host.version = "1.0";
    host.get_extension = &ClapTestHost::getExtension;
    // Restart, process and callback requests are dropped. A test that needs main-thread work done
    // calls on_main_thread() itself.
    host.request_restart = [] (const clap_host_t*) {};
    host.request_process = [] (const clap_host_t*) {};
    host.request_callback = [] (const clap_host_t*) {};
    hostParams.rescan = [] (const clap_host_t*, clap_param_rescan_flags) {};
    hostParams.clear = [] (const clap_host_t*, clap_id, clap_param_clear_flags) {};
    hostParams.request_flush = [] (const clap_host_t* h) { ++static_cast<ClapTestHost*> (h->host_data)->flushRequests; };
    hostGui.resize_hints_changed = [] (const clap_host_t*) {};
    // Accepts and records the size but does not call set_size() in return; that is left to the
    // test.
    hostGui.request_resize = [] (const clap_host_t* h, uint32_t w, uint32_t ht)
    {
        static_cast<ClapTestHost*> (h->host_data)->resizeRequests.emplace_back (w, ht);
        return true;
    };
    hostGui.request_show = [] (const clap_host_t*) { return false; };
    hostGui.request_hide = [] (const clap_host_t*) { return false; };
    hostGui.closed = [] (const clap_host_t*, bool) {};

    // From here on an early return leaves instance null: extension() then gives null, activate()
    // false, and deactivate() does nothing.
    if (! module.isLoaded())
        return;
    const auto* factory = module.getFactory();
    if (pluginId == nullptr)
    {
        if (factory->get_plugin_count (factory) == 0)
            return;
        pluginId = factory->get_plugin_descriptor (factory, 0)->id;
    }
    instance = factory->create_plugin (factory, &host, pluginId);
    // A plug-in whose init() fails must still be destroyed; clearing the pointer keeps the
    // destructor from doing it twice.
    if (instance != nullptr && ! instance->init (instance))
    {
        instance->destroy (instance);
        instance = nullptr;
    }
}

ClapTestHost::~ClapTestHost()
{
    if (instance == nullptr)
        return;
    deactivate();
    instance->destroy (instance);
}

const void* ClapTestHost::getExtension (const clap_host_t* h, const char* id)
{
    if (std::strcmp (id, CLAP_EXT_PARAMS) == 0)
        return &static_cast<ClapTestHost*> (h->host_data)->hostParams;
    if (std::strcmp (id, CLAP_EXT_GUI) == 0)
        return &static_cast<ClapTestHost*> (h->host_data)->hostGui;
    return nullptr;
}

// Allows blocks from 1 to `frames` samples. If start_processing() refuses, the result is false but
// active stays true, so deactivate() still undoes the activation.
bool ClapTestHost::activate (double sampleRate, uint32_t frames)
{
    if (instance == nullptr || ! instance->activate (instance, sampleRate, 1, frames))
        return false;
    active = true;
    maxFrames = frames;
    processing = instance->start_processing (instance);
    return processing;
}

void ClapTestHost::deactivate()
{
    if (instance == nullptr || ! active)
        return;
    // CLAP wants processing stopped before deactivation; a plug-in that never started processing
    // skips this step.
    if (processing)
        instance->stop_processing (instance);
    processing = false;
    instance->deactivate (instance);
    active = false;
}

// Needs a created and activated plug-in, and `frames` within the activated maximum. Buffers are
// built afresh from the plug-in's own audio ports; without that extension it gets none in either
// direction.
ClapTestHost::Block ClapTestHost::process (uint32_t frames, const std::vector<ClapEventCopy>& in,
                                           const clap_event_transport_t* transport, float inputLevel)
{
    Block block;
    const auto* ports = extension<clap_plugin_audio_ports_t> (CLAP_EXT_AUDIO_PORTS);

    std::vector<std::vector<std::vector<float>>> inputs;
    std::vector<std::vector<float*>> inPointers, outPointers;
    std::vector<clap_audio_buffer_t> inBuffers, outBuffers;
    for (const bool isInput : { true, false })
    {
        auto& store = isInput ? inputs : block.outputs;
        auto& pointers = isInput ? inPointers : outPointers;
        auto& buffers = isInput ? inBuffers : outBuffers;
        const uint32_t count = ports != nullptr ? ports->count (instance, isInput) : 0;
        store.resize (count);
        pointers.resize (count);
        for (uint32_t p = 0; p < count; ++p)
        {
            clap_audio_port_info_t info {};
            ports->get (instance, p, isInput, &info);
            // Outputs start at -99 and not at zero, so a channel the plug-in leaves unwritten
            // cannot pass for silence. A stereo output port with 512 frames gets two vectors of
            // 512 samples.
            store[p].assign (info.channel_count, std::vector<float> (frames, isInput ? inputLevel : -99.0f));
            for (auto& ch : store[p])
                pointers[p].push_back (ch.data());
        }
        // Takes data() only once a port's pointer list is complete, because push_back may move it.
        for (uint32_t p = 0; p < count; ++p)
            buffers.push_back ({ pointers[p].data(), nullptr, static_cast<uint32_t> (pointers[p].size()), 0, 0 });
    }

    EventList list { &in };
    clap_input_events_t inEvents { &list, &EventList::size, &EventList::get };
    clap_output_events_t outEvents { &block.events, &pushCopy };

    clap_process_t p {};
    // -1 tells the plug-in that no steady sample clock is available.
    p.steady_time = -1;
    p.frames_count = frames;
    p.transport = transport;
    p.audio_inputs = inBuffers.data();
    p.audio_outputs = outBuffers.data();
    p.audio_inputs_count = static_cast<uint32_t> (inBuffers.size());
    p.audio_outputs_count = static_cast<uint32_t> (outBuffers.size());
    p.in_events = &inEvents;
    p.out_events = &outEvents;
    block.status = instance->process (instance, &p);
    return block;
}

// Empty when the plug-in has no state extension, fails to save or writes nothing. A state of 20
// bytes offered in one piece arrives as 7, 7 and 6.
std::vector<uint8_t> ClapTestHost::saveState() const
{
    std::vector<uint8_t> bytes;
    const auto* state = extension<clap_plugin_state_t> (CLAP_EXT_STATE);
    if (state == nullptr)
        return bytes;
    // Takes at most 7 bytes a call, so the plug-in has to loop.
    clap_ostream_t stream { &bytes, [] (const clap_ostream_t* s, const void* data, uint64_t size) -> int64_t
                            {
                                auto& out = *static_cast<std::vector<uint8_t>*> (s->ctx);
                                const auto n = std::min<uint64_t> (size, 7);
                                out.insert (out.end(), static_cast<const uint8_t*> (data), static_cast<const uint8_t*> (data) + n);
                                return static_cast<int64_t> (n);
                            } };
    // Drops what was written before the failure, so a partial state is never returned.
    if (! state->save (instance, &stream))
        bytes.clear();
    return bytes;
}

bool ClapTestHost::loadState (const std::vector<uint8_t>& bytes) const
{
    const auto* state = extension<clap_plugin_state_t> (CLAP_EXT_STATE);
    if (state == nullptr)
        return false;
    struct Reader
    {
        const std::vector<uint8_t>* bytes;
        size_t pos = 0;
    } reader { &bytes };
    clap_istream_t stream { &reader, [] (const clap_istream_t* s, void* data, uint64_t size) -> int64_t
                            {
                                auto& r = *static_cast<Reader*> (s->ctx);
                                // Short reads make the plug-in loop here too: 12 bytes come as 5,
                                // 5 and 2, then 0, which is CLAP's end of stream.
                                const auto n = std::min<uint64_t> ({ size, 5, r.bytes->size() - r.pos });
                                if (n > 0)
                                    std::memcpy (data, r.bytes->data() + r.pos, n);
                                r.pos += n;
                                return static_cast<int64_t> (n);
                            } };
    return state->load (instance, &stream);
}

} // namespace tq::test
