// The Camera Settings modal: Right-Click Follow, the follow smoothness and the session-only
// camera shake. Slider presses set the value unsaved; the release saves.

#include "pianoroll/recording/RollRecordingPanels.h"

#include "pianoroll/core/PianoRollEditor.h"

#include "app/AppSettings.h"
#include "app/Theme.h"
#include "app/UiStyle.h"
#include "pianoroll/modals/kit/RollModalKit.h"

#include <cmath>

namespace tq
{

namespace
{

// The rows from the running y of the kit; returns their height.
float cameraModalBody (RollModalKit& k, RollCameraModalLayout& L, juce::StringArray& texts)
{
    // Runs twice for each paint, once to measure and once to draw, so any new row must move k.y by
    // the same amount in both passes. The texts array must come in empty, because the two slider
    // captions are read back as texts[0] and texts[1].
    auto& settings = AppSettings::getInstance();
    const float start = k.y, s = k.s;
    modalSectionCaptionRow (k, "FOLLOW", true);
    L.rightClickFollowRow = modalCheckboxRow (k, "Right-Click Follow", "Adds Follow Note to the right-click menu.",
                                              settings.cameraRightClickFollow);
    k.y += 9.0f * s;
    const float smooth = settings.cameraFollowSmoothing;
    texts.add (cameraValueText (smooth, false));
    auto rects = modalCameraSliderRow (k, "Follow Smoothness", smooth, texts[0], "Instant", "Smooth");
    L.smoothnessHit = rects.hit;
    L.smoothnessTrack = rects.track;
    modalSectionCaptionRow (k, "CAMERA SHAKE", false);
    const float shake = settings.cameraShake;
    texts.add (cameraValueText (shake, true));
    rects = modalCameraSliderRow (k, "Amount", shake, texts[1], "Off", "Heavy");
    L.shakeHit = rects.hit;
    L.shakeTrack = rects.track;
    k.y += 4.0f * s;
    const auto noteFont = makeJuraMediumFont (10.0f);
    // Height of one line of the note: the font height plus a small gap, but at least 14 scaled
    // pixels. Two such lines are reserved.
    const float e = std::max (4.0f * s + noteFont.getHeight(), 14.0f * s);
    if (! k.measureOnly)
    {
        k.g.setFont (noteFont);
        k.g.setColour (juce::Colour (0xFF64748B));
        k.g.drawFittedText ("Session only: starts at Off every time Tonquill opens. The Follow settings are saved.",
                            juce::Rectangle<float> (k.x, k.y, k.w, 2.0f * e).toNearestInt(), juce::Justification::topLeft, 2,
                            1.0f);  // wrapped onto its second line, never squeezed
    }
    // Outside the measureOnly check on purpose: the measured height has to include the note
    // although nothing is drawn.
    k.y += 2.0f * e;
    return k.y - start;
}

} // namespace

// The percentage is cut, not rounded, so 0.559 shows as 55%. With offAtZero, only zero or less
// reads "Off"; 0.004 still shows as 0%.
juce::String cameraValueText (float v, bool offAtZero)
{
    if (offAtZero && v <= 0.0f)
        return "Off";
    return juce::String (static_cast<int> (v * 100.0f)) + "%";
}

// The panel is centred vertically, so its height must be known before anything is drawn. A first
// pass over the body measures it, then the frame and title are drawn and a second pass fills in
// the real layout.
void RollRecordingPanels::drawCameraModal (juce::Graphics& g)
{
    auto& L = camera;
    L = {};
    const float s = roll.uiScale();
    const float Wc = static_cast<float> (roll.getWidth()), Hc = static_cast<float> (roll.getHeight());
    const auto titleFont = makeJuraSemiBoldFont (18.0f);
    const float T = std::max (4.0f * s + titleFont.getHeight(), 24.0f * s);
    // At scale 1 a roll 400 px wide gives a panel of 368, and one 1000 px wide gives the full 380.
    const float W = std::min (std::max (Wc - 32.0f * s, 240.0f), 380.0f * s);
    const float x = std::floor ((Wc - W) / 2.0f);
    const float m = 18.0f * s + T + 10.0f * s;

    RollModalKit k { g, s, roll.settingsModals.mouse, getTheme().getAccentColour() };
    k.x = x + 22.0f * s;
    k.w = std::max (W - 44.0f * s, 40.0f);
    k.measureOnly = true;
    // The measuring pass gets its own layout and texts, so its rectangles, placed from an unset y,
    // do not end up in the ones used for presses.
    RollCameraModalLayout measured;
    juce::StringArray measuredTexts;
    const float bodyH = cameraModalBody (k, measured, measuredTexts);
    const float H = bodyH + m + 16.0f * s;
    const float y = std::floor ((Hc - H) / 2.0f);
    L.panel = { x, y, W, H };

    drawModalBackdropAndPanel (g, roll.getLocalBounds().toFloat(), L.panel, s, 5.0f * s, ModalFrame::scaled);
    k.measureOnly = false;
    L.closeButton = drawModalCloseGlyph (k, x + W - 22.0f * s, y + 18.0f * s, T);
    const float c = L.closeButton.getWidth();
    g.setFont (titleFont);
    g.setColour (juce::Colours::white);
    g.drawText ("Camera Settings",
                juce::Rectangle<float> (x + 22.0f * s, y + 18.0f * s, std::max (k.w - c - 8.0f * s, 20.0f), T).toNearestInt(),
                juce::Justification::centredLeft, true);
    // The body starts below the title block, at the same offset m that went into the panel height.
    k.y = y + m;
    cameraTexts.clear();
    cameraModalBody (k, L, cameraTexts);
    roll.hover.regions.cameraControls = { L.closeButton, L.rightClickFollowRow, L.smoothnessHit, L.shakeHit };
}

// While the modal is open it takes every press, also those that hit nothing, so none reaches the
// roll behind it. Presses rely on the rectangles left by the last paint.
bool RollRecordingPanels::pressCameraModal (const RollPointer& p)
{
    if (! roll.cameraModalOpen)
        return false;
    const auto& L = camera;
    const auto at = p.position;
    auto& settings = AppSettings::getInstance();
    auto& ps = roll.panelSliders;
    const auto hit = [at] (const juce::Rectangle<float>& r) { return hoverHits (r, at); };
    if (hit (L.closeButton))
        roll.cameraModalOpen = false;
    else if (hit (L.rightClickFollowRow))
        settings.set (&AppSettings::cameraRightClickFollow, ! settings.cameraRightClickFollow);
    else if (hit (L.smoothnessHit))
    {
        ps.cameraSlider = 0;
        // The drag needs the track and not the taller hit area, because the value is a fraction of
        // the track's width.
        ps.sliderRect = L.smoothnessTrack;
        settings.setCameraFollowSmoothing (sliderFraction (L.smoothnessTrack, at.x), false);
        ps.settingsSliderChanged = true;
    }
    else if (hit (L.shakeHit))
    {
        ps.cameraSlider = 1;
        ps.sliderRect = L.shakeTrack;
        settings.setCameraShakeAmount (sliderFraction (L.shakeTrack, at.x), false);
        ps.settingsSliderChanged = true;
    }
    else if (! L.panel.contains (at))
        roll.cameraModalOpen = false;
    roll.repaint();
    return true;
}

} // namespace tq
