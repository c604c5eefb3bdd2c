/*
 * Runs a JUCE processor as a CLAP plug-in. The host passes through entryInit, entryGetFactory and
 * factoryCreate, which makes a Plugin; its init then creates the processor and maps the parameters
 * to ids. Each process call turns host events into MIDI and parameter values, copies the audio
 * into an own buffer, runs processBlock and copies audio and events back. Parameter changes that
 * start in the processor wait in atomic slots until process or a flush sends them. The host's main
 * thread also pumps JUCE's message queue.
 */
#include "builds/clap/ClapWrapper.h"

#include "builds/clap/ClapGui.h"

#include "processor/plugins/ClapCapabilities.h"
#include "processor/plugins/PluginWrapper.h"

#include <clap/ext/audio-ports.h>
#include <clap/ext/latency.h>
#include <clap/ext/note-ports.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <clap/ext/timer-support.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

// Implemented by the plug-in's own sources, so this wrapper serves whichever processor is linked
// with it.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace juce
{
// Declared by hand because JUCE has it in no public header. Given true, it returns false at once
// when nothing is queued instead of waiting.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace tq::clapwrapper
{

namespace
{

// Bounds the time taken from the host's main thread when messages keep posting new ones; the rest
// waits for the next call.
constexpr int maxDispatchPerCall = 64;
// Also pumps the editor's X11 events: at most 16 ms so that the editor's own 60 Hz ticks keep up.
constexpr uint32_t dispatchTimerMs = 16;
// Reserved in activate so that ordinary blocks add their events without allocating on the audio
// thread.
constexpr size_t midiBufferBytes = 64 * 1024;

// JUCE's message queue for code that posts to the message thread: the host's main thread
// drives it through on_main_thread and the host timer.
void dispatchPendingMessages()
{
    if (auto* mm = juce::MessageManager::getInstanceWithoutCreating(); mm == nullptr || ! mm->isThisTheMessageThread())
        return;
    for (int i = 0; i < maxDispatchPerCall; ++i)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            break;
}

void copyName (char* dest, size_t size, const juce::String& text)
{
    // Clears the whole field, then writes at most size bytes with the terminator included, so a
    // long name is cut to fit.
    std::memset (dest, 0, size);
    text.copyToUTF8 (dest, size);
}

// A stable parameter id from the parameter's own id text (FNV-1a); never CLAP_INVALID_ID.
clap_id hashId (const juce::String& text)
{
    // The order of xor and multiply matters, and the product wraps at 32 bits: "a" gives
    // 0xE40C292C. Hosts store these ids with their automation, so another hash would detach saved
    // automation from its parameters.
    uint32_t h = 2166136261u;
    for (auto* p = text.toRawUTF8(); *p != 0; ++p)
    {
        h ^= static_cast<uint8_t> (*p);
        h *= 16777619u;
    }
    return h == CLAP_INVALID_ID ? 0 : h;
}

// Transport of the current block, as JUCE's play head.
class ClapPlayHead : public juce::AudioPlayHead
{
public:
    // Points at the host's struct during process and is null outside it.
    const clap_event_transport_t* transport = nullptr;
    double sampleRate = 44100.0;

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        if (transport == nullptr)
            return info;
        const auto& t = *transport;
        // A field the host did not flag stays unset, so the processor can tell an unknown tempo or
        // position from a real zero.
        if ((t.flags & CLAP_TRANSPORT_HAS_TEMPO) != 0)
            info.setBpm (t.tempo);
        if ((t.flags & CLAP_TRANSPORT_HAS_TIME_SIGNATURE) != 0)
            info.setTimeSignature (TimeSignature { t.tsig_num, t.tsig_denom });
        if ((t.flags & CLAP_TRANSPORT_HAS_BEATS_TIMELINE) != 0)
        {
            // CLAP sends beats as fixed point, scaled by 2 to the power 31: 9663676416 divides
            // back to 4.5 quarter notes.
            info.setPpqPosition (static_cast<double> (t.song_pos_beats) / CLAP_BEATTIME_FACTOR);
            info.setPpqPositionOfLastBarStart (static_cast<double> (t.bar_start) / CLAP_BEATTIME_FACTOR);
            info.setBarCount (t.bar_number);
            info.setLoopPoints (LoopPoints { static_cast<double> (t.loop_start_beats) / CLAP_BEATTIME_FACTOR,
                                             static_cast<double> (t.loop_end_beats) / CLAP_BEATTIME_FACTOR });
        }
        if ((t.flags & CLAP_TRANSPORT_HAS_SECONDS_TIMELINE) != 0)
        {
            const double seconds = static_cast<double> (t.song_pos_seconds) / CLAP_SECTIME_FACTOR;
            info.setTimeInSeconds (seconds);
            // The added half rounds times from zero up to the nearest sample. A time of 0.1 s can
            // come out a hair under 4410 samples at 44.1 kHz, and plain truncation would give
            // 4409.
            info.setTimeInSamples (static_cast<int64_t> (seconds * sampleRate + 0.5));
        }
        info.setIsPlaying ((t.flags & CLAP_TRANSPORT_IS_PLAYING) != 0);
        info.setIsRecording ((t.flags & CLAP_TRANSPORT_IS_RECORDING) != 0);
        info.setIsLooping ((t.flags & CLAP_TRANSPORT_IS_LOOP_ACTIVE) != 0);
        return info;
    }
};

// One plug-in instance. The C struct handed to the host is a member whose plugin_data points back
// here, so the object must stay at its address until the host calls destroy, which deletes it. It
// listens to its processor to learn of parameter changes made there.
class Plugin : private juce::AudioProcessorListener
{
public:
    Plugin (const clap_host_t* h, const clap_plugin_descriptor_t* d) : host (h)
    {
        // Fills the table and nothing more: the processor and the host's extensions wait for init,
        // as CLAP allows no such host queries before it.
        plugin.desc = d;
        plugin.plugin_data = this;
        plugin.init = [] (const clap_plugin_t* p) { return self (p).init(); };
        plugin.destroy = [] (const clap_plugin_t* p) { delete &self (p); };
        plugin.activate = [] (const clap_plugin_t* p, double sr, uint32_t minFrames, uint32_t maxFrames)
        { return self (p).activate (sr, minFrames, maxFrames); };
        plugin.deactivate = [] (const clap_plugin_t* p) { self (p).deactivate(); };
        plugin.start_processing = [] (const clap_plugin_t* p) { return self (p).startProcessing(); };
        // From here on a parameter change asks the host for a flush, since no process call may
        // come to collect it.
        plugin.stop_processing = [] (const clap_plugin_t* p) { self (p).processing.store (false); };
        plugin.reset = [] (const clap_plugin_t* p)
        {
            if (self (p).processor != nullptr)
                self (p).processor->reset();
        };
        plugin.process = [] (const clap_plugin_t* p, const clap_process_t* proc) { return self (p).process (*proc); };
        plugin.get_extension = [] (const clap_plugin_t* p, const char* id) { return self (p).getExtension (id); };
        plugin.on_main_thread = [] (const clap_plugin_t*) { dispatchPendingMessages(); };
    }

    ~Plugin() override
    {
        // The order matters. The timer goes first so that the host stops calling in, then the
        // editor, which refers to the processor. The processor must drop its pointers to this
        // listener and to the play head before those members die. Resources are released here if
        // the host did not deactivate.
        if (timerId != CLAP_INVALID_ID && hostTimer != nullptr)
            hostTimer->unregister_timer (host, timerId);
        gui.reset();
        if (processor != nullptr)
        {
            if (active)
                processor->releaseResources();
            processor->removeListener (this);
            processor->setPlayHead (nullptr);
        }
        processor.reset();
    }

    const clap_plugin_t* clapPlugin() const noexcept { return &plugin; }
    ClapGui* getGui() const noexcept { return gui.get(); }
    static Plugin& self (const clap_plugin_t* p) { return *static_cast<Plugin*> (p->plugin_data); }

private:

    bool init()
    {
        markClapWrapper (host->name);
        // Read by the AudioProcessor constructor, so it has to be set before the processor is
        // created.
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        processor.reset (createPluginFilter());
        // The host will destroy the instance after this failure; the destructor copes with a null
        // processor.
        if (processor == nullptr)
            return false;
        // An optional interface: null when the processor does not implement it, so each use tests
        // it first.
        capabilities = dynamic_cast<ClapCapabilities*> (processor.get());

        enableDefaultBuses();
        processor->setPlayHead (&playHead);

        const auto& all = processor->getParameters();
        for (int i = 0; i < all.size(); ++i)
        {
            auto* param = all[i];
            // A parameter without an id text of its own falls back to its position in the list.
            clap_id id = static_cast<clap_id> (i);
            if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (param))
                id = hashId (withId->paramID);
            // Colliding ids move up to the next free one. If two texts both hash to 500, the first
            // parameter keeps 500 and the second gets 501, so the result depends on the order of
            // the list. CLAP_INVALID_ID wraps to 0.
            while (idToIndex.count (id) != 0 || id == CLAP_INVALID_ID)
                ++id;
            // params follows the order of getParameters, so the index JUCE gives the listener
            // callbacks also fits params and pending.
            idToIndex[id] = static_cast<int> (params.size());
            params.push_back ({ param, id });
        }
        // Sized before the listener is added, because its callbacks write into these slots.
        // Atomics cannot be moved, which rules out a growing vector.
        pending = std::make_unique<Pending[]> (params.size());
        processor->addListener (this);
        if (processor->hasEditor())
            gui = std::make_unique<ClapGui> (*processor, host);

        hostParams = static_cast<const clap_host_params_t*> (host->get_extension (host, CLAP_EXT_PARAMS));
        hostTimer = static_cast<const clap_host_timer_support_t*> (host->get_extension (host, CLAP_EXT_TIMER_SUPPORT));
        // Without a timer the id is CLAP_INVALID_ID, which tells the destructor that there is
        // nothing to unregister.
        if (hostTimer != nullptr && hostTimer->register_timer != nullptr
            && ! hostTimer->register_timer (host, dispatchTimerMs, &timerId))
            timerId = CLAP_INVALID_ID;
        return true;
    }

    // CLAP ports cannot be switched off, so every bus whose default layout the processor
    // accepts is enabled.
    void enableDefaultBuses()
    {
        // The result of enable is ignored: a bus whose layout the processor refuses stays disabled
        // and has no channels.
        for (const bool isInput : { true, false })
            for (int i = 0; i < processor->getBusCount (isInput); ++i)
                if (auto* bus = processor->getBus (isInput, i); bus != nullptr && ! bus->isEnabled())
                    bus->enable (true);
    }

    bool activate (double sampleRate, uint32_t, uint32_t maxFrames)
    {
        if (processor == nullptr || maxFrames == 0)
            return false;
        // JUCE processes in place, so one buffer holds the inputs and then the outputs: 2 in and 4
        // out need 4 channels. At least one channel is kept for processors without audio.
        const int channels = std::max (processor->getTotalNumInputChannels(), processor->getTotalNumOutputChannels());
        buffer.setSize (std::max (1, channels), static_cast<int> (maxFrames));
        midi.ensureSize (midiBufferBytes);
        playHead.sampleRate = sampleRate;
        // Precedes prepareToPlay so that getSampleRate and getBlockSize already answer correctly
        // inside it.
        processor->setRateAndBufferSizeDetails (sampleRate, static_cast<int> (maxFrames));
        processor->prepareToPlay (sampleRate, static_cast<int> (maxFrames));
        active = true;
        return true;
    }

    void deactivate()
    {
        if (processor != nullptr && active)
            processor->releaseResources();
        active = false;
    }

    bool startProcessing()
    {
        processing.store (true);
        return true;
    }

    clap_process_status process (const clap_process_t& p)
    {
        if (processor == nullptr || ! active)
            return CLAP_PROCESS_ERROR;

        // Keeps a block longer than announced inside the buffer: 600 frames after activating with
        // 512 are handled as 512.
        const int frames = static_cast<int> (std::min<uint32_t> (p.frames_count, static_cast<uint32_t> (buffer.getNumSamples())));
        midi.clear();
        // Must be set before the events are read, since readEvent limits their times by it.
        blockFrames = frames;
        readInputEvents (p.in_events);
        playHead.transport = p.transport;

        const int numIn = processor->getTotalNumInputChannels();
        const int numOut = processor->getTotalNumOutputChannels();
        const int numChannels = std::max (numIn, numOut);
        // A view onto the memory of buffer, not a copy. It is cleared first so that channels the
        // host supplies no input for start silent instead of holding the last block's output.
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), std::max (1, numChannels), frames);
        block.clear();
        copyAudio (p, block, true);

        {
            // suspendProcessing takes the same lock, so a processor that suspends itself to swap
            // something knows that no block is running meanwhile. A suspended processor yields
            // silence.
            const juce::ScopedLock lock (processor->getCallbackLock());
            if (processor->isSuspended())
                block.clear();
            else
                processor->processBlock (block, midi);
        }

        copyAudio (p, block, false);
        writeOutputEvents (p.out_events);
        // The host's transport is valid for this call alone.
        playHead.transport = nullptr;
        return CLAP_PROCESS_CONTINUE;
    }

    // Host buffers to the block (inputs) or the block to host buffers (outputs).
    void copyAudio (const clap_process_t& p, juce::AudioBuffer<float>& block, bool isInput)
    {
        const uint32_t ports = isInput ? p.audio_inputs_count : p.audio_outputs_count;
        for (int bus = 0; bus < processor->getBusCount (isInput); ++bus)
        {
            // The host may pass fewer ports than the processor has buses; inputs without a port
            // stay silent.
            if (static_cast<uint32_t> (bus) >= ports)
                break;
            const auto& port = isInput ? p.audio_inputs[bus] : p.audio_outputs[bus];
            if (port.data32 == nullptr)
                continue;
            const int busChannels = processor->getChannelCountOfBus (isInput, bus);
            for (int ch = 0; ch < busChannels && static_cast<uint32_t> (ch) < port.channel_count; ++ch)
            {
                // JUCE lays the buses one after another in the block: with a stereo main input and
                // a mono second one, channel 0 of the second bus is index 2.
                const int index = processor->getChannelIndexInProcessBlockBuffer (isInput, bus, ch);
                if (index < 0 || index >= block.getNumChannels() || port.data32[ch] == nullptr)
                    continue;
                if (isInput)
                    block.copyFrom (index, 0, port.data32[ch], block.getNumSamples());
                else
                    juce::FloatVectorOperations::copy (port.data32[ch], block.getReadPointer (index), block.getNumSamples());
            }
        }
    }

    void readInputEvents (const clap_input_events_t* in)
    {
        if (in == nullptr)
            return;
        const uint32_t count = in->size (in);
        // Event type numbers have their known meaning in the core space alone, so other spaces are
        // skipped.
        for (uint32_t i = 0; i < count; ++i)
            if (const auto* h = in->get (in, i); h != nullptr && h->space_id == CLAP_CORE_EVENT_SPACE_ID)
                readEvent (*h);
    }

    void readEvent (const clap_event_header_t& h)
    {
        // Events past the block's end (a faulty host) are played at its last sample.
        const int time = static_cast<int> (std::min<uint32_t> (h.time, static_cast<uint32_t> (std::max (0, blockFrames - 1))));
        switch (h.type)
        {
            case CLAP_EVENT_NOTE_ON:
            case CLAP_EVENT_NOTE_OFF:
            case CLAP_EVENT_NOTE_CHOKE:
            {
                const auto& e = reinterpret_cast<const clap_event_note_t&> (h);
                // CLAP counts channels from 0 and uses -1 for all of them, JUCE counts from 1: 9
                // becomes 10, and -1 lands on channel 1.
                const int channel = juce::jlimit (0, 15, static_cast<int> (e.channel)) + 1;
                // A key of -1 addresses all keys. A choke then becomes all notes off on the
                // channel; a note on or off without a valid key is dropped.
                if (e.key < 0 || e.key > 127)
                {
                    if (h.type == CLAP_EVENT_NOTE_CHOKE)
                        midi.addEvent (juce::MidiMessage::allNotesOff (channel), time);
                    break;
                }
                // 0.5 becomes 64. A note on is raised to at least 1, because MIDI reads a note on
                // with velocity 0 as a note off. A choke is sent as a note off with velocity 0.
                const int velocity = juce::roundToInt (juce::jlimit (0.0, 1.0, e.velocity) * 127.0);
                if (h.type == CLAP_EVENT_NOTE_ON)
                    midi.addEvent (juce::MidiMessage::noteOn (channel, e.key, static_cast<juce::uint8> (std::max (1, velocity))), time);
                else
                    midi.addEvent (juce::MidiMessage::noteOff (channel, e.key, static_cast<juce::uint8> (h.type == CLAP_EVENT_NOTE_OFF ? velocity : 0)), time);
                break;
            }
            case CLAP_EVENT_MIDI:
            {
                const auto& e = reinterpret_cast<const clap_event_midi_t&> (h);
                // A message must start with a status byte; running status is not accepted.
                if (e.data[0] < 0x80)
                    break;
                // The status byte decides how many of the three bytes count: 0xC0 (program change)
                // takes 2, 0x90 (note on) takes 3.
                const int size = juce::MidiMessage::getMessageLengthFromFirstByte (e.data[0]);
                if (size >= 1 && size <= 3)
                    midi.addEvent (e.data, size, time);
                break;
            }
            case CLAP_EVENT_MIDI_SYSEX:
            {
                const auto& e = reinterpret_cast<const clap_event_midi_sysex_t&> (h);
                // The upper limit of 1 MiB keeps a single message from blowing up the MIDI buffer.
                if (e.buffer != nullptr && e.size > 1 && e.size < (1u << 20) && e.buffer[0] == 0xF0)
                    midi.addEvent (e.buffer, static_cast<int> (e.size), time);
                break;
            }
            case CLAP_EVENT_PARAM_VALUE:
            {
                const auto& e = reinterpret_cast<const clap_event_param_value_t&> (h);
                // Applied at once, before processBlock and without regard to the event's time, so
                // the last of several values holds for the whole block.
                setFromHost (e.param_id, e.value);
                break;
            }
            default: break;
        }
    }

    void setFromHost (clap_id id, double value)
    {
        const auto it = idToIndex.find (id);
        if (it == idToIndex.end())
            return;
        auto* param = params[static_cast<size_t> (it->second)].param;
        // paramInfo announces the range 0 to 1, which is also JUCE's normalised range, so no
        // scaling is needed.
        const float v = static_cast<float> (juce::jlimit (0.0, 1.0, value));
        // The listener callbacks this raises are the host's own change: not sent back.
        hostChangingIndex.store (it->second);
        param->setValue (v);
        param->sendValueChangedMessageToListeners (v);
        // -1 matches no parameter, so changes by the processor are reported again.
        hostChangingIndex.store (-1);
    }

    void writeOutputEvents (const clap_output_events_t* out)
    {
        if (out == nullptr)
            return;
        // Comes before the returns below, so that processors without MIDI output still report
        // their parameters. These events carry time 0 and the MIDI that follows is sorted by time,
        // which keeps the queue in the ascending order CLAP expects.
        writeParamChanges (out);

        if (capabilities != nullptr && capabilities->supportsOutboundEvents())
        {
            // The processor's own conversion replaces the loop below, so no message goes out
            // twice.
            capabilities->addOutboundEventsToQueue (out, midi, 0);
            return;
        }
        if (! processor->producesMidi())
            return;
        for (const auto m : midi)
        {
            if (m.numBytes >= 1 && m.numBytes <= 3 && m.data[0] >= 0x80 && m.data[0] != 0xF0)
            {
                clap_event_midi_t e {};
                e.header = { sizeof (e), static_cast<uint32_t> (m.samplePosition), CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_MIDI, 0 };
                std::memcpy (e.data, m.data, static_cast<size_t> (m.numBytes));
                out->try_push (out, &e.header);
            }
            else if (m.numBytes > 1 && m.data[0] == 0xF0)
            {
                clap_event_midi_sysex_t e {};
                e.header = { sizeof (e), static_cast<uint32_t> (m.samplePosition), CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_MIDI_SYSEX, 0 };
                // Points into midi without copying; those bytes stay in place until the next
                // process call clears it.
                e.buffer = m.data;
                e.size = static_cast<uint32_t> (m.numBytes);
                out->try_push (out, &e.header);
            }
        }
    }

    // Changes the processor made itself (setValueNotifyingHost and gestures), for the host.
    struct Pending
    {
        // One slot per parameter, a handover without locks between the thread that changes a value
        // and the one that sends it.
        std::atomic<uint32_t> flags { 0 };
        std::atomic<float> value { 0.0f };
    };
    enum : uint32_t
    {
        // Separate bits, so that one slot can hold several at once: a gesture begun, moved and
        // ended between two blocks reads 7.
        pendingValue = 1,
        pendingBegin = 2,
        pendingEnd = 4
    };

    void markPending (int index, uint32_t what, float value)
    {
        // Skips changes that came from the host or from loading a state, and indices outside the
        // slots.
        if (index == hostChangingIndex.load() || loadingState.load() || index < 0 || static_cast<size_t> (index) >= params.size())
            return;
        auto& slot = pending[static_cast<size_t> (index)];
        // Stored before its flag, so whoever sees the flag finds this value or a newer one. Values
        // between two sends collapse: 0.2 followed by 0.7 is sent once, as 0.7.
        if ((what & pendingValue) != 0)
            slot.value.store (value);
        slot.flags.fetch_or (what);
        // While processing is stopped no block collects the slot, so the host is asked to call
        // flush.
        if (! processing.load() && hostParams != nullptr && hostParams->request_flush != nullptr)
            hostParams->request_flush (host);
    }

    void writeParamChanges (const clap_output_events_t* out)
    {
        for (size_t i = 0; i < params.size(); ++i)
        {
            // Reads and clears in one step, so a change that arrives just afterwards sets its flag
            // anew and goes out next time. Begin, value and end are sent in that order to keep the
            // value inside its gesture.
            const uint32_t what = pending[i].flags.exchange (0);
            if (what == 0)
                continue;
            const clap_id id = params[i].id;
            if ((what & pendingBegin) != 0)
            {
                clap_event_param_gesture_t g {};
                g.header = { sizeof (g), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_GESTURE_BEGIN, 0 };
                g.param_id = id;
                out->try_push (out, &g.header);
            }
            if ((what & pendingValue) != 0)
            {
                clap_event_param_value_t e {};
                e.header = { sizeof (e), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 };
                e.param_id = id;
                // The four -1 mean that the value is for the parameter as a whole, not for a
                // single note, port, channel or key.
                e.note_id = -1;
                e.port_index = -1;
                e.channel = -1;
                e.key = -1;
                e.value = pending[i].value.load();
                out->try_push (out, &e.header);
            }
            if ((what & pendingEnd) != 0)
            {
                clap_event_param_gesture_t g {};
                g.header = { sizeof (g), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_GESTURE_END, 0 };
                g.param_id = id;
                out->try_push (out, &g.header);
            }
        }
    }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        markPending (index, pendingValue, value);
    }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        markPending (index, pendingBegin, 0.0f);
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        markPending (index, pendingEnd, 0.0f);
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    // Extensions ------------------------------------------------------------------------------

    const void* getExtension (const char* id)
    {
        if (id == nullptr)
            return nullptr;
        if (std::strcmp (id, CLAP_EXT_AUDIO_PORTS) == 0)
            return &audioPortsExt;
        if (std::strcmp (id, CLAP_EXT_NOTE_PORTS) == 0)
            return &notePortsExt;
        if (std::strcmp (id, CLAP_EXT_PARAMS) == 0)
            return &paramsExt;
        if (std::strcmp (id, CLAP_EXT_STATE) == 0)
            return &stateExt;
        if (std::strcmp (id, CLAP_EXT_LATENCY) == 0)
            return &latencyExt;
        if (std::strcmp (id, CLAP_EXT_TIMER_SUPPORT) == 0)
            return &timerExt;
        // Offered only when init made a ClapGui, that is, when the processor has an editor.
        if (std::strcmp (id, CLAP_EXT_GUI) == 0 && gui != nullptr)
            return ClapGui::extension();
        return nullptr;
    }

    uint32_t audioPortCount (bool isInput) const
    {
        return processor == nullptr ? 0u : static_cast<uint32_t> (processor->getBusCount (isInput));
    }

    bool audioPortInfo (uint32_t index, bool isInput, clap_audio_port_info_t* info) const
    {
        if (processor == nullptr || info == nullptr || index >= audioPortCount (isInput))
            return false;
        const auto* bus = processor->getBus (isInput, static_cast<int> (index));
        const int channels = bus->getNumberOfChannels();
        info->id = index;
        copyName (info->name, sizeof (info->name), bus->getName());
        // The processor can name its main input through ClapCapabilities; otherwise the first bus
        // is it. For outputs the first bus is the main one.
        const bool isMain = isInput ? (capabilities != nullptr ? capabilities->isMainInputBus (static_cast<int> (index)) : index == 0)
                                    : index == 0;
        info->flags = isMain ? static_cast<uint32_t> (CLAP_AUDIO_PORT_IS_MAIN) : 0u;
        info->channel_count = static_cast<uint32_t> (channels);
        // Other channel counts, such as 6, get no port type and are described by the count alone.
        info->port_type = channels == 1 ? CLAP_PORT_MONO : channels == 2 ? CLAP_PORT_STEREO : nullptr;
        // No input shares its memory with an output: process works on its own buffer and copies
        // both ways.
        info->in_place_pair = CLAP_INVALID_ID;
        return true;
    }

    uint32_t notePortCount (bool isInput) const
    {
        if (processor == nullptr)
            return 0;
        return (isInput ? processor->acceptsMidi() : processor->producesMidi()) ? 1u : 0u;
    }

    bool notePortInfo (uint32_t index, bool isInput, clap_note_port_info_t* info) const
    {
        if (info == nullptr || index >= notePortCount (isInput))
            return false;
        info->id = 0;
        info->supported_dialects = CLAP_NOTE_DIALECT_MIDI | CLAP_NOTE_DIALECT_MIDI_MPE;
        info->preferred_dialect = CLAP_NOTE_DIALECT_MIDI;
        if (capabilities != nullptr && capabilities->offersClapNoteDialect (isInput))
            info->supported_dialects |= CLAP_NOTE_DIALECT_CLAP;
        if (capabilities != nullptr && capabilities->prefersClapNoteDialect (isInput))
        {
            // Added here too, so that the preferred dialect is among the supported ones whatever
            // the test above said.
            info->supported_dialects |= CLAP_NOTE_DIALECT_CLAP;
            info->preferred_dialect = CLAP_NOTE_DIALECT_CLAP;
        }
        copyName (info->name, sizeof (info->name), isInput ? "MIDI In" : "MIDI Out");
        return true;
    }

    bool paramInfo (uint32_t index, clap_param_info_t* info) const
    {
        if (info == nullptr || index >= params.size())
            return false;
        const auto& entry = params[index];
        // Leaves the fields not set below, such as the module path, empty.
        std::memset (info, 0, sizeof (*info));
        info->id = entry.id;
        info->flags = entry.param->isAutomatable() ? static_cast<uint32_t> (CLAP_PARAM_IS_AUTOMATABLE) : 0u;
        // No cookie is needed, as setFromHost finds the parameter by its id.
        info->cookie = nullptr;
        copyName (info->name, sizeof (info->name), entry.param->getName (CLAP_NAME_SIZE - 1));
        info->min_value = 0.0;
        info->max_value = 1.0;
        info->default_value = entry.param->getDefaultValue();
        return true;
    }

    juce::AudioProcessorParameter* paramById (clap_id id) const
    {
        const auto it = idToIndex.find (id);
        return it == idToIndex.end() ? nullptr : params[static_cast<size_t> (it->second)].param;
    }

    bool saveState (const clap_ostream_t* stream)
    {
        if (processor == nullptr || stream == nullptr)
            return false;
        juce::MemoryBlock data;
        processor->getStateInformation (data);
        const auto* bytes = static_cast<const uint8_t*> (data.getData());
        uint64_t written = 0;
        while (written < data.getSize())
        {
            // The stream may take less than offered: 10000 bytes can go as 4096, 4096 and 1808.
            // Zero counts as failure, since the loop would otherwise spin without progress.
            const int64_t n = stream->write (stream, bytes + written, data.getSize() - written);
            if (n <= 0)
                return false;
            written += static_cast<uint64_t> (n);
        }
        return true;
    }

    bool loadState (const clap_istream_t* stream)
    {
        if (processor == nullptr || stream == nullptr)
            return false;
        juce::MemoryOutputStream data;
        char chunk[8192];
        for (;;)
        {
            // The length is not known beforehand, so chunks are gathered until a read returns 0. A
            // failed read returns before the processor has been touched.
            const int64_t n = stream->read (stream, chunk, sizeof (chunk));
            if (n < 0)
                return false;
            if (n == 0)
                break;
            data.write (chunk, static_cast<size_t> (n));
            // setStateInformation takes its size as an int, so larger data is refused before the
            // cast below.
            if (data.getDataSize() > static_cast<size_t> (std::numeric_limits<int>::max()))
                return false;
        }
        // The host loads what it saved: the values that change with it are no change to report.
        loadingState.store (true);
        processor->setStateInformation (data.getData(), static_cast<int> (data.getDataSize()));
        loadingState.store (false);
        return true;
    }

    static const clap_plugin_audio_ports_t audioPortsExt;
    static const clap_plugin_note_ports_t notePortsExt;
    static const clap_plugin_params_t paramsExt;
    static const clap_plugin_state_t stateExt;
    static const clap_plugin_latency_t latencyExt;
    static const clap_plugin_timer_support_t timerExt;

    struct ParamEntry
    {
        // Owned by the processor, so entries are valid as long as it lives.
        juce::AudioProcessorParameter* param;
        clap_id id;
    };

    const clap_host_t* host;
    clap_plugin_t plugin {};
    std::unique_ptr<juce::AudioProcessor> processor;
    std::unique_ptr<ClapGui> gui;
    ClapCapabilities* capabilities = nullptr;
    ClapPlayHead playHead;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    std::vector<ParamEntry> params;
    std::unordered_map<clap_id, int> idToIndex;
    std::unique_ptr<Pending[]> pending;
    const clap_host_params_t* hostParams = nullptr;
    const clap_host_timer_support_t* hostTimer = nullptr;
    clap_id timerId = CLAP_INVALID_ID;
    // True between activate and deactivate; process returns an error outside that span.
    bool active = false;
    std::atomic<bool> processing { false };
    // Index of the parameter being set by the host, -1 for none.
    std::atomic<int> hostChangingIndex { -1 };
    std::atomic<bool> loadingState { false };
    int blockFrames = 0;
};

