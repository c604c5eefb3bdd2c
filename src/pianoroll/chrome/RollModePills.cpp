// The mode pills phase and the playback cursor phase.

#include "pianoroll/chrome/RollModePillsBand.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/paint/notes/RollPaintStart.h"

#include "app/AppSettings.h"
#include "app/Theme.h"
#include "app/UiStyle.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <algorithm>
#include <cmath>

namespace tq
{

// Draws the row of mode pills above the expression panel, and the playback cursor with its start
// and stop lines. drawModePills gathers editor state into a plain input, has buildModePills turn
// it into an ordered list, then measures and paints that list and records a rectangle per pill.
// drawPlaybackCursor runs in both states: while playing it notes the beat it paints, and once
// stopped it uses that beat for the stop line outside the plugin build. In poly trigger mode
// triggerVoiceBeat places a coloured cursor per voice, and the main cursor is drawn only when no
// voice was.
juce::String pencilLengthText (double length, double gridStep)
{
    // An empty text tells buildModePills to show the grid label alone; the tolerance absorbs
    // rounding in steps such as 1/3.
    if (std::abs (length - gridStep) <= 1.0e-9)
        return {};
    auto text = juce::String (length, 3);
    // Zeros go before the point, so "1.500" becomes "1.5" and "2.000" becomes "2". The check for a
    // point keeps the zeros of a whole number such as "10".
    if (text.containsChar ('.'))
        text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
    return text + (std::abs (length - 1.0) <= 1.0e-9 ? " beat" : " beats");
}

// The order of the pushes is the order on screen, left to right. It reads nothing but its input,
// so held keys and settings must be filled in by the caller.
std::vector<ModePill> buildModePills (const ModePillInputs& in)
{
    const juce::Colour grey (100, 116, 139);
    const auto onOff = [&] (const juce::String& text, bool effective, int id, const juce::String& offSuffix)
    { return ModePill { effective ? text : text + offSuffix, effective ? in.play : grey, ! effective, id }; };

    std::vector<ModePill> pills;
    pills.push_back ({ in.edoDivisions == 12 ? juce::String ("12-TET") : juce::String (in.edoDivisions) + "-EDO", in.accent,
                       false, kPillEdo });
    // Holding Alt suspends time snap for display without changing the setting; Ctrl does the same
    // for pitch snap below.
    const bool time = in.timeSnap && ! in.altHeld;
    pills.push_back (onOff ("Time Snap", time, kPillTimeSnap, " OFF"));
    // The grid is the snap, not the length a click draws: a length taken from a drawn or
    // resized note is said beside it.
    const auto grid = in.pencilLength.isEmpty() ? in.gridDivisionLabel
                                                : in.gridDivisionLabel + "  " + juce::String::charToString (0x00B7) + "  Note " + in.pencilLength;
    // The grid pill dims together with Time Snap but gets no suffix, since its text is a value and
    // not a switch.
    pills.push_back (onOff (grid, time, kPillGridDivision, {}));
    pills.push_back (onOff ("Pitch Snap", in.pitchSnap && ! in.ctrlHeld, kPillPitchSnap, " OFF"));
    pills.push_back (onOff ("Points", in.showPoints, kPillPoints, " OFF"));
    if (in.tuningLoaded && in.tuningSnap)
    {
        auto name = in.tuningName;
        // Names of up to 20 characters stay whole; longer ones become 18 characters and an
        // ellipsis, 19 in all.
        if (name.length() > 20)
            name = name.substring (0, 18) + juce::String::charToString (0x2026);
        pills.push_back ({ juce::String::charToString (0x266B) + " " + name, juce::Colour (0xFFFBBF24), false, kPillTuning });
    }
    if (in.scaleHighlight && in.scaleLock)
        pills.push_back ({ "Scale Lock", juce::Colour (0xFFFBBF24), false, kPillScaleLock });
    return pills;
}

// Gives the pattern beat at which to draw a voice, or nothing when it is inactive, not yet
// started, or past its length with looping off. A length of 0 or less never ends.
std::optional<double> triggerVoiceBeat (const TriggerVoiceView& voice, double m, bool loopOn)
{
    if (! voice.active)
        return std::nullopt;
    const double d = m - voice.start;
    if (! (d >= 0.0))
        return std::nullopt;
    double g = voice.offset + d;
    const double c = voice.length;
    if (c > 0.0 && d >= c)
    {
        if (! loopOn)
            return std::nullopt;
        double loopStart = voice.loopStart;
        double f = c - loopStart;
        // A loop start at or beyond the length leaves nothing to repeat, so the whole length
        // loops; this also keeps a zero divisor away from fmod.
        if (f <= 0.0)
        {
            f = c;
            loopStart = 0.0;
        }
        const double r = std::fmod (d - c, f);
        // For the first 0.08 beat after each wrap the cursor is held just before the loop end, so
        // the end of the loop is seen. With offset 0, length 4 and loop start 1, d = 4.05 gives
        // 3.9999 and d = 4.5 gives 1.5.
        g = r < 0.08 ? voice.offset + c - 1.0e-4 : voice.offset + loopStart + r;
    }
    // A negative offset can still put the result before beat 0, and such a voice is not shown.
    if (! (g >= 0.0))
        return std::nullopt;
    return g;
}

juce::Colour triggerCueColour (int index)
{
    static const juce::uint32 palette[] = { 0xFF22D3EE, 0xFFF59E0B, 0xFFA78BFA, 0xFF34D399,
                                            0xFFF472B6, 0xFF60A5FA, 0xFFFBBF24, 0xFFFB923C };
    // Wraps in both directions: index 8 gives the first colour again and -1 the last.
    return juce::Colour (palette[((index % 8) + 8) % 8]);
}

// ---- pills ------------------------------------------------------------------------------------

void PianoRollEditor::drawModePills (juce::Graphics& g)
{
    // Cleared before the early return, so that hidden pills leave empty rectangles behind instead
    // of those of the last paint.
    pills.rects.fill ({});
    if (getWidth() <= 0 || getHeight() <= 0 || helpStripOpen || shortcutOverlayOpen || designModalOpen || preferencesOpen
        || cameraModalOpen || exportModalOpen || expressionPanelOpen || tool == kToolPerform)
        return;

    const auto& theme = getTheme();
    ModePillInputs in;
    in.edoDivisions = edoDivisions;
    in.timeSnap = timeSnapping;
    in.pitchSnap = pitchSnapping;
    const auto mods = paintModifiers (*clock);
    in.altHeld = mods.isAltDown();
    in.ctrlHeld = mods.isCtrlDown();
    in.showPoints = AppSettings::getInstance().showPitchPoints;
    in.tuningLoaded = tuning.loaded;
    in.tuningSnap = tuneSnapOn;
    if (pills.tuningName)
        in.tuningName = pills.tuningName();
    in.gridDivisionLabel = getGridDivisionLabel();
    // Only the pencil tool reports a note length. The grid step is a fraction of a beat, 0.25 at 4
    // divisions, and the max keeps the divisor above zero.
    if (tool == kToolPencil)
        in.pencilLength = pencilLengthText (getNewNoteLength(), 1.0 / std::max (1, gridDivisionsPerBeat()));
    in.scaleHighlight = scaleHighlight;
    in.scaleLock = scaleLock;
    in.play = theme.getPlayColour();
    in.accent = theme.getAccentColour();
    const auto list = buildModePills (in);

    const float s = uiScale();
    const float k = 16.0f * s, l = 4.0f * s, m = 6.0f * s;
    const auto font = makeJuraSemiBoldFont (11.0f);
    std::vector<float> widths;
    float sum = 0.0f;
    for (const auto& pill : list)
    {
        widths.push_back (font.getStringWidthFloat (pill.text));
        sum += widths.back();
    }
    // Adds the gaps between pills, 16 pixels each at scale 1. The list always holds the EDO pill,
    // so size() - 1 cannot wrap round.
    sum += static_cast<float> (list.size() - 1) * (2.0f * m + l);

    const auto content = getRollContentArea();
    const float w = static_cast<float> (getWidth());
    const float contentRight = content.getRight() - 32.0f * s;
    // The row is aligned to the right but never starts left of the limit. At scale 1, width 1000,
    // content right edge 990 and sum 400, the right margin is 1000 - 958 + 14 = 56 and x0 is 544.
    const float x0 = std::max (w - sum - std::max (w - contentRight + 14.0f * s, 10.0f * s), kPillLeftLimit + 8.0f * s);
    const float y0 = getExpressionPanelTop() - l - k;

    if (sum > 0.0f)
    {
        const juce::Rectangle<float> backdrop (x0 - 8.0f * s, y0 - l, k + sum, 24.0f * s);
        g.setColour (juce::Colours::black.withAlpha (static_cast<juce::uint8> (217)));
        g.fillRoundedRectangle (backdrop, l);
        g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (48)));
        g.drawRoundedRectangle (backdrop.getX() + 0.5f, backdrop.getY() + 0.5f, std::max (0.0f, backdrop.getWidth() - 1.0f),
                                std::max (0.0f, backdrop.getHeight() - 1.0f), l, 1.0f);
    }

    g.setFont (font);
    float x = x0;
    for (size_t i = 0; i < list.size(); ++i)
    {
        const auto& pill = list[i];
        // Indexed by id, not by position in the list, because the tuning and scale lock pills may
        // be absent. Ids must therefore start at 1 and fit the array. Each rectangle reaches 4 s
        // past its text on both sides.
        pills.rects[static_cast<size_t> (pill.id - 1)] = { x - l, y0 - l, widths[i] + 8.0f * s, 24.0f * s };
        g.setColour (pill.colour.withAlpha (static_cast<juce::uint8> (pill.dimmed ? 128 : 255)));
        g.drawText (pill.text, juce::Rectangle<int> (static_cast<int> (x), static_cast<int> (y0), static_cast<int> (l + widths[i]),
                                                     static_cast<int> (k)),
                    juce::Justification::centredLeft, false);
        x += widths[i];
        if (i + 1 < list.size())
        {
            g.setColour (juce::Colour (100, 116, 139).withAlpha (static_cast<juce::uint8> (128)));
            g.fillEllipse (x + m, y0 + k / 2.0f - l / 2.0f, l, l);
            // This advance must equal the gap added to sum above, or the pills would no longer fit
            // the backdrop.
            x += 2.0f * m + l;
        }
    }
}

