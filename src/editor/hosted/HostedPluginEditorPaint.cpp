// Painting the hosted plug-in view: background, the docked editor's chrome, the placeholder
// while detached and the loading screen.

#include "editor/hosted/HostedPluginEditor.h"

#include "app/AppSettings.h"
#include "app/Theme.h"
#include "app/UiStyle.h"

namespace tq
{
namespace
{

// Multiplies red, green and blue and drops the fraction; alpha stays. The factor must not exceed
// 1, or a channel could overflow its 8 bits. A channel of 200 at 0.7407407 gives 148.
juce::Colour scaledRgb (juce::Colour c, float f)
{
    return juce::Colour::fromRGBA (static_cast<juce::uint8> (c.getRed() * f), static_cast<juce::uint8> (c.getGreen() * f),
                                   static_cast<juce::uint8> (c.getBlue() * f), c.getAlpha());
}

float textWidth (const juce::Font& f, const juce::String& text) { return f.getStringWidthFloat (text); }

// The headline colour and the quieter one for the line below it, shared by the placeholder and the
// loading screen.
struct TextColours
{
    juce::Colour main, sub;
};

// Follows the theme background: a brightness above 0.5 gets dark text, exactly 0.5 or less gets
// light text.
TextColours placeholderTextColours()
{
    if (getTheme().getBackgroundColour().getBrightness() > 0.5f)
        return { juce::Colour (0xff111111u), juce::Colour (0xff555555u) };
    return { juce::Colour (0xfff1f5f9u), juce::Colour (0xffb0bec5u) };
}

} // namespace

// Measures the texts and has layoutChrome() place the title bar's parts around the editor.
// paintChrome() calls it before drawing, so the rectangles follow the current size, scale and
// caption.
void HostedPluginEditor::layoutChromeNow()
{
    if (hostedEditor == nullptr)
    {
        // Empty rectangles mean that no pill or button is left behind from an earlier editor.
        chrome = {};
        return;
    }
    const float s = std::max (1.0f, AppSettings::getInstance().getUiScale());
    // Must stay the font that paintChromePill() draws with, or the measured widths no longer fit.
    // At a scale of 2 it is 5 points high; scales below 1 count as 1.
    const auto pillFont = makeSairaSemiBoldFont (10.0f / s);
    ChromeTextWidths w;
    w.name = textWidth (makeSairaSemiBoldFont (13.0f), caption.isEmpty() ? juce::String ("Synth") : caption);
    w.checkMpe = textWidth (pillFont, "Check MPE");
    // Both lock texts are measured, so the layout has the width of either state at hand.
    w.spaceRoll = textWidth (pillFont, "SPACE: ROLL");
    w.spaceSynth = textWidth (pillFont, "SPACE: SYNTH");
    w.resetSize = textWidth (pillFont, "Reset Size");
    // The last argument tells the layout whether there is a reset action to offer.
    chrome = layoutChrome (computeEditorBounds(), w, static_cast<bool> (onResetSize));
}

// Places the controls shown while detached. In a view of 800x500, cx is 400 and cy 210: "Re-dock"
// runs from x = 284 to 394 and "Show Synth" from 406 to 516, both at y = 315, leaving 12 pixels
// between them.
void HostedPluginEditor::layoutPlaceholder()
{
    const float cx = getWidth() / 2.0f, cy = 0.42f * getHeight();
    redockButton = { cx - 116.0f, cy + 105.0f, 110.0f, 32.0f };
    showSynthButton = { cx + 6.0f, cy + 105.0f, 110.0f, 32.0f };
    // Reaches 4 pixels beyond the drawn box to the left and top, and is wide enough to take in the
    // label beside it. paintPlaceholder() repeats the offsets, so both must change together.
    pinBox = { cx - 65.0f - 4.0f, cy + 150.0f - 4.0f, 140.0f, 22.0f };
}

// The background is drawn in every state; shows() then picks the one layer on top. The browser
// state adds nothing here.
void HostedPluginEditor::paint (juce::Graphics& g)
{
    paintBackground (g);
    switch (shows())
    {
        case Shows::detached: paintPlaceholder (g); break;
        case Shows::loading: paintLoading (g); break;
        case Shows::dockedChild:
        case Shows::dockedOwnWindow: paintChrome (g); break;
        case Shows::browser: break;
    }
}

// Fills the view with a vertical gradient: one based on the theme background while an editor is
// hosted, detached or loading, and a darker one for the browser.
void HostedPluginEditor::paintBackground (juce::Graphics& g)
{
    const auto& theme = getTheme();
    const auto h = static_cast<float> (getHeight());
    if (hostedEditor != nullptr || detached || loading)
    {
        const auto bg = theme.getBackgroundColour();
        const bool light = bg.getBrightness() > 0.5f;
        // A light theme darkens the top slightly and keeps its colour at the bottom. A dark theme
        // darkens the top more and lifts the bottom towards white.
        const auto top = scaledRgb (bg, light ? 0.9433963f : 0.7407407f);
        // Shrinks the distance to white: 0 becomes 14, and 255 stays 255.
        const auto raise = [] (juce::uint8 c) { return static_cast<juce::uint8> (255.0f - (255.0f - c) * 0.9433963f); };
        const auto bottom = light ? bg : juce::Colour::fromRGBA (raise (bg.getRed()), raise (bg.getGreen()), raise (bg.getBlue()), bg.getAlpha());
        g.setGradientFill (juce::ColourGradient (top, 0.0f, 0.0f, bottom, 0.0f, h, false));
        g.fillAll();
        // A faint line along the top edge, black on light themes and white on dark ones.
        g.setColour (juce::Colour (light ? 0x14000000u : 0x0dffffffu));
        g.fillRect (0, 0, getWidth(), 1);
        return;
    }
    const auto shaded = theme.getShadedBackground();
    // A bright shade would make a pale browser background, so a fixed dark colour takes its place.
    const auto top = shaded.getBrightness() > 0.5f ? juce::Colour (0xff070a0eu) : scaledRgb (shaded, 0.56179774f);
    g.setGradientFill (juce::ColourGradient (top, 0.0f, 0.0f, theme.getShadowColour(), 0.0f, h, false));
    g.fillAll();
}

// Draws one title-bar pill. Active wins over hovered, so an active pill looks the same with the
// mouse on it.
void HostedPluginEditor::paintChromePill (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& text, bool active,
                                          bool hovered)
{
    // An empty rectangle is how the layout leaves a pill out.
    if (r.isEmpty())
        return;
    g.setColour (juce::Colour (active ? 0xff14361fu : hovered ? 0xff1d2838u : 0xff111827u));
    g.fillRoundedRectangle (r, 4.0f);
    g.setColour (juce::Colour (active ? 0xcc22c55eu : hovered ? 0xff64748bu : 0xff334155u));
    g.drawRoundedRectangle (r.reduced (0.5f), 4.0f, 1.0f);
    g.setColour (juce::Colour (active ? 0xff4ade80u : hovered ? 0xffffffffu : 0xffcbd5e1u));
    g.setFont (makeSairaSemiBoldFont (10.0f / std::max (1.0f, AppSettings::getInstance().getUiScale())));
    g.drawText (text, r, juce::Justification::centred, false);
}

// Draws the frame from back to front: shadow, body, edge lines, then the title bar's contents. The
// order matters because each layer covers part of the one before.
void HostedPluginEditor::paintChrome (juce::Graphics& g)
{
    layoutChromeNow();
    const auto& F = chrome.frame;
    const float s = std::max (1.0f, AppSettings::getInstance().getUiScale());
    juce::DropShadow (juce::Colour (0x90000000u), 20, { 0, 7 }).drawForRectangle (g, F.toNearestInt());
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff161d2bu), 0.0f, F.getY(), juce::Colour (0xff0a0e18u), 0.0f,
                                             F.getBottom(), false));
    g.fillRoundedRectangle (F, 8.0f);
    g.setColour (juce::Colour (0xff334155u));
    g.drawRoundedRectangle (F.reduced (0.5f), 8.0f, 1.0f);
    g.setColour (juce::Colour (0x14ffffffu));
    // Inset by the corner radius of 8, so the highlight stays on the straight part of the top
    // edge.
    g.fillRect (F.getX() + 8.0f, F.getY(), F.getWidth() - 16.0f, 1.0f);
    g.setColour (juce::Colour (0x50000000u));
    // Separates the title bar from the editor area, 31 pixels below the frame's top.
    g.fillRect (F.getX() + 1.0f, F.getY() + 31.0f, F.getWidth() - 2.0f, 1.0f);

    g.setColour (juce::Colour (0xffe2e8f0u));
    g.setFont (makeSairaSemiBoldFont (13.0f));
    // A name too long for its space ends in an ellipsis.
    g.drawText (caption.isEmpty() ? juce::String ("Synth") : caption, chrome.name, juce::Justification::centredLeft, true);

    const bool spaceLock = AppSettings::getInstance().synthSpaceLock;
    // hoverPill numbers the parts under the mouse: 0 is the badge, 1 "Check MPE", 2 the space lock
    // and 3 "Reset Size".
    paintChromePill (g, chrome.checkMpe, "Check MPE", false, hoverPill == 1);
    paintChromePill (g, chrome.space, spaceLock ? "SPACE: ROLL" : "SPACE: SYNTH", spaceLock, hoverPill == 2);
    paintChromePill (g, chrome.resetSize, "Reset Size", false, hoverPill == 3);

    const auto rating = ratingBadgeColour (mpeRating);
    g.setColour (rating.withAlpha (hoverPill == 0 ? 0.35f : 0.22f));
    g.fillEllipse (chrome.badge);
    g.setColour (rating);
    g.drawEllipse (chrome.badge, 1.2f);
    // The cast selects the overload that takes alpha from 0 to 255; a float would be read as 0 to
    // 1.
    g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (235)));
    g.setFont (makeSairaSemiBoldFont (11.0f / s));
    g.drawText ("?", chrome.badge, juce::Justification::centred, false);

    // A title-bar button: its hover background, then the glyph colour; returns the centre.
    const auto glyphButton = [&g] (juce::Rectangle<float> r, bool hovered, juce::Colour hoverFill)
    {
        if (hovered)
        {
            g.setColour (hoverFill);
            g.fillRoundedRectangle (r, 4.0f);
        }
        // This colour stays set in g, so the strokes drawn after the call use it.
        g.setColour (hovered ? juce::Colours::white : juce::Colour (0xff94a3b8u));
        return r.getCentre();
    };
    const auto d = glyphButton (chrome.detach, hoverDetach, juce::Colour (0xff1d2838u));
    // A small square with an arrow leaving it to the upper right, drawn relative to the button's
    // centre.
    g.drawRect (juce::Rectangle<float> (d.x - 5.0f, d.y - 2.0f, 7.0f, 7.0f), 1.2f);
    g.drawLine (d.x + 0.5f, d.y - 1.0f, d.x + 5.0f, d.y - 5.5f, 1.3f);
    g.drawLine (d.x + 1.5f, d.y - 5.5f, d.x + 5.0f, d.y - 5.5f, 1.3f);
    g.drawLine (d.x + 5.0f, d.y - 5.5f, d.x + 5.0f, d.y - 2.0f, 1.3f);
    const auto c = glyphButton (chrome.close, hoverClose, juce::Colour (0xd9d92626u));
    g.drawLine (c.x - 4.0f, c.y - 4.0f, c.x + 4.0f, c.y + 4.0f, 1.4f);
    g.drawLine (c.x - 4.0f, c.y + 4.0f, c.x + 4.0f, c.y - 4.0f, 1.4f);
}

