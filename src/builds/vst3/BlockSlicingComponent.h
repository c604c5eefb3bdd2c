#pragma once

// What a VST3 host talks to in place of the framework's component. Every call goes straight
// through, except a block longer than the host announced in setupProcessing (or than the size
// the framework's wrapper prepares before any set-up): its buffers are sized from that
// announcement, so such a block is run as slices of the announced size, each with the events
// and parameter points that fall in it, their offsets moved to the slice's start.

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstevents.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>

#include <array>
#include <atomic>

namespace tq::vst3
{

// The events of one slice, copied out of the host's list (made with the component, filled on
// the audio thread without allocating).
class SliceEvents final : public Steinberg::Vst::IEventList
{
public:
    static constexpr int capacity = 2048;

    // Takes the events from `from` to `to`; the first slice also takes those before 0 and the
    // last those at or after the block's end.
    void select (Steinberg::Vst::IEventList& host, int from, int to, bool first, bool last) noexcept;

    Steinberg::int32 PLUGIN_API getEventCount() override { return count; }
    Steinberg::tresult PLUGIN_API getEvent (Steinberg::int32 index, Steinberg::Vst::Event& e) override;
    Steinberg::tresult PLUGIN_API addEvent (Steinberg::Vst::Event&) override { return Steinberg::kResultFalse; }

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    std::array<Steinberg::Vst::Event, capacity> events {};
    Steinberg::int32 count = 0;
};

// The host's output event list seen from one slice: what the plug-in adds moves by the
// slice's start.
class SliceOutputEvents final : public Steinberg::Vst::IEventList
{
public:
    void point (Steinberg::Vst::IEventList& hostList, int from) noexcept
    {
        host = &hostList;
        start = from;
    }

    Steinberg::int32 PLUGIN_API getEventCount() override { return host->getEventCount(); }
    Steinberg::tresult PLUGIN_API getEvent (Steinberg::int32 index, Steinberg::Vst::Event& e) override
    {
        return host->getEvent (index, e);
    }
    Steinberg::tresult PLUGIN_API addEvent (Steinberg::Vst::Event& e) override;

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    Steinberg::Vst::IEventList* host = nullptr;
    int start = 0;
};

// One parameter's points that fall in a slice.
class SliceQueue final : public Steinberg::Vst::IParamValueQueue
{
public:
    void point (Steinberg::Vst::IParamValueQueue* hostQueue, int sliceFrom, int sliceTo, bool isFirst, bool isLast) noexcept
    {
        host = hostQueue;
        from = sliceFrom;
        to = sliceTo;
        first = isFirst;
        last = isLast;
    }

    Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return host->getParameterId(); }
    Steinberg::int32 PLUGIN_API getPointCount() override;
    Steinberg::tresult PLUGIN_API getPoint (Steinberg::int32 index, Steinberg::int32& sampleOffset,
                                           Steinberg::Vst::ParamValue& value) override;
    Steinberg::tresult PLUGIN_API addPoint (Steinberg::int32, Steinberg::Vst::ParamValue, Steinberg::int32&) override
    {
        return Steinberg::kResultFalse;
    }

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    bool inSlice (Steinberg::int32 offset) const noexcept
    {
        return (offset >= from || first) && (offset < to || last);
    }

    Steinberg::Vst::IParamValueQueue* host = nullptr;
    int from = 0, to = 0;
    bool first = true, last = true;
};

// The host's parameter changes seen from one slice.
class SliceChanges final : public Steinberg::Vst::IParameterChanges
{
public:
    static constexpr int capacity = 1024;

    void point (Steinberg::Vst::IParameterChanges& hostChanges, int sliceFrom, int sliceTo, bool isFirst, bool isLast) noexcept
    {
        host = &hostChanges;
        from = sliceFrom;
        to = sliceTo;
        first = isFirst;
        last = isLast;
    }

    Steinberg::int32 PLUGIN_API getParameterCount() override;
    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData (Steinberg::int32 index) override;
    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData (const Steinberg::Vst::ParamID&, Steinberg::int32&) override
    {
        return nullptr;
    }

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    std::array<SliceQueue, capacity> queues {};
    Steinberg::Vst::IParameterChanges* host = nullptr;
    int from = 0, to = 0;
    bool first = true, last = true;
};

class BlockSlicingComponent final : public Steinberg::Vst::IComponent, public Steinberg::Vst::IAudioProcessor
{
public:
    // Takes a reference of its own on both (the same object's two faces).
    BlockSlicingComponent (Steinberg::Vst::IComponent* component, Steinberg::Vst::IAudioProcessor* processor);

    // FUnknown: the two faces answer here, every other interface is the framework's own.
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override;
    Steinberg::uint32 PLUGIN_API release() override;

