// The keyboard column: key bodies, scale tint, marks of sounding and held keys, labels (with
// the tuning's interval names in tuning-label mode) and custom row colour dots.

#include "pianoroll/chrome/RollKeysColumn.h"

#include "app/AppSettings.h"
#include "app/Theme.h"
#include "app/UiStyle.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "ui/RollColours.h"
#include "processor/core/TonquillAudioProcessor.h"
#include "tuning/NoteCoverage.h"
#include "tuning/Retuning.h"

#include <algorithm>
#include <cmath>

namespace tq
{

// Paints the piano keys at the left of the roll and works out the label on each row. drawPianoKeys
// first collects sets of marked keys from the editor, the shared input and the processor's
// atomics, then paints the visible rows in layers: body, scale tint, marks, label, colour dot. In
// tuning-label mode the root from getTuningLabelRoot is found once per paint. It then feeds both
// the label text, through getPianoKeyLabel, and the amber root mark. The free functions keep no
// state, so their results depend on their arguments alone.
std::optional<double> triggerVoiceLocalBeat (double playhead, double start, double offset, double length, double loopBack)
{
    // Written as a negated comparison so that a NaN distance also gives no beat. Example for the
    // whole function: length 4, loopBack 1 and d = 5.5 give span 3, fmod (1.5, 3) = 1.5, and so
    // offset + 2.5.
    const double d = playhead - start;
    if (! (d >= 0.0))
        return std::nullopt;
    if (! (length > 0.0))
        return offset + d;
    if (d < length)
        return offset + d;
    double span = length - loopBack;
    if (span <= 0.0)
    {
        span = length;
        loopBack = 0.0;
    }
    return offset + loopBack + std::fmod (d - length, span);
}

// A degree outside 0 to numIntervals - 1 gives an empty string, which getPianoKeyLabel takes as
// "show the row name alone".
juce::String tuningDegreeIntervalName (const Tuning& tuning, int k)
{
    const int m = tuning.numIntervals;
    if (tuning.centOffsets.empty() || m <= 0 || k < 0 || k >= m)
        return {};
    if (tuning.degreeNames.size() == m)
        return tuning.degreeNames[k];
    // An offset is the deviation in cents from k steps of 100, so degree 4 with offset -14 is
    // looked up at 386 cents. Degrees past the end of the offsets fall back to equal steps of the
    // octave: degree 11 of 19 is about 694.7 cents.
    if (k < static_cast<int> (tuning.centOffsets.size()))
        return nearestJustIntervalName (k * 100.0 + tuning.centOffsets[static_cast<size_t> (k)]);
    return nearestJustIntervalName (k * 1200.0 / m);
}

juce::String shortenTuningKeyLabel (const juce::String& label)
{
    // The two spaces are the separator getPianoKeyLabel puts in, so both must change together. A
    // label without them has no interval and comes back unchanged.
    const int split = label.indexOf ("  ");
    if (split < 0)
        return label;
    auto name = label.substring (0, split);
    // The minus sign is stripped along with the digits so that negative octaves go too: "C#-1"
    // becomes "C#".
    while (name.isNotEmpty() && (juce::CharacterFunctions::isDigit (name.getLastCharacter()) || name.getLastCharacter() == '-'))
        name = name.dropLastCharacters (1);
    return name + " " + label.substring (split + 2);
}

namespace
{
bool isBlackKey (int note)
{
    // The second modulo keeps negative notes in range, since % keeps the sign in C++: -1 gives -1,
    // then 11.
    const int m = ((note % 12) + 12) % 12;
    return m == 1 || m == 3 || m == 6 || m == 8 || m == 10;
}

juce::uint8 alphaByte (float fraction)
{
    // The byte type matters to the callers: juce::Colour::withAlpha reads a uint8 as 0 to 255 but
    // a float as 0 to 1. For example 0.35 gives 89.
    return static_cast<juce::uint8> (juce::roundToInt (juce::jlimit (0.0f, 1.0f, fraction) * 255.0f));
}
} // namespace

NoteList notesCovering (const NoteCache& notes, double beat, int includedId, bool atEnd)
{
    NoteList covering;
    for (const auto& n : notes)
        if (coverage::covers (n, beat, includedId, atEnd))
            covering.push_back (n);
    return covering;
}

bool PianoRollEditor::isTuningLabelMode() const
{
    // The test for a positive numIntervals also protects getPianoKeyLabel, which divides by it
    // once this returns true.
    return tuneSnapOn && tuning.loaded && tuningView.valid && tuningView.tuning.numIntervals > 0;
}

// Tries its sources in a fixed order: the scale root when that is the chosen source, then the
// focused or first selected note, then the notes at the playhead or paste position, and last the
// scale root again.
int PianoRollEditor::getTuningLabelRoot() const
{
    const int scaleKey = ((scaleRoot % 12) + 12) % 12;
    if (tuneRootSrc == 1 && scaleRoot >= 0)
        return scaleKey;

    const double shift = tuningView.tuning.referenceOffsetSemitones (tuneSnapHz);
    int anchorId = focusedNoteId;
    if (anchorId < 0 && ! selectedNoteIds.empty())
        anchorId = *selectedNoteIds.begin();
    // An anchor id that is not in the cache matches nothing, and the search goes on to the
    // playhead. An anchor that sounds alone at its start is its own root; with other notes there,
    // findNoteAtBeat decides.
    for (const auto& n : noteCache)
        if (n.id == anchorId)
        {
            const auto covering = notesCovering (noteCache, n.start, n.id, false);
            if (! anotherNoteSoundsAt (covering, n.start, n))
                return ((n.nn % 12) + 12) % 12;
            return findNoteAtBeat (covering, n.start, n.id, shift, false);
        }

    const double playPosition = getPlayheadBeat();
    // The playhead counts only while playing and at a beat of 0 or later; otherwise the paste
    // position on the ruler stands in.
    const double beat = playing.load() && playPosition >= 0.0 ? playPosition : ruler.pastePosition;
    const auto covering = notesCovering (noteCache, beat, -1, false);
    if (! covering.empty())
        return findNoteAtBeat (covering, beat, -1, shift, false);
    return scaleKey;
}

juce::String PianoRollEditor::getPianoKeyLabel (int note, int r)
{
    const auto name = getPitchRowLabel (note);
    if (! isTuningLabelMode())
        return name;
    const auto& t = tuningView.tuning;
    // The degree is counted upward from root r and wrapped, so notes below the root work too: with
    // 12 intervals, note 0 and r = 4 give -4, then 8. The root of -1 passed outside tuning mode
    // never gets this far.
    const auto interval = tuningDegreeIntervalName (t, ((note - r) % t.numIntervals + t.numIntervals) % t.numIntervals);
    return interval.isEmpty() ? name : name + "  " + interval;
}

void PianoRollEditor::drawPianoKeys (juce::Graphics& g)
{
    // Besides empty sizes this rejects a zero, negative, NaN or infinite row height. The clip test
    // is one pixel wider than the keys because the separator line is drawn at x = keyboardWidth.
    const float rowH = getRowHeight();
    if (getWidth() <= 0 || getHeight() <= 0 || keyboardWidth <= 0 || ! (rowH > 0.0f) || ! std::isfinite (rowH)
        || ! g.clipRegionIntersects ({ 0, headerHeight, keyboardWidth + 1, getHeight() - headerHeight }))
        return;

    const auto& theme = getTheme();
    const auto& settings = AppSettings::getInstance();
    const bool realistic = settings.realisticPianoKeys;
    const float s = uiScale();
    const float h = static_cast<float> (getHeight());
    const float hh = static_cast<float> (headerHeight);
    const float kw = static_cast<float> (keyboardWidth);
    const float blackLength = kw * 0.74f;
    const auto accent = theme.getAccentColour();
    const auto background = theme.getBackgroundColour();
    const bool tuningLabels = isTuningLabelMode();
    const int root = tuningLabels ? getTuningLabelRoot() : -1;
    const int firstRow = std::max (0, static_cast<int> (scrollRows));
    // With zoomY 4 and scrollRows 30.5 the last row is 62 + 1 = 63; the extra row covers one that
    // is partly visible at the bottom.
    const int lastRow = std::min (static_cast<int> (128.0f / zoomY + scrollRows) + 1, getTotalRows() - 1);

    // The marks, one set of keys each, in drawing order.
    struct Mark
    {
        std::bitset<128> keys;
        juce::uint8 fill, strip;
        juce::Colour colour;
    };
    // Index order is paint order, so a later mark lies over an earlier one on the same key. Index
    // 5 is treated specially in the row loop and must stay the tuning root.
    std::array<Mark, 6> marks {};
    const auto setKey = [] (std::bitset<128>& keys, int n)
    {
        if (n >= 0 && n < 128)
            keys.set (static_cast<size_t> (n));
    };
    marks[0] = { canvas.keyboardMidiActive ? keysInput.computerKeyboardHeld : std::bitset<128> {}, alphaByte (0.45f),
                 alphaByte (0.7f), accent };
    // setKey drops numbers outside 0 to 127, so the "none" value of -1 needs no check here.
    setKey (marks[0].keys, keysInput.mousePressedKey);
    setKey (marks[0].keys, keysInput.previewNote);
    if (auditionGhost.has_value())
        setKey (marks[0].keys, auditionPitch);

    marks[1] = { {}, alphaByte (0.35f), alphaByte (0.6f), accent };
    if (playing.load())
    {
        const double playhead = getPlayheadBeat();
        std::vector<double> beats;
        if (processor != nullptr && processor->triggerActive.load())
        {
            // Each active voice adds its own beat, so several places in the pattern can light keys
            // at once. With triggers active but no voice sounding, the list stays empty and no key
            // is marked.
            for (const auto& voice : processor->publishedTriggerSlots)
                if (voice.active.load())
                    if (const auto local = triggerVoiceLocalBeat (playhead, voice.startBeat.load(), voice.patternOffset.load(),
                                                                  voice.loopLength.load(), voice.loopBackOffset.load()))
                        beats.push_back (*local);
        }
        else
        {
            beats.push_back (playhead);
        }
        for (const auto& n : noteCache)
            if (! n.ghosted)
                for (const double b : beats)
                    if (n.start <= b && b < n.start + n.len)
                        setKey (marks[1].keys, n.nn);
    }

    marks[2] = { {}, alphaByte (0.35f), alphaByte (0.6f), accent };
    for (const int n : keysInput.scrubAuditionNotes)
        setKey (marks[2].keys, n);

    marks[3] = { {}, 102, 166, accent };
    // The chord being built takes precedence; auditioned notes show only while that list is empty.
    for (const int n : keysInput.chordBuildNotes.empty() ? keysInput.chordAuditionNotes : keysInput.chordBuildNotes)
        setKey (marks[3].keys, n);

    marks[4] = { {}, alphaByte (0.5f), alphaByte (0.8f), accent };
    if (processor != nullptr)
        for (size_t word = 0; word < 2; ++word)
        {
            // Each word holds 64 keys, so key 60 is bit 60 of word 0 and key 64 is bit 0 of word
            // 1.
            const auto bits = processor->block.heldNoteMask[word].load();
            for (size_t bit = 0; bit < 64; ++bit)
                if ((bits >> bit) & 1u)
                    marks[4].keys.set (word * 64 + bit);
        }

    // Its key set stays empty on purpose, because the root is matched by pitch class in every
    // octave rather than by note number.
    marks[5] = { {}, 76, 166, juce::Colour (0xfffbbf24u) };

    const bool lightSkin = perceivedBrightness (getThemeLiftedBackground (theme)) > 0.5f;
    for (int row = firstRow; row <= lastRow; ++row)
    {
        const int n = rowToPitch (row);
        const float y = noteNumberToY (n);
        if (y + rowH < hh || y > h)
            continue;
        const int m = ((n % 12) + 12) % 12;
        const bool black = isBlackKey (n);
        // Both edges are floored, so neighbouring rows meet without a gap: y = 100.4 and a height
        // of 12.3 fill 100 to 112, and the next row starts at 112. Rows under the header are cut
        // at its lower edge.
        const float top = std::floor (std::max (y, hh));
        const float t = std::max (1.0f, std::floor (std::max (hh, y + rowH)) - top);
        const float markTop = std::max (y, hh);

        // Key body.
        juce::Colour rowColour;
        if (realistic)
        {
            g.setColour (juce::Colour (0xffedf0f4u));
            g.fillRect (0.0f, top, kw, t);
            if (black)
            {
                g.setColour (juce::Colour (0xff1b2027u));
                g.fillRect (0.0f, top, std::floor (blackLength), t);
                g.setColour (juce::Colour (0x33000000u));
                g.fillRect (std::floor (blackLength) - 1.0f, top, 1.0f, t);
            }
            if (rowH >= 4.0f)
            {
                const float b = top + t - 1.0f;
                g.setColour (juce::Colour (0x2e000000u));
                if (black)
                {
                    g.fillRect (0.0f, b, blackLength, 1.0f);
                    // Beside a black key the white part is split halfway down the row, so the two
                    // white neighbours seem to meet there.
                    g.fillRect (blackLength, top + t / 2.0f, kw - blackLength, 1.0f);
                }
                else
                {
                    g.fillRect (0.0f, b, isBlackKey (rowToPitch (row + 1)) ? blackLength : kw, 1.0f);
                }
            }
            // The row > 0 test comes first so that no pitch is asked for above the top row.
            const bool blackAbove = black || (row > 0 && isBlackKey (rowToPitch (row - 1)));
            g.setColour (juce::Colour (black ? 0x12ffffffu : 0x26ffffffu));
            g.fillRect (0.0f, markTop + 1.0f, blackAbove ? blackLength : kw, 1.0f);
        }
        else
        {
            rowColour = black ? darkenBy (background, 0.7407407f) : lightenBy (background, 0.89285713f);
            g.setColour (rowColour);
            g.fillRect (0.0f, top, kw, t);
        }

        // Scale tint.
        const bool inScale = isPitchClassInScale (n);
        if (scaleHighlight && inScale)
        {
            const bool isRoot = m == ((scaleRoot % 12) + 12) % 12;
            g.setColour (isRoot ? lightenBy (accent, 1.0f / 1.35f).withAlpha (0.16f) : accent.withAlpha (0.06f));
            g.fillRect (0.0f, markTop, kw, rowH);
        }

        // Sounding and held keys.
        for (size_t i = 0; i < marks.size(); ++i)
        {
            // The range check must precede test(), which throws for a position outside the bitset.
            const bool on = i == 5 ? (tuningLabels && m == root) : (n >= 0 && n < 128 && marks[i].keys.test (static_cast<size_t> (n)));
            if (! on)
                continue;
            g.setColour (marks[i].colour.withAlpha (marks[i].fill));
            g.fillRect (0.0f, markTop, kw, rowH);
            g.setColour (marks[i].colour.withAlpha (marks[i].strip));
            g.fillRect (kw - 3.0f, markTop, 3.0f, rowH);
        }

        // Label.
        const auto custom = customNoteSettings.find (n);
        const bool hasCustomName = custom != customNoteSettings.end() && custom->second.name.isNotEmpty();
        const bool showLabel = m == 0 || rowH >= 14.0f || hasCustomName
                               || (rowsFolded && (m == ((scaleRoot % 12) + 12) % 12 || rowH >= 10.0f));
        if (showLabel)
        {
            // rowColour is set only for the flat style, so realistic keys judge contrast by key
            // colour instead.
            const bool light = realistic ? ! black : perceivedBrightness (rowColour) > 0.45f;
            juce::Colour colour;
            float limit = 13.0f;
            if (tuningLabels)
            {
                limit = 12.0f;
                if (m == root)
                    colour = light ? juce::Colour (180, 83, 9) : juce::Colour (0xfffbbf24u);
                else
                    colour = light ? juce::Colour (30, 41, 59).withAlpha (static_cast<juce::uint8> (217))
                                   : juce::Colours::white.withAlpha (0.9f);
            }
            else if (! scaleHighlight)
                colour = juce::Colour (light ? 0xff555555u : 0xffb0bec5u);
            else if (inScale)
                colour = light ? darkenBy (accent, 0.7692308f) : accent;
            else
                colour = (lightSkin ? juce::Colour (42, 42, 42) : juce::Colour (176, 190, 197)).withAlpha (0.32f);

            auto text = getPianoKeyLabel (n, root);
            const auto font = makeSairaSemiBoldFont (std::min ((rowH - 1.0f) / s, limit));
            const float boxWidth = std::max (12.0f, (realistic && black) ? std::floor (blackLength) - 4.0f : kw - 4.0f);
            // An overflow of up to 10 percent is left to drawFittedText, which may squeeze the
            // text to 0.55 of its width. With a box of 46 the interval label is shortened above
            // 50.6.
            if (tuningLabels && font.getStringWidthFloat (text) > 1.1f * boxWidth)
                text = shortenTuningKeyLabel (text);
            g.setFont (font);
            g.setColour (colour);
            g.drawFittedText (text, juce::Rectangle<int> (2, static_cast<int> (markTop), static_cast<int> (boxWidth),
                                                          static_cast<int> (rowH)),
                              juce::Justification::centred, 1, 0.55f);
        }

        if (custom != customNoteSettings.end() && custom->second.hasColour)
        {
            g.setColour (juce::Colour (custom->second.colour));
            g.fillEllipse (kw - 8.0f, markTop + 2.0f, 5.0f, 5.0f);
        }
    }

    if (h > hh)
    {
        g.setColour (getThemeGridTextColour (theme));
        g.fillRect (kw, hh, 1.0f, h - hh);
    }
}

} // namespace tq
