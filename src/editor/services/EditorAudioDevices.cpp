// The standalone program's audio devices: the device state saved on every change, the audio
// input check and the Audio Settings window.

#include "app/AppSettings.h"
#include "app/Theme.h"
#include "app/VoiceStyle.h"
#include "app/WindowDisplays.h"
#include "editor/core/TonquillAudioProcessorEditor.h"
#include "app/StandaloneAudio.h"
#include "editor/services/StandaloneAudioRuns.h"
#include "voice/panel/AudioDevices.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <algorithm>

namespace tq
{

// Empty until something assigns it. findHolder() and installDeviceStateSaver() test it before use,
// because calling an empty std::function throws.
std::function<std::optional<StandaloneAudio>()> StandaloneAudio::find;

namespace
{
// Folds three cases into one nullopt: no finder set, a finder without a result, and a result
// without a device manager. Callers may therefore dereference deviceManager after has_value()
// alone. The settings pointer is not checked here and can still be null.
std::optional<StandaloneAudio> findHolder()
{
    if (! StandaloneAudio::find)
        return std::nullopt;
    auto a = StandaloneAudio::find();
    if (a.has_value() && a->deviceManager == nullptr)
        return std::nullopt;
    return a;
}
} // namespace

// createStateXml() gives null while no explicit device choice has been made. The old key is then
// removed, so the settings do not keep a setup that the manager no longer holds.
void saveDeviceState (juce::AudioDeviceManager& deviceManager, juce::PropertySet& settings, bool muteInput)
{
    if (auto xml = deviceManager.createStateXml())
        settings.setValue ("audioSetup", xml.get());
    else
        settings.removeValue ("audioSetup");
    settings.setValue ("shouldMuteInput", muteInput);
}

// Answers whether the current device has an active input, and turns on channels 0 and 1 first when
// it has none. The early returns matter because applying a setup can reopen the device and
// interrupt its sound.
bool enableFirstTwoInputs (juce::AudioDeviceManager& deviceManager)
{
    // Asks the manager for the device on each call instead of keeping the pointer:
    // setAudioDeviceSetup() below may replace the device, and the last line needs the answer for
    // the new one.
    const auto activeInputs = [&deviceManager]
    {
        auto* device = deviceManager.getCurrentAudioDevice();
        return device != nullptr && device->getActiveInputChannels().countNumberOfSetBits() > 0;
    };
    if (activeInputs())
        return true;
    // Without a device there are no inputs to turn on: a setup applied now would name no device
    // as the user's choice, and the next start would open none.
    if (deviceManager.getCurrentAudioDevice() == nullptr)
        return false;
    // A device without inputs (an output-only card) has none to turn on: reopening it would
    // only stop and restart its sound, on every call.
    if (auto* device = deviceManager.getCurrentAudioDevice(); device != nullptr && device->getInputChannelNames().isEmpty())
        return false;
    // Starting from the current setup keeps the device names, outputs, sample rate and buffer
    // size; only the input channels change.
    auto setup = deviceManager.getAudioDeviceSetup();
    // Left true, this flag would make the manager choose the input channels itself and ignore the
    // bits set below.
    setup.useDefaultInputChannels = false;
    setup.inputChannels.clear();
    // Sets bits 0 and 1. One channel that really opens is enough for activeInputs().
    setup.inputChannels.setRange (0, 2, true);
    // The second argument marks the setup as the user's choice, so createStateXml() includes it
    // from then on.
    const auto error = deviceManager.setAudioDeviceSetup (setup, true);
    // An empty string means success, but a setup can be accepted without any input being opened,
    // so the device is asked once more.
    return error.isEmpty() && activeInputs();
}

// Only the size counts; the position stays 0, 0. At scale 1.5 the wish is 960 x 840, and a user
// area of 1280 x 720 caps it at 1200 x 640, which gives 960 x 640. Without an area there is no
// cap.
juce::Rectangle<int> audioSettingsSize (float uiScale, std::optional<juce::Rectangle<int>> mainUserArea)
{
    const float scale = juce::jlimit (1.0f, 2.0f, uiScale);
    int w = juce::roundToInt (640.0f * scale), h = juce::roundToInt (560.0f * scale);
    if (mainUserArea.has_value())
    {
        w = std::min (w, mainUserArea->getWidth() - 80);
        h = std::min (h, mainUserArea->getHeight() - 80);
    }
    return { 0, 0, w, h };
}

void applyAudioSetupColours (juce::LookAndFeel& lnf, juce::Colour accent)
{
    using C = juce::Colour;
    const C text (0xffcbd5e1), field (0xff0f0f14), outline (0xff252530), dim (0xff555568), list (0xff07070c);
    // The casts to uint8 pick the 0 to 255 overload of withAlpha() rather than the 0.0 to 1.0 one:
    // 0x33 is 51 of 255, a fifth opaque.
    const std::pair<int, C> colours[] = {
        { juce::ResizableWindow::backgroundColourId, C (0xff0a0a10) },
        { juce::Label::textColourId, text },
        { juce::ComboBox::backgroundColourId, field },
        { juce::ComboBox::buttonColourId, field },
        { juce::ComboBox::textColourId, text },
        { juce::ComboBox::outlineColourId, outline },
        { juce::ComboBox::arrowColourId, dim },
        { juce::ListBox::backgroundColourId, list },
        { juce::ListBox::outlineColourId, outline },
        { juce::ListBox::textColourId, text },
        { juce::TextEditor::highlightColourId, accent.withAlpha ((juce::uint8) 0x33) },
        { juce::TextButton::buttonColourId, field },
        { juce::TextButton::textColourOffId, text },
        { juce::TextButton::textColourOnId, juce::Colours::white },
        { juce::ToggleButton::textColourId, text },
        { juce::ToggleButton::tickColourId, accent },
        { juce::ToggleButton::tickDisabledColourId, dim },
        { juce::PopupMenu::backgroundColourId, field },
        { juce::PopupMenu::textColourId, text },
        { juce::PopupMenu::highlightedBackgroundColourId, accent.withAlpha ((juce::uint8) 0x38) },
        { juce::PopupMenu::highlightedTextColourId, juce::Colours::white },
        { juce::ScrollBar::thumbColourId, C (0xff3a3a48) },
        { juce::ScrollBar::trackColourId, list },
    };
    for (const auto& [id, colour] : colours)
        lnf.setColour (id, colour);
}

namespace
{
// Deleted with the framework's other shut-down objects, which forgets it here.
class SharedAudioSetupLnF : public VoiceStyle::AudioSetupLnF,
                            private juce::DeletedAtShutdown
{
public:
    ~SharedAudioSetupLnF() override;
};

// Does not own the object: DeletedAtShutdown deletes it. Null before the first use and again after
// that deletion.
SharedAudioSetupLnF* sharedAudioSetup = nullptr;

SharedAudioSetupLnF::~SharedAudioSetupLnF()
{
    // Without this the pointer would dangle after the framework's shutdown, and the null test in
    // audioSetupLookAndFeel() would pass for a deleted object.
    sharedAudioSetup = nullptr;
}
} // namespace

// Made on first use and then shared. The accent colour is read once, at that moment. Nothing here
// is synchronised, so call it on the message thread.
juce::LookAndFeel& audioSetupLookAndFeel()
{
    if (sharedAudioSetup == nullptr)
    {
        sharedAudioSetup = new SharedAudioSetupLnF();
        applyAudioSetupColours (*sharedAudioSetup, getTheme().getAccentColour());
    }
    return *sharedAudioSetup;
}

// ---- the editor's side ------------------------------------------------------------------------

class TonquillAudioProcessorEditor::DeviceStateSaver : public juce::ChangeListener
{
public:
    // Registration lasts exactly as long as the saver, so the saver must be destroyed before the
    // device manager it refers to.
    explicit DeviceStateSaver (juce::AudioDeviceManager& dm) : deviceManager (dm) { deviceManager.addChangeListener (this); }
    ~DeviceStateSaver() override { deviceManager.removeChangeListener (this); }

