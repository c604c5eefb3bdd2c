/*
 * Paints a window-filling choice between two output modes and passes the number of the pressed
 * card to onChoose. Painting is also the layout: paint places everything from the window's size
 * and the UI scale, then stores the card boxes in the component's pixels, and the mouse handlers
 * test those stored boxes. A press is therefore judged against the last painted layout. Both cards
 * go through one drawing routine that differs only in its text and colours.
 */
#include "editor/dialogs/ModeOnboardingDialog.h"

#include "app/Theme.h"
#include "app/UiStyle.h"
#include "ui/DialogCommon.h"

namespace tq
{
namespace
{

// The words of one choice card. drawChoiceCard reads exactly four bullets, so adding or dropping
// one means changing the array, its loop and kLowestCard together. The strings become juce::String
// straight from char pointers, which expects plain ASCII.
struct CardText
{
    const char* title;
    const char* bullets[4];
    const char* examples;
    const char* warning;
    const char* button;
};

// The warning starts with two spaces because the sign is put directly in front of it when drawn.
const CardText mpeText { "MPE (Polyphonic)",
                         { "Each note bends independently", "Pressure, slide & pan per note", "Chords with different bends",
                           "Full Tonquill expression" },
                         "Vital, Serum 2, Pigments, Surge XT, Phase Plant",
                         "  Some synths need their own MPE switch on (e.g. Serum 2) - the synth panel shows where",
                         "Select MPE" };

const CardText wheelText { "Pitch Wheel",
                           { "Notes + pitch wheel on ch 1", "One shared bend for all notes", "Best for leads & bass lines",
                             "Works with any synth" },
                           "Kontakt, Massive, Sylenth1, Diva - any synth",
                           "  Match your synth's pitch bend range",
                           "Select Pitch Wheel" };

// Kept apart from the card texts because it is not ASCII and has to go through String::fromUTF8.
const char* const warningSign = "\xe2\x9a\xa0";

// The lowest main card that holds the contents, in units of the scale: the heading (142), a
// choice card from its title to its button (268) and the margin below the cards (20).
constexpr float kLowestCard = 142.0f + 268.0f + 20.0f;

} // namespace

ModeOnboardingDialog::ModeOnboardingDialog() = default;
ModeOnboardingDialog::~ModeOnboardingDialog() = default;

std::unique_ptr<ModeOnboardingDialog> makeModeOnboardingDialog()
{
    return std::make_unique<ModeOnboardingDialog>();
}

void ModeOnboardingDialog::mouseMove (const juce::MouseEvent& e)
{
    const bool overMpe = mpeCard.contains (e.position);
    const bool overWheel = wheelCard.contains (e.position);
    // Both flags are compared, so moving straight from one card to the other still repaints, while
    // moves within a card do not.
    if (overMpe == mpeHovered && overWheel == wheelHovered)
        return;
    mpeHovered = overMpe;
    wheelHovered = overWheel;
    setMouseCursor (overMpe || overWheel ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    repaint();
}

void ModeOnboardingDialog::mouseDown (const juce::MouseEvent& e)
{
    // The whole card is the target, not just its button: 0 for MPE, 1 for the pitch wheel. A press
    // anywhere else gives -1 and leaves the dialog as it is.
    const int mode = mpeCard.contains (e.position) ? 0 : wheelCard.contains (e.position) ? 1 : -1;
    if (mode >= 0 && onChoose)
        onChoose (mode);
}

void ModeOnboardingDialog::paint (juce::Graphics& g)
{
    const float s = dialog::uiScale();
    const auto accent = getTheme().getAccentColour();
    g.fillAll (juce::Colour (dialog::darkDimArgb));

    // A window too low for the card's contents at the scale shows them whole, smaller.
    fitZoom = juce::jlimit (0.5f, 1.0f, static_cast<float> (getHeight()) / (kLowestCard * s + 32.0f));
    // From here on drawing is in units of the fitted zoom, and the area is divided by it to match.
    // At scale 1 in a window 400 high, the zoom is 400 / 462, about 0.87; the area becomes 462
    // high and the main card 430, exactly kLowestCard. The zoom looks at height alone, so a narrow
    // window narrows the card instead, and at the 0.5 floor a still lower window squeezes the
    // choice cards.
    g.addTransform (juce::AffineTransform::scale (fitZoom));
    const auto area = getLocalBounds().toFloat() / fitZoom;
    const float w = std::min (area.getWidth() - 32.0f, 720.0f * s);
    const float h = std::min (area.getHeight() - 32.0f, 520.0f * s);
    const auto main = juce::Rectangle<float> (w, h).withCentre (area.getCentre());

    juce::Path outline;
    outline.addRoundedRectangle (main, 12.0f);
    // The shadow goes down before the card's fill, which then covers the part that lies under the
    // card.
    shadow.draw (g, juce::DropShadow (juce::Colour (0xA0000000), juce::roundToInt (22.0f * s), { 0, juce::roundToInt (8.0f * s) }),
                 outline);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF161D2B), main.getX(), main.getY(), juce::Colour (0xFF0A0E18),
                                             main.getX(), main.getBottom(), false));
    g.fillPath (outline);
    g.setColour (juce::Colour (dialog::borderArgb));
    g.strokePath (outline, juce::PathStrokeType (1.0f));
    g.setColour (juce::Colour (0x14FFFFFF));
    g.fillRect (main.getX() + 14.0f, main.getY() + 1.0f, main.getWidth() - 28.0f, 1.0f);

    const float left = main.getX() + 30.0f * s;
    const float contentWidth = main.getWidth() - 60.0f * s;
    const float titleTop = main.getY() + 24.0f * s;
    g.setColour (juce::Colours::white);
    g.setFont (makeSairaSemiBoldFont (26.0f));
    g.drawText ("Output Mode", juce::Rectangle<float> (left, titleTop, contentWidth, 32.0f * s), juce::Justification::centred, false);

    const float barTop = titleTop + 38.0f * s;
    // The cast picks the 0 to 255 overload of withAlpha, not the one taking a float from 0 to 1;
    // 140 is about 55 % opaque.
    g.setColour (accent.withAlpha (static_cast<juce::uint8> (140)));
    g.fillRect (juce::Rectangle<float> (56.0f * s, 2.0f).withCentre ({ main.getCentreX(), barTop + 1.0f }));

    const float lineTop = barTop + 14.0f * s;
    g.setColour (juce::Colour (0x99FFFFFF));
    g.setFont (makeSairaRegularFont (13.5f));
    g.drawText ("Choose how Tonquill sends MIDI to your synth.", juce::Rectangle<float> (left, lineTop, contentWidth, 20.0f * s),
                juce::Justification::centred, false);
    const float noteTop = lineTop + 22.0f * s;
    g.setColour (juce::Colour (0x59FFFFFF));
    g.setFont (makeSairaRegularFont (11.5f));
    g.drawText ("You can change this anytime from the header mode pill.", juce::Rectangle<float> (left, noteTop, contentWidth, 16.0f * s),
                juce::Justification::centred, false);

    // Where sound comes from: a new sketch plays into no synth until one is loaded.
    soundHintLine = { left, noteTop + 18.0f * s, contentWidth, 16.0f * s };
    g.drawText ("No sound yet? Load a synth from the green Synth button at the top right.", soundHintLine,
                juce::Justification::centred, false);
    // The 44 leaves room for the sound hint, which ends 34 below noteTop, plus a gap of 10. The
    // steps from the main card's top add up to 24 + 38 + 14 + 22 + 44 = 142, the heading part of
    // kLowestCard, so a change to one of them has to be made there too.
    const float cardsTop = noteTop + 44.0f * s;
    const float cardWidth = (contentWidth - 16.0f * s) / 2.0f;
    // In a very low window the heading and margin alone can be taller than the main card; at scale
    // 1 that begins below 97 pixels. The cards then get zero height instead of a negative one.
    const float cardHeight = std::max (0.0f, main.getBottom() - 20.0f * s - cardsTop);
    const juce::Rectangle<float> mpe (left, cardsTop, cardWidth, cardHeight);
    const juce::Rectangle<float> wheel (left + cardWidth + 16.0f * s, cardsTop, cardWidth, cardHeight);
    // The cards are drawn in zoomed units, but mouse events arrive in the component's own pixels,
    // so each box is multiplied by fitZoom before it is kept.
    mpeButton = drawChoiceCard (g, mpe, true, mpeHovered, s) * fitZoom;
    wheelButton = drawChoiceCard (g, wheel, false, wheelHovered, s) * fitZoom;
    mpeCard = mpe * fitZoom;
    wheelCard = wheel * fitZoom;
    // Converted only now because the text above was drawn with this box while it was still in
    // zoomed units.
    soundHintLine = soundHintLine * fitZoom;
}

