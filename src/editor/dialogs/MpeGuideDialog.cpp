/*
 * Splits a guide text into numbered steps once, at construction, and shows them on a card sized to
 * fit them. updateLayout measures every step and sets the card, close box and OK box that paint
 * draws and the mouse handlers test. paint lays the steps out again with the same helpers, so the
 * drawn rows fill exactly the height that was measured. Each way of closing ends in close(), which
 * only calls onClose and leaves the removal to the owner.
 */
#include "editor/dialogs/MpeGuideDialog.h"

#include "app/Theme.h"
#include "app/UiStyle.h"
#include "ui/DialogCommon.h"
#include "hosting/SynthGuides.h"

namespace tq
{

namespace
{
constexpr float cardWidth = 540.0f, margin = 28.0f;
}

juce::StringArray MpeGuideDialog::splitGuideSteps (const juce::String& guideText)
{
    const auto& g = guideText;
    if (g.contains ("No MPE") && (g.containsIgnoreCase ("basic MIDI only") || g.endsWithIgnoreCase ("(original)")))
        return { "Switch to Pitchwheel mode in MIDI Settings",
                 "Set the plugin's pitch bend range to match Tonquill's Pitch Wheel range" };

    juce::StringArray tokens;
    // One separator is chosen for the whole text: where guideStepSeparator occurs, commas stay
    // inside their steps. With the empty quote set, quotation marks don't hold a step together.
    // "Open settings, enable MPE," gives two steps.
    const auto separator = g.containsChar (guideStepSeparator) ? juce::String::charToString (guideStepSeparator) : juce::String (",");
    tokens.addTokens (g, separator, {});
    juce::StringArray steps;
    for (const auto& t : tokens)
        if (t.trim().isNotEmpty())
            steps.add (t.trim());
    // Keeps the list from being empty: an empty text, or one of separators only, becomes a single
    // step as it stands.
    if (steps.isEmpty())
        steps.add (g);
    return steps;
}

MpeGuideDialog::MpeGuideDialog (juce::String titleText, const juce::String& guideText)
    : title (std::move (titleText)),
      pitchWheelSetup (guideText.contains ("No MPE")),
      steps (splitGuideSteps (guideText))
{
    setWantsKeyboardFocus (true);
}

// Card width less both margins and the 36 taken by the number circle (24) and its gap (12): 540 -
// 56 - 36 = 448 at scale 1. paint starts the text at the same 36, so the two must change together.
float MpeGuideDialog::textWidth() const
{
    const float s = dialog::uiScale();
    return cardWidth * s - 2.0f * margin * s - (12.0f * s + 24.0f * s);
}

juce::TextLayout MpeGuideDialog::layoutStep (const juce::String& text) const
{
    juce::AttributedString a;
    a.append (text, makeSairaRegularFont (15.0f), juce::Colours::white.withAlpha (0.9f));
    juce::TextLayout layout;
    layout.createLayout (a, textWidth());
    return layout;
}

// Padding of 10 above and below the taller of circle and text. At scale 1 a text 18 high gives 20
// + max (24, 22) = 44, and one 54 high gives 20 + 58 = 78.
float MpeGuideDialog::stepHeight (const juce::TextLayout& layout) const
{
    const float s = dialog::uiScale();
    return 20.0f * s + juce::jmax (24.0f * s, 4.0f * s + layout.getHeight());
}

void MpeGuideDialog::updateLayout()
{
    const float s = dialog::uiScale();
    float sum = 0.0f;
    for (const auto& step : steps)
        sum += stepHeight (layoutStep (step));
    // The 142 fixed units are 74 above the steps, 8 before OK, OK's own 32 and 28 below it; the 74
    // must match where paint starts the steps. Two steps of 44 give 230, while a single one gives
    // 186 and is raised to 200.
    const float cardHeight = juce::jmax (200.0f * s, 64.0f * s + 58.0f * s + 20.0f * s + sum);
    card = juce::Rectangle<float> (cardWidth * s, cardHeight).withCentre (getLocalBounds().toFloat().getCentre());
    closeBox = { card.getRight() - 40.0f * s, card.getY() + 14.0f * s, 26.0f * s, 26.0f * s };
    // withCentre matters for x only; withY then replaces the y it set.
    okBox = juce::Rectangle<float> (100.0f * s, 32.0f * s)
                .withCentre ({ card.getCentreX(), 0.0f })
                .withY (card.getY() + 74.0f * s + sum + 8.0f * s);
}

void MpeGuideDialog::resized()
{
    updateLayout();
}

void MpeGuideDialog::paint (juce::Graphics& g)
{
    updateLayout();
    const float s = dialog::uiScale();
    const auto accent = getTheme().getAccentColour();
    // The cast picks the overload that takes 0 to 255; 0xcc is 80% black.
    g.fillAll (juce::Colours::black.withAlpha (static_cast<juce::uint8> (0xcc)));

    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (dialog::darkCardTopArgb), card.getY(),
                                                       juce::Colour (dialog::darkCardBottomArgb), card.getBottom()));
    g.fillRoundedRectangle (card, 10.0f);
    g.setColour (juce::Colour (dialog::borderArgb));
    g.drawRoundedRectangle (card.reduced (0.5f), 10.0f, 1.0f);

    const float left = card.getX() + margin * s;
    const float innerRight = card.getRight() - margin * s;
    g.setColour (juce::Colours::white);
    g.setFont (makeSairaSemiBoldFont (18.0f));
    g.drawText (title, juce::Rectangle<float> (left, card.getY() + 18.0f * s, card.getWidth() - 56.0f * s - 30.0f * s, 24.0f * s),
                juce::Justification::centredLeft, true);
    drawCloseButton (g, closeBox, closeHovered);

    g.setColour (accent);
    g.setFont (makeSairaSemiBoldFont (11.0f));
    g.drawText (pitchWheelSetup ? "PITCH WHEEL SETUP" : "MPE SETUP GUIDE",
                juce::Rectangle<float> (left, card.getY() + 48.0f * s, 200.0f * s, 16.0f * s), juce::Justification::centredLeft, true);

    float y = card.getY() + 74.0f * s;
    for (int i = 0; i < steps.size(); ++i)
    {
        const auto layout = layoutStep (steps[i]);
        const float h = stepHeight (layout);
        const juce::Rectangle<float> circle (left, y + 10.0f * s, 24.0f * s, 24.0f * s);
        g.setColour (accent.withAlpha (0.2f));
        g.fillEllipse (circle);
        g.setColour (accent);
        g.drawEllipse (circle, 1.0f);
        g.setFont (makeSairaSemiBoldFont (12.0f));
        g.drawText (juce::String (i + 1), circle, juce::Justification::centred, false);
        const float textLeft = left + 36.0f * s;
        layout.draw (g, { textLeft, y + 10.0f * s, textWidth(), layout.getHeight() });
        if (i + 1 < steps.size())
        {
            g.setColour (juce::Colours::white.withAlpha (0.06f));
            g.drawHorizontalLine (static_cast<int> (y + h), textLeft, innerRight);
        }
        y += h;
    }

    const auto top = okHovered ? accent : accent.darker (0.1f);
    const auto bottom = accent.darker (okHovered ? 0.2f : 0.4f);
    g.setGradientFill (juce::ColourGradient::vertical (top, okBox.getY(), bottom, okBox.getBottom()));
    g.fillRoundedRectangle (okBox, 6.0f);
    g.setColour (accent.darker (0.5f));
    g.drawRoundedRectangle (okBox, 6.0f, 0.8f);
    g.setColour (juce::Colours::white.withAlpha (0.18f));
    g.fillRect (okBox.getX() + 4.0f, okBox.getY(), okBox.getWidth() - 8.0f, 1.2f);
    g.setColour (readableOn (top, bottom, juce::Colours::white));
    g.setFont (makeSairaSemiBoldFont (14.0f));
    g.drawText ("OK", okBox, juce::Justification::centred, false);
}

