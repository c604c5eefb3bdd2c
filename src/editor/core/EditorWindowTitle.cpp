// The standalone window's title.

#include "editor/core/EditorWindowTitle.h"

namespace tq
{

juce::String windowTitleFor (const juce::File& sketchFile)
{
    const juce::String app ("Tonquill");
    return sketchFile != juce::File() ? sketchFile.getFileNameWithoutExtension() + " - " + app : app;
}

void showSketchNameInTitle (juce::Component& editor, const juce::File& sketchFile)
{
    auto* window = dynamic_cast<juce::DocumentWindow*> (editor.getTopLevelComponent());
    if (window == nullptr)
        return;
    const auto title = windowTitleFor (sketchFile);
    if (window->getName() != title)
        window->setName (title);
}

} // namespace tq
