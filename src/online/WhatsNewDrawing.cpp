/*
 * Builds wrapped text layouts and paints the accent pieces that the news cards and the release
 * notes have in common. The layout makers draw nothing themselves, so a caller can take the height
 * while placing its content and build an equal layout again while painting. Nothing is kept
 * between calls; colours and fonts are fetched anew each time.
 */
#include "online/WhatsNewDrawing.h"

#include "app/Theme.h"
#include "app/UiStyle.h"

namespace tq::whatsnew
{

juce::TextLayout makeTextLayout (const juce::String& text, const juce::Font& font, juce::Colour colour, float width)
{
    juce::AttributedString a;
    a.setLineSpacing (2.0f);
    a.setJustification (juce::Justification::topLeft);
    a.setWordWrap (juce::AttributedString::byWord);
    a.append (text, font, colour);
    juce::TextLayout layout;
    layout.createLayout (a, std::max (width, 20.0f));
    return layout;
}

// Only the first ": " counts, and it must sit at index 2 to 46. "Fix: crash" gives 3, while "A: b"
// gives -1 because its index is 1. A missing ": " comes back from indexOf as -1 and fails the same
// range test.
int bulletLabelEnd (const juce::String& bullet)
{
    const int at = bullet.indexOf (": ");
    return at >= 2 && at <= 46 ? at : -1;
}

juce::TextLayout makeBulletLayout (const juce::String& bullet, float width)
{
    juce::AttributedString a;
    a.setLineSpacing (3.5f);
    a.setJustification (juce::Justification::topLeft);
    a.setWordWrap (juce::AttributedString::byWord);
    const juce::Colour dim (0xff97a6bb);
    if (const int at = bulletLabelEnd (bullet); at >= 0)
    {
        a.append (bullet.substring (0, at), makeJuraSemiBoldFont (13.0f), juce::Colour (0xffe7edf6));
        // The colon is dropped and two spaces stand in for it, so "Fix: crash" reads "Fix  crash".
        a.append ("  " + bullet.substring (at + 2).trim(), makeJuraMediumFont (12.5f), dim);
    }
    else
        a.append (bullet, makeJuraMediumFont (12.5f), dim);
    juce::TextLayout layout;
    layout.createLayout (a, std::max (width, 20.0f));
    return layout;
}

void drawAccentButton (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& label, bool hovered)
{
    const auto accent = getTheme().getAccentColour();
    g.setGradientFill (juce::ColourGradient::vertical (hovered ? accent : accent.darker (0.15f), r.getY(), accent.darker (0.5f),
                                                       r.getBottom()));
    g.fillRoundedRectangle (r, 4.0f);
    g.setColour (juce::Colours::white.withAlpha (0.18f));
    // The highlight is inset by 5 at both ends so that it stays clear of the rounded corners of
    // radius 4.
    g.fillRect (r.getX() + 5.0f, r.getY(), r.getWidth() - 10.0f, 1.0f);
    g.setColour (readableOn (hovered ? accent : accent.darker (0.15f), accent.darker (0.5f), juce::Colours::white));
    g.setFont (makeJuraSemiBoldFont (12.0f));
    g.drawText (label, r, juce::Justification::centred, true);
}

void drawNewPill (juce::Graphics& g, juce::Rectangle<float> r)
{
    g.setColour (getTheme().getAccentColour());
    g.fillRoundedRectangle (r, 2.5f);
    g.setColour (juce::Colour (0xff07101c));
    g.setFont (makeJuraSemiBoldFont (9.5f));
    g.drawText ("NEW", r, juce::Justification::centred, false);
}

// The News tab reads index 0 and index 1 directly, so both cases must return two lines.
juce::StringArray emptyNewsLines (bool offline)
{
    if (offline)
        return { "Offline - no news could be fetched.", "News shows up here once Tonquill can reach the internet." };
    return { "No news right now.", "Anything worth knowing will show up here." };
}

} // namespace tq::whatsnew