// These tables hold no instance data and are shared by all instances; each entry reaches its own
// through self. The entries are positional and follow the field order of the CLAP structs.
const clap_plugin_audio_ports_t Plugin::audioPortsExt {
    [] (const clap_plugin_t* p, bool isInput) { return self (p).audioPortCount (isInput); },
    [] (const clap_plugin_t* p, uint32_t index, bool isInput, clap_audio_port_info_t* info)
    { return self (p).audioPortInfo (index, isInput, info); },
};

const clap_plugin_note_ports_t Plugin::notePortsExt {
    [] (const clap_plugin_t* p, bool isInput) { return self (p).notePortCount (isInput); },
    [] (const clap_plugin_t* p, uint32_t index, bool isInput, clap_note_port_info_t* info)
    { return self (p).notePortInfo (index, isInput, info); },
};

const clap_plugin_params_t Plugin::paramsExt {
    [] (const clap_plugin_t* p) { return static_cast<uint32_t> (self (p).params.size()); },
    [] (const clap_plugin_t* p, uint32_t index, clap_param_info_t* info) { return self (p).paramInfo (index, info); },
    [] (const clap_plugin_t* p, clap_id id, double* value)
    {
        auto* param = self (p).paramById (id);
        if (param == nullptr || value == nullptr)
            return false;
        *value = param->getValue();
        return true;
    },
    [] (const clap_plugin_t* p, clap_id id, double value, char* display, uint32_t size)
    {
        auto* param = self (p).paramById (id);
        if (param == nullptr || display == nullptr || size == 0)
            return false;
        // The 1 leaves room for the terminator: a field of 16 bytes asks for at most 15
        // characters, and copyName then limits the bytes.
        copyName (display, size, param->getText (static_cast<float> (juce::jlimit (0.0, 1.0, value)), static_cast<int> (size) - 1));
        return true;
    },
    [] (const clap_plugin_t* p, clap_id id, const char* display, double* value)
    {
        auto* param = self (p).paramById (id);
        if (param == nullptr || display == nullptr || value == nullptr)
            return false;
        *value = param->getValueForText (juce::String (juce::CharPointer_UTF8 (display)));
        return true;
    },
    [] (const clap_plugin_t* p, const clap_input_events_t* in, const clap_output_events_t* out)
    {
        // Flush carries parameters when no block runs, over the same paths as process; other event
        // types are ignored here.
        auto& s = self (p);
        if (s.processor == nullptr)
            return;
        if (in != nullptr)
        {
            const uint32_t count = in->size (in);
            for (uint32_t i = 0; i < count; ++i)
                if (const auto* h = in->get (in, i); h != nullptr && h->space_id == CLAP_CORE_EVENT_SPACE_ID
                                                    && h->type == CLAP_EVENT_PARAM_VALUE)
                {
                    const auto& e = reinterpret_cast<const clap_event_param_value_t&> (*h);
                    s.setFromHost (e.param_id, e.value);
                }
        }
        // Without an output list the flags stay set and wait for the next call.
        if (out != nullptr)
            s.writeParamChanges (out);
    },
};

