/*
 * Passes hand-fed sample blocks through JUCE's audio device interfaces. The device type creates
 * the device, the manager opens it with channel masks and starts it with a callback, and pump()
 * then runs that callback synchronously on one block. A lock guards the callback pointer between
 * start(), stop() and pump(), so a block pumped before a start or after a stop comes back silent.
 * The struct at the end builds type and manager in the order they need.
 */
#pragma once

// An audio device type for tests: one device, "Test Device", whose callback runs only when the
// test pumps a block into it, on the test's own thread. Input channels and the rate are set
// per type.

#include <juce_audio_devices/juce_audio_devices.h>

#include <vector>

namespace tq::test
{

class TestAudioDevice : public juce::AudioIODevice
{
public:
    TestAudioDevice(int inputs, int outputs, double rate)
        : juce::AudioIODevice("Test Device", "Tonquill Test"), numIns(inputs), numOuts(outputs), deviceRate(rate)
    {
    }
    ~TestAudioDevice() override { close(); }

    juce::StringArray getOutputChannelNames() override { return names(numOuts, "Out "); }
    juce::StringArray getInputChannelNames() override { return names(numIns, "In "); }
    // A rate of 0 still lists 48000 as available, while getCurrentSampleRate() goes on reporting
    // 0.
    juce::Array<double> getAvailableSampleRates() override { return { deviceRate > 0.0 ? deviceRate : 48000.0 }; }
    juce::Array<int> getAvailableBufferSizes() override { return { 256 }; }
    int getDefaultBufferSize() override { return 256; }
    // The requested rate and buffer size are ignored. The empty string returned means success.
    juce::String open(const juce::BigInteger& ins, const juce::BigInteger& outs, double, int) override
    {
        activeIns = ins;
        // Cuts the mask to the channels the device has: with one input, bits 1 to 64 are cleared,
        // so a request for channels 0 and 1 leaves channel 0.
        activeIns.setRange(numIns, 64, false);
        activeOuts = outs;
        activeOuts.setRange(numOuts, 64, false);
        opened = true;
        return {};
    }
    void close() override
    {
        stop();
        opened = false;
    }
    bool isOpen() override { return opened; }
    void start(juce::AudioIODeviceCallback* cb) override
    {
        // Told before the pointer is stored, so the callback has finished preparing by the time
        // pump() can reach it.
        if (cb != nullptr)
            cb->audioDeviceAboutToStart(this);
        const juce::ScopedLock sl(lock);
        callback = cb;
    }
    void stop() override
    {
        // The pointer is swapped out under the lock and the callback told afterwards. As pump()
        // holds the lock during its block, stop() waits for that block to end, and a second stop()
        // finds null and notifies nobody.
        juce::AudioIODeviceCallback* old = nullptr;
        {
            const juce::ScopedLock sl(lock);
            old = callback;
            callback = nullptr;
        }
        if (old != nullptr)
            old->audioDeviceStopped();
    }
    bool isPlaying() override { return callback != nullptr; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return 256; }
    double getCurrentSampleRate() override { return deviceRate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOuts; }
    juce::BigInteger getActiveInputChannels() const override { return activeIns; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

    // One block: every active input channel carries `input`; returns output channel 0.
    std::vector<float> pump(const std::vector<float>& input)
    {
        const int n = static_cast<int>(input.size());
        std::vector<const float*> ins;
        for (int ch = 0; ch < activeIns.countNumberOfSetBits(); ++ch)
            ins.push_back(input.data());
        // At least one channel is allocated, so outStore[0] exists even with no active outputs and
        // the result is then n zeros.
        std::vector<std::vector<float>> outStore(static_cast<size_t>(std::max(1, activeOuts.countNumberOfSetBits())),
                                                 std::vector<float>(static_cast<size_t>(n), 0.0f));
        std::vector<float*> outs;
        for (int ch = 0; ch < activeOuts.countNumberOfSetBits(); ++ch)
            outs.push_back(outStore[static_cast<size_t>(ch)].data());
        const juce::ScopedLock sl(lock);
        if (callback != nullptr)
            callback->audioDeviceIOCallbackWithContext(ins.data(), static_cast<int>(ins.size()), outs.data(),
                                                       static_cast<int>(outs.size()), n, {});
        return outStore[0];
    }

private:
    static juce::StringArray names(int count, const juce::String& prefix)
    {
        juce::StringArray s;
        for (int i = 0; i < count; ++i)
            s.add(prefix + juce::String(i + 1));
        return s;
    }

    int numIns, numOuts;
    double deviceRate;
    juce::BigInteger activeIns, activeOuts;
    bool opened = false;
    juce::CriticalSection lock;
    juce::AudioIODeviceCallback* callback = nullptr;
};

class TestAudioDeviceType : public juce::AudioIODeviceType
{
public:
    TestAudioDeviceType(int inputs, int outputs, double rate)
        : juce::AudioIODeviceType("Tonquill Test"), numIns(inputs), numOuts(outputs), deviceRate(rate)
    {
    }
    void scanForDevices() override {}
    juce::StringArray getDeviceNames(bool) const override { return { "Test Device" }; }
    int getDefaultDeviceIndex(bool) const override { return 0; }
    int getIndexOfDevice(juce::AudioIODevice* d, bool) const override { return d != nullptr ? 0 : -1; }
    bool hasSeparateInputsAndOutputs() const override { return false; }
    juce::AudioIODevice* createDevice(const juce::String&, const juce::String&) override
    {
        // The caller owns the new device; lastCreated only observes it and is valid no longer than
        // the caller keeps the device.
        lastCreated = new TestAudioDevice(numIns, numOuts, deviceRate);
        return lastCreated;
    }
    TestAudioDevice* lastCreated = nullptr;

private:
    int numIns, numOuts;
    double deviceRate;
};

// A device manager with the test device open (inputs may be 0; a rate of 0 means "not started").
struct TestDeviceManager
{
    explicit TestDeviceManager(int inputs = 1, int outputs = 2, double rate = 48000.0)
    {
        auto type = std::make_unique<TestAudioDeviceType>(inputs, outputs, rate);
        // Taken before the move, because the manager owns the type afterwards.
        deviceType = type.get();
        // The type has to be registered before initialise(), which looks for the preferred device
        // among the types the manager knows.
        manager.addAudioDeviceType(std::move(type));
        manager.initialise(inputs, outputs, nullptr, false, "Test Device");
    }
    ~TestDeviceManager() { manager.closeAudioDevice(); }
    // Null when no device is open.
    TestAudioDevice* device() { return dynamic_cast<TestAudioDevice*>(manager.getCurrentAudioDevice()); }

    // Declared first so that JUCE is initialised before the manager is built and shut down after
    // it is destroyed.
    juce::ScopedJuceInitialiser_GUI juce;
    juce::AudioDeviceManager manager;
    TestAudioDeviceType* deviceType = nullptr;
};

}  // namespace tq::test
