// The automation side panel: the lent controls' layout, the frame, the collapse toggle and the
// Learn glow, which its 33 ms timer animates only while the strip learns.

#include "editor/mapping/AutomationSidePanel.h"

#include "app/AppSettings.h"
#include "app/Theme.h"
#include "app/UiStyle.h"

namespace tq
{

AutomationSidePanel::AutomationSidePanel() = default;

// Drops both callbacks and stops the timer before the members go, so no late tick asks for the
// glow.
AutomationSidePanel::~AutomationSidePanel()
{
    onToggled = nullptr;
    learnGlow = nullptr;
    stopTimer();
}

// The order in the array is fixed: help, combo, remove, learn. The panel keeps plain pointers and
// owns none of them, so they must outlive its use or be replaced by another call. Entries may be
// null.
void AutomationSidePanel::setMappingControls (const std::array<juce::Component*, 4>& controls)
{
    help = controls[0];
    combo = controls[1];
    remove = controls[2];
    learn = controls[3];
    resized();
}

// Either function may be empty. The glow reports a strength, and a value below zero means that
// nothing is being learned.
void AutomationSidePanel::setHooks (std::function<float()> glow, std::function<void()> relayout)
{
    learnGlow = std::move (glow);
    onToggled = std::move (relayout);
}

void AutomationSidePanel::resized()
{
    // Without the combo nothing is laid out, even if other controls are set.
    if (combo == nullptr)
        return;
    if (! AppSettings::getInstance().automationPanelOpen)
    {
        // Collapsing empties the bounds but leaves visibility alone, which paint() reads from the
        // combo.
        for (auto* c : { help, combo, remove, learn })
            if (c != nullptr)
                c->setBounds ({});
        return;
    }
    // At scale 1 in a panel of 200x300, the combo lies at 12, 66 with 176x28. The row below starts
    // at y = 102: learn from x = 12, 112 wide, then remove at 128 and help at 160, both 28 wide.
    const float s = getUiScaleFactor();
    const auto px = [s] (float v) { return juce::roundToInt (v * s); };
    const int m = px (12), r = px (28);
    const int w = juce::jmax (0, getWidth() - 2 * m);
    const int t = juce::jmin (getHeight(), px (66));
    // The minimums keep a short panel from giving negative heights: at height 80 the combo gets 14
    // and the row 0.
    const int comboH = juce::jmin (getHeight() - t, r);
    combo->setBounds (m, t, w, comboH);
    const int remaining = getHeight() - (t + comboH);
    const int gap = juce::jmin (remaining, px (8));
    const int y = t + comboH + gap;
    const int rowH = juce::jmin (remaining - gap, r);
    const int square = juce::jmin (w, r);
    int right = m + w;
    if (help != nullptr)
        help->setBounds (right - square, y, square, rowH);
    right -= square + px (4);
    // In a narrow panel learn gives way first, then remove. With w = 50, help keeps 28, remove
    // gets 18 and learn 0.
    const int removeW = juce::jmin (square, juce::jmax (0, right - m));
    if (remove != nullptr)
        remove->setBounds (right - removeW, y, removeW, rowH);
    right -= removeW + px (4);
    if (learn != nullptr)
        learn->setBounds (m, y, juce::jmax (0, right - m), rowH);
}

// Open, the toggle is a small button at the top right; collapsed, the whole panel is the toggle.
// The mouse methods call this afresh, so they do not depend on the last paint.
juce::Rectangle<float> AutomationSidePanel::toggleAreaFor (bool open) const
{
    const float s = getUiScaleFactor();
    return open ? juce::Rectangle<float> (static_cast<float> (getWidth()) - 36.0f * s, 5.0f * s, 30.0f * s, 28.0f * s)
                : getLocalBounds().toFloat();
}

void AutomationSidePanel::paint (juce::Graphics& g)
{
    const float s = getUiScaleFactor();
    const bool open = AppSettings::getInstance().automationPanelOpen;
    const float w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    const auto accent = getTheme().getAccentColour();
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff121824), 0.0f, 0.0f, juce::Colour (0xff0a0e16), 0.0f, h, false));
    g.fillAll();
    g.setColour (juce::Colour (0xff263243));
    g.fillRect (w - 1.0f, 0.0f, 1.0f, h);

    toggleArea = toggleAreaFor (open);
    const auto mouse = getMouseXYRelative().toFloat();
    // Worked out again here because toggling or resizing moves the area without any mouse
    // movement.
    toggleHovered = isMouseOver (true) && toggleArea.contains (mouse);

    if (! open)
    {
        if (toggleHovered)
            g.fillAll (juce::Colours::white.withAlpha (static_cast<juce::uint8> (0x14)));
        g.setColour (accent);
        g.setFont (makeJuraSemiBoldFont (12.0f));
        const auto centre = getLocalBounds().toFloat().getCentre();
        // Restores the transform when the block ends, so the rotation affects only this text.
        const juce::Graphics::ScopedSaveState state (g);
        g.addTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi, centre.x, centre.y));
        // Width and height are swapped around the same centre, so the turned text fills the strip.
        // A strip of 28x300 gives a rectangle at -136, 136 with 300x28.
        const juce::Rectangle<float> text (centre.x - h * 0.5f, centre.y - w * 0.5f, h, w);
        g.drawText (juce::String (juce::CharPointer_UTF8 ("\xe2\x80\xba")) + "  AUTOMATION", text, juce::Justification::centred, false);
        return;
    }

    g.setColour (accent);
    g.setFont (makeJuraSemiBoldFont (12.0f));
    g.drawText ("AUTOMATION", juce::Rectangle<float> (12.0f * s, 8.0f * s, w - 48.0f * s, 22.0f * s), juce::Justification::centredLeft, false);
    g.setColour (juce::Colour (0xff8a99ad));
    g.setFont (makeSairaRegularFont (10.0f));
    g.drawFittedText ("Map the synth's knobs to DAW automation",
                      juce::Rectangle<float> (12.0f * s, 30.0f * s, w - 24.0f * s, 28.0f * s).toNearestInt(), juce::Justification::topLeft, 2);
    if (toggleHovered)
    {
        g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (0x18)));
        g.fillRoundedRectangle (toggleArea, 3.0f * s);
    }
    g.setColour (toggleHovered ? juce::Colours::white : juce::Colour (0xff94a3b8));
    g.setFont (makeSairaSemiBoldFont (12.0f));
    g.drawText (juce::String (juce::CharPointer_UTF8 ("\xe2\x80\xb9")), toggleArea, juce::Justification::centred, false);

    // The hint starts at the same 66 units as the combo, whose place it takes.
    if (combo == nullptr || ! combo->isVisible())
    {
        g.setColour (juce::Colour (0xff8a99ad));
        g.setFont (makeSairaRegularFont (11.0f));
        g.drawFittedText ("Load a synth to map its parameters.",
                          juce::Rectangle<float> (12.0f * s, 66.0f * s, w - 24.0f * s, 40.0f * s).toNearestInt(), juce::Justification::topLeft, 3);
    }
}