// Draws the view while the synth is in its own window: a round mark, two lines of text, two
// buttons and the pin switch.
void HostedPluginEditor::paintPlaceholder (juce::Graphics& g)
{
    layoutPlaceholder();
    const float W = static_cast<float> (getWidth());
    // The same centre as in layoutPlaceholder(); if one changes alone, the texts and the buttons
    // drift apart.
    const float cx = W / 2.0f, cy = 0.42f * getHeight();
    g.setColour (juce::Colour (0x2638bdf8u));
    g.drawEllipse (cx - 30.0f, cy - 30.0f, 60.0f, 60.0f, 2.0f);
    g.setColour (juce::Colour (0x6638bdf8u));
    g.fillEllipse (cx - 6.0f, cy - 6.0f, 12.0f, 12.0f);

    const auto text = placeholderTextColours();
    g.setColour (text.main);
    g.setFont (makeSairaSemiBoldFont (18.0f));
    g.drawText ("Synth Detached", juce::Rectangle<float> (0.0f, cy + 45.0f, W, 30.0f), juce::Justification::centred, false);
    g.setColour (text.sub);
    g.setFont (makeSairaRegularFont (13.0f));
    g.drawText (placeholderText(),
                juce::Rectangle<float> (0.0f, cy + 70.0f, W, 24.0f), juce::Justification::centred, false);

    // One base colour serves fill, border and label; only the alpha differs, and hovering raises
    // all three.
    const auto button = [&g] (juce::Rectangle<float> r, juce::Colour c, const juce::String& label, bool hovered)
    {
        g.setColour (c.withAlpha (hovered ? 0.3f : 0.18f));
        g.fillRoundedRectangle (r, 3.0f);
        g.setColour (c.withAlpha (hovered ? 0.9f : 0.55f));
        g.drawRoundedRectangle (r, 3.0f, 1.5f);
        g.setColour (c.withAlpha (hovered ? 1.0f : 0.85f));
        g.setFont (makeSairaSemiBoldFont (13.0f));
        g.drawText (label, r, juce::Justification::centred, false);
    };
    button (redockButton, juce::Colour (0xff38bdf8u), "Re-dock", hoverRedock);
    button (showSynthButton, juce::Colour (0xff94a3b8u), "Show Synth", hoverShowSynth);

    const bool pinned = AppSettings::getInstance().detachedSynthOnTop;
    // This is pinBox without its 4-pixel margin.
    const juce::Rectangle<float> box (cx - 65.0f, cy + 150.0f, 14.0f, 14.0f);
    const auto pinColour = juce::Colour (pinned ? 0xff4ade80u : 0xff94a3b8u);
    g.setColour (pinColour.withAlpha (hoverPin ? 0.3f : 0.18f));
    g.fillRoundedRectangle (box, 3.0f);
    g.setColour (pinColour.withAlpha (hoverPin ? 0.9f : 0.55f));
    g.drawRoundedRectangle (box, 3.0f, 1.0f);
    if (pinned)
    {
        // The two strokes form a tick, shown only while pinned.
        g.drawLine (box.getX() + 3.0f, box.getY() + 7.0f, box.getX() + 6.0f, box.getY() + 10.0f, 2.0f);
        g.drawLine (box.getX() + 6.0f, box.getY() + 10.0f, box.getX() + 11.0f, box.getY() + 4.0f, 2.0f);
    }
    g.setColour (pinColour.withAlpha (hoverPin ? 1.0f : 0.7f));
    g.setFont (makeSairaRegularFont (12.0f));
    g.drawText (pinned ? "Pinned" : "Auto", juce::Rectangle<float> (box.getX() + 20.0f, box.getY(), 100.0f, 14.0f),
                juce::Justification::centredLeft, false);
}

