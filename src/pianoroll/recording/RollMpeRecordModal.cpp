// The "Recording" modal: how controller takes are recorded (expression curves, bend range,
// capture density, simplification, LFO capture, fine tuning, timing offset, count-in, raw copy)
// and whether MIDI arrives. Settings go to AppSettings, the live values to the processor.

#include "pianoroll/recording/RollRecordingPanels.h"

#include "pianoroll/core/PianoRollEditor.h"

#include "app/AppSettings.h"
#include "app/Theme.h"
#include "app/UiStyle.h"
#include "pianoroll/modals/kit/RollModalKit.h"
#include "processor/core/TonquillAudioProcessor.h"
#include "processor/recording/MidiActivity.h"

#include <algorithm>
#include <cmath>

namespace tq
{

namespace
{

// Draws the recording settings as a card of two columns and handles the presses on it. Each paint
// lays the card out at full size, stores the rectangle of each control in the layout, and at the
// end maps those rectangles to where the scaled card appears on the roll. The press handler tests
// these stored rectangles, so it depends on a paint having run first. Column helpers draw a row
// and move their own y down; the lower end of the two columns sets the card height for the next
// frame.
constexpr std::int64_t kActivityMs = 2000;
// Same order as the four bend range segments, since a press uses the segment index to look up the
// value. The 0 belongs to the Auto segment.
constexpr int kBendRanges[] = { 0, 24, 48, 96 };
const juce::Colour kDim (0xFF475569), kRule (0xFF334155), kSoftText (0xFF94A3B8), kCaption (0xFF7C8AA0),
    kLightText (0xFFE2E8F0);

// The column drawing of one paint: scale, fonts, accent and the running y of a column.
struct Column
{
    juce::Graphics& g;
    float s;
    juce::Colour accent;
    juce::Point<float> mouse;
    float x, w;
    float y;
    // Shared by the columns of one paint; drawText adds each string it draws here.
    juce::StringArray& texts;

    // The rectangle is rounded to whole pixels, and text that does not fit ends in an ellipsis.
    // Anything drawn with g directly, such as the check mark, is not added to texts.
    void drawText (const juce::String& t, juce::Rectangle<float> r, const juce::Font& font, juce::Colour c,
                   juce::Justification j = juce::Justification::centredLeft)
    {
        g.setFont (font);
        g.setColour (c);
        g.drawText (t, r.toNearestInt(), j, true);
        texts.add (t);
    }

    void sectionHeader (const juce::String& caption)
    {
        drawText (caption, { x, y, w, 16.0f * s }, makeSairaSemiBoldFont (10.0f), juce::Colour (0xFF5F7089));
        g.setColour (kRule);
        g.fillRect (x, y + 18.0f * s, w, 1.0f);
        // The caption and the rule take 19 px at scale 1, so the next row starts 8 px below the
        // rule.
        y += 27.0f * s;
    }

    // n segments across the column; `on` says which are drawn selected. Returns their rectangles.
    template <size_t N>
    std::array<juce::Rectangle<float>, N> segments (const std::array<juce::String, N>& labels, const std::array<bool, N>& on,
                                                    juce::Colour offLabel = kSoftText)
    {
        std::array<juce::Rectangle<float>, N> rects;
        const float segW = w / static_cast<float> (N), h = 30.0f * s;
        const auto font = makeSairaSemiBoldFont (12.0f);
        for (size_t i = 0; i < N; ++i)
        {
            const juce::Rectangle<float> r (x + segW * static_cast<float> (i), y, segW, h);
            rects[i] = r;
            // The two flags mark the first and last segment, which form the outer ends of the
            // control.
            const auto shape = modalSegmentPath (r, 3.0f * s, i == 0, i + 1 == N);
            if (on[i])
            {
                g.setColour (accent.withAlpha (0.18f));
                g.fillPath (shape);
                g.setColour (accent.withAlpha (0.85f));
                g.strokePath (shape, juce::PathStrokeType (1.0f));
                // The bar follows the segment up to a limit: at scale 1, four segments in a 330 px
                // column are 82.5 wide and get a 49.5 bar, while two segments of 165 stop at 52.
                const float barW = std::min (0.6f * segW, 52.0f * s);
                g.setColour (accent);
                g.fillRoundedRectangle (r.getCentreX() - barW / 2.0f, r.getBottom() - 4.5f * s - 2.0f * s, barW, 2.0f * s, s);
            }
            else
            {
                g.setGradientFill (juce::ColourGradient (juce::Colour (0xE0080C14), 0.0f, r.getY(), juce::Colour (0xF0040810),
                                                         0.0f, r.getBottom(), false));
                g.fillPath (shape);
                g.setColour (kDim);
                g.strokePath (shape, juce::PathStrokeType (0.8f * s));
            }
            drawText (labels[i], r, font, on[i] ? juce::Colours::white : offLabel, juce::Justification::centred);
            // Drawn after this segment's own fill, which would otherwise cover half of the
            // divider.
            if (i > 0)
            {
                g.setColour (juce::Colours::black.withAlpha (0.5f));
                g.fillRect (r.getX() - 0.5f, y + 2.0f * s, 1.0f, h - 4.0f * s);
            }
        }
        // 30 for the segments and 13 of gap. Callers that put a hint line below take 6 of that gap
        // back first.
        y += 43.0f * s;
        return rects;
    }

