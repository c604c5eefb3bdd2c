// The scan panel's LOOK, NOTES and ALIGN tabs: their rows, the level graph with its curve
// points and colour strip, and what their presses, right-clicks and drags change.

#include "pianoroll/core/PianoRollEditor.h"

#include "app/AppSettings.h"
#include "app/ExactText.h"
#include "app/UiStyle.h"
#include "pianoroll/input/press/RollRightPressState.h"
#include "pianoroll/scan/RollScanWidgets.h"
#include "pianoroll/scan/RollSpectrogram.h"
#include "processor/recording/ScanLayers.h"
#include "processor/scan/SpectralAnalyzer.h"
#include "processor/scan/SpectralColours.h"
#include "model/xml/XmlValues.h"

namespace tq
{

namespace
{

using R = juce::Rectangle<float>;

// Height a slider row takes before scaling; the tabs multiply it by the widget scale and put it in
// w.advance around their slider rows, then restore the old value because the rows after them rely
// on it.
constexpr float kSliderAdvance = 34.0f;
// Upper limit for points added by pressing the graph. Sixteen points give curve drag modes 100 to
// 115, which stay below ScanDrag::stop at 200.
constexpr int kMaxCurvePoints = 16;

// True only for a drawn control: one that was skipped at the last paint has an empty rectangle and
// can't be pressed.
bool holds (const R& r, juce::Point<float> p) { return ! r.isEmpty() && r.contains (p); }
float fractionAcross (const R& r, float x) { return juce::jlimit (0.0f, 1.0f, (x - r.getX()) / std::max (r.getWidth(), 1.0f)); }
// The cast truncates instead of rounding, so 0.256 shows as "25%".
juce::String percent (float v) { return juce::String (static_cast<int> (v * 100.0f)) + "%"; }

// Decides whether MODIFIED and RESET are drawn. The values compared here must stay equal to the
// ones the RESET press writes, or the badge would remain after a reset. The float fields allow a
// difference of 0.01. The knee counts too, although the Advanced section has no slider for it.
bool advancedModified (const SpectralAnalyzer& a)
{
    return std::abs (a.lineWidth) > 0.01f || std::abs (a.noiseSuppression - 0.2f) > 0.01f || std::abs (a.knee - 0.5f) > 0.01f
           || a.ridgeSmoothing != 1;
}

// The curve points the graph shows: the custom curve, else the simple mapping's shape.
std::vector<std::pair<float, float>> shownCurvePoints (const SpectralAnalyzer& a)
{
    // In simple mode the points are computed afresh from threshold, knee and brightness, and
    // a.levelCurve is not read, so whatever it holds stays hidden until the custom curve is on.
    return a.useLevelCurve ? a.levelCurve.points : makeLevelCurve (a.floorDb, a.knee, a.brightness).points;
}

} // namespace

// Draws the rows from top to bottom, with w.y as the running position, and stores each control's
// rectangle in scanPanelState.hits, which the press and drag methods read later. The curve points
// and stops are appended, so both lists have to be empty when a paint starts; otherwise old
// positions would still be there and stop indices would no longer match.
void PianoRollEditor::drawScanLookTab (ScanWidgetPainter& w, SpectralAnalyzer& a)
{
    auto& h = scanPanelState.hits;
    auto& tips = hover.regions.scanTipRects;
    auto& g = w.g;
    const float s = w.s;
    w.drawScanChoiceRow ("Level reference", { "EACH FRAME", "WHOLE LAYER" }, a.wholeLayerReference ? 1 : 0,
                         { &h.levelEach, &h.levelWhole });
    // Threshold and brightness only shape the simple mapping, so their sliders are left out while
    // a custom curve is in use.
    if (! a.useLevelCurve)
    {
        const float saved = w.advance;
        w.advance = kSliderAdvance * s;
        // Maps -90..0 dB to 0..1: a floor of -60 dB gives 30 / 90 = 0.33. The press handler
        // applies the inverse, so both must change together.
        const float t = juce::jlimit (0.0f, 1.0f, (a.floorDb + 90.0f) / 90.0f);
        w.drawScanSliderRow ("Threshold", t, juce::String (static_cast<int> (a.floorDb)) + " dB", h.threshold);
        // Brightness runs from 0 to 4, so a value of 1 sits at a quarter of the slider and reads
        // "25%".
        const float b = juce::jlimit (0.0f, 1.0f, a.brightness * 0.25f);
        w.drawScanSliderRow ("Brightness", b, percent (b), h.brightness);
        w.advance = saved;
    }

    // the level graph
    const R graph (w.x, w.y, w.width, 98.0f * s);
    h.graph = graph;
    tips[0] = graph;
    g.setColour (juce::Colour (0xff060a12));
    g.fillRoundedRectangle (graph, 4.0f * s);
    g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (34)));
    g.drawRoundedRectangle (graph, 4.0f * s, 1.0f);
    // The curve area begins 2 units below the graph's top and ends 16 above its bottom, which
    // leaves room for the 12 unit colour strip and a gap of 4. Level 0 is at its bottom and level
    // 1 at its top; the hit test and the point drag convert with this same rectangle.
    const R area (graph.getX(), graph.getBottom() - 16.0f * s - 80.0f * s, graph.getWidth(), 80.0f * s);
    h.curveArea = area;
    // At least two columns, because the loop divides by columns - 1.
    const int columns = std::max (2, static_cast<int> (graph.getWidth()));
    juce::Path line;
    for (int c = 0; c < columns; ++c)
    {
        const float t = static_cast<float> (c) / static_cast<float> (columns - 1);
        const float l = juce::jlimit (0.0f, 1.0f, mapScanLevel (t));
        const float px = graph.getX() + static_cast<float> (c);
        // Levels close to zero get no bar; above that a bar is at least one pixel high so faint
        // levels remain visible.
        if (l > 0.003f)
        {
            const float bh = std::max (1.0f, l * area.getHeight());
            g.setColour (sampleScanPalette (l).withAlpha (0.35f + 0.55f * l));
            g.fillRect (R (px, area.getBottom() - bh, 1.0f, bh));
        }
        // Every second column is enough for the line; the last one is added so that it reaches the
        // right edge when the column count is even.
        if (c % 2 == 0 || c == columns - 1)
        {
            const juce::Point<float> at (px, area.getBottom() - l * area.getHeight());
            if (line.isEmpty())
                line.startNewSubPath (at);
            else
                line.lineTo (at);
        }
    }
    g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (0x22)));
    // Grid lines at -60 dB and -30 dB: on the -90..0 axis they lie 30 / 90 and 60 / 90 of the way
    // across.
    for (const float f : { 30.0f / 90.0f, 60.0f / 90.0f })
        g.fillRect (R (graph.getX() + f * graph.getWidth(), graph.getY(), 1.0f, graph.getHeight()));
    g.setColour (juce::Colours::white.withAlpha (0.9f));
    g.strokePath (line, juce::PathStrokeType (1.5f * s));
    for (const auto& [px, py] : shownCurvePoints (a))
    {
        const juce::Point<float> c (area.getX() + px * area.getWidth(), area.getBottom() - py * area.getHeight());
        g.setColour (w.accent.withAlpha (0.25f));
        g.fillEllipse (R (12.0f * s, 12.0f * s).withCentre (c));
        g.setColour (juce::Colours::white);
        g.fillEllipse (R (7.0f * s, 7.0f * s).withCentre (c));
        h.curvePoints.push_back (R (16.0f * s, 16.0f * s).withCentre (c));
    }
    g.setFont (makeJuraSemiBoldFont (9.0f));
    g.setColour (juce::Colour (0xff9fb0c8));
    const R labels = graph.reduced (4.0f * s, 2.0f * s).withHeight (12.0f * s);
    tq::exactDrawText (g, "-90 dB", labels, juce::Justification::centredLeft, false);
    tq::exactDrawText (g, a.wholeLayerReference ? "0 = layer's loudest" : "0 = frame peak", labels, juce::Justification::centredRight, false);

    // the colour strip
    const R strip (graph.getX() + 2.0f * s, graph.getBottom() - 12.0f * s, graph.getWidth() - 4.0f * s, 12.0f * s);
    h.strip = strip;
    tips[1] = strip;
    for (int c = 0; c < static_cast<int> (strip.getWidth()); ++c)
    {
        g.setColour (sampleScanPalette (static_cast<float> (c) / std::max (1.0f, strip.getWidth() - 1.0f)));
        g.fillRect (R (strip.getX() + static_cast<float> (c), strip.getY(), 1.0f, strip.getHeight()));
    }
    g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (0x33)));
    g.drawRect (strip, 1.0f);
    // Without a custom gradient, three markers at 0, 0.5 and 1 are sampled from the palette. They
    // can be pressed like real stops, and pressScanStrip turns the palette into a gradient at that
    // moment.
    std::vector<std::pair<float, juce::Colour>> stops;
    if (a.usesCustomGradient())
        for (const auto& stop : a.gradientStops)
            stops.push_back ({ stop.p, juce::Colour (static_cast<juce::uint32> (stop.c)) });
    else
        for (const float p : { 0.0f, 0.5f, 1.0f })
            stops.push_back ({ p, paletteColour (a.palette, p, 1.0f) });
    for (size_t i = 0; i < stops.size() && i < static_cast<size_t> (kMaxScanGradientStops); ++i)
    {
        const float sx = strip.getX() + stops[i].first * strip.getWidth();
        juce::Path tri;
        tri.addTriangle (sx - 4.0f * s, strip.getY(), sx + 4.0f * s, strip.getY(), sx, strip.getY() + 6.0f * s);
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        g.fillPath (tri);
        g.setColour (juce::Colours::white);
        g.strokePath (tri, juce::PathStrokeType (1.0f));
        const R dot (sx - 3.0f * s, strip.getBottom() - 1.0f * s - 6.0f * s, 6.0f * s, 6.0f * s);
        g.setColour (stops[i].second);
        g.fillEllipse (dot);
        g.setColour (juce::Colours::white.withAlpha (0.8f));
        g.drawEllipse (dot, 1.0f);
        // The pressable area is wider than the marker and reaches a little past the strip. Its
        // position in this list is the stop index that the press, drag and removal use, so one
        // entry has to be added per stop, in order.
        h.stops.push_back (R (sx - 7.0f * s, strip.getY() - 2.0f * s, 14.0f * s, strip.getHeight() + 4.0f * s));
    }
    w.y += 106.0f * s;

    w.drawScanChoiceRow ("Curve", { "SIMPLE", "CUSTOM" }, a.useLevelCurve ? 1 : 0, { &h.curveSimple, &h.curveCustom });
    tips[2] = h.curveSimple;
    tips[3] = h.curveCustom;
    // Shown as off while the analysis isn't complete, even if the flag is set; the press handler
    // refuses to toggle it under the same condition.
    w.drawScanToggleRow ("Fine view", a.fineView && a.isAnalysisComplete(), h.fineView);
    w.y += 2.0f * s;
    tips[4] = h.fineView;
    w.drawScanValueRow ("Visible range", spectrogram != nullptr ? spectrogram->getScanDisplayRangeText() : juce::String(), 96.0f,
                        h.visibleRange);
    tips[5] = h.visibleRange;

    // the expander line
    const R expander (w.x, w.y, w.width, 18.0f * s);
    g.setFont (makeSairaSemiBoldFont (12.0f));
    g.setColour (juce::Colour (0xffcbd5e1));
    tq::exactDrawText (g, juce::String (juce::CharPointer_UTF8 (scanPanelState.advancedOpen ? "\xe2\x96\xbe" : "\xe2\x96\xb8"))
                    + "  Advanced detail",
                expander, juce::Justification::centredLeft, false);
    // Only the left 60 percent opens the section, which keeps the right end of the line free for
    // RESET.
    h.expander = expander.withWidth (expander.getWidth() * 0.6f);
    tips[6] = h.expander;
    if (advancedModified (a))
    {
        h.reset = { expander.getRight() - 44.0f * s, expander.getCentreY() - 7.0f * s, 44.0f * s, 14.0f * s };
        g.setColour (juce::Colour (0x1affffff));
        g.fillRoundedRectangle (h.reset, 3.0f * s);
        g.setFont (makeSairaSemiBoldFont (8.5f));
        g.setColour (juce::Colour (0xffdfe7f2));
        tq::exactDrawText (g, "RESET", h.reset, juce::Justification::centred, false);
        const R badge (h.reset.getX() - 6.0f * s - 58.0f * s, h.reset.getY(), 58.0f * s, 14.0f * s);
        g.setColour (juce::Colour (0x2ef59e0b));
        g.fillRoundedRectangle (badge, 3.0f * s);
        g.setColour (juce::Colour (0xfff59e0b));
        tq::exactDrawText (g, "MODIFIED", badge, juce::Justification::centred, false);
        tips[7] = h.reset;
    }
    w.y += w.advance;

    if (scanPanelState.advancedOpen)
    {
        const float saved = w.advance;
        w.advance = kSliderAdvance * s;
        // Line width runs from 0 to 2 and is halved for the slider: 1.0 sits in the middle.
        w.drawScanSliderRow ("Line width", a.lineWidth * 0.5f, a.lineWidth < 0.05f ? juce::String ("thin") : juce::String (a.lineWidth, 1),
                             h.lineWidth);
        w.drawScanSliderRow ("Noise suppression", a.noiseSuppression, percent (a.noiseSuppression), h.noise);
        // Smoothing has the four steps 0 to 3. A value of 2 puts the slider at two thirds and
        // reads "5 cols", from 2 * 2 + 1.
        const int n = juce::jlimit (0, 3, a.ridgeSmoothing);
        w.drawScanSliderRow ("Ridge smoothing", n / 3.0f, n == 0 ? juce::String ("off - raw ridges") : juce::String (2 * n + 1) + " cols",
                             h.ridge);
        w.advance = saved;
    }
}

