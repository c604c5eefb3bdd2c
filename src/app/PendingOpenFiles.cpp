/*
 * Holds the program-wide list of files waiting to be opened and picks the sketch from such a list.
 */
#include "app/PendingOpenFiles.h"

namespace tq
{

juce::Array<juce::File>& getPendingOpenFiles()
{
    static juce::Array<juce::File> files;
    return files;
}

std::optional<juce::File> takeSketchToOpen (juce::Array<juce::File>& pending)
{
    juce::Array<juce::File> taken;
    // The swap empties the caller's list whatever is found: from a.txt, b.tq and c.tq, b.tq is
    // returned and none is left waiting.
    taken.swapWith (pending);
    for (const auto& file : taken)
        if (file.hasFileExtension (".tq"))
            return file;
    return std::nullopt;
}

} // namespace tq