    // Returns the hit rectangle and fills the track.
    juce::Rectangle<float> slider (const juce::String& label, float value, const juce::String& caption,
                                   juce::Rectangle<float>& track)
    {
        drawText (label, { x, y + 6.0f * s, 92.0f * s, 16.0f * s }, makeJuraSemiBoldFont (10.0f), lightTextColour());
        // The label takes the first 96 scaled pixels and the track the rest, so a 330 px column at
        // scale 1 has a 234 px track. The lower bound keeps the width positive in a very narrow
        // column.
        const float tx = x + 96.0f * s, tw = std::max (1.0f, x + w - tx);
        track = { tx, y + 11.0f * s, tw, 6.0f * s };
        g.setColour (juce::Colour (0xFF1A2230));
        g.fillRoundedRectangle (track, 3.0f * s);
        g.setColour (accent.withAlpha (static_cast<juce::uint8> (0xD9)));
        // The fill is at least as wide as the track is high, so its rounded ends keep their shape
        // near zero. The value must lie in 0 to 1, or the knob leaves the track; callers clamp it.
        g.fillRoundedRectangle (track.withWidth (std::max (value * tw, 6.0f * s)), 3.0f * s);
        g.setColour (juce::Colours::white);
        const float kx = tx + value * tw;
        g.fillEllipse (kx - 6.0f * s, track.getCentreY() - 6.0f * s, 12.0f * s, 12.0f * s);
        drawText (caption, { tx, y + 25.0f * s, tw, 12.0f * s }, makeJuraMediumFont (9.0f), kCaption);
        // Ten scaled pixels taller than the track and centred on it, which makes the thin bar
        // easier to catch.
        const juce::Rectangle<float> hit (tx, y + 6.0f * s, tw, 16.0f * s);
        y += 41.0f * s;
        return hit;
    }

    void checkBox (juce::Rectangle<float> row, bool on)
    {
        const juce::Rectangle<float> box (row.getX() + 10.0f * s, row.getCentreY() - 7.5f * s, 15.0f * s, 15.0f * s);
        g.setColour (on ? accent : kDim);
        g.fillRoundedRectangle (box, 3.0f * s);
        if (on)
        {
            g.setFont (makeJuraSemiBoldFont (10.0f));
            g.setColour (juce::Colours::white);
            g.drawText (juce::String::fromUTF8 ("\xe2\x9c\x93"), box.toNearestInt(), juce::Justification::centred, false);
        }
    }

    // Hover is tested in the card's unscaled coordinates, so mouse must already be mapped back
    // through the inverse transform.
    void rowFrame (juce::Rectangle<float> row)
    {
        g.setColour (juce::Colour (row.contains (mouse) ? 0xE8101820u : 0xE0080C14u));
        g.fillRoundedRectangle (row, 4.0f * s);
        g.setColour (juce::Colour (0xFF3D4A60));
        g.drawRoundedRectangle (row, 4.0f * s, 0.8f * s);
    }

    // Returns only the framed row, so a press on the description below it does not toggle. The
    // column moves down by 52 scaled pixels with a description and by 36 without.
    juce::Rectangle<float> checkRow (const juce::String& label, bool on, const juce::String& description)
    {
        const juce::Rectangle<float> row (x, y, w, 30.0f * s);
        rowFrame (row);
        checkBox (row, on);
        drawText (label, { x + 34.0f * s, y, w - 42.0f * s, 30.0f * s }, makeJuraMediumFont (12.0f), kLightText);
        y += 30.0f * s;
        if (description.isNotEmpty())
        {
            drawText (description, { x, y + 2.0f * s, w, 12.0f * s }, makeJuraMediumFont (9.0f), kCaption);
            y += 16.0f * s;
        }
        y += 6.0f * s;
        return row;
    }