// Takes no analyser, because these values belong to the editor as a whole: the first two rows come
// from the application settings and the trace sliders from releaseState.
void PianoRollEditor::drawScanNotesTab (ScanWidgetPainter& w)
{
    auto& h = scanPanelState.hits;
    auto& tips = hover.regions.scanTipRects;
    const auto& settings = AppSettings::getInstance();
    w.drawScanChoiceRow ("Scan", { "BEHIND NOTES", "ABOVE NOTES" }, settings.scanOverlayOnTop ? 1 : 0, { &h.behind, &h.above });
    tips[8] = h.behind;
    tips[9] = h.above;
    w.drawScanToggleRow ("Dim unselected notes", settings.scanGhostNotes, h.ghost);
    tips[10] = h.ghost;
    const float saved = w.advance;
    w.advance = kSliderAdvance * w.s;
    w.drawScanSliderRow ("Trace smoothing", releaseState.traceSmoothing, percent (releaseState.traceSmoothing), h.traceSmoothing);
    w.drawScanSliderRow ("Trace quantize", releaseState.traceQuantize, percent (releaseState.traceQuantize), h.traceQuantize);
    w.advance = saved;
}

// Shows the analyser's timing and pitch values. Stretch appears off without a source BPM, whatever
// the stored flag says, and an offset within 0.001 beats of zero reads "0".
void PianoRollEditor::drawScanAlignTab (ScanWidgetPainter& w, SpectralAnalyzer& a)
{
    auto& h = scanPanelState.hits;
    auto& tips = hover.regions.scanTipRects;
    w.drawScanValueRow ("BPM", a.audioBpm > 0.0 ? juce::String (a.audioBpm, 1) : juce::String ("--"), 56.0f, h.bpm);
    w.drawScanToggleRow ("Stretch to BPM", a.audioBpm > 0.0 && a.stretchToBpm, h.stretch);
    tips[11] = h.stretch;
    const double offset = a.audioOffsetBeats.load();
    w.drawScanValueRow ("Offset", std::abs (offset) > 0.001 ? juce::String (offset, 2) + " b" : juce::String ("0"), 68.0f, h.offset);
    w.drawScanToggleRow ("Snap anchor", scanAnchorSnap, h.anchorSnap);
    tips[12] = h.anchorSnap;
    const juce::String octave = a.octaveShift > 0 ? "+" + juce::String (a.octaveShift) : juce::String (a.octaveShift);
    w.drawScanStepperRow ("Octave", octave, 40.0f, h.octaveDown, h.octaveUp);
    tips[13] = h.octaveDown;
    tips[14] = h.octaveUp;
    w.drawScanStepperRow ("Tune", juce::String (static_cast<int> (std::lround (a.tuningA4))) + " Hz", 52.0f, h.tuneDown, h.tuneUp);
    const char* channels[3] = { "Mono", "Left", "Right" };
    // The clamp keeps a stored channel outside 0..2 from indexing past the names.
    w.drawScanValueRow ("Channel", channels[juce::jlimit (0, 2, a.channel)], 64.0f, h.channel);
}