void MpeGuideDialog::mouseMove (const juce::MouseEvent& e)
{
    const bool overClose = closeBox.contains (e.position);
    const bool overOk = okBox.contains (e.position);
    setMouseCursor (overClose || overOk ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    if (overClose != closeHovered || overOk != okHovered)
    {
        closeHovered = overClose;
        okHovered = overOk;
        repaint();
    }
}

// No mouseMove arrives once the pointer has left, so a lit button would stay lit without this.
void MpeGuideDialog::mouseExit (const juce::MouseEvent&)
{
    if (closeHovered || okHovered)
    {
        closeHovered = okHovered = false;
        repaint();
    }
    setMouseCursor (juce::MouseCursor::NormalCursor);
}

void MpeGuideDialog::mouseDown (const juce::MouseEvent& e)
{
    if (closeBox.contains (e.position) || okBox.contains (e.position) || ! card.contains (e.position))
        close();
}

bool MpeGuideDialog::keyPressed (const juce::KeyPress& key)
{
    // Return and Escape are treated alike; other keys are left unclaimed and pass on to the
    // parent.
    if (! dialog::returnOrEscape (key).has_value())
        return false;
    close();
    return true;
}

void MpeGuideDialog::close()
{
    if (onClose)
        onClose();
}

} // namespace tq
