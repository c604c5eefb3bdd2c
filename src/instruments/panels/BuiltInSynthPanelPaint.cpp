// Painting of the synth panel: frame, cards, knobs with their route rings, the pads' frame,
// the source highlight, the cable and the tooltip.

#include "instruments/panels/SynthPanelPainter.h"

namespace tq
{

void BuiltInSynthPanel::paint(juce::Graphics& g)
{
    if (getWidth() <= 99)
        return;
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xff0c1120), 0, 0, juce::Colour(0xff090d18), 0,
                                           float(getHeight()), false));
    g.fillAll();
    viewScale = std::min(getHeight() / 756.0f, getWidth() / 960.0f);
    viewOffsetX = (getWidth() - 960.0f * viewScale) / 2.0f;
    viewOffsetY = 0;
    g.addTransform(juce::AffineTransform::scale(viewScale).translated(viewOffsetX, viewOffsetY));
    if (synth == nullptr)
        return;
    SynthPanelPainter { *this, *synth, g }.paintAll();
}

}  // namespace tq