// Matches a left press against the rectangles of the last paint; the first match in the chain
// wins. Values that only affect the display end in rebuildColourSnapshot, those that affect how
// the source is read end in reload, and the editor-wide choices are saved to the settings. A tab
// that is neither LOOK nor NOTES is handled as ALIGN.
void PianoRollEditor::pressScanLookNotesAlign (const RollPointer& p, SpectralAnalyzer& a)
{
    auto& st = scanPanelState;
    const auto& h = st.hits;
    const auto pt = p.position;
    auto& settings = AppSettings::getInstance();
    const auto reload = [this, &a] { a.reloadSource(); startTimer (33); };
    const auto startDrag = [&] (int mode, const R& rect)
    {
        st.dragMode = mode;
        st.dragRect = rect;
    };
    const int tab = getScanPanelTab();
    if (tab == ScanTab::look)
    {
        // The strip lies inside the graph's rectangle, so it has to be tested before the graph;
        // otherwise its presses would edit the curve. It is widened by 3 pixels above and below.
        const auto strip = h.strip.expanded (0.0f, 3.0f);
        if (holds (h.levelEach, pt) || holds (h.levelWhole, pt))
        {
            a.wholeLayerReference = holds (h.levelWhole, pt);
            a.rebuildColourSnapshot();
        }
        else if (holds (h.threshold, pt) || holds (h.brightness, pt))
        {
            // The value jumps to the pointer on the press itself, before any drag: a third of the
            // way across sets the threshold to -90 + 30 = -60 dB.
            const bool threshold = holds (h.threshold, pt);
            const auto& rect = threshold ? h.threshold : h.brightness;
            const float f = fractionAcross (rect, pt.x);
            if (threshold)
                a.floorDb = -90.0f + 90.0f * f;
            else
                a.brightness = 4.0f * f;
            a.useLevelCurve = false;
            startDrag (threshold ? ScanDrag::threshold : ScanDrag::brightness, rect);
            a.rebuildColourSnapshot();
        }
        else if (holds (strip, pt))
            pressScanStrip (pt, a);
        else if (holds (h.graph, pt))
            pressScanCurve (pt, a, false);
        else if (holds (h.curveSimple, pt))
        {
            a.useLevelCurve = false;
            a.rebuildColourSnapshot();
        }
        else if (holds (h.curveCustom, pt))
        {
            // The custom curve starts as a copy of the current simple shape. The test keeps a
            // second press on CUSTOM from overwriting edited points; going to SIMPLE and back does
            // replace them.
            if (! a.useLevelCurve)
            {
                a.levelCurve = makeLevelCurve (a.floorDb, a.knee, a.brightness);
                a.useLevelCurve = true;
            }
            a.rebuildColourSnapshot();
        }
        else if (holds (h.fineView, pt))
        {
            if (! a.isAnalysisComplete())
                showHeaderTip ("No fine view for this scan", "This scan has no peak records - rescan the layer");
            else
                a.fineView = ! a.fineView;
        }
        else if (holds (h.visibleRange, pt) && spectrogram != nullptr)
            spectrogram->showScanDisplayRangeDialog();
        else if (holds (h.reset, pt))
        {
            // The same defaults that advancedModified compares with. Only the simple mapping
            // follows the knee, so the points of a custom curve stay as they are.
            a.lineWidth = 0.0f;
            a.noiseSuppression = 0.2f;
            a.knee = 0.5f;
            a.ridgeSmoothing = 1;
            a.rebuildColourSnapshot();
        }
        else if (holds (h.expander, pt))
            st.advancedOpen = ! st.advancedOpen;
        else if (holds (h.lineWidth, pt) || holds (h.noise, pt) || holds (h.ridge, pt))
        {
            const int mode = holds (h.lineWidth, pt) ? ScanDrag::lineWidth : (holds (h.noise, pt) ? ScanDrag::noise : ScanDrag::ridge);
            // The drag mode and rectangle are set first, then the press is passed on as a first
            // drag step, so that a click without movement also sets the value.
            startDrag (mode, mode == ScanDrag::lineWidth ? h.lineWidth : (mode == ScanDrag::noise ? h.noise : h.ridge));
            dragScanPanel (p);
        }
        return;
    }
    if (tab == ScanTab::notes)
    {
        if (holds (h.behind, pt) || holds (h.above, pt))
        {
            settings.scanOverlayOnTop = holds (h.above, pt);
            settings.saveSettings();
        }
        else if (holds (h.ghost, pt))
        {
            settings.scanGhostNotes = ! settings.scanGhostNotes;
            settings.saveSettings();
        }
        else if (holds (h.traceSmoothing, pt))
        {
            startDrag (ScanDrag::traceSmoothing, h.traceSmoothing);
            dragScanPanel (p);
        }
        else if (holds (h.traceQuantize, pt))
        {
            startDrag (ScanDrag::traceQuantize, h.traceQuantize);
            dragScanPanel (p);
        }
        return;
    }
    // ALIGN
    if (holds (h.bpm, pt))
        openScanBpmEditor();
    else if (holds (h.stretch, pt))
    {
        // Written as a negated comparison so that a NaN BPM is refused along with zero and
        // negative values.
        if (! (a.audioBpm > 0.0))
            showHeaderTip ("No source BPM", "Type the file's BPM in the BPM pill first");
        else
        {
            a.stretchToBpm = ! a.stretchToBpm;
            reload();
        }
    }
    else if (holds (h.offset, pt))
    {
        RollTextPrompt prompt;
        prompt.title = "Set Audio Offset";
        prompt.fieldName = "offset";
        prompt.fieldText = juce::String (a.audioOffsetBeats.load(), 2);
        prompt.fieldLabel = "Beats";
        // The prompt answers later, when the layer or the editor may be gone. The callback
        // therefore holds the layer's id and a SafePointer, not the reference a, and looks the
        // analyser up again. The offset goes to the layer that was active at the press, even if
        // another one is active by then.
        const int layerId = scanLayers->activeLayerId;
        juce::Component::SafePointer<PianoRollEditor> safe (this);
        showRollTextPrompt (*this, prompt, [safe, layerId] (int result, const juce::String& text)
        {
            auto* layer = safe != nullptr && safe->scanLayers != nullptr ? safe->scanLayers->findLayer (layerId) : nullptr;
            auto* an = layer != nullptr ? dynamic_cast<SpectralAnalyzer*> (layer->analyzer.get()) : nullptr;
            if (result != 1 || an == nullptr)
                return;
            an->audioOffsetBeats.store (xmlvalues::parseDouble (text.trim(), xmlvalues::NonFinite::kept));
            an->reloadSource();
            safe->startTimer (33);
            safe->repaint();
        });
    }
    else if (holds (h.anchorSnap, pt))
    {
        scanAnchorSnap = ! scanAnchorSnap;
        settings.scanAnchorSnap = scanAnchorSnap;
        settings.saveSettings();
    }
    else if (holds (h.octaveDown, pt) || holds (h.octaveUp, pt))
    {
        // At the limits of -4 and 4 the value stays the same and the rebuild is skipped.
        const int next = juce::jlimit (-4, 4, a.octaveShift + (holds (h.octaveUp, pt) ? 1 : -1));
        if (next != a.octaveShift)
        {
            a.octaveShift = next;
            a.rebuildColourSnapshot();
        }
    }
    else if (holds (h.tuneDown, pt) || holds (h.tuneUp, pt))
    {
        // Steps of 1 Hz between 420 and 460. Unlike the octave shift, a change here reloads the
        // source, so a press at either limit must not count as a change.
        const float next = juce::jlimit (420.0f, 460.0f, a.tuningA4 + (holds (h.tuneUp, pt) ? 1.0f : -1.0f));
        if (next != a.tuningA4)
        {
            a.tuningA4 = next;
            reload();
        }
    }
    else if (holds (h.channel, pt))
    {
        // Cycles Mono, Left, Right and back to Mono. Clamping first brings a stray value into
        // range: 7 becomes 2, then wraps to 0.
        a.channel = (juce::jlimit (0, 2, a.channel) + 1) % 3;
        reload();
    }
}

