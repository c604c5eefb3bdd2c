#include "audiosend/VoiceSendProcessor.h"
#include "model/SketchContainer.h"

#include "audiosend/VoiceSendEditor.h"

#include <cmath>

namespace tq
{

VoiceSendProcessor::VoiceSendProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    bus.open (0);
}

VoiceSendProcessor::~VoiceSendProcessor()
{
    bus.close();
}

bool VoiceSendProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto in = layouts.getMainInputChannelSet();
    const auto out = layouts.getMainOutputChannelSet();

    // A host may name the one channel of a mono track as any speaker (a stereo pair's left
    // when only that one is connected): the counts matter, not the names. Unequal counts are
    // supported only so that canApplyBusesLayout can turn them down.
    const auto usable = [] (int n) { return n == 1 || n == 2; };
    return usable (in.size()) && usable (out.size());
}

bool VoiceSendProcessor::canApplyBusesLayout (const BusesLayout& layouts) const
{
    // A host with strict I/O asks two in, one out for a mono track and then passes the buffers
    // of two in, two out. Refusing that request outright lets the VST3 wrapper fall back to one
    // in, one out, and it then drops every block of the host's buffers as not matching (the
    // track goes silent). Supported but not applied, the request is answered "not taken" and
    // the layout stays as it was, which matches the buffers that come.
    return isBusesLayoutSupported (layouts)
           && layouts.getMainInputChannelSet().size() == layouts.getMainOutputChannelSet().size();
}

void VoiceSendProcessor::prepareToPlay (double newSampleRate, int maximumBlockSize)
{
    sampleRate.store (newSampleRate);

    const int size = 2 * juce::jmax (64, maximumBlockSize);
    if (scratch.getNumSamples() != size || scratch.getNumChannels() != 1)
        scratch.setSize (1, size, false, false, false);
}

float VoiceSendProcessor::sendGainFor (float db) noexcept
{
    return db > -100.0f ? std::pow (10.0f, db * 0.05f) : 0.0f;
}

float VoiceSendProcessor::gainFromState (double value) noexcept
{
    if (std::isnan (value))
        return 0.0f;
    return static_cast<float> (juce::jlimit (static_cast<double> (minGainDb), static_cast<double> (maxGainDb), value));
}

void VoiceSendProcessor::setGainDb (float value) noexcept
{
    gainDb.store (gainFromState (value));
}

void VoiceSendProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const int n = buffer.getNumSamples();
    const int c = buffer.getNumChannels();
    if (n < 1 || c < 1 || n > scratch.getNumSamples())
        return;

    auto* mono = scratch.getWritePointer (0);
    juce::FloatVectorOperations::copy (mono, buffer.getReadPointer (0), n);
    for (int ch = 1; ch < c; ++ch)
        juce::FloatVectorOperations::add (mono, buffer.getReadPointer (ch), n);
    if (c > 1)
        juce::FloatVectorOperations::multiply (mono, 1.0f / static_cast<float> (c), n);

    const float g = sendGainFor (gainDb.load());
    if (std::abs (g - 1.0f) > 0.001f)
        juce::FloatVectorOperations::multiply (mono, g, n);

    const auto range = juce::FloatVectorOperations::findMinAndMax (mono, n);
    peak.store (juce::jmax (std::abs (range.getStart()), std::abs (range.getEnd())), std::memory_order_relaxed);

    if (enabled.load())
        bus.writeBlock (mono, n, sampleRate.load());
}

void VoiceSendProcessor::setBus (int index)
{
    index = juce::jlimit (0, 7, index);
    if (index == busIndex.load() && bus.isOpen())
        return;

    const bool wasSuspended = isSuspended();
    suspendProcessing (true);
    busIndex.store (index);
    bus.open (index);
    suspendProcessing (wasSuspended);
}

juce::AudioProcessorEditor* VoiceSendProcessor::createEditor()
{
    return new VoiceSendEditor (*this);
}

void VoiceSendProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    juce::XmlElement state ("TonquillFX");
    state.setAttribute ("bus", busIndex.load());
    state.setAttribute ("enabled", enabled.load() ? 1 : 0);
    state.setAttribute ("gainDb", static_cast<double> (gainDb.load()));
    copyXmlToBinary (state, destination);
}

void VoiceSendProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return;

    // Host state bytes are outside input: framed and parsed by the hardened reader.
    const auto state = data != nullptr && sizeInBytes > 0
                           ? readSketchContainerXml (data, static_cast<std::size_t> (sizeInBytes))
                           : nullptr;
    if (state == nullptr || ! state->hasTagName ("TonquillFX"))
        return;

    setBus (state->getIntAttribute ("bus", 0));
    enabled.store (state->getBoolAttribute ("enabled", true));
    gainDb.store (gainFromState (state->getDoubleAttribute ("gainDb", 0.0)));
    ++stateSerial;
}

} // namespace tq
