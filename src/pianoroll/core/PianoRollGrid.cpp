// Grid divisions, time and pitch snapping, scale snapping and the key record.

#include "pianoroll/core/PianoRollEditor.h"

#include "app/AppSettings.h"
#include "app/Theme.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <cmath>

namespace tq
{

// Turns the grid setting into divisions per beat, snaps times and pitches, draws grid lines and
// the start marker, and hands the scale record to the processor. A time passes from
// snapBeatNonNegative through snapBeat, which takes out any active groove, to snapBeatToGrid and
// back out. Zero divisions per beat means that lines fall on bars. Pitches snap either to the
// equal-division grid around note 60 or to the nearest note of the scale.
int PianoRollEditor::gridDivisionsPerBeat() const
{
    const int i = uiGridFixed;
    // snapBeatToGrid handles the dotted grid with its own step before it would ask for this count.
    if (uiGridDotted && i >= 1)
        return 2 << (i - 1);
    // A fixed setting of 0 means bars, 1 means beats, and from 2 up each step doubles: 3 gives 4
    // divisions, or 6 with triplets. A negative setting falls through to the automatic grid.
    if (i >= 0)
    {
        if (i == 0)
            return 0;
        if (i == 1)
            return 1;
        return uiTriplet ? (3 << (i - 2)) : (2 << (i - 2));
    }

    static constexpr float densities[] = { 0.75f, 1.0f, 1.6f };
    const int densityIndex = juce::jlimit (0, 2, AppSettings::getInstance().autoGridDensity);
    // The density scales the beat width before the thresholds. A beat of 150 pixels becomes 112.5,
    // 150 or 240 and so yields 2, 4 or 8 divisions.
    const float d = getPixelsPerBeat() * densities[densityIndex];
    if (uiTriplet)
    {
        if (d > 720.0f) return 24;
        if (d > 320.0f) return 12;
        if (d > 180.0f) return 6;
        if (d > 80.0f) return 3;
        return d >= 14.0f ? 1 : 0;
    }
    if (d > 1100.0f) return 32;
    if (d > 500.0f) return 16;
    if (d > 220.0f) return 8;
    if (d > 130.0f) return 4;
    if (d > 56.0f) return 2;
    return d >= 14.0f ? 1 : 0;
}

double PianoRollEditor::snapBeatToGrid (double b) const
{
    const double bar = getBeatsPerBar();
    if (uiGridDotted && uiGridFixed >= 1)
    {
        // Dotted steps do not fill a bar evenly, so they restart at each bar line and the next bar
        // is a target too. With setting 1 and a four-beat bar the targets are 0, 1.5, 3 and 4;
        // beat 3.6 rounds to 3 first, but 4 is nearer and wins.
        const double step = 1.5 / std::pow (2.0, uiGridFixed - 1);
        const double barStart = std::floor (b / bar) * bar;
        const double nextBar = barStart + bar;
        const double s = std::min (std::round ((b - barStart) / step) * step + barStart, nextBar);
        return std::abs (s - b) > std::abs (nextBar - b) ? nextBar : s;
    }
    const int n = gridDivisionsPerBeat();
    if (n > 0)
        return std::round (n * b) / n;
    return std::round (b / bar) * bar;
}

double PianoRollEditor::snapBeat (double beat, bool bypass) const
{
    if (bypass || ! timeSnapping)
        return beat;
    // The grid is even only in straight time, so the beat is straightened, snapped and then
    // grooved again.
    if (grooveSettings.isActive())
        return GrooveSettings::toGrooved (snapBeatToGrid (GrooveSettings::toStraight (beat, grooveSettings)), grooveSettings);
    return snapBeatToGrid (beat);
}

double PianoRollEditor::snapBeatNonNegative (double beat, bool bypass) const
{
    // The clamp follows the snap, because a slightly negative beat can round to a line before
    // zero.
    return std::max (0.0, snapBeat (beat, bypass));
}

void PianoRollEditor::drawGroovedGridLine (juce::Graphics& g, double beat, juce::Colour colour, juce::Rectangle<float> area)
{
    const float x = groovedBeatToX (beat);
    if (x < static_cast<float> (keyboardWidth) || x > static_cast<float> (getWidth()))
        return;

    if (grooveSettings.isActive())
    {
        // Lines between groove steps are faded to 45 percent. With a division of 2, beat 1.25
        // gives 2.5 and is off step, while beat 1.5 gives 3, an odd step that may take the accent
        // colour while the dialog is open.
        const int steps = std::max (1, grooveSettings.division);
        const double f = beat * steps;
        const double nearest = std::round (f);
        const bool offStep = std::abs (f - nearest) >= 1.0e-6;
        const bool odd = std::fmod (std::abs (nearest), 2.0) == 1.0;
        const bool shifted = grooveDialogOpen && ! offStep && odd
                             && std::abs (GrooveSettings::toGrooved (beat, grooveSettings) - beat) > 1.0e-9;
        if (offStep)
            colour = colour.withAlpha (static_cast<juce::uint8> (std::min (255.0, std::round (colour.getAlpha() * 0.45))));
        if (shifted)
        {
            const float a = juce::jlimit (0.35f, 0.9f, colour.getAlpha() / 255.0f * 3.0f + 0.25f);
            colour = getTheme().getAccentColour().withAlpha (a);
        }
    }

    const float scale = std::max (1.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    // Aligns the line to a physical pixel, one such pixel wide, so it stays sharp at any scale. At
    // scale 1.5 an x of 10.3 becomes 15.25, rounds to 15 and lands at 10.
    const float left = std::round ((std::floor (x) + 0.5f) * scale - 0.5f) / scale;
    g.setColour (colour);
    g.fillRect (juce::Rectangle<float> (left, area.getY(), 1.0f / scale, getHeightF() - area.getY()));
}

void PianoRollEditor::drawStartLine (juce::Graphics& g, juce::Rectangle<float> area, double skipBeat, float thickness)
{
    if (processor == nullptr || ! AppSettings::getInstance().showStartLine)
        return;
    const double start = processor->getPlayStartBeat();
    if (start < 0.0 || start > getTimelineLengthBeats())
        return;
    // A negative skipBeat turns this test off.
    if (skipBeat >= 0.0 && std::abs (start - skipBeat) < 1.0e-6)
        return;  // another marker is drawn there
    const float x = beatToX (start);
    if (x < area.getX() || x > area.getRight())
        return;

    const float dashes[] = { 3.0f, 5.0f };
    g.setColour (getTheme().getAccentColour().withAlpha (static_cast<juce::uint8> (115)));
    g.drawDashedLine (juce::Line<float> (x, area.getY(), x, getHeightF()), dashes, 2, std::max (1.0f, thickness * 0.75f));
}

// ---- pitch grid -----------------------------------------------------------------------------

double PianoRollEditor::getEdoStepSemitones() const
{
    return isEdoGridActive() ? 12.0 / edoDivisions : 1.0;
}

double PianoRollEditor::snapPitchToEdoGrid (double pitch) const
{
    if (! isEdoGridActive())
        return std::round (pitch);
    const double step = 12.0 / edoDivisions;
    // Steps count from note 60, which is therefore on the grid for every division count. With 24
    // divisions 61.3 becomes 61.5. The limit may return an end value that is no grid step.
    return juce::jlimit (0.0, 127.0, std::round ((pitch - 60.0) / step) * step + 60.0);
}

double PianoRollEditor::snapPitchDeltaToEdo (double pitch, double delta) const
{
    // Returns the adjusted delta, not the pitch, so a note that starts off the grid lands on it.
    return snapPitchToEdoGrid (pitch + delta) - pitch;
}

bool PianoRollEditor::rowsFollowTuning() const
{
    if (! tuning.enabled)
        return false;
    const bool twelveTone = edoDivisions < 2 || edoDivisions == 12;
    return twelveTone || (tuning.loaded && tuning.divisions == edoDivisions);
}

// ---- scale ----------------------------------------------------------------------------------

namespace
{
int relativePitchClass (int note, int root)
{
    // The added 12 keeps the result in 0 to 11 when the root lies above the note's class: note 60
    // with root 9 gives 3.
    return ((note % 12) - root + 12) % 12;
}

int tieWeight (int pc)
{
    if (pc == 0) return 7;
    if (pc == 7) return 6;
    if (pc == 3 || pc == 4) return 5;
    return 3;
}
} // namespace

bool PianoRollEditor::isPitchClassInScale (int note) const
{
    const int pc = relativePitchClass (note, scaleRoot);
    const int row = juce::jlimit (0, kNumScaleTypes - 1, scaleMode);
    return ScaleTable[static_cast<size_t> (row)].flags[static_cast<size_t> ((pc + 12) % 12)] != 0;
}

int PianoRollEditor::snapNoteToScale (int n) const
{
    if (! scaleHighlight || ! scaleLock || isPitchClassInScale (n))
        return n;
    int lo = -1;
    for (int k = n - 1; k >= 0; --k)
        if (isPitchClassInScale (k)) { lo = k; break; }
    int hi = 128;
    for (int k = n + 1; k <= 127; ++k)
        if (isPitchClassInScale (k)) { hi = k; break; }

    // The sentinels -1 and 128 mark a side without a scale note; if both sides lack one, the note
    // stays.
    if (lo < 0)
        return hi <= 127 ? hi : n;
    if (hi > 127)
        return lo;
    if (n - lo < hi - n)
        return lo;
    if (n - lo > hi - n)
        return hi;
    // At equal distance the heavier class wins, with the root first, and equal weights go to the
    // lower note.
    const int wLo = tieWeight ((relativePitchClass (lo, scaleRoot) + 12) % 12);
    const int wHi = tieWeight ((relativePitchClass (hi, scaleRoot) + 12) % 12);
    return wHi > wLo ? hi : lo;
}

const ScaleInfo& PianoRollEditor::syncScaleSnapToProcessor()
{
    // Packs every input of the record into one number, so an unchanged scale skips the rebuild.
    // Highlight on, flats off, mode 2 and root 5 give 549.
    const int signature = ((scaleHighlight ? 32 : 0) | (scaleFlats ? 16 : 0) | (scaleMode & 15)) << 4 | (scaleRoot & 15);
    if (signature != keyInfoSignature)
    {
        keyInfoSignature = signature;
        ScaleSettings settings;
        settings.root = scaleRoot;
        settings.rootFlat = scaleFlats;
        settings.mask = getScalePitchClassMask();
        settings.enabled = scaleHighlight;
        keyInfo = analyseScale (settings);
        // Forgetting the processor makes the block below hand the rebuilt record to the same one
        // again.
        keyInfoProcessor = nullptr;
    }
    // A processor bound after the last rebuild gets the record too.
    if (processor != nullptr && processor != keyInfoProcessor)
    {
        processor->keyInfo = keyInfo;
        keyInfoProcessor = processor;
    }
    return keyInfo;
}

double PianoRollEditor::getPitchBendUnitsPerSemitone() const
{
    // Without a processor the range is 48 semitones.
    int range = processor != nullptr ? processor->mpePitchBendRange.load() : 48;
    // A range of 48 gives about 170.7 units per semitone. Ranges above 96 count as 96 and those
    // below 1 as 1, which also avoids a division by zero.
    range = std::min (range, 96);
    if (range < 1)
        return 8192.0;
    return 8192.0 / range;
}

} // namespace tq