// A press on a marker starts a drag of that stop; a press elsewhere on the strip adds a stop there
// without starting one. Where markers overlap, the lower index wins.
void PianoRollEditor::pressScanStrip (juce::Point<float> pt, SpectralAnalyzer& a)
{
    auto& st = scanPanelState;
    const auto& h = st.hits;
    int hit = -1;
    for (size_t i = 0; i < h.stops.size() && hit < 0; ++i)
        if (h.stops[i].contains (pt))
            hit = static_cast<int> (i);
    // Stops can only be edited in a custom gradient, so the palette is converted first. The index
    // was found on the drawn markers and is used on the converted stops, so both must have the
    // same order.
    if (! a.usesCustomGradient())
        a.setGradientFromPalette (true);
    if (hit < 0)
    {
        if (a.addGradientStop (fractionAcross (h.strip, pt.x)) == -1)
            showHint ("Colour strip: 8 stops maximum", 4000);
        return;
    }
    // The index is encoded in the mode, for example 203 for stop 3. The press position and the
    // cleared stopMoved flag let dragScanStop tell a click from a drag.
    st.dragMode = ScanDrag::stop + hit;
    st.dragRect = h.strip;
    st.stopIndex = hit;
    st.stopMoved = false;
    st.stopLayerId = scanLayers->activeLayerId;
    st.stopPressX = pt.x;
}

