// The mixer panel's drawing: card, title bar, generator and instrument rows, effect rows, the
// master slider with its stereo meter, the learn glow and the strip's hints.

#include "editor/fx/FxMixerPanel.h"

#include "app/Theme.h"
#include "app/UiStyle.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <algorithm>
#include <cmath>

namespace tq
{

namespace
{

// Angles are in radians, clockwise from twelve o'clock as JUCE's arcs count them. The sweep runs
// from about -135 to +135 degrees, which leaves a quarter-circle gap at the bottom, and half of it
// (t = 0.5) points straight up.
constexpr float kArcStart = -2.356f;
constexpr float kArcSweep = 4.712f;

// `half` is half the side of the square the cross fills and comes in already scaled; the callers
// give `thickness` as a fixed width that does not grow with the panel.
void drawCross (juce::Graphics& g, juce::Point<float> c, float half, float thickness, juce::Colour colour)
{
    g.setColour (colour);
    g.drawLine (c.x - half, c.y - half, c.x + half, c.y + half, thickness);
    g.drawLine (c.x - half, c.y + half, c.x + half, c.y - half, thickness);
}

// Sizes here are unscaled, because drawKnob multiplies them by the panel scale. The rows fill this
// struct with a plain brace list, so the order of the fields must not change.
struct KnobLook
{
    float radius, thickness, pointerThickness;
    juce::Colour valueArc, pointer;
    // The instrument knob leaves this out and gets no hub; the effect rows pass 3.2.
    float dotDiameter = 0.0f;
};

// Draws the background ring, then the value arc from the left end up to `t`, then the pointer on
// top. `t` may lie outside 0..1, since it is clamped before it becomes an angle.
void drawKnob (juce::Graphics& g, juce::Rectangle<float> area, float t, const KnobLook& look, float s)
{
    const auto c = area.getCentre();
    const float radius = look.radius * s;
    const juce::PathStrokeType stroke (look.thickness * s, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    juce::Path background;
    background.addCentredArc (c.x, c.y, radius, radius, 0.0f, kArcStart, -kArcStart, true);
    g.setColour (juce::Colour (0xff223044));
    g.strokePath (background, stroke);

    const float angle = kArcStart + kArcSweep * std::clamp (t, 0.0f, 1.0f);
    // At t = 0 the angle equals the start, so just the background ring and the pointer are drawn.
    if (angle > kArcStart)
    {
        juce::Path value;
        value.addCentredArc (c.x, c.y, radius, radius, 0.0f, kArcStart, angle, true);
        g.setColour (look.valueArc);
        g.strokePath (value, stroke);
    }

    // The pointer stops 3 units short of the ring. The angle is clockwise from the top and y grows
    // downwards, hence sine for x and minus cosine for y: t = 0.5 gives angle 0 and a line
    // straight up, t = 1 one to the lower right.
    const float reach = radius - 3.0f * s;
    g.setColour (look.pointer);
    g.drawLine (c.x, c.y, c.x + std::sin (angle) * reach, c.y - std::cos (angle) * reach, look.pointerThickness * s);
    if (look.dotDiameter > 0.0f)
    {
        const float d = look.dotDiameter * s;
        g.fillEllipse (c.x - d * 0.5f, c.y - d * 0.5f, d, d);
    }
}

// Draws with the colour and font set last, so both must be set before the call. Unlike JUCE's own
// drawText, the default is to leave out the dots when the text is too long; the effect names ask
// for them.
void drawBox (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> box, juce::Justification j,
              bool ellipsis = false)
{
    g.drawText (text, box, j, ellipsis);
}

} // namespace

// Draws back to front: the cached card, the title bar, the rows, the master section, then the
// learn glow and the strip's texts. The row painters take their rectangles, hover and drag from
// `state`, so they rely on the layout step at the top.
void FxMixerPanel::paint (juce::Graphics& g)
{
    // Must come first: the scale and the rectangles used below, also by the row painters, are read
    // from state.layout.
    layoutRegions();
    const auto& l = state.layout;
    const float s = l.scale;
    const float W = static_cast<float> (getWidth()), H = static_cast<float> (getHeight());
    const auto accent = getTheme().getAccentColour();
    // Stored before the rows read the chain, so a revision raised while they are being drawn still
    // differs from the stored one.
    state.lastPaintedRevision = processor.fxChain.revision.load();

    // The card depends only on the size and scale: drawn once into an image, then copied.
    if (cardImage.getWidth() != getWidth() || cardImage.getHeight() != getHeight() || cardScale != s)
    {
        // Cleared ARGB keeps the area outside the rounded corners transparent. The sizes are at
        // least 1 because a JUCE image cannot have an empty side.
        cardImage = juce::Image (juce::Image::ARGB, std::max (1, getWidth()), std::max (1, getHeight()), true);
        cardScale = s;
        juce::Graphics cg (cardImage);
        paintCard (cg, W, H, s);
    }
    g.drawImageAt (cardImage, 0, 0);

    // Title and close button.
    g.setColour (juce::Colour (0xffe2e8f0));
    g.setFont (makeSairaSemiBoldFont (13.0f));
    // The box is centred in the title bar, above the divider that paintCard draws at 30 units from
    // the top.
    drawBox (g, "Mixer", { 14.0f * s, 1.0f, 100.0f * s, 30.0f * s - 2.0f }, juce::Justification::centredLeft);
    // Hover codes used in the drawing: 2 is the close button, 3 an effect row (with hover.row
    // telling which), 4 the master slider and 5 the instrument row.
    const bool closeHovered = state.hover.code == 2;
    if (closeHovered)
    {
        g.setColour (juce::Colour (0xffd92626).withAlpha (0.85f));
        g.fillRoundedRectangle (l.closeButton, 4.0f * s);
    }
    drawCross (g, l.closeButton.getCentre(), 4.0f * s, 1.4f, closeHovered ? juce::Colours::white : juce::Colour (0xff94a3b8));

    paintGeneratorRow (g);
    paintInstrumentRow (g);

    // "FX CHAIN" and the status line.
    g.setColour (accent);
    g.setFont (makeSairaSemiBoldFont (10.0f));
    drawBox (g, "FX CHAIN", l.fxHeader, juce::Justification::centredLeft);
    // Whether the text is due is decided at paint time with the panel's replaceable clock, not
    // with the system time directly.
    if (mixerStatusShown (state, clock->millisecondCounter()))
    {
        g.setColour (juce::Colour (0xfff59e0b));
        g.setFont (makeSairaRegularFont (8.5f));
        drawBox (g, state.statusText, { 12.0f * s, 158.0f * s, W - 24.0f * s, 12.0f * s }, juce::Justification::centredRight);
    }

    // paintEffectRow uses this index unchecked in the layout's per-row arrays and in the chain's
    // slots, so shownRows must not exceed their size.
    for (int i = 0; i < l.shownRows; ++i)
        paintEffectRow (g, i);

    g.setColour (juce::Colour (0x22ffffff));
    g.fillRect (l.masterSeparator);
    paintMasterSection (g);
    g.setColour (juce::Colour (0x22ffffff));
    g.fillRect (l.separator);

    // Learn glow.
    if (learnButton != nullptr && glowLevel)
        if (const float a = glowLevel(); a >= 0.0f)
        {
            // getBounds is relative to the button's parent, so the rings land in the right place
            // only while the button is a direct child of this panel. Children are painted after
            // this method, which is why the rings lie outside the button instead of on it.
            const auto b = learnButton->getBounds().toFloat();
            // The level is used as opacity and capped at 1; the outer ring gets 40 percent of it.
            // A level of 0.5 gives 0.5 for the inner ring and 0.2 for the outer one.
            g.setColour (juce::Colour (0xff22c55e).withAlpha (std::min (1.0f, a)));
            g.drawRoundedRectangle (b.expanded (3.0f * s), 6.0f * s, 2.5f * s);
            g.setColour (juce::Colour (0xff22c55e).withAlpha (std::min (1.0f, 0.4f * a)));
            g.drawRoundedRectangle (b.expanded (6.0f * s), 8.0f * s, 1.5f * s);
        }

    // The automation strip's header and hints.
    const juce::Rectangle<float> header (12.0f * s, 36.0f * s, W - 24.0f * s, 12.0f * s);
    g.setColour (accent);
    g.setFont (makeSairaSemiBoldFont (10.0f));
    drawBox (g, "AUTOMATION", header, juce::Justification::centredLeft);
    g.setColour (juce::Colour (0xff8a99ad));
    g.setFont (makeSairaRegularFont (8.5f));
    drawBox (g, "DAW params -> synth", header, juce::Justification::centredRight);
    // The hint fills the place of the lent controls. No parameter box means that the strip is
    // elsewhere; a box that is there but hidden gets the text about loading a synth. The colour is
    // still the one set for the header's right-hand text.
    if (parameterBox == nullptr || ! parameterBox->isVisible())
    {
        g.setFont (makeSairaRegularFont (10.0f));
        drawBox (g, parameterBox == nullptr ? "On the Synth tab's left edge while a synth is open" : "Load a synth to map its parameters",
                 l.stripArea, juce::Justification::centredLeft);
    }
}

// Static and fed only by size and scale, because paint() caches the result under exactly these
// values. Anything that depends on the theme, hover or chain would go stale in the image and
// belongs in paint() instead.
void FxMixerPanel::paintCard (juce::Graphics& g, float W, float H, float s)
{
    g.setColour (juce::Colour (0x58000000));
    // The stroke is centred on its path, so it covers 0 to 2.4 units from the edge. The body
    // starts at 2 units and overlaps it slightly, which leaves no gap between the two.
    g.drawRoundedRectangle (1.2f * s, 1.2f * s, W - 2.4f * s, H - 2.4f * s, 8.6f * s, 2.4f * s);
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff161d2b), 0.0f, juce::Colour (0xff0a0e18), H));
    g.fillRoundedRectangle (2.0f * s, 2.0f * s, W - 4.0f * s, H - 4.0f * s, 8.0f * s);
    g.setColour (juce::Colour (0xff334155));
    g.drawRoundedRectangle (2.5f * s, 2.5f * s, W - 5.0f * s, H - 5.0f * s, 8.0f * s, 1.0f);
    g.setColour (juce::Colour (0x14ffffff));
    // The highlight starts at 10 units, the body's 2 unit inset plus its 8 unit corner radius, so
    // it covers just the straight part of the top edge.
    g.fillRect (10.0f * s, 2.0f * s, W - 20.0f * s, 1.0f);
    g.setColour (juce::Colour (0x50000000));
    g.fillRect (3.0f * s, 30.0f * s - 1.0f, W - 6.0f * s, 1.0f);
}

