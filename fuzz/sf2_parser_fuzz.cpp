// libFuzzer target: parse arbitrary bytes as a SoundFont and, when they load, play a few notes
// of every preset so that damaged regions are rendered too.

#include "instruments/soundfont/SoundFontEngine.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto engine = tq::SoundFontEngine::loadSoundFont(data, size);
    if (engine == nullptr)
        return 0;
    if (!engine->setMaxVoices(16))
        return 0;
    engine->computeBlockLevels();
    engine->channelAt(0);
    engine->crossfadeEnabled = true;
    std::vector<float> out(2 * 128);
    const int presets = engine->presetCount < 4 ? engine->presetCount : 4;
    for (int p = 0; p < presets; ++p)
    {
        engine->channels[0].pitchWheel = 16383;
        engine->channels[0].pitchRange = 12;
        engine->noteOn(p, 60, 0.8f);
        engine->noteOn(p, 30, 0.3f);
        for (int i = 0; i < 4; ++i)
            engine->renderFloat(out.data(), 128);
        engine->channelNoteOff(0, 60);
        engine->renderFloat(out.data(), 128);
    }
    return 0;
}
