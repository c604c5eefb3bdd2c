#include "app/PendingOpenFiles.h"

namespace tq
{

juce::Array<juce::File>& getPendingOpenFiles()
{
    static juce::Array<juce::File> files;
    return files;
}

} // namespace tq
