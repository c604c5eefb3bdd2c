// The small layers the roll's paint draws itself between the phases: shadows, the picture
// under the notes, scan boxes, guides, keyboard markers, the corner buttons, banners,
// notices, the drop overlay and the "REC ARMED" pill.

#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/modals/settings/RollHelpStripPlacement.h"
#include "pianoroll/paint/RollBannerBand.h"
#include "pianoroll/paint/RollScanBoxes.h"
#include "pianoroll/recording/RollRecordingPanels.h"

#include "app/AppSettings.h"
#include "app/Theme.h"
#include "app/UiStyle.h"
#include "processor/recording/ScanLayers.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <cmath>

namespace tq
{

namespace
{

// Turns the roll's current state into layers painted around and over the notes; many of the paint
// methods decide for themselves whether there is anything to show. Some also leave the rectangles
// they drew in the canvas and hover state, and several of those are emptied when their item is
// hidden or by a clear method at the end. Fades, pulses and the hold ring keep no timer here:
// their look is worked out from the roll's clock at the moment of painting. Two free functions
// place the scan boxes and the centre banner from their arguments alone.
const juce::Colour kCyan (0xFF00E5FF);
const juce::Colour kAmber (0xFFFBBF24);

// The outline is centred on the rectangle's edge, so half of its width falls outside `r`.
void fillOutlined (juce::Graphics& g, juce::Rectangle<float> r, float corner, juce::Colour fill, juce::Colour outline,
                   float width)
{
    g.setColour (fill);
    g.fillRoundedRectangle (r, corner);
    g.setColour (outline);
    g.drawRoundedRectangle (r, corner, width);
}

// A ring width of 0 leaves the ring out, and the ring colour is then ignored.
void drawDot (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour fill, juce::Colour ring, float ringWidth)
{
    g.setColour (fill);
    g.fillEllipse (r);
    if (ringWidth > 0.0f)
    {
        g.setColour (ring);
        g.drawEllipse (r, ringWidth);
    }
}

} // namespace

// Keeps a box of w x h clear of the open panel where it can: the middle of the area first, then
// the middle of the space left of the panel, then of the space above it. With an area of 1000 x
// 600 at the origin, a panel at x 400, y 100 and a box of 280 x 44, the centred box would touch
// the panel; 392 px are free on the left, so the centre becomes (196, 300).
juce::Point<float> scanBoxCentre (juce::Rectangle<float> area, juce::Rectangle<float> panel, float w, float h)
{
    constexpr float kGap = 8.0f;
    const auto centre = area.getCentre();
    if (panel.isEmpty() || ! juce::Rectangle<float> (w, h).withCentre (centre).intersects (panel.expanded (kGap)))
        return centre;
    const float left = panel.getX() - kGap - area.getX();
    if (left >= w)
        return { area.getX() + left / 2.0f, centre.y };
    // Reached when the left side is too narrow. A panel whose top is 200 px below the area's top
    // leaves 192 px here, which puts the centre 96 px down.
    const float above = panel.getY() - kGap - area.getY();
    if (above >= h)
        return { centre.x, area.getY() + above / 2.0f };
    // Neither side has room, so the box stays in the middle and overlaps the panel or its gap.
    return centre;
}

float PianoRollEditor::uiScale() const { return AppSettings::getInstance().getUiScale(); }

bool PianoRollEditor::isRecordArmed() const { return processor != nullptr && processor->recordingArmed.load(); }

// ---- rows 3, 5, 13, 15, 18 --------------------------------------------------------------------

void PianoRollEditor::setLinkedGhostIndex (juce::Graphics&)
{
    // Set to 0 first, so that value stands when there is no processor or no callback to ask.
    linkedGhostIndex = 0;
    if (processor != nullptr && linkedPeerNumber)
        linkedGhostIndex = linkedPeerNumber();
}

// The picture is scaled by how far the zoom has moved from its reference zoom, so it grows and
// shrinks with the grid. With 1320 px beside the keyboard, 64 beats and a reference zoom of 2, the
// reference is 1320 / 32 = 41.25 px per beat; at 82.5 px per beat now, the picture is drawn twice
// as wide. The height follows the row height in the same way, over 128 rows.
void PianoRollEditor::drawOverlayPicture (juce::Graphics& g)
{
    const auto& pic = overlayPicture;
    const auto area = getRollContentArea();
    const float refPixelsPerBeat = static_cast<float> (getWidth() - keyboardWidth)
                                   / (static_cast<float> (timelineBeats) / pic.refZoomX);
    const float refRowHeight = static_cast<float> (getHeight() - headerHeight) / (128.0f / pic.refZoomY);
    // Both values are divisors below. Written as a negated comparison, the test also turns away
    // NaN, which `<= 0` would let through.
    if (! (refPixelsPerBeat > 0.0f) || ! (refRowHeight > 0.0f))
        return;

    juce::Graphics::ScopedSaveState save (g);
    // The clip starts at the content area's top but runs down to the roll's bottom edge, and it
    // ends with the saved state.
    g.reduceClipRegion (juce::Rectangle<float> (area.getX(), area.getY(), area.getWidth(), getHeightF() - area.getY())
                            .getSmallestIntegerContainer());
    const float w = static_cast<float> (pic.image.getWidth()) * pic.scaleX * (getPixelsPerBeat() / refPixelsPerBeat);
    const float h = static_cast<float> (pic.image.getHeight()) * pic.scaleY * (getRowHeight() / refRowHeight);
    g.setOpacity (juce::jlimit (0.0f, 1.0f, pic.opacity));
    // The note is cut to a whole number, so the picture's top edge sits on the top of a row.
    g.drawImage (pic.image, { beatToX (pic.beat), noteNumberToY (static_cast<int> (pic.note)), w, h });
    g.setOpacity (1.0f);
}

// A strip 7 px wide that fades from about 22 % black at the keyboard's edge to nothing. Its width
// does not follow the UI scale, unlike the depth of the header's shadow.
void PianoRollEditor::drawKeyboardEdgeShadow (juce::Graphics& g)
{
    const auto area = getRollContentArea();
    const auto k = static_cast<float> (keyboardWidth);
    g.setGradientFill ({ juce::Colour (0x38000000), k, 0.0f, juce::Colours::transparentBlack, k + 7.0f, 0.0f, false });
    g.fillRect (juce::Rectangle<float> (k, area.getY(), 7.0f, area.getHeight()));
}

void PianoRollEditor::storePhysicalPixelScale (juce::Graphics& g)
{
    // The scale belongs to the context being painted into, so it is read here and kept for code
    // that has no Graphics at hand.
    physicalPixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();
}

void PianoRollEditor::drawHeaderShadow (juce::Graphics& g)
{
    const auto top = static_cast<float> (headerHeight);
    const float depth = 7.0f * uiScale();
    g.setGradientFill ({ juce::Colours::black.withAlpha (0.2f), 0.0f, top, juce::Colours::black.withAlpha (0.0f), 0.0f,
                         top + depth, false });
    g.fillRect (juce::Rectangle<float> (static_cast<float> (keyboardWidth), top,
                                        static_cast<float> (getWidth() - keyboardWidth), depth));
}

// ---- row 41: scan boxes ---------------------------------------------------------------------

void PianoRollEditor::drawScanBoxes (juce::Graphics& g)
{
    // Asked before the returns below, so an old notice is dropped even when there is no analyzer
    // or a load is running.
    const bool failureShows = scanFailureNoticeShows();  // also forgets a notice once a new load starts
    if (activeAnalyzer == nullptr)
        return;
    // Read once, so the size reserved for the box and the branch taken below agree within one
    // paint.
    const bool loading = activeAnalyzer->isLoading();
    // The loading box is drawn 240 px wide but 280 are reserved: the cancel button reaches 140 px
    // to the right of the centre, and the reserved width is symmetrical.
    const auto c = scanBoxCentre (getRollContentArea(), scanPanelRect, loading ? 280.0f : kScanFailureBoxWidth,
                                  loading ? 44.0f : kScanFailureBoxHeight);
    if (loading)
    {
        const float progress = juce::jlimit (0.0f, 1.0f, activeAnalyzer->getLoadProgress());
        fillOutlined (g, { c.x - 120.0f, c.y - 22.0f, 240.0f, 44.0f }, 8.0f, juce::Colour (0xEE0A1520),
                      juce::Colour (0x44FFFFFF), 1.0f);
        g.setColour (juce::Colour (0xFF7DD3FC));
        g.setFont (makeSairaSemiBoldFont (10.0f));
        g.drawText ("Analyzing... " + juce::String (static_cast<int> (progress * 100.0f)) + "%",
                    juce::Rectangle<float> (c.x - 120.0f, c.y - 22.0f, 240.0f, 16.0f), juce::Justification::centred, true);
        const juce::Rectangle<float> track (c.x - 110.0f, c.y - 12.0f, 220.0f, 24.0f);
        g.setColour (juce::Colour (0x33FFFFFF));
        g.fillRoundedRectangle (track, 4.0f);
        // Fills of 2 px or less, up to about 0.9 % of progress, are left out, as they are too
        // narrow for the 4 px corners.
        if (progress * 220.0f > 2.0f)
        {
            g.setColour (juce::Colour (0xFF22D3EE));
            g.fillRoundedRectangle (track.withWidth (progress * 220.0f), 4.0f);
            const double t = clock->millisecondCounter();
            // A highlight over the left half of the fill and the upper half of the track. Its
            // opacity swings between 0 and 0.3 about every 1.6 seconds, so the bar shows life even
            // while the progress stands still. At 50 % the fill is 110 px wide and the highlight
            // 55.
            g.setColour (juce::Colours::white.withAlpha (static_cast<float> (0.3 * (0.5 * std::sin (t * 0.004) + 0.5))));
            g.fillRoundedRectangle (track.withWidth (progress * 110.0f).withHeight (12.0f), 4.0f);
        }
        // Starts 4 px to the right of the box. It is stored as well as drawn, so its place follows
        // the box when that moves aside for the panel.
        canvas.scanCancelRect = { c.x + 124.0f, c.y - 8.0f, 16.0f, 16.0f };
        g.setColour (juce::Colour (0x66FFFFFF));
        g.fillRoundedRectangle (canvas.scanCancelRect, 3.0f);
        g.setColour (juce::Colours::white);
        g.drawText ("X", canvas.scanCancelRect, juce::Justification::centred, false);
        return;
    }
    if (! failureShows)
        return;
    fillOutlined (g, { c.x - 150.0f, c.y - 20.0f, 300.0f, 40.0f }, 8.0f, juce::Colour (0xEE1A0A0A),
                  juce::Colour (0xAAEF4444), 1.0f);
    g.setColour (juce::Colour (0xFFFCA5A5));
    g.setFont (makeSairaSemiBoldFont (9.0f));
    // Two messages cover the failures: outOfMemory has its own, and any other value is shown as a
    // file that could not be decoded.
    const bool noMemory = activeAnalyzer->getFailure() == ScanLayerAnalyzer::Failure::outOfMemory;
    g.drawText (noMemory ? juce::CharPointer_UTF8 ("Scan failed \xe2\x80\x94 not enough memory")
                         : juce::CharPointer_UTF8 ("Scan failed \xe2\x80\x94 could not decode the file"),
                juce::Rectangle<float> (c.x - 150.0f, c.y - 20.0f, 300.0f, 22.0f), juce::Justification::centred, true);
    g.setColour (juce::Colour (0xAAEF4444));
    g.setFont (makeSairaRegularFont (7.5f));
    g.drawText (noMemory ? "Try a larger FFT size or shorter audio file" : "Try another audio file",
                juce::Rectangle<float> (c.x - 150.0f, c.y - 2.0f, 300.0f, 22.0f), juce::Justification::centred, true);
}

// ---- rows 43, 45 --------------------------------------------------------------------------------

void PianoRollEditor::drawCrosshairGuides (juce::Graphics& g)
{
    const auto area = getRollContentArea();
    const float x = canvas.crosshairX, y = canvas.crosshairY;
    // The column and the row are tested separately, so a pointer over the header still gets its
    // vertical line and one over the keyboard its horizontal line.
    const bool columnOk = static_cast<float> (keyboardWidth) <= x && x <= static_cast<float> (getWidth());
    const bool rowOk = static_cast<float> (headerHeight) <= y && y <= getHeightF();
    if (tool == kToolCut)
    {
        // Half a pixel is added so that a thin line runs through the middle of a pixel and not
        // along the border of two, where it would blur. An x of 100.7 becomes 100.5.
        const float vx = std::floor (x) + 0.5f, hy = std::floor (y) + 0.5f;
        if (columnOk)
            drawDashedGuide (g, { vx, area.getY(), vx, getHeightF() }, 1.0f, 0.6f);
        if (rowOk)
            drawDashedGuide (g, { area.getX(), hy, area.getRight(), hy }, 0.55f, 0.5f);
        return;
    }
    g.setColour (kCyan.withAlpha (0.7f));
    // A filled rectangle 1 px wide on a whole pixel stays sharp without the half pixel that the
    // dashed line needs.
    if (columnOk)
        g.fillRect (juce::Rectangle<float> (static_cast<float> (static_cast<int> (x)), area.getY(), 1.0f,
                                            getHeightF() - area.getY()));
    if (rowOk)
        g.fillRect (juce::Rectangle<float> (area.getX(), static_cast<float> (static_cast<int> (y)), area.getWidth(), 1.0f));
}

void PianoRollEditor::drawLiveInputMarkers (juce::Graphics& g)
{
    const auto k = static_cast<float> (keyboardWidth);
    // Both bounds are exclusive: a marker centred exactly on the header's edge or the roll's
    // bottom is not drawn.
    const auto onScreen = [this] (float y) { return static_cast<float> (headerHeight) < y && y < getHeightF(); };

    // A value of 0 or less means there is nothing to mark. The first value is shown only together
    // with the second.
    const float r = liveInputPitch[0], p = liveInputPitch[1];
    if (p > 0.0f && onScreen (rowCentreY (p)))
    {
        const float y = rowCentreY (p);
        // The grey dot appears only where the two pitches differ by more than 0.03: 60.05 against
        // 60.00 gives two dots, 60.02 just the green one. It is drawn first, so the green dot lies
        // on top where they overlap.
        if (r > 0.0f && std::abs (r - p) > 0.03f)
            drawDot (g, { k - 9.0f, rowCentreY (r) - 3.0f, 6.0f, 6.0f }, juce::Colour (0xAA94A3B8), {}, 0.0f);
        g.setColour (juce::Colour (0x5522C55E));
        g.fillRect (juce::Rectangle<float> (k, y - 0.75f, 26.0f, 1.5f));
        drawDot (g, { k - 10.0f, y - 4.0f, 8.0f, 8.0f }, juce::Colour (0xFF22C55E), juce::Colours::black.withAlpha (0.5f),
                 1.0f);
    }

    // Both callbacks are needed: the mask tells which channels to draw and the other gives their
    // pitch.
    if (processor == nullptr || ! liveInputChannelMask || ! liveInputChannelPitch)
        return;
    const auto mask = liveInputChannelMask();
    const auto accent = getTheme().getAccentColour();
    for (int ch = 0; ch < 16; ++ch)
    {
        // Bit 0 stands for channel index 0, so a mask of 5 draws channels 0 and 2.
        if ((mask & (1u << ch)) == 0)
            continue;
        const float y = rowCentreY (liveInputChannelPitch (ch));
        // Skips this channel only, since another one in the mask may still be on screen.
        if (! onScreen (y))
            continue;
        g.setColour (accent.withAlpha (0.3f));
        g.fillRect (juce::Rectangle<float> (k, y - 0.75f, 22.0f, 1.5f));
        drawDot (g, { k - 10.0f, y - 4.0f, 8.0f, 8.0f }, accent, juce::Colours::black.withAlpha (0.55f), 1.0f);
    }
}

// ---- row 51: corner buttons -----------------------------------------------------------------

void PianoRollEditor::layoutCornerButtons()
{
    // Stacks the buttons downwards from the top of the bottom bars: 24 px squares in steps of 28,
    // which leaves 4 px between them, all times the UI scale. They sit 8 px in from the content
    // area's right edge.
    const float s = uiScale();
    const float b = 24.0f * s;
    const float x = getRollContentArea().getRight() - 24.0f * s - 8.0f * s;
    const float y0 = getBottomBarsTop();
    canvas.statesButtonRect = { x, y0, b, b };
    if (isPluginBuild())
    {
        canvas.linkButtonRect = { x, y0 + 28.0f * s, b, b };
        canvas.helpButtonRect = { x, y0 + 56.0f * s, b, b };
    }
    else
    {
        // Without the link button, help moves up into its place. The emptied rectangle contains no
        // point, so nothing can hit a button that is not drawn.
        canvas.linkButtonRect = {};
        canvas.helpButtonRect = { x, y0 + 28.0f * s, b, b };
    }
}

void PianoRollEditor::drawCornerButtons (juce::Graphics& g)
{
    // Laid out before the return below, so the rectangles follow the current size and scale even
    // while the open help strip keeps the buttons from being drawn.
    layoutCornerButtons();
    if (helpStripOpen)
        return;
    // The states button is painted by whatever is set in this slot; an empty slot draws nothing.
    if (const auto& states = paintSlots[PaintSlot::statesHeaderBox])
        states (g);

    const float s = uiScale();
    const auto& theme = getTheme();
    auto c = theme.getAccentColour();
    if (theme.isLightSkin())
    {
        const float r = c.getFloatRed(), gr = c.getFloatGreen(), b = c.getFloatBlue();
        if (std::sqrt (0.691f * r * r + 0.241f * gr * gr + 0.068f * b * b) > 0.7f)
            c = juce::Colour (0xFF1B2432);
    }
    const auto box = [&] (juce::Rectangle<float> r, bool active)
    {
        fillOutlined (g, r, 6.0f * s, c.withAlpha (active ? 0.35f : 0.15f), c.withAlpha (0.6f), s);
    };
    const auto chipText = theme.getTextColour();

    if (isPluginBuild())
    {
        const auto r = canvas.linkButtonRect;
        box (r, linkPanelOpen);
        drawLinkIcon (g, juce::Rectangle<float> (14.0f * s, 14.0f * s).withCentre (r.getCentre()),
                      linkPanelOpen ? theme.getPlayColour() : chipText);

        // Without a processor or a callback the count is 0 and the badge is left out.
        const int others = processor != nullptr && countOtherInstances ? countOtherInstances() : 0;
        if (others > 0)
        {
            // The badge hangs over the button's upper right corner: at scale 1 it sticks out 6 px
            // to the right and 1 px above.
            const juce::Rectangle<float> badge (r.getRight() - 7.0f * s - s, r.getY() - s, 14.0f * s, 14.0f * s);
            g.setColour (c);
            g.fillEllipse (badge);
            g.setColour (juce::Colours::white);
            g.setFont (makeSairaSemiBoldFont (8.0f));
            g.drawText (juce::String (others), badge, juce::Justification::centred, false);
        }
    }

    box (canvas.helpButtonRect, false);
    g.setColour (chipText);
    g.setFont (makeJuraSemiBoldFont (16.0f));
    g.drawText ("?", canvas.helpButtonRect, juce::Justification::centred, false);
}

// ---- row 55: help strip fade ----------------------------------------------------------------

void PianoRollEditor::drawHelpStripWithFade (juce::Graphics& g)
{
    // The fade starts with the first paint after it was forgotten, not with the moment the strip
    // was opened, so a late first paint does not swallow part of it.
    if (! canvas.helpStripFadeKnown)
    {
        canvas.helpStripFadeKnown = true;
        canvas.helpStripFadeStart = clock->millisecondCounter();
    }
    // False means the strip is still partly transparent, so another paint is requested; the
    // requests end once it is drawn at full opacity.
    if (! drawHelpStripAgain (*this, g))
        repaint();
}

// Draws the strip at the present step of its fade and returns true when no further step is needed.
// That includes the case where nothing is drawn, because the strip is closed or its fade has not
// been started by drawHelpStripWithFade.
bool drawHelpStripAgain (PianoRollEditor& roll, juce::Graphics& g)
{
    const auto& strip = roll.paintSlots[PaintSlot::helpStrip];
    if (! roll.helpStripOpen || ! roll.canvas.helpStripFadeKnown)
        return true;
    // The fade takes 150 ms and slows towards its end: after 75 ms half the time has passed, but
    // the opacity is already 1 - 0.5 * 0.5 = 0.75.
    const double w = juce::jlimit (0.0, 1.0, (roll.clock->millisecondCounter() - roll.canvas.helpStripFadeStart) / 150.0);
    const float eased = static_cast<float> (1.0 - (1.0 - w) * (1.0 - w));
    // Reached after about 145 ms. From here the strip is painted directly, without the cost of a
    // layer.
    if (eased >= 0.999f)
    {
        if (strip)
            strip (g);
        return true;
    }
    // The layer fades the finished strip as a whole. Fading its parts one by one would let those
    // underneath show through the ones on top.
    g.beginTransparencyLayer (eased);
    if (strip)
        strip (g);
    g.endTransparencyLayer();
    return false;
}

// The next drawHelpStripWithFade starts again from transparent. Until then drawHelpStripAgain
// draws nothing.
void PianoRollEditor::forgetHelpStripFade() { canvas.helpStripFadeKnown = false; }

// ---- row 58: banners and notices ------------------------------------------------------------

void PianoRollEditor::drawBannersAndNotices (juce::Graphics& g)
{
    // The banner comes first, because it covers the whole content area and would hide the hold
    // marks and the notice if it were painted after them.
    if (hostDisabledFlag != nullptr && *hostDisabledFlag)
        drawDisabledBanner (g);
    if (canvas.holdActive && canvas.holdNoteId >= 0)
        drawHoldRing (g);
    if (canvas.segmentHoldActive && canvas.holdNoteId >= 0)
        drawHeldSegmentMarks (g);
    // Called without a condition, since it must also run when the notice is hidden, to empty its
    // rectangle.
    drawKeyboardMidiNotice (g);
}

void PianoRollEditor::drawDisabledBanner (juce::Graphics& g)
{
    const auto area = getRollContentArea();
    const float s = uiScale();
    g.setColour (juce::Colour (0xCC0A0A14));
    g.fillRect (area);

    const juce::String title ("TONQUILL DISABLED"), subtitle ("Re-enable the plugin in your DAW to resume");
    const auto titleFont = makeSairaSemiBoldFont (22.0f), subFont = makeSairaRegularFont (11.0f);
    const float textW = std::max (titleFont.getStringWidthFloat (title), subFont.getStringWidthFloat (subtitle));
    // Wide enough for the longer line plus 48 px, at least 280, but no wider than the area less
    // 16, with 120 as the floor in a tiny roll. At scale 1 a text of 300 px gives 348 in an area
    // of 1320 and 284 in one of 300.
    const float w = std::min (std::max (280.0f * s, textW + 48.0f * s), std::max (120.0f, area.getWidth() - 16.0f * s));
    const auto card = juce::Rectangle<float> (w, 80.0f * s).withCentre (area.getCentre());
    fillOutlined (g, card, 12.0f * s, juce::Colour (0xEE1A1A2E), juce::Colour (0x66FF4444), 1.5f * s);
    g.setColour (juce::Colour (0xFFFF6666));
    g.setFont (titleFont);
    g.drawText (title, juce::Rectangle<float> (card.getX(), card.getY() + 12.0f * s, w, 28.0f * s),
                juce::Justification::centred, true);
    g.setColour (juce::Colour (0xBB94A3B8));
    g.setFont (subFont);
    g.drawText (subtitle, juce::Rectangle<float> (card.getX(), card.getY() + 44.0f * s, w, 20.0f * s),
                juce::Justification::centred, true);
}

// At scale 1, a roll of 1400 x 850 with no lift puts the card at y 386 to 464. A strip from 440 to
// 500 would lie under it, so the line goes to y 400 to 434, 6 px above the strip. With the grid
// starting at 80 that fits, as long as the text is no wider than 1340 px.
CentreBannerPlacement placeCentreBanner (juce::Point<float> size, float top, float lift, float span, float oneLineWidth,
                                         juce::Rectangle<float> strip, float s)
{
    const auto card = centreBannerCard (size, lift, span, s);
    const float gap = 6.0f * s;
    // Only the vertical extents are compared: a strip at the same height counts as covered
    // wherever it lies across the roll.
    if (strip.isEmpty() || card.getBottom() <= strip.getY() - gap || card.getY() >= strip.getBottom() + gap)
        return { card, false };
    const float w = std::min (oneLineWidth + 40.0f * s, size.x - 20.0f * s), h = 34.0f * s;
    const juce::Rectangle<float> line (size.x / 2.0f - w / 2.0f, strip.getY() - gap - h, w, h);
    // The text's full width is tested again because `w` was already cut to the roll; a line that
    // had to be shortened is turned down in favour of the card.
    if (line.getY() < top + 2.0f * s || oneLineWidth + 40.0f * s > size.x - 20.0f * s)
        return { card, false, true };
    return { line, true, false };
}

void PianoRollEditor::drawCentreBanner (juce::Graphics& g)
{
    const float s = uiScale();
    const float alpha = juce::jlimit (0.0f, 1.0f, canvas.bannerAlpha);
    const auto titleFont = makeSairaSemiBoldFont (18.0f), textFont = makeSairaRegularFont (13.0f);
    const float textW = std::max (titleFont.getStringWidthFloat (canvas.bannerTitle),
                                  textFont.getStringWidthFloat (canvas.bannerText));
    // At scale 1 in a roll 1400 px wide, a text of 400 px keeps the minimum of 520, while one of
    // 700 gets 732. The upper limit is the roll's width less 40, but not under 160.
    const float span = std::min (std::max (520.0f * s, textW + 32.0f * s),
                                 std::max (160.0f, static_cast<float> (getWidth()) - 40.0f * s));
    const float lift = centreBannerLift();
    const auto oneLine = canvas.bannerTitle + "  -  " + canvas.bannerText;
    // The closed strip is passed as an empty rectangle, which makes the placement choose the plain
    // card.
    const auto placed = placeCentreBanner ({ static_cast<float> (getWidth()), getHeightF() }, getRollContentArea().getY(), lift, span,
                                           textFont.getStringWidthFloat (oneLine), helpStripOpen ? helpStripRect : juce::Rectangle<float>(), s);
    const float cx = static_cast<float> (getWidth()) / 2.0f;
    // Opaque still follows the banner's own alpha, so a card over the strip fades in and out like
    // the others.
    g.setColour (juce::Colours::black.withAlpha (alpha * (placed.opaque ? 1.0f : 0.65f)));
    g.fillRoundedRectangle (placed.card, 10.0f * s);
    if (placed.oneLine)
    {
        drawBannerText (g, oneLine, textFont, cx, placed.card.getWidth(), placed.card.getCentreY() - textFont.getHeight() / 2.0f, alpha, s);
        return;
    }
    // Repeats the text block's top from centreBannerCard, 12 px (times the scale) below the card's
    // top. The two must change together, with the same lift, or the text leaves its card.
    const float top = getHeightF() / 2.0f - lift - 54.0f * s / 2.0f;
    drawBannerText (g, canvas.bannerTitle, titleFont, cx, span, top, alpha, s);
    drawBannerText (g, canvas.bannerText, textFont, cx, span, top + 34.0f * s, alpha * 0.75f, s);
}

// The ring fills clockwise from the top over 1300 ms. It stays hidden for the first 12 %, about
// 156 ms, so a quick click shows nothing, and reaches full opacity at 35 %, about 455 ms. After
// 650 ms half the circle is filled.
void PianoRollEditor::drawHoldRing (juce::Graphics& g)
{
    const double elapsed = static_cast<double> (clock->millisecondCounter() - canvas.holdStartMs);
    const float w = static_cast<float> (juce::jlimit (0.0, 1.0, elapsed / 1300.0));
    if (w < 0.12f)
        return;
    const float a = juce::jlimit (0.0f, 1.0f, (w - 0.12f) / 0.23f);
    // Set 16 px to the right of and above the held point, where the pointer does not cover it.
    const juce::Point<float> c (canvas.holdX + 16.0f, canvas.holdY - 16.0f);
    g.setColour (juce::Colour (0x66000000).withMultipliedAlpha (a));
    g.fillEllipse (juce::Rectangle<float> (26.0f, 26.0f).withCentre (c));
    g.setColour (juce::Colour (0x66FFFFFF).withMultipliedAlpha (a));
    g.drawEllipse (juce::Rectangle<float> (22.0f, 22.0f).withCentre (c), 2.0f);
    juce::Path arc;
    // The radius of 11 matches the 22 px circle below it, so the arc runs along that track.
    arc.addCentredArc (c.x, c.y, 11.0f, 11.0f, 0.0f, 0.0f, w * juce::MathConstants<float>::twoPi, true);
    g.setColour (getTheme().getAccentColour().withAlpha (a));
    g.strokePath (arc, juce::PathStrokeType (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

// Looks the held note up by its id in the cache at each paint, so the marks follow its current
// place and zoom. If the note is no longer there, nothing is drawn.
void PianoRollEditor::drawHeldSegmentMarks (juce::Graphics& g)
{
    for (const auto& n : noteCache)
    {
        if (n.id != canvas.holdNoteId)
            continue;
        const float x0 = beatToX (n.start);
        const float width = getPixelsPerBeat() * static_cast<float> (n.len);
        const double exact = n.getExactPitch();
        const float yc = pitchToY (exact) + getRowHeight() / 2.0f;
        for (const int index : { canvas.holdPointA, canvas.holdPointB })
        {
            // Negative indices and those past the end of the note's list are skipped, so an index
            // that no longer fits the note is not read.
            if (index < 0 || index >= static_cast<int> (n.PP.size()))
                continue;
            const auto& pt = n.PP[static_cast<size_t> (index)];
            // The horizontal place is a share of the note's width: on a note 200 px wide, 0.25
            // lands 50 px from its start. The vertical place is measured from the middle of the
            // row at the note's exact pitch.
            const juce::Point<float> c (x0 + width * static_cast<float> (pt.t), yc + pitchSpanToPixels (exact, pt.p));
            g.setColour (juce::Colour (0x44FBBF24));
            g.fillEllipse (juce::Rectangle<float> (16.0f, 16.0f).withCentre (c));
            g.setColour (kAmber);
            g.fillEllipse (juce::Rectangle<float> (10.0f, 10.0f).withCentre (c));
        }
        return;
    }
}

void PianoRollEditor::drawKeyboardMidiNotice (juce::Graphics& g)
{
    if (! canvas.keyboardMidiActive || shortcutOverlayOpen || designModalOpen || helpStripOpen || preferencesOpen)
    {
        // Emptied while the notice is hidden, so the place of an earlier one does not stay behind.
        canvas.keyboardMidiNoticeRect = {};
        return;
    }
    const float s = uiScale();
    const auto area = getRollContentArea();
    const juce::String text (juce::CharPointer_UTF8 (
        "\xe2\x9a\xa0  Some Shortcuts disabled \xe2\x80\x94 Computer Keyboard active  \xe2\x9a\xa0"));
    const auto font = makeSairaSemiBoldFont (11.0f);
    const float w = std::min (std::max (320.0f * s, font.getStringWidthFloat (text) + 24.0f * s),
                              std::max (120.0f, area.getWidth() - 16.0f * s));
    // The notice is 26 px high and ends 32 px above the content area's bottom, both times the UI
    // scale.
    const juce::Rectangle<float> r (area.getCentreX() - w / 2.0f, area.getBottom() - 26.0f * s - 32.0f * s, w, 26.0f * s);
    canvas.keyboardMidiNoticeRect = r;
    fillOutlined (g, r, 6.0f * s, juce::Colour (0xE00F172A), kAmber.withAlpha (0.3f), s);
    g.setColour (kAmber);
    g.setFont (font);
    g.drawText (text, r, juce::Justification::centred, true);
}

// ---- row 60: drop overlay ---------------------------------------------------------------------

void PianoRollEditor::drawFileDragOverlay (juce::Graphics& g)
{
    const auto area = getRollContentArea();
    const auto accent = getTheme().getAccentColour();
    // A drag that is not notes, or notes with an empty list, gets the general invitation;
    // otherwise the notes are previewed where they would land.
    if (! canvas.fileDragIsNotes || canvas.fileDragNotes.empty())
    {
        g.setColour (accent.withAlpha (0.05f));
        g.fillRect (area);
        g.setColour (accent.withAlpha (0.55f));
        g.drawRoundedRectangle (area.reduced (3.0f), 8.0f, 1.6f);
        const juce::String text ("Drop audio to scan   |   images overlay");
        const auto font = makeJuraSemiBoldFont (14.0f);
        const auto pill = juce::Rectangle<float> (font.getStringWidthFloat (text) + 36.0f, 38.0f).withCentre (area.getCentre());
        g.setColour (juce::Colour (0xE0080C14));
        g.fillRoundedRectangle (pill, 19.0f);
        g.setColour (accent.withAlpha (0.5f));
        // Drawn half a pixel inside, so the 1 px outline stays within the filled pill.
        g.drawRoundedRectangle (pill.reduced (0.5f), 19.0f, 1.0f);
        g.setColour (juce::Colours::white.withAlpha (0.92f));
        g.setFont (font);
        g.drawText (text, pill, juce::Justification::centred, true);
        return;
    }

    g.setColour (kCyan.withAlpha (0.06f));
    g.fillRect (area);
    {
        // The clip is limited to this block, so the count beside the pointer is drawn without it.
        juce::Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (juce::Rectangle<float> (area.getX(), area.getY(), area.getWidth(), getHeightF() - area.getY())
                                .getSmallestIntegerContainer());
        const float ppb = getPixelsPerBeat(), rh = getRowHeight();
        for (const auto& n : canvas.fileDragNotes)
        {
            // Pitches outside 0 to 127 are held at the ends, so a drop row of 120 and an offset of
            // 12 show on row 127.
            const int pitch = juce::jlimit (0, 127, canvas.fileDragPitch + n.nn);
            const juce::Rectangle<float> box (beatToX (canvas.fileDragBeat + n.start) + 2.0f, noteNumberToY (pitch) + 2.0f,
                                              ppb * static_cast<float> (n.len) - 4.0f, rh - 4.0f);
            fillOutlined (g, box, 3.0f, kCyan.withAlpha (0.2f), kCyan.withAlpha (0.5f), 1.0f);
        }
        static const float dashes[] = { 6.0f, 4.0f };
        const float x = beatToX (canvas.fileDragBeat);
        g.setColour (kCyan.withAlpha (0.65f));
        g.drawDashedLine ({ x, area.getY(), x, getHeightF() }, dashes, 2, 1.5f);
    }
    // The count's pill starts 14 px to the right of the pointer and ends 6 px above it, so the
    // pointer does not cover it.
    const juce::Rectangle<float> pill (static_cast<float> (canvas.fileDragMouseX + 14),
                                       static_cast<float> (canvas.fileDragMouseY - 28), 80.0f, 22.0f);
    fillOutlined (g, pill, 4.0f, juce::Colour (0xDD0F172A), kCyan.withAlpha (0.7f), 1.0f);
    g.setColour (juce::Colours::white.withAlpha (0.9f));
    g.setFont (makeSairaSemiBoldFont (11.0f));
    g.drawText (juce::String (canvas.fileDragNotes.size()) + " notes", pill, juce::Justification::centred, true);
}

// ---- row 71: "REC ARMED" ----------------------------------------------------------------------

void PianoRollEditor::drawRecArmedPill (juce::Graphics& g)
{
    // Both rectangles are emptied before the test, so disarming leaves no area behind on the next
    // paint.
    canvas.recArmPillRect = {};
    hover.regions.recordChip = {};
    if (! isRecordArmed())
        return;
    const float s = uiScale();
    const auto bold = makeSairaSemiBoldFont (11.0f), small = makeSairaRegularFont (10.0f);
    const juce::String smallText (recArmOpen ? "close" : "settings");
    const float label = bold.getStringWidthFloat ("REC ARMED") + 2.0f * s;
    const float other = small.getStringWidthFloat (smallText) + 2.0f * s;
    // The parts from left to right: 26 px up to the label for the dot, the label, a gap of 10, the
    // small text and 8 at the end. At scale 1 a label of 70 and a small text of 45 need 159, so
    // the minimum of 186 holds; 100 and 60 give 204.
    const float w = std::max (186.0f * s, label + 26.0f * s + 10.0f * s + other + 8.0f * s);
    const juce::Rectangle<float> pill (static_cast<float> (getWidth()) - w - 52.0f * s,
                                       static_cast<float> (headerHeight) + 10.0f * s, w, 26.0f * s);
    canvas.recArmPillRect = pill;
    hover.regions.recordChip = pill;
    const juce::Colour red (0xFFEF4444);
    fillOutlined (g, pill, 13.0f * s, juce::Colour (0xE8140A0C), red.withAlpha (0.85f), s);
    const double t = clock->millisecondCounter();
    // The dot's opacity swings between 0.44 and 1 about every 1.76 seconds.
    g.setColour (red.withAlpha (static_cast<float> (0.72 + 0.28 * std::sin (t / 280.0))));
    g.fillEllipse (pill.getX() + 9.0f * s, pill.getY() + 13.0f * s - 5.0f * s, 10.0f * s, 10.0f * s);
    g.setColour (juce::Colours::white);
    g.setFont (bold);
    g.drawText ("REC ARMED", juce::Rectangle<float> (pill.getX() + 26.0f * s, pill.getY(), label, 26.0f * s),
                juce::Justification::centredLeft, true);
    g.setColour (juce::Colour (0xFF94A3B8));
    g.setFont (small);
    g.drawText (smallText, juce::Rectangle<float> (pill.getRight() - 8.0f * s - other, pill.getY(), other, 26.0f * s),
                juce::Justification::centredRight, true);
}

// ---- rows 66, 67, 68, 72, 75 --------------------------------------------------------------------

void PianoRollEditor::countOldTuningNotesOnce (juce::Graphics&)
{
    // Runs from the paint, so the flag keeps the count from being repeated at each frame. The
    // result stands until clearOldTuningCount.
    if (oldTuningCounted)
        return;
    // Set whether or not there is a callback, so a missing one settles the count at 0.
    oldTuningCounted = true;
    oldTuningNoteCount = countNotesOnOldTuning ? countNotesOnOldTuning() : 0;
}

// The next paint that asks will count again. The modal's owner is reset only while the playback
// settings are closed; open, they keep the value.
void PianoRollEditor::clearOldTuningCount()
{
    oldTuningCounted = false;
    if (! playbackSettingsOpen)
        tuningModalOwner = 0;
}

// An empty rectangle contains no point, so the closed panel no longer catches the mouse through
// it.
void PianoRollEditor::clearScanSectionHitState() { scanSectionRect = {}; }
void PianoRollEditor::clearStatesPanelHitState() { statesPanelRect = {}; }
void PianoRollEditor::clearLinkPanelHitState() { linkPanelRect = {}; }
void PianoRollEditor::clearRecArmHitState()
{
    recArmPanelRect = {};
    // The recording panels may not exist yet, so the pointer is tested. The roll's own rectangle
    // and the hover rows are cleared either way.
    if (auto* panels = RollRecordingPanels::of (*this))
    {
        panels->recArmCloseBounds = {};
        panels->recArmHits.clear();
    }
    hover.regions.recArmRows.clear();
}

} // namespace tq