// Draws the ring after the children, so the learn button cannot cover it.
void AutomationSidePanel::paintOverChildren (juce::Graphics& g)
{
    if (! learnGlow || learn == nullptr)
        return;
    const float glow = learnGlow();
    if (glow < 0.0f)
        return;
    const float s = getUiScaleFactor();
    g.setColour (juce::Colour (0xff22c55e).withAlpha (juce::jlimit (0.0f, 1.0f, glow)));
    g.drawRoundedRectangle (learn->getBounds().toFloat().expanded (3.0f * s), 6.0f * s, 2.5f * s);
}

// The setting changes first, because the panel's own layout and then the owner's callback both
// depend on the new state.
void AutomationSidePanel::mouseDown (const juce::MouseEvent& e)
{
    if (! toggleAreaFor (AppSettings::getInstance().automationPanelOpen).contains (e.position))
        return;
    auto& settings = AppSettings::getInstance();
    settings.automationPanelOpen = ! settings.automationPanelOpen;
    settings.saveSettings();
    resized();
    repaint();
    if (onToggled)
        onToggled();
}

void AutomationSidePanel::mouseMove (const juce::MouseEvent& e)
{
    const bool over = toggleAreaFor (AppSettings::getInstance().automationPanelOpen).contains (e.position);
    setMouseCursor (over ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    // Repaints only when the hover state changes, not on every mouse movement.
    if (over != toggleHovered)
    {
        toggleHovered = over;
        repaint();
    }
}

void AutomationSidePanel::mouseExit (const juce::MouseEvent&)
{
    if (toggleHovered)
    {
        toggleHovered = false;
        repaint();
    }
}

// Asks for the glow on each tick and repaints only while it is zero or more, so an idle panel is
// not redrawn.
void AutomationSidePanel::timerCallback()
{
    if (learnGlow && learnGlow() >= 0.0f)
    {
        ++timerRepaints;
        repaint();
    }
}

} // namespace tq