// Draws the frame and label for both states, then either the invitation to add a generator or the
// activity dot, name, bypass button and remove cross.
void FxMixerPanel::paintGeneratorRow (juce::Graphics& g)
{
    const auto& l = state.layout;
    const float s = l.scale;
    const auto accent = getTheme().getAccentColour();
    const auto row = l.generatorRow;
    auto& gen = processor.midiGenerator;
    const bool loaded = isGeneratorLoaded();
    // Bypass and playback mode are atomics, read once here so that border, name and button agree
    // within one paint.
    const bool bypassed = gen.bypass.load();
    const bool triggerMode = processor.block.playbackMode.load() == 1;

    g.setColour (juce::Colour (0x40000000));
    g.fillRoundedRectangle (row, 5.0f * s);
    // The accent border means that the generator takes effect: it needs to be loaded, not
    // bypassed, and outside trigger mode, which overrides it without touching its own bypass flag.
    g.setColour (loaded && ! bypassed && ! triggerMode ? accent.withAlpha (0.55f) : juce::Colour (0xff2a3648));
    g.drawRoundedRectangle (row.reduced (0.5f), 5.0f * s, 1.0f);
    g.setColour (accent);
    g.setFont (makeSairaSemiBoldFont (9.0f));
    drawBox (g, "MIDI GEN", { row.getX() + 8.0f * s, row.getY(), 52.0f * s, row.getHeight() }, juce::Justification::centredLeft);

    if (! loaded)
    {
        g.setColour (juce::Colour (0xff94a3b8));
        g.setFont (makeSairaRegularFont (10.5f));
        drawBox (g, "Add MIDI generator (chords/arps)...",
                 { row.getX() + 66.0f * s, row.getY(), row.getWidth() - 76.0f * s, row.getHeight() }, juce::Justification::centredLeft);
        // Nothing below applies to an empty slot, so the bypass button and the remove cross are
        // not drawn for it.
        return;
    }

    // Zero counts as "not processed yet" and keeps the dot dark. Otherwise the dot is lit for
    // under 400 ms after the stamp: stamped at 10000, it is lit at 10399 and dark at 10400. The
    // stamp is read before the clock, as one written between the two reads could otherwise be
    // later than "now".
    const auto lastMs = gen.lastProcessMs.load();
    const bool active = lastMs != 0 && clock->millisecondCounter() - lastMs < 400u;
    const float dot = 6.0f * s;
    g.setColour (active ? accent : juce::Colour (0xff39404d));
    g.fillEllipse (row.getX() + 66.0f * s - dot * 0.5f, row.getCentreY() - dot * 0.5f, dot, dot);

    const auto byp = l.generatorBypass;
    g.setColour (bypassed ? juce::Colour (0xff64748b) : juce::Colour (0xffe2e8f0));
    g.setFont (makeSairaSemiBoldFont (11.0f));
    const float nameX = row.getX() + 76.0f * s;
    // The name ends 6 units before the bypass button; the lower limit of 0 keeps the width from
    // going negative in a narrow row.
    drawBox (g, gen.name, { nameX, row.getY(), std::max (0.0f, byp.getX() - 6.0f * s - nameX), row.getHeight() },
             juce::Justification::centredLeft);
    if (triggerMode)
    {
        g.setColour (juce::Colour (0xfff59e0b));
        g.setFont (makeSairaRegularFont (8.5f));
        drawBox (g, "trigger mode: bypassed", { byp.getX() - 118.0f * s, row.getY(), 112.0f * s, row.getHeight() },
                 juce::Justification::centredRight);
    }

    g.setColour (bypassed ? juce::Colour (0xfff59e0b).withAlpha (0.3f) : juce::Colour (0xff1a2235));
    g.fillRoundedRectangle (byp, 4.0f * s);
    g.setColour (bypassed ? juce::Colour (0xfff59e0b) : juce::Colour (0xff334155));
    g.drawRoundedRectangle (byp.reduced (0.5f), 4.0f * s, 0.8f);
    g.setColour (juce::Colour (0xffe2e8f0));
    g.setFont (makeSairaSemiBoldFont (8.5f));
    drawBox (g, "BYP", byp, juce::Justification::centred);
    drawCross (g, l.generatorRemove.getCentre(), 3.5f * s, 1.2f, juce::Colour (0xff94a3b8));
}