    // Leaves y alone, so several buttons can share a row; the caller moves the column on.
    void smallButton (juce::Rectangle<float> r, const juce::String& glyph)
    {
        g.setColour (juce::Colour (r.contains (mouse) ? 0xE8101820u : 0xE0080C14u));
        g.fillRoundedRectangle (r, 4.0f * s);
        g.setColour (kDim);
        g.drawRoundedRectangle (r, 4.0f * s, 0.8f * s);
        drawText (glyph, r, makeJuraSemiBoldFont (14.0f), kLightText, juce::Justification::centred);
    }
};

// The threshold grows tenfold over the slider's range: 0 gives 0.8, shown as 1 cent, 0.5 gives
// 2.53, shown as 3, and 1 gives 8.
juce::String pitchCaption (float p)
{
    return juce::String (static_cast<int> (p * 100.0f)) + "% - keeps pitch detail above ~"
           + juce::String (juce::roundToInt (0.8 * std::pow (10.0, static_cast<double> (p)))) + " cents";
}

juce::String expressionCaption (float e)
{
    return juce::String (static_cast<int> (e * 100.0f)) + "% - pressure / slide / pan lanes";
}

// Only positive values need a sign added: 30 becomes "+30 ms", while 0 and -30 print as they are.
juce::String offsetText (int ms) { return (ms > 0 ? "+" : "") + juce::String (ms) + " ms"; }

bool midiArrivedRecently (const TonquillAudioProcessor* p, const juce::StringArray& inputs)
{
    if (p == nullptr)
        return false;
    const auto ms = msSinceMidiSeen (*p, inputs);
    // A negative time counts as nothing seen. An event 1999 ms ago still lights the indicator, one
    // 2000 ms ago does not.
    return ms >= 0 && ms < kActivityMs;
}

} // namespace

void RollRecordingPanels::closeMpeRecordModal()
{
    roll.mpeRecordOpen = false;
    roll.repaint();
}

void RollRecordingPanels::drawMpeRecordModal (juce::Graphics& g)
{
    auto& L = mpe;
    // Emptied first, because some controls are drawn only in certain modes. Their rectangles then
    // stay empty, which addButtons, the final mapping and the slider press all check for.
    L = {};
    auto& settings = AppSettings::getInstance();
    const float s = roll.uiScale();
    const auto accent = getTheme().getAccentColour();
    const auto play = getTheme().getPlayColour();
    auto& regions = roll.hover.regions;
    regions.mpeRecordButtons.clear();

    // backdrop and card
    const float W = static_cast<float> (roll.getWidth()), H = static_cast<float> (roll.getHeight());
    g.setColour (juce::Colour (0xCC0A0F1A));
    g.fillRect (roll.getLocalBounds().toFloat());
    const float cw = 736.0f * s;
    // Until a first paint has measured the content, 760 scaled pixels stand in for the height.
    const float ch = mpeRecordHeight > 0.0f ? mpeRecordHeight : 760.0f * s;
    // A card taller or wider than the roll is drawn smaller, whole, 4 px inside its edges.
    const float fit = std::min ({ 1.0f, (W - 8.0f) / cw, (H - 8.0f) / ch });
    // At scale 1, a roll of 1000 by 600 with a 760 px card gives (600 - 8) / 760 = 0.78. A roll so
    // small that the factor would be near zero or negative falls back to full size, which also
    // keeps the transform invertible.
    const float k = fit > 0.05f ? fit : 1.0f;
    const auto offset = roll.panelSliders.recordModalPosition;
    // A card too big for its margins is pinned at 4. Otherwise the position is held inside them:
    // 736 px in a room of 1000 may start between 4 and 260.
    const auto keepInside = [] (float pos, float size, float room)
    { return size + 8.0f > room + 0.01f ? 4.0f : juce::jlimit (4.0f, room - size - 4.0f, pos); };
    // The user's drag is kept as an offset from the centre, so the card keeps its relative place
    // when the roll is resized.
    const float cx = keepInside ((W - cw * k) / 2.0f + offset.x, cw * k, W);
    const float cy = keepInside ((H - ch * k) / 2.0f + offset.y, ch * k, H);
    // The card is laid out at its full size from (cx, cy) and drawn through this transform.
    const auto toRoll = juce::AffineTransform::scale (k, k, cx, cy);
    // Hover tests compare against rectangles in layout coordinates, so the pointer is taken back
    // into them.
    const auto mouse = roll.settingsModals.mouse.transformedBy (toRoll.inverted());
    // Restores the graphics state, the transform included, when the function ends.
    juce::Graphics::ScopedSaveState unscaled (g);
    g.addTransform (toRoll);
    const juce::Rectangle<float> card (cx, cy, cw, ch);
    // Still in layout coordinates here, like the other rectangles stored below; the block at the
    // end converts them together.
    L.card = card;
    regions.mpeRecordBox = card;
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xF2141418), 0.0f, cy, juce::Colour (0xF2080C10), 0.0f,
                                             card.getBottom(), false));
    g.fillRoundedRectangle (card, 6.0f * s);
    g.setColour (kRule);
    g.drawRoundedRectangle (card, 6.0f * s, 1.0f);
    g.setColour (juce::Colour (0x12FFFFFF));
    g.fillRect (cx + 5.0f * s, cy, cw - 10.0f * s, 1.0f);

    // Serves the header, status box and footer for its text drawing only. Its y is not moved, and
    // these parts are placed from the card's edges.
    Column top { g, s, accent, mouse, cx, cw, cy, L.texts };

    // header
    const float header = cy + 18.0f * s;
    g.setColour (juce::Colour (0x50D92626));
    // The ring and the dot share one centre: at scale 1 both lie 29 px from the card's left edge
    // and 12 px below the header line.
    g.drawEllipse (cx + 24.0f * s - 3.0f * s, header + 7.0f * s - 8.0f * s + 5.0f * s, 16.0f * s, 16.0f * s, 1.2f * s);
    g.setColour (juce::Colour (0xFFD92626));
    g.fillEllipse (cx + 24.0f * s, header + 7.0f * s, 10.0f * s, 10.0f * s);
    top.drawText ("Recording", { cx + 46.0f * s, header, 300.0f * s, 24.0f * s }, makeJuraSemiBoldFont (18.0f),
                  juce::Colours::white);
    L.closeRect = { cx + cw - 42.0f * s, cy + 16.0f * s, 24.0f * s, 24.0f * s };
    drawCloseButton (g, L.closeRect, L.closeRect.contains (mouse));
    regions.mpeRecordButtons.push_back (L.closeRect);

    // status box
    const juce::Rectangle<float> box (cx + 24.0f * s, cy + 62.0f * s, cw - 48.0f * s, 44.0f * s);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xE0080C14), 0.0f, box.getY(), juce::Colour (0xF0040810), 0.0f,
                                             box.getBottom(), false));
    g.fillRoundedRectangle (box, 4.0f * s);
    g.setColour (kDim);
    g.drawRoundedRectangle (box, 4.0f * s, 0.8f * s);
    const bool receiving = midiArrivedRecently (roll.processor, enabledInputs);
    g.setColour (receiving ? play : kDim);
    g.fillEllipse (cx + 36.0f * s, box.getCentreY() - 4.5f * s, 9.0f * s, 9.0f * s);
    const auto& inputs = enabledInputs;
    const juce::String receivingText (receiving ? "Receiving MIDI" : "Waiting for MIDI");
    juce::String line1, line2;
    bool amber = false;
    // In a plugin, amber says that the host's MIDI is ignored, and directly opened inputs take the
    // second line in place of the receiving text. Standalone, amber says that no input is enabled.
    if (roll.isPluginBuild())
    {
        const bool ignored = roll.processor->block.midiInIgnoreHost.load();
        line1 = ignored ? "DAW MIDI: ignored" : "DAW MIDI: on (keys / piano roll pass through)";
        amber = ignored;
        line2 = inputs.isEmpty() ? receivingText : "Also direct: " + inputs.joinIntoString (", ");
    }
    else
    {
        const bool none = roll.processor == nullptr || inputs.isEmpty();
        line1 = none ? juce::String ("No MIDI inputs enabled") : "Inputs: " + inputs.joinIntoString (", ");
        amber = none;
        line2 = receivingText;
    }
    top.drawText (line1, { cx + 50.0f * s, box.getY() + 5.0f * s, box.getWidth() - 140.0f * s, 16.0f * s },
                  makeJuraMediumFont (11.0f), amber ? juce::Colour (0xFFF59E0B) : kLightText);
    top.drawText (line2, { cx + 50.0f * s, box.getY() + 23.0f * s, box.getWidth() - 140.0f * s, 13.0f * s },
                  makeJuraMediumFont (9.5f), kCaption);
    L.midiSettingsRect = { box.getRight() - 8.0f * s - 100.0f * s, box.getCentreY() - 12.0f * s, 100.0f * s, 24.0f * s };
    {
        const auto& b = L.midiSettingsRect;
        const bool hot = b.contains (mouse);
        g.setGradientFill (juce::ColourGradient (juce::Colour (hot ? 0xE8121A2Au : 0xE0080C14u), 0.0f, b.getY(),
                                                 juce::Colour (0xF0040810), 0.0f, b.getBottom(), false));
        g.fillRoundedRectangle (b, 3.0f * s);
        g.setColour (hot ? accent : kDim);
        g.drawRoundedRectangle (b, 3.0f * s, 0.8f * s);
        top.drawText ("MIDI Settings", b, makeJuraMediumFont (10.5f), hot ? juce::Colours::white : lightTextColour(),
                      juce::Justification::centred);
        regions.mpeRecordButtons.push_back (b);
    }

    // columns
    const float colW = (cw - 76.0f * s) / 2.0f;
    const float colTop = box.getBottom() + 16.0f * s;
    Column left { g, s, accent, mouse, cx + 24.0f * s, colW, colTop, L.texts };
    Column right { g, s, accent, mouse, cx + 24.0f * s + colW + 28.0f * s, colW, colTop, L.texts };
    // Adds hover targets and skips the empty rectangles of controls that this paint did not draw.
    const auto addButtons = [&regions] (const auto& rects)
    {
        for (const auto& r : rects)
            if (! r.isEmpty())
                regions.mpeRecordButtons.push_back (r);
    };

    left.sectionHeader ("RECORD EXPRESSION");
    // "Pitch" is the processor's expression recording: off, a take is plain notes.
    const bool expression = roll.processor == nullptr || roll.processor->recordExpression.load();
    // The segment index is also the index into recArmed for 1 to 3, and the press handler relies
    // on this order. Index 0 is the exception and comes from the processor.
    L.expression = left.segments<4> ({ "Pitch", "Pressure", "Slide", "Pan" },
                                     { expression, roll.expr.recArmed[1], roll.expr.recArmed[2], roll.expr.recArmed[3] },
                                     juce::Colour (0xFF64748B));
    addButtons (L.expression);

    left.sectionHeader ("PITCH BEND RANGE");
    const int bendRange = roll.processor != nullptr ? roll.processor->recordBendRangeOverride.load() : 0;
    const int effective = roll.processor != nullptr ? roll.processor->getEffectiveBendRange() : 48;
    // Any override other than 24, 48 or 96 shows as Auto, so one segment is lit whatever the
    // processor holds.
    L.bendRange = left.segments<4> ({ "Auto (" + juce::String (effective) + ")", "24st", "48st", "96st" },
                                    { bendRange != 24 && bendRange != 48 && bendRange != 96, bendRange == 24, bendRange == 48,
                                      bendRange == 96 });
    addButtons (L.bendRange);
    left.y -= 6.0f * s;
    left.drawText ("Match your controller - Seaboard, Osmose and Push 3 use 48st", { left.x, left.y, colW, 14.0f * s },
                   makeJuraMediumFont (10.0f), kSoftText);
    left.y += 14.0f * s + 6.0f * s;

    left.sectionHeader ("CAPTURE");
    // Read once and used in both columns: it also decides whether the simplify controls on the
    // right are drawn at all.
    const bool highSample = settings.mpeHighSampleRecording;
    L.capture = left.segments<2> ({ "Standard", "High sample" }, { ! highSample, highSample });
    addButtons (L.capture);
    left.y -= 6.0f * s;
    left.drawText (highSample ? "~3x denser event capture, kept almost verbatim - heavy on purpose"
                              : "Throttled event capture - the take is then reduced below",
                   { left.x, left.y, colW, 14.0f * s }, makeJuraMediumFont (10.0f), kSoftText);
    left.y += 14.0f * s + 6.0f * s;

    right.sectionHeader ("SIMPLIFY TAKES");
    // L.simplify and the slider rectangles stay empty in this branch.
    if (highSample)
    {
        const auto font = makeJuraMediumFont (11.0f);
        right.drawText ("Bypassed - High sample keeps every event (~0.2 cent tolerance).", { right.x, right.y, colW, 16.0f * s },
                        font, kSoftText);
        right.drawText ("Set Capture to Standard to reduce takes.", { right.x, right.y + 18.0f * s, colW, 16.0f * s }, font,
                        kSoftText);
        right.y += 18.0f * s + 16.0f * s + 10.0f * s;
    }
    else
    {
        // The clamp matters beyond the buttons, as mode also indexes the array of three
        // descriptions.
        const int mode = juce::jlimit (0, 2, settings.recordSimplifyMode);
        L.simplify = right.segments<3> ({ "Musical", "Geometric", "Off" }, { mode == 0, mode == 1, mode == 2 });
        addButtons (L.simplify);
        right.y -= 6.0f * s;
        const char* const descriptions[] = { "Keeps holds flat, vibrato peaks and on-beat landmarks",
                                             "Plain shape-preserving reduction (Douglas-Peucker)",
                                             "Ships every raw sample - heavy, for forensic capture" };
        right.drawText (descriptions[mode], { right.x, right.y, colW, 14.0f * s }, makeJuraMediumFont (10.0f), kSoftText);
        right.y += 14.0f * s + 8.0f * s;
        // With simplification off there is no strength to set, so both sliders are left out and
        // their rectangles stay empty.
        if (mode != 2)
        {
            // Clamped here because slider() places the fill and the knob straight from the value.
            const float p = juce::jlimit (0.0f, 1.0f, settings.recordSimplifyStrength);
            const float e = juce::jlimit (0.0f, 1.0f, settings.recordSimplifyStrengthExpr);
            L.sliderHits[0] = right.slider ("Pitch", p, pitchCaption (p), L.sliderTracks[0]);
            L.sliderHits[1] = right.slider ("Expression", e, expressionCaption (e), L.sliderTracks[1]);
            addButtons (L.sliderHits);
        }
    }

    right.sectionHeader ("LFO CAPTURE");
    L.lfoRow = right.checkRow ("Replace performed vibrato with editable LFOs", settings.recordCaptureLFOs,
                               "Converts when an LFO reproduces the gesture (sine or triangle)");
    L.fineTuningRow = right.checkRow ("Preserve fine tuning (JI / EDO / microtonal)", settings.preserveFineTuning,
                                      "Cleanup keeps deliberate detunes instead of snapping levels to the nearest semitone");

    // timing offset
    {
        const int ms = settings.recordOffsetMs;
        right.drawText ("Record timing offset", { right.x, right.y, colW - 150.0f * s, 28.0f * s }, makeJuraMediumFont (12.0f),
                        kLightText);
        const float colRight = right.x + colW;
        // Placed from the right edge: 26 + 3 + 84 + 3 + 26 = 142 scaled pixels, so the plus button
        // ends flush with the column.
        L.minusRect = { colRight - 142.0f * s, right.y, 26.0f * s, 28.0f * s };
        L.offsetBox = { L.minusRect.getRight() + 3.0f * s, right.y, 84.0f * s, 28.0f * s };
        L.plusRect = { colRight - 26.0f * s, right.y, 26.0f * s, 28.0f * s };
        right.smallButton (L.minusRect, "-");
        right.smallButton (L.plusRect, "+");
        g.setColour (juce::Colour (0xE0080C14));
        g.fillRoundedRectangle (L.offsetBox, 4.0f * s);
        g.setColour (ms != 0 ? accent.withAlpha (0.55f) : kDim);
        g.drawRoundedRectangle (L.offsetBox, 4.0f * s, 0.8f * s);
        right.drawText (offsetText (ms), L.offsetBox, makeJuraMediumFont (12.0f), ms != 0 ? juce::Colours::white : kCaption,
                        juce::Justification::centred);
        right.drawText ("Most players hit 30-80ms early on a click; + shifts recorded notes later",
                        { right.x, right.y + 30.0f * s, colW, 12.0f * s }, makeJuraMediumFont (9.0f), kCaption);
        // Covers the 28 px controls and the hint line, which ends at 42, plus a gap of 6.
        right.y += 48.0f * s;
        addButtons (std::array<juce::Rectangle<float>, 2> { L.minusRect, L.plusRect });
    }

    right.sectionHeader ("COUNT-IN");
    L.countInRow = right.checkRow ("4 beats of click before the take", settings.recordCountIn, {});

    // record raw and simplified
    {
        // Built by hand and not with checkRow, because both lines of text sit inside the frame and
        // belong to the click area.
        const juce::Rectangle<float> row (right.x, right.y, colW, 40.0f * s);
        right.rowFrame (row);
        right.checkBox (row, settings.recordRawAndSimplified);
        right.drawText ("Record raw and simplified", { right.x + 32.0f * s, right.y + 4.0f * s, colW - 40.0f * s, 15.0f * s },
                        makeJuraMediumFont (11.0f), kLightText);
        right.drawText ("Adds the untouched take as a silent red ghost - heavy curves, bigger sketches. Off after restart.",
                        { right.x + 32.0f * s, right.y + 20.0f * s, colW - 40.0f * s, 13.0f * s }, makeJuraMediumFont (9.5f),
                        juce::Colour (0xFF8A97A8));
        L.rawRow = row;
        right.y += 40.0f * s + 10.0f * s;
    }
    addButtons (std::array<juce::Rectangle<float>, 4> { L.lfoRow, L.fineTuningRow, L.countInRow, L.rawRow });

    // bottom: status line and Done
    const bool armed = roll.isRecordArmed();
    // Tied to the card's bottom edge, not to the end of the column, so it stays level with Done
    // while the content above changes height.
    top.drawText (juce::String ("Status: ") + (armed ? "ARMED - play your controller to record" : "Ready - arm RECORD to capture"),
                  { right.x, card.getBottom() - 48.0f * s, colW - 110.0f * s, 20.0f * s }, makeJuraMediumFont (11.0f),
                  armed ? play : juce::Colour (0xFF64748B));
    L.doneRect = { card.getRight() - 24.0f * s - 96.0f * s, card.getBottom() - 24.0f * s - 36.0f * s, 96.0f * s, 36.0f * s };
    {
        const auto& d = L.doneRect;
        const bool hot = d.contains (mouse);
        const auto doneTop = hot ? accent : modalScaled (accent, 0.91f), doneBottom = modalScaled (accent, 0.71f);
        g.setGradientFill (juce::ColourGradient (doneTop, 0.0f, d.getY(), doneBottom, 0.0f, d.getBottom(), false));
        g.fillRoundedRectangle (d, 6.0f * s);
        g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (46)));
        g.fillRect (d.getX() + 4.0f * s, d.getY() + 1.0f, d.getWidth() - 11.0f * s, 1.2f * s);
        g.setColour (modalScaled (accent, 0.67f));
        g.drawRoundedRectangle (d, 6.0f * s, 0.8f * s);
        top.drawText ("Done", d, makeJuraSemiBoldFont (14.0f), readableOn (doneTop, doneBottom, juce::Colours::white),
                      juce::Justification::centred);
        regions.mpeRecordButtons.push_back (d);
    }

    // the card fits its content from the next frame on
    const float needed = juce::jlimit (200.0f, 1500.0f, std::max (left.y, right.y) - cy + 72.0f * s);
    // The tolerance of one pixel ends the cycle: once the height has settled, a paint no longer
    // asks for another. Switching the capture or simplify mode starts it again for a frame.
    if (std::abs (needed - mpeRecordHeight) > 1.0f)
    {
        mpeRecordHeight = needed;
        roll.repaint();
    }

    // The presses, drags and hover test the rectangles where they are drawn.
    if (k != 1.0f)
    {
        // Empty rectangles are left alone, since moving them would give absent controls a
        // position.
        const auto place = [&toRoll] (juce::Rectangle<float>& r)
        {
            if (! r.isEmpty())
                r = r.transformedBy (toRoll);
        };
        const auto placeAll = [&place] (auto& rects)
        {
            for (auto& r : rects)
                place (r);
        };
        // A new rectangle in the layout must be added here, or its presses would miss whenever the
        // card is drawn smaller.
        for (auto* r : { &L.card, &L.closeRect, &L.doneRect, &L.midiSettingsRect, &L.lfoRow, &L.fineTuningRow, &L.countInRow,
                         &L.rawRow, &L.minusRect, &L.plusRect, &L.offsetBox })
            place (*r);
        placeAll (L.bendRange);
        placeAll (L.expression);
        placeAll (L.capture);
        placeAll (L.simplify);
        placeAll (L.sliderHits);
        placeAll (L.sliderTracks);
        // The list holds copies made before the mapping, so it needs its own pass.
        placeAll (regions.mpeRecordButtons);
        place (regions.mpeRecordBox);
    }
}