// Draws the loading screen as a still picture: the rings do not move between paints.
void HostedPluginEditor::paintLoading (juce::Graphics& g)
{
    const float W = static_cast<float> (getWidth());
    const float cx = W / 2.0f, cy = 0.42f * getHeight();
    // Goes from the outer ring inwards, getting stronger: n = 3 has radius 64 and alpha 0.06, n =
    // 0 has radius 22 and alpha 0.15.
    for (int n = 3; n >= 0; --n)
    {
        const float r = 22.0f + 14.0f * n;
        g.setColour (juce::Colour (0xff22c55eu).withAlpha (0.06f + 0.03f * (3 - n)));
        g.drawEllipse (cx - r, cy - r, 2.0f * r, 2.0f * r, 1.5f);
    }
    g.setColour (juce::Colour (0x8022c55eu));
    g.fillEllipse (cx - 8.0f, cy - 8.0f, 16.0f, 16.0f);
    g.setColour (juce::Colour (0xff22c55eu));
    g.fillEllipse (cx - 4.0f, cy - 4.0f, 8.0f, 8.0f);

    const auto text = placeholderTextColours();
    g.setColour (text.main);
    g.setFont (makeSairaSemiBoldFont (20.0f));
    g.drawText (loadingText(), juce::Rectangle<float> (0.0f, cy + 60.0f, W, 30.0f), juce::Justification::centred, false);
    g.setColour (text.sub);
    g.setFont (makeSairaRegularFont (12.0f));
    g.drawText ("First load after an update is the slowest - cached after that", juce::Rectangle<float> (0.0f, cy + 88.0f, W, 20.0f),
                juce::Justification::centred, false);
}

// Without a known name the text stays general.
juce::String HostedPluginEditor::loadingText() const
{
    return loadingName.isEmpty() ? juce::String ("Loading plugin...") : "Loading " + loadingName + "...";
}

// An empty caption reads "Synth", as in the docked title bar.
juce::String HostedPluginEditor::placeholderText() const
{
    return (caption.isEmpty() ? juce::String ("Synth") : caption) + " is in a separate window";
}

} // namespace tq
