// The synth quick-start card: its geometry, hit test, clicks and drawing over the children.

#include "editor/core/TonquillAudioProcessorEditor.h"

#include "app/AppSettings.h"
#include "app/Theme.h"
#include "app/UiStyle.h"
#include "editor/hosted/HostedPluginEditor.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <algorithm>
#include <cmath>

namespace tq
{

// Lays out, hit-tests, handles clicks for and paints a quick-start card centred in the editor. One
// pure geometry function serves both mouse and paint code, so the button and tick box are drawn
// where clicks are tested. Clicks either flip the tick in the shared notice state or dismiss the
// card, and dismissal is what saves the tick to the settings. Painting reads the same state and
// the fade progress.
QuickStartCardGeometry quickStartCardGeometry (float w, float h, float s)
{
    QuickStartCardGeometry g;
    // In a 1000 by 700 window at scale 1 the card starts at (220, 108). A window smaller than the
    // card gives negative origins, so the card overhangs evenly on both sides.
    const float x0 = (w - 560.0f * s) / 2.0f, y0 = (h - 484.0f * s) / 2.0f;
    g.card = { x0, y0, 560.0f * s, 484.0f * s };
    // Anchored to the card's bottom right corner, with margins of 32 and 30: in the same window
    // the button starts at (624, 524).
    g.button = { x0 + 560.0f * s - 32.0f * s - 124.0f * s, y0 + 484.0f * s - 30.0f * s - 38.0f * s, 124.0f * s, 38.0f * s };
    g.box = { x0 + 32.0f * s, g.button.getY() + (38.0f * s - 16.0f * s) / 2.0f, 16.0f * s, 16.0f * s };
    // Larger than the box so that the label beside it can be clicked too. The 4 pixels above and
    // below are not scaled: at scale 1 the area is 200 by 24 around a box of 16.
    g.boxHit = { x0 + 32.0f * s, g.box.getY() - 4.0f, std::max (0.0f, 200.0f * s), std::max (0.0f, 16.0f * s + 8.0f) };
    g.separatorY = g.button.getY() - 16.0f * s;
    return g;
}

bool cardContains (juce::Rectangle<float> r, float x, float y)
{
    // Left and top edges count, right and bottom do not: a card from 220 to 780 contains 220 but
    // not 780. An empty rectangle contains nothing.
    return x >= r.getX() && y >= r.getY() && x < r.getRight() && y < r.getBottom();
}

QuickStartCardGeometry TonquillAudioProcessorEditor::getQuickStartCardGeometry() const
{
    // Worked out afresh on each call, so a resize or a new UI scale needs no cached layout to be
    // refreshed.
    return quickStartCardGeometry (static_cast<float> (getWidth()), static_cast<float> (getHeight()),
                                   AppSettings::getInstance().getUiScale());
}

bool TonquillAudioProcessorEditor::hitTestQuickStartCard (int x, int y) const
{
    const auto g = getQuickStartCardGeometry();
    const auto fx = static_cast<float> (x), fy = static_cast<float> (y);
    // True only for the button and the tick box area. The rest of the card gives false, and so
    // does the space outside it, although clickQuickStartCard dismisses the card for a click out
    // there.
    return cardContains (g.button, fx, fy) || cardContains (g.boxHit, fx, fy);
}

void TonquillAudioProcessorEditor::clickQuickStartCard (int x, int y)
{
    const auto g = getQuickStartCardGeometry();
    const auto fx = static_cast<float> (x), fy = static_cast<float> (y);
    if (cardContains (g.button, fx, fy))
        dismissQuickStartCard();
    else if (cardContains (g.boxHit, fx, fy))
    {
        // Only the state in memory flips here; nothing is written until the card is dismissed, so
        // the user can still change their mind.
        notice.dontShowAgain = ! notice.dontShowAgain;
        repaint();
    }
    else if (! cardContains (g.card, fx, fy))
        dismissQuickStartCard();
}

void TonquillAudioProcessorEditor::dismissQuickStartCard()
{
    notice.visible = false;
    if (hostedPluginEditor != nullptr)
        hostedPluginEditor->showFloatWindow();
    // The null check lets a repeated dismissal pass. The overlay leaves the component tree before
    // it is destroyed.
    if (noticeOverlay != nullptr)
    {
        removeChildComponent (noticeOverlay.get());
        noticeOverlay.reset();  // may be inside the overlay's own click: it touches nothing after it
    }
    // The setting is only ever switched off here; dismissing without the tick leaves it as it was.
    if (notice.dontShowAgain)
    {
        auto& settings = AppSettings::getInstance();
        settings.showSynthQuickStart = false;
        settings.saveSettings();
    }
    repaint();
}

namespace
{

juce::Colour withAlphaOf (juce::Colour c, float f)
{
    // Replaces the colour's own alpha instead of multiplying it. 0.5 becomes 127.5, which rounds
    // to 128, and values outside 0 to 1 are clamped before the cast to a byte.
    return c.withAlpha (static_cast<juce::uint8> (juce::jlimit (0, 255, static_cast<int> (std::lround (f * 255.0f)))));
}

} // namespace

void TonquillAudioProcessorEditor::paintQuickStartCard (juce::Graphics& g)
{
    const float s = AppSettings::getInstance().getUiScale();
    const float p = juce::jlimit (0.0f, 1.0f, notice.fade);
    // Cubic ease-out: a fade of 0.5 already gives 1 - 0.125 = 0.875, so the card appears quickly
    // and settles slowly.
    const float a = 1.0f - std::pow (1.0f - p, 3.0f);
    const auto geo = getQuickStartCardGeometry();
    const auto accent = getTheme().getAccentColour();

    g.fillAll (withAlphaOf (juce::Colours::black, 0.82f * a));
    const float x0 = geo.card.getX(), w = geo.card.getWidth(), h = geo.card.getHeight();
    // The card rises into place from 18 scaled pixels below. At a fade of 0.5 and scale 1 it is
    // 2.25 pixels low. Text follows top, while the separator, button and box use their final
    // positions from the start.
    const float top = geo.card.getY() + (1.0f - a) * 18.0f * s;
    const juce::Rectangle<float> card (x0, top, w, h);

    g.setGradientFill (juce::ColourGradient (withAlphaOf (juce::Colour (0xFF0F0F14u), a), 0.0f, card.getY(),
                                             withAlphaOf (juce::Colour (0xFF0A0A10u), a), 0.0f, card.getBottom(), false));
    g.fillRoundedRectangle (card, 4.0f);
    g.setColour (withAlphaOf (juce::Colour (0xFF3A3A48u), a));
    g.drawRoundedRectangle (card.reduced (0.5f), 4.0f, 1.0f);
    // Keeps the highlight line from getting a zero or negative width at a very small scale.
    if (card.getWidth() - 8.0f > 0.0f)
    {
        g.setColour (withAlphaOf (juce::Colours::white, a));
        g.fillRect (juce::Rectangle<float> (x0 + 4.0f, top + 1.0f, card.getWidth() - 8.0f, 1.0f));
    }

    const float x = x0 + 32.0f * s, cw = 560.0f * s - 64.0f * s;
    // A running cursor that the two lambdas below capture by reference: each heading moves it down
    // by 22 and each bullet by 24 scaled pixels, so the order of the calls is the layout.
    float y = top + 28.0f * s;
    g.setColour (withAlphaOf (juce::Colours::white, a));
    g.setFont (makeSairaBoldFont (22.0f));
    g.drawText ("Synth Section", juce::Rectangle<float> (x, y, cw, 26.0f * s), juce::Justification::centred, false);
    y += 30.0f * s;
    g.setColour (withAlphaOf (accent, 0.5f * a));
    g.fillRect (juce::Rectangle<float> ((560.0f * s - 60.0f * s) / 2.0f + x0, y, 60.0f * s, 2.0f * s));
    y += 14.0f * s;

    const auto heading = [&] (const juce::String& text, juce::Colour c)
    {
        g.setColour (withAlphaOf (c, a));
        g.setFont (makeSairaSemiBoldFont (15.0f));
        g.drawText (text, juce::Rectangle<float> (x, y, cw, 20.0f * s), juce::Justification::centredLeft, false);
        y += 22.0f * s;
    };
    const auto bullet = [&] (const juce::String& text, juce::Colour c)
    {
        g.setColour (withAlphaOf (c, 0.65f * a));
        g.fillEllipse (x + 3.0f * s, y + 7.5f * s, 7.0f * s, 7.0f * s);
        g.setColour (withAlphaOf (juce::Colours::white, 0.9f * a));
        g.setFont (makeSairaRegularFont (13.0f));
        // One line only: the text may be squeezed to 90 percent of its width before it is cut
        // short with an ellipsis.
        g.drawFittedText (text, juce::Rectangle<float> (x + 18.0f * s, y, cw - 18.0f * s, 22.0f * s).toNearestInt(),
                          juce::Justification::centredLeft, 1, 0.9f);
        y += 24.0f * s;
    };
    const juce::Colour amber (0xFFFBBF24u), sky (0xFF38BDF8u);
    // The literal holds raw UTF-8 bytes, which the plain String constructor does not accept, hence
    // fromUTF8.
    heading (juce::String::fromUTF8 ("\xe2\x9a\xa0  MPE Compatibility"), amber);
    bullet ("Your synth must support MPE for glides, pressure and slide", amber);
    bullet ("Enable MPE mode in your synth's settings", amber);
    // Read from the processor on each paint, so the text follows the current range.
    bullet ("Set MPE pitch bend range to " + juce::String (processor->mpePitchBendRange.load()) + " semitones", amber);
    y += 10.0f * s;
    heading ("Built-in Synth, Sampler & SF Loader", accent);
    bullet ("Built-in MPE synth, sampler and SF Loader (plays any .sf2 SoundFont)", accent);
    bullet ("All three are work-in-progress - load a VST for full features", accent);
    y += 10.0f * s;
    heading ("MPE Input & Output", sky);
    bullet ("Send MPE to other plugins through your DAW's MIDI routing", sky);
    bullet ("Or straight to hardware: gear icon > MIDI Settings", sky);
    bullet ("To record a controller: arm record, then play", sky);
    // At scale 1 the footnote now starts 356 below top and ends at 372, with the separator at 400
    // below the settled card's top. At the start of the slide it ends at 390, so one more bullet
    // of 24 would cross the line.
    y += 6.0f * s;
    g.setColour (withAlphaOf (juce::Colours::white, 0.35f * a));
    g.setFont (makeSairaRegularFont (11.0f));
    g.drawText ("*DAW MIDI routing varies - the direct port does not",
                juce::Rectangle<float> (x + 18.0f * s, y, cw, 16.0f * s).toType<int>(), juce::Justification::centredLeft, false);

    g.setColour (withAlphaOf (juce::Colour (0xFF252530u), 0.9f * a));
    g.fillRect (juce::Rectangle<float> (x0 + 16.0f * s, geo.separatorY, 560.0f * s - 32.0f * s, 1.0f));

    // Hover is sampled at paint time with the same areas that clicks use, so a highlight changes
    // only when something triggers a repaint.
    const auto mouse = getMouseXYRelative().toFloat();
    const bool buttonHot = cardContains (geo.button, mouse.x, mouse.y);
    const bool boxHot = cardContains (geo.boxHit, mouse.x, mouse.y);
    g.setColour (withAlphaOf (accent, (buttonHot ? 1.0f : 0.88f) * a));
    g.fillRoundedRectangle (geo.button, 4.0f);
    g.setColour (withAlphaOf (juce::Colours::white, (buttonHot ? 0.5f : 0.25f) * a));
    g.drawRoundedRectangle (geo.button.reduced (0.5f), 4.0f, 1.0f);
    g.setColour (withAlphaOf (juce::Colour (0xFF07070Bu), a));
    g.setFont (makeSairaSemiBoldFont (14.0f));
    g.drawText ("Got it", geo.button.toNearestInt(), juce::Justification::centred, false);

    const bool checked = notice.dontShowAgain;
    // The tick takes precedence over hover: a checked box keeps the accent colour with the mouse
    // over it.
    const auto boxFill = checked ? accent : boxHot ? juce::Colour (42, 42, 54) : juce::Colour (26, 26, 34);
    g.setColour (withAlphaOf (boxFill, a));
    g.fillRoundedRectangle (geo.box, 3.0f);
    g.setColour (withAlphaOf (checked ? accent : juce::Colour (0xFF3A3A48u), a));
    g.drawRoundedRectangle (geo.box.reduced (0.5f), 3.0f, 1.0f);
    if (checked)
    {
        g.setColour (withAlphaOf (juce::Colour (0xFF07070Bu), a));
        g.setFont (makeSairaSemiBoldFont (12.0f));
        g.drawText (juce::String::charToString (0x2713), geo.box, juce::Justification::centred, false);
    }
    g.setColour (withAlphaOf (juce::Colour (0xFFCBD5E1u), (boxHot ? 1.0f : 0.8f) * a));
    g.setFont (makeSairaRegularFont (12.0f));
    // The label begins inside the box's hit area, so hovering or clicking its start acts on the
    // box.
    g.drawText ("Don't show again",
                juce::Rectangle<float> (geo.box.getRight() + 8.0f * s, geo.box.getY(), 200.0f * s, geo.box.getHeight()).toType<int>(),
                juce::Justification::centredLeft, false);
}

} // namespace tq
