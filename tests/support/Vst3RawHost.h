/*
 * Loads a plug-in binary, drives it and unloads it, all within one object's lifetime: the
 * constructor climbs from library to factory to component to processor, and the destructor undoes
 * those steps in reverse. In between, a test negotiates arrangements, sets up, activates,
 * processes blocks and stops. A failed construction does not throw; it leaves a text in `error`,
 * so ok() has to be checked before calls that use the processor. The note list and the state
 * stream are lent to the plug-in by pointer with constant reference counts, so whoever declares
 * them keeps them alive during the call.
 */
#pragma once

// A bare VST3 host for the plug-in tests: it loads a bundle's module, creates the first
// audio effect, asks for bus arrangements and runs blocks through IAudioProcessor::process
// with the channel counts it chose, as a DAW does, without the framework's hosting in between.

#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstevents.h>
#include <pluginterfaces/vst/ivstmidicontrollers.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>
#include <pluginterfaces/vst/vstspeaker.h>

#include <algorithm>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <utility>
#include <vector>

namespace tq::test
{

// A host's notes for a block (and, given as the output list, what the plug-in sends back).
class HostNotes : public Steinberg::Vst::IEventList
{
public:
    void clear() { events.clear(); }
    void noteOn (int pitch, int offset) { add (true, pitch, offset); }
    void noteOff (int pitch, int offset) { add (false, pitch, offset); }
    void add (bool on, int pitch, int offset)
    {
        // Zeroed first, so the bus index, musical position and flags stay 0 and the note goes to
        // event bus 0.
        Steinberg::Vst::Event e {};
        e.sampleOffset = offset;
        if (on)
        {
            e.type = Steinberg::Vst::Event::kNoteOnEvent;
            // Channel 0, pitch, no detune, velocity 0.8, length 0 and note id -1, which means no
            // id.
            e.noteOn = { 0, static_cast<Steinberg::int16> (pitch), 0.0f, 0.8f, 0, -1 };
        }
        else
        {
            e.type = Steinberg::Vst::Event::kNoteOffEvent;
            // The field order differs from a note-on: here the note id comes before the tuning.
            e.noteOff = { 0, static_cast<Steinberg::int16> (pitch), 0.0f, -1, 0.0f };
        }
        // Events stay in the order of the calls; nothing sorts them by offset, so a caller adds
        // them in time order.
        events.push_back (e);
    }

