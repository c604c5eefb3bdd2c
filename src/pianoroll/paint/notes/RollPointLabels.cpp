// The pitch tags over dragged or bent pitch points: their texts (note name, offset, cents and
// tuning labels), the merging of equal tags and their drawing. Also fills the overlay slots.

#include "pianoroll/core/PianoRollEditor.h"

#include "app/AppSettings.h"
#include "app/Theme.h"
#include "app/UiStyle.h"
#include "pianoroll/chrome/RollKeysColumn.h"
#include "tuning/Retuning.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tq
{

namespace
{

// C++ gives the remainder the sign of the dividend, so n is added before the second modulo: -1
// with n = 12 gives 11. The result lies in 0 to n - 1, and n must be positive.
int floorModulo (long long a, int n) { return static_cast<int> (((a % n) + n) % n); }

float textWidth (const juce::Font& font, const juce::String& text)
{
    if (text.isEmpty())
        return 0.0f;
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    // The true counts white space, which matters because callers measure text ending in spaces and
    // a gap made of spaces alone.
    return glyphs.getBoundingBox (0, -1, true).getWidth();
}

// Rounds before it clamps, so a faded 221 * 0.35 = 77.35 becomes 77, and values out of range stop
// at 0 or 255.
juce::uint8 alphaByte (double a) { return static_cast<juce::uint8> (juce::jlimit (0, 255, juce::roundToInt (a))); }

// The dot is set only between two non-empty texts, so a label never begins or ends with it.
juce::String appendAfterDot (const juce::String& text, const juce::String& more)
{
    if (more.isEmpty())
        return text;
    return text.isEmpty() ? more : text + juce::String::fromUTF8 (" \xc2\xb7 ") + more;
}

} // namespace

LabelItem LabelItem::make (float x, float y, const PointLabel& label)
{
    LabelItem item;
    item.x = x;
    item.y = y;
    item.name = label.name;
    item.offset = label.offset;
    item.detail = label.detail;
    // The key joins all the visible texts, so items merge only when their tags would read the
    // same.
    item.key = label.name + "  " + label.offset + (label.detail.isNotEmpty() ? "  " + label.detail : juce::String());
    return item;
}

// Groups keep the order in which their first items appear. A merged tag sits at the mean x of its
// items and at the smallest y, which is the highest on screen.
std::vector<LabelItem> mergeLabelItems (const std::vector<LabelItem>& items)
{
    std::vector<LabelItem> groups;
    for (const auto& item : items)
    {
        const auto same = std::find_if (groups.begin(), groups.end(), [&item] (const LabelItem& g) { return g.key == item.key; });
        if (same == groups.end())
        {
            groups.push_back (item);
            continue;
        }
        // A running mean, which needs the old count, so the increment comes last. For x = 100, 110
        // and 150 it goes 100, 105, 120.
        same->x = (static_cast<float> (same->count) * same->x + item.x) / static_cast<float> (same->count + 1);
        same->y = std::min (same->y, item.y);
        ++same->count;
    }
    return groups;
}

// Only the plus is added by hand, since a negative number brings its own sign: 2 gives "+2.0st"
// and -0.5 gives "-0.5st".
juce::String formatSemitoneOffset (double semitones)
{
    return (semitones >= 0.0 ? "+" : "") + juce::String (semitones, 1) + "st";
}

// The callbacks capture this, so they must not be run after the editor is gone.
void PianoRollEditor::fillOverlaySlots()
{
    paintSlots.fill (PaintSlot::pitchPointLabels, [this] (juce::Graphics& g) {
        // The trace is drawn first, so the tags lie over it.
        if (! audition.sweepNotes.empty())
            drawScrubTrace (g, false);
        drawPitchPointLabels (g);
    });
    paintSlots.fill (PaintSlot::keyboardMarkers, [this] (juce::Graphics& g) {
        if (! audition.sweepNotes.empty())
            drawScrubTrace (g, true);
    });
    paintSlots.fill (PaintSlot::runner, [this] (juce::Graphics& g) { drawRunner (g); });
    paintSlots.fill (PaintSlot::repeatSpan, [this] (juce::Graphics& g) { drawRepeatSpan (g); });
}

// ---- texts ------------------------------------------------------------------------------------

PointLabel PianoRollEditor::buildPointLabel (const NoteData& note, int pointIndex, double value)
{
    PointLabel label;
    // value is an offset in semitones from the note's exact pitch, and f is the resulting absolute
    // pitch.
    const double f = note.getExactPitch() + value;
    const int N = edoDivisions;
    // Fewer than two divisions count as twelve, which also keeps a zero N from reaching the
    // division further down.
    const bool twelve = N < 2 || N == 12;

    // With the cents setting off, the label is just a name and an offset with one decimal; no
    // detail or ratio text is looked up.
    if (! AppSettings::getInstance().pitchLabelsCents)
    {
        label.name = twelve ? getPitchRowLabel (juce::jlimit (0, 127, static_cast<int> (std::lround (note.nn + value))))
                            : formatPitchLabel (f);
        label.offset = formatSemitoneOffset (value);
        return label;
    }

    if (twelve)
    {
        // The name is that of the nearest row, and the rest goes into the detail. For nn = 60, an
        // exact pitch of 60 and value = 1.3, f is 61.3, the row is 61, the offset "+1st" and the
        // remainder 30 cents.
        const int r = juce::jlimit (0, 127, static_cast<int> (std::lround (f)));
        const int d = r - note.nn;
        label.name = getPitchRowLabel (r);
        label.offset = (d > 0 ? "+" : "") + juce::String (d) + "st";
        // Remainders under 0.005 cents are left out as rounding noise.
        if (std::abs (f - r) * 100.0 >= 0.005)
            label.detail = formatCentsOffset ((f - r) * 100.0);
        label.detail = appendAfterDot (label.detail, formatJiPointLabel (note, pointIndex, f));
        return label;
    }

    const double step = 12.0 / N;
    // Rows are counted from pitch 60 in steps of 12 / N. With N = 19 and f = 61.3, 1.3 / 0.6316 =
    // 2.06 gives row 2 at 61.263, with 3.68 cents left over.
    const long long h = std::llround ((f - 60.0) / step);
    // h is negative below pitch 60, so a plain % could give a negative degree.
    const int degree = floorModulo (h - edoRowOfRoot(), N);
    const double rowPitch = 60.0 + static_cast<double> (h) * step;
    label.name = formatPitchLabel (rowPitch) + "  " + juce::String (degree) + "\\" + juce::String (N);
    if (const double cents = (f - rowPitch) * 100.0; std::abs (cents) >= 0.005)
        label.offset = formatCentsOffset (cents);

    if (! (rowsFollowTuning() && tuneSnapOn && tuningView.valid && tuningView.tuning.canLabelWithRatios()))
        return label;
    const auto& t = tuningView.tuning;
    // -1 stands for no known root row, also when no callback is set; callers add only rows from 0
    // up.
    const auto rootRowAt = [this] (double beat) { return tuningSnap.rootRowAt ? tuningSnap.rootRowAt (beat) : -1; };
    std::vector<int> candidates;
    // Candidates are reduced to one octave and added once each. Their order is their priority,
    // since the first to yield a text is used.
    const auto add = [&candidates, N] (long long row) {
        const int c = floorModulo (row, N);
        if (std::find (candidates.begin(), candidates.end(), c) == candidates.end())
            candidates.push_back (c);
    };
    const bool fixedRoot = tuneRootSrc == 1 && scaleRoot >= 0;
    if (! t.rootDependent || fixedRoot)
    {
        // One root is enough here, either because the tuning does not depend on it or because it
        // is fixed.
        if (const int row = rootRowAt (note.start); row >= 0)
            add (row);
    }
    else
    {
        // t is a fraction of the note's length. An index outside the list falls back to 0, the
        // start of the note.
        const double pointTime = pointIndex >= 0 && pointIndex < static_cast<int> (note.PP.size())
                                     ? note.PP[(size_t) pointIndex].t : 0.0;
        if (const int row = rootRowAt (note.start + pointTime * note.len); row >= 0)
            add (row);
        if (const int row = rootRowAt (note.start); row >= 0)
            add (row);
        // After the roots known from the timeline come two guesses: the row of the note itself,
        // then the row of the point's pitch with the tuning's reference offset removed.
        add (std::llround ((note.getExactPitch() - 60.0) / step));
        add (std::llround ((f - t.referenceOffsetSemitones (tuneSnapHz) - 60.0) / step));
    }
    EdoGrid grid;
    grid.divisions = N;
    for (const int candidate : candidates)
        if (const auto text = formatTuningRowLabel (t, grid, f, candidate, tuneSnapHz, 0.01); text.isNotEmpty())
        {
            // The text joins any cents already there, and the search ends with the first candidate
            // that gives one.
            label.offset = appendAfterDot (label.offset, text);
            break;
        }
    return label;
}

// Returns an empty string when no tuning label applies, which appendAfterDot then leaves out.
// Unlike the row candidates in buildPointLabel, roots here are pitch classes from 0 to 11.
juce::String PianoRollEditor::formatJiPointLabel (const NoteData& note, int pointIndex, double absolutePitch) const
{
    if (! tuning.loaded || ! tuneSnapOn || isEdoGridActive() || ! tuningView.valid)
        return {};
    const auto& t = tuningView.tuning;
    if (! t.canLabelWithRatios())
        return {};
    // A tuning that does not depend on the root is given 0 as its root.
    if (! t.rootDependent)
        return formatTunedPitchLabel (t, absolutePitch, 0, tuneSnapHz, 0.01);
    if (tuneRootSrc == 1 && scaleRoot >= 0)
        return formatTunedPitchLabel (t, absolutePitch, floorModulo (scaleRoot, 12), tuneSnapHz, 0.01);

    const double shift = t.referenceOffsetSemitones (tuneSnapHz);
    std::vector<int> candidates;
    const auto add = [&candidates] (long long pc) {
        const int c = floorModulo (pc, 12);
        if (std::find (candidates.begin(), candidates.end(), c) == candidates.end())
            candidates.push_back (c);
    };
    const double pointTime = pointIndex >= 0 && pointIndex < static_cast<int> (note.PP.size())
                                 ? note.PP[(size_t) pointIndex].t : 0.0;
    // For a note at beat 4 with length 2, a point at t = 0.5 lies at beat 5.
    const double beat = note.start + pointTime * note.len;
    // The tolerance lets a point at t = 1 count as the note's end despite rounding in the sum.
    const bool atEnd = note.len > 0.0 && beat >= note.start + note.len - 1.0e-9;
    const auto covering = notesCovering (noteCache, beat, note.id, atEnd);
    if (! covering.empty())
        add (findNoteAtBeat (covering, beat, note.id, shift, atEnd));
    // Next comes the first other note in noteCache that sounds at this note's start. Its end is
    // exclusive, so a note that stops exactly there does not count.
    for (const auto& other : noteCache)
        if (other.id != note.id && other.start <= note.start && note.start < other.start + other.len)
        {
            add (other.nn);
            break;
        }
    // The note's own pitch class and that of the point are the last resorts, so the list is never
    // empty.
    add (note.nn);
    add (std::llround (absolutePitch - shift));
    for (const int root : candidates)
        if (const auto text = formatTunedPitchLabel (t, absolutePitch, root, tuneSnapHz, 0.01); text.isNotEmpty())
            return text;
    return {};
}

// ---- drawing ---------------------------------------------------------------------------------

void PianoRollEditor::drawPitchPointLabels (juce::Graphics& g)
{
    const auto& pointDrag = pencilPress.pointSelectionDrag;
    const auto& bend = pencilPress.curveBend;
    if (pointMarks.pointsHidden || canShowPointLabels() || ! (pointDrag.active || bend.armed))
        return;

    const auto content = getRollContentArea();
    const float h = static_cast<float> (getHeight());
    // Keeps the top from passing the editor's height, so the clip below can't get a negative
    // height.
    const float top = std::min (h, content.getY());
    // Restores the clip on every way out, including the early return just below.
    const juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (juce::Rectangle<float> (content.getX(), top, content.getWidth(), h - top).toNearestInt());
    const double playhead = getPlayheadBeat();
    if (uiReveal && isPlaying() && playhead >= 0.0 && ! clipToRevealedArea (g)
        && static_cast<int> (beatToX (playhead) - content.getX()) < 1)
        return;

    const float s = uiScale();
    const float kw = static_cast<float> (keyboardWidth);
    const auto nameFont = makeJuraSemiBoldFont (16.0f);
    const auto smallFont = makeJuraMediumFont (13.0f);
    const auto accent = getTheme().getAccentColour();
    // Takes the distance to white times 1 / 1.3: a channel of 125 becomes 155, 0 becomes 59 and
    // 255 stays.
    const auto lighten = [] (juce::uint8 c) { return static_cast<juce::uint8> (juce::roundToInt (255.0 - (255.0 - c) * 0.7692308)); };
    const auto offsetColour = juce::Colour (lighten (accent.getRed()), lighten (accent.getGreen()), lighten (accent.getBlue()));

    for (const auto& note : noteCache)
    {
        if (note.ghosted || note.PP.empty() || note.id == pointMarks.lfoDragNoteId || note.id == pointMarks.lfoHoverNoteId)
            continue;
        const auto place = placeNote (note);
        if (place.x + place.w < content.getX() || place.x > content.getRight())
            continue;

        // Items are gathered for one note at a time, so equal tags of different notes are not
        // merged.
        std::vector<LabelItem> items;
        for (int i = 0; i < static_cast<int> (note.PP.size()); ++i)
        {
            const bool dragged = pointDrag.active
                                 && ((note.id == focusedNoteId && i == pointDrag.anchorIndex) || selectedPoints.count ({ note.id, i }) > 0);
            // A bend changes the segment between two points, so both of them get a tag.
            const bool bent = bend.armed && bend.noteId == note.id && (i == bend.pointA || i == bend.pointB);
            if (! dragged && ! bent)
                continue;
            const auto& point = note.PP[(size_t) i];
            // Points within an LFO region that has GP entries get no tag. The 1e-6 tolerance
            // includes points on its borders.
            const bool underLfo = std::any_of (note.LFO.begin(), note.LFO.end(), [&point] (const NoteLfo& r) {
                return ! r.GP.empty() && point.t >= r.t0 - 1.0e-6 && point.t <= r.t1 + 1.0e-6;
            });
            if (underLfo)
                continue;
            // An anchored point takes its value from the note's curve at its time, any other from
            // its own p.
            const double value = point.org == 1 ? noteCurveValueAt (note, point.t) : point.p;
            const auto at = pitchPointPosition (note, place, i);
            items.push_back (LabelItem::make (at.x, at.y, buildPointLabel (note, i, value)));
        }
        if (items.empty())
            continue;

        // Reset for each note, so a tag is checked only against the one drawn just before it for
        // the same note.
        juce::Rectangle<float> previous;
        for (const auto& group : mergeLabelItems (items))
        {
            // The two trailing spaces are part of the measured width and form the gap before the
            // offset.
            const float wName = std::ceil (textWidth (nameFont, group.name + "  "));
            const float wOff = group.offset.isNotEmpty() ? std::ceil (textWidth (smallFont, group.offset)) : 0.0f;
            const bool hasDetail = group.detail.isNotEmpty();
            const float wGap = hasDetail ? textWidth (smallFont, "  ") : 0.0f;
            const float wDet = hasDetail ? std::ceil (textWidth (smallFont, group.detail)) : 0.0f;
            // The 14 * s is the padding, 7 * s on either side, to which 2 px are added.
            const float W = wName + wOff + wGap + wDet + 14.0f * s + 2.0f;
            const float H = 26.0f * s;
            // The right limit is applied first and the left one last, so in a view too narrow for
            // the tag its left edge stays clear of the keyboard.
            const float x = std::max (kw + 4.0f * s, std::min (content.getRight() - W - 4.0f * s, group.x - W / 2.0f));
            // At s = 1 a point at y = 200 puts the tag's top at 200 - 5 - 26 - 11 = 158, and a
            // merged tag's at 149.
            float y = group.y - 5.0f - H - 11.0f * s - (group.count >= 2 ? 9.0f * s : 0.0f);

            for (const auto& region : note.LFO)
            {
                if (region.GP.empty())
                    continue;
                // The region is widened by 10 px on each side, so a tag just beside it is lifted
                // too.
                const float rx0 = place.x + place.w * static_cast<float> (region.t0) - 10.0f;
                const float rx1 = place.x + place.w * static_cast<float> (region.t1) + 10.0f;
                if (rx1 < x || rx0 > x + W)
                    continue;
                float highest = std::numeric_limits<float>::max();
                for (const auto& gp : region.GP)
                    highest = std::min (highest, curveYAt (place, gp.v));
                // Lifts the tag until its bottom is 14 * s above the region's highest value: at s
                // = 1 and a highest y of 120, the top is at most 80 and the bottom 106. min never
                // lowers the tag, so several regions can be handled in turn.
                if (highest < std::numeric_limits<float>::max())
                    y = std::min (y, highest - 26.0f * s - 14.0f * s);
            }

            const juce::Rectangle<float> tag (x, y, W, H);
            const bool overlaps = ! previous.isEmpty() && tag.intersects (previous);
            // An overlapping tag is not moved but drawn at 35 % strength, background, frame and
            // texts alike.
            const float f = overlaps ? 0.35f : 1.0f;
            previous = tag;

            g.setColour (juce::Colour (static_cast<juce::uint8> (10), static_cast<juce::uint8> (15), static_cast<juce::uint8> (26), alphaByte (221.0 * f)));
            g.fillRoundedRectangle (tag, 5.0f * s);
            g.setColour (juce::Colours::white.withAlpha (alphaByte (68.0 * f)));
            g.drawRoundedRectangle (tag, 5.0f * s, 0.7f);

            g.setFont (nameFont);
            g.setColour (juce::Colours::white.withAlpha (alphaByte (255.0 * f)));
            g.drawText (group.name, juce::Rectangle<float> (x + 7.0f * s, y, wName, H).toNearestInt(),
                        juce::Justification::centredLeft, true);
            g.setFont (smallFont);
            g.setColour (offsetColour.withAlpha (static_cast<juce::uint8> (std::min (255, juce::roundToInt (accent.getAlpha() * f)))));
            // The 2 px of extra width leave room for rounding the rectangle to whole pixels, as
            // drawText shortens text that does not fit with an ellipsis.
            g.drawText (group.offset, juce::Rectangle<float> (x + 7.0f * s + wName, y, static_cast<float> (static_cast<int> (wOff) + 2), H).toNearestInt(),
                        juce::Justification::centredLeft, true);
            if (hasDetail)
            {
                g.setColour (juce::Colours::white.withAlpha (alphaByte (115.0 * f)));
                g.drawText (group.detail,
                            juce::Rectangle<float> (x + 7.0f * s + wName + wOff + wGap, y, static_cast<float> (static_cast<int> (wDet) + 2), H).toNearestInt(),
                            juce::Justification::centredLeft, true);
            }
        }
    }
}

} // namespace tq