// Moves the stop only after the pointer has gone more than 3 pixels sideways from the press, so a
// plain click leaves it in place. Once set, stopMoved stays set for the drag, and the stop also
// follows the pointer back to where it started.
void PianoRollEditor::dragScanStop (const RollPointer& p, SpectralAnalyzer& a)
{
    auto& st = scanPanelState;
    if (std::abs (p.position.x - st.stopPressX) > 3.0f)
        st.stopMoved = true;
    if (st.stopMoved)
        a.moveGradientStop (st.stopIndex, fractionAcross (st.dragRect, p.position.x));
}

// Returns the index of the closest point within 10 scaled pixels, or -1; at equal distance the
// later point wins. It reads the custom curve only, so pressScanCurve fills that curve before
// calling it.
int PianoRollEditor::nearestScanCurvePoint (juce::Point<float> pt, const SpectralAnalyzer& a) const
{
    const auto& area = scanPanelState.hits.curveArea;
    const float reach = 10.0f * uiScale();
    int best = -1;
    float bestDistance = reach;
    const auto& points = a.levelCurve.points;
    for (size_t i = 0; i < points.size(); ++i)
    {
        const juce::Point<float> c (area.getX() + points[i].first * area.getWidth(), area.getBottom() - points[i].second * area.getHeight());
        const float d = c.getDistanceFrom (pt);
        if (d <= bestDistance)
        {
            bestDistance = d;
            best = static_cast<int> (i);
        }
    }
    return best;
}

