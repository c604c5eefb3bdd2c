// The output-channel overlay: an outline in the channel's colour along every note that leaves
// on its own channel, a badge with the channel number where there is room, and the channel of
// new notes following the focused note.

#include "pianoroll/PianoRollEditor.h"

#include "app/UiStyle.h"
#include "model/CurveEval.h"

#include <cmath>
#include <map>

namespace tq
{

// Steps the hue by 7 of 15 places per channel, which sets neighbouring channels far apart: channel
// 1 gives 0, channel 2 gives 7, channel 3 gives 14, channel 4 gives 6. As 7 and 15 share no
// factor, 15 channels in a row all differ, and channel 16 is back at 0. The second modulo keeps
// the step from going negative: channel 0 gives -7, then 8.
juce::Colour outputChannelColour (int channel)
{
    const int hueStep = ((7 * channel - 7) % 15 + 15) % 15;
    return juce::Colour::fromHSV (static_cast<float> (hueStep) / 15.0f, 0.7f, 1.0f, 1.0f);
}

// One segment for every 3 pixels: a 90 pixel note gets 30. Short notes still get 8, and from 768
// pixels on the count stays at 256.
int channelOutlineSegments (float widthPixels)
{
    return juce::jlimit (8, 256, static_cast<int> (widthPixels / 3.0f));
}

namespace
{
// Semitones of the note's curve at fraction f: the first LFO region over f with a rendered
// curve, else the note's own pitch points.
double pitchOffsetAt (const NoteData& n, double f)
{
    for (const auto& region : n.LFO)
        if (region.t0 <= f && f <= region.t1 && ! region.GP.empty())
            return evaluatePitchCurve (region.GP, f);
    return evaluatePitchCurve (n.PP, f);
}
} // namespace

void PianoRollEditor::followFocusedNoteChannel()
{
    // Acts only when the focus changes, so a channel chosen afterwards for new notes is not
    // overwritten at the next paint.
    if (focusedNoteId == lastChannelFocusId)
        return;
    lastChannelFocusId = focusedNoteId;
    // Losing the focus leaves the channel of new notes as it was.
    if (focusedNoteId < 0)
        return;
    for (const auto& n : noteCache)
        if (n.id == focusedNoteId)
        {
            brushDesign.outputChannel = n.och;
            return;
        }
}

void PianoRollEditor::drawNoteChannelMarks (juce::Graphics& g)
{
    followFocusedNoteChannel();

    // Spares the clip and font work when no note has a channel of its own, which is an och above
    // 0.
    const bool any = std::any_of (noteCache.begin(), noteCache.end(), [] (const NoteData& n) { return n.och > 0; });
    if (! any)
        return;

    const auto grid = getRollContentArea();
    const float hc = getHeightF();
    // The minimum keeps the clip height from going negative when the grid starts below the bottom
    // edge.
    const float top = std::min (hc, grid.getY());
    juce::Graphics::ScopedSaveState save (g);
    g.reduceClipRegion (juce::Rectangle<float> (grid.getX(), top, grid.getWidth(), hc - top).getSmallestIntegerContainer());

    const float rh = getRowHeight();
    const float left = grid.getX(), right = grid.getRight();
    const juce::PathStrokeType stroke (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    // The font is 5 pixels smaller than the row, up to size 9, so the lowest row with badges gives
    // size 4.
    const bool badges = rh >= 9.0f;
    // Each channel number is laid out once per paint and placed in every badge of its channel.
    std::map<int, juce::GlyphArrangement> numbers;
    const auto badgeFont = badges ? makeJuraSemiBoldFont (std::min (rh - 5.0f, 9.0f)) : juce::Font();
    // Lays the number out at the origin, so that one arrangement serves every badge of the channel
    // by translation alone. References into a std::map stay valid as further channels are added.
    const auto numberOf = [&] (int channel) -> const juce::GlyphArrangement& {
        auto [it, added] = numbers.try_emplace (channel);
        if (added)
            it->second.addFittedText (badgeFont, juce::String (channel), 0.0f, 0.0f, 13.0f, rh - 4.0f,
                                      juce::Justification::centred, 1);
        return it->second;
    };
    juce::Path upper, lower;

    for (const auto& n : noteCache)
    {
        if (n.och <= 0)
            continue;
        const float x0 = beatToX (n.start);
        const float x1 = x0 + static_cast<float> (n.len) * getPixelsPerBeat();
        // Skips notes outside the visible beats and those too narrow for an outline.
        if (x1 < left || x0 > right || x1 - x0 < 2.0f)
            continue;
        const auto colour = outputChannelColour (n.och);
        const double pitch = n.getExactPitch();
        g.setColour (colour);

        float y = 0.0f;
        if (n.PP.empty() && n.LFO.empty())
        {
            y = pitchToY (pitch);
            g.drawRoundedRectangle (x0 + 1.0f, y + 1.0f, std::max (x1 - x0 - 2.0f, 2.0f), rh - 2.0f, 3.0f, 1.6f);
        }
        else
        {
            const int segments = channelOutlineSegments (x1 - x0);
            upper.clear();
            lower.clear();
            // Each point of a path takes three values, a marker and x and y, and there is one more
            // point than segments.
            upper.preallocateSpace (3 * (segments + 1));
            lower.preallocateSpace (3 * (segments + 1));
            for (int i = 0; i <= segments; ++i)
            {
                const double f = static_cast<double> (i) / segments;
                const float yi = pitchToY (pitch + pitchOffsetAt (n, f));
                const float xi = x0 + (x1 - x0) * static_cast<float> (f);
                if (i == 0)
                {
                    // The badge sits at the left end, so it takes the height of the curve's first
                    // point.
                    y = yi;
                    upper.startNewSubPath (xi, yi + 1.0f);
                    lower.startNewSubPath (xi, yi + rh - 1.0f);
                }
                else
                {
                    upper.lineTo (xi, yi + 1.0f);
                    lower.lineTo (xi, yi + rh - 1.0f);
                }
            }
            g.strokePath (upper, stroke);
            g.strokePath (lower, stroke);
        }

        if (badges && x1 - x0 > 24.0f)
        {
            const juce::Rectangle<float> badge (x0 + 3.0f, y + 2.0f, 13.0f, rh - 4.0f);
            // Still filled in the channel's colour set above; the dark colour that follows is for
            // the number only.
            g.fillRoundedRectangle (badge, 2.0f);
            g.setColour (juce::Colour (0xFF0A0E1A));
            numberOf (n.och).draw (g, juce::AffineTransform::translation (badge.getX(), badge.getY()));
        }
    }
}

} // namespace tq
