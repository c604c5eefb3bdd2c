// Feeds arbitrary bytes, as a voice preset file reads, through the guarded XML reader to the
// preset's load rules on a fresh tracker, recorder and panel state. None may crash or hang.

#include "FuzzInput.h"
#include "model/xml/XmlText.h"
#include "voice/capture/InputRecorder.h"
#include "voice/engine/VoiceTracker.h"
#include "voice/presets/VoicePreset.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > tq::fuzz::kMaxInputBytes)
        return 0;
    const auto root = tq::parseXmlBytes (data, size);
    if (root == nullptr)
        return 0;
    static tq::VoiceTracker tracker;
    static tq::InputRecorder recorder;
    tq::VoicePanelState state;
    bool trace = true;
    (void) tq::applyVoicePresetXml ({ tracker, recorder, state, trace, false }, *root);
    return 0;
}
