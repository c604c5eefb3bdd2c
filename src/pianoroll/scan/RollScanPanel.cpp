// The scan panel: placement, title bar, tabs, footer, the LAYERS and EXTRACT tabs, the presses
// and menus of the frame and the drags that start in the panel.

#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/core/RollCanvasOwner.h"

#include "app/AppSettings.h"
#include "app/ExactBlend.h"
#include "app/ExactText.h"
#include "app/Theme.h"
#include "app/UiStyle.h"
#include "pianoroll/chrome/RollHintTexts.h"
#include "pianoroll/commands/RollMenus.h"
#include "pianoroll/design/RollColourPicker.h"
#include "pianoroll/scan/RollScanWidgets.h"
#include "processor/core/TonquillAudioProcessor.h"
#include "processor/recording/ScanLayers.h"
#include "processor/scan/SpectralAnalyzer.h"
#include "processor/scan/SpectralColours.h"

namespace tq
{

namespace
{

using R = juce::Rectangle<float>;

// The position is the tab number: drawScanPanel draws entry i into hits.tabs[i], and a press saves
// the same i in the settings. Reordering the names alone would put them over the wrong tab bodies.
constexpr const char* kTabNames[5] = { "LAYERS", "LOOK", "NOTES", "ALIGN", "EXTRACT" };
// The position is a layer's paletteIndex, and showScanSwatchMenu uses position + 1 as the menu id,
// so "Viridis" at 2 comes back as id 3.
constexpr const char* kPaletteNames[5] = { "Inferno", "Ice", "Viridis", "Mono", "Green" };

// hover tip rows of the frame
constexpr int kTipMonitor = 15, kTipGain = 18, kTipTrace = 19, kTipAB = 20, kTipFft = 21, kTipClear = 22, kTipTabs = 23;
// The extract tab also fills the two rows after kTipAnalyze, for its accept and discard buttons,
// so those three hint rows have to stay next to each other.
constexpr int kTipStraight = 28, kTipKeepTuning = 29, kTipBent = 30, kTipNative = 31, kTipClassic = 32,
              kTipAnalyze = static_cast<int> (hints::scanTipAnalyze);

// Lays the text out as glyphs and measures their common box. The count of -1 takes in the whole
// line and the last argument includes white space, so pills and chips can be sized around their
// text plus padding.
float textWidth (const juce::Font& font, const juce::String& text)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    return glyphs.getBoundingBox (0, -1, true).getWidth();
}

// Hit rectangles are reset to empty at each paint, so a control that was not drawn, or was clipped
// away, fails here without a separate flag.
bool holds (const R& r, juce::Point<float> p) { return ! r.isEmpty() && r.contains (p); }

// Turns a pointer x into a slider value. With a bar from 100 to 148, x = 124 gives 0.5, x = 90
// gives 0 and x = 200 gives 1. Treating widths below 1 as 1 prevents a division by zero on an
// empty rectangle.
float fractionAcross (const R& r, float x) { return juce::jlimit (0.0f, 1.0f, (x - r.getX()) / std::max (r.getWidth(), 1.0f)); }

} // namespace

// The stored setting is clamped because the result picks a tab body and is compared with indices 0
// to 4; a stored 9 would open tab 4.
int PianoRollEditor::getScanPanelTab() const { return juce::jlimit (0, 4, AppSettings::getInstance().scanPanelTab); }

// Gives the height of a tab's body before scaling; drawScanPanel adds the frame parts and
// multiplies by the UI scale. These sums have to follow what the tab drawing code advances by, or
// the panel gets the wrong height and scroll range.
float PianoRollEditor::scanPanelBodyUnits (int tab, const SpectralAnalyzer& a) const
{
    switch (tab)
    {
        case ScanTab::layers:
        {
            const int count = scanLayers != nullptr ? static_cast<int> (scanLayers->layers.size()) : 0;
            // At most four rows of 30 are shown, plus a 12 unit line that counts the hidden
            // layers. Three layers give 90, six give 4 * 30 + 12 = 132. drawScanLayersTab steps by
            // the same 30 and 12.
            return 30.0f * std::min (count, 4) + (count > 4 ? 12.0f : 0.0f);
        }
        case ScanTab::look:
            // With the level curve off the sum is 296, with it on 228, since the first 68 units
            // drop out. Opening the advanced part adds 102 to either.
            return (a.useLevelCurve ? 0.0f : 68.0f) + 24.0f + 106.0f + 24.0f + 26.0f + 24.0f + 24.0f
                   + (scanPanelState.advancedOpen ? 102.0f : 0.0f);
        case ScanTab::notes: return 118.0f;
        case ScanTab::align: return 172.0f;
        default: return 262.0f;
    }
}

// Gives the colour that the active analyser uses for a level t from 0 to 1, with values outside
// that range clamped. Without an analyser the answer is black.
juce::Colour PianoRollEditor::sampleScanPalette (float t) const
{
    const auto* a = getActiveSpectralAnalyzer();
    if (a == nullptr)
        return juce::Colours::black;
    // An effective palette of -1 means the colour table is used instead of a named palette. The
    // level is rounded to a table index, so t = 0.5 gives 511.5 and picks entry 512; the clamp
    // keeps a t outside 0 to 1 inside the table.
    if (a->getEffectivePalette() == -1)
        return juce::Colour (a->getColourTable()[static_cast<size_t> (juce::jlimit (0, kGradientTableSize - 1,
                                                                                     static_cast<int> (std::lround (t * 1023.0f))))]);
    return paletteColour (a->palette, juce::jlimit (0.0f, 1.0f, t), 1.0f);
}

// Applies the analyser's tone mapping to a raw level: either the editable curve or the formula
// built from floor, knee and brightness, never both. Without an analyser the level passes through
// unchanged.
float PianoRollEditor::mapScanLevel (float level) const
{
    const auto* a = getActiveSpectralAnalyzer();
    if (a == nullptr)
        return level;
    if (a->useLevelCurve)
        return a->levelCurve.evaluate (level);
    return static_cast<float> (mapLevelCurve (level, a->floorDb, a->knee, a->brightness));
}