// Any press on the graph, right presses included, switches to the custom curve, seeded from the
// simple shape so that the picture doesn't jump. A left press then grabs a near point or adds one
// and grabs it; a right press removes a near point.
void PianoRollEditor::pressScanCurve (juce::Point<float> pt, SpectralAnalyzer& a, bool right)
{
    auto& st = scanPanelState;
    const auto& area = st.hits.curveArea;
    if (! a.useLevelCurve)
    {
        a.levelCurve = makeLevelCurve (a.floorDb, a.knee, a.brightness);
        a.useLevelCurve = true;
    }
    auto& points = a.levelCurve.points;
    int index = nearestScanCurvePoint (pt, a);
    if (right)
    {
        // The first and last points can't be removed, as they hold the ends of the curve. An index
        // of -1, meaning no point is near, fails the same test.
        if (index > 0 && index + 1 < static_cast<int> (points.size()) && points.size() > 2)
        {
            points.erase (points.begin() + index);
            showHint ("Point removed", 4000);
        }
        a.rebuildColourSnapshot();
        return;
    }
    if (index < 0 && static_cast<int> (points.size()) < kMaxCurvePoints)
    {
        const float px = juce::jlimit (0.0f, 1.0f, (pt.x - area.getX()) / std::max (1.0f, area.getWidth()));
        const float py = juce::jlimit (0.0f, 1.0f, (area.getBottom() - pt.y) / std::max (1.0f, area.getHeight()));
        points.push_back ({ px, py });
        a.levelCurve.normalise();
        // normalise may change the order of the points, so the new one is looked up by its value.
        // If it is not found unchanged, index stays -1 and no drag begins.
        for (size_t i = 0; i < points.size(); ++i)
            if (points[i].first == px && points[i].second == py)
                index = static_cast<int> (i);
    }
    if (index >= 0)
    {
        st.dragMode = ScanDrag::curvePoint + index;
        st.dragRect = area;
    }
    a.rebuildColourSnapshot();
}

