// The header scope's place in the editor: its hooks, its layout step and the status label it
// draws while shown.

#include "editor/core/TonquillAudioProcessorEditor.h"

#include "editor/header/EditorHeaderActions.h"

namespace tq
{

void TonquillAudioProcessorEditor::installHeaderScope()
{
    headerScope.processor = processor;
    // The roll owns the Visualizer windows and the Equation panel; the header, the File menu and
    // the scope open them.
    headerActions.openVisualizer = [this] { roll.openVisualizer(); };
    headerActions.openVisualizerCount = [this] { return static_cast<int> (roll.scopeWindows.size()); };
    headerActions.showEquationDialog = [this]
    {
        roll.toFront (false);
        roll.showEquationDialog();
    };
    const auto hooks = makeHeaderScopeHooks (*this);
    headerScope.soundingPitches = hooks.soundingPitches;
    headerScope.onClick = hooks.openVisualizer;
    headerScope.otherScopeActive = hooks.anyVisualizerOpen;
    headerScope.onHide = hooks.relayout;
    // "Tuning Snap..." stays disabled until the roll's Tuning Snap panel exists.
    addChildComponent (headerScope);
    // Shown by a layout before it was bound: start it now.
    if (headerScope.isVisible())
        headerScope.setActive (true);
}

void TonquillAudioProcessorEditor::placeHeaderScope (const EditorLayout& l)
{
    const auto& fit = l.header.fit;
    const bool wasVisible = headerScope.isVisible();
    if (fit.scopeShown)
    {
        if (std::abs (fit.scopeLabelOffset - headerScope.badgeWidth) > 0.5f)
        {
            headerScope.badgeWidth = fit.scopeLabelOffset;
            headerScope.repaint();
        }
        headerScope.setBounds (l.scope);
    }
    headerScope.setVisible (fit.scopeShown);
    if (fit.scopeShown != wasVisible)
        headerScope.setActive (fit.scopeShown);
}

void TonquillAudioProcessorEditor::giveStatusLabelToScope (const juce::String& text, juce::Colour colour)
{
    const auto shown = headerFit.statusShown ? text : juce::String();
    if (headerScope.badgeText == shown && headerScope.badgeColour == colour)
        return;
    headerScope.badgeText = shown;
    headerScope.badgeColour = colour;
    headerScope.repaint();
}

} // namespace tq