void PianoRollEditor::drawScanPanel (juce::Graphics& g)
{
    // A roll without a layer list never shows the panel (its analyser pointer stays as set).
    if (scanLayers == nullptr)
        return;
    auto& st = scanPanelState;
    // Hit rectangles describe one paint only. They are cleared before the early return below, so
    // controls of a panel that has just vanished, or of another tab, cannot answer a press.
    st.hits = {};
    // Rows that stay undrawn keep id -1, so a press cannot act on a layer that an earlier paint
    // had put in that row.
    st.rowLayerIds.fill (-1);
    auto& regions = hover.regions;
    regions.scanTipRects.fill ({});
    regions.scanOtherControls.clear();
    regions.scanViewport = regions.scanLayerList = {};
    // The list may have changed since the last paint, so the active layer is synchronised before
    // its analyser is fetched on the next line.
    syncActiveScanLayer();
    auto* a = getActiveSpectralAnalyzer();
    if (scanLayers == nullptr || scanLayers->layers.empty() || a == nullptr)
    {
        // pressScanPanel tests this rectangle first; emptying it lets presses through to the roll
        // while there is nothing to show.
        scanPanelRect = {};
        regions.scanLayerCount = 0;
        // A finished preview or a running analysis has no layer left to belong to, so it is
        // dropped together with the panel.
        if (scanPreview.result != nullptr || scanPreview.busy)
            discardExtractionPreview();
        return;
    }
    const float s = uiScale();
    const auto accent = getTheme().getAccentColour();
    const int tab = getScanPanelTab();
    st.extractTabShown = tab == ScanTab::extract;

    // placement
    const float W = 320.0f * s;
    const float gridLeft = static_cast<float> (keyboardWidth), gridTop = static_cast<float> (headerHeight);
    const float gridRight = static_cast<float> (getWidth());
    // the owner's status bar lies over the roll's bottom: the panel keeps above it
    const auto ownerStatusBarArea = getOwnerStatusBarArea (*this);
    // The bottom limit is 4 units above the status bar, but never closer to the header than 138
    // units: the smallest panel height of 114 plus the 24 units of margin used for H below.
    const float gridBottom = ownerStatusBarArea.isEmpty()
                                 ? static_cast<float> (getHeight())
                                 : juce::jlimit (gridTop + 114.0f * s + 24.0f * s, static_cast<float> (getHeight()),
                                                 static_cast<float> (ownerStatusBarArea.getY()) - 4.0f * s);
    // The sum is title 34, gap 8, tabs 26, the body, padding 10 and footer 34; with hidden
    // settings only the title remains. The first three add up to the 68 at which the body
    // rectangle starts. The notes tab, for example, needs 112 + 118 = 230 units.
    const float content = (st.settingsHidden ? 34.0f : 34.0f + 8.0f + 26.0f + scanPanelBodyUnits (tab, *a) + 10.0f + 34.0f) * s;
    // The panel shrinks to the room available and the body scrolls for the rest. At scale 1 with
    // 260 pixels between header and bottom limit, the extract tab wants 374 but gets 236, leaving
    // a scroll range of 138.
    const float H = std::min (content, std::max (114.0f * s, gridBottom - gridTop - 24.0f * s));
    auto& scroll = hover.scrolls.scanPanelScroll;
    regions.scanPanelMaxScroll = std::max (0.0f, content - H);
    // The stored scroll is clamped at each paint because the range changes with the tab, the
    // number of layers and the window height.
    scroll = juce::jlimit (0.0f, regions.scanPanelMaxScroll, scroll);
    // The home position is the lower right corner of the grid, and st.offset is the distance the
    // user has dragged the panel from it. The clamps below limit only the drawn position; the
    // offset itself is left as it is.
    float x = gridRight - 52.0f * s - W + st.offset.x;
    float y = gridBottom - 12.0f * s - H + st.offset.y;
    // The right limit comes from the side panel area. It is not allowed below gridLeft, since
    // juce::jlimit needs a lower bound that does not exceed the upper one.
    const float maxX = std::max (gridLeft, static_cast<float> (getSidePanelArea().getRight()) - W);
    x = juce::jlimit (gridLeft, maxX, x);
    y = juce::jlimit (gridTop, std::max (gridTop, gridBottom - H), y);
    const R panel (x, y, W, H);

    exactFillVerticalGradientRoundedRect (
        g, juce::ColourGradient (juce::Colour (0xf20e1220), x, y, juce::Colour (0xf2060a12), x, panel.getBottom(), false), panel, 7.0f * s);
    g.setColour (juce::Colour (0xff39465e));
    g.drawRoundedRectangle (panel, 7.0f * s, 1.0f);
    const R title (x, y, W, 34.0f * s);
    {
        juce::Path wash;
        wash.addRoundedRectangle (title.getX(), title.getY(), title.getWidth(), title.getHeight(), 7.0f * s, 7.0f * s, true, true,
                                  false, false);
        g.setColour (juce::Colour (0x14ffffff));
        g.fillPath (wash);
    }
    // This covers the whole title strip, including the pill and buttons drawn on it later.
    // pressScanPanel therefore tests it last, after those controls.
    st.hits.titleBar = title;
    g.setFont (makeJuraSemiBoldFont (16.0f));
    g.setColour (juce::Colours::white);
    tq::exactDrawText (g, "Scan", R (x + 16.0f * s, y, 60.0f * s, title.getHeight()), juce::Justification::centredLeft, false);
    if (st.locked)
    {
        const R badge (x + 56.0f * s, title.getCentreY() - 7.0f * s, 48.0f * s, 14.0f * s);
        g.setColour (juce::Colour (0x40f59e0b));
        g.fillRoundedRectangle (badge, 3.0f * s);
        g.setFont (makeSairaSemiBoldFont (8.0f));
        g.setColour (juce::Colour (0xfff59e0b));
        tq::exactDrawText (g, "LOCKED", badge, juce::Justification::centred, false);
    }
    // The cast selects the overload that takes 0 to 255, so 0x28 means 40 of 255. The float
    // overload would expect a fraction from 0 to 1.
    g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (0x28)));
    for (int i = -2; i <= 2; ++i)
        g.fillEllipse (R (2.0f * s, 2.0f * s).withCentre ({ title.getCentreX() + 6.0f * s * i, title.getCentreY() }));

    ScanWidgetPainter w (g, s, accent);
    // With hidden settings the title bar is the only hit rectangle set, so the panel can still be
    // dragged and its right-click menu opened, but nothing else responds.
    if (! st.settingsHidden)
    {
        // detail pill, A|B and CLEAR
        const auto pillFont = makeJuraSemiBoldFont (10.5f);
        const juce::String pillText = "FFT " + a->getDetailLabel() + juce::String (juce::CharPointer_UTF8 (" \xe2\x96\xbc"));
        const float pillW = textWidth (pillFont, pillText) + 14.0f * s;
        st.hits.fftPill = { panel.getRight() - 12.0f * s - pillW, title.getCentreY() - 10.0f * s, pillW, 20.0f * s };
        w.drawScanButton (st.hits.fftPill, pillText, false);
        // When no comparison is possible the button is drawn in grey and hits.ab stays empty, so a
        // press there falls through to the title bar and starts moving the panel. The tip
        // rectangle is set in both cases.
        const bool abOn = scanLayers->canToggleAB();
        const R ab (panel.getRight() - 154.0f * s, title.getCentreY() - 11.0f * s, 42.0f * s, 22.0f * s);
        if (abOn)
        {
            w.drawScanButton (ab, "A|B", true);
            st.hits.ab = ab;
        }
        else
        {
            g.setColour (juce::Colour (0xff475569));
            g.drawRoundedRectangle (ab, 3.0f * s, 0.8f * s);
            g.setFont (makeJuraSemiBoldFont (10.5f));
            g.setColour (juce::Colour (0xff64748b));
            tq::exactDrawText (g, "A|B", ab, juce::Justification::centred, false);
        }
        const auto clearFont = makeJuraSemiBoldFont (11.0f);
        const juce::String clearText = juce::String (juce::CharPointer_UTF8 ("\xe2\x9c\x95")) + "  CLEAR";
        const float clearW = textWidth (clearFont, clearText) + 16.0f * s;
        const R clear (ab.getX() - 8.0f * s - clearW, title.getCentreY() - 11.0f * s, clearW, 22.0f * s);
        const bool under = clear.contains (st.hoverAt);
        g.setGradientFill (juce::ColourGradient (juce::Colour (under ? 0xe04a1620 : 0xe0301018), clear.getX(), clear.getY(),
                                                 juce::Colour (0xf0180810), clear.getX(), clear.getBottom(), false));
        g.fillRoundedRectangle (clear, 3.0f * s);
        g.setColour (juce::Colour (under ? 0xfff87171 : 0xffb04a4a));
        g.drawRoundedRectangle (clear, 3.0f * s, 0.8f * s);
        g.setFont (clearFont);
        g.setColour (under ? juce::Colours::white : juce::Colour (0xfffca5a5));
        tq::exactDrawText (g, clearText, clear, juce::Justification::centred, false);
        st.hits.clear = clear;
        regions.scanTipRects[kTipAB] = ab;
        regions.scanTipRects[kTipFft] = st.hits.fftPill;
        regions.scanTipRects[kTipClear] = clear;

        // tabs
        const float tabTop = y + 42.0f * s;
        // The tabs share the width left after 16 units of margin on each side and four gaps of 3.
        // At scale 1 that is (320 - 32 - 12) / 5 = 55.2 pixels each.
        const float tabW = (W - 32.0f * s - 4.0f * 3.0f * s) / 5.0f;
        g.setFont (makeSairaSemiBoldFont (10.5f));
        for (int i = 0; i < 5; ++i)
        {
            const R t (x + 16.0f * s + i * (tabW + 3.0f * s), tabTop, tabW, 22.0f * s);
            st.hits.tabs[static_cast<size_t> (i)] = t;
            regions.scanTipRects[static_cast<size_t> (kTipTabs + i)] = t;
            const bool current = i == tab, under = t.contains (st.hoverAt);
            juce::Path shape;
            shape.addRoundedRectangle (t.getX(), t.getY(), t.getWidth(), t.getHeight(), 5.0f * s, 5.0f * s, true, true, false, false);
            g.setColour (juce::Colour (current ? 0xff0d1120 : (under ? 0xff141a2a : 0xff0a0d16)));
            g.fillPath (shape);
            g.setColour (current ? accent.withAlpha (0.55f) : juce::Colour (under ? 0xff3b4a63 : 0xff222b3c));
            g.strokePath (shape, juce::PathStrokeType (1.0f));
            if (current)
            {
                g.setColour (accent);
                g.fillRect (t.withTop (t.getBottom() - 2.0f * s));
            }
            g.setColour (current ? juce::Colours::white : juce::Colour (under ? 0xffc7d2e2 : 0xff7f8ea6));
            tq::exactDrawText (g, kTabNames[i], t, juce::Justification::centred, false);
        }
        g.setColour (juce::Colour (0xff2a3446));
        g.fillRect (R (x + 16.0f * s, tabTop + 22.0f * s, W - 32.0f * s, 1.0f));

        // body, clipped and scrolled
        const R body (x, y + 68.0f * s, W, std::max (0.0f, H - (68.0f + 34.0f) * s));
        st.hits.body = body;
        regions.scanViewport = body;
        {
            juce::Graphics::ScopedSaveState save (g);
            g.reduceClipRegion (body.toNearestInt());
            w.x = x + 16.0f * s;
            w.width = W - 32.0f * s;
            // Scrolling simply moves the painter's start upwards. Rows are still laid out in full,
            // and the clip region hides what falls outside the body.
            w.y = body.getY() + 4.0f * s - scroll;
            w.advance = 24.0f * s;
            switch (tab)
            {
                case ScanTab::layers: drawScanLayersTab (w, *a); break;
                case ScanTab::look: drawScanLookTab (w, *a); break;
                case ScanTab::notes: drawScanNotesTab (w); break;
                case ScanTab::align: drawScanAlignTab (w, *a); break;
                default: drawScanExtractTab (w, *a); break;
            }
        }
        // controls scrolled out of the body cannot be hit
        clipScanPanelHits (body);

        // footer
        const R footer (x, panel.getBottom() - 34.0f * s, W, 34.0f * s);
        g.setColour (juce::Colour (0xff0a0e1a));
        g.fillRect (footer.reduced (1.0f, 0.0f).withTrimmedBottom (6.0f * s));
        g.fillRoundedRectangle (footer.reduced (1.0f, 0.0f).withTrimmedTop (footer.getHeight() - 12.0f * s).withTrimmedBottom (1.0f), 6.0f * s);
        g.setColour (juce::Colour (0xff2a3446));
        g.fillRect (R (x, footer.getY(), W, 1.0f));
        const bool monitorFlag = processor != nullptr && processor->scanRunning.load();
        // The three choices are held in two flags. Monitor off means SYNTH; monitor on means AUDIO
        // when scanRunning is set and BOTH when it is not. Without a processor that flag reads
        // false, so AUDIO is not highlighted.
        const int selected = ! a->monitorOn.load() ? 1 : (monitorFlag ? 0 : 2);
        const auto chipFont = makeJuraSemiBoldFont (10.5f);
        float cx = x + 16.0f * s;
        const char* chipNames[3] = { "AUDIO", "SYNTH", "BOTH" };
        for (int i = 0; i < 3; ++i)
        {
            const R chip (cx, footer.getCentreY() - 10.0f * s, textWidth (chipFont, chipNames[i]) + 14.0f * s, 20.0f * s);
            st.hits.monitor[static_cast<size_t> (i)] = w.drawScanButton (chip, chipNames[i], i == selected);
            regions.scanTipRects[static_cast<size_t> (kTipMonitor + i)] = chip;
            cx = chip.getRight() + 3.0f * s;
        }
        const float traceW = textWidth (chipFont, "TRACE") + 14.0f * s;
        st.hits.trace = w.drawScanButton (R (footer.getRight() - 16.0f * s - traceW, footer.getCentreY() - 10.0f * s, traceW, 20.0f * s),
                                          "TRACE", traceTool.traceMode);
        regions.scanTipRects[kTipTrace] = st.hits.trace;
        // cx already includes the gap after the last chip, so that gap is taken off before adding
        // the 10 units between the chips and the gain bar.
        const float barLeft = cx - 3.0f * s + 10.0f * s;
        // The bar takes the space up to the TRACE button, but keeps at least 20 units however wide
        // the chip texts are.
        const float barW = std::max (20.0f * s, st.hits.trace.getX() - 12.0f * s - barLeft);
        const R bar (barLeft, footer.getCentreY() - 2.0f * s, barW, 4.0f * s);
        g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (0x24)));
        g.fillRoundedRectangle (bar, 2.0f * s);
        const float gain = juce::jlimit (0.0f, 1.0f, a->monitorGain.load());
        g.setColour (accent.withAlpha (a->monitorOn.load() ? 0.85f : 0.3f));
        g.fillRoundedRectangle (bar.withWidth (gain * barW), 2.0f * s);
        g.setColour (juce::Colours::white);
        g.fillEllipse (R (7.0f * s, 7.0f * s).withCentre ({ bar.getX() + gain * barW, bar.getCentreY() }));
        // The bar is only 4 units high, so its hit area grows by 6 above and below to 16. Its
        // width stays the same, because fractionAcross reads the gain from it.
        st.hits.gainBar = bar.expanded (0.0f, 6.0f * s);
        regions.scanTipRects[kTipGain] = st.hits.gainBar;

        if (regions.scanPanelMaxScroll > 0.5f)
        {
            const R track (panel.getRight() - 3.0f * s, body.getY(), 3.0f * s, body.getHeight());
            g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (20)));
            g.fillRect (track);
            // The thumb shows how much of the content is visible, with a minimum of 12 units so
            // that it can still be seen. At scale 1, a body of 134 and content of 374 give a thumb
            // of about 48, which travels the remaining 86 as the scroll goes from 0 to its
            // maximum.
            const float thumbH = std::max (12.0f * s, body.getHeight() / content * track.getHeight());
            const float at = scroll / regions.scanPanelMaxScroll * (track.getHeight() - thumbH);
            g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (72)));
            g.fillRect (track.withY (track.getY() + at).withHeight (thumbH));
        }
        // The preview was built for one MPE pitch bend range. When the processor's range differs,
        // it is rebuilt here while the extract tab is open. The tab has been painted by now, so
        // its note count in this paint is still the earlier one.
        if (tab == ScanTab::extract && scanPreview.result != nullptr && processor != nullptr
            && processor->mpePitchBendRange.load() != scanPreview.bendRange)
            rebuildExtractionPreview();
    }
    regions.scanSettingsHidden = st.settingsHidden;
    regions.scanLayerCount = static_cast<int> (scanLayers->layers.size());
    regions.scanLevelFromLayer = a->wholeLayerReference;
    // Stored last, so the press code sees the rectangle that goes with the hits filled above.
    scanPanelRect = panel;
}

