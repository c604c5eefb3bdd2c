/*
 * Lays out, paints and handles clicks for the panel that sets how joined notes slide. setup must
 * run first: it hands over the roll's length by pointer and fills the mode, range and voice
 * fields. resized then derives each row's position from the one above it, and paint and mouseDown
 * both read those positions, so a control is drawn and hit in the same place. Switching the random
 * mode changes which rows exist and therefore the panel's height, so it goes through resized
 * again. The range is held twice, as stop indices for display and as beats for the roll.
 */
#include "tools/dialogs/JoinSettingsDialog.h"

#include "app/Theme.h"
#include "app/ToolRegistry.h"
#include "app/UiStyle.h"

#include <cmath>

namespace tq
{
namespace
{

// Scales a design length to whole pixels, dropping the fraction. Sums therefore depend on how they
// are split: at scale 1.25, units (14) + units (42) is 17 + 52 = 69, while units (56) is 70. Keep
// the same split wherever two places have to line up.
int units (float n, float s)
{
    return static_cast<int> (n * s);
}

// A larger k gives a darker colour: 0.1 scales by about 0.91, 0.4 by about 0.71 and 0.5 by about
// 0.67. The divisor form keeps the factor above zero for any k from 0 up.
juce::Colour darkened (juce::Colour c, float k)
{
    return scaleColourChannels (c, 1.0f / (1.0f + k));
}

// The sentence under the Voices buttons; paint picks one of these two by the smart flag.
const juce::String kSmartText = "Pairs notes by voice and joins each voice on its own (random per voice)";
const juce::String kPlainText = "Folds the whole selection into one note";
const juce::String kFootnote = "Controls pitch slide speed between joined notes";

} // namespace

juce::String joinStopLabel (int index)
{
    if (index < 0 || index >= static_cast<int> (JoinTransitionStops.size()))
        return "?";
    return JoinTransitionStops[static_cast<size_t> (index)].label;
}

// Linear scan in which a later stop must be strictly nearer to win. 3.0 beats lies 1.0 from both
// "2" and "4", so index 6 stays. Lengths outside the table end on its first or last stop.
int nearestJoinStop (double beats)
{
    int best = 0;
    for (int i = 1; i < static_cast<int> (JoinTransitionStops.size()); ++i)
        if (std::abs (JoinTransitionStops[static_cast<size_t> (i)].beats - beats)
            < std::abs (JoinTransitionStops[static_cast<size_t> (best)].beats - beats))
            best = i;
    return best;
}

// The seed is drawn once here and setup leaves it alone, so reopening the same panel object keeps
// its random result until Seed is clicked. The button handlers look up onJoin and onDone at click
// time, so the opener can set them after construction.
JoinSettingsDialog::JoinSettingsDialog()
    : seed (juce::Random::getSystemRandom().nextInt())
{
    joinButton.setText ("Join");
    joinButton.setAccentColour (juce::Colour (0xff22c55e));
    doneButton.setText ("Done");
    doneButton.setAccentColour (juce::Colour (0xff64748b));
    joinButton.onClick = [this] { if (onJoin) onJoin(); };
    doneButton.onClick = [this] { if (onDone) onDone(); };
    addAndMakeVisible (joinButton);
    addAndMakeVisible (doneButton);
}

void JoinSettingsDialog::setup (const JoinPanelStart& start)
{
    // Kept as a pointer: stop clicks write through it and the readout reads it at each paint, so
    // the target has to outlive its use here. Null is allowed and shows as "Instant" with no stop
    // lit.
    transitionBeats = start.transitionBeats;
    hasSelection = start.anyNoteSelected;
    smart = start.smartMode;
    // From here on the indices may differ from the beats: a stored minimum of 0.3 lights "1/4"
    // (index 3), while getRandomMinBeats still returns 0.3.
    randomize = start.randomize;
    // The stored range is shown on its nearest stops and kept as stored until a stop is chosen.
    minIndex = nearestJoinStop (start.randomMinBeats);
    // Keeps minIndex <= maxIndex even if the stored range is reversed; the painting of the dimmed
    // stops relies on that order.
    maxIndex = std::max (minIndex, nearestJoinStop (start.randomMaxBeats));
    randomMin = start.randomMinBeats;
    randomMax = start.randomMaxBeats;
    joinButton.setEnabled (hasSelection);
    // Called directly because the mode may have changed while the bounds have not, in which case
    // no resize would move the rows.
    resized();
    repaint();
}

void JoinSettingsDialog::setRandomize (bool on)
{
    randomize = on;
    // Turning the mode on replaces the stored beats with those of the lit stops, so the roll gets
    // exactly what the panel shows. Turning it off leaves the range as it is for the next time.
    if (on)
    {
        randomMin = JoinTransitionStops[static_cast<size_t> (minIndex)].beats;
        randomMax = JoinTransitionStops[static_cast<size_t> (maxIndex)].beats;
    }
    // The two modes have different rows and heights, so the layout must be rebuilt before the
    // repaint.
    resized();
    repaint();
}

// Raising the minimum past the maximum drags the maximum along: with 2 and 3 chosen, chooseMin (5)
// leaves both at 5. Both beat values are rewritten, so a stored maximum that lay between stops
// snaps to its lit stop too.
void JoinSettingsDialog::chooseMin (int index)
{
    minIndex = std::clamp (index, 0, 7);
    maxIndex = std::max (maxIndex, minIndex);
    randomMin = JoinTransitionStops[static_cast<size_t> (minIndex)].beats;
    randomMax = JoinTransitionStops[static_cast<size_t> (maxIndex)].beats;
    repaint();
}

// The mirror of chooseMin: a maximum below the minimum pulls the minimum down, so the range can
// shrink to a single stop but not turn round.
void JoinSettingsDialog::chooseMax (int index)
{
    maxIndex = std::clamp (index, 0, 7);
    minIndex = std::min (minIndex, maxIndex);
    randomMin = JoinTransitionStops[static_cast<size_t> (minIndex)].beats;
    randomMax = JoinTransitionStops[static_cast<size_t> (maxIndex)].beats;
    repaint();
}

juce::String JoinSettingsDialog::readoutText() const
{
    // The random range is named by its stop labels, so a stored value between stops is rounded
    // here just as in the rows below.
    if (randomize)
        return joinStopLabel (minIndex) + juce::String (juce::CharPointer_UTF8 (" \xe2\x80\x93 ")) + joinStopLabel (maxIndex);
    // Any length under 0.05 beats reads "Instant", which takes in the 0.01 stop as well as a null
    // pointer. A length of 0.25 reads "0.250 beats".
    const double len = transitionBeats != nullptr ? *transitionBeats : 0.0;
    if (len < 0.05)
        return "Instant";
    return juce::String (len, 3) + " beats";
}

juce::String JoinSettingsDialog::shortcutHintText() const
{
    return getToolRegistry().quickApplyText (quickJoin);
}

// Unlike nearestJoinStop, this wants a match within 0.001 beats, so a length of 0.3 lights no cell
// instead of a misleading "1/4".
int JoinSettingsDialog::selectedStop() const
{
    if (transitionBeats == nullptr)
        return -1;
    for (int i = 0; i < static_cast<int> (JoinTransitionStops.size()); ++i)
        if (std::abs (JoinTransitionStops[static_cast<size_t> (i)].beats - *transitionBeats) <= 0.001)
            return i;
    return -1;
}

// Four columns by two rows. At scale 1 and width 420 a cell is (420 - 28) / 4 = 98 wide, so index
// 5 (column 1, row 1) sits at x = 14 + 98 = 112 and y = 74 + 34 = 108. The position is computed in
// random mode too, so callers must check the mode first.
juce::Rectangle<int> JoinSettingsDialog::stopCell (int index) const
{
    const float s = getUiScaleFactor();
    const int cellW = (getWidth() - units (28, s)) / 4;
    const int col = index % 4, row = index / 4;
    return { units (14, s) + col * cellW, gridY + row * (units (30, s) + units (4, s)), cellW, units (30, s) };
}

// Uses float widths so that eight segments fill the row without a leftover: at scale 1 they span
// 56 to 406, 43.75 each. minY and maxY are 0 outside random mode, so the result means something
// only in that mode.
juce::Rectangle<float> JoinSettingsDialog::rangeSegment (bool maxRow, int index) const
{
    const float s = getUiScaleFactor();
    const float x0 = static_cast<float> (units (14, s) + units (42, s));
    const float x1 = static_cast<float> (getWidth() - units (14, s));
    const float w = (x1 - x0) / 8.0f;
    return { x0 + w * static_cast<float> (index), static_cast<float> (maxRow ? maxY : minY), w,
             static_cast<float> (units (26, s)) };
}

// Stacks the rows from the top down, each from the one above. At scale 1 the fixed mode puts
// Randomize at 146, Voices at 180 and the buttons at 252, for a height of 300; the random mode
// gives 74, 108 and 248, for a height of 296.
void JoinSettingsDialog::resized()
{
    const float s = getUiScaleFactor();
    gridY = units (74, s);
    // In random mode the stop grid is gone and this row moves up into its place.
    randomizeY = randomize ? units (74, s) : units (146, s);
    const int y = randomizeY;
    onRect = { units (130, s), y + 1, units (50, s), units (28, s) };
    offRect = { units (180, s), y + 1, units (50, s), units (28, s) };
    // Outside random mode the rectangle is empty, so it contains no point.
    seedRect = randomize ? juce::Rectangle<int> (units (230, s), y + 1, units (55, s), units (28, s)) : juce::Rectangle<int>();
    voicesY = y + units (34, s);
    smartRect = { units (130, s), voicesY + 1, units (65, s), units (28, s) };
    plainRect = { units (195, s), voicesY + 1, units (65, s), units (28, s) };
    if (randomize)
    {
        minY = voicesY + units (48, s);
        maxY = minY + units (34, s);
        footnoteY = maxY + units (34, s);
    }
    else
    {
        minY = maxY = 0;
        footnoteY = voicesY + units (48, s);
    }
    buttonsY = footnoteY + units (24, s);
    joinButton.setBounds (units (14, s), buttonsY, units (110, s), units (36, s));
    joinButton.setEnabled (hasSelection);
    doneButton.setBounds (getWidth() - units (110, s) - units (14, s), buttonsY, units (110, s), units (36, s));
    const int height = buttonsY + units (36, s) + units (12, s);
    // setBounds with a new size calls resized again, and that second pass places Done against the
    // right width. The test ends the recursion, since the size then matches. The top left corner
    // stays where the user dragged it.
    if (getHeight() != height || getWidth() != units (420, s))
        setBounds (getX(), getY(), units (420, s), height);
}

// One selector group: segments edge to edge, the group's outer corners rounded, the active one
// lit in the colour; segments from dimFrom to dimTo (inclusive) drawn at 0.3 opacity.
void JoinSettingsDialog::paintSegments (juce::Graphics& g, const std::vector<juce::Rectangle<float>>& cells,
                                        const std::vector<juce::String>& labels, int active, juce::Colour colour,
                                        const std::vector<float>& labelSizes, bool plainLabels, int dimFrom,
                                        int dimTo) const
{
    // The first cell starts the union below, so an empty list has to leave here.
    if (cells.empty())
        return;
    const float s = getUiScaleFactor();
    const float outer = 3.0f * s;
    auto group = cells.front();
    for (const auto& c : cells)
        group = group.getUnion (c);
    // A shadow for the whole group, painted first and shifted down by units (2), so the segments
    // cover all but its lower edge.
    g.setColour (juce::Colours::black.withAlpha (static_cast<juce::uint8> (0x40)));
    g.fillRoundedRectangle (group.getX() + 0.5f, group.getY() + static_cast<float> (units (2, s)), group.getWidth() - 1.0f,
                            group.getHeight(), 4.0f * s);

    const int n = static_cast<int> (cells.size());
    for (int i = 0; i < n; ++i)
    {
        const auto r = cells[static_cast<size_t> (i)];
        const bool first = i == 0, last = i == n - 1, on = i == active;
        // A range whose end lies before its start dims nothing; callers pass -1 and -2 for that.
        const bool dim = i >= dimFrom && i <= dimTo;
        // The layer has to be closed at the end of this same pass, or the following segments would
        // fade as well.
        if (dim)
            g.beginTransparencyLayer (0.3f);
        juce::Path p;
        // The four flags round top left, top right, bottom left and bottom right, so inner
        // segments stay square and a lone cell gets all its corners round.
        p.addRoundedRectangle (r.getX(), r.getY(), r.getWidth(), r.getHeight(), outer, outer, first, last, first, last);
        // Shortens the highlight line at the outer ends so that it doesn't stick out past the
        // rounded corners.
        const float insetL = first ? outer : 0.0f, insetR = last ? outer : 0.0f;
        if (on)
        {
            g.setGradientFill (juce::ColourGradient (darkened (colour, 0.1f), 0.0f, r.getY(), darkened (colour, 0.4f), 0.0f,
                                                     r.getBottom(), false));
            g.fillPath (p);
            g.setColour (juce::Colours::white.withAlpha (0.18f));
            g.fillRect (r.getX() + insetL, r.getY(), r.getWidth() - insetL - insetR, 1.2f);
            g.setColour (darkened (colour, 0.5f));
        }
        else
        {
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xe0080c14), 0.0f, r.getY(), juce::Colour (0xf0040810), 0.0f,
                                                     r.getBottom(), false));
            g.fillPath (p);
            g.setColour (juce::Colour (0x15ffffff));
            g.fillRect (r.getX() + insetL, r.getY(), r.getWidth() - insetL - insetR, 1.0f);
            g.setColour (juce::Colour (0xff475569));
        }
        g.strokePath (p, juce::PathStrokeType (0.8f));

        const auto& label = labels[static_cast<size_t> (i)];
        // The last size serves all remaining cells, so { 15.0f } covers a whole row. The list
        // needs at least one entry, and labels needs one for each cell.
        const float size = labelSizes[static_cast<size_t> (std::min (i, static_cast<int> (labelSizes.size()) - 1))];
        g.setFont (on ? makeJuraSemiBoldFont (size) : makeJuraMediumFont (size));
        const auto box = r.toNearestInt();
        if (plainLabels)
        {
            g.setColour (on ? juce::Colours::white : juce::Colour (0xffb0bec5));
        }
        else
        {
            g.setColour (juce::Colours::black.withAlpha (static_cast<juce::uint8> (0x59)));
            g.drawText (label, box.translated (0, 1), juce::Justification::centred, false);
            g.setColour (on ? juce::Colours::white : juce::Colour (0xff94a3b8));
        }
        g.drawText (label, box, juce::Justification::centred, false);
        if (dim)
            g.endTransparencyLayer();
    }
    // Dividers come after all segments, or the next segment's fill would cover them. Cells with
    // different tops belong to different rows and get no divider between them.
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    for (int i = 1; i < n; ++i)
    {
        const auto r = cells[static_cast<size_t> (i)];
        if (std::abs (r.getY() - cells[static_cast<size_t> (i - 1)].getY()) < 0.5f)
            g.fillRect (r.getX(), r.getY() + static_cast<float> (units (2, s)), 1.0f,
                        r.getHeight() - static_cast<float> (2 * units (2, s)));
    }
}

