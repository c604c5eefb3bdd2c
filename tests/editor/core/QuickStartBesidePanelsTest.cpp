// The Quick Start strip with the roll's own panels open, on the layout table's screens and
// scales: the strip lies over none of them (the scan panel, the image overlay's sliders, the
// Stamp and Brush panels, each with the mixer shown or not), and a press on the lowest control
// of each, where it is drawn, acts and leaves the strip open.

#include "editor/core/LayoutAtEveryScale.h"

#include "editor/fx/FxMixerPanel.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/stamps/RollChordFeature.h"
#include "processor/scan/ScanTestFiles.h"

namespace tq::test
{
namespace
{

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
    // the strip no room: the strip then lies under it (the mixer keeps its presses), clear of
    // the roll's panels still.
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
            settle (e);
            const auto panel = p.panel (roll), control = p.control (roll), strip = roll.helpStripRect;
            ASSERT_FALSE (panel.isEmpty()) << "not drawn";
            ASSERT_FALSE (strip.isEmpty()) << "the strip is not drawn";
            EXPECT_FALSE (strip.intersects (panel)) << "the strip " << strip.toString() << " over the panel " << panel.toString();
            EXPECT_GE (strip.getY(), static_cast<float> (roll.toolbarH)) << "the strip " << strip.toString() << " over the tool row";
            if (mode == Mixer::atItsPlace && e.mixerPanel->isVisible())
            {
                const auto shown = roll.getLocalArea (e.mixerPanel.get(), e.mixerPanel->getLocalBounds()).toFloat();
                EXPECT_FALSE (strip.intersects (shown)) << "the strip " << strip.toString() << " under the mixer " << shown.toString();
            }
            ASSERT_FALSE (control.isEmpty());
            if (mixer && e.mixerPanel->isVisible()
                && roll.getLocalArea (e.mixerPanel.get(), e.mixerPanel->getLocalBounds()).toFloat().intersects (control))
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

} // namespace
} // namespace tq::test
