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
    view.fit(getWidth(), getHeight(), 960.0f, 756.0f);
    g.addTransform(view.transform());
    if (synth == nullptr)
        return;
    SynthPanelPainter { *this, *synth, g }.paintAll();
}

}  // namespace tq
