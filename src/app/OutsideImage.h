#pragma once

// Pictures from outside the program (a dropped file, a stored picture, a fetched one). Their
// bytes pass the checks of files/ImageCheck.h before the framework's PNG or JPEG decoder sees
// them; GIFs go through the project's own decoder. Anything else gives an empty image.

#include "files/GifDecoder.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>

namespace tq
{

// Larger files are not read.
inline constexpr juce::int64 kMaxOutsideImageFileBytes = 64ll * 1024 * 1024;

juce::Image loadOutsideImage (const void* data, std::size_t size);

// An empty image when the file is missing, larger than `maxBytes` or not a sound picture.
juce::Image loadOutsideImage (const juce::File& file, juce::int64 maxBytes = kMaxOutsideImageFileBytes);

// An outside SVG's pictures: an <image> keeps its link only when it is a PNG or JPEG data address
// whose bytes pass the checks; links to other files are dropped too. Returns how many went.
int dropUncheckedSvgImages (juce::XmlElement& svg);

// A decoded GIF canvas as an ARGB image.
juce::Image imageOfGifCanvas (const GifCanvas& canvas);

} // namespace tq