// Cuts the hit rectangles of the scrolling tabs down to the visible body. The title bar, tabs,
// footer controls and title buttons are left out because they lie outside the body and would
// become empty. A new control in a tab has to be added to this list. Copies already placed in the
// hover regions keep their full size.
void PianoRollEditor::clipScanPanelHits (const juce::Rectangle<float>& body)
{
    auto& h = scanPanelState.hits;
    // Two rectangles that do not overlap give an empty one, which holds() refuses; a half visible
    // control keeps only its visible part.
    const auto clip = [&body] (R& r) { r = r.getIntersection (body); };
    for (auto* r : { &h.engineNative, &h.engineClassic, &h.straight, &h.bent, &h.keepTuning, &h.analyze, &h.accept,
                     &h.discard, &h.levelEach, &h.levelWhole, &h.threshold, &h.brightness, &h.graph, &h.strip,
                     &h.curveSimple, &h.curveCustom, &h.fineView, &h.visibleRange, &h.expander, &h.reset, &h.lineWidth,
                     &h.noise, &h.ridge, &h.behind, &h.above, &h.ghost, &h.traceSmoothing, &h.traceQuantize, &h.bpm,
                     &h.stretch, &h.offset, &h.anchorSnap, &h.octaveDown, &h.octaveUp, &h.tuneDown, &h.tuneUp, &h.channel })
        clip (*r);
    for (auto& row : h.rows)
        for (auto* r : { &row.row, &row.visible, &row.swatch, &row.opacity, &row.solo, &row.up, &row.down, &row.remove })
            clip (*r);
    for (auto& r : h.curvePoints)
        clip (r);
    for (auto& r : h.stops)
        clip (r);
}

