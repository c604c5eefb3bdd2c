#pragma once

// The synth view's editor-side state: the floating built-in instrument window, where the
// mapping controls are lent, the attached side panel and the strip's hooks, the stop-at beat of
// a recording pass, and the pure rules of the quick-start card, the learn glow and the window
// fit after a plug-in editor docks again.

#include "hosting/FloatWindows.h"
#include "instruments/InstrumentPanels.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>

namespace tq
{

struct SynthViewsState
{
    std::unique_ptr<DetachedSynthWindow> floatingWindow;  // null while docked
    std::unique_ptr<FloatContentHost> floatingHost;       // null while docked
    int mappingPlacement = 0;  // 0 not placed yet, 1 side panel, 2 mixer panel
    AutomationSidePanelView* sidePanel = nullptr;
    MappingStripHooks stripHooks;
    // The title of the MPE guide that the advice fills (its text is hostedSynthGuideText).
    juce::String mpeGuideTitle;
    // The roll's stop-at beat while a recording pass plays (0 when none).
    double recordStopBeat = 0.0;
    bool voiceRecordArmed = false;  // a voice take is armed (the voice input sets it)
    bool cardButtonHovered = false, cardBoxHovered = false;
    // The editor's own size rule, noted at construction (a host may install another).
    juce::ComponentBoundsConstrainer* ownConstrainer = nullptr;
};

// The MIDI settings tabs the synth view opens.
inline constexpr int kMidiInTab = 1, kMidiOutTab = 2;

// The quick-start card's rectangles for an editor of w x h at UI scale s.
struct QuickStartCardGeometry
{
    juce::Rectangle<float> card, button, box, boxHit;
    float separatorY = 0.0f;
};
QuickStartCardGeometry quickStartCardGeometry (float w, float h, float s);
// Half-open containment (x >= left, y >= top, x < right, y < bottom).
bool cardContains (juce::Rectangle<float> r, float x, float y);

// sin (phase) x 0.25 + 0.3 while learning, else -1.
float learnGlowLevel (bool learning, float phase);

// The editor size after a docked plug-in editor of a x b came back into a panel of
// panelW x panelH; none when the editor has no positive size.
struct HostedFitSize
{
    int width = 0, height = 0;
    int maxWidth = 0, maxHeight = 0;
};
std::optional<HostedFitSize> fitEditorToHostedEditor (int a, int b, int editorW, int editorH, int panelW, int panelH,
                                                      double displayScale, std::optional<juce::Rectangle<int>> userArea,
                                                      juce::Rectangle<int> allDisplaysUnion);

} // namespace tq