// Draws one bullet: a dot near the middle of a 20 unit line and the text 16 units in. Text too
// long for the line is squeezed to no less than 82 % of its width, so it stays on one line.
void ModeOnboardingDialog::drawBullet (juce::Graphics& g, juce::Rectangle<float> line, const juce::String& text,
                                       juce::Colour dot, float s)
{
    g.setColour (dot);
    g.fillEllipse (line.getX() + 2.0f * s, line.getY() + 6.5f * s, 6.0f * s, 6.0f * s);
    g.setColour (juce::Colour (0xBDFFFFFF));
    g.setFont (makeSairaRegularFont (13.5f));
    g.drawFittedText (text, line.withTrimmedLeft (16.0f * s).withHeight (20.0f * s).toNearestInt(),
                      juce::Justification::centredLeft, 1, 0.82f);
}

// Draws one card from the top down, except for the button, which hangs from the card's bottom
// edge. Returns the button's box in the units the card came in, leaving the conversion to pixels
// to the caller.
juce::Rectangle<float> ModeOnboardingDialog::drawChoiceCard (juce::Graphics& g, juce::Rectangle<float> card, bool mpe, bool hovered,
                                                             float s)
{
    const auto accent = getTheme().getAccentColour();
    const auto& text = mpe ? mpeText : wheelText;
    const auto hoverBorder = mpe ? accent.withAlpha (static_cast<juce::uint8> (140)) : juce::Colour (0xFF4A5A70);

    // Hovering lightens the card: the black laid over the background is thinner then.
    g.setColour (juce::Colour (hovered ? 0x30000000u : 0x46000000u));
    g.fillRoundedRectangle (card, 8.0f);
    g.setColour (hovered ? hoverBorder : juce::Colour (0x22FFFFFF));
    g.drawRoundedRectangle (card, 8.0f, 1.0f);

    const auto inner = card.reduced (20.0f * s, 0.0f);
    const float titleTop = card.getY() + 18.0f * s;
    g.setFont (makeSairaBoldFont (18.0f));
    g.setColour (mpe ? accent : juce::Colour (0xFFB9C6D8));
    g.drawText (text.title, juce::Rectangle<float> (inner.getX(), titleTop, inner.getWidth(), 24.0f * s), juce::Justification::centred, false);

    float top = titleTop + 30.0f * s;
    for (int i = 0; i < 4; ++i, top += 24.0f * s)
        drawBullet (g, { inner.getX(), top, inner.getWidth(), 20.0f * s }, text.bullets[i],
                    mpe ? accent : juce::Colour (dialog::hintArgb), s);
    // After the loop top is one step past the last bullet, so 24 is taken back before the 32 is
    // added. In units from the card's top, the bullets start at 48, the last at 120, and the
    // examples at 152.
    const float examplesTop = top - 24.0f * s + 32.0f * s;
    g.setColour (juce::Colour (0x61FFFFFF));
    g.setFont (makeSairaRegularFont (11.5f));
    g.drawFittedText (text.examples, juce::Rectangle<float> (inner.getX(), examplesTop, inner.getWidth(), 30.0f * s).toNearestInt(),
                      juce::Justification::topLeft, 2, 0.85f);
    g.setColour (juce::Colour (0x99FBBF24));
    g.setFont (makeSairaRegularFont (11.0f));
    g.drawFittedText (juce::String::fromUTF8 (warningSign) + text.warning,
                      juce::Rectangle<float> (inner.getX(), examplesTop + 34.0f * s, inner.getWidth(), 28.0f * s).toNearestInt(),
                      juce::Justification::topLeft, 2, 1.0f);  // wrapped onto its second line, never squeezed

    // Placed from the bottom, so extra height opens up between the warning and the button. In the
    // lowest card, 268 high, the warning box ends at 214 and the button starts at 220; a 358 high
    // card puts it at 310. Taller text above needs a larger kLowestCard, or the two overlap.
    const auto button = juce::Rectangle<float> (inner.getX(), card.getBottom() - 14.0f * s - 34.0f * s, inner.getWidth(), 34.0f * s);
    juce::Colour textColour = juce::Colours::white;
    if (hovered)
    {
        // A hovered button is filled with the mode's colour and keeps white text; at rest it is
        // dark and the mode's colour moves to the text and, in the MPE card, the border.
        const auto top2 = mpe ? accent : juce::Colour (0xFF4A5A70);
        g.setGradientFill (juce::ColourGradient (top2, button.getX(), button.getY(), dialog::times (top2, 0.69f), button.getX(),
                                                 button.getBottom(), false));
        g.fillRoundedRectangle (button, 6.0f);
        g.setColour (juce::Colour (0x33FFFFFF));
        // Inset by the corner radius at both ends, so the highlight stays on the straight part of
        // the top edge.
        g.fillRect (button.getX() + 6.0f, button.getY(), button.getWidth() - 12.0f, 1.0f);
        g.setColour (dialog::times (top2, 0.625f));
        g.drawRoundedRectangle (button, 6.0f, 1.0f);
    }
    else
    {
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF1B2438), button.getX(), button.getY(), juce::Colour (0xFF121A2B),
                                                 button.getX(), button.getBottom(), false));
        g.fillRoundedRectangle (button, 6.0f);
        g.setColour (mpe ? accent.withAlpha (static_cast<juce::uint8> (115)) : juce::Colour (0xFF3A465C));
        g.drawRoundedRectangle (button, 6.0f, 1.0f);
        textColour = mpe ? accent : juce::Colour (0xFFB9C6D8);
    }
    g.setColour (textColour);
    g.setFont (makeJuraBoldFont (13.5f));
    g.drawText (text.button, button, juce::Justification::centred, false);
    return button;
}

} // namespace tq