// Draws a window of up to four rows from the layer list, starting at the stored first index, and
// records for each row its hit rectangles and layer id so that pressScanLayersTab can find the
// layer again.
void PianoRollEditor::drawScanLayersTab (ScanWidgetPainter& w, SpectralAnalyzer&)
{
    auto& st = scanPanelState;
    auto& g = w.g;
    const float s = w.s;
    const auto& layers = scanLayers->layers;
    const int count = static_cast<int> (layers.size());
    auto& first = hover.scrolls.scanLayerListFirst;
    // With six layers the first row can be 0 to 2. Clamping here also pulls the window back after
    // layers were removed, so the four slots stay filled while there are enough layers.
    first = juce::jlimit (0, std::max (0, count - 4), first);
    const float listTop = w.y;
    for (int row = 0; row < 4 && first + row < count; ++row)
    {
        const auto& layer = layers[static_cast<size_t> (first + row)];
        auto& hits = st.hits.rows[static_cast<size_t> (row)];
        // The press uses this id and not the list position, so it still finds the right layer if
        // the list was reordered after the paint.
        st.rowLayerIds[static_cast<size_t> (row)] = layer.id;
        const R r (w.x, w.y, w.width, 30.0f * s);
        hits.row = r;
        if (layer.id == scanLayers->activeLayerId)
        {
            g.setColour (w.accent.withAlpha (0.11f));
            g.fillRoundedRectangle (r.reduced (0.0f, 2.0f * s), 4.0f * s);
            g.setColour (w.accent.withAlpha (0.32f));
            g.drawRoundedRectangle (r.reduced (0.0f, 2.0f * s), 4.0f * s, 1.0f);
        }
        const float mid = r.getCentreY();
        hits.visible = { r.getX() + 4.0f * s, mid - 7.0f * s, 17.0f * s, 14.0f * s };
        g.setColour (juce::Colour (layer.visible ? 0xffb9c8dc : 0xff46556b));
        g.drawRoundedRectangle (hits.visible, 3.0f * s, 1.0f);
        if (layer.visible)
            g.fillEllipse (R (5.0f * s, 5.0f * s).withCentre (hits.visible.getCentre()));
        hits.swatch = { hits.visible.getRight() + 6.0f * s, mid - 6.0f * s, 12.0f * s, 12.0f * s };
        const auto* analyzer = dynamic_cast<const SpectralAnalyzer*> (layer.analyzer.get());
        // A single colour stands for the whole palette, taken at about 0.72 of the range: entry
        // 736 of 1023 in the custom table, 0.72 directly for a named palette. A layer whose
        // analyser is missing or of another type gets the named palette.
        const auto swatch = analyzer != nullptr && analyzer->usesCustomGradient()
                                ? juce::Colour (analyzer->getColourTable()[736])
                                : paletteColour (layer.paletteIndex, 0.72f, 1.0f);
        g.setColour (swatch);
        g.fillRoundedRectangle (hits.swatch, 3.0f * s);
        // The opacity bar ends 68 units before the right edge, which leaves room for the S, arrow
        // and x chips. The name is cut to the space between the swatch and this bar.
        hits.opacity = { r.getRight() - 116.0f * s, mid - 6.0f * s, 48.0f * s, 12.0f * s };
        const float nameLeft = hits.swatch.getRight() + 6.0f * s;
        g.setFont (makeJuraMediumFont (9.5f));
        g.setColour (juce::Colour (layer.visible ? 0xffd4deeb : 0xff65748a));
        const bool loading = layer.analyzer != nullptr && layer.analyzer->isLoading();
        tq::exactDrawText (g, layer.name + (loading ? "  ..." : ""), R (nameLeft, r.getY(), hits.opacity.getX() - 6.0f * s - nameLeft, r.getHeight()),
                    juce::Justification::centredLeft, true);
        const R track (hits.opacity.getX(), mid - 1.5f * s, hits.opacity.getWidth(), 3.0f * s);
        g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (0x24)));
        g.fillRect (track);
        const float o = juce::jlimit (0.0f, 1.0f, layer.opacity);
        g.setColour (w.accent.withAlpha (0.75f));
        g.fillRect (track.withWidth (o * track.getWidth()));
        g.setColour (juce::Colours::white);
        g.fillEllipse (R (6.0f * s, 6.0f * s).withCentre ({ track.getX() + o * track.getWidth(), mid }));
        // The chips are placed through the painter's own position, which is borrowed here and set
        // to the middle of the row. It has to be put back afterwards, or the next row would start
        // at the end of the chips.
        const float saveX = w.x, saveY = w.y;
        w.x = hits.opacity.getRight() + 6.0f * s;
        w.y = mid;
        w.drawScanChip (hits.solo, "S", 16.0f, layer.solo);
        w.drawScanChip (hits.up, juce::String (juce::CharPointer_UTF8 ("\xe2\x96\xb2")), 13.0f, false);
        w.drawScanChip (hits.down, juce::String (juce::CharPointer_UTF8 ("\xe2\x96\xbc")), 13.0f, false);
        w.drawScanChip (hits.remove, "x", 16.0f, false);
        w.x = saveX;
        w.y = saveY + 30.0f * s;
        // The row's small controls are also handed to the hover code as separate areas inside the
        // row.
        for (const auto* c : { &hits.visible, &hits.swatch, &hits.opacity, &hits.solo, &hits.up, &hits.down, &hits.remove })
            hover.regions.scanOtherControls.push_back (*c);
    }
    hover.regions.scanLayerList = { w.x, listTop, w.width, w.y - listTop };
    if (count > 4)
    {
        // With seven layers and first = 2, the line shows 2 above and 7 - 4 - 2 = 1 below. A side
        // with nothing hidden is left out.
        const int above = first, below = count - 4 - first;
        juce::String line;
        if (above > 0)
            line << juce::String (juce::CharPointer_UTF8 ("\xe2\x96\xb4")) << " " << above << "  ";
        if (below > 0)
            line << juce::String (juce::CharPointer_UTF8 ("\xe2\x96\xbe")) << " " << below;
        g.setFont (makeJuraMediumFont (9.0f));
        g.setColour (juce::Colour (0xff6b7a90));
        tq::exactDrawText (g, line, R (w.x, w.y, w.width, 12.0f * s), juce::Justification::centredLeft, false);
        w.y += 12.0f * s;
    }
}

