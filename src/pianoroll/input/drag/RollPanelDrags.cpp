// Drags of the panels, modals and sliders the roll draws itself, the spectrogram layer's time
// shift and the MIDI drag-out of the export modal. Slider values are stored at every step and
// saved once at the release.

#include "pianoroll/input/drag/RollSecondaryDragBodies.h"

#include "app/AppSettings.h"
#include "app/Theme.h"

#include <algorithm>
#include <cmath>

namespace tq
{

float sliderFraction (const juce::Rectangle<float>& track, float x)
{
    return juce::jlimit (0.0f, 1.0f, (x - track.getX()) / std::max (1.0f, track.getWidth()));
}

// Sliders without a case of their own, such as hue or the playhead image size, fall through to the
// default and keep the plain fraction.
float designSliderValue (RollDesignSlider slider, float u)
{
    u = juce::jlimit (0.0f, 1.0f, u);
    switch (slider)
    {
        case RollDesignSlider::gridOpacity: return u;
        case RollDesignSlider::shadingDepth:
        {
            const float v = 2.0f * u;
            // The middle value 1 holds the slider over a small range: u = 0.51 gives 1.02 and
            // becomes 1, while u = 0.53 gives 1.06 and is kept.
            return std::abs (v - 1.0f) <= 0.04f ? 1.0f : v;
        }
        case RollDesignSlider::gridTone:
        {
            const float v = 2.0f * u - 1.0f;
            // The neutral tone 0 catches values up to 0.05 away, so u = 0.52 gives 0.04 and lands
            // on 0.
            return std::abs (v) <= 0.05f ? 0.0f : juce::jlimit (-1.0f, 1.0f, v);
        }
        // The square gives finer control at the thin end: the range is 0.02 to 2, but the middle
        // of the track gives only 0.515. The result never reaches 0.
        case RollDesignSlider::noteThickness: return 0.02f + 1.98f * u * u;
        case RollDesignSlider::pointSize: return 24.0f * u;
        case RollDesignSlider::playheadOpacity: return u;
        case RollDesignSlider::playheadSize: return 1.0f + 4.0f * u;
        default: break;
    }
    return u;
}

namespace secondary
{

using R = RollDragResult;

R themeModalMove (PianoRollEditor& roll, const RollPointer& p)
{
    auto& ps = roll.panelSliders;
    if (! ps.designMoving)
        return R::pass;
    // Worked out from the whole travel since the press, not added up step by step, so a skipped
    // step can't leave the modal behind.
    ps.designPosition = ps.designGrab + (p.position - p.pressPosition);
    roll.closeInlineTextEditor (false);
    return R::done;
}

R spectrogramShift (PianoRollEditor& roll, const RollPointer& p)
{
    auto& move = roll.press.scanMove;
    if (! move.active)
        return R::pass;
    double offset = roll.xToBeat (p.position.x) - move.originBeat;
    // Snaps the layer's resulting position, not the distance dragged. With an origin offset of
    // 0.3, a drag of 0.6 and a one-beat grid, 0.9 snaps to 1.0 and the drag becomes 0.7.
    if (roll.scanAnchorSnap)
        offset = roll.snapBeat (offset + move.originOffset, p.modifiers.isAltDown()) - move.originOffset;
    move.moved = offset;
    roll.autoScrollWhileDragging (p.position.x, p.position.y, true);
    return R::done;
}

R shortcutScrollbar (PianoRollEditor& roll, const RollPointer& p)
{
    auto& bar = roll.shortcutScrollbar;
    if (! bar.dragging)
        return R::pass;
    // The thumb's top can travel only the track height less its own: a 300 px track with a 60 px
    // thumb leaves 240 px for the full maxScroll. The minimum of 1 avoids dividing by zero when
    // the thumb fills the track.
    const float travel = std::max (1.0f, bar.track.getHeight() - bar.thumb.getHeight());
    bar.offset = juce::jlimit (0.0f, bar.maxScroll,
                               (p.position.y - roll.chromePress.shortcutScrollGrab - bar.track.getY()) / travel * bar.maxScroll);
    return R::done;
}

R recordingModal (PianoRollEditor& roll, const RollPointer& p)
{
    auto& ps = roll.panelSliders;
    if (ps.recordSimplifySlider >= 0)
    {
        if (ps.recordSimplifyRect.isEmpty())
            return R::stop;
        const float u = sliderFraction (ps.recordSimplifyRect, p.position.x);
        auto& settings = AppSettings::getInstance();
        if (ps.recordSimplifySlider == 0)
            settings.setRecordSimplifyStrength (u, false);
        else
            settings.setRecordSimplifyStrengthExpr (u, false);
        return R::done;
    }
    if (ps.recordModalMoving)
    {
        // The grab is the pointer's offset from the modal's position here, so it is subtracted.
        ps.recordModalPosition = p.position - ps.recordModalGrab;
        return R::done;
    }
    return R::pass;
}

// While the export modal is open the answer is stop at every step, whatever exportModalDrag does
// with the position.
R midiDragOut (PianoRollEditor& roll, const RollPointer& p)
{
    if (! roll.exportModalOpen)
        return R::pass;
    roll.exportModalDrag (p.position);
    return R::stop;
}

R settingsModalSliders (PianoRollEditor& roll, const RollPointer& p)
{
    if (const auto r = firstPanelSeam (roll, { RollPanelDrag::preferencesScroll, RollPanelDrag::inputSpeeds }, p);
        r != R::pass)
        return r;
    auto& ps = roll.panelSliders;
    // A negative index means that slider isn't held.
    if (ps.mpeDefaultsSlider < 0 && ps.cameraSlider < 0)
        return R::pass;
    // This test also guards the division by the bare width below, which has no minimum of its own.
    if (ps.sliderRect.isEmpty())
        return R::stop;
    if (ps.mpeDefaultsSlider >= 0)
    {
        // divided by the width itself
        const float u = juce::jlimit (0.0f, 1.0f, (p.position.x - ps.sliderRect.getX()) / ps.sliderRect.getWidth());
        // Indexes above 2 write the pan value, as the limit keeps the lookup inside the three
        // entries.
        double* values[] = { &roll.manualPressure, &roll.manualSlide, &roll.manualPan };
        *values[std::min (ps.mpeDefaultsSlider, 2)] = u;
        return R::done;
    }
    const float u = sliderFraction (ps.sliderRect, p.position.x);
    auto& settings = AppSettings::getInstance();
    if (ps.cameraSlider == 0)
        settings.setCameraFollowSmoothing (u, false);
    else
        settings.cameraShake = u;
    // Reached by the camera sliders only; the MPE defaults live on the roll and have returned
    // already.
    ps.settingsSliderChanged = true;
    return R::done;
}

R brushPanel (PianoRollEditor& roll, const RollPointer& p)
{
    auto& ps = roll.panelSliders;
    if (ps.brushPanelMoving)
    {
        // Adds only the movement since the last step, so brushPanelLast must be updated right
        // after or the same movement would count twice.
        ps.brushPanelPosition += p.position - ps.brushPanelLast;
        ps.brushPanelLast = p.position;
        roll.setMouseCursor (juce::MouseCursor::DraggingHandCursor);
        return R::done;
    }
    if (ps.brushSimplifyDrag)
    {
        if (ps.brushSimplifyRect.isEmpty())
            return R::stop;
        // Maps the track to 0.05..1, so the left end still gives 0.05 and the middle 0.525.
        AppSettings::getInstance().setBrushSimplify (sliderFraction (ps.brushSimplifyRect, p.position.x) * 0.95f + 0.05f, false);
        return R::done;
    }
    return R::pass;
}

// The order sets the priority: the colour picker, then the design sliders, the image overlay's
// sliders, and last the two remaining panels.
R panelsAndSliders (PianoRollEditor& roll, const RollPointer& p)
{
    if (const auto r = panelSeam (roll, RollPanelDrag::colourPicker, p); r != R::pass)
        return r;
    auto& ps = roll.panelSliders;
    if (ps.designSlider >= 0)
    {
        if (ps.designSliderRect.isEmpty())
            return R::stop;
        const auto slider = static_cast<RollDesignSlider> (ps.designSlider);
        const float v = designSliderValue (slider, sliderFraction (ps.designSliderRect, p.position.x));
        switch (slider)
        {
            case RollDesignSlider::gridOpacity:
                roll.uiGridOp = v;
                ps.gridOpacityChanged = true;
                break;
            case RollDesignSlider::shadingDepth:
                AppSettings::getInstance().setNoteShadingDepth (v, false);
                ps.settingsSliderChanged = true;
                break;
            case RollDesignSlider::gridTone: getTheme().setGridTone (v); break;
            case RollDesignSlider::noteThickness: roll.noteWidthFactor = v; break;
            case RollDesignSlider::pointSize: roll.pitchPointSize = v; break;
            case RollDesignSlider::playheadOpacity: roll.playheadOpacity = v; break;
            case RollDesignSlider::playheadSize: roll.playheadThickness = v; break;
            case RollDesignSlider::hue:
            case RollDesignSlider::saturation:
            case RollDesignSlider::brightness:
                // The component number is the distance from hue, which needs hue, saturation and
                // brightness to stay next to each other in the enum.
                roll.setDesignColourComponent (ps.designSlider - static_cast<int> (RollDesignSlider::hue), v, false);
                break;
            // The two playhead image sliders work from the pointer itself and ignore v.
            case RollDesignSlider::playheadImageSize: roll.setPlayheadImageSize (p.position.x, false); break;
            case RollDesignSlider::playheadImageAnchor: roll.setPlayheadImageAnchor (p.position, false); break;
        }
        roll.repaint();
        return R::done;
    }
    const int image = roll.chromePress.imageSlider;
    if (image >= 0 && roll.overlayVisible)
    {
        auto& pic = roll.overlayPicture;
        const juce::Rectangle<float>* tracks[] = { &pic.opacityRect, &pic.posXRect, &pic.posYRect, &pic.scaleXRect,
                                                   &pic.scaleYRect };
        const auto& track = *tracks[std::min (image, 4)];
        if (track.isEmpty())
            return R::stop;
        // The fraction isn't limited here, unlike in sliderFraction: a pointer beyond the track's
        // ends passes on less than 0 or more than 1.
        applyImageOverlaySlider (pic, image, (p.position.x - track.getX()) / std::max (1.0f, track.getWidth()),
                                 roll.timelineBeats);
        return R::done;
    }
    return firstPanelSeam (roll, { RollPanelDrag::scanPanelControls, RollPanelDrag::gradientStops }, p);
}

} // namespace secondary
} // namespace tq
