// The grid layers beside the row bands and the bar and beat lines.

#include "pianoroll/paint/RollGridLayers.h"

#include "app/AppSettings.h"
#include "app/GrooveSettings.h"
#include "app/Theme.h"
#include "app/UiStyle.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "ui/RollColours.h"
#include "pianoroll/paint/RollGridDraw.h"

#include <algorithm>
#include <cmath>

namespace tq
{

namespace
{
// Draws the grid layers that renderGrid calls between and after its own bands and lines, and
// builds the names of grid divisions. Each layer function first checks its own options and returns
// if it has nothing to draw, then works from the shared RollGridFrame, so all of them agree on the
// visible range. Bands and tints have to be painted before the line layers, or they would cover
// them. Subdivision strengths are worked out separately from the drawing, from rule tables and the
// beat-line opacity. Dotted and groove lines pass their positions through the groove before
// converting them to pixels.
int positiveModulo (int a, int m)
{
    // The remainder takes the sign of a in C++: -1 % 12 is -1 and is raised to 11. m must be
    // positive.
    const int r = a % m;
    return r < 0 ? r + m : r;
}

// One set of lines that splits a beat into count parts, with the zoom at which it appears and the
// numbers that shape its fade.
struct LevelRule
{
    int count;
    // Skips even k, whose positions belong to a coarser level; drawing them twice would darken
    // them.
    bool oddOnly;
    int minDivs;        // drawn when divs >= minDivs
    float minPpb;       // and ppb >= minPpb
    // Zoom fade: base + span * (ppb - from) / over, held within lo and hi. The first straight
    // level at 98 px gives 0.12 + 0.3 * 42 / 84 = 0.27.
    float base, span, from, over, lo, hi;
    float cap, capLimit;  // alpha = min(min(cap z, capLimit) w, a z); cap 0: min(0.62 w, a)
};

// Each level halves the one before, so its odd positions are the new ones: count 4 adds 1/4 and
// 3/4, as 2/4 comes from count 2.
constexpr LevelRule kStraightLevels[] = {
    { 2, true, 2, 8.0f, 0.12f, 0.3f, 56.0f, 84.0f, 0.12f, 0.42f, 0.0f, 0.0f },
    { 4, true, 4, 16.0f, 0.1f, 0.3f, 130.0f, 130.0f, 0.1f, 0.4f, 0.42f, 0.6f },
    { 8, true, 8, 32.0f, 0.06f, 0.19f, 220.0f, 260.0f, 0.06f, 0.25f, 0.3f, 0.57f },
    { 16, true, 16, 64.0f, 0.035f, 0.165f, 500.0f, 500.0f, 0.035f, 0.2f, 0.2f, 0.54f },
    { 32, true, 32, 128.0f, 0.03f, 0.11f, 1100.0f, 900.0f, 0.03f, 0.14f, 0.12f, 0.51f },
};

// The first level draws both thirds and therefore takes every k. From then on the odd positions
// are the new ones: sixths add 1/6, 3/6 and 5/6.
constexpr LevelRule kTripletLevels[] = {
    { 3, false, 3, 12.0f, 0.12f, 0.3f, 80.0f, 100.0f, 0.12f, 0.42f, 0.0f, 0.0f },
    { 6, true, 6, 24.0f, 0.1f, 0.3f, 180.0f, 180.0f, 0.1f, 0.4f, 0.42f, 0.6f },
    { 12, true, 12, 48.0f, 0.06f, 0.19f, 320.0f, 380.0f, 0.06f, 0.25f, 0.3f, 0.57f },
    { 24, true, 24, 96.0f, 0.035f, 0.105f, 720.0f, 680.0f, 0.035f, 0.14f, 0.2f, 0.54f },
};
} // namespace

std::vector<GridSubdivisionLevel> gridSubdivisionLevels (bool triplet, int divs, float ppb, float o, bool fixed)
{
    std::vector<GridSubdivisionLevel> levels;
    // An infinite zoom would pass every threshold and NaN would slip past the comparisons, so
    // neither yields levels.
    if (! std::isfinite (ppb))
        return levels;
    const float r = std::sqrt (std::max (o, 0.0f));
    // Each level's alpha is limited to at most 0.62 of this beat-line opacity, so subdivisions
    // stay fainter than beats and vanish with them at 14 px.
    const float w = gridBeatAlpha (ppb, o);
    // Gain for the finer levels: 1 up to 150 px a beat, 2.5 at 775 and 4 from 1400.
    const float z = juce::jlimit (1.0f, 4.0f, 1.0f + 3.0f * (ppb - 150.0f) / 1250.0f);
    const auto drawLevels = [&] (const auto& rules)
    {
        for (const auto& rule : rules)
        {
            if (divs < rule.minDivs || ppb < rule.minPpb)
                continue;
            float a = juce::jlimit (rule.lo, rule.hi, rule.base + rule.span * (ppb - rule.from) / rule.over) * r;
            // With a fixed division, its finest level takes full strength at once instead of
            // fading in with the zoom; the limit from w still applies.
            if (fixed && divs == rule.count)
                a = rule.hi * r;
            const float alpha = rule.cap > 0.0f ? std::min (std::min (rule.cap * z, rule.capLimit) * w, a * z)
                                                : std::min (0.62f * w, a);
            levels.push_back ({ rule.count, rule.oddOnly, juce::jlimit (0.0f, 1.0f, alpha) });
        }
    };
    if (triplet)
        drawLevels (kTripletLevels);
    else
        drawLevels (kStraightLevels);
    return levels;
}

// Degree 7 of 31 gives 7\31, two spaces and the pitch name.
juce::String edoStepLabel (int degree, int divisions, const juce::String& pitchName)
{
    return juce::String (degree) + "\\" + juce::String (divisions) + "  " + pitchName;
}

void drawGridEdoBands (PianoRollEditor& roll, juce::Graphics& g, const RollGridFrame& f)
{
    if (! roll.isEdoGridActive())
        return;
    const auto& theme = getTheme();
    const int n = roll.edoDivisions;
    // Step size in semitones: 24 divisions give 0.5. The count must be above zero, as it divides
    // here and is the modulus below.
    const double step = 12.0 / n;
    const float stepPx = f.rowH * static_cast<float> (step);
    const int rootDeg = roll.edoRowOfRoot();
    const float s = roll.uiScale();
    const auto accent = theme.getAccentColour();
    const auto shades = std::array<juce::Colour, 2> { getThemeShadeStrong (theme), getThemeShadeLight (theme) };
    const auto line = getThemeGridColour (theme);

    // Steps over the visible pitches, kept inside the playable range.
    const double fromPitch = std::max (-0.6, roll.yToPitch (f.height));
    const double toPitch = std::min (127.6, roll.yToPitch (f.headerHeight));
    if (! (fromPitch <= toPitch))
        return;
    // Steps are counted from pitch 60, which is i = 0. One extra step on each side covers bands
    // cut by the view. With 24 divisions and a lowest pitch of 58.2, -3.6 floors to -4 and first
    // is -5.
    const int first = static_cast<int> (std::floor ((fromPitch - 60.0) / step)) - 1;
    const int last = static_cast<int> (std::ceil ((toPitch - 60.0) / step)) + 1;
    const bool labels = stepPx >= 9.0f * s;
    const auto font = makeSairaSemiBoldFont (juce::jlimit (7.5f, 11.0f, stepPx * 0.62f / s));

    for (int i = first; i <= last; ++i)
    {
        const double p = 60.0 + i * step;
        if (p < -0.6 || p > 127.6)
            continue;
        // The band reaches half a step either side of p. Both edges get the same offset, so the
        // top of one band is the bottom of the next.
        const float yTop = roll.pitchToY (p + step / 2.0) + f.rowH / 2.0f;
        const float yBottom = roll.pitchToY (p - step / 2.0) + f.rowH / 2.0f;
        if (yBottom < f.headerHeight || yTop > f.height)
            continue;
        // k counts steps within the octave from pitch 60, deg from the root. With n = 19 and
        // rootDeg = 5, i = -1 gives k = 18 and deg 13.
        const int k = positiveModulo (i, n);
        const int deg = positiveModulo (k - rootDeg, n);
        auto band = shades[static_cast<size_t> (k % 2)];
        if (deg == 0)
            band = band.overlaidWith (accent.withAlpha (0.07f));
        g.setColour (band);
        g.fillRect (f.keyboardWidth, yTop, f.width - f.keyboardWidth, yBottom - yTop);

        if (yTop >= f.headerHeight)
        {
            // The top edge of the step below the root is the octave boundary and is drawn 2.2
            // times stronger. Alpha is on the 0-255 scale and is limited before the cast to a
            // byte.
            const float alpha = std::min (255.0f, line.getAlpha() * (deg == n - 1 ? 2.2f : 1.0f) * f.opacity);
            g.setColour (line.withAlpha (static_cast<juce::uint8> (std::max (0.0f, alpha))));
            g.fillRect (f.keyboardWidth, yTop, f.width - f.keyboardWidth, 1.0f);
        }

        if (labels)
        {
            const auto text = edoStepLabel (deg, n, roll.formatPitchLabel (p));
            g.setFont (font);
            g.setColour ((deg == 0 ? accent : juce::Colour (0xff64748bu)).withAlpha (stepPx >= 13.0f * s ? 0.85f : 0.55f));
            const juce::Rectangle<int> box (static_cast<int> (f.keyboardWidth + 5.0f * s),
                                            static_cast<int> (roll.rowCentreY (static_cast<float> (p)) - stepPx / 2.0f),
                                            static_cast<int> (std::ceil (font.getStringWidthFloat (text) + 6.0f * s)),
                                            static_cast<int> (stepPx));
            g.drawText (text, box, juce::Justification::centredLeft, true);
        }
    }
}

void drawGridRowTints (PianoRollEditor& roll, juce::Graphics& g, const RollGridFrame& f)
{
    // Scale wash.
    const float b = AppSettings::getInstance().scaleWashBrightness;
    // The wash is left out for EDO grids and folded rows; the interval highlight below has its own
    // conditions.
    const bool wash = roll.scaleHighlight && ! roll.isEdoGridActive() && ! roll.areRowsFolded() && b > 0.001f;
    const auto accent = getTheme().getAccentColour();
    const auto washRoot = lightenBy (accent, 0.7407407f).withAlpha (juce::jlimit (0.0f, 0.45f, b * 0.115f));
    const auto washOther = accent.withAlpha (juce::jlimit (0.0f, 0.3f, b * 0.04f));

    // Interval highlight around the focused note.
    const NoteData* focused = nullptr;
    if (roll.scalePredictor && roll.focusedNoteId >= 0)
        for (const auto& n : roll.noteCache)
            if (n.id == roll.focusedNoteId)
            {
                // A focused note with a negative pitch number counts as none, and the search ends
                // at the first matching id.
                focused = n.nn >= 0 ? &n : nullptr;
                break;
            }
    if (! wash && focused == nullptr)
        return;
    const auto intervalColour = focused != nullptr && focused->customCol ? juce::Colour (focused->colA) : accent;
    const int focusedPc = focused != nullptr ? positiveModulo (focused->nn, 12) : 0;
    const int rootPc = positiveModulo (roll.scaleRoot, 12);

    for (int row = f.firstRow; row <= f.lastRow; ++row)
    {
        const int note = roll.rowToPitch (row);
        const float y = roll.noteNumberToY (note);
        if (! f.rowVisible (y))
            continue;
        const bool inScale = roll.isPitchClassInScale (note);
        // The wash and the highlight's row fill composed into one fill.
        auto tint = juce::Colours::transparentBlack;
        if (wash && inScale)
            tint = positiveModulo (note, 12) == rootPc ? washRoot : washOther;
        // While scale highlighting is on, rows outside the scale get no interval tint.
        const bool highlighted = focused != nullptr && (! roll.scaleHighlight || inScale);
        // Indexed by semitones above the focused pitch class. For a focused E (4), a C row gives 0
        // - 4 = -4, wrapped to 8, which stays within the twelve intervals.
        const float weight = highlighted ? kIntervalWeights[static_cast<size_t> (positiveModulo (note - focusedPc, 12))] : 0.0f;
        if (highlighted)
            tint = tint.overlaidWith (intervalColour.withAlpha (weight * 0.15f));
        if (! tint.isTransparent())
        {
            g.setColour (tint);
            g.fillRect (f.keyboardWidth, y, f.width - f.keyboardWidth, f.rowH);
        }
        if (highlighted)
        {
            // A 3 px marker beside the keyboard, stronger than the row fill, so the interval can
            // still be read over the wash.
            g.setColour (intervalColour.withAlpha (weight * 0.5f));
            g.fillRect (f.keyboardWidth, y, 3.0f, f.rowH);
        }
    }
}

void drawGridSubdivisionLines (PianoRollEditor& roll, juce::Graphics& g, const RollGridFrame& f)
{
    if (! roll.uiGridVis)
        return;
    const auto levels = gridSubdivisionLevels (roll.uiTriplet, roll.gridDivisionsPerBeat(), f.ppb, f.opacity,
                                               roll.uiGridFixed >= 0);
    if (levels.empty())
        return;
    const auto dim = getThemeGridTextColourDim (getTheme());
    const juce::Rectangle<float> area (f.keyboardWidth, f.headerHeight, f.width - f.keyboardWidth,
                                       f.height - f.headerHeight);
    // lastBeat is the end of the range, so the last beat to subdivide starts one earlier: a view
    // ending at 10.4 has lastBeat 11 and its last cell starts at 10.
    for (double beat = f.firstBeat; beat <= f.lastBeat - 1.0; beat += 1.0)
        for (const auto& level : levels)
        {
            const auto colour = dim.withAlpha (level.alpha);
            for (int k = 1; k < level.count; k += level.oddOnly ? 2 : 1)
                roll.drawGroovedGridLine (g, beat + static_cast<double> (k) / level.count, colour, area);
        }
}

void drawGridDottedLines (PianoRollEditor& roll, juce::Graphics& g, const RollGridFrame& f)
{
    if (! roll.uiGridVis || ! roll.uiGridDotted || roll.uiGridFixed < 1)
        return;
    // Spacing in beats: index 1 gives 1.5, 2 gives 0.75, 3 gives 0.375, matching
    // dottedGridDivisionName.
    const double d = 1.5 / std::pow (2.0, roll.uiGridFixed - 1);
    const double bpb = f.beatsPerBar;
    g.setColour (getTheme().getAccentColour().withAlpha (juce::jlimit (0.0f, 1.0f, std::max (0.5f * f.opacity, 0.3f))));
    // The pattern restarts at each bar. With 4 beats a bar and d = 1.5, lines fall at 1.5 and 3,
    // then at 5.5 and 7.
    for (double barStart = std::floor (f.firstBeat / bpb) * bpb; barStart < f.lastBeat; barStart += bpb)
        for (double pos = barStart + d; pos < barStart + bpb - 1.0e-6; pos += d)
        {
            const float x = roll.beatToX (GrooveSettings::toGrooved (pos, roll.grooveSettings));
            if (x >= f.keyboardWidth && x <= f.width)
                g.fillRect (std::round (x) - 0.5f, f.headerHeight, 1.0f, f.height - f.headerHeight);
        }
}

void drawGridGrooveLines (PianoRollEditor& roll, juce::Graphics& g, const RollGridFrame& f)
{
    const auto& groove = roll.grooveSettings;
    if (! roll.uiGridVis || ! groove.isActive())
        return;
    // A division of zero or less counts as 1, which avoids dividing by zero.
    const double step = 1.0 / std::max (1, groove.division);
    const bool dialog = roll.grooveDialogOpen;
    const float thickness = dialog ? 1.4f : 1.1f;
    g.setColour (getTheme().getAccentColour().withAlpha (juce::jlimit (0.0f, 1.0f, (dialog ? 0.55f : 0.3f) * f.opacity)));
    for (double beat = f.firstBeat; beat <= f.lastBeat - 1.0; beat += 1.0)
        for (int k = 1; k * step < 1.000000001; k += 2)
        {
            const double pos = beat + k * step;
            const double grooved = GrooveSettings::toGrooved (pos, groove);
            // A position the groove leaves in place gets no accent line.
            if (std::abs (grooved - pos) < 1.0e-9)
                continue;
            const float x = roll.beatToX (grooved);
            if (x >= f.keyboardWidth && x <= f.width)
                g.fillRect (x - thickness / 2.0f, f.headerHeight, thickness, f.height - f.headerHeight);
        }
}

// ---- division labels ------------------------------------------------------------------------

juce::String gridDivisionName (int n, bool triplet)
{
    // No divisions within a beat means the grid snaps to whole bars in name.
    if (n <= 0)
        return "Bar";
    // Three divisions give 1/8T, 6 give 1/16T and 12 give 1/32T; fewer than 3 cannot form a
    // triplet and read 1/4.
    if (triplet)
        return n < 3 ? juce::String ("1/4") : "1/" + juce::String (8 * (n / 3)) + "T";
    return "1/" + juce::String (4 * n);
}

juce::String dottedGridDivisionName (int fixedIndex)
{
    // Index 1 gives 1/4D and 2 gives 1/8D. Lower indices also read 1/4D, and the upper clamp keeps
    // the shift within an int.
    return "1/" + juce::String (4 << std::clamp (fixedIndex - 1, 0, 20)) + "D";
}

juce::String PianoRollEditor::gridDivisionLabel (int n) const
{
    return gridDivisionName (n, uiTriplet);
}

juce::String PianoRollEditor::getGridDivisionLabel() const
{
    // The same index condition as in drawGridDottedLines, so the dotted name appears for the
    // choices that have dotted lines.
    if (uiGridDotted && uiGridFixed >= 1)
        return dottedGridDivisionName (uiGridFixed);
    const auto label = gridDivisionLabel (gridDivisionsPerBeat());
    return uiGridFixed >= 0 ? label : "Auto " + label;
}

} // namespace tq