    // IPluginBase, IComponent
    Steinberg::tresult PLUGIN_API initialize (Steinberg::FUnknown* context) override { return component->initialize (context); }
    Steinberg::tresult PLUGIN_API terminate() override { return component->terminate(); }
    Steinberg::tresult PLUGIN_API getControllerClassId (Steinberg::TUID classId) override
    {
        return component->getControllerClassId (classId);
    }
    Steinberg::tresult PLUGIN_API setIoMode (Steinberg::Vst::IoMode mode) override { return component->setIoMode (mode); }
    Steinberg::int32 PLUGIN_API getBusCount (Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir) override
    {
        return component->getBusCount (type, dir);
    }
    Steinberg::tresult PLUGIN_API getBusInfo (Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir,
                                             Steinberg::int32 index, Steinberg::Vst::BusInfo& bus) override
    {
        return component->getBusInfo (type, dir, index, bus);
    }
    Steinberg::tresult PLUGIN_API getRoutingInfo (Steinberg::Vst::RoutingInfo& in, Steinberg::Vst::RoutingInfo& out) override
    {
        return component->getRoutingInfo (in, out);
    }
    Steinberg::tresult PLUGIN_API activateBus (Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir,
                                              Steinberg::int32 index, Steinberg::TBool state) override
    {
        return component->activateBus (type, dir, index, state);
    }
    Steinberg::tresult PLUGIN_API setActive (Steinberg::TBool state) override { return component->setActive (state); }
    Steinberg::tresult PLUGIN_API setState (Steinberg::IBStream* state) override { return component->setState (state); }
    Steinberg::tresult PLUGIN_API getState (Steinberg::IBStream* state) override { return component->getState (state); }

    // IAudioProcessor
    Steinberg::tresult PLUGIN_API setBusArrangements (Steinberg::Vst::SpeakerArrangement* inputs, Steinberg::int32 numIns,
                                                     Steinberg::Vst::SpeakerArrangement* outputs, Steinberg::int32 numOuts) override
    {
        return processor->setBusArrangements (inputs, numIns, outputs, numOuts);
    }
    Steinberg::tresult PLUGIN_API getBusArrangement (Steinberg::Vst::BusDirection dir, Steinberg::int32 index,
                                                    Steinberg::Vst::SpeakerArrangement& arr) override
    {
        return processor->getBusArrangement (dir, index, arr);
    }
    Steinberg::tresult PLUGIN_API canProcessSampleSize (Steinberg::int32 size) override
    {
        return processor->canProcessSampleSize (size);
    }
    Steinberg::uint32 PLUGIN_API getLatencySamples() override { return processor->getLatencySamples(); }
    Steinberg::tresult PLUGIN_API setupProcessing (Steinberg::Vst::ProcessSetup& setup) override;
    Steinberg::tresult PLUGIN_API setProcessing (Steinberg::TBool state) override { return processor->setProcessing (state); }
    Steinberg::tresult PLUGIN_API process (Steinberg::Vst::ProcessData& data) override;
    Steinberg::uint32 PLUGIN_API getTailSamples() override { return processor->getTailSamples(); }

    // The samples the framework's wrapper holds for a block until a host sets up processing.
    static constexpr Steinberg::int32 unsetBlockSize = 1024;
    static constexpr int maxBuses = 16;
    static constexpr int maxChannels = 128;

private:
    ~BlockSlicingComponent();

    template <typename Sample>
    Steinberg::Vst::AudioBusBuffers* sliceBuses (Steinberg::Vst::AudioBusBuffers* host, Steinberg::int32 count, int from,
                                                 std::array<Steinberg::Vst::AudioBusBuffers, maxBuses>& buses,
                                                 std::array<Sample*, maxChannels>& channels) noexcept;
    static bool fits (const Steinberg::Vst::AudioBusBuffers* buses, Steinberg::int32 count) noexcept;
    static void clearOutputs (Steinberg::Vst::ProcessData& data) noexcept;

    std::atomic<Steinberg::uint32> references { 1 };
    Steinberg::Vst::IComponent* component;
    Steinberg::Vst::IAudioProcessor* processor;
    std::atomic<Steinberg::int32> announced { unsetBlockSize };

    // The slice's own views of the host's block, used on the audio thread only.
    std::array<Steinberg::Vst::AudioBusBuffers, maxBuses> inBuses {}, outBuses {};
    std::array<float*, maxChannels> inFloats {}, outFloats {};
    std::array<double*, maxChannels> inDoubles {}, outDoubles {};
    SliceEvents events;
    SliceOutputEvents outputEvents;
    SliceChanges changes;
    Steinberg::Vst::ProcessContext context {};
};

} // namespace tq::vst3
