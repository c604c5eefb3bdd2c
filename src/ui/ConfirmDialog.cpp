/*
 * Draws a question card and turns clicks and keys into a single answer. The card and button
 * rectangles are computed on demand from the component's size, the UI scale and the notice, so
 * painting, hovering and clicking share one geometry and nothing has to be updated on a resize. An
 * accepted click or key first passes claimAnswer(), which lets only the first one through to a
 * callback.
 */
#include "ui/ConfirmDialog.h"

#include "app/Theme.h"
#include "app/UiStyle.h"

namespace tq
{

ConfirmDialog::ConfirmDialog (juce::String t, juce::String m, juce::String confirm, bool isDestructive, juce::String cancel)
    : title (std::move (t)), message (std::move (m)), confirmLabel (std::move (confirm)), cancelLabel (std::move (cancel)),
      destructive (isDestructive)
{
}

ConfirmDialog::~ConfirmDialog() = default;

namespace
{
// The card grows by this much (times the UI scale) for the notice line.
constexpr float kNoticeExtra = 20.0f;
} // namespace

// The card is centred across and leaves 45% of the spare height above it. At scale 1 in a 1000 by
// 750 owner it is 380 by 150 at (310, 270); a notice makes it 170 tall and moves its top to 261.
juce::Rectangle<float> ConfirmDialog::getCardBounds() const
{
    const float s = dialog::uiScale();
    const float w = 380.0f * s, h = (150.0f + (notice.isNotEmpty() ? kNoticeExtra : 0.0f)) * s;
    return { (static_cast<float> (getWidth()) - w) * 0.5f, (static_cast<float> (getHeight()) - h) * 0.45f, w, h };
}

// Anchored to the card's bottom right corner, so the row of buttons moves down by itself when a
// notice makes the card taller. The 20 units left beneath the button hold the Enter hint.
juce::Rectangle<float> ConfirmDialog::getConfirmButtonBounds() const
{
    const float s = dialog::uiScale();
    const auto card = getCardBounds();
    const float w = 108.0f * s;
    return { card.getRight() - 18.0f * s - w, card.getBottom() - 52.0f * s, w, 32.0f * s };
}

// Laid out leftwards from the confirm button. At scale 1 it spans 156 to 246 across the card,
// between the alternative at 18 to 114 and confirm at 254 to 362.
juce::Rectangle<float> ConfirmDialog::getCancelButtonBounds() const
{
    const float s = dialog::uiScale();
    const auto confirm = getConfirmButtonBounds();
    const float w = 90.0f * s;
    return { confirm.getX() - 8.0f * s - w, confirm.getY(), w, confirm.getHeight() };
}

// The empty rectangle contains no point, so the hover and click tests need no check of their own
// for a missing button.
juce::Rectangle<float> ConfirmDialog::getAlternativeButtonBounds() const
{
    if (! hasAlternative())
        return {};
    const float s = dialog::uiScale();
    const auto card = getCardBounds();
    const auto confirm = getConfirmButtonBounds();
    return { card.getX() + 18.0f * s, confirm.getY(), 96.0f * s, confirm.getHeight() };
}

// The message box ends 78 units down the card and this line takes 80 to 97; in the taller card the
// buttons start at 118.
juce::Rectangle<float> ConfirmDialog::getNoticeBounds() const
{
    if (notice.isEmpty())
        return {};
    const float s = dialog::uiScale();
    const auto card = getCardBounds();
    return { card.getX() + 18.0f * s, card.getY() + 80.0f * s, card.getWidth() - 36.0f * s, 17.0f * s };
}

void ConfirmDialog::mouseMove (const juce::MouseEvent& e)
{
    const auto p = e.position;
    const int hit = getCancelButtonBounds().contains (p)        ? 1
                    : getConfirmButtonBounds().contains (p)     ? 2
                    : getAlternativeButtonBounds().contains (p) ? 3
                                                                : 0;
    // Only a change of the hovered button costs a repaint, not every mouse move.
    if (hit == hoveredButton)
        return;
    hoveredButton = hit;
    setMouseCursor (hit != 0 ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    repaint();
}

void ConfirmDialog::mouseExit (const juce::MouseEvent&)
{
    if (hoveredButton == 0)
        return;
    hoveredButton = 0;
    repaint();
}

// Claims before calling, so a callback that leads back here cannot answer twice. The claim is used
// up even when onResult is empty.
void ConfirmDialog::answer (bool confirmed)
{
    if (claimAnswer() && onResult)
        onResult (confirmed);
}

void ConfirmDialog::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.position;
    // A press outside the card counts as cancel, while one on the card beside the buttons does
    // nothing and leaves the question open.
    if (getConfirmButtonBounds().contains (p))
        answer (true);
    else if (getAlternativeButtonBounds().contains (p))
    {
        // Uses the same claim as answer(), so onAlternative and onResult never both run for one
        // dialog.
        if (claimAnswer() && onAlternative)
            onAlternative();
    }
    else if (getCancelButtonBounds().contains (p) || ! getCardBounds().contains (p))
        answer (false);
}

bool ConfirmDialog::keyPressed (const juce::KeyPress& key)
{
    if (const auto a = dialog::returnOrEscape (key))
        answer (*a);
    // Keys that give no answer count as handled too, so they do not travel on to the parent
    // components.
    return true;
}

void ConfirmDialog::paint (juce::Graphics& g)
{
    const float s = dialog::uiScale();
    const auto& theme = getTheme();
    const bool light = theme.isLightSkin();

    g.fillAll (juce::Colour (light ? 0x66000000u : dialog::darkDimArgb));

    const auto card = getCardBounds();
    const auto shaded = theme.getShadedBackground();
    dialog::drawCard (g, card,
                      light ? dialog::brightened (shaded, 0.08f) : juce::Colour (dialog::darkCardTopArgb),
                      light ? dialog::darkened (shaded, 0.04f) : juce::Colour (dialog::darkCardBottomArgb),
                      light ? theme.getRaisedBackground() : juce::Colour (dialog::borderArgb),
                      juce::Colour (light ? 0x50FFFFFFu : 0x12FFFFFFu));

    g.setFont (makeSairaBoldFont (18.0f));
    g.setColour (light ? juce::Colour (0xFF111111) : juce::Colours::white);
    g.drawText (title, juce::Rectangle<float> (card.getX() + 18.0f * s, card.getY() + 14.0f * s, card.getWidth() - 36.0f * s, 24.0f * s).toNearestInt(),
                juce::Justification::centredLeft, true);

    g.setFont (makeSairaRegularFont (12.5f));
    g.setColour (juce::Colour (light ? 0xFF555555u : dialog::optionTextArgb));
    g.drawFittedText (message, juce::Rectangle<float> (card.getX() + 18.0f * s, card.getY() + 44.0f * s, card.getWidth() - 36.0f * s, 34.0f * s).toNearestInt(),
                      juce::Justification::topLeft, 2, 1.0f);  // wrapped onto its second line, never squeezed

    if (notice.isNotEmpty())
    {
        g.setColour (juce::Colour (light ? 0xFF9A5B00u : dialog::warningArgb));
        g.drawText (notice, getNoticeBounds(), juce::Justification::centredLeft, true);
    }
    if (hasAlternative())
    {
        const auto r = getAlternativeButtonBounds();
        const bool hot = hoveredButton == 3;
        const auto accent = theme.getAccentColour();
        g.setColour (accent.withAlpha (hot ? 0.2f : 0.08f));
        g.fillRoundedRectangle (r, 5.0f);
        g.setColour (hot ? accent : accent.withAlpha (0.7f));
        g.drawRoundedRectangle (r.reduced (0.5f), 5.0f, hot ? 1.2f : 1.0f);
        g.setColour (light ? juce::Colour (0xFF111111) : juce::Colours::white);
        g.setFont (makeSairaBoldFont (12.5f));
        g.drawText (alternativeLabel, r, juce::Justification::centred, true);
        // The cancel label below sets no font, so the bold one must not carry over to it.
        g.setFont (makeSairaRegularFont (12.5f));
    }

    const auto cancel = getCancelButtonBounds();
    g.setColour (hoveredButton == 1 ? (light ? juce::Colour (0xFF111111) : juce::Colours::white)
                                    : juce::Colour (light ? 0xFF555555u : dialog::hintArgb));
    g.drawText (cancelLabel, cancel, juce::Justification::centred, true);

    const auto confirm = getConfirmButtonBounds();
    const bool hot = hoveredButton == 2;
    const auto base = destructive ? juce::Colour (0xFFD92626) : theme.getAccentColour();
    // At rest the top is a shade darker than under the mouse, and the bottom is the same in both.
    // For the destructive red, channel 217 starts at 188 (217 / 1.15), or 217 when hovered, and
    // ends at 144 (217 / 1.5).
    g.setGradientFill (juce::ColourGradient (hot ? base : dialog::darkened (base, 0.15f), confirm.getX(), confirm.getY(),
                                             dialog::darkened (base, 0.5f), confirm.getX(), confirm.getBottom(), false));
    g.fillRoundedRectangle (confirm, 5.0f);
    // The cast picks the overload that takes alpha as 0 to 255; a float would be read as 0 to 1.
    g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (0x2E)));
    g.fillRect (confirm.getX() + 5.0f, confirm.getY(), confirm.getWidth() - 10.0f, 1.0f);
    g.setColour (dialog::darkened (base, 0.55f));
    g.drawRoundedRectangle (confirm.reduced (0.5f), 5.0f, 0.8f);
    g.setColour (juce::Colours::white);
    g.setFont (makeSairaBoldFont (13.0f));
    g.drawText (confirmLabel, confirm, juce::Justification::centred, true);

    const auto hint = juce::Rectangle<float> (confirm.getX(), confirm.getBottom() + 3.0f, confirm.getWidth(), 11.0f * s);
    // `hot` is still the confirm button's state here, so the hint brightens together with its
    // button.
    const float alpha = light ? (hot ? 0.95f : 0.7f) : (hot ? 0.75f : 0.45f);
    g.setColour ((light ? juce::Colour (0xFF555555) : juce::Colours::white).withAlpha (static_cast<juce::uint8> (alpha * 255.0f)));
    g.setFont (makeSairaRegularFont (9.0f));
    g.drawText ("Enter", hint, juce::Justification::centred, false);
}

} // namespace tq