// Shows the extraction settings held in scanPreview and the buttons that act on them. Engine 1 is
// classic and 0 native. Notes mode 2 is bent, 1 straight with tuning kept and 0 plain straight.
void PianoRollEditor::drawScanExtractTab (ScanWidgetPainter& w, SpectralAnalyzer& a)
{
    auto& h = scanPanelState.hits;
    auto& x = scanPreview;
    auto& tips = hover.regions.scanTipRects;
    const float s = w.s;
    const auto* layer = scanLayers->getActiveLayer();
    // The two value rows need a rectangle to write to, but a press on them does nothing, so it
    // goes into this local one.
    juce::Rectangle<float> none;
    w.drawScanValueRow ("Source", layer != nullptr ? layer->name : juce::String ("-"), 150.0f, none);
    const bool classic = x.engine == 1;
    hover.regions.scanClassicEngine = classic;
    juce::String range = "whole layer";
    if (classic)
        range = "whole layer (classic)";
    else if (timeSelectionActive && timeSelectionEnd - timeSelectionStart > 1.0e-6)
        range = "selection " + formatBarBeat (timeSelectionStart) + " - " + formatBarBeat (timeSelectionEnd);
    w.drawScanValueRow ("Range", range, 150.0f, none);
    w.drawScanChoiceRow ("Engine", { "NATIVE", "CLASSIC" }, classic ? 1 : 0, { &h.engineNative, &h.engineClassic });
    const bool bent = x.notesMode == 2;
    w.drawScanChoiceRow ("Notes", { "STRAIGHT", "BENT" }, bent ? 1 : 0, { &h.straight, &h.bent });
    // In bent mode the toggle is not drawn and its hit rectangle stays empty, but its row height
    // is still skipped. The buttons below keep their place, and the body height stays at the fixed
    // 262 units.
    if (! bent)
        w.drawScanToggleRow ("Keep tuning", x.keepTuning, h.keepTuning);
    else
        w.y += w.advance;
    tips[kTipNative] = h.engineNative;
    tips[kTipClassic] = h.engineClassic;
    tips[kTipStraight] = h.straight;
    tips[kTipBent] = h.bent;
    tips[kTipKeepTuning] = h.keepTuning;

    const bool classicRunning = scanExtraction.isClassicRunning();
    juce::String info;
    if (classic)
        info = classicRunning ? "Classic: extracting..." : "Classic: grid extractor, inserts straight into the sketch (undo to revert).";
    else
        info = x.status.isNotEmpty() ? x.status : "Analyze the active layer with the new engine; preview appears on the roll.";
    w.g.setFont (makeJuraMediumFont (10.5f));
    w.g.setColour (juce::Colour (0xffcbd5e1));
    tq::exactDrawText (w.g, info, R (w.x, w.y, w.width, 16.0f * s), juce::Justification::centredLeft, true);
    w.y += 16.0f * s;
    // Only the first warning fits the line, so it is preceded by the number of warnings, as in "3
    // warnings: ". The row takes its 16 units even when there is none, which stops the buttons
    // from jumping.
    juce::String warning;
    if (! x.warnings.empty())
        warning = juce::String (static_cast<int> (x.warnings.size())) + " warning" + (x.warnings.size() > 1 ? "s: " : ": ")
                  + x.warnings.front();
    w.g.setColour (juce::Colour (0xfff59e0b));
    tq::exactDrawText (w.g, warning, R (w.x, w.y, w.width, 16.0f * s), juce::Justification::centredLeft, true);
    w.y += 16.0f * s;

    // Both engines need a finished analysis of the layer; until there is one, the extract button
    // is passed false here, just as Accept is while there are no notes.
    const bool hasData = a.getShownOrLatestAnalysis() != nullptr;
    // The classic engine has no preview step, so Accept and Discard are passed false, but still
    // drawn to keep the layout the same for both engines.
    if (classic)
    {
        w.drawScanActionButton (classicRunning ? "Extracting...  (click to cancel)" : "Extract (classic)", hasData, true, h.analyze);
        w.drawScanActionButton ("Accept", false, true, h.accept);
        w.drawScanActionButton ("Discard preview", false, false, h.discard);
    }
    else
    {
        w.drawScanActionButton (x.busy ? "Analyzing...  (click to cancel)" : "Analyze", hasData, true, h.analyze);
        w.drawScanActionButton (x.notes.empty() ? juce::String ("Accept")
                                                : "Accept " + juce::String (static_cast<int> (x.notes.size())) + " notes",
                                ! x.notes.empty(), true, h.accept);
        w.drawScanActionButton ("Discard preview", ! x.notes.empty() || x.busy, false, h.discard);
    }
    tips[kTipAnalyze] = h.analyze;
    tips[kTipAnalyze + 1] = h.accept;
    tips[kTipAnalyze + 2] = h.discard;
}