// Shows what plays the notes and its gain. The knob, the decibel text and the name are read afresh
// from the processor on each paint, so no copy has to be kept in step.
void FxMixerPanel::paintInstrumentRow (juce::Graphics& g)
{
    const auto& l = state.layout;
    const float s = l.scale;
    const auto accent = getTheme().getAccentColour();
    const auto row = l.instrumentRow;
    const bool hovered = state.hover.code == 5;

    g.setColour (juce::Colour (0x40000000));
    g.fillRoundedRectangle (row, 5.0f * s);
    g.setColour (juce::Colour (0xff2a3648));
    g.drawRoundedRectangle (row.reduced (0.5f), 5.0f * s, 1.0f);
    g.setColour (accent);
    g.setFont (makeSairaSemiBoldFont (9.0f));
    drawBox (g, "GEN", { row.getX() + 8.0f * s, row.getY(), 30.0f * s, row.getHeight() }, juce::Justification::centredLeft);

    // Stays empty when there is neither a plug-in nor one of the built-in kinds below; the empty
    // string then selects the "Add a synth..." text. A loaded plug-in takes precedence over the
    // built-in kind.
    juce::String name;
    if (processor.synthHost.isPluginLoaded())
        name = processor.synthHost.getPluginName();
    else
        switch (processor.getBuiltInKind())
        {
            case BuiltInInstrumentType::synth: name = "Synth"; break;
            case BuiltInInstrumentType::sampler: name = "Sampler"; break;
            case BuiltInInstrumentType::soundFont: name = "SF Loader"; break;
            default: break;
        }
    const auto nameArea = l.instrumentName;
    const juce::Rectangle<float> nameBox (nameArea.getX() + 34.0f * s, nameArea.getY(), nameArea.getWidth() - 38.0f * s, nameArea.getHeight());
    g.setFont (makeSairaSemiBoldFont (11.0f));
    if (name.isNotEmpty())
        g.setColour (hovered ? juce::Colours::white : juce::Colour (0xffe2e8f0));
    else
    {
        name = "Add a synth...";
        g.setColour (hovered ? juce::Colour (0xffcbd5e1) : juce::Colour (0xff94a3b8));
    }
    drawBox (g, name, nameBox, juce::Justification::centredLeft);

    // The second argument is -24 here, the lower end of the gain drag, while the effect and master
    // gains use -60.
    const float db = gainToDecibels (processor.fxChain.generatorGain.load(), -24.0f);
    drawKnob (g, l.instrumentKnob, sweepPosition (db), { 9.0f, 2.2f, 1.5f, accent.withAlpha (0.95f), juce::Colours::white }, s);
    // White while this gain is being dragged, so that the changing number stands out.
    g.setColour (state.drag == MixerDrag::instrumentGain ? juce::Colours::white : juce::Colour (0xff8a99ad));
    g.setFont (makeSairaRegularFont (7.5f));
    drawBox (g, mixerDecibelText (db, false), { l.instrumentKnob.getX() - 46.0f * s, row.getY(), 42.0f * s, row.getHeight() },
             juce::Justification::centredRight);
}