// Spans the full width because the row's left edge moves with the pill texts. One pixel is added
// above and below before rounding outward. The height must follow any change to the layout in
// drawModePills.
juce::Rectangle<int> modePillsBand (const PianoRollEditor& roll)
{
    // As drawModePills: the backdrop's top is 4 s + 4 s + 16 s above the panel's top, 24 s high.
    const float s = roll.uiScale();
    const float top = roll.getExpressionPanelTop() - 24.0f * s;
    return juce::Rectangle<float> (0.0f, top - 1.0f, static_cast<float> (roll.getWidth()), 24.0f * s + 2.0f)
        .getSmallestIntegerContainer()
        .getIntersection (roll.getLocalBounds());
}

// ---- playback cursor ------------------------------------------------------------------------

void PianoRollEditor::drawPlayheadMarker (juce::Graphics& g, juce::Colour markerColour, float x, float halfWidth, float height,
                                          float alpha)
{
    const auto colour = markerColour.withAlpha (juce::jlimit (0.0f, 1.0f, alpha));
    const float h = static_cast<float> (headerHeight);
    if (playheadPicture.isEmpty())
    {
        juce::Path marker;
        // The tip points down at x on the header's lower edge, with the base above it inside the
        // header.
        marker.addTriangle (x - halfWidth, h - height, x + halfWidth, h - height, x, h);
        g.setColour (colour);
        g.fillPath (marker);
        return;
    }
    const auto& settings = AppSettings::getInstance();
    const float size = settings.playheadImageSize, r = playheadPicture.getAspect();
    // The size setting applies to the longer side: at size 20 an aspect of 2 gives 20 by 10, and
    // 0.5 gives 10 by 20.
    const float bw = r >= 1.0f ? size : size * r;
    const float bh = r >= 1.0f && r > 0.0f ? size / r : size;
    // The anchors are fractions of the picture, so 0.5 and 1 put its bottom centre on the header
    // edge at x. Opacity is passed on its own, hence the colour made opaque.
    playheadPicture.draw (g, { x - bw * settings.playheadImageAnchorX, h - bh * settings.playheadImageAnchorY, bw, bh },
                          settings.playheadImageTint, colour.withAlpha (1.0f), juce::jlimit (0.0f, 1.0f, alpha));
}