void JoinSettingsDialog::paint (juce::Graphics& g)
{
    const float s = getUiScaleFactor();
    const int W = getWidth();
    const auto b = getLocalBounds().toFloat();
    const auto& theme = getTheme();
    const auto accent = theme.getAccentColour(), accent2 = theme.getAccent2Colour();

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xf20e1220), 0.0f, b.getY(), juce::Colour (0xf2060a12), 0.0f,
                                             b.getBottom(), false));
    g.fillRoundedRectangle (b, 5.0f * s);
    g.setColour (juce::Colour (0xff334155));
    g.drawRoundedRectangle (b.reduced (0.5f), 5.0f * s, 1.0f);
    g.setColour (juce::Colour (0x12ffffff));
    g.fillRect (b.getX() + 5.0f * s, b.getY(), b.getWidth() - 10.0f * s, 1.0f);

    const auto titleFont = makeJuraSemiBoldFont (20.0f);
    const juce::String title = "Join Settings";
    g.setFont (titleFont);
    g.setColour (juce::Colours::white);
    g.drawText (title, units (16, s), units (10, s), W - units (32, s), units (28, s), juce::Justification::centredLeft, true);
    // The hint follows the measured title. Its width is held at 0 or more, and the 50 units taken
    // off at the right keep it clear of the grip dots.
    const int hintX = units (16, s) + static_cast<int> (titleFont.getStringWidthFloat (title)) + units (12, s);
    g.setFont (makeJuraMediumFont (11.0f));
    g.setColour (juce::Colour (0xff64748b));
    g.drawText (shortcutHintText(), hintX, units (24, s), std::max (0, W - hintX - units (50, s)), units (14, s),
                juce::Justification::centredLeft, true);
    g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (0x40)));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j)
            g.fillEllipse (static_cast<float> (W - units (44, s) + units (10, s) * i), static_cast<float> (units (14, s) + units (8, s) * j),
                           4.0f * s, 4.0f * s);

    const juce::Rectangle<int> lengthRow (units (14, s), units (46, s), W - units (28, s), units (24, s));
    g.setFont (makeJuraMediumFont (15.0f));
    g.setColour (juce::Colours::white);
    g.drawText ("Transition Length", lengthRow, juce::Justification::centredLeft, true);
    g.setFont (makeJuraSemiBoldFont (15.0f));
    g.setColour (randomize ? accent2 : accent);
    g.drawText (readoutText(), lengthRow, juce::Justification::centredRight, true);

    if (! randomize)
    {
        const int chosen = selectedStop();
        // Each row is painted as its own group, so each has its own rounded ends and shadow.
        for (int row = 0; row < 2; ++row)
        {
            std::vector<juce::Rectangle<float>> cells;
            std::vector<juce::String> labels;
            for (int i = row * 4; i < row * 4 + 4; ++i)
            {
                cells.push_back (stopCell (i).toFloat());
                labels.push_back (joinStopLabel (i));
            }
            // Turns the panel-wide index into one within this row: a chosen stop of 5 gives -1 for
            // the first row and 1 for the second. With nothing chosen, both rows get -1.
            const int active = chosen >= row * 4 && chosen < row * 4 + 4 ? chosen - row * 4 : -1;
            paintSegments (g, cells, labels, active, accent, { 15.0f }, false, -1, -2);
        }
    }

    g.setFont (makeJuraMediumFont (16.0f));
    g.setColour (juce::Colour (0xff94a3b8));
    const juce::String randomizeText = "Randomize";
    g.drawText (randomizeText, units (14, s), randomizeY,
                static_cast<int> (makeJuraMediumFont (16.0f).getStringWidthFloat (randomizeText)) + units (8, s), units (28, s),
                juce::Justification::centredLeft, false);
    {
        std::vector<juce::Rectangle<float>> cells { onRect.toFloat(), offRect.toFloat() };
        std::vector<juce::String> labels { "On", "Off" };
        std::vector<float> sizes { 15.0f, 15.0f };
        // Seed joins the On/Off group as a third cell, which squares off the right side of Off.
        // The active index is 0 or 1, so Seed acts as a plain button and is not lit.
        if (randomize)
        {
            cells.push_back (seedRect.toFloat());
            labels.push_back ("Seed");
            sizes.push_back (13.0f);
        }
        paintSegments (g, cells, labels, randomize ? 0 : 1, accent2, sizes, false, -1, -2);
    }

    g.setFont (makeJuraMediumFont (16.0f));
    g.setColour (juce::Colour (0xff94a3b8));
    g.drawText ("Voices", units (14, s), voicesY, units (110, s), units (28, s), juce::Justification::centredLeft, false);
    paintSegments (g, { smartRect.toFloat(), plainRect.toFloat() }, { "Smart", "Plain" }, smart ? 0 : 1, accent2, { 15.0f },
                   true, -1, -2);
    g.setFont (makeJuraMediumFont (10.5f));
    g.setColour (juce::Colour (0xff64748b));
    g.drawText (smart ? kSmartText : kPlainText, units (14, s), voicesY + units (30, s), W - units (28, s), units (14, s),
                juce::Justification::centredLeft, true);

    if (randomize)
    {
        for (const bool maxRow : { false, true })
        {
            g.setFont (makeJuraMediumFont (14.0f));
            g.setColour (juce::Colour (0xff94a3b8));
            g.drawText (maxRow ? "Max" : "Min", units (14, s), maxRow ? maxY : minY, units (36, s), units (26, s),
                        juce::Justification::centredLeft, false);
            std::vector<juce::Rectangle<float>> cells;
            std::vector<juce::String> labels;
            for (int i = 0; i < 8; ++i)
            {
                cells.push_back (rangeSegment (maxRow, i));
                labels.push_back (joinStopLabel (i));
            }
            // Fades the stops that would cross the other end. With 2 and 5 chosen, the Max row
            // dims 0 to 1 and the Min row 6 to 7; at the extremes the range is empty. Dimmed stops
            // still take clicks, which then move both ends.
            if (maxRow)
                paintSegments (g, cells, labels, maxIndex, accent2, { 13.0f }, false, 0, minIndex - 1);
            else
                paintSegments (g, cells, labels, minIndex, accent2, { 13.0f }, false, maxIndex + 1, 7);
        }
    }

    g.setFont (makeJuraMediumFont (12.0f));
    g.setColour (juce::Colour (0xff64748b));
    g.drawText (kFootnote, units (14, s), footnoteY, W - units (28, s), units (20, s), juce::Justification::centredLeft, true);
}