// The tests run in order and the first hit wins. An open modal takes every press, even one on an
// empty part of the card, so nothing behind it reacts.
bool RollRecordingPanels::pressMpeRecordModal (const RollPointer& p)
{
    if (! roll.mpeRecordOpen)
        return false;
    const auto& L = mpe;
    const auto at = p.position;
    auto& settings = AppSettings::getInstance();
    auto& ps = roll.panelSliders;
    const auto hit = [at] (const juce::Rectangle<float>& r) { return hoverHits (r, at); };
    // Gives the index of the first rectangle hit, or -1. The index carries meaning, so the arrays
    // must keep the order in which the segments were drawn.
    const auto firstOf = [&hit] (const auto& rects)
    {
        for (size_t i = 0; i < rects.size(); ++i)
            if (hit (rects[i]))
                return static_cast<int> (i);
        return -1;
    };

    // Must come before the title strip, because the close button lies within it and a press there
    // would otherwise start a move.
    if (hit (L.closeRect) || hit (L.doneRect))
    {
        closeMpeRecordModal();
        return true;
    }
    if (hit (L.card.withHeight (46.0f)))
    {
        ps.recordModalMoving = true;
        // Keeps the distance between the pointer and the stored offset. Subtracting it from a
        // later pointer position gives the new offset without a jump.
        ps.recordModalGrab = at - ps.recordModalPosition;
        roll.repaint();
        return true;
    }
    if (const int i = firstOf (L.bendRange); i >= 0)
    {
        if (roll.processor != nullptr)
            roll.processor->recordBendRangeOverride.store (kBendRanges[i]);
    }
    else if (const int e = firstOf (L.expression); e >= 0)
    {
        // Pitch has no flag in roll.expr that is touched here; its state lives in the processor,
        // so without one the press changes nothing.
        if (e == 0 && roll.processor != nullptr)
            roll.processor->recordExpression.store (! roll.processor->recordExpression.load());
        if (e > 0)
        {
            auto& flag = roll.expr.recArmed[static_cast<size_t> (e)];
            flag = ! flag;
            // The flag is mirrored in the processor, which has a separate value for each lane: 1
            // is pressure, 2 slide and 3 pan.
            if (roll.processor != nullptr)
                (e == 1 ? roll.processor->recordPressure : e == 2 ? roll.processor->recordSlide : roll.processor->recordPan).store (flag);
        }
    }
    else if (const int c = firstOf (L.capture); c >= 0)
    {
        settings.set (&AppSettings::mpeHighSampleRecording, c == 1);
        // The setting is stored for later and the processor gets the live value. Changing only one
        // would leave the card and the capture in disagreement.
        if (roll.processor != nullptr)
            roll.processor->highSampleCapture.store (c == 1);
    }
    else if (const int m = firstOf (L.simplify); m >= 0)
    {
        settings.set (&AppSettings::recordSimplifyMode, m);
    }
    else if (const int slider = firstOf (std::array<juce::Rectangle<float>, 2> {
                 L.sliderHits[0].isEmpty() ? juce::Rectangle<float>() : L.sliderHits[0].expanded (2.0f, 5.0f),
                 L.sliderHits[1].isEmpty() ? juce::Rectangle<float>() : L.sliderHits[1].expanded (2.0f, 5.0f) });
             slider >= 0)
    {
        // The hit areas tested above are grown by 2 and 5 px on each side. An undrawn slider is
        // passed as an empty rectangle instead, because growing it would leave a 4 by 10 px target
        // at the origin.
        const auto& track = L.sliderTracks[static_cast<size_t> (slider)];
        const float v = sliderFraction (track, at.x);
        if (slider == 0)
            settings.setRecordSimplifyStrength (v, false);
        else
            settings.setRecordSimplifyStrengthExpr (v, false);
        // Hands the gesture over to the drag: the index says which strength to change, and the
        // rectangle how to turn x into a value.
        ps.recordSimplifySlider = slider;
        ps.recordSimplifyRect = track;
    }
    else if (hit (L.midiSettingsRect))
    {
        // Closed before the callback, so the MIDI settings do not open while this modal still
        // counts as open.
        closeMpeRecordModal();
        if (roll.onShowMidiSettings)
            roll.onShowMidiSettings();
        return true;
    }
    else if (hit (L.rawRow))
    {
        settings.setRecordingFlag (! settings.recordRawAndSimplified);
    }
    else if (hit (L.lfoRow))
    {
        settings.set (&AppSettings::recordCaptureLFOs, ! settings.recordCaptureLFOs);
    }
    else if (hit (L.fineTuningRow))
    {
        settings.set (&AppSettings::preserveFineTuning, ! settings.preserveFineTuning);
    }
    else if (hit (L.minusRect) || hit (L.plusRect))
    {
        // Steps of 5 ms, held within 150 either way: from 148, plus gives 150 and not 153.
        settings.set (&AppSettings::recordOffsetMs,
                      juce::jlimit (-150, 150, settings.recordOffsetMs + (hit (L.plusRect) ? 5 : -5)));
        if (roll.processor != nullptr)
            roll.processor->recordOffsetMs.store (settings.recordOffsetMs);
    }
    else if (hit (L.countInRow))
    {
        settings.set (&AppSettings::recordCountIn, ! settings.recordCountIn);
    }
    else if (! L.card.contains (at))
    {
        // A press beside the card only closes it and is still reported as handled.
        closeMpeRecordModal();
        return true;
    }
    roll.repaint();
    return true;
}

} // namespace tq
