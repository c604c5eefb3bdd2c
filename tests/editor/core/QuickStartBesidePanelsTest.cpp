// The Quick Start strip with the roll's own panels open, on the layout table's screens and
// scales: the strip lies over none of them (the scan panel, the image overlay's sliders, the
// Stamp and Brush panels, each with the mixer shown or not), the mixer at its first place lies
// over none of them either, and a press on the lowest control of each, where it is drawn, acts
// and leaves the strip open. Where the room left is narrower or lower than the strip, every
// control of it shows whole, scrolled into sight by the wheel, under the tool row.

#include "editor/core/LayoutAtEveryScale.h"

#include "editor/fx/FxMixerPanel.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/modals/settings/RollHelpStripPlacement.h"
#include "pianoroll/stamps/RollChordFeature.h"
#include "processor/scan/ScanTestFiles.h"

namespace tq::test
{
namespace
{

// The strip's title row as the roll shows it with its children: the bright pixels of the title
// and close, drawn alone, are bright in the roll painted whole.
void expectTitleRowOnTop (PianoRollEditor& roll, juce::Rectangle<float> titleRow)
{
    juce::Image alone (juce::Image::ARGB, roll.getWidth(), roll.getHeight(), true, juce::SoftwareImageType());
    {
        juce::Graphics g (alone);
        roll.drawHelpStrip (g);
    }
    const auto whole = paintToImage (roll);
    const auto area = titleRow.getSmallestIntegerContainer().getIntersection (roll.getLocalBounds());
    int bright = 0, shown = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (alone.getPixelAt (x, y).getBrightness() > 0.5f)
            {
                ++bright;
                shown += whole.getPixelAt (x, y).getBrightness() > 0.35f ? 1 : 0;
            }
    ASSERT_GT (bright, 0) << "no title drawn in " << titleRow.toString();
    EXPECT_GE (shown, bright * 9 / 10) << shown << " of the title row's " << bright << " bright pixels show in " << titleRow.toString();
}

struct PanelUnderTheStrip
{
    const char* name;
    std::function<void (PianoRollEditor&)> open, close;
    std::function<juce::Rectangle<float> (PianoRollEditor&)> panel, control;  // in the roll's pixels
    std::function<bool (PianoRollEditor&)> state;                              // what the control toggles
};

TEST_P (LayoutAtEveryScale, QuickStartLiesOverNoPanelOfTheRoll)
{
    const TempFolder dir { "tq-strip-panels-" };
    const auto wav = sineWav (dir, "tone.wav", 440.0, 1.0, 8000.0);
    auto& e = open();
    auto& roll = e.roll;
    const auto arpPill = [] (PianoRollEditor& r) {
        for (const auto& p : r.chordFeature->lastLayout().pills)
            if (p.control == PaletteControl::arp && p.value == 0)
                return p.r;
        return juce::Rectangle<float>();
    };
    const PanelUnderTheStrip panels[] = {
        { "scan panel",
          [&wav] (PianoRollEditor& r) {
              ASSERT_TRUE (r.addScanLayerFromFile (wav.getFullPathName(), 120.0, 0.0, {}, 0, false, false, 0.0, 0, 4, -1.0, -1.0));
              ASSERT_TRUE (waitIdle (*r.getActiveSpectralAnalyzer()));
          },
          [] (PianoRollEditor& r) { r.clearScanLayers(); }, [] (auto& r) { return r.scanPanelRect; },
          [] (auto& r) { return r.scanPanelState.hits.trace; }, [] (auto& r) { return r.traceTool.traceMode; } },
        { "image overlay",
          [] (PianoRollEditor& r) {
              r.overlayPicture.image = juce::Image (juce::Image::ARGB, 64, 64, true);
              r.overlayVisible = true;
          },
          [] (PianoRollEditor& r) {
              r.overlayVisible = false;
              r.overlayPicture.image = {};
          },
          [] (auto& r) { return r.overlayPicture.panelRect; }, [] (auto& r) { return r.overlayPicture.lockRect; },
          [] (auto& r) { return r.overlayPicture.aspectLocked; } },
        { "Stamp panel", [] (PianoRollEditor& r) { r.setTool (kToolStamp); }, [] (PianoRollEditor& r) { r.setTool (kToolPencil); },
          [] (auto& r) { return r.stampPaletteRect; }, arpPill, [] (auto& r) { return r.chordSelection.chordArpEnabled; } },
        { "Brush panel", [] (PianoRollEditor& r) { r.setTool (kToolBrush); }, [] (PianoRollEditor& r) { r.setTool (kToolPencil); },
          [] (auto& r) { return r.playbackCursor.brushPanelRect; }, [] (auto& r) { return r.brushTool.layout.snapRow; },
          [] (auto&) { return AppSettings::getInstance().brushSnapStart2; } },
    };
    auto& settings = AppSettings::getInstance();
    const auto kept = std::make_tuple (settings.brushSnapStart2, settings.mixerPanelX, settings.mixerPanelY);
    const juce::ScopeGuard restore { [&settings, kept] { std::tie (settings.brushSnapStart2, settings.mixerPanelX, settings.mixerPanelY) = kept; } };
    // The mixer closed, at its first place, and moved to the middle of the roll, where it leaves
    // the strip no room: the strip then lies over it, clear of the roll's panels still.
    enum class Mixer { closed, atItsPlace, inTheMiddle };
    for (const auto mode : { Mixer::closed, Mixer::atItsPlace, Mixer::inTheMiddle })
    {
        const bool mixer = mode != Mixer::closed;
        settings.mixerPanelX = mode == Mixer::inTheMiddle ? e.getWidth() / 4 : -1;
        settings.mixerPanelY = mode == Mixer::inTheMiddle ? e.getHeight() / 8 : -1;
        e.setMixerPanelOpen (mixer);
        e.resized();
        for (const auto& p : panels)
        {
            SCOPED_TRACE (juce::String (p.name) + (mixer ? " with the mixer" : "") + (mode == Mixer::inTheMiddle ? " in the middle" : ""));
            p.open (roll);
            roll.helpStripOpen = true;
            e.runTick();  // (the mixer's place reaches the strip)
            settle (e);
            e.runTick();  // (the mixer follows the panel the paint placed)
            settle (e);
            const auto panel = p.panel (roll), control = p.control (roll), strip = roll.helpStripRect;
            ASSERT_FALSE (panel.isEmpty()) << "not drawn";
            ASSERT_FALSE (strip.isEmpty()) << "the strip is not drawn";
            EXPECT_FALSE (strip.intersects (panel)) << "the strip " << strip.toString() << " over the panel " << panel.toString();
            EXPECT_GE (strip.getY(), static_cast<float> (roll.toolbarH)) << "the strip " << strip.toString() << " over the tool row";
            if (mode == Mixer::atItsPlace && e.mixerPanel->isVisible())
            {
                // (where the roll is wide enough for the three side by side, EXPRESSION left free)
                const auto shown = e.mixerPanelShownInRoll().toFloat();
                const float across = static_cast<float> (roll.getWidth()) - std::max (static_cast<float> (roll.keyboardWidth), roll.expressionToggleRect.getRight());
                if (across >= shown.getWidth() + panel.getWidth() + 276.0f * roll.uiScale())
                {
                    EXPECT_FALSE (strip.intersects (shown)) << "the strip " << strip.toString() << " under the mixer " << shown.toString();
                }
            }
            ASSERT_FALSE (control.isEmpty());
            const auto mixerShown = mixer && e.mixerPanel->isVisible() ? e.mixerPanelShownInRoll().toFloat() : juce::Rectangle<float>();
            // At its first place the mixer leaves the panel free; moved over it, it keeps its own.
            if (mode == Mixer::atItsPlace)
            {
                EXPECT_FALSE (mixerShown.intersects (panel)) << "the mixer " << mixerShown.toString() << " over the panel " << panel.toString();
            }
            else if (mixerShown.intersects (control))
            {
                p.close (roll);
                continue;  // (the mixer lies over it, the strip not)
            }
            const bool before = p.state (roll);
            EXPECT_EQ (clickAt (e, inEditor (e, roll, control.getCentre())), &roll) << "the control is under something else";
            settle (e);
            EXPECT_NE (p.state (roll), before) << "the press on " << control.toString() << " did not act (the strip "
                                               << strip.toString() << ")";
            EXPECT_TRUE (roll.helpStripOpen) << "the press went to the strip";
            p.close (roll);
        }
    }
    e.setMixerPanelOpen (false);
}

// The strip beside the mixer and a panel of the roll, in the screen's window, in one 40 px lower
// (the screen less a task bar) and in the lowest the standalone allows: it keeps under the tool
// row and over no panel of the roll, its title and close show on top and answer without
// scrolling, and the wheel over it brings each tab, the scale buttons and Dark/Light into sight
// whole (never cut at a side) and on top. Where no room beside the mixer holds it, the strip
// lies over the mixer, drawn over it, and leaves the mixer's title bar free to move it by.
TEST_P (LayoutAtEveryScale, QuickStartShowsEveryControlWholeBesideThePanels)
{
    const TempFolder dir { "tq-strip-whole-" };
    const auto wav = sineWav (dir, "tone.wav", 440.0, 1.0, 8000.0);
    auto& e = open();
    auto& roll = e.roll;
    const float s = roll.uiScale();
    auto& settings = AppSettings::getInstance();
    const auto kept = std::make_tuple (settings.mixerPanelX, settings.mixerPanelY);
    const juce::ScopeGuard restore { [&settings, kept] { std::tie (settings.mixerPanelX, settings.mixerPanelY) = kept; } };
    struct RollPanel
    {
        const char* name;
        std::function<void()> open, close;
    };
    const RollPanel rollPanels[] = {
        { "no panel", [] {}, [] {} },
        { "the scan panel",
          [&] {
              ASSERT_TRUE (roll.addScanLayerFromFile (wav.getFullPathName(), 120.0, 0.0, {}, 0, false, false, 0.0, 0, 4, -1.0, -1.0));
              ASSERT_TRUE (waitIdle (*roll.getActiveSpectralAnalyzer()));
          },
          [&] { roll.clearScanLayers(); } },
        { "the Stamp panel", [&] { roll.setTool (kToolStamp); }, [&] { roll.setTool (kToolPencil); } },
        { "the Brush panel", [&] { roll.setTool (kToolBrush); }, [&] { roll.setTool (kToolPencil); } },
    };
    const auto& h = roll.bandPress.helpStrip;
    const auto onTop = [&] (juce::Point<float> at) { return e.getComponentAt (e.getLocalPoint (&roll, at).roundToInt()) == &roll; };
    const auto paintRoll = [&] {
        e.runTick();
        paintToImage (roll);
        e.runTick();  // (the mixer follows the panels the paint placed)
        paintToImage (roll);
    };
    // (the strip alone, as the roll's paint draws it over the rest)
    const auto drawStrip = [&] {
        juce::Image image (juce::Image::ARGB, roll.getWidth(), roll.getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        roll.drawHelpStrip (g);
    };
    const int screenHigh = e.getHeight();
    for (const auto& p : rollPanels)
    {
        p.open();
        for (const float high : { 0.0f, -40.0f, 400.0f })  // (the screen's window, 40 px lower, 400 x the scale)
        {
            e.setSize (e.getWidth(), high > 0.0f ? juce::roundToInt (high * s) : screenHigh + juce::roundToInt (high));
            for (const int mixer : { 0, 1, 2 })  // closed, at its first place, moved to the middle
            {
                settings.mixerPanelX = mixer == 2 ? e.getWidth() / 4 : -1;
                settings.mixerPanelY = mixer == 2 ? e.getHeight() / 8 : -1;
                e.setMixerPanelOpen (mixer > 0);
                e.resized();
                SCOPED_TRACE (juce::String (p.name) + (mixer == 0 ? "" : mixer == 1 ? ", the mixer at its first place" : ", the mixer moved")
                              + ", a window " + juce::String (e.getHeight()) + " high");
                roll.helpStripOpen = true;
                paintRoll();
                for (int turn = 0; turn < 4 && h.scrollY > 0.0f; ++turn)  // (back to its top)
                {
                    juce::MouseWheelDetails up {};
                    up.deltaY = 5.0f;
                    roll.mouseWheelMove (pressOn (roll, roll.helpStripRect.getCentre()), up);
                    drawStrip();
                }
                const auto strip = roll.helpStripRect;
                ASSERT_FALSE (strip.isEmpty());
                EXPECT_GE (strip.getY(), static_cast<float> (roll.toolbarH)) << "the strip " << strip.toString() << " over the tool row";
                EXPECT_TRUE (roll.getLocalBounds().toFloat().contains (strip)) << "the strip " << strip.toString() << " leaves the roll";
                for (const auto& panel : quickStartStripPanels (roll, false))
                    EXPECT_FALSE (strip.intersects (panel)) << "the strip " << strip.toString() << " over " << panel.toString();
                // The title and close, unscrolled, on top of everything. At its first place the
                // mixer leaves the strip room where the roll is wide enough for the three side by
                // side; where the strip lies over it, the mixer's title bar stays free.
                const auto mixerShown = e.mixerPanelShownInRoll().toFloat();
                const bool overTheMixer = strip.intersects (mixerShown);
                float widths = mixerShown.getWidth() + 276.0f * s;  // (the narrowest strip and the gaps)
                for (const auto& panel : quickStartStripPanels (roll, false))
                    widths += panel.getWidth();
                // (the mixer keeps clear of EXPRESSION too)
                const float across = static_cast<float> (roll.getWidth()) - std::max (static_cast<float> (roll.keyboardWidth), roll.expressionToggleRect.getRight());
                if (mixer == 1 && across >= widths)
                {
                    EXPECT_FALSE (overTheMixer) << "the strip " << strip.toString() << " meets the mixer at its first place "
                                                << mixerShown.toString() << " with room for both";
                }
                if (overTheMixer)
                {
                    const auto grip = mixerShown.withHeight (std::min (mixerShown.getHeight(), 30.0f * s));
                    EXPECT_FALSE (strip.intersects (grip)) << "the strip " << strip.toString() << " over the mixer's title bar " << grip.toString();
                }
                const auto close = h.closeRect;
                EXPECT_NEAR (close.getWidth(), 24.0f * s, 0.5f) << "the close button cut: " << close.toString() << " in " << strip.toString();
                EXPECT_TRUE (onTop (close.getCentre())) << "the close button " << close.toString() << " under something";
                EXPECT_TRUE (onTop (strip.getTopLeft() + juce::Point<float> (24.0f * s, 20.0f * s)))
                    << "the title under something: the strip " << strip.toString() << ", the mixer " << mixerShown.toString();
                expectTitleRowOnTop (roll, strip.withHeight (quickStartStripTitleRow (s)));

                // Each control seen whole and on top, the wheel going down the strip.
                std::array<bool, 7> tabs {};
                std::array<bool, kHelpStripScales.size()> scales {};
                bool theme = false;
                const auto look = [&] {
                    const auto whole = [&] (juce::Rectangle<float> r, float w, float ht) {
                        return std::abs (r.getWidth() - w) < 0.5f && std::abs (r.getHeight() - ht) < 0.5f && onTop (r.getCentre());
                    };
                    for (size_t j = 0; j < tabs.size() && j < h.tabRects.size(); ++j)
                        tabs[j] = tabs[j] || whole (h.tabRects[j], 62.0f * s, 26.0f * s);
                    for (size_t j = 0; j < scales.size(); ++j)
                        scales[j] = scales[j] || whole (h.scaleRects[j], 34.0f * s, 26.0f * s);
                    theme = theme || whole (h.themeRect, 104.0f * s, 26.0f * s);
                };
                look();
                const float body = strip.getHeight() - 40.0f * s;
                juce::MouseWheelDetails wheel {};
                wheel.deltaY = -std::max (0.05f, (body - 28.0f * s) / (80.0f * s));
                for (int turn = 0; turn < 200 && h.scrollY < h.maxScrollY; ++turn)
                {
                    roll.mouseWheelMove (pressOn (roll, strip.getCentre()), wheel);
                    drawStrip();
                    look();
                }
                for (size_t j = 0; j < tabs.size(); ++j)
                    EXPECT_TRUE (tabs[j]) << "the tab " << j << " never whole in " << strip.toString();
                for (size_t j = 0; j < scales.size(); ++j)
                    EXPECT_TRUE (scales[j]) << "the " << kHelpStripScales[j] << " % button never whole in " << strip.toString();
                EXPECT_TRUE (theme) << "Dark/Light never whole in " << strip.toString();
                roll.helpStripOpen = false;
            }
        }
        p.close();
    }
    e.setMixerPanelOpen (false);
}

} // namespace
} // namespace tq::test