// An empty slot gets a dashed frame and returns early. A loaded one is drawn from the slot's
// atomics and name, with the drag state deciding whether the name or a live value is shown. `slot`
// must be a valid index.
void FxMixerPanel::paintEffectRow (juce::Graphics& g, int slot)
{
    const auto& l = state.layout;
    const float s = l.scale;
    const auto k = static_cast<size_t> (slot);
    const auto accent = getTheme().getAccentColour();
    const auto row = l.rows[k];
    const bool hovered = state.hover.code == 3 && state.hover.row == slot;

    if (! isSlotLoaded (slot))
    {
        juce::Path outline;
        outline.addRoundedRectangle (row.reduced (0.5f), 5.0f * s);
        juce::Path dashed;
        // Dash and gap lengths, in that order; the count given to createDashedStroke has to be
        // even.
        const float dashes[] = { 4.0f * s, 3.0f * s };
        juce::PathStrokeType (1.0f).createDashedStroke (dashed, outline, dashes, 2);
        // The cast picks the overload of withAlpha that takes 0..255. A plain int would be
        // ambiguous between that one and the float version, which takes 0..1.
        g.setColour (hovered ? accent.withAlpha (static_cast<juce::uint8> (140)) : juce::Colour (0x20ffffff));
        // createDashedStroke yields the outlines of the finished dashes, so the path is filled,
        // not stroked.
        g.fillPath (dashed);
        // Lightens a channel by shrinking its distance to white to about 77 percent: 100 becomes
        // 135, and 255 stays 255.
        const auto light = [] (juce::uint8 c) { return static_cast<juce::uint8> (255.0f - (255.0f - c) * 0.7692308f); };
        g.setColour (hovered ? juce::Colour (light (accent.getRed()), light (accent.getGreen()), light (accent.getBlue()))
                             : juce::Colour (0xff64748b));
        g.setFont (makeSairaRegularFont (11.0f));
        drawBox (g, "+ Add effect", row, juce::Justification::centred);
        return;
    }

    const auto& fx = processor.fxChain.slots[k];
    const bool bypassed = fx.bypass.load();
    // A row being reordered stays lit even when the pointer has left it, since hover alone would
    // drop out in the middle of the drag.
    const bool lifted = hovered || (state.drag == MixerDrag::reorder && state.draggedSlot == slot);
    // The common centre line of lamp and grip, fixed at 19 units below the top and not derived
    // from the row's height.
    const float c = row.getY() + 19.0f * s;
    const auto knob = l.mixKnobs[k];
    const auto bar = l.gainBars[k];

    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (lifted ? 0xe81a2233 : 0xe0111726), row.getY(),
                                                       juce::Colour (0xf00a0e18), row.getBottom()));
    g.fillRoundedRectangle (row, 5.0f * s);
    g.setColour (bypassed ? juce::Colour (0xff475569) : accent.withAlpha (lifted ? 0.9f : 0.5f));
    g.drawRoundedRectangle (row.reduced (0.5f), 5.0f * s, 1.0f);

    const float lamp = 8.0f * s;
    g.setColour (bypassed ? juce::Colour (0xff475569) : juce::Colour (0xff22c55e));
    g.fillEllipse (row.getX() + 7.0f * s, c - 4.0f * s, lamp, lamp);

    // The box ends 30 units left of the knob: 20 of the 50 subtracted make up for the indented
    // start. The grip begins 24 units left of the knob, so 6 units stay free between them.
    const juce::Rectangle<float> nameBox (row.getX() + 20.0f * s, row.getY(), knob.getX() - row.getX() - 50.0f * s, row.getHeight());
    g.setFont (makeSairaSemiBoldFont (11.0f));
    // While this slot's mix or gain is dragged, its value takes the place of the name: a mix of
    // 0.337 reads "34%". Other rows keep their names because draggedSlot is compared too.
    if (state.drag == MixerDrag::mix && state.draggedSlot == slot)
    {
        g.setColour (accent);
        drawBox (g, juce::String (juce::roundToInt (fx.mix.load() * 100.0f)) + "%", nameBox, juce::Justification::centredLeft);
    }
    else if (state.drag == MixerDrag::gain && state.draggedSlot == slot)
    {
        g.setColour (accent);
        drawBox (g, mixerDecibelText (gainToDecibels (fx.gain.load(), -60.0f), false), nameBox, juce::Justification::centredLeft);
    }
    else
    {
        g.setColour (bypassed ? juce::Colour (0xff7c8a9c) : juce::Colours::white);
        drawBox (g, fx.name, nameBox, juce::Justification::centredLeft, true);
    }

    // Reorder grip.
    g.setColour (lifted ? accent.withAlpha (0.95f) : juce::Colour (0xff94a3b8).withAlpha (0.45f));
    // Three bars at 4 units above, on and below the centre line; the 0.75 units taken off are half
    // a bar's height.
    for (int i = -1; i <= 1; ++i)
        g.fillRoundedRectangle (knob.getX() - 24.0f * s, c + 4.0f * static_cast<float> (i) * s - 0.75f * s, 14.0f * s, 1.5f * s,
                                0.75f * s);

    const auto dim = juce::Colour (0xff7c8a9c);
    // The mix already runs from 0 to 1 and goes in as the knob position without conversion.
    drawKnob (g, knob, fx.mix.load(),
              { 12.0f, 2.4f, 1.6f, (bypassed ? juce::Colour (0xff64748b) : accent).withAlpha (static_cast<juce::uint8> (0xf2)),
                bypassed ? dim : juce::Colours::white, 3.2f },
              s);
    g.setColour (juce::Colour (0xff64748b));
    g.setFont (makeSairaRegularFont (6.8f));
    drawBox (g, "MIX", { knob.getX() - 4.0f * s, knob.getBottom() + 1.0f * s, knob.getWidth() + 8.0f * s, 8.0f * s },
             juce::Justification::centred);

    // Gain bar.
    g.setColour (juce::Colour (0xff060a12));
    g.fillRoundedRectangle (bar, 2.0f * s);
    const float d = gainToDecibels (fx.gain.load(), -60.0f);
    const float inner = bar.getWidth() - 2.0f * s;
    // 0.8 is where 0 dB falls on a straight -24..+6 dB scale (24 of 30). It is written out here
    // and in the master slider, so both must change along with sweepPosition.
    const float x0 = bar.getX() + 1.0f * s + 0.8f * inner;
    const float xv = bar.getX() + 1.0f * s + sweepPosition (d) * inner;
    // Amber marks a boost. The 0.05 dB margin keeps a gain that is 1 but for rounding from
    // counting as one.
    g.setColour ((d >= 0.05f ? juce::Colour (0xfff59e0b) : dim).withAlpha (static_cast<juce::uint8> (0xd9)));
    // The fill grows from the 0 dB mark towards the value, to the left for a cut and to the right
    // for a boost, hence the min and abs. At 0 dB the width would be nothing, so at least 1.5 is
    // drawn.
    g.fillRoundedRectangle (std::min (x0, xv), bar.getY() + 1.0f * s, std::max (std::abs (xv - x0), 1.5f), bar.getHeight() - 2.0f * s,
                            1.0f * s);
    g.setColour (juce::Colour (0x80ffffff));
    // Drawn after the fill so that the 0 dB mark stays visible on top of it.
    g.fillRect (x0, bar.getY(), 1.0f, bar.getHeight());
    g.setColour (juce::Colour (0xff64748b));
    g.setFont (makeSairaRegularFont (6.8f));
    drawBox (g, "GAIN", { bar.getX(), bar.getBottom() + 1.0f * s, bar.getWidth(), 8.0f * s }, juce::Justification::centred);

    // overRemove does not say which row it belongs to, so it counts only together with this row's
    // hover.
    drawCross (g, l.removes[k].getCentre(), 3.5f * s, 1.3f,
               hovered && state.overRemove ? juce::Colour (0xffef4444) : juce::Colour (0xff64748b));
}

