// Floating pitch labels of struck notes (placement and drawing) and the pitches sounding now.

#include "pianoroll/paint/notes/RollStrikeLabels.h"

#include "app/Theme.h"
#include "app/UiStyle.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/core/RollNaming.h"
#include "tuning/Tuning.h"

#include <algorithm>
#include <cmath>

namespace tq
{

// The rise is a cubic ease-out over 220 ms plus a steady drift of 9 pixels a second, both scaled
// by s. At 110 ms and s = 1 the ease gives (1 - 0.125) * 22 = 19.25 and the drift 0.99, so the
// label stands 20.24 pixels up.
NoteStrikeLabelMotion noteStrikeLabelMotion (double ageMs, double fadeMs, float s)
{
    const double age = std::max (0.0, ageMs);
    const double c = std::pow (1.0 - juce::jlimit (0.0, 1.0, age / 220.0), 3.0);
    double rise = (1.0 - c) * 22.0 * s + age / 1000.0 * 9.0 * s;
    double opacity = 1.0;
    if (fadeMs >= 0.0)
    {
        // Opacity falls slowly at first and reaches 0 at 550 ms: halfway, at 275 ms, it is still
        // 0.75. The clamp keeps it from going negative later, while the extra rise goes on with
        // the unclamped time.
        const double e = juce::jlimit (0.0, 1.0, fadeMs / 550.0);
        opacity = 1.0 - e * e;
        rise += fadeMs / 1000.0 * 22.0 * s;
    }
    return { static_cast<float> (rise), static_cast<float> (opacity) };
}

int noteStrikeLabelNote (double pitch)
{
    if (! std::isfinite (pitch))
        return 0;
    // The inner clamp comes before the cast because converting a double outside int's range is
    // undefined. Halves round away from zero, so 60.5 becomes note 61.
    return juce::jlimit (0, 127, static_cast<int> (std::round (juce::jlimit (-1.0e6, 1.0e6, pitch))));
}

juce::String noteStrikeCentText (double pitch)
{
    if (! std::isfinite (pitch))
        return {};
    // Cents count from the clamped note, so 59.8 gives -20 from note 60, while 130.25 gives +325
    // from note 127. A deviation that rounds to 0, such as 60.004, yields no text.
    const int cents = static_cast<int> (std::round ((pitch - noteStrikeLabelNote (pitch)) * 100.0));
    if (cents == 0 || std::abs (cents) > 100000)
        return {};
    return (cents > 0 ? "+" : "") + juce::String (cents) + centSign();
}

NoteStrikeLabelPlacement PianoRollEditor::noteStrikeLabelBounds (const NoteStrikeLabel& label, double now) const
{
    const float s = uiScale();
    // A fadeStart of 0 is passed on as -1, the motion's sign for not fading. A fade that has begun
    // is held at 0 or more, so a start slightly ahead of now cannot be mistaken for that sign.
    const auto motion = noteStrikeLabelMotion (now - label.born, label.fadeStart > 0.0 ? std::max (0.0, now - label.fadeStart) : -1.0, s);
    const float x = beatToX (label.start) + 2.0f * s;
    // The row comes from the rounded note, so cents do not shift the label. Before any rise, the
    // bottom of the 15-unit box sits 3 units above the y of that note.
    const float y = noteNumberToY (noteStrikeLabelNote (label.pitch)) - 3.0f * s - motion.rise - 15.0f * s;
    return { { x, y, 64.0f * s, 15.0f * s }, motion.opacity };
}

void PianoRollEditor::drawNoteStrikes (juce::Graphics& g)
{
    if (noteStrikeLabels.empty() || getWidth() <= 0 || getHeight() <= 0)
        return;

    const auto content = getRollContentArea();
    juce::Graphics::ScopedSaveState saved (g);
    // The clip starts at the content's top edge and runs to the component's bottom, so labels
    // rising from high notes are cut off there. The saved state restores the old clip on return.
    g.reduceClipRegion (juce::Rectangle<float> (content.getX(), content.getY(), content.getWidth(),
                                                getHeightF() - content.getY()).getSmallestIntegerContainer());
    const float s = uiScale();
    const auto nameFont = makeJuraSemiBoldFont (12.0f);
    const auto centFont = makeJuraMediumFont (8.5f);
    const auto accent = getTheme().getAccentColour();
    const auto& key = syncScaleSnapToProcessor();
    // Read once, so all labels in this frame are placed for the same moment.
    const double now = clock->highResolutionMs();

    for (const auto& label : noteStrikeLabels)
    {
        const auto placed = noteStrikeLabelBounds (label, now);
        const auto r = placed.bounds;
        const float o = placed.opacity;
        // Faded labels can still be in the list and are passed over here. The left margin of 80
        // pixels lets a label whose start has scrolled out keep showing the part that reaches into
        // view.
        if (o <= 0.0f || r.getX() < content.getX() - 80.0f || r.getX() > content.getRight() + 40.0f)
            continue;

        const auto name = noteNameInKey (key, noteStrikeLabelNote (label.pitch), 0);
        // The measured width replaces the fixed 64 units of the placed box, so long names are not
        // cut and the cents can follow directly after the name.
        const float nameWidth = nameFont.getStringWidthFloat (name) + 2.0f;
        g.setFont (nameFont);
        // The dark copy goes first, one pixel right and down, so the accent text lands on top of
        // it. Both scale with the label's opacity and fade together.
        g.setColour (juce::Colours::black.withAlpha (0.6f * o));
        g.drawText (name, r.withWidth (nameWidth).translated (1.0f, 1.0f), juce::Justification::centredLeft, false);
        g.setColour (accent.withAlpha (o));
        g.drawText (name, r.withWidth (nameWidth), juce::Justification::centredLeft, false);

        if (const auto cents = noteStrikeCentText (label.pitch); cents.isNotEmpty())
        {
            const juce::Rectangle<float> box (r.getX() + nameWidth + 2.0f * s, r.getY() + s, 34.0f * s, r.getHeight());
            g.setFont (centFont);
            g.setColour (juce::Colours::black.withAlpha (0.6f * o));
            g.drawText (cents, box.translated (1.0f, 1.0f), juce::Justification::centredLeft, false);
            g.setColour (accent.withAlpha (0.85f * o));
            g.drawText (cents, box, juce::Justification::centredLeft, false);
        }
    }
}

// Gathers from three sources: notes under the playhead while playing, live input channels, and,
// only when stopped with neither found, the selected or focused notes. The result is in ascending
// pitch.
std::vector<SoundingPitch> PianoRollEditor::collectSoundingPitches() const
{
    // The eight lowest, in the order they were found among equal pitches: each one goes after
    // the pitches it does not undercut, and what passes eight falls off.
    constexpr size_t kKept = 8;
    std::vector<SoundingPitch> out;
    // An insertion briefly makes nine entries before the last is dropped, so the extra place
    // avoids a reallocation.
    out.reserve (kKept + 1);
    const auto keep = [&out] (const SoundingPitch& s)
    {
        const auto at = std::upper_bound (out.begin(), out.end(), s.pitch,
                                          [] (double p, const SoundingPitch& o) { return p < o.pitch; });
        // Position 8 means the list is full and nothing in it is higher than s, so a newcomer
        // equal to the highest kept pitch is dropped as well.
        if (static_cast<size_t> (at - out.begin()) >= kKept)
            return;
        out.insert (at, s);
        if (out.size() > kKept)
            out.pop_back();
    };
    const bool isPlayingNow = playing.load();
    const double playhead = getPlayheadBeat();
    // The span is half-open: at beat 4.0 a note ending there no longer counts, while one starting
    // there does.
    if (isPlayingNow)
        for (const auto& n : noteCache)
            if (! n.ghosted && n.start <= playhead && playhead < n.start + n.len)
                keep ({ n.getExactPitch() + n.getPitchOffsetAtTime (playhead), n.id, 0, playhead, false });

    if (processor != nullptr && liveInputChannelMask && liveInputChannelPitch)
    {
        const auto mask = liveInputChannelMask();
        for (int ch = 0; ch < 16; ++ch)
            if ((mask & (1u << ch)) != 0)
                keep ({ static_cast<double> (liveInputChannelPitch (ch)), -1, 0, playhead, false });
    }

    // A silent moment during playback returns an empty list and does not fall back to the
    // selection.
    if (out.empty() && ! isPlayingNow)
    {
        const auto addNote = [&keep] (const NoteData& n)
        {
            double value = 0.0;
            // Guards the division by the length below; a note this short reports its exact pitch
            // without a curve value.
            if (n.len >= 0.0001)
            {
                // With a curve origin of 0 or more, the phase is how far the note's start lies
                // past it: origin 1, start 2 and length 4 read the curve at 0.25. A negative
                // origin reads it at 0.
                const double f = n.curveOrigin >= 0.0 ? juce::jlimit (0.0, 1.0, (n.start - n.curveOrigin) / n.len) : 0.0;
                value = n.getPitchOffsetAtPhase (f);
            }
            // The beat stored for these entries is the note's end, unlike the playhead beat stored
            // for sounding ones.
            keep ({ n.getExactPitch() + value, n.id, 0, n.getEnd(), true });
        };
        for (const auto& n : noteCache)
            if (selectedNoteIds.empty() ? n.id == focusedNoteId : selectedNoteIds.count (n.id) != 0)
                addNote (n);
    }
    return out;
}

} // namespace tq
