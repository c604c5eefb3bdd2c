#include "app/DefaultAudioDevice.h"

namespace tq
{

bool openDefaultDeviceWhenNoneNamed (juce::AudioDeviceManager& deviceManager, int inputs, int outputs)
{
    if (deviceManager.getCurrentAudioDevice() != nullptr)
        return true;
    // A named device that is missing made the manager try the default already.
    const auto setup = deviceManager.getAudioDeviceSetup();
    if (setup.outputDeviceName.isNotEmpty() || setup.inputDeviceName.isNotEmpty())
        return false;
    auto* type = deviceManager.getCurrentDeviceTypeObject();
    if (type == nullptr)
        return false;
    type->scanForDevices();
    const auto nameAt = [type] (bool input)
    {
        const auto names = type->getDeviceNames (input);
        const int index = type->getDefaultDeviceIndex (input);
        return juce::isPositiveAndBelow (index, names.size()) ? names[index] : juce::String();
    };
    // Opened as a chosen device, so that the saved setup names it for the next start.
    juce::XmlElement chosen ("DEVICESETUP");
    chosen.setAttribute ("deviceType", type->getTypeName());
    chosen.setAttribute ("audioOutputDeviceName", outputs > 0 ? nameAt (false) : juce::String());
    chosen.setAttribute ("audioInputDeviceName", inputs > 0 ? nameAt (true) : juce::String());
    if (chosen.getStringAttribute ("audioOutputDeviceName").isEmpty() && chosen.getStringAttribute ("audioInputDeviceName").isEmpty())
        return false;
    deviceManager.initialise (inputs, outputs, &chosen, true);
    return deviceManager.getCurrentAudioDevice() != nullptr;
}

} // namespace tq
