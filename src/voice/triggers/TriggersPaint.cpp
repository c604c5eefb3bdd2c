// The TRIG page's drawing: the off message, the status line, the pad tiles, the two cards with
// the capture glow, and the take strip with its similarity colours.

#include "voice/triggers/TriggersPage.h"

#include "app/Theme.h"
#include "app/UiStyle.h"
#include "voice/panel/VoicePanelText.h"
#include "voice/panel/VoiceSettingsComponent.h"
#include "voice/triggers/TriggerModel.h"

#include <cmath>

namespace tq
{
namespace
{
using R = juce::Rectangle<int>;
using RF = juce::Rectangle<float>;

const juce::Colour rejectRed (0xffef4444), teachGreen (0xff22c55e);

// Callers use this to skip whatever the layout gave no room; a rectangle with zero or negative
// width or height counts as absent.
bool hasSize (R r) { return r.getWidth() > 0 && r.getHeight() > 0; }

juce::Colour accent() { return getTheme().getAccentColour(); }

// JUCE turns the stroke into a closed shape of dashes, 4 on and 3 off, so the result is filled
// rather than stroked. The inset of 0.75 keeps the 1 px line inside the tile.
void dashedOutline (juce::Graphics& g, RF tile, juce::Colour colour)
{
    juce::Path p;
    p.addRoundedRectangle (tile.reduced (0.75f), 5.0f);
    juce::Path dashed;
    const float dashes[2] = { 4.0f, 3.0f };
    juce::PathStrokeType (1.0f).createDashedStroke (dashed, p, dashes, 2);
    g.setColour (colour);
    g.fillPath (dashed);
}
} // namespace

// With the toggle off the message replaces everything else. Otherwise the status line and tiles
// depend on the pad grid having room, while the cards and the take strip check their own areas and
// can appear without it.
void TriggersPage::paintTriggersTab (juce::Graphics& g)
{
    if (! panel.trig.triggersActiveToggle.getToggleState())
    {
        paintOffMessage (g);
        return;
    }
    const auto& L = panel.layoutState;
    if (hasSize (L.trigPadGridArea))
    {
        paintStatusLine (g);
        paintPadTiles (g);
    }
    paintCards (g);
    paintTakeStrip (g);
}

void TriggersPage::paintOffMessage (juce::Graphics& g)
{
    const auto& L = panel.layoutState;
    // Without an area of its own the note takes the whole tab page. The size is tested again after
    // the margins, which can use up a small area.
    auto area = hasSize (L.triggersOffNoteArea) ? L.triggersOffNoteArea : L.tabPageArea;
    area = area.reduced (panel.sc (18.0f), panel.sc (10.0f));
    if (! hasSize (area))
        return;
    g.setFont (makeSairaBoldFont (12.0f));
    g.setColour (juce::Colour (0xffcbd5e1));
    g.drawText ("Triggers are off.", area.removeFromTop (std::min (area.getHeight(), panel.sc (18.0f))),
                juce::Justification::centred, true);
    area.removeFromTop (std::min (area.getHeight(), panel.sc (6.0f)));
    g.setFont (makeSairaRegularFont (11.0f));
    g.setColour (juce::Colour (0xff64748b));
    // Wraps to at most three lines; the minimum scale of 1.0 keeps the letters from being squeezed
    // to fit.
    g.drawFittedText ("Switch them on above to teach percussive sounds and fire samples or notes from them. Your sung notes "
                      "are untouched either way.",
                      area, juce::Justification::centredTop, 3, 1.0f);
}

void TriggersPage::paintStatusLine (juce::Graphics& g)
{
    auto area = panel.layoutState.trigTeachRowArea.reduced (panel.sc (2.0f), 0);
    if (! hasSize (area))
        return;
    // The row is split into two lines: `top` takes the upper half and `area` is left holding the
    // lower one.
    auto top = area.removeFromTop (area.getHeight() / 2);
    auto* pad = selected();
    // Teaching takes the row over: while capture is armed with a pad selected, this branch returns
    // before the last trigger's status is reached.
    if (panel.captureArmed && pad != nullptr)
    {
        g.setFont (makeSairaBoldFont (10.0f));
        g.setColour (accent());
        // Shows the take about to be recorded, so 4 stored takes read "take 5/12". The cap keeps a
        // full pad at "take 12/12" instead of 13.
        g.drawText ("TEACHING " + pad->name + "  -  take " + juce::String (std::min (pad->storedTakes() + 1, 12)) + "/"
                        + juce::String (12),
                    top, juce::Justification::centredLeft, true);
        g.setFont (makeSairaRegularFont (10.0f));
        g.setColour (juce::Colour (0xff9aa7b8));
        g.drawText (pad->isReject() ? "Make NOISES - typing, breath, clicks. Every take counts."
                                    : "Vary each take a little - volume, brightness, length. Same sound.",
                    area, juce::Justification::centredLeft, true);
        return;
    }
    if (triggerStatusText.isEmpty())
        return;
    g.setFont (makeSairaRegularFont (9.0f));
    // The colour is chosen from the wording: text that begins with "FIRED" gets the accent, so
    // changing that prefix where the text is set also changes the colour here.
    g.setColour (triggerStatusText.startsWith ("FIRED") ? accent() : juce::Colour (0xff94a3b8));
    g.drawText (triggerStatusText, top, juce::Justification::centredLeft, true);
    if (triggerStatusDetail.isNotEmpty())
    {
        g.setColour (juce::Colour (0xff8b97a8));
        g.drawText (triggerStatusDetail, area, juce::Justification::centredLeft, true);
    }
}

// Cells fill in order: the pads, then an add tile, then a reject tile if no pad is a reject yet.
// With 3 ordinary pads, cells 0 to 2 are pads, 3 is "+", 4 is "+ REJECT" and 5 to 7 stay bare.
// With 7 pads the "+" takes the last cell and the reject tile has no place; with 8 neither
// appears.
void TriggersPage::paintPadTiles (juce::Graphics& g)
{
    const auto& L = panel.layoutState;
    const auto& pads = panel.triggers;
    const int n = static_cast<int> (pads.size());
    bool anyReject = false;
    for (const auto& t : pads)
        anyReject = anyReject || t.isReject();
    const int sel = panel.getSelectedTrigger();

    for (int i = 0; i < 8; ++i)
    {
        const R tileI = L.trigPadAreas[static_cast<size_t> (i)];
        if (! hasSize (tileI))
            continue;
        const RF tile = tileI.toFloat();
        // The text margins are taken off by hand and clamped, so a tile smaller than its margins
        // gives an empty inner area, not a negative one.
        const auto inner = R (tileI.getX() + panel.sc (7.0f), tileI.getY() + panel.sc (5.0f),
                              std::max (0, tileI.getWidth() - 2 * panel.sc (7.0f)),
                              std::max (0, tileI.getHeight() - 2 * panel.sc (5.0f)));
        if (i < n)
        {
            const auto& t = pads[static_cast<size_t> (i)];
            const bool isSel = i == sel;
            const auto padColour = t.isReject() ? rejectRed : accent();
            drawPanelFrame (g, tile, isSel, false, isSel ? padColour.withAlpha (0.7f) : juce::Colour());
            if (t.isReject())
            {
                g.setColour (rejectRed.withAlpha (isSel ? 0.22f : 0.12f));
                g.fillRoundedRectangle (tile.reduced (1.0f), 5.0f);
            }
            // The flash's strength follows the counter: 10 or more is opaque, 4 gives an alpha of
            // 0.4, and 0 draws nothing. A `firedPad` of -1 matches no tile.
            if (i == firedPad && fireFlash > 0)
            {
                g.setColour (padColour.withAlpha (juce::jlimit (0.0f, 1.0f, fireFlash * 0.1f)));
                g.fillRoundedRectangle (tile.reduced (1.0f), 5.0f);
            }
            if (t.sampleLoaded)
            {
                // The waveform is drawn before the name and note so that the text stays on top of
                // it.
                const float bandH = static_cast<float> (panel.sc (10.0f));
                const float bandBottom = tile.getBottom() - static_cast<float> (panel.sc (6.0f));
                const float pitch = static_cast<float> (inner.getWidth()) / 48.0f;
                g.setColour (accent().withAlpha (0.35f));
                for (int j = 0; j < 48; ++j)
                {
                    // Each of the 48 bars is centred on the band's middle line, its height being
                    // the peak times the band's height. The floor of 1 px leaves a thin line where
                    // the sample is silent.
                    const float h = std::max (bandH * t.samplePeaks[static_cast<size_t> (j)], 1.0f);
                    g.fillRect (RF (static_cast<float> (inner.getX()) + j * pitch, bandBottom - bandH / 2.0f - h / 2.0f,
                                    std::max (pitch - 0.5f, 1.0f), h));
                }
            }
            auto rest = inner;
            const auto nameBand = rest.removeFromTop (std::min (rest.getHeight(), panel.sc (16.0f)));
            g.setFont (makeSairaBoldFont (11.5f));
            g.setColour (isSel ? juce::Colours::white : juce::Colours::white.withAlpha (0.75f));
            g.drawText (t.name, nameBand, juce::Justification::centredLeft, true);
            const auto line = rest.removeFromBottom (std::min (rest.getHeight(), panel.sc (11.0f)));
            g.setFont (makeSairaRegularFont (9.0f));
            g.setColour (isSel ? padColour : juce::Colour (0xff64748b));
            g.drawText (t.isReject() ? juce::String ("silences noises") : voiceNoteName (t.note), line,
                        juce::Justification::bottomLeft, true);
            if (t.storedTakes() >= 1)
            {
                g.setColour (accent().withAlpha (0.5f));
                // A thin progress bar along the tile's bottom, full at 12 takes: 6 takes fill half
                // of the inner width.
                g.fillRect (RF (static_cast<float> (inner.getX()), static_cast<float> (line.getBottom()) - 2.0f,
                                t.storedTakes() * static_cast<float> (inner.getWidth()) / 12.0f, 1.5f));
            }
        }
        else if (i == n)
        {
            g.setColour (juce::Colour (0xff10141b));
            g.fillRoundedRectangle (tile, 5.0f);
            dashedOutline (g, tile, juce::Colour (0xff2a3240));
            g.setFont (makeSairaBoldFont (13.0f));
            g.setColour (juce::Colour (0xff64748b));
            g.drawText ("+", tileI, juce::Justification::centred, false);
        }
        else if (i == n + 1 && ! anyReject)
        {
            g.setColour (juce::Colour (0xff1a0e10));
            g.fillRoundedRectangle (tile, 5.0f);
            dashedOutline (g, tile, rejectRed.withAlpha (0.55f));
            auto rest = inner;
            g.setFont (makeSairaBoldFont (11.5f));
            g.setColour (rejectRed);
            g.drawText ("+ REJECT", rest.removeFromTop (std::min (rest.getHeight(), panel.sc (16.0f))),
                        juce::Justification::centredLeft, true);
            g.setFont (makeSairaRegularFont (9.0f));
            g.setColour (rejectRed.withAlpha (0.7f));
            g.drawText ("teach it your noises", rest, juce::Justification::bottomLeft, true);
        }
    }
}

void TriggersPage::paintCards (juce::Graphics& g)
{
    const auto& L = panel.layoutState;
    auto* pad = selected();
    // An untaught pad asks for attention in green. Requiring capture to be off keeps this glow and
    // the red one of an armed capture from showing together.
    const bool needsTeaching = pad != nullptr && pad->storedTakes() == 0 && ! panel.captureArmed;
    // Maps the sine from -1..1 to 0..1, so the glows below can scale it into their own alpha
    // ranges. Painting reads the phase and does not advance it.
    const float pulse = std::sin (pulsePhase) * 0.5f + 0.5f;
    for (const R card : { L.trigInputArea, L.trigOutputArea })
        if (hasSize (card))
        {
            g.setColour (juce::Colour (0x10ffffffu));
            g.fillRoundedRectangle (card.toFloat(), 5.0f);
        }
    if (hasSize (L.trigInputArea) && needsTeaching)
    {
        // The alpha swings between 0.25 and 0.6, so the outline never fades out completely.
        g.setColour (teachGreen.withAlpha (pulse * 0.35f + 0.25f));
        g.drawRoundedRectangle (L.trigInputArea.toFloat().reduced (0.75f), 5.0f, 1.6f);
    }
    const auto button = panel.trig.captureButton.getBounds();
    if (! hasSize (button) || ! hasSize (L.trigInputArea))
        return;
    if (panel.captureArmed)
    {
        g.setColour (rejectRed.withAlpha (pulse * 0.25f + 0.2f));
        // The fill is larger than the button, which lets a red rim show around its edge.
        g.fillRoundedRectangle (button.expanded (panel.sc (3.0f)).toFloat(), 6.0f);
    }
    else if (needsTeaching)
    {
        g.setColour (teachGreen.withAlpha (pulse * 0.4f + 0.3f));
        g.drawRoundedRectangle (button.expanded (panel.sc (2.0f)).toFloat(), 6.0f, 1.6f);
    }
}

// Scores each stored take against its own pad and against the other pads, then draws twelve slots
// coloured by those scores. It also refreshes `takeSlotBounds`, which keeps its former values when
// the strip has no room. The arrays here hold 12 entries, so `storedTakes()` must not exceed that.
void TriggersPage::paintTakeStrip (juce::Graphics& g)
{
    const R strip = panel.layoutState.trigTakeStripArea;
    if (! hasSize (strip))
        return;
    auto* pad = selected();
    const int n = pad != nullptr ? pad->storedTakes() : 0;
    const int labelW = std::min (strip.getWidth(), panel.sc (52.0f));
    g.setFont (makeSairaRegularFont (10.0f));
    g.setColour (juce::Colour (0xff8b97a8));
    g.drawText (juce::String (n) + "/" + juce::String (12), strip.withWidth (labelW), juce::Justification::centredLeft, false);

    // `self` is a take's best cosine with another take of its pad, `other` its best with a take of
    // a different pad. -1 is the lowest cosine there is, so with no other takes to compare,
    // `other` cannot raise a warning. A single take keeps a `self` of 0.
    std::array<double, 12> self {}, other {};
    other.fill (-1.0);
    // Starting the range inside out lets the first take set both ends.
    double low = 1.0, high = -1.0;
    // The subtraction gives an index because `selected()` is expected to point into
    // `panel.triggers`; a pointer from elsewhere would make it meaningless.
    const int selIndex = pad != nullptr ? static_cast<int> (pad - panel.triggers.data()) : -1;
    for (int i = 0; i < n; ++i)
    {
        const auto* row = pad->bank[static_cast<size_t> (i)].data();
        if (n >= 2)
        {
            // The take itself is left out, since its cosine with itself would be 1 and hide how
            // well it agrees with the rest.
            double best = -1.0;
            for (int j = 0; j < n; ++j)
                if (j != i)
                    best = std::max (best, triggerCosine (row, pad->bank[static_cast<size_t> (j)].data(), 32));
            self[static_cast<size_t> (i)] = best;
        }
        low = std::min (low, self[static_cast<size_t> (i)]);
        high = std::max (high, self[static_cast<size_t> (i)]);
        // Reject pads are compared too. This runs on every paint: 8 pads of 12 takes mean 12 x 84
        // = 1008 cosines here, on top of the 132 within the pad.
        for (int p = 0; p < static_cast<int> (panel.triggers.size()); ++p)
        {
            if (p == selIndex)
                continue;
            const auto& o = panel.triggers[static_cast<size_t> (p)];
            for (int j = 0; j < o.storedTakes(); ++j)
                other[static_cast<size_t> (i)] = std::max (other[static_cast<size_t> (i)],
                                                           triggerCosine (row, o.bank[static_cast<size_t> (j)].data(), 32));
        }
    }

    // A strip 292 px wide with a 52 px label leaves 240 px, so a slot every 20 px, each drawn 16
    // px wide with 2 px free on both sides.
    const float P = static_cast<float> (strip.getWidth() - labelW) / 12.0f;
    const float y = static_cast<float> (strip.getY()) + (static_cast<float> (strip.getHeight()) - 8.0f) / 2.0f;
    for (int i = 0; i < 12; ++i)
    {
        const RF cell (static_cast<float> (strip.getX() + labelW) + i * P + 2.0f, y, std::max (P - 4.0f, 0.0f), 8.0f);
        const auto left = static_cast<int> (std::floor (cell.getX())), top = static_cast<int> (std::floor (cell.getY()));
        // Rounded outwards to whole pixels so that the stored rectangle covers the whole drawn
        // cell: one from 54.5 to 70.5 is kept as 54 to 71.
        takeSlotBounds[static_cast<size_t> (i)] = R (left, top, static_cast<int> (std::ceil (cell.getRight())) - left,
                                                     static_cast<int> (std::ceil (cell.getBottom())) - top);
        const auto si = static_cast<size_t> (i);
        if (i < n)
        {
            // Colours are relative to this pad's own takes. Scores of 0.80, 0.90 and 0.95 give 0,
            // 0.67 and 1, from amber at alpha 0.35 to the accent at 0.90. When the scores lie
            // within 0.02 of each other all get 1, which avoids dividing by almost nothing and
            // exaggerating tiny differences.
            const double c = n < 2 || high - low <= 0.02 ? 1.0 : juce::jlimit (0.0, 1.0, (self[si] - low) / (high - low));
            g.setColour (juce::Colour (0xffd7a44a).interpolatedWith (accent(), static_cast<float> (c))
                             .withAlpha (static_cast<float> (c * 0.55 + 0.35)));
            g.fillRoundedRectangle (cell, 2.0f);
        }
        const RF outline (cell.getX() + 0.5f, cell.getY() + 0.5f, std::max (cell.getWidth() - 1.0f, 0.0f), cell.getHeight() - 1.0f);
        if (i == panel.redoTakeIndex && panel.captureArmed)
        {
            // The take being redone is marked ahead of any similarity warning. The cast picks the
            // 0 to 255 overload of `withAlpha`; a plain int would be ambiguous between that and
            // the float one.
            g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (230)));
            g.drawRoundedRectangle (outline, 2.0f, 1.4f);
        }
        else if (i < n && other[si] >= std::max (self[si] + 0.05, 0.65))
        {
            // Red marks a take that resembles another pad more than its own, by at least 0.05 and
            // with a cosine of at least 0.65. With `self` at 0.80 the limit is 0.85, so 0.86 is
            // marked; with `self` at 0.50 the limit is 0.65, so 0.60 is not.
            g.setColour (juce::Colour (0xf2ef4444));
            g.drawRoundedRectangle (outline, 2.0f, 1.4f);
        }
        else if (i < n)
        {
            g.setColour (accent().withAlpha (static_cast<juce::uint8> (0x59)));
            g.drawRoundedRectangle (outline, 2.0f, 1.0f);
        }
        else
        {
            // Empty slots keep a dark outline, so the strip shows how many takes there is still
            // room for.
            g.setColour (juce::Colour (0xff141922));
            g.drawRoundedRectangle (outline, 2.0f, 1.0f);
        }
    }
}

} // namespace tq