const clap_plugin_state_t Plugin::stateExt {
    [] (const clap_plugin_t* p, const clap_ostream_t* stream) { return self (p).saveState (stream); },
    [] (const clap_plugin_t* p, const clap_istream_t* stream) { return self (p).loadState (stream); },
};

const clap_plugin_latency_t Plugin::latencyExt {
    [] (const clap_plugin_t* p)
    {
        auto& s = self (p);
        return s.processor == nullptr ? 0u : static_cast<uint32_t> (std::max (0, s.processor->getLatencySamples()));
    },
};

const clap_plugin_timer_support_t Plugin::timerExt {
    [] (const clap_plugin_t*, clap_id) { dispatchPendingMessages(); },
};

// Factory -------------------------------------------------------------------------------------

const clap_plugin_descriptor_t* moduleDescriptor = nullptr;
// Counts entryInit calls not yet matched by entryDeinit. JUCE starts with the first and shuts down
// with the last, and factoryCreate refuses to work at 0.
int initCount = 0;

uint32_t factoryCount (const clap_plugin_factory_t*) { return moduleDescriptor != nullptr ? 1u : 0u; }

const clap_plugin_descriptor_t* factoryDescriptor (const clap_plugin_factory_t*, uint32_t index)
{
    return index == 0 ? moduleDescriptor : nullptr;
}

