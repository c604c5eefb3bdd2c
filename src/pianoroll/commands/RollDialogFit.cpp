#include "pianoroll/commands/RollDialogFit.h"

#include "pianoroll/core/PianoRollEditor.h"

#include <algorithm>
#include <cmath>

namespace tq
{

juce::Rectangle<int> rollDialogRoom (const PianoRollEditor& roll)
{
    constexpr int margin = 4;
    const int top = std::max (0, roll.toolbarH);
    return juce::Rectangle<int> (margin, top, roll.getWidth() - 2 * margin, roll.getHeight() - top - margin);
}

void fitDialogInRoll (const PianoRollEditor& roll, juce::Component& dialog, juce::Rectangle<int> wanted)
{
    dialog.setTransform ({});
    dialog.setBounds (wanted);
    const auto settled = dialog.getBounds();  // a dialog may fit its height to its contents
    const auto room = rollDialogRoom (roll);
    if (room.getWidth() <= 0 || room.getHeight() <= 0 || settled.isEmpty())
        return;
    if (settled.getWidth() <= room.getWidth() && settled.getHeight() <= room.getHeight())
    {
        dialog.setBounds (settled.constrainedWithin (room));
        return;
    }
    // Two pixels spare: the position is rounded in the dialog's units and the shown box outwards.
    const float f = std::min (static_cast<float> (room.getWidth() - 2) / static_cast<float> (settled.getWidth()),
                              static_cast<float> (room.getHeight() - 2) / static_cast<float> (settled.getHeight()));
    const int shownW = static_cast<int> (static_cast<float> (settled.getWidth()) * f);
    const int x = std::clamp (settled.getX(), room.getX(), std::max (room.getX(), room.getRight() - shownW));
    const int y = room.getY();
    // Bounds in the dialog's own units: the transform maps them (and the mouse) onto the roll.
    dialog.setBounds (static_cast<int> (std::ceil (static_cast<float> (x) / f)), static_cast<int> (std::ceil (static_cast<float> (y) / f)),
                      settled.getWidth(), settled.getHeight());
    dialog.setTransform (juce::AffineTransform::scale (f));
}

} // namespace tq
