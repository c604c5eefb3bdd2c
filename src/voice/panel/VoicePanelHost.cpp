/*
 * Default behaviour of the host interface, built on the objects an implementation hands out. Notes
 * and the test tone go through getVoiceProcessor, device questions through StandaloneAudio::find;
 * where either is absent, the calls refuse, do nothing or return empty facts. The file source hook
 * is owned by the panel state, not by the recorder.
 */
#include "voice/panel/VoicePanelHost.h"

#include "app/StandaloneAudio.h"
#include "voice/panel/AudioDevices.h"
#include "processor/core/TonquillAudioProcessor.h"
#include "voice/capture/InputRecorder.h"
#include "voice/files/RecorderHooks.h"

namespace tq
{

bool VoicePanelHost::setVoicePreviewTone (bool on)
{
    if (! on)
        return postVoiceUiMidi (juce::MidiMessage::noteOff (16, 81, static_cast<juce::uint8> (0)));
    // The bend is centred before the note starts; if the queue refuses it, the note is not sent.
    return postVoiceUiMidi (juce::MidiMessage::pitchWheel (16, 8192))
           && postVoiceUiMidi (juce::MidiMessage::noteOn (16, 81, static_cast<juce::uint8> (127)));
}

bool VoicePanelHost::postVoiceUiMidi (const juce::MidiMessage& message)
{
    auto* processor = getVoiceProcessor();
    return processor != nullptr && processor->postUiEvent (message);
}

void VoicePanelHost::startDirectTestTone()
{
    // A duration in samples: 9600 at 48000 Hz, and 0 while the rate is still 0.
    if (auto* processor = getVoiceProcessor())
        processor->block.testTone.samplesRemaining.store (static_cast<int> (0.2 * juce::jmax (0.0, getHostSampleRate())));
}

juce::AudioDeviceManager* VoicePanelHost::getStandaloneDeviceManager()
{
    // `find` is itself a callable that may be unset, so it is tested before the call.
    if (StandaloneAudio::find)
        if (const auto audio = StandaloneAudio::find())
            return audio->deviceManager;
    return nullptr;
}

VoiceInputDeviceFacts VoicePanelHost::getInputDeviceFacts() const
{
    VoiceInputDeviceFacts facts;
    const auto audio = StandaloneAudio::find ? StandaloneAudio::find() : std::optional<StandaloneAudio> {};
    if (! audio || audio->deviceManager == nullptr)
        return facts;
    auto* device = audio->deviceManager->getCurrentAudioDevice();
    if (device == nullptr || ! device->isOpen())
        return facts;
    facts.open = true;
    facts.deviceName = device->getName();
    facts.inputName = audio->deviceManager->getAudioDeviceSetup().inputDeviceName;
    facts.bufferSize = device->getCurrentBufferSizeSamples();
    return facts;
}

bool VoicePanelHost::standaloneHasAudioInput()
{
    auto* dm = getStandaloneDeviceManager();
    return dm != nullptr && enableFirstTwoInputs (*dm);
}

void VoicePanelHost::setRecorderFileSource (bool on)
{
    auto& recorder = getInputRecorder();
    auto& keeper = getVoicePanelState().fileSourceHook;
    auto* player = getVoiceFilePlayer();
    if (on && player != nullptr)
    {
        auto hook = std::make_shared<FileSourceFor<InputRecorder::FileSource>> (*player);
        // The recorder gets a bare pointer, so the new hook is installed before `keeper` lets go
        // of the previous one. Switching back likewise clears the pointer before the reset.
        recorder.setFileSource (hook.get());
        keeper = hook;
        return;
    }
    recorder.setFileSource (nullptr);
    keeper.reset();
}

} // namespace tq
