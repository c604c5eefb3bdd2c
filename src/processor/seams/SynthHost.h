#pragma once

// Inert stand-in of the hosted instrument slot: no plug-in is ever loaded. It keeps the calls
// that the processor makes, so the real slot can replace it without touching the processor.

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace tq
{

class SynthHost
{
public:
    // The processor's output settings that the slot reads.
    void setOutputSettings(const std::atomic<int>* midiOutputMode, const std::atomic<bool>* multiChannelOut) noexcept
    {
        outputMode = midiOutputMode;
        multiChannel = multiChannelOut;
    }

    bool isPluginLoaded() const noexcept { return false; }
    int getNumParameters() const noexcept { return 0; }
    void setParameterValue(int, float) noexcept {}
    int getLatencySamples() const noexcept { return 0; }
    void setPlayHead(juce::AudioPlayHead*) noexcept {}
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) noexcept { buffer.clear(); }

    void prepare(double sampleRate, int blockSize)
    {
        preparedRate = sampleRate;
        preparedBlock = blockSize;
        prepared = true;
    }
    void releaseResources() { prepared = false; }
    void unloadPlugin() {}

    bool isPrepared() const noexcept { return prepared; }

private:
    const std::atomic<int>* outputMode = nullptr;
    const std::atomic<bool>* multiChannel = nullptr;
    double preparedRate = 0.0;
    int preparedBlock = 0;
    bool prepared = false;
};

}  // namespace tq