void PianoRollEditor::drawStopLine (juce::Graphics& g, double beat, float lastEnd)
{
    const auto content = getRollContentArea();
    // A beat of -1 means there is no stop position; the negated test rejects it, and NaN as well.
    if (! (beat >= 0.0 && beat <= lastEnd))
        return;
    const float x = beatToX (beat);
    if (x < content.getX() || x > content.getRight())
        return;
    const float dashes[] = { 5.0f, 4.0f };
    g.setColour (juce::Colour (playheadColor).withAlpha (juce::jlimit (0.0f, 1.0f, 76.0f / 255.0f * playheadOpacity)));
    g.drawDashedLine ({ x, content.getY(), x, getHeightF() }, dashes, 2, std::max (0.75f * playheadThickness, 1.0f));
}

void PianoRollEditor::drawPlaybackCursor (juce::Graphics& g)
{
    if (getWidth() <= 0 || getHeight() <= 0)
        return;
    // Restores the clip region on every return path, so the panels cut out below stay excluded for
    // this phase only.
    juce::Graphics::ScopedSaveState save (g);
    for (const auto& panel : { playbackCursor.stampPanelRect, playbackCursor.brushPanelRect })
        if (! panel.isEmpty())
            g.excludeClipRegion (panel.toNearestInt());

    const auto content = getRollContentArea();
    const float o = playheadThickness, alpha = playheadOpacity;
    const float top = content.getY(), bandHeight = getHeightF() - content.getY();
    const float lastEnd = static_cast<float> (getTimelineLengthBeats());
    const bool plugin = isPluginBuild();
    const bool stopLineOn = AppSettings::getInstance().showStopLine2;
    const auto hostStopLine = [&]
    {
        if (! plugin || ! stopLineOn || ! nav.hostStopBeat)
            return;
        // The host's stop beat is shifted by the bar start to become a beat of the roll; a
        // negative value means none.
        if (const double host = nav.hostStopBeat(); host >= 0.0)
            drawStopLine (g, host - getBarStartBeat(), lastEnd);
    };
    const auto band = [&] (float x, float halfWidth, juce::Colour colour, float a)
    {
        g.setColour (colour.withAlpha (juce::jlimit (0.0f, 1.0f, a)));
        g.fillRect (juce::Rectangle<float> (x - halfWidth, top, 2.0f * halfWidth, bandHeight));
    };

    if (! playing.load())
    {
        if (plugin)
        {
            hostStopLine();
        }
        else
        {
            // Runs once per stop: the last painted beat, say 7.5, moves to stopBeat, and the -1
            // left behind stops later paints from overwriting it.
            if (playbackCursor.lastPlayingBeat >= 0.0)
            {
                playbackCursor.stopBeat = playbackCursor.lastPlayingBeat;
                playbackCursor.lastPlayingBeat = -1.0;
            }
            if (stopLineOn)
                drawStopLine (g, playbackCursor.stopBeat, lastEnd);
        }
        drawStartLine (g, content, -1.0, o);
        return;
    }

    // Read once, so that every part of this paint uses the same beat even if playback moves on
    // meanwhile.
    const double m = playheadBeat.load();
    playbackCursor.lastPlayingBeat = m;
    playbackCursor.stopBeat = -1.0;
    const bool poly = processor != nullptr && processor->block.triggerPolyMode.load() == 1;
    // Past the last whole beat of the timeline nothing more is drawn. Poly mode is exempt because
    // its voices have beats of their own, each checked in the loop below.
    if (! (m >= 0.0) || (! poly && m > static_cast<int> (lastEnd)))
        return;
    if (playbackMode != 0)
        hostStopLine();
    drawStartLine (g, content, m, o);

    bool anyVoice = false;
    if (poly)
    {
        for (const auto& slot : processor->publishedTriggerSlots)
        {
            const TriggerVoiceView voice { slot.active.load(), slot.startBeat.load(), slot.patternOffset.load(),
                                           slot.loopLength.load(), slot.loopBackOffset.load(), slot.cueColour.load() };
            const auto beat = triggerVoiceBeat (voice, m, isLoopActive());
            if (! beat.has_value() || *beat > static_cast<int> (lastEnd))
                continue;
            const float x = beatToX (*beat);
            const auto colour = triggerCueColour (voice.colourIndex);
            // A faint band three times as wide lies under the core line; at thickness 2 they are 6
            // and 2 pixels wide.
            band (x, 1.5f * o, colour, 0.12f * alpha);
            band (x, 0.5f * o, colour, 0.7f * alpha);
            drawPlayheadMarker (g, colour, x, 0.5f * o + 3.2f, 0.4f * o + 5.2f, 0.85f * alpha);
            anyVoice = true;
        }
    }
    // Voice cursors replace the main one. In poly mode with no voice to show, the code goes on and
    // draws the main cursor.
    if (anyVoice || (playbackMode != 0 && processor != nullptr && processor->previewActive.load() && processor->previewMode.load() == 1))
        return;

    const float x = beatToX (m);
    const juce::Colour colour (playheadColor);
    band (x, 1.5f * o, colour, 0.15f * alpha);
    band (x, 0.5f * o, colour, 0.9f * alpha);
    drawPlayheadMarker (g, colour, x, 0.6f * o + 4.0f, 0.6f * o + 6.5f, alpha);
}

} // namespace tq
