// Feeds arbitrary bytes, as a file of one of the audio formats (chosen by the first byte), to the
// decoders of scan sources, voice files and pad samples. None may crash or hang, and none may
// give more samples than the file can hold.

#include "analysis/ScanDecode.h"
#include "files/AudioFileOpen.h"
#include "voice/files/VoiceFilePlayer.h"
#include "voice/triggers/TriggerKit.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // Small inputs keep each run short: a compressed file may still claim minutes of sound.
    if (size < 1 || size > 512)
        return 0;
    static const char* const extensions[] = { ".wav", ".aiff", ".flac", ".ogg", ".mp3" };
    const auto* extension = extensions[data[0] % 5];
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("tq-audio-fuzz-" + juce::String (static_cast<int> (::getpid())) + extension);
    if (! file.replaceWithData (data + 1, size - 1))
        return 0;
    const auto bound = static_cast<double> (size) * static_cast<double> (tq::kMaxFramesPerCompressedByte);

    tq::ScanDecodeRequest request;
    request.path = file.getFullPathName();
    const auto scan = tq::decodeScanSource (request, nullptr);
    if (scan.status == tq::ScanDecodeResult::Status::decoded
        && (scan.mono.empty() || static_cast<double> (scan.mono.size()) > bound))
        __builtin_trap();

    tq::VoiceFilePlayer player;
    juce::String message;
    if (tq::decodeVoiceAudioFile (player, file, 44100.0, message) && player.getFileLength() <= 0)
        __builtin_trap();

    if (const auto sample = tq::decodeTriggerSample (file, 48000.0))
        if (sample->buffer.getNumChannels() < 1 || sample->buffer.getNumChannels() > 2 || sample->buffer.getNumSamples() < 1)
            __builtin_trap();

    file.deleteFile();
    return 0;
}
