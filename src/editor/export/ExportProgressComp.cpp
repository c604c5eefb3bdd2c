/*
 * Draws the progress card of a running render from one shared atomic, which it reads afresh for
 * both the percentage and the bar. The timer runs while the component lives.
 */
#include "editor/export/ExportProgressComp.h"

#include "app/UiStyle.h"

namespace tq
{

namespace
{
float clampedProgress (const std::atomic<float>* p)
{
    // A null pointer reads as 0, and values outside 0 to 1 are clamped, so text and bar stay in
    // range.
    return p == nullptr ? 0.0f : juce::jlimit (0.0f, 1.0f, p->load());
}
} // namespace

ExportProgressComp::ExportProgressComp (const std::atomic<float>* p, bool scan) : progress (p), forScan (scan)
{
    setSize (360, 62);
    startTimer (66);
}

ExportProgressComp::~ExportProgressComp()
{
    stopTimer();
}

juce::String ExportProgressComp::getTitleText() const
{
    return juce::String (forScan ? "Rendering for Scan - " : "Rendering offline - ")
           + juce::String (juce::roundToInt (100.0f * clampedProgress (progress))) + "%";
}

float ExportProgressComp::getFillWidth() const
{
    const float w = static_cast<float> (getWidth()) - 20.0f;
    // The track is 20 pixels narrower than the card: 340 of 360, so half done fills 170. Small
    // values are raised to 13, the bar's height, to keep its round ends whole.
    return w < 0.0f ? 0.0f : std::max (13.0f, w * clampedProgress (progress));
}

void ExportProgressComp::paint (juce::Graphics& g)
{
    const float w = static_cast<float> (getWidth());
    g.setFont (makeSairaBoldFont (12.5f));
    g.setColour (juce::Colour (0xFFE2E8F0));
    g.drawText (getTitleText(), juce::Rectangle<float> (10.0f, 2.0f, w - 20.0f, 16.0f), juce::Justification::centredLeft, true);

    g.setColour (juce::Colour (0xFF0B1322));
    g.fillRoundedRectangle (10.0f, 24.0f, w - 20.0f, 13.0f, 6.5f);
    if (const float fill = getFillWidth(); fill > 0.0f)
    {
        g.setColour (juce::Colour (0xFF22C55E));
        g.fillRoundedRectangle (10.0f, 24.0f, fill, 13.0f, 6.5f);
    }

    g.setFont (makeSairaRegularFont (10.0f));
    g.setColour (juce::Colour (0xFF64748B));
    g.drawText ("Faster than realtime when the synth allows it.", juce::Rectangle<float> (10.0f, 44.0f, w - 20.0f, 14.0f),
                juce::Justification::centredLeft, true);
}

} // namespace tq