// Returns true when the panel has used the press and false when the roll below should have it. The
// tests run from the small controls to the title bar, and a press on an empty part of the panel
// still counts as used.
bool PianoRollEditor::pressScanPanel (const RollPointer& p)
{
    auto* a = getActiveSpectralAnalyzer();
    if (a == nullptr || ! holds (scanPanelRect, p.position))
        return false;
    auto& st = scanPanelState;
    const bool right = p.modifiers.isPopupMenu();
    // A locked panel lets left presses through to the roll. Right presses still work, since the
    // menu they open is the way to unlock it.
    if (! right && st.locked)
        return false;
    const auto pt = p.position;
    const auto& h = st.hits;
    if (right)
    {
        pressScanPanelRight (p, *a);
        return true;
    }
    const auto done = [this] { repaint(); return true; };
    if (holds (h.ab, pt))
    {
        toggleScanAB();
        return done();
    }
    if (holds (h.clear, pt))
    {
        // The count is taken before clearing, since the tip reports it afterwards.
        const int n = static_cast<int> (scanLayers->layers.size());
        clearScanLayers();
        showHeaderTip ("Scan cleared", juce::String (n) + (n == 1 ? " layer removed" : " layers removed"));
        return done();
    }
    for (int c = 0; c < 3; ++c)
        if (holds (h.monitor[static_cast<size_t> (c)], pt))
        {
            // This is the reverse of the choice made when drawing the footer: AUDIO sets both
            // flags, SYNTH clears both and BOTH sets only the monitor flag.
            a->monitorOn.store (c != 1);
            if (processor != nullptr)
                processor->scanRunning.store (c == 0);
            return done();
        }
    if (holds (h.gainBar, pt))
    {
        // The value changes on the press itself, and the drag goes on from there. The rectangle is
        // copied, so later moves are measured against the bar as it was when pressed, even if the
        // footer is laid out anew.
        st.dragMode = ScanDrag::monitorGain;
        st.dragRect = h.gainBar;
        a->monitorGain.store (fractionAcross (h.gainBar, pt.x));
        return done();
    }
    if (holds (h.trace, pt))
    {
        traceTool.traceMode = ! traceTool.traceMode;
        return done();
    }
    for (int i = 0; i < 5; ++i)
        if (holds (h.tabs[static_cast<size_t> (i)], pt))
        {
            auto& settings = AppSettings::getInstance();
            // The choice is saved right away and read back through getScanPanelTab at the next
            // paint. The scroll returns to 0 because the new tab has its own height.
            settings.scanPanelTab = i;
            settings.saveSettings();
            st.extractTabShown = i == ScanTab::extract;
            hover.scrolls.scanPanelScroll = 0.0f;
            return done();
        }
    if (holds (h.body, pt))
    {
        switch (getScanPanelTab())
        {
            case ScanTab::layers: pressScanLayersTab (pt); break;
            case ScanTab::extract: pressScanExtractTab (pt); break;
            default: pressScanLookNotesAlign (p, *a); break;
        }
        return done();
    }
    if (holds (h.fftPill, pt))
    {
        showScanDetailMenu (*a);
        return done();
    }
    if (holds (h.titleBar, pt))
    {
        // Keeps the pointer position minus the current offset. Pressed at x = 500 with an offset
        // of 20, grabFrom is 480, and moving to 530 gives an offset of 50, so the panel follows
        // without jumping to the pointer.
        st.grab = true;
        st.grabFrom = pt - st.offset;
    }
    return done();
}

// Handles note settings first, because each of them rebuilds the preview and ends the press.
// Engine and action buttons come after. There is no separate cancel branch: a press on the button
// while it reads "click to cancel" also goes to startScanAnalysis.
void PianoRollEditor::pressScanExtractTab (juce::Point<float> pt)
{
    const auto& h = scanPanelState.hits;
    auto& x = scanPreview;
    bool notesChanged = false;
    if (holds (h.straight, pt) && x.notesMode == 2)
        x.notesMode = 0, notesChanged = true;
    else if (holds (h.straight, pt))
        notesChanged = true;
    else if (holds (h.bent, pt))
        x.notesMode = 2, notesChanged = true;
    else if (holds (h.keepTuning, pt))
        x.keepTuning = ! x.keepTuning, notesChanged = true;
    if (notesChanged)
    {
        const bool bent = x.notesMode == 2;
        // Combines the two settings into one mode. Leaving bent with keepTuning on gives 1, with
        // it off 0. keepTuning is a field of its own, so the choice survives a change to bent and
        // back.
        x.notesMode = bent ? 2 : (x.keepTuning ? 1 : 0);
        rebuildExtractionPreview();
        return;
    }
    if (holds (h.engineNative, pt))
        x.engine = 0;
    else if (holds (h.engineClassic, pt))
        x.engine = 1;
    else if (holds (h.analyze, pt))
        startScanAnalysis();
    else if (holds (h.accept, pt))
        acceptExtractionPreview();
    else if (holds (h.discard, pt))
        discardExtractionPreview();
}