const clap_plugin_t* factoryCreate (const clap_plugin_factory_t*, const clap_host_t* host, const char* pluginId)
{
    // Needs the descriptor stored by entryGetFactory, a host with a compatible CLAP version and
    // exactly the id of this module's plug-in.
    if (host == nullptr || pluginId == nullptr || moduleDescriptor == nullptr || initCount == 0
        || ! clap_version_is_compatible (host->clap_version) || std::strcmp (pluginId, moduleDescriptor->id) != 0)
        return nullptr;
    // The host receives the address of the struct inside the object; its destroy callback is what
    // frees it.
    return (new Plugin (host, moduleDescriptor))->clapPlugin();
}

const clap_plugin_factory_t factory { factoryCount, factoryDescriptor, factoryCreate };

} // namespace

ClapGui* clapGuiOf (const clap_plugin_t* plugin)
{
    // The pointer itself must not be null, which guiOf checks; the result is null for a processor
    // without an editor.
    return plugin->plugin_data != nullptr ? Plugin::self (plugin).getGui() : nullptr;
}

bool entryInit (const char*)
{
    if (initCount++ == 0)
        juce::initialiseJuce_GUI();
    return true;
}

void entryDeinit()
{
    // The first test keeps a surplus call from driving the count below zero.
    if (initCount > 0 && --initCount == 0)
        juce::shutdownJuce_GUI();
}

const void* entryGetFactory (const char* factoryId, const clap_plugin_descriptor_t* descriptor)
{
    if (factoryId == nullptr || std::strcmp (factoryId, CLAP_PLUGIN_FACTORY_ID) != 0)
        return nullptr;
    // The factory functions receive no user data, so the descriptor is kept at module level, where
    // they can reach it.
    moduleDescriptor = descriptor;
    return &factory;
}

} // namespace tq::clapwrapper
