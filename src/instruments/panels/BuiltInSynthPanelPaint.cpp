// Painting of the synth panel: frame, cards, knobs with their route rings, the pads' frame,
// the source highlight, the cable and the tooltip.

#include "instruments/panels/SynthPanelPainter.h"

namespace tq
{

void BuiltInSynthPanel::paint(juce::Graphics& g)
{
    if (getWidth() <= 99)
        return;
    view.fit(getWidth(), getHeight(), 960.0f, 756.0f);
    paintBackdrop(g);
    g.addTransform(view.transform());
    if (synth == nullptr)
        return;
    SynthPanelPainter { *this, *synth, g }.paintAll();
}

// The background and the card frames, drawn into an image once for each size and pixel scale
// (the panel's fonts do not follow the UI scale: the design canvas scales instead).
void BuiltInSynthPanel::paintBackdrop(juce::Graphics& g)
{
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const int w = juce::roundToInt(float(getWidth()) * scale), h = juce::roundToInt(float(getHeight()) * scale);
    const bool cards = synth != nullptr;
    if (backdrop.getWidth() != w || backdrop.getHeight() != h || backdropCards != cards)
    {
        backdrop = juce::Image(juce::Image::RGB, std::max(w, 1), std::max(h, 1), false);
        backdropCards = cards;
        juce::Graphics bg(backdrop);
        bg.addTransform(juce::AffineTransform::scale(scale));
        bg.setGradientFill(juce::ColourGradient(juce::Colour(0xff0c1120), 0, 0, juce::Colour(0xff090d18), 0,
                                                float(getHeight()), false));
        bg.fillAll();
        if (cards)
        {
            bg.addTransform(view.transform());
            SynthPanelPainter::paintCardBackdrops(bg);
        }
    }
    g.setOpacity(1.0f);
    g.drawImageTransformed(backdrop, juce::AffineTransform::scale(1.0f / scale));
}

}  // namespace tq