// Finds the pressed row by the ids stored at the last paint and acts on one control of it. A press
// on the row outside its controls makes the layer active.
void PianoRollEditor::pressScanLayersTab (juce::Point<float> pt)
{
    auto& st = scanPanelState;
    auto& list = *scanLayers;
    for (int row = 0; row < 4; ++row)
    {
        const auto& h = st.hits.rows[static_cast<size_t> (row)];
        const int id = st.rowLayerIds[static_cast<size_t> (row)];
        auto* layer = list.findLayer (id);
        if (layer == nullptr || ! holds (h.row, pt))
            continue;
        auto* analyzer = dynamic_cast<SpectralAnalyzer*> (layer->analyzer.get());
        // Changing the active id is followed by a sync each time, so that the rest of the editor
        // works with the newly active layer's analyser.
        const auto makeActive = [&] { list.setActive (id); syncActiveScanLayer(); };
        if (holds (h.visible, pt))
            list.setLayerVisible (id, ! layer->visible);
        else if (holds (h.swatch, pt))
        {
            // Steps through the five palettes, with 4 going back to 0. The index is held by the
            // layer and passed on to the analyser, because the swatch is drawn from the first and
            // the scan colours from the second.
            layer->paletteIndex = (layer->paletteIndex + 1) % 5;
            if (analyzer != nullptr)
                analyzer->setPalette (layer->paletteIndex);
        }
        else if (holds (h.opacity, pt))
        {
            layer->opacity = fractionAcross (h.opacity, pt.x);
            makeActive();
            st.dragMode = ScanDrag::opacity;
            // The drag remembers the layer by id, so it still finds it, or finds nothing, if the
            // list changes before the button is released.
            st.dragLayerId = id;
            st.dragRect = h.opacity;
        }
        else if (holds (h.solo, pt))
        {
            list.soloLayer (id, ! layer->solo);
            makeActive();
        }
        else if (holds (h.remove, pt))
        {
            // A preview made from this layer has to go before the layer does. Previews of other
            // layers stay.
            if (scanPreview.result != nullptr && scanPreview.layerId == id)
                discardExtractionPreview();
            // The layer pointer must not be used after this call; the code below works only with
            // the list and the processor.
            list.remove (id);
            syncActiveScanLayer();
            if (list.layers.empty() && processor != nullptr)
                processor->scanRunning.store (false);
        }
        else if (holds (h.up, pt))
            list.moveLayer (id, 1);
        else if (holds (h.down, pt))
            list.moveLayer (id, -1);
        else
            makeActive();
        // One press acts on one row. The stored rectangles may no longer match the list after a
        // change, so no further row is tested until the next paint.
        return;
    }
}

void PianoRollEditor::showScanDetailMenu (SpectralAnalyzer& a)
{
    RollMenuItems items;
    // The menu id is the stored detail value plus 1, while the rows are ordered by size. That is
    // why 512, stored as 4, has id 5 and still comes first.
    const auto item = [&a] (int id, const char* text) { RollMenuItem m; m.id = id; m.text = text; m.ticked = a.fftDetail == id - 1; return m; };
    items.push_back (item (5, "512"));
    items.push_back (item (1, "1024"));
    items.push_back (item (2, "2048"));
    items.push_back (item (3, "4096"));
    items.push_back (item (4, "8192"));
    items.push_back (RollMenuItem::separator());
    items.push_back (item (6, "BLEND (multi-res 1k-8k)"));
    // The blend modes matter only for detail 5, so their rows appear only then. The heading gets
    // no id of its own, and the modes use ids 7 to 9.
    if (a.fftDetail == 5)
    {
        items.push_back (RollMenuItem::separator());
        RollMenuItem header;
        header.text = "Blend mode";
        items.push_back (header);
        const char* modes[3] = { "Sharp - resolutions must agree", "Bright - union of all", "Bands - bass long, treble short" };
        for (int i = 0; i < 3; ++i)
        {
            RollMenuItem m;
            m.id = 7 + i;
            m.text = modes[i];
            m.ticked = a.blendMode == i;
            items.push_back (m);
        }
    }
    // The menu answers later, when the layer may be gone or another one active. The callback
    // therefore keeps the id and looks the analyser up again, and does nothing when it is missing.
    const int layerId = scanLayers->activeLayerId;
    showRollPopupMenu (*this, items, scanPanelState.hits.fftPill.getBottomLeft(), [layerId] (PianoRollEditor& roll, int id)
    {
        auto* layer = roll.scanLayers != nullptr ? roll.scanLayers->findLayer (layerId) : nullptr;
        auto* an = layer != nullptr ? dynamic_cast<SpectralAnalyzer*> (layer->analyzer.get()) : nullptr;
        if (an == nullptr)
            return;
        bool changed = false;
        if (id >= 1 && id <= 6 && an->fftDetail != id - 1)
            an->fftDetail = id - 1, changed = true;
        else if (id >= 7 && id <= 9 && an->blendMode != id - 7)
            an->blendMode = id - 7, changed = true;
        // Choosing the entry that is already ticked ends here, which spares a reload of the
        // source.
        if (! changed)
            return;
        an->reloadSource();
        roll.startTimer (33);
        roll.repaint();
    });
}

// Offers the press to the swatches of the layers tab and the controls of the look tab first.
// Whatever they do not take opens the panel's own menu for hiding settings and locking.
void PianoRollEditor::pressScanPanelRight (const RollPointer& p, SpectralAnalyzer& a)
{
    auto& st = scanPanelState;
    const auto pt = p.position;
    const int tab = getScanPanelTab();
    if (! st.settingsHidden && holds (st.hits.body, pt))
    {
        if (tab == ScanTab::layers)
            for (int row = 0; row < 4; ++row)
                if (holds (st.hits.rows[static_cast<size_t> (row)].swatch, pt))
                {
                    showScanSwatchMenu (st.rowLayerIds[static_cast<size_t> (row)], pt);
                    return;
                }
        if (tab == ScanTab::look && pressScanLookRight (pt, a))
            return;
    }
    RollMenuItems items;
    RollMenuItem hide;
    hide.id = 1;
    // The text names what the choice will do, not the present state, and the callback just flips
    // the flag.
    hide.text = st.settingsHidden ? "Show Settings" : "Hide Settings";
    RollMenuItem lock;
    lock.id = 2;
    lock.text = st.locked ? "Unlock" : "Lock";
    items = { hide, lock };
    showRollPopupMenu (*this, items, pt, [] (PianoRollEditor& roll, int id)
    {
        auto& s = roll.scanPanelState;
        if (id == 1)
            s.settingsHidden = ! s.settingsHidden;
        else if (id == 2)
            s.locked = ! s.locked;
        roll.repaint();
    });
}

