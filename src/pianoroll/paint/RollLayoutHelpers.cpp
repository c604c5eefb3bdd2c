// Small helpers the roll's paint, panels and mouse handlers share: the side-panel area, the
// overlay scrollbar, edge auto-scroll while dragging, the plug-in test, the pitch-point marker,
// banner text, dashed guides and the paint-time meter.

#include "pianoroll/core/PianoRollEditor.h"

#include "app/AppSettings.h"
#include "app/Theme.h"
#include "pianoroll/core/RollClock.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <cmath>

namespace tq
{

// The area under the header, full height down to the bottom edge, with a strip of 52 scaled pixels
// left free on the right. Width and height stay at least 1, so a tiny window still gives a usable
// rectangle.
juce::Rectangle<int> PianoRollEditor::getSidePanelArea() const
{
    const float s = AppSettings::getInstance().getUiScale();
    // The strip rounds up, so it is not cut short at fractional scales: at s = 1.25 it is 65
    // pixels, at s = 1.1 the 57.2 become 58.
    const int w = std::max (1, getWidth() - static_cast<int> (std::ceil (52.0f * s)));
    const int h = std::max (1, getHeight() - headerHeight);
    return { 0, headerHeight, w, h };
}

// Decided at run time from the wrapper type, not at compile time. Without a processor the answer
// is false, the same as for the standalone app.
bool PianoRollEditor::isPluginBuild() const
{
    return processor != nullptr && processor->wrapperType != juce::AudioProcessor::wrapperType_Standalone;
}

// ---- overlay scrollbar ----------------------------------------------------------------------

void PianoRollEditor::drawOverlayScrollbar (juce::Graphics& g, float x, float top, float visibleHeight,
                                            float contentHeight, float s)
{
    auto& bar = shortcutScrollbar;
    // The offset is clamped on drawing, so a scroll position left over from taller content falls
    // back into range here.
    bar.maxScroll = std::max (0.0f, contentHeight - visibleHeight);
    bar.offset = juce::jlimit (0.0f, bar.maxScroll, bar.offset);
    if (! (bar.maxScroll > 0.0f))
    {
        // When everything fits, the old rectangles are emptied so that no track or thumb remains
        // from an earlier frame. The return also keeps the division by maxScroll below from
        // meeting zero.
        bar.track = {};
        bar.thumb = {};
        return;
    }
    const float w = 8.0f * s;
    bar.track = { x, top, w, visibleHeight };
    g.setColour (juce::Colour (0x28000000));
    g.fillRoundedRectangle (bar.track, 4.0f * s);

    // The thumb takes the visible share of the track, but at least 28 scaled pixels. With 200
    // visible of 800 the thumb is 50 high and travels 150; offset 300 of maxScroll 600 puts it 75
    // below the top.
    const float h = std::max (visibleHeight * visibleHeight / contentHeight, 28.0f * s);
    const float thumbTop = top + bar.offset / bar.maxScroll * (visibleHeight - h);
    bar.thumb = { x, thumbTop, w, h };

    const auto accent = juce::Colour (getTheme().getCurrentSkin().accent);
    auto colour = juce::Colour (0xFF475569);
    if (bar.dragging)
        colour = accent.withAlpha (1.0f);
    else if (bar.hovered)
        colour = accent.withAlpha (0.85f);
    g.setColour (colour);
    const juce::Rectangle<float> inner (x + 1.0f, thumbTop + 1.0f, std::max (0.0f, w - 2.0f), std::max (0.0f, h - 2.0f));
    g.fillRoundedRectangle (inner, 4.0f * s - 1.0f);
    if (bar.dragging || bar.hovered)
    {
        // The cast picks the 0 to 255 overload of withAlpha; the float overload expects 0 to 1.
        g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (0x38)));
        g.fillRoundedRectangle (x + 1.0f, thumbTop + 1.0f, w - 2.0f, 2.0f, 1.0f);
    }
}

// ---- edge auto-scroll -----------------------------------------------------------------------