    // Looks the holder up again on each change, so the mute state is the current one. Without
    // settings to write to, the change is not saved.
    void changeListenerCallback (juce::ChangeBroadcaster*) override
    {
        if (auto holder = findHolder(); holder.has_value() && holder->settings != nullptr)
            saveDeviceState (*holder->deviceManager, *holder->settings, static_cast<bool> (holder->muteInput.getValue()));
    }

private:
    juce::AudioDeviceManager& deviceManager;
};

void TonquillAudioProcessorEditor::installDeviceStateSaver()
{
    if (auto holder = findHolder())
    {
        deviceStateSaver = std::make_unique<DeviceStateSaver> (*holder->deviceManager);
        return;
    }
    // The standalone window may make its editor before the desktop lists the window: once more
    // after this message.
    if (StandaloneAudio::find)
        callAsyncIfAlive (*this, [] (TonquillAudioProcessorEditor& e)
        {
            // The null test keeps a saver that was installed between posting this message and
            // running it.
            if (auto holder = findHolder(); holder.has_value() && e.deviceStateSaver == nullptr)
                e.deviceStateSaver = std::make_unique<DeviceStateSaver> (*holder->deviceManager);
        });
}

// Not a plain query: through enableFirstTwoInputs() it can change the device setup and reopen the
// device.
bool TonquillAudioProcessorEditor::standaloneHasAudioInput()
{
    auto holder = findHolder();
    return holder.has_value() && enableFirstTwoInputs (*holder->deviceManager);
}

// Without a holder there is no device to judge, so the answer is true. False needs a known device
// manager whose device is missing or not playing.
bool standaloneAudioRuns()
{
    const auto holder = findHolder();
    if (! holder.has_value())
        return true;
    auto* device = holder->deviceManager->getCurrentAudioDevice();
    return device != nullptr && device->isPlaying();
}

void TonquillAudioProcessorEditor::showAudioSettings()
{
    auto holder = findHolder();
    if (! holder.has_value())
        return;
    // The numbers allow 0 to 8 inputs and 0 to 8 outputs. The flags after them leave out the MIDI
    // inputs and the MIDI output, show channels as stereo pairs and keep the advanced options in
    // view.
    auto selector = std::make_unique<juce::AudioDeviceSelectorComponent> (*holder->deviceManager, 0, 8, 0, 8, false, false,
                                                                          true, false);
    const float scale = juce::jlimit (1.0f, 2.0f, AppSettings::getInstance().getUiScale());
    selector->setItemHeight (juce::roundToInt (24.0f * scale));
    std::optional<juce::Rectangle<int>> userArea;
    if (const auto main = primaryWindowDisplay())
        userArea = main->userArea;
    const auto size = audioSettingsSize (AppSettings::getInstance().getUiScale(), userArea);
    // Must come before the launch, since the dialog takes its size from its content.
    selector->setSize (size.getWidth(), size.getHeight());
    auto& lnf = audioSetupLookAndFeel();
    // setLookAndFeel() takes no ownership, which suits the shared object: it stays alive until
    // shutdown.
    if (&selector->getLookAndFeel() != &lnf)
        selector->setLookAndFeel (&lnf);

    juce::DialogWindow::LaunchOptions o;
    // The dialog now owns the selector and the unique_ptr is null, so everything that configures
    // the selector has to stand above this line.
    o.content.setOwned (selector.release());
    o.dialogTitle = "Audio Settings  (MIDI: gear > MIDI Settings)";
    o.dialogBackgroundColour = lnf.findColour (juce::ResizableWindow::backgroundColourId);
    o.escapeKeyTriggersCloseButton = true;
    o.useNativeTitleBar = true;
    o.resizable = true;
    o.useBottomRightCornerResizer = false;
    o.componentToCentreAround = nullptr;
    o.launchAsync();
}

} // namespace tq
