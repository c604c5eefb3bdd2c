#pragma once

// Files of one kind under the name of another: a picture named like a MIDI file or a sound, a
// MIDI file named like a film. Each reader has to say it is not its kind.

#include <juce_graphics/juce_graphics.h>

namespace tq::test
{

// A small PNG picture under `name`; none when it cannot be written.
inline juce::File makeRenamedPicture (const juce::File& folder, const juce::String& name)
{
    juce::Image image (juce::Image::RGB, 8, 8, true);
    image.setPixelAt (3, 3, juce::Colours::orange);
    juce::MemoryOutputStream bytes;
    if (! juce::PNGImageFormat().writeImageToStream (image, bytes))
        return {};
    const auto file = folder.getChildFile (name);
    return file.replaceWithData (bytes.getData(), bytes.getDataSize()) ? file : juce::File();
}

// A MIDI file of one empty track: sound, but it holds no notes.
inline juce::File makeMidiFileWithoutNotes (const juce::File& folder, const juce::String& name)
{
    static const unsigned char midi[] = { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 1, 0x01, 0xE0,
                                          'M', 'T', 'r', 'k', 0, 0, 0, 4, 0, 0xFF, 0x2F, 0 };
    const auto file = folder.getChildFile (name);
    return file.replaceWithData (midi, sizeof (midi)) ? file : juce::File();
}

} // namespace tq::test
