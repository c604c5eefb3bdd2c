// The view transform: beats, pitches, rows and pixels, the header and panel areas, the
// keyboard column and the small view decisions.

#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/lanes/RollExpressionPanelState.h"

#include "app/AppSettings.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <cmath>

namespace tq
{

// Converts between beats, pitches and pixels, and works out the areas and decisions that depend on
// the result. Horizontal positions come from the pixels per beat and the view start. Vertical ones
// go through a row, which is 127 minus the pitch, or a table lookup when rows are folded.
// updateHeaderLayout and updateKeyboardWidth store the header height and keyboard width that these
// conversions read, so they must run before positions are computed for a new layout.
float PianoRollEditor::getPixelsPerBeat() const
{
    // At zoom 1 the whole timeline fills the width: 16 beats over 800 pixels give 50 per beat, and
    // zoom 2 gives 100.
    return static_cast<float> (getWidth() - keyboardWidth) / (static_cast<float> (timelineBeats) / zoomX);
}

float PianoRollEditor::getRowHeight() const
{
    // All 128 rows fit at zoom 1, so 640 pixels give rows of 5, and zoom 4 gives rows of 20.
    return static_cast<float> (getHeight() - headerHeight) / (128.0f / zoomY);
}

float PianoRollEditor::beatToX (double beat) const
{
    const double offset = (beat - static_cast<double> (viewStartBeat)) * static_cast<double> (getPixelsPerBeat());
    return static_cast<float> (keyboardWidth) + static_cast<float> (offset);
}

// The inverse of beatToX, not of groovedBeatToX. It has no limits, so an x over the keyboard gives
// a beat before the view start.
double PianoRollEditor::xToBeat (float x) const
{
    const float beat = (x - static_cast<float> (keyboardWidth)) / getPixelsPerBeat() + viewStartBeat;
    return static_cast<double> (beat);
}

float PianoRollEditor::groovedBeatToX (double beat) const
{
    return beatToX (GrooveSettings::toGrooved (beat, grooveSettings));
}

double PianoRollEditor::pitchToRow (double p) const
{
    if (! rowsFolded)
        return 127.0 - p;
    const auto& pos = notePositionTable;
    // Outside the table the rows go on at one per semitone. These tests also keep the lookup of i
    // + 1 below within the 128 notes.
    if (p <= 0.0)
        return pos[0] - p;
    if (p >= 127.0)
        return pos[127] - (p - 127.0);
    const int i = static_cast<int> (p);
    // Blends the rows of the two neighbouring notes: with note 60 at row 10 and 61 at row 9, pitch
    // 60.25 lies at row 9.75.
    return pos[static_cast<size_t> (i)] + (pos[static_cast<size_t> (i + 1)] - pos[static_cast<size_t> (i)]) * (p - i);
}

double PianoRollEditor::fractionalRowToPitch (double r) const
{
    if (! rowsFolded)
        return 127.0 - r;
    const auto& t = rowNoteTable;
    const int n = static_cast<int> (t.size());
    if (n == 0)
        return 127.0 - r;
    if (r <= 0.0)
        return t[0] - r;
    if (r >= n - 1)
        return t[static_cast<size_t> (n - 1)] - (r - (n - 1));
    const int i = static_cast<int> (r);
    // Blends the notes of two neighbouring rows: between 67 and 64, half a row down gives 65.5.
    return t[static_cast<size_t> (i)] - (t[static_cast<size_t> (i)] - t[static_cast<size_t> (i + 1)]) * (r - i);
}

int PianoRollEditor::rowToPitch (int row) const
{
    if (! rowsFolded || rowNoteTable.empty())
        return 127 - row;
    const auto& t = rowNoteTable;
    const int n = static_cast<int> (t.size());
    // Rows beyond the table continue by semitones and are not limited: if the first row is 72, row
    // -2 is 74. Callers may therefore get notes outside 0 to 127.
    if (row < 0)
        return t[0] - row;
    if (row >= n)
        return t[static_cast<size_t> (n - 1)] - (row - (n - 1));
    return t[static_cast<size_t> (row)];
}

float PianoRollEditor::pitchToY (double pitch) const
{
    // For a whole pitch this is the top edge of its row; rowCentreY adds the half row.
    const auto rows = static_cast<float> (pitchToRow (pitch) - static_cast<double> (scrollRows));
    return static_cast<float> (headerHeight) + getRowHeight() * rows;
}

float PianoRollEditor::noteNumberToY (int note) const
{
    if (rowsFolded)
        return pitchToY (note);
    return static_cast<float> (headerHeight) + getRowHeight() * (static_cast<float> (127 - note) - scrollRows);
}

double PianoRollEditor::yToPitch (float y) const
{
    const double row = static_cast<double> (y - static_cast<float> (headerHeight)) / static_cast<double> (getRowHeight())
                       + static_cast<double> (scrollRows);
    return fractionalRowToPitch (row);
}

int PianoRollEditor::yToNoteNumber (float y) const
{
    const float row = (y - static_cast<float> (headerHeight)) / getRowHeight() + scrollRows;
    // Unlike yToPitch, this keeps to real rows: positions above or below them give the first or
    // last note.
    if (! rowsFolded || rowNoteTable.empty())
        return juce::jlimit (0, 127, 127 - static_cast<int> (row));
    const int i = static_cast<int> (std::floor (row));
    if (i < 0)
        return rowNoteTable.front();
    return rowNoteTable[static_cast<size_t> (std::min (i, static_cast<int> (rowNoteTable.size()) - 1))];
}

double PianoRollEditor::pixelsToPitchSpan (double pitch, float dy) const
{
    if (! rowsFolded)
        return -dy / static_cast<double> (getRowHeight());
    // Folded rows can span several semitones, so the same distance is worth a different span at
    // each pitch and must be measured from the given one. Moving down lowers the pitch.
    return yToPitch (pitchToY (pitch) + dy) - pitch;
}

float PianoRollEditor::pitchSpanToPixels (double pitch, double span) const
{
    if (! rowsFolded)
        return static_cast<float> (-span * getRowHeight());
    return pitchToY (pitch + span) - pitchToY (pitch);
}

float PianoRollEditor::rowCentreY (float pitch) const
{
    const float rh = getRowHeight();
    const float row = rowsFolded ? static_cast<float> (pitchToRow (pitch)) : 127.0f - pitch;
    return (row - scrollRows) * rh + static_cast<float> (headerHeight) + rh / 2.0f;
}

// ---- areas ----------------------------------------------------------------------------------

void PianoRollEditor::updateHeaderLayout()
{
    const float s = AppSettings::getInstance().getUiScale();
    // Each part is cut to whole pixels before the sum, so the header height matches its parts
    // exactly: scale 1.5 gives 39 and 60. The strip's 22 pixels are not scaled, and a floating bar
    // takes no room here.
    rulerH = static_cast<int> (26.0f * s);
    toolbarH = static_cast<int> (40.0f * s);
    stripH = (navBarVisible && ! navFloating) ? 22 : 0;
    headerHeight = rulerH + toolbarH + stripH;
}

namespace
{
// Eases the panel's motion, flat at both ends: 0.25 gives about 0.156, 0.5 gives 0.5, and 0 and 1
// stay as they are.
double smoothstep (double p) { return p * p * (3.0 - 2.0 * p); }
} // namespace

juce::Rectangle<float> PianoRollEditor::getRollContentArea() const
{
    const double e = smoothstep (expressionPanelProgress);
    // getExpressionPanelTop uses the same rounded height, so the roll and the panel move together.
    // A lane of 100 takes 59 pixels at half way and 118 when open.
    const long n = std::lround (e * (expressionLaneHeight + 18));
    const float w = static_cast<float> (getWidth() - keyboardWidth);
    const float h = static_cast<float> (getHeight() - expressionStripHeight - headerHeight) - static_cast<float> (n);
    return { static_cast<float> (keyboardWidth), static_cast<float> (headerHeight), w, h };
}

juce::Rectangle<float> PianoRollEditor::getAreaBelow() const
{
    const auto area = getRollContentArea();
    // Reaches to the bottom of the component, behind the panel too. The minimum keeps the height
    // from going negative when the component is shorter than its header.
    const float y = std::min (static_cast<float> (headerHeight), getHeightF());
    return { area.getX(), y, area.getWidth(), getHeightF() - y };
}

float PianoRollEditor::getExpressionPanelTop() const
{
    const float s = AppSettings::getInstance().getUiScale();
    const double p = expressionPanelProgress;
    // (the strip as it lies now, not as the last paint reported it: the quick bar and the corner
    // buttons above it are laid out earlier in the paint that reports it)
    if (const auto strip = getCollapsedPanelStrip(); ! expressionPanelOpen && p <= 0.001 && ! strip.isEmpty())
    {
        const int bar = static_cast<int> (22.0f * s);
        // Centres the bar in the strip and returns its last pixel row: a strip at 500 that is 30
        // high gives 525 at scale 1.
        return static_cast<float> (strip.getY() + (strip.getHeight() - bar) / 2 + bar - 1);
    }
    const double e = smoothstep (p);
    const long n = std::lround (e * (expressionLaneHeight + 18));
    // The margin shrinks from at least 20 pixels when closed to the scaled 8 when open, blended by
    // the same easing so the edge does not jump.
    const double m = std::max (20.0, 8.0 * s);
    return static_cast<float> (getHeight() - n - e * expressionStripHeight - (m + e * (8.0 * s - m)));
}

juce::Rectangle<int> PianoRollEditor::getCollapsedPanelStrip() const
{
    const float s = uiScale();
    float right = getRollContentArea().getRight() - 42.0f * s;
    // An open floating panel at the right keeps the owner's controls clear of it.
    for (const auto& [open, rect] : { std::make_pair (statesPanelOpen, statesPanelRect), std::make_pair (linkPanelOpen, linkPanelRect) })
        if (open && ! rect.isEmpty())
            right = std::min (right, rect.getX() - 10.0f * s);
    const float left = expressionLabelTabWidth (s) + 12.0f * s;
    const float free = right - left;
    // Too little room gives an empty rectangle, which getExpressionPanelTop takes as no strip and
    // answers with its margin formula.
    if (free < 60.0f * s)
        return {};
    return juce::Rectangle<float> (left, getRollContentArea().getBottom(), free, static_cast<float> (expressionStripHeight)).toNearestInt();
}

float PianoRollEditor::getBottomBarsTop() const
{
    const float s = AppSettings::getInstance().getUiScale();
    float top = getExpressionPanelTop() - 24.0f * s - 28.0f * s;
    // The plug-in builds stack two more corner buttons.
    if (isPluginBuild())
        top -= 28.0f * s;
    return top;
}

bool PianoRollEditor::isExpressionPanelSettled() const
{
    // The comparison is exact, so a progress of 0.999 still counts as moving.
    return expressionPanelProgress == (expressionPanelOpen ? 1.0 : 0.0);
}

void PianoRollEditor::updatePanelBounds (juce::Rectangle<int> bounds)
{
    if (bounds == reportedPanelBounds)
        return;
    // Stored before the callback, so a nested call with the same bounds returns at once.
    reportedPanelBounds = bounds;
    if (onExpressionPanelBounds)
        onExpressionPanelBounds (bounds);
}

void PianoRollEditor::updateKeyboardWidth()
{
    int w = 46;
    const juce::Font font (10.0f);
    for (const auto& [note, setting] : customNoteSettings)
    {
        juce::ignoreUnused (note);
        if (setting.name.isNotEmpty())
            w = std::max (w, static_cast<int> (font.getStringWidthFloat (setting.name)) + 10);
    }
    // The switch itself: the rows' copy of it follows only at the next tuning refresh.
    if (tuneSnapOn && tuning.loaded && tuning.rootDependent)
    {
        // The font follows the row height up to 12, so the width can change with vertical zoom. A
        // fixed sample text is measured, which keeps the width independent of the labels in view.
        const juce::Font ratioFont (std::min (12.0f, getRowHeight() - 1.0f));
        w = std::max (w, static_cast<int> (ratioFont.getStringWidthFloat ("G#5  11/8")) + 12);
    }
    // A positive user width replaces the computed one, even when it is narrower than the names
    // need.
    const int user = AppSettings::getInstance().pianoKeyUserWidth;
    if (user > 0)
        w = user;
    keyboardWidth = w;
}

// ---- decisions ------------------------------------------------------------------------------

bool PianoRollEditor::hitTestKeyboardEdge (float x, float y) const
{
    if (y < static_cast<float> (headerHeight))
        return false;
    const auto area = getRollContentArea();
    if (! (y < area.getY() + area.getHeight()))
        return false;
    const auto k = static_cast<float> (keyboardWidth);
    // The grip is the last 6 pixels inside the keyboard: with a width of 46, x from 40 up to but
    // not including 46.
    if (! (x >= k - 6.0f && x < k))
        return false;
    // The expression toggle keeps its own clicks where it overlaps the grip.
    if (expressionToggleRect.getWidth() > 0.0f && expressionToggleRect.getHeight() > 0.0f
        && expressionToggleRect.contains (x, y))
        return false;
    return true;
}

bool PianoRollEditor::shouldFollowTranspose (int a, int b, int c, int d) const
{
    const int mode = AppSettings::getInstance().transposeFollow;
    if (mode == 0)
        return false;
    if (mode == 2)
        return true;

    // The arguments are the lowest and highest note before the move, then the same two after it.
    // With zoom 4 and a scroll of 40 unfolded rows, 32 rows are visible and the view spans notes
    // 56 to 87.
    const int v = static_cast<int> (std::ceil (128.0f / zoomY));
    int top = 0, bottom = 0;
    if (! rowsFolded)
    {
        top = static_cast<int> (std::floor (127.0f - scrollRows));
        bottom = top - v + 1;
    }
    else
    {
        const int f = static_cast<int> (std::ceil (scrollRows));
        top = rowToPitch (f);
        bottom = rowToPitch (f + v - 1);
    }
    const bool oldInside = a >= bottom && b <= top;
    // Notes that fit in the view after the move need no scrolling, wherever they came from.
    if (c >= bottom && d <= top)
        return false;
    if (oldInside)
        return true;
    // The notes were already partly out of view, so the view follows only when they pass the edge
    // they move towards. In a view of 56 to 87, notes 85 to 90 moved up two are followed, but
    // moved down two they are not.
    if (d > b)
        return d > top;
    return c < bottom;
}

bool PianoRollEditor::isOverlayActive() const
{
    // Each dialog has its own flag, so a new one has to be added here to count as an overlay.
    return preferencesOpen || designModalOpen || cameraModalOpen || mpeDefaultsOpen || mpeRecordOpen
           || tuningSnapOpen || setPitchOpen || playbackSettingsOpen || aiConnectOpen || exportModalOpen
           || stretchBpmOpen;
}

void PianoRollEditor::showMpeRecordModal()
{
    mpeRecordOpen = true;
    repaint();
}

} // namespace tq
