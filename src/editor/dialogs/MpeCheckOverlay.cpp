// The MPE check's report card: geometry, painting, hover, presses and keys.

#include "editor/dialogs/MpeCheckOverlay.h"

#include "app/Theme.h"
#include "app/UiStyle.h"

#include <cmath>

namespace tq
{

std::unique_ptr<MpeCheckDialog> makeMpeCheckOverlay()
{
    return std::make_unique<MpeCheckOverlay>();
}

MpeCheckOverlay::MpeCheckOverlay()
{
    setWantsKeyboardFocus (true);
    clockMs = [] { return juce::Time::getMillisecondCounterHiRes(); };
}

MpeCheckOverlay::~MpeCheckOverlay()
{
    stopTimer();
}

// The repaint timer runs, about 30 times a second, only while some row is working. The layout is
// redone at once so that a press arriving before the next paint is tested against the new report's
// buttons, not the old ones.
void MpeCheckOverlay::setReport (const MpeReport& r)
{
    report = r;
    bool running = false;
    for (const auto& row : report.rows)
        running = running || row.kind == MpeReportRow::working;
    if (running)
        startTimer (33);
    else
        stopTimer();
    layoutCard();
    repaint();
}

void MpeCheckOverlay::finish()
{
    if (closed)
        return;
    // Set before onClose runs, so a second call, such as Escape after Close, returns early and the
    // owner is told once.
    closed = true;
    stopTimer();
    if (onClose)
        onClose();
}

// Measures first, then places: the row heights add up to the card's height, and the buttons hang
// from its bottom edge. At scale 1 the fixed parts take 14 + 34 + 16 + 32 + 20 = 116, so one row
// of three lines (54, plus a gap of 6) gives a card 176 high.
void MpeCheckOverlay::layoutCard()
{
    const float s = getUiScaleFactor();
    const float width = static_cast<float> (getWidth()), height = static_cast<float> (getHeight());
    const float w = std::min (width - 40.0f, 480.0f * s);
    // The text column in paint is w - 58 * s wide; 5% is held back because wrapping at words
    // rarely fills a line. For w = 480 at scale 1 that is 422 * 0.95 = 400.9. The floor of 1 keeps
    // the division below away from zero or a negative width in a tiny window.
    const float a = std::max (1.0f, (w - 36.0f * s - 22.0f * s) * 0.95f);
    const auto textFont = makeSairaRegularFont (13.0f);
    rowHeights.clear();
    float total = (14.0f + 34.0f + 16.0f + 32.0f + 20.0f) * s;
    for (const auto& row : report.rows)
    {
        // A text 900 wide over 400.9 gives 2.24, so 3 lines. An empty text gives 0 and is lifted
        // to 1 by the clamp, whose top of 4 matches the line limit paint gives drawFittedText.
        int lines = static_cast<int> (std::ceil (textFont.getStringWidthFloat (row.text) / a));
        if (row.text.containsChar ('\n'))
            ++lines;
        const float rh = static_cast<float> (juce::jlimit (1, 4, lines)) * 18.0f * s;
        rowHeights.push_back (rh);
        total += rh + 6.0f * s;
    }
    card = { (width - w) * 0.5f, (height - total) * 0.42f, w, total };

    hitAreas.clear();
    const auto buttonFont = makeSairaSemiBoldFont (13.0f);
    const float y = card.getBottom() - 48.0f * s, bh = 32.0f * s;
    float x = card.getRight() - 18.0f * s;
    // Placed from the right edge leftwards, last button first, so button 0 ends up left of the
    // others and Close left of them all. Ids are indexes into report.buttons and must stay below
    // kCloseId. With two 88-wide buttons at scale 1, they start 106 and 202 left of the card's
    // right edge and Close 282 left of it.
    for (int i = report.buttons.size(); --i >= 0;)
    {
        const float bw = buttonFont.getStringWidthFloat (report.buttons[i]) + 28.0f * s;
        hitAreas.push_back ({ { x - bw, y, bw, bh }, i });
        x -= bw + 8.0f * s;
    }
    hitAreas.push_back ({ { x - 72.0f * s, y, 72.0f * s, bh }, kCloseId });
}

int MpeCheckOverlay::hitAt (juce::Point<float> p) const
{
    int id = -1;
    for (const auto& h : hitAreas)
        if (h.area.contains (p))
            id = h.id;
    return id;
}

void MpeCheckOverlay::paint (juce::Graphics& g)
{
    // Redone on each paint to pick up a UI scale that changed without a resize; the loop below
    // also needs one rowHeights entry per row.
    layoutCard();
    const float s = getUiScaleFactor();
    const auto& theme = getTheme();
    const bool light = theme.isLightSkin();
    const auto accent = theme.getAccentColour();
    g.fillAll (juce::Colour (light ? 0x66000000u : 0xb8060a12u));

    if (light)
        g.setGradientFill (juce::ColourGradient (theme.getShadedBackground().brighter (0.08f), 0.0f, card.getY(),
                                                 theme.getShadedBackground().darker (0.04f), 0.0f, card.getBottom(), false));
    else
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xf20e1220), 0.0f, card.getY(), juce::Colour (0xf2060a12), 0.0f,
                                                 card.getBottom(), false));
    g.fillRoundedRectangle (card, 6.0f);
    g.setColour (light ? theme.getRaisedBackground() : juce::Colour (0xff334155));
    g.drawRoundedRectangle (card.reduced (0.5f), 6.0f, 1.0f);

    const float left = card.getX(), top = card.getY(), w = card.getWidth();
    const auto textColour = light ? theme.getSecondaryTextColour() : juce::Colour (0xffe2e8f0);
    g.setFont (makeSairaSemiBoldFont (18.0f));
    g.setColour (light ? theme.getSecondaryTextColour() : juce::Colours::white);
    g.drawText (report.title, juce::Rectangle<float> (left + 18.0f * s, top + 14.0f * s, w - 36.0f * s - 24.0f * s, 24.0f * s),
                juce::Justification::centredLeft, true);

    float y = top + 48.0f * s;
    for (size_t i = 0; i < report.rows.size(); ++i)
    {
        const auto& row = report.rows[i];
        const float rh = rowHeights[i];
        const juce::Rectangle<float> icon (left + 18.0f * s, y + 2.0f * s, 14.0f * s, 14.0f * s);
        switch (row.kind)
        {
            case MpeReportRow::good:
            {
                // The check mark as a stroke: the embedded typeface has no glyph for it.
                juce::Path tick;
                tick.startNewSubPath (icon.getX() + icon.getWidth() * 0.18f, icon.getY() + icon.getHeight() * 0.55f);
                tick.lineTo (icon.getX() + icon.getWidth() * 0.42f, icon.getY() + icon.getHeight() * 0.78f);
                tick.lineTo (icon.getX() + icon.getWidth() * 0.84f, icon.getY() + icon.getHeight() * 0.24f);
                g.setColour (juce::Colour (0xff4ade80));
                g.strokePath (tick, juce::PathStrokeType (1.8f * s, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
                break;
            }
            case MpeReportRow::problem:
                g.setColour (juce::Colour (0xfff59e0b));
                g.fillEllipse (icon.reduced (3.0f * s));
                break;
            case MpeReportRow::working:
            {
                // One turn takes 700 ms: a clock of 1050 gives 1.5 turns, and the fraction 0.5
                // becomes half a circle. The fraction is taken in double, since a large
                // millisecond count would lose its small steps in a float.
                const double turns = clockMs() / 700.0;
                const float phi = static_cast<float> ((turns - std::floor (turns)) * juce::MathConstants<double>::twoPi);
                juce::Path arc;
                arc.addCentredArc (icon.getCentreX(), icon.getCentreY(), 5.0f * s, 5.0f * s, 0.0f, phi, phi + 4.2f, true);
                g.setColour (accent);
                g.strokePath (arc, juce::PathStrokeType (1.6f * s));
                break;
            }
            default:
                g.setColour (juce::Colour (0xff64748b));
                g.fillEllipse (icon.reduced (5.0f * s));
                break;
        }
        g.setColour (row.kind == MpeReportRow::remark ? textColour.withMultipliedAlpha (0.7f) : textColour);
        g.setFont (makeSairaRegularFont (13.0f));
        g.drawFittedText (row.text, juce::Rectangle<float> (left + 40.0f * s, y, w - 58.0f * s, rh).toNearestInt(),
                          juce::Justification::topLeft, 4, 0.9f);
        y += rh + 6.0f * s;
    }

    const auto buttonFont = makeSairaSemiBoldFont (13.0f);
    for (const auto& h : hitAreas)
    {
        const bool over = hovered == h.id;
        if (h.id == kCloseId)
        {
            g.setColour (over ? (light ? theme.getSecondaryTextColour() : juce::Colours::white) : juce::Colour (0xff64748b));
            g.setFont (makeSairaRegularFont (13.0f));
            g.drawText ("Close", h.area, juce::Justification::centred, false);
            continue;
        }
        // The first action is the filled, accented button; the others are outlined.
        if (h.id == 0)
        {
            g.setGradientFill (juce::ColourGradient (over ? accent : accent.darker (0.15f), 0.0f, h.area.getY(), accent.darker (0.5f), 0.0f,
                                                     h.area.getBottom(), false));
            g.fillRoundedRectangle (h.area, 5.0f);
            g.setColour (readableOn (over ? accent : accent.darker (0.15f), accent.darker (0.5f), juce::Colours::white));
        }
        else
        {
            g.setColour (juce::Colour (over ? 0xff94a3b8 : 0xff475569));
            g.drawRoundedRectangle (h.area.reduced (0.5f), 5.0f, 1.0f);
            g.setColour (over ? juce::Colours::white : textColour);
        }
        g.setFont (buttonFont);
        g.drawText (report.buttons[h.id], h.area, juce::Justification::centred, false);
    }
}

void MpeCheckOverlay::mouseMove (const juce::MouseEvent& e)
{
    const int id = hitAt (e.position);
    if (id == hovered)
        return;
    hovered = id;
    setMouseCursor (id >= 0 ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    repaint();
}

// An action is only reported; the card stays up until finish is called. A press on the card beside
// the buttons does nothing, while one outside it closes.
void MpeCheckOverlay::mouseDown (const juce::MouseEvent& e)
{
    const int id = hitAt (e.position);
    if (id == kCloseId)
        finish();
    else if (id >= 0)
    {
        if (onButton)
            onButton (id);
    }
    else if (! card.contains (e.position))
        finish();
}

bool MpeCheckOverlay::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() == juce::KeyPress::escapeKey && ! key.getModifiers().isAnyModifierKeyDown())
        finish();
    // Every key is claimed, so none travels on to the parent while the card has focus.
    return true;
}

void MpeCheckOverlay::visibilityChanged()
{
    // Only a component that is on screen can take focus, and this also runs when the card is
    // hidden.
    if (isShowing())
        grabKeyboardFocus();
}

} // namespace tq
