/*
 * Splits an oversized audio block into consecutive slices for a wrapped VST3 component and
 * processor, so no process call exceeds the block size announced in setupProcessing. Blocks that
 * already fit go straight through. For the others, process builds a fresh ProcessData per slice
 * whose buses, events, parameter changes and transport are views or copies shifted to the slice's
 * start. These views are members reused from slice to slice, so whatever the processor gets from
 * them holds for that one call only.
 */
#include "BlockSlicingComponent.h"

#include <algorithm>

namespace tq::vst3
{

using namespace Steinberg;

namespace
{

// Shared queryInterface for the view objects: it knows FUnknown and the view's own interface, and
// nulls the result for the rest. No reference is counted here, since self belongs to the
// component.
tresult answerOwn (const TUID iid, const TUID own, void* self, void** obj)
{
    if (FUnknownPrivate::iidEqual (iid, FUnknown::iid) || FUnknownPrivate::iidEqual (iid, own))
    {
        *obj = self;
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

// The inner max keeps the upper bound from dropping below 0, which std::clamp requires, so a
// length of 0 or 1 gives 0.
int32 clampInto (int32 offset, int32 length) noexcept
{
    return std::clamp (offset, int32 { 0 }, std::max (int32 { 0 }, length - 1));
}

} // namespace

// ---- events ------------------------------------------------------------------------------------

void SliceEvents::select (Vst::IEventList& host, int from, int to, bool first, bool last) noexcept
{
    count = 0;
    const auto n = host.getEventCount();
    for (int32 i = 0; i < n && count < capacity; ++i)
    {
        // An event the host fails to deliver is skipped and takes up no place in the view.
        Vst::Event e {};
        if (host.getEvent (i, e) != kResultOk)
            continue;
        // The first slice also takes events before the block and the last one those past its end,
        // so stray offsets still reach a slice. With slices 0-512, 512-1024 and 1024-1200, an
        // event at 512 belongs to the second, and one at 1300 goes to the third, where 276 is
        // clamped to 175.
        if ((e.sampleOffset >= from || first) && (e.sampleOffset < to || last))
        {
            e.sampleOffset = clampInto (e.sampleOffset - from, to - from);
            events[static_cast<size_t> (count++)] = e;
        }
    }
}

tresult SliceEvents::getEvent (int32 index, Vst::Event& e)
{
    if (index < 0 || index >= count)
        return kInvalidArgument;
    e = events[static_cast<size_t> (index)];
    return kResultOk;
}

tresult SliceEvents::queryInterface (const TUID iid, void** obj)
{
    return answerOwn (iid, Vst::IEventList::iid, static_cast<Vst::IEventList*> (this), obj);
}

tresult SliceOutputEvents::addEvent (Vst::Event& e)
{
    // Works on a copy, so the caller's event keeps its slice-relative offset. Offset 10 in a slice
    // starting at 512 reaches the host as 522.
    auto moved = e;
    moved.sampleOffset += start;
    return host->addEvent (moved);
}

tresult SliceOutputEvents::queryInterface (const TUID iid, void** obj)
{
    return answerOwn (iid, Vst::IEventList::iid, static_cast<Vst::IEventList*> (this), obj);
}

// ---- parameter changes -----------------------------------------------------------------------

int32 SliceQueue::getPointCount()
{
    // Counts afresh on each call with the same test as getPoint, so indices below this count are
    // the ones getPoint can answer.
    int32 inside = 0;
    const auto n = host->getPointCount();
    for (int32 i = 0; i < n; ++i)
    {
        int32 offset = 0;
        Vst::ParamValue value = 0.0;
        if (host->getPoint (i, offset, value) == kResultOk && inSlice (offset))
            ++inside;
    }
    return inside;
}

tresult SliceQueue::getPoint (int32 index, int32& sampleOffset, Vst::ParamValue& value)
{
    if (index < 0)
        return kInvalidArgument;
    const auto n = host->getPointCount();
    for (int32 i = 0, seen = 0; i < n; ++i)
    {
        int32 offset = 0;
        Vst::ParamValue v = 0.0;
        if (host->getPoint (i, offset, v) != kResultOk || ! inSlice (offset))
            continue;
        // The index counts only points inside the slice. With host points at 100, 600 and 700 and
        // the slice 512-1024, index 0 finds 600 and returns offset 88.
        if (seen++ == index)
        {
            sampleOffset = clampInto (offset - from, to - from);
            value = v;
            return kResultOk;
        }
    }
    return kInvalidArgument;
}

tresult SliceQueue::queryInterface (const TUID iid, void** obj)
{
    return answerOwn (iid, Vst::IParamValueQueue::iid, static_cast<Vst::IParamValueQueue*> (this), obj);
}

int32 SliceChanges::getParameterCount()
{
    // Counts the host's queues, including those without a point in this slice, which then report
    // zero points. The cap keeps indices within the queues array.
    return std::min (host->getParameterCount(), int32 { capacity });
}

Vst::IParamValueQueue* SliceChanges::getParameterData (int32 index)
{
    if (index < 0 || index >= getParameterCount())
        return nullptr;
    auto* hostQueue = host->getParameterData (index);
    if (hostQueue == nullptr)
        return nullptr;
    // The view is aimed at the host queue on request, so a slice pays only for the parameters the
    // processor reads.
    auto& queue = queues[static_cast<size_t> (index)];
    queue.point (hostQueue, from, to, first, last);
    return &queue;
}

tresult SliceChanges::queryInterface (const TUID iid, void** obj)
{
    return answerOwn (iid, Vst::IParameterChanges::iid, static_cast<Vst::IParameterChanges*> (this), obj);
}

// ---- the component -----------------------------------------------------------------------------

BlockSlicingComponent::BlockSlicingComponent (Vst::IComponent* c, Vst::IAudioProcessor* p) : component (c), processor (p)
{
    component->addRef();
    processor->addRef();
}

BlockSlicingComponent::~BlockSlicingComponent()
{
    processor->release();
    component->release();
}

tresult BlockSlicingComponent::queryInterface (const TUID iid, void** obj)
{
    if (FUnknownPrivate::iidEqual (iid, FUnknown::iid) || FUnknownPrivate::iidEqual (iid, IPluginBase::iid)
        || FUnknownPrivate::iidEqual (iid, Vst::IComponent::iid))
    {
        // FUnknown is answered through the IComponent base, so that each query for it yields the
        // same pointer.
        addRef();
        *obj = static_cast<Vst::IComponent*> (this);
        return kResultOk;
    }
    if (FUnknownPrivate::iidEqual (iid, Vst::IAudioProcessor::iid))
    {
        addRef();
        *obj = static_cast<Vst::IAudioProcessor*> (this);
        return kResultOk;
    }
    // Other interfaces come from the wrapped component itself, and calls on them bypass this
    // class.
    return component->queryInterface (iid, obj);
}

uint32 BlockSlicingComponent::addRef()
{
    return ++references;
}

uint32 BlockSlicingComponent::release()
{
    // The count is kept in a local because the object may be gone by the return.
    const auto left = --references;
    if (left == 0)
        delete this;
    return left;
}

tresult BlockSlicingComponent::setupProcessing (Vst::ProcessSetup& setup)
{
    // The limit is recorded only once the processor has accepted the setup; a refused one leaves
    // the previous limit in force.
    const auto result = processor->setupProcessing (setup);
    if (result == kResultOk)
        announced = setup.maxSamplesPerBlock;
    return result;
}

// Guards the unchecked array writes in sliceBuses, so it must pass for inputs and outputs before
// slicing. Zero buses fit even with a null pointer; negative channel counts add nothing.
bool BlockSlicingComponent::fits (const Vst::AudioBusBuffers* buses, int32 count) noexcept
{
    if (count < 0 || count > maxBuses || (count > 0 && buses == nullptr))
        return false;
    int32 channels = 0;
    for (int32 b = 0; b < count; ++b)
        channels += std::max (int32 { 0 }, buses[b].numChannels);
    return channels <= maxChannels;
}

void BlockSlicingComponent::clearOutputs (Vst::ProcessData& data) noexcept
{
    if (data.outputs == nullptr || data.numOutputs <= 0)
        return;
    for (int32 b = 0; b < data.numOutputs; ++b)
    {
        auto& bus = data.outputs[b];
        for (int32 c = 0; c < bus.numChannels; ++c)
        {
            if (data.symbolicSampleSize == Vst::kSample64)
            {
                if (bus.channelBuffers64 != nullptr && bus.channelBuffers64[c] != nullptr)
                    std::fill_n (bus.channelBuffers64[c], data.numSamples, 0.0);
            }
            else if (bus.channelBuffers32 != nullptr && bus.channelBuffers32[c] != nullptr)
            {
                std::fill_n (bus.channelBuffers32[c], data.numSamples, 0.0f);
            }
        }
    }
}

namespace
{

// The unused pointer argument only selects the overload, letting sliceBuses reach the right buffer
// member for its sample type.
Vst::Sample32**& channelsOf (Vst::AudioBusBuffers& bus, float*) { return bus.channelBuffers32; }
Vst::Sample64**& channelsOf (Vst::AudioBusBuffers& bus, double*) { return bus.channelBuffers64; }

} // namespace

template <typename Sample>
Vst::AudioBusBuffers* BlockSlicingComponent::sliceBuses (Vst::AudioBusBuffers* host, int32 count, int from,
                                                         std::array<Vst::AudioBusBuffers, maxBuses>& buses,
                                                         std::array<Sample*, maxChannels>& channels) noexcept
{
    if (host == nullptr)
        return nullptr;
    size_t next = 0;
    for (int32 b = 0; b < count; ++b)
    {
        auto& bus = buses[static_cast<size_t> (b)];
        // Copying the bus first leaves the host's own struct untouched when the channel pointers
        // are replaced below.
        bus = host[b];
        auto**& hostChannels = channelsOf (host[b], static_cast<Sample*> (nullptr));
        if (hostChannels == nullptr || bus.numChannels <= 0)
            continue;
        auto** sliced = channels.data() + next;
        // Null channels stay null, as adding the offset would turn them into bogus non-null
        // pointers. All buses share one channel array, with next marking where the following bus
        // starts.
        for (int32 c = 0; c < bus.numChannels; ++c)
            channels[next++] = hostChannels[c] != nullptr ? hostChannels[c] + from : nullptr;
        channelsOf (bus, static_cast<Sample*> (nullptr)) = sliced;
    }
    return buses.data();
}

tresult BlockSlicingComponent::process (Vst::ProcessData& data)
{
    const auto most = announced.load (std::memory_order_relaxed);
    // Also passes everything through while no limit has been announced, and covers blocks of zero
    // samples.
    if (most <= 0 || data.numSamples <= most)
        return processor->process (data);

    // Views of more buses or channels than these hold are not made on the audio thread.
    if (! fits (data.inputs, data.numInputs) || ! fits (data.outputs, data.numOutputs))
    {
        clearOutputs (data);
        return kResultOk;
    }

    const bool doubles = data.symbolicSampleSize == Vst::kSample64;
    auto result = kResultOk;
    for (int32 from = 0; from < data.numSamples; from += most)
    {
        // With a limit of 512, a block of 1200 samples gives slices of 512, 512 and 176.
        const auto to = std::min (data.numSamples, from + most);
        const bool first = from == 0, last = to == data.numSamples;

        auto slice = data;
        slice.numSamples = to - from;
        slice.inputs = doubles ? sliceBuses (data.inputs, data.numInputs, from, inBuses, inDoubles)
                               : sliceBuses (data.inputs, data.numInputs, from, inBuses, inFloats);
        slice.outputs = doubles ? sliceBuses (data.outputs, data.numOutputs, from, outBuses, outDoubles)
                                : sliceBuses (data.outputs, data.numOutputs, from, outBuses, outFloats);
        if (data.inputEvents != nullptr)
        {
            events.select (*data.inputEvents, from, to, first, last);
            slice.inputEvents = &events;
        }
        if (data.outputEvents != nullptr)
        {
            outputEvents.point (*data.outputEvents, from);
            slice.outputEvents = &outputEvents;
        }
        if (data.inputParameterChanges != nullptr)
        {
            changes.point (*data.inputParameterChanges, from, to, first, last);
            slice.inputParameterChanges = &changes;
        }
        // The plug-in reports its own changes once, after the block's last slice.
        slice.outputParameterChanges = last ? data.outputParameterChanges : nullptr;
        if (data.processContext != nullptr)
        {
            // Copied from the host's context for each slice, so shifts never add up. For a slice
            // at 512, 48000 Hz and tempo 120, the musical position moves by 512 / 48000 * 120 /
            // 60, about 0.0213 quarter notes.
            context = *data.processContext;
            context.projectTimeSamples += from;
            context.continousTimeSamples += from;
            if (context.sampleRate > 0.0)
            {
                const auto seconds = from / context.sampleRate;
                if ((context.state & Vst::ProcessContext::kSystemTimeValid) != 0)
                    context.systemTime += static_cast<int64> (seconds * 1.0e9);
                if ((context.state & Vst::ProcessContext::kProjectTimeMusicValid) != 0
                    && (context.state & Vst::ProcessContext::kTempoValid) != 0)
                    context.projectTimeMusic += seconds * context.tempo / 60.0;
            }
            slice.processContext = &context;
        }

        // A failing slice doesn't end the loop: later slices still run, and the whole block then
        // reports kResultFalse.
        if (processor->process (slice) != kResultOk)
            result = kResultFalse;
    }
    return result;
}

} // namespace tq::vst3