void PianoRollEditor::autoScrollWhileDragging (float mouseX, float mouseY, bool horizontalOnly)
{
    constexpr float zone = 60.0f;
    const auto grid = getRollContentArea();
    // Squared ramp from 0 at the zone's inner border to 1 at the grid edge and beyond. At 30
    // pixels deep it gives 0.25, so a horizontal step is 0.0875 beats. Steps count per call, not
    // per elapsed time.
    const auto depth = [] (float d) {
        const float t = juce::jlimit (0.0f, 1.0f, d / zone);
        return t * t;
    };

    // Scrolling left stops at beat 0. A view that already starts before 0 stays where it is
    // instead of jumping forward.
    if (mouseX < grid.getX() + zone)
        viewStartBeat = std::max (viewStartBeat - depth (grid.getX() + zone - mouseX) * 0.35f, std::min (viewStartBeat, 0.0f));
    if (mouseX > grid.getRight() - zone)
        viewStartBeat += depth (mouseX - (grid.getRight() - zone)) * 0.35f;
    // This return also skips the clamps at the end, so a step to the right can pass the last start
    // until preparePaintFrame clamps the view.
    if (horizontalOnly)
        return;

    if (mouseY < grid.getY() + zone)
        scrollRows = clampScrollRows (scrollRows - depth (grid.getY() + zone - mouseY) * 0.3f);
    if (mouseY > grid.getBottom() - zone)
        scrollRows += depth (mouseY - (grid.getBottom() - zone)) * 0.3f;

    // The last allowed start leaves a full view of beats: 64 beats with 16 visible give 48. The
    // limit is the first argument of clampViewStartBeat and the value the second.
    const float visible = getVisibleBeats();
    viewStartBeat = clampViewStartBeat (std::max (0.0f, static_cast<float> (timelineBeats) - visible), viewStartBeat);
    scrollRows = clampScrollRows (scrollRows);
}

// ---- paint helpers --------------------------------------------------------------------------

void PianoRollEditor::drawPitchPointMarker (juce::Graphics& g, const NoteData& note, float noteLeft, float noteWidth,
                                            float rowCentre, int pointIndex) const
{
    if (pointIndex < 0 || pointIndex >= static_cast<int> (note.PP.size()))
        return;
    const auto& point = note.PP[static_cast<size_t> (pointIndex)];
    // The point's t is a fraction of the note's length: 0.25 in a note 80 pixels wide lies 20
    // pixels from its left edge.
    const float x = noteLeft + static_cast<float> (point.t) * noteWidth;
    const float y = rowCentre + pitchSpanToPixels (note.getExactPitch(), point.p);
    g.setColour (juce::Colour (0x44FBBF24));
    g.fillEllipse (x - 8.0f, y - 8.0f, 16.0f, 16.0f);
    g.setColour (juce::Colour (0xFFFBBF24));
    g.fillEllipse (x - 5.0f, y - 5.0f, 10.0f, 10.0f);
}

void drawBannerText (juce::Graphics& g, const juce::String& text, const juce::Font& font, float centreX, float width,
                     float top, float alpha, float s)
{
    const float a = juce::jlimit (0.0f, 1.0f, alpha);
    // The shadow follows the text's fade at 70 percent: alpha 0.5 gives 128 of 255 for the text
    // and 89 for the shadow. The shadow is drawn first so that the text covers it.
    const float shadow = juce::jlimit (0.0f, 1.0f, 0.7f * a);
    const juce::Rectangle<float> box (centreX - width / 2.0f, top, width, font.getHeight());
    g.setFont (font);
    g.setColour (juce::Colours::black.withAlpha (static_cast<juce::uint8> (juce::roundToInt (shadow * 255.0f))));
    g.drawText (text, box.translated (2.0f * s, 2.0f * s), juce::Justification::centred, false);
    g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (juce::roundToInt (a * 255.0f))));
    g.drawText (text, box, juce::Justification::centred, false);
}

void drawDashedGuide (juce::Graphics& g, juce::Line<float> line, float alpha, float thickness)
{
    static const float dashes[] = { 5.0f, 4.0f };
    g.setColour (juce::Colour (0xFFFBBF24).withAlpha (juce::jlimit (0.0f, 1.0f, alpha)));
    g.drawDashedLine (line, dashes, 2, thickness);
}

// ---- paint-time meter -----------------------------------------------------------------------

PaintTimeMeter::PaintTimeMeter (const RollClock& c, PaintTimeFigures f, bool arm)
    : clock (c), figures (f), armed (arm && f.smoothedMs != nullptr && f.peakMs != nullptr)
{
    if (armed)
        startMs = clock.highResolutionMs();
}

// Recording in the destructor counts the whole scope the meter lives in, whichever way it is left.
PaintTimeMeter::~PaintTimeMeter()
{
    if (armed)
        record (figures, clock.highResolutionMs() - startMs);
}

void PaintTimeMeter::record (PaintTimeFigures f, double elapsedMs)
{
    if (f.smoothedMs == nullptr || f.peakMs == nullptr)
        return;
    // The smoothed figure jumps up at once and sinks by half a percent per paint: after 10 ms, a
    // paint of 4 ms leaves 9.95. The peak below does not sink here.
    f.smoothedMs->store (std::max (f.smoothedMs->load() * 0.995, elapsedMs));
    f.peakMs->store (std::max (f.peakMs->load(), elapsedMs));
}

PaintTimeFigures PianoRollEditor::getPaintTimeFigures() const
{
    // Empty figures leave the meter unarmed, so an editor without a processor paints unmeasured.
    if (processor == nullptr)
        return {};
    return { &processor->paintTotalMs, &processor->worstPaintMs };
}

} // namespace tq
