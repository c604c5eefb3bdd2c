// Presses on the image overlay's panel: five sliders, the scale lock and "Clear Image".

#include "pianoroll/core/PianoRollEditor.h"

namespace tq
{

void applyImageOverlaySlider (RollOverlayPicture& picture, int slider, float n, int timelineBeats)
{
    n = juce::jlimit (0.0f, 1.0f, n);
    const float scale = 0.1f + 9.9f * n;
    switch (slider)
    {
        case 0: picture.opacity = n; break;
        case 1: picture.beat = static_cast<double> (n) * static_cast<double> (timelineBeats); break;
        case 2: picture.note = -20.0 + 167.0 * static_cast<double> (n); break;
        case 3:
            picture.scaleX = scale;
            if (picture.aspectLocked)
                picture.scaleY = scale;
            break;
        case 4:
            picture.scaleY = scale;
            if (picture.aspectLocked)
                picture.scaleX = scale;
            break;
        default: break;
    }
}

bool PianoRollEditor::pressImageOverlayPanel (const RollPointer& pointer)
{
    auto& pic = overlayPicture;
    const float x = pointer.position.x, y = pointer.position.y;
    if (! overlayVisible || ! rectHolds (pic.panelRect, x, y))
        return false;

    // The order must match the case numbers in applyImageOverlaySlider, since the index is passed
    // on and kept as the pressed slider.
    const juce::Rectangle<float>* sliders[] = { &pic.opacityRect, &pic.posXRect, &pic.posYRect, &pic.scaleXRect,
                                                &pic.scaleYRect };
    for (int i = 0; i < 5; ++i)
    {
        const auto& r = *sliders[i];
        if (! rectHolds (r, x, y))
            continue;
        chromePress.imageSlider = i;
        applyImageOverlaySlider (pic, i, (x - r.getX()) / std::max (1.0f, r.getWidth()), timelineBeats);
        repaint();
        return true;
    }
    if (rectHolds (pic.lockRect, x, y))
    {
        pic.aspectLocked = ! pic.aspectLocked;
        // Locking makes the scales equal at once, with the width winning: 2 by 3 becomes 2 by 2.
        if (pic.aspectLocked)
            pic.scaleY = pic.scaleX;
        repaint();
        return true;
    }
    if (rectHolds (pic.clearRect, x, y))
    {
        overlayVisible = false;
        pic.image = {};
        // The frames go together with the image, and the index returns to 0 so that it does not
        // point into an empty list.
        fileDrop.overlayFrames.clear();
        fileDrop.overlayFrameIndex = 0;
        pic.panelRect = pic.opacityRect = pic.posXRect = pic.posYRect = {};
        pic.scaleXRect = pic.scaleYRect = pic.lockRect = pic.clearRect = {};
        repaint();
    }
    // The panel takes presses between its controls too.
    return true;
}

} // namespace tq
