// The confirmation card of a Link synth swap, drawn over the whole roll.

#include "pianoroll/core/PianoRollEditor.h"

#include "app/Theme.h"
#include "app/UiStyle.h"

namespace tq
{

namespace
{

// Divides red, green and blue by 1 + a and keeps the alpha. With a = 0.5 a channel of 0.9 becomes
// 0.6; a = 0 leaves the colour unchanged.
juce::Colour darkened (juce::Colour c, float a)
{
    const float f = 1.0f / (1.0f + a);
    return juce::Colour::fromFloatRGBA (c.getFloatRed() * f, c.getFloatGreen() * f, c.getFloatBlue() * f, c.getFloatAlpha());
}

// Sets colour and font on each call, so no caller depends on what was drawn before. Text too long
// for its rectangle is cut with an ellipsis, which matters for the title with a peer name of any
// length.
void text (juce::Graphics& g, const juce::String& t, juce::Colour c, const juce::Font& f, juce::Rectangle<float> r,
           juce::Justification j = juce::Justification::centredLeft)
{
    g.setColour (c);
    g.setFont (f);
    g.drawText (t, r, j, true);
}

} // namespace

// Draws the card and also stores the card and button rectangles in linkSwap. They are worked out
// anew on each paint, so they follow a resize, but hold the values of the last paint until the
// next one.
void PianoRollEditor::drawLinkSwapConfirm (juce::Graphics& g)
{
    auto& c = linkSwap;
    g.fillAll (juce::Colour (0xCC000000));

    // The restore card is shorter because it has no warning box and no closing paragraph. The
    // width is fixed at 420: a roll 800 wide puts the left edge at 190.
    const float height = c.restore ? 190.0f : 240.0f;
    const float x = (static_cast<float> (getWidth()) - 420.0f) / 2.0f;
    const float y = (getHeightF() - height) / 2.0f;
    c.cardRect = { x, y, 420.0f, height };
    g.setGradientFill ({ juce::Colour (0xFF141418), x, y, juce::Colour (0xFF0A0A0E), x + 420.0f, y + height, false });
    g.fillRoundedRectangle (c.cardRect, 6.0f);
    g.setColour (juce::Colour (0xFF334155));
    g.drawRoundedRectangle (c.cardRect, 6.0f, 1.0f);

    // This one colour marks the top strip, the word "SYNTH" and the confirm button, so the two
    // variants of the card stay consistent in themselves.
    const auto mark = c.restore ? getTheme().getAccent2Colour() : juce::Colour (0xFF22C55E);
    g.setColour (mark.withAlpha (0.3f));
    g.fillRect (juce::Rectangle<float> (x + 1.0f, y + 1.0f, 418.0f, 2.0f));
    text (g, c.restore ? juce::String ("Restore Your Synth") : "Swap to " + c.peerName + "'s Synth",
          juce::Colour (0xFFF1F5F9), makeSairaSemiBoldFont (18.0f), { x + 22.0f, y + 22.0f, 376.0f, 24.0f });
    g.setColour (juce::Colour (0xFF1E293B));
    g.fillRect (juce::Rectangle<float> (x + 22.0f, y + 52.0f, 376.0f, 1.0f));

    if (c.restore)
    {
        text (g, "Your original synth and all its settings will be restored.", juce::Colour (0xFFCBD5E1),
              makeSairaRegularFont (13.0f), { x + 22.0f, y + 66.0f, 376.0f, 18.0f });
        text (g, "Parameter mappings will revert to their saved state.", juce::Colour (0xFF64748B),
              makeSairaRegularFont (12.0f), { x + 22.0f, y + 90.0f, 376.0f, 16.0f });
    }
    else
    {
        text (g, "This will replace your current synth with theirs.", juce::Colour (0xFFCBD5E1),
              makeSairaRegularFont (13.0f), { x + 22.0f, y + 66.0f, 376.0f, 18.0f });
        // The box ends at y + 122, the paragraph below runs from 132 to 168 and the buttons start
        // at 186 on the 240 high card. A taller box or text needs a greater card height as well.
        const juce::Rectangle<float> warn (x + 22.0f, y + 92.0f, 376.0f, 30.0f);
        const juce::Colour amber (0xFFF59E0B);
        g.setColour (amber.withAlpha (0.15f));
        g.fillRoundedRectangle (warn, 4.0f);
        g.setColour (amber.withAlpha (0.35f));
        g.drawRoundedRectangle (warn, 4.0f, 0.5f);
        // The text holds a multi-byte UTF-8 character, so it has to be passed as UTF-8; a plain
        // char literal given to a juce::String is expected to be ASCII.
        text (g, juce::CharPointer_UTF8 ("\xe2\x9a\xa0  Automation & parameter mappings may change"),
              juce::Colour (0xFFFBBF24), makeSairaSemiBoldFont (11.0f), { x + 32.0f, y + 92.0f, 356.0f, 30.0f });

        // An attributed string lets the three pieces differ in font and colour and still flow as
        // one paragraph, which separate text calls could not do without measuring each piece.
        juce::AttributedString body;
        body.setJustification (juce::Justification::centredLeft);
        const juce::Colour grey (0xFF94A3B8);
        body.append ("You can restore your original synth at any time by\nclicking the same ", makeSairaRegularFont (12.0f), grey);
        body.append ("SYNTH", makeSairaSemiBoldFont (12.0f), mark);
        body.append (" button again.", makeSairaRegularFont (12.0f), grey);
        body.draw (g, { x + 22.0f, y + 132.0f, 376.0f, 36.0f });
    }

    // The buttons hang from the bottom right corner, so they fit both card heights. Confirm ends
    // 142 - 120 = 22 from the right edge, the same margin as the text, and Cancel ends 12 to the
    // left of Confirm.
    const float top = c.cardRect.getBottom() - 54.0f;
    c.confirmRect = { c.cardRect.getRight() - 142.0f, top, 120.0f, 36.0f };
    c.cancelRect = { c.cardRect.getRight() - 274.0f, top, 120.0f, 36.0f };

    const auto button = [&g] (juce::Rectangle<float> r, juce::Colour topColour, juce::Colour bottomColour, juce::Colour stroke)
    {
        const auto path = makeChamferedPanelPath (r, 3.0f, 6.0f);
        g.setGradientFill ({ topColour, r.getX(), r.getY(), bottomColour, r.getX(), r.getBottom(), false });
        g.fillPath (path);
        g.setColour (stroke);
        g.strokePath (path, juce::PathStrokeType (0.8f));
    };
    button (c.cancelRect, juce::Colour (0xE0101820), juce::Colour (0xF0040810), juce::Colour (0xFF475569));
    text (g, "Cancel", juce::Colour (0xFFCBD5E1), makeSairaSemiBoldFont (13.0f), c.cancelRect, juce::Justification::centred);
    button (c.confirmRect, darkened (mark, 0.1f), darkened (mark, 0.4f), darkened (mark, 0.5f));
    g.setColour (juce::Colours::white.withAlpha (0.15f));
    // The highlight must be drawn after the button, whose fill would cover it. It starts 4 in from
    // the left and stops 7 short of the right edge.
    g.fillRect (juce::Rectangle<float> (c.confirmRect.getX() + 4.0f, c.confirmRect.getY(), c.confirmRect.getWidth() - 11.0f, 1.2f));
    text (g, c.restore ? "Restore" : "Swap Synth", juce::Colours::white, makeSairaSemiBoldFont (13.0f), c.confirmRect,
          juce::Justification::centred);
}

} // namespace tq
