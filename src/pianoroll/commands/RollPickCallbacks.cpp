// Small completions of pick commands: the eyedropper's read of the screen pixel under a point,
// and the playhead picture the file chooser returned.

#include "pianoroll/core/PianoRollEditor.h"

#include "pianoroll/commands/ScreenColourSample.h"
#include "platform/ScreenPixel.h"

namespace tq
{

bool sampleScreenColourAt (juce::Point<float> logical, juce::Colour& out)
{
    const auto physical = juce::Desktop::getInstance().getDisplays().logicalToPhysical (logical).roundToInt();
    platform::ScreenColour c;
    if (! platform::readScreenPixel (physical.x, physical.y, c))
        return false;
    out = juce::Colour (c.red, c.green, c.blue);
    return true;
}

bool sampleScreenColour (const juce::Component& component, juce::Point<float> point, juce::Colour& out)
{
    return sampleScreenColourAt (component.localPointToGlobal (point), out);
}

void PianoRollEditor::onPlayheadImageChosen (const juce::File& file)
{
    // A cancelled chooser gives an empty path; a folder or a path that is not there is no picture.
    if (file.getFullPathName().isEmpty() || ! file.existsAsFile())
        return;
    setPlayheadImage (file);
}

std::function<void (const juce::FileChooser&)> PianoRollEditor::makePlayheadImageChosenCallback()
{
    return [safe = juce::Component::SafePointer<PianoRollEditor> (this)] (const juce::FileChooser& chooser)
    {
        if (auto* roll = safe.getComponent())
            roll->onPlayheadImageChosen (chooser.getResult());
    };
}

} // namespace tq