// Builds the palette menu for one layer. Ids 1 to 5 are the named palettes, 101 to 103 the low,
// mid and high gradient stops, 104 switches the custom gradient and 105 copies it. An unknown
// layer id, as from an undrawn row, opens no menu.
void PianoRollEditor::showScanSwatchMenu (int layerId, juce::Point<float> at)
{
    auto* layer = scanLayers->findLayer (layerId);
    auto* a = layer != nullptr ? dynamic_cast<SpectralAnalyzer*> (layer->analyzer.get()) : nullptr;
    if (a == nullptr)
        return;
    const bool custom = a->usesCustomGradient();
    RollMenuItems items;
    for (int i = 0; i < 5; ++i)
    {
        RollMenuItem m;
        m.id = i + 1;
        m.text = kPaletteNames[i];
        // A custom gradient takes the place of the named palette, so no palette is ticked while it
        // is on, even though the layer keeps its paletteIndex.
        m.ticked = ! custom && layer->paletteIndex == i;
        items.push_back (m);
    }
    items.push_back (RollMenuItem::separator());
    const auto add = [&items] (int id, const char* text, bool ticked, bool enabled)
    {
        RollMenuItem m;
        m.id = id;
        m.text = text;
        m.ticked = ticked;
        m.enabled = enabled;
        items.push_back (m);
    };
    add (104, "Use custom gradient", custom, true);
    add (101, "Custom gradient: low colour...", false, true);
    add (102, "Custom gradient: mid colour...", false, true);
    add (103, "Custom gradient: high colour...", false, true);
    add (105, "Copy custom gradient to all layers", false, custom);
    showRollPopupMenu (*this, items, at, [layerId] (PianoRollEditor& roll, int id)
    {
        auto* l = roll.scanLayers != nullptr ? roll.scanLayers->findLayer (layerId) : nullptr;
        auto* an = l != nullptr ? dynamic_cast<SpectralAnalyzer*> (l->analyzer.get()) : nullptr;
        if (an == nullptr)
            return;
        if (id >= 1 && id <= 5)
        {
            l->paletteIndex = id - 1;
            an->setPalette (id - 1);
        }
        else if (id == 104)
            an->setGradientFromPalette (! an->usesCustomGradient());
        else if (id >= 101 && id <= 103 && roll.colourPickerFeature != nullptr)
            roll.colourPickerFeature->openStopColourSelector (layerId, id - 101);
        else if (id == 105)
            for (auto& other : roll.scanLayers->layers)
            {
                auto* o = dynamic_cast<SpectralAnalyzer*> (other.analyzer.get());
                // Layers without a spectral analyser are passed over, and so is the source, which
                // already has the stops.
                if (o == nullptr || o == an)
                    continue;
                o->gradientStops = an->gradientStops;
                o->stopsSeeded = true;
                // The gradient may have been switched off while the menu was open. In that case
                // the other layers receive the stops but go back to showing their own palette.
                if (an->usesCustomGradient())
                {
                    o->customGradient = true;
                    o->applyCustomGradient();
                }
                else
                    o->setPalette (other.paletteIndex);
            }
        roll.repaint();
    });
}

// Continues whatever pressScanPanel or a tab started. Moving the panel comes first and needs no
// analyser; slider drags turn the pointer into a fraction of the rectangle saved at the press.
RollDragResult PianoRollEditor::dragScanPanel (const RollPointer& p)
{
    auto& st = scanPanelState;
    auto* a = getActiveSpectralAnalyzer();
    if (st.grab)
    {
        st.offset = p.position - st.grabFrom;
        return RollDragResult::done;
    }
    if (st.dragMode == ScanDrag::none || a == nullptr)
        return RollDragResult::pass;
    const float f = fractionAcross (st.dragRect, p.position.x);
    // Only settings that change the scan's colours need a new colour snapshot. Monitor gain, the
    // trace values and layer opacity switch this off.
    bool refresh = true;
    switch (st.dragMode)
    {
        // Maps the bar to -90 to 0 dB, so a quarter of the way gives -67.5. Moving this or the
        // brightness bar also turns the custom curve off, since mapScanLevel would otherwise
        // ignore both values.
        case ScanDrag::threshold: a->floorDb = -90.0f + 90.0f * f; a->useLevelCurve = false; break;
        case ScanDrag::brightness: a->brightness = 4.0f * f; a->useLevelCurve = false; break;
        case ScanDrag::monitorGain: a->monitorGain.store (f); refresh = false; break;
        case ScanDrag::traceSmoothing: releaseState.traceSmoothing = f; refresh = false; break;
        case ScanDrag::traceQuantize: releaseState.traceQuantize = f; refresh = false; break;
        case ScanDrag::lineWidth: a->lineWidth = 2.0f * f; break;
        case ScanDrag::noise: a->noiseSuppression = f; break;
        // The bar has four steps. A fraction of 0.6 gives 1.8, which rounds to 2.
        case ScanDrag::ridge: a->ridgeSmoothing = juce::jlimit (0, 3, static_cast<int> (std::lround (f * 3.0f))); break;
        case ScanDrag::opacity:
            if (auto* layer = scanLayers != nullptr ? scanLayers->findLayer (st.dragLayerId) : nullptr)
                layer->opacity = f;
            refresh = false;
            break;
        default:
            // Stop drags use numbers above those of curve points, so they have to be tested first;
            // the other way round a stop would be handled as a curve point.
            if (st.dragMode >= ScanDrag::stop)
                dragScanStop (p, *a);
            else if (st.dragMode >= ScanDrag::curvePoint)
                dragScanCurvePoint (p, *a);
            return RollDragResult::done;
    }
    if (refresh)
        a->rebuildColourSnapshot();
    return RollDragResult::done;
}

// Ends a panel move or a control drag and returns false when neither was going on, so the release
// can go to another handler.
bool PianoRollEditor::releaseScanPanel()
{
    auto& st = scanPanelState;
    if (! st.grab && st.dragMode == ScanDrag::none)
        return false;
    // A gradient stop that was pressed but not moved counts as a click and opens the colour picker
    // for that stop.
    const bool stop = st.dragMode >= ScanDrag::stop && ! st.stopMoved && st.stopIndex >= 0;
    // These are copied before the reset below, which sets both to -1, because the picker is opened
    // only after the drag state has been cleared.
    const int layerId = st.stopLayerId, index = st.stopIndex;
    st.grab = false;
    st.dragMode = ScanDrag::none;
    st.dragLayerId = -1;
    st.stopIndex = -1;
    st.stopMoved = false;
    st.stopLayerId = -1;
    if (stop && colourPickerFeature != nullptr)
        colourPickerFeature->openStopColourSelector (layerId, index);
    repaint();
    return true;
}

} // namespace tq