// Moves the point whose index is encoded in dragMode: mode 102 is point 2. An index that no longer
// fits the list is ignored.
void PianoRollEditor::dragScanCurvePoint (const RollPointer& p, SpectralAnalyzer& a)
{
    auto& st = scanPanelState;
    auto& points = a.levelCurve.points;
    const int i = st.dragMode - ScanDrag::curvePoint;
    const int count = static_cast<int> (points.size());
    if (i < 0 || i >= count)
        return;
    const auto& area = st.hits.curveArea;
    const bool inner = i > 0 && i < count - 1;
    // Pulling an inner point more than 18 scaled pixels out of the graph deletes it. The drag has
    // to end there, because the next point now has the same index and would be moved instead.
    if (inner && ! st.hits.graph.expanded (18.0f * uiScale()).contains (p.position))
    {
        points.erase (points.begin() + i);
        st.dragMode = ScanDrag::none;
        a.rebuildColourSnapshot();
        showHint ("Point removed", 4000);
        return;
    }
    float x = juce::jlimit (0.0f, 1.0f, (p.position.x - area.getX()) / std::max (area.getWidth(), 1.0f));
    const float y = juce::jlimit (0.0f, 1.0f, (area.getBottom() - p.position.y) / std::max (area.getHeight(), 1.0f));
    // The end points move only up and down, so the curve keeps covering the whole range from 0 to
    // 1.
    if (i == 0)
        x = 0.0f;
    else if (i == count - 1)
        x = 1.0f;
    else
    {
        // An inner point stays 0.005 away from its neighbours, which keeps the order and so the
        // dragged index valid: between 0.2 and 0.5 it can move from 0.205 to 0.495. With
        // neighbours closer than 0.01 the limits cross, which jlimit doesn't accept, so the
        // midpoint is taken: 0.300 and 0.306 give 0.303.
        const float lo = points[static_cast<size_t> (i - 1)].first + 0.005f, hi = points[static_cast<size_t> (i + 1)].first - 0.005f;
        x = lo <= hi ? juce::jlimit (lo, hi, x) : 0.5f * (lo + hi);
    }
    points[static_cast<size_t> (i)] = { x, y };
    a.rebuildColourSnapshot();
}

// Returns true if the right press was used up. That includes a press on the strip that meets no
// stop, which changes nothing; false means it fell outside both the strip and the graph. As with
// the left press, the strip is tested before the graph that contains it.
bool PianoRollEditor::pressScanLookRight (juce::Point<float> pt, SpectralAnalyzer& a)
{
    const auto& h = scanPanelState.hits;
    if (holds (h.strip.expanded (0.0f, 3.0f), pt))
    {
        for (size_t i = 0; i < h.stops.size(); ++i)
            if (h.stops[i].contains (pt))
            {
                // A marker of a plain palette has no stop behind it yet, so the gradient is
                // created before the stop is removed by its index.
                if (! a.usesCustomGradient())
                    a.setGradientFromPalette (true);
                a.removeGradientStop (static_cast<int> (i));
                repaint();
                return true;
            }
        return true;
    }
    if (holds (h.graph, pt))
    {
        pressScanCurve (pt, a, true);
        repaint();
        return true;
    }
    return false;
}

} // namespace tq