// Draws the slider from the chain's master gain and the meter from state.meter. It only reads the
// meter's levels, hold marks and clip flag, so extra repaints do not change how they move.
void FxMixerPanel::paintMasterSection (juce::Graphics& g)
{
    const auto& l = state.layout;
    const float s = l.scale;
    const auto accent = getTheme().getAccentColour();

    g.setColour (accent);
    g.setFont (makeSairaSemiBoldFont (9.0f));
    drawBox (g, "MASTER", l.masterLabel, juce::Justification::centredLeft);

    // Master slider.
    const auto sl = l.masterSlider;
    g.setColour (juce::Colour (state.hover.code == 4 ? 0xe81a2233 : 0xe0111726));
    g.fillRoundedRectangle (sl, 4.0f * s);
    g.setColour (juce::Colour (0xff475569));
    g.drawRoundedRectangle (sl.reduced (0.5f), 4.0f * s, 0.8f);
    const float innerX = sl.getX() + 2.0f * s, innerW = sl.getWidth() - 4.0f * s;
    // Scale marks, fill and handle go through this one mapping and therefore line up with each
    // other. The 0 dB mark is missing from the list of ticks because it is drawn brighter just
    // after them.
    const auto at = [&] (float db) { return innerX + innerW * sweepPosition (db); };
    g.setColour (juce::Colour (0x28ffffff));
    for (const float tick : { -24.0f, -18.0f, -12.0f, -6.0f, 6.0f })
        g.fillRect (at (tick), sl.getY() + 2.0f, 1.0f, sl.getHeight() - 4.0f);
    g.setColour (juce::Colour (0x60ffffff));
    g.fillRect (innerX + 0.8f * innerW, sl.getY() + 1.0f, 1.0f, sl.getHeight() - 2.0f);
    const float db = gainToDecibels (processor.fxChain.masterGain.load(), -60.0f);
    const float xv = at (db);
    g.setColour (accent.withAlpha (static_cast<juce::uint8> (0x47)));
    // The fill keeps a width of at least 1 when the value sits at the left end.
    g.fillRoundedRectangle (innerX, sl.getY() + 1.0f, std::max (1.0f, xv - innerX), sl.getHeight() - 2.0f, 3.0f * s);
    g.setColour (accent);
    g.fillRect (xv - 1.0f, sl.getY() + 1.0f, 2.0f, sl.getHeight() - 2.0f);
    g.setColour (juce::Colours::white);
    g.setFont (makeSairaSemiBoldFont (10.0f));
    drawBox (g, mixerDecibelText (db, true), sl, juce::Justification::centred);

    // Meter.
    const auto m = l.meter;
    g.setColour (juce::Colour (0xff060a12));
    g.fillRoundedRectangle (m, 3.0f * s);
    const float spanX = m.getX() + 1.0f;
    // The right-hand 12 units are kept for the clip lamp, and one pixel is left free at each end:
    // a meter 214 wide at scale 1 has a span of 200.
    const float span = m.getWidth() - 12.0f * s - 2.0f;
    // The 5 pixels are the margins of 1.5 above and below plus the gap of 2 between the channels.
    // A height of 15 gives bars of 5, at 1.5 and 8.5 from the top.
    const float barH = (m.getHeight() - 5.0f) / 2.0f;
    // Where the colours change, as fixed fractions of the span. The ticks below are worked out
    // through meterPosition but these are not, so a change to its scale needs new values here.
    const float segments[4] = { 0.0f, 0.72727275f, 0.90909094f, 1.0f };
    const juce::uint32 colours[3] = { 0xff22c55e, 0xfff59e0b, 0xffef4444 };
    for (size_t ch = 0; ch < 2; ++ch)
    {
        const float y = m.getY() + 1.5f + static_cast<float> (ch) * (barH + 2.0f);
        const float t = meterPosition (state.meter.level[ch]);
        for (size_t seg = 0; seg < 3; ++seg)
        {
            // Each colour is cut off at the level. A position of 0.8 fills green up to 0.727 and
            // amber from there to 0.8; red starts above the level and is skipped. At 0 nothing is
            // drawn.
            const float from = segments[seg], to = std::min (t, segments[seg + 1]);
            if (from < to)
            {
                g.setColour (juce::Colour (colours[seg]).withAlpha (static_cast<juce::uint8> (0xeb)));
                g.fillRect (spanX + span * from, y, span * (to - from), barH);
            }
        }
        // Levels are linear, so 0.001 is -60 dB; at or below it the hold line is left out and does
        // not stick to the left edge in silence.
        if (state.meter.hold[ch] > 0.001f)
        {
            g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (0xbf)));
            g.fillRect (spanX + span * meterPosition (state.meter.hold[ch]) - 0.5f, y, 1.0f, barH);
        }
    }
    const float ticks[4] = { -24.0f, -12.0f, -6.0f, 0.0f };
    const char* labels[4] = { "-24", "-12", "-6", "0" };
    g.setColour (juce::Colour (0x30ffffff));
    // meterPosition takes a linear level, as it does for the bars, so the decibel values are
    // converted first.
    for (const float tick : ticks)
        g.fillRect (spanX + span * meterPosition (decibelsToGain (tick)), m.getY() + 1.0f, 1.0f, m.getHeight() - 2.0f);
    g.setColour (juce::Colour (state.meter.clip ? 0xffef4444 : 0xff1a2230));
    g.fillRoundedRectangle (m.getRight() - 12.0f * s + 1.0f, m.getY() + 1.5f, 12.0f * s - 2.0f, m.getHeight() - 3.0f, 2.0f * s);
    g.setColour (juce::Colour (0xff334155));
    g.drawRoundedRectangle (m.reduced (0.5f), 3.0f * s, 0.8f);
    g.setColour (juce::Colour (0xff8a9bb2));
    g.setFont (makeSairaSemiBoldFont (8.0f));
    for (size_t i = 0; i < 4; ++i)
    {
        // The same position as the tick line above; the label box is 20 units wide and centred on
        // it.
        const float x = spanX + span * meterPosition (decibelsToGain (ticks[i]));
        drawBox (g, labels[i], { x - 10.0f * s, m.getBottom() + 4.0f * s, 20.0f * s, 10.0f * s }, juce::Justification::centred);
    }
}

} // namespace tq
