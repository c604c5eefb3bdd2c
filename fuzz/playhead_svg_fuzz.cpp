// Feeds arbitrary bytes, as a stored or dropped SVG file reads, to the playhead picture and
// draws what it loads. Neither may crash or hang.

#include "FuzzInput.h"
#include "pianoroll/chrome/PlayheadPicture.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > tq::fuzz::kMaxInputBytes)
        return 0;
    tq::PlayheadPicture picture;
    if (! picture.loadSvgText (tq::fuzz::fileText (data, size)))
        return 0;
    juce::Image image (juce::Image::ARGB, 24, 24, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    picture.draw (g, { 0.0f, 0.0f, 24.0f, 24.0f }, true, juce::Colours::white, 1.0f);
    return 0;
}