void JoinSettingsDialog::mouseDown (const juce::MouseEvent& e)
{
    const float s = getUiScaleFactor();
    const auto p = e.getPosition();
    // The top strip moves the panel and is tested before any control, so a press there changes no
    // setting.
    if (p.y < units (44, s))
    {
        dragger.startDraggingComponent (this, e);
        dragging = true;
        return;
    }
    // The mode test matters because in random mode the grid's cells would overlap the Randomize
    // and Voices rows.
    if (! randomize)
        for (int i = 0; i < 8; ++i)
            if (stopCell (i).contains (p))
            {
                if (transitionBeats != nullptr)
                    *transitionBeats = JoinTransitionStops[static_cast<size_t> (i)].beats;
                repaint();
                return;
            }
    if (onRect.contains (p))
        return setRandomize (true);
    if (offRect.contains (p))
        return setRandomize (false);
    if (smartRect.contains (p) || plainRect.contains (p))
    {
        smart = smartRect.contains (p);
        repaint();
        return;
    }
    // Everything below exists in random mode alone; without this exit the range rows would be
    // tested at their placeholder position of 0.
    if (! randomize)
        return;
    if (seedRect.contains (p))
    {
        // Only the value changes here; no join runs until Join is clicked.
        seed = juce::Random::getSystemRandom().nextInt();
        repaint();
        return;
    }
    for (const bool maxRow : { false, true })
        for (int i = 0; i < 8; ++i)
            if (rangeSegment (maxRow, i).contains (p.toFloat()))
                return maxRow ? chooseMax (i) : chooseMin (i);
}

void JoinSettingsDialog::mouseDrag (const juce::MouseEvent& e)
{
    // The flag limits dragging to presses that began in the top strip, because the dragger needs
    // its start call first.
    if (dragging)
        dragger.dragComponent (this, e, nullptr);
}

void JoinSettingsDialog::mouseUp (const juce::MouseEvent&)
{
    dragging = false;
}

// The caller owns the panel and sees it through the RollJoinSettingsPanel interface.
std::unique_ptr<RollJoinSettingsPanel> makeJoinSettingsDialog()
{
    return std::make_unique<JoinSettingsDialog>();
}

} // namespace tq
