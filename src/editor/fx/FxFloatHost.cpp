/*
 * Lays out and paints the button strip above a hosted editor and turns presses on it into
 * callbacks. Drawing, hovering and pressing all recompute the button rectangles first, so hit
 * tests match the current scale and pin state. The pin state is kept here, while re-docking,
 * stacking and MIDI are left to the function objects.
 */
#include "editor/fx/FxFloatHost.h"

#include "app/AppSettings.h"
#include "app/UiStyle.h"
#include "editor/fx/FxHoverCode.h"
#include "hosting/FloatWindows.h"

namespace tq
{

namespace
{
float uiScale() { return AppSettings::getInstance().getUiScale(); }
}

int FxFloatHost::stripHeight() const { return static_cast<int> (30.0f * uiScale()); }

void FxFloatHost::setEditor (juce::Component* e)
{
    // Passing nullptr only clears the pointer: an editor that is still a child stays one until its
    // owner removes or deletes it.
    editor = e;
    if (e != nullptr)
    {
        addAndMakeVisible (e);
        resized();
    }
}

void FxFloatHost::resized()
{
    layoutButtons();
    if (auto* e = editor.getComponent())
    {
        const int t = stripHeight();
        // Only the position changes, never the editor's size. At scale 1, a 180 by 100 editor in a
        // 220 by 130 host lands at (20, 30); a larger one is held at the left edge and the strip's
        // bottom.
        e->setTopLeftPosition (std::max (0, (getWidth() - e->getWidth()) / 2), t + std::max (0, (getHeight() - t - e->getHeight()) / 2));
    }
}

void FxFloatHost::layoutButtons()
{
    const float s = uiScale();
    redockButton = { 6.0f * s, 5.0f * s, 58.0f * s, 20.0f * s };
    // The pin button's width follows its caption, and the MIDI button follows its right edge. At
    // scale 1 MIDI starts at 130 when pinned and at 122 when not.
    pinButton = { 68.0f * s, 5.0f * s, (pinned ? 58.0f : 50.0f) * s, 20.0f * s };
    midiButton = { pinButton.getRight() + 4.0f * s, 5.0f * s, 44.0f * s, 20.0f * s };
}

int FxFloatHost::hoverCodeAt (juce::Point<float> p) const { return fxButtonAt (p, { redockButton, pinButton, midiButton }); }

void FxFloatHost::paint (juce::Graphics& g)
{
    layoutButtons();
    const float s = uiScale();
    const float w = static_cast<float> (getWidth());
    const float t = static_cast<float> (stripHeight());
    g.fillAll (juce::Colour (0xff0a0e18u));
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff161d2bu), 0.0f, 0.0f, juce::Colour (0xff0a0e18u), 0.0f, t, false));
    g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, w, t));
    g.setColour (juce::Colour (0x14ffffffu));
    g.fillRect (juce::Rectangle<float> (4.0f, 0.0f, w - 8.0f, 1.0f));
    g.setColour (juce::Colour (0x50000000u));
    g.fillRect (juce::Rectangle<float> (0.0f, t - 1.0f, w, 1.0f));

    const bool midiOn = isMidiOn != nullptr && isMidiOn();
    paintFloatStripPill (g, redockButton, "RE-DOCK", false, hoverCode == 1, s);
    paintFloatStripPill (g, pinButton, pinned ? "PINNED" : "AUTO", pinned, hoverCode == 2, s);
    paintFloatStripPill (g, midiButton, "MIDI", midiOn, hoverCode == 3, s);

    const float hintX = midiButton.getRight() + 8.0f * s;
    // At scale 1 and pinned, a strip 220 wide leaves 24 for the hint; a narrower one may leave
    // nothing, and then no text is drawn.
    const float hintW = w - 14.0f * s - hintX;
    if (hintW > 0.0f)
    {
        g.setColour (juce::Colour (0xff64748bu));
        g.setFont (makeSairaRegularFont (10.0f));
        g.drawText (hintText(), juce::Rectangle<float> (hintX, 5.0f * s, hintW, 20.0f * s), juce::Justification::centredLeft, true);
    }
}

void FxFloatHost::mouseMove (const juce::MouseEvent& e)
{
    layoutButtons();
    setFxHoverCode (*this, hoverCode, hoverCodeAt (e.position));
}

void FxFloatHost::mouseExit (const juce::MouseEvent&) { setFxHoverCode (*this, hoverCode, 0); }

void FxFloatHost::mouseDown (const juce::MouseEvent& e)
{
    layoutButtons();
    switch (hoverCodeAt (e.position))
    {
        case 1:
            if (onRedock != nullptr)
                onRedock();
            break;
        case 2:
            pinned = ! pinned;
            if (onPinChanged != nullptr)
                onPinChanged (pinned);
            // The new pin state moves the MIDI button, so its rectangle is refreshed at once.
            layoutButtons();
            repaint();
            break;
        case 3:
            if (setMidiOn != nullptr)
                setMidiOn (! (isMidiOn != nullptr && isMidiOn()));
            repaint();
            break;
        default:
            break;
    }
}

} // namespace tq
