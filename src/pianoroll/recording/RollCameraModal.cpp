// The Camera Settings modal: Right-Click Follow, the follow smoothness and the session-only
// camera shake. Slider presses set the value unsaved; the release saves.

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

juce::String percentText (float v) { return juce::String (static_cast<int> (v * 100.0f)) + "%"; }

// The rows from the running y of the kit; returns their height.
float cameraModalBody (RollModalKit& k, RollCameraModalLayout& L)
{
    auto& settings = AppSettings::getInstance();
    const float start = k.y, s = k.s;
    modalSectionCaptionRow (k, "FOLLOW", true);
    L.rightClickFollowRow = modalCheckboxRow (k, "Right-Click Follow", "Adds Follow Note to the right-click menu.",
                                              settings.cameraRightClickFollow);
    k.y += 9.0f * s;
    const float smooth = settings.cameraFollowSmoothing;
    auto rects = modalCameraSliderRow (k, "Follow Smoothness", smooth, percentText (smooth), "Instant", "Smooth");
    L.smoothnessHit = rects.hit;
    L.smoothnessTrack = rects.track;
    modalSectionCaptionRow (k, "CAMERA SHAKE", false);
    const float shake = settings.cameraShake;
    rects = modalCameraSliderRow (k, "Amount", shake, shake <= 0.0f ? juce::String ("Off") : percentText (shake), "Off", "Heavy");
    L.shakeHit = rects.hit;
    L.shakeTrack = rects.track;
    k.y += 4.0f * s;
    const auto noteFont = makeJuraMediumFont (10.0f);
    const float e = std::max (4.0f * s + noteFont.getHeight(), 14.0f * s);
    if (! k.measureOnly)
    {
        k.g.setFont (noteFont);
        k.g.setColour (juce::Colour (0xFF64748B));
        k.g.drawFittedText ("Session only: starts at Off every time Tonquill opens. The Follow settings are saved.",
                            juce::Rectangle<float> (k.x, k.y, k.w, 2.0f * e).toNearestInt(), juce::Justification::topLeft, 2);
    }
    k.y += 2.0f * e;
    return k.y - start;
}

} // namespace

void PianoRollEditor::drawCameraModal (juce::Graphics& g)
{
    auto& L = recordingPanels.camera;
    L = {};
    const float s = uiScale();
    const float Wc = static_cast<float> (getWidth()), Hc = static_cast<float> (getHeight());
    const auto titleFont = makeJuraSemiBoldFont (18.0f);
    const float T = std::max (4.0f * s + titleFont.getHeight(), 24.0f * s);
    const float W = std::min (std::max (Wc - 32.0f * s, 240.0f), 380.0f * s);
    const float x = std::floor ((Wc - W) / 2.0f);
    const float m = 18.0f * s + T + 10.0f * s;

    RollModalKit k { g, s, settingsModals.mouse, getTheme().getAccentColour() };
    k.x = x + 22.0f * s;
    k.w = std::max (W - 44.0f * s, 40.0f);
    k.measureOnly = true;
    RollCameraModalLayout measured;
    const float bodyH = cameraModalBody (k, measured);
    const float H = bodyH + m + 16.0f * s;
    const float y = std::floor ((Hc - H) / 2.0f);
    L.panel = { x, y, W, H };

    drawModalBackdropAndPanel (g, getLocalBounds().toFloat(), L.panel, s, 5.0f * s, ModalFrame::scaled);
    k.measureOnly = false;
    L.closeButton = drawModalCloseGlyph (k, x + W - 22.0f * s, y + 18.0f * s, T);
    const float c = L.closeButton.getWidth();
    g.setFont (titleFont);
    g.setColour (juce::Colours::white);
    g.drawText ("Camera Settings",
                juce::Rectangle<float> (x + 22.0f * s, y + 18.0f * s, std::max (k.w - c - 8.0f * s, 20.0f), T).toNearestInt(),
                juce::Justification::centredLeft, true);
    k.y = y + m;
    cameraModalBody (k, L);
    hover.regions.cameraControls = { L.closeButton, L.rightClickFollowRow, L.smoothnessHit, L.shakeHit };
}

bool PianoRollEditor::pressCameraModal (const RollPointer& p)
{
    if (! cameraModalOpen)
        return false;
    const auto& L = recordingPanels.camera;
    const auto at = p.position;
    auto& settings = AppSettings::getInstance();
    auto& ps = panelSliders;
    const auto hit = [at] (const juce::Rectangle<float>& r) { return ! r.isEmpty() && r.contains (at); };
    if (hit (L.closeButton))
        cameraModalOpen = false;
    else if (hit (L.rightClickFollowRow))
        settings.set (&AppSettings::cameraRightClickFollow, ! settings.cameraRightClickFollow);
    else if (hit (L.smoothnessHit))
    {
        ps.cameraSlider = 0;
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
        cameraModalOpen = false;
    repaint();
    return true;
}

} // namespace tq