    Steinberg::int32 PLUGIN_API getEventCount() override { return static_cast<Steinberg::int32> (events.size()); }
    Steinberg::tresult PLUGIN_API getEvent (Steinberg::int32 index, Steinberg::Vst::Event& e) override
    {
        if (index < 0 || index >= getEventCount())
            return Steinberg::kInvalidArgument;
        e = events[static_cast<size_t> (index)];
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API addEvent (Steinberg::Vst::Event& e) override
    {
        // Copies the struct only: an event kind that carries a pointer still refers to the
        // sender's memory after the call.
        events.push_back (e);
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID, void** obj) override
    {
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    // The count is constant and release() deletes nothing, so a plug-in's balanced calls cannot
    // destroy a list its owner still holds.
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    std::vector<Steinberg::Vst::Event> events;
};

// A host's stream for the plug-in's state: what getState writes, what setState reads back.
class MemoryStateStream : public Steinberg::IBStream
{
public:
    MemoryStateStream() = default;
    explicit MemoryStateStream (std::vector<char> content) : bytes (std::move (content)) {}

    Steinberg::tresult PLUGIN_API read (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesRead) override
    {
        const auto left = static_cast<Steinberg::int64> (bytes.size()) - position;
        // Clamped at both ends: with 10 bytes and position 8, a request for 4 yields 2. A position
        // past the end makes `left` negative and yields 0, reported as success with a zero count.
        const auto n = static_cast<Steinberg::int32> (std::max<Steinberg::int64> (0, std::min<Steinberg::int64> (numBytes, left)));
        if (n > 0)
            std::memcpy (buffer, bytes.data() + position, static_cast<size_t> (n));
        position += n;
        if (numBytesRead != nullptr)
            *numBytesRead = n;
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API write (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesWritten) override
    {
        if (numBytes < 0)
            return Steinberg::kInvalidArgument;
        // Overwrites from the position and grows only when needed: with 10 bytes and position 8,
        // writing 4 gives end 12, replacing two bytes and adding two. After a seek past the end,
        // resize fills the gap with zeros.
        const auto end = static_cast<size_t> (position + numBytes);
        if (end > bytes.size())
            bytes.resize (end);
        std::memcpy (bytes.data() + position, buffer, static_cast<size_t> (numBytes));
        position += numBytes;
        if (numBytesWritten != nullptr)
            *numBytesWritten = numBytes;
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API seek (Steinberg::int64 pos, Steinberg::int32 mode, Steinberg::int64* result) override
    {
        // A mode that is neither set nor current counts from the end: with 10 bytes, an offset of
        // -4 from there gives position 6.
        const auto base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? position : static_cast<Steinberg::int64> (bytes.size());
        // Stops at 0 but not at the end, which read() and write() both allow for.
        position = std::max<Steinberg::int64> (0, base + pos);
        if (result != nullptr)
            *result = position;
        return Steinberg::kResultTrue;
    }
    Steinberg::tresult PLUGIN_API tell (Steinberg::int64* pos) override
    {
        if (pos != nullptr)
            *pos = position;
        return Steinberg::kResultTrue;
    }
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID, void** obj) override
    {
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    std::vector<char> bytes;

private:
    Steinberg::int64 position = 0;
};

// Calls follow the order VST3 expects: arrangements and setUp() while inactive, then activate(),
// process() for the blocks, and stop() before changing the setup again.
class Vst3RawHost
{
public:
    explicit Vst3RawHost (const std::string& bundle)
    {
        auto file = bundle;
        // "/tmp/Foo.vst3" gives the name "Foo" and the library
        // "/tmp/Foo.vst3/Contents/x86_64-linux/Foo.so". Without a slash, npos + 1 wraps to 0 and
        // the whole string is the name. The path must not end in a slash, or the name comes out
        // empty.
        const auto slash = file.find_last_of ('/');
        auto name = file.substr (slash + 1);
        name = name.substr (0, name.rfind (".vst3"));
        // RTLD_NOW resolves function symbols here, so a missing one fails with a dlerror text
        // instead of at its first call; RTLD_LOCAL keeps the plug-in's symbols from libraries
        // loaded later.
        module = ::dlopen ((bundle + "/Contents/x86_64-linux/" + name + ".so").c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr)
        {
            error = ::dlerror();
            return;
        }
        using Entry = bool (*) (void*);
        using GetFactory = Steinberg::IPluginFactory* (*)();
        const auto entry = reinterpret_cast<Entry> (::dlsym (module, "ModuleEntry"));
        const auto getFactory = reinterpret_cast<GetFactory> (::dlsym (module, "GetPluginFactory"));
        // The entry function runs only when both symbols exist, and it receives the dlopen handle.
        if (entry == nullptr || getFactory == nullptr || ! entry (module))
        {
            error = "no module entry";
            return;
        }
        // From here on the destructor owes the module its exit call.
        entered = true;
        factory = getFactory();
        // A null factory skips the loop and ends in the "no component" error. The first class of
        // the audio effect category settles the search, even if creating it fails; other
        // categories are passed over.
        for (Steinberg::int32 i = 0; factory != nullptr && i < factory->countClasses(); ++i)
        {
            Steinberg::PClassInfo info;
            if (factory->getClassInfo (i, &info) == Steinberg::kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
            {
                void* object = nullptr;
                if (factory->createInstance (info.cid, Steinberg::Vst::IComponent_iid, &object) == Steinberg::kResultOk)
                    component = static_cast<Steinberg::Vst::IComponent*> (object);
                break;
            }
        }
        // The component gets no host context. If it refuses to initialise, it is kept for the
        // destructor, which then releases it without terminate().
        if (component == nullptr || component->initialize (nullptr) != Steinberg::kResultOk)
        {
            error = "no component";
            return;
        }
        initialised = true;
        void* object = nullptr;
        // A successful query adds a reference of its own, so processor and component are released
        // separately.
        if (component->queryInterface (Steinberg::Vst::IAudioProcessor_iid, &object) == Steinberg::kResultOk)
            processor = static_cast<Steinberg::Vst::IAudioProcessor*> (object);
        if (processor == nullptr)
            error = "no audio processor";
    }

    ~Vst3RawHost()
    {
        // Processing has to end while the interfaces are still held.
        stop();
        if (processor != nullptr)
            processor->release();
        if (component != nullptr)
        {
            // terminate() pairs with a successful initialize() and must come before the last
            // release.
            if (initialised)
                component->terminate();
            component->release();
        }
        if (factory != nullptr)
            factory->release();
        // The exit call follows the release of the plug-in's objects but precedes dlclose, because
        // its code lives in the library.
        if (entered)
            if (auto exit = reinterpret_cast<bool (*)()> (::dlsym (module, "ModuleExit")))
                exit();
        if (module != nullptr)
            ::dlclose (module);
    }

    // A copy would release the same references and close the same handle twice.
    Vst3RawHost (const Vst3RawHost&) = delete;
    Vst3RawHost& operator= (const Vst3RawHost&) = delete;

    // The processor is obtained last, so a non-null pointer means the earlier steps succeeded too.
    bool ok() const { return processor != nullptr; }

    // For a host that also makes the edit controller (see Vst3RawEditor.h).
    Steinberg::IPluginFactory* pluginFactory() const { return factory; }
    // Lent without an added reference, like the factory: it must not be used once this host is
    // destroyed.
    Steinberg::Vst::IComponent* pluginComponent() const { return component; }

    // The host's request; what the plug-in answered (true when it took it as asked).
    bool arrange (Steinberg::Vst::SpeakerArrangement in, Steinberg::Vst::SpeakerArrangement out)
    {
        // After a refusal the plug-in may have settled on something else; arrangement() reads what
        // it has now.
        return processor->setBusArrangements (&in, 1, &out, 1) == Steinberg::kResultTrue;
    }

    // Any number of buses each way, as a host with more (or fewer) buses than the plug-in asks.
    bool arrangeBuses (std::vector<Steinberg::Vst::SpeakerArrangement> in, std::vector<Steinberg::Vst::SpeakerArrangement> out)
    {
        return processor->setBusArrangements (in.data(), static_cast<Steinberg::int32> (in.size()), out.data(),
                                              static_cast<Steinberg::int32> (out.size()))
               == Steinberg::kResultTrue;
    }

    Steinberg::Vst::SpeakerArrangement arrangement (Steinberg::Vst::BusDirection direction)
    {
        // Stays 0, the empty arrangement, if the plug-in has no such bus, since the call's result
        // is not looked at.
        Steinberg::Vst::SpeakerArrangement a = 0;
        processor->getBusArrangement (direction, 0, a);
        return a;
    }

    // `withInput`: the main input bus is switched on too (an instrument's side-chain stays off).
    bool start (double sampleRate, int maxBlock, bool withInput = true)
    {
        // A refused set-up stops here, before any bus is switched on.
        return setUp (sampleRate, maxBlock) && activate (withInput);
    }

    bool setUp (double sampleRate, int maxBlock, Steinberg::Vst::ProcessModes mode = Steinberg::Vst::kRealtime)
    {
        // 32-bit samples match the channelBuffers32 pointers that process() fills; maxBlock is the
        // longest block the caller may then send.
        Steinberg::Vst::ProcessSetup setup { mode, Steinberg::Vst::kSample32, maxBlock, sampleRate };
        return processor->setupProcessing (setup) == Steinberg::kResultOk;
    }

    // Switches the buses on and starts processing, with or without a set-up before; `events`:
    // the MIDI buses too, as an instrument's host does.
    bool activate (bool withInput = true, bool events = false)
    {
        // Buses are switched before setActive(), while the component is inactive. Their results
        // are ignored, so a plug-in lacking one of them can still start.
        if (events)
        {
            component->activateBus (Steinberg::Vst::kEvent, Steinberg::Vst::kInput, 0, true);
            component->activateBus (Steinberg::Vst::kEvent, Steinberg::Vst::kOutput, 0, true);
        }
        if (withInput)
            component->activateBus (Steinberg::Vst::kAudio, Steinberg::Vst::kInput, 0, true);
        component->activateBus (Steinberg::Vst::kAudio, Steinberg::Vst::kOutput, 0, true);
        if (component->setActive (true) != Steinberg::kResultOk)
            return false;
        // Set only after success, so stop() never undoes an activation that failed.
        active = true;
        // The answer is not checked, as a plug-in may report this call as not implemented.
        processor->setProcessing (true);
        return true;
    }

    // The plug-in's state as a host saves it, and a saved state given back.
    std::vector<char> getState()
    {
        MemoryStateStream stream;
        // An empty result means either a failure or a plug-in that wrote nothing.
        if (component->getState (&stream) != Steinberg::kResultOk)
            return {};
        return stream.bytes;
    }
    bool setState (std::vector<char> bytes)
    {
        MemoryStateStream stream (std::move (bytes));
        return component->setState (&stream) == Steinberg::kResultOk;
    }

    void stop()
    {
        // Makes repeated calls harmless: a test may stop the host and the destructor will call
        // this again.
        if (! active)
            return;
        processor->setProcessing (false);
        component->setActive (false);
        active = false;
    }

    // One block: `in` and `out` hold the host's channels (each the same length); `inputBuses`
    // is how many input buses the host describes (0 or 1), `events` the notes it sends,
    // `outEvents` takes what the plug-in sends back and `changes` the parameter changes.
    bool process (std::vector<std::vector<float>>& in, std::vector<std::vector<float>>& out,
                  Steinberg::Vst::IEventList* events = nullptr, int inputBuses = 1,
                  Steinberg::Vst::IEventList* outEvents = nullptr,
                  Steinberg::Vst::IParameterChanges* changes = nullptr,
                  Steinberg::Vst::ProcessContext* context = nullptr)
    {
        // These pointer arrays live for this call only; the plug-in writes straight into the
        // vectors of `out`.
        std::vector<float*> inPointers, outPointers;
        for (auto& c : in)
            inPointers.push_back (c.data());
        for (auto& c : out)
            outPointers.push_back (c.data());
        Steinberg::Vst::AudioBusBuffers inBus, outBus;
        inBus.numChannels = static_cast<Steinberg::int32> (in.size());
        inBus.channelBuffers32 = inPointers.data();
        outBus.numChannels = static_cast<Steinberg::int32> (out.size());
        outBus.channelBuffers32 = outPointers.data();
        Steinberg::Vst::ProcessData data;
        data.processMode = Steinberg::Vst::kRealtime;
        // The first output channel sets the length, else the first input channel, else 0: two
        // outputs of 512 samples give 512, and no outputs with an input of 256 give 256.
        data.numSamples = static_cast<Steinberg::int32> (! out.empty() ? out.front().size() : ! in.empty() ? in.front().size() : 0);
        // With 0 the input bus is hidden although `inputs` still points at it. More than 1 would
        // reach past the single bus described here.
        data.numInputs = inputBuses;
        data.numOutputs = 1;
        data.inputs = &inBus;
        data.outputs = &outBus;
        data.inputEvents = events;
        data.outputEvents = outEvents;
        data.inputParameterChanges = changes;
        data.processContext = context;
        return processor->process (data) == Steinberg::kResultOk;
    }

    std::string error;

private:
    void* module = nullptr;
    // Each flag records a step that succeeded and that the destructor or stop() has to undo.
    bool entered = false, initialised = false, active = false;
    Steinberg::IPluginFactory* factory = nullptr;
    Steinberg::Vst::IComponent* component = nullptr;
    Steinberg::Vst::IAudioProcessor* processor = nullptr;
};

} // namespace tq::test
