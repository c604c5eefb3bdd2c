/*
 * Draws the calibration tab from a read-only snapshot: the session supplies the state, and
 * CalibrationPaintInput supplies the scale, the hover and the rectangles already laid out.
 * paintGuidedSetup draws the guided line, the advice, a header for each card and then the step
 * rows of the open card, where the active step gets a range bar or level meter and a status.
 * paintVowelGrid draws the vowel circles of card 2 and is the one painter that hands something
 * back, the rectangles of the circles it drew. Nothing here changes the session, and a part whose
 * rectangle has no size is skipped.
 */
#include "voice/calibration/CalibrationPaint.h"

#include "app/UiStyle.h"
#include "voice/panel/PanelColours.h"

#include <algorithm>
#include <cmath>

namespace tq
{

namespace
{
using R = juce::Rectangle<int>;
using RF = juce::Rectangle<float>;

// An empty rectangle is how the painters learn that a part has no place at the moment, so they
// test this before drawing into it.
bool hasSize (R r) { return r.getWidth() > 0 && r.getHeight() > 0; }

const juce::Colour kGreen (0xff22c55e), kRed (0xffef4444), kAmber (0xffeab308);

// Turns design units into whole pixels. Each measure is rounded by itself, so sums can differ from
// a rounded total: at scale 1.2, sc (8) + sc (3) is 10 + 4 = 14, while sc (11) is 13.
struct Scaler
{
    float scale;
    int operator() (float units) const { return juce::roundToInt (units * scale); }
};

// Draws one card's header: frame, progress dot, name, arrow and summary. The frame's hover look is
// left out for the open card, which has its own dark fill and green outline.
void paintHeader (juce::Graphics& g, const CalibrationSession& session, const CalibrationPaintInput& in, int card)
{
    const auto area = in.cardHeaders[static_cast<size_t> (card)];
    if (! hasSize (area))
        return;
    const Scaler sc { in.scale };
    const bool current = session.state.currentCard == card;
    const bool hovered = in.hoveredCard == card && ! current;
    if (current)
    {
        const auto r = area.toFloat().reduced (0.5f);
        g.setColour (juce::Colour (0xff04060a));
        g.fillRoundedRectangle (r, 5.0f);
        g.setColour (withAlphaOf (kGreen, 0.6f));
        g.drawRoundedRectangle (r, 5.0f, 1.5f);
    }
    else
        drawPanelFrame (g, area.toFloat(), hovered, false);

    const float progress = session.getCalibrationProgress (card);
    const bool complete = progress >= 1.0f;
    const int d = sc (10.0f);
    // The dot's centre sits one dot width plus half a dot in from the left, and halfway down the
    // 20-unit text row that starts 8 units below the top, so dot and text line up.
    const float cx = static_cast<float> (area.getX() + d + sc (5.0f));
    const float cy = static_cast<float> (area.getY() + sc (8.0f)) + static_cast<float> (sc (20.0f)) / 2.0f;
    const auto dot = RF (static_cast<float> (d), static_cast<float> (d)).withCentre ({ cx, cy });
    if (complete)
    {
        g.setColour (withAlphaOf (kGreen, 0.25f));
        g.fillEllipse (dot.expanded (2.5f));
        g.setColour (kGreen);
        g.fillEllipse (dot);
    }
    else
    {
        g.setColour (juce::Colour (0xff14141c));
        g.fillEllipse (dot);
        if (progress > 0.0f)
        {
            juce::Path pie;
            // JUCE measures these angles clockwise from twelve o'clock, so a progress of 0.25
            // fills the top right quarter. The last argument, 0, makes a full wedge instead of a
            // ring.
            pie.addPieSegment (dot, 0.0f, juce::MathConstants<float>::twoPi * std::min (progress, 1.0f), 0.0f);
            g.setColour (kAmber);
            g.fillPath (pie);
        }
        g.setColour (juce::Colour (0xff2a2a36));
        g.drawEllipse (dot.withSizeKeepingCentre (static_cast<float> (d - 1), static_cast<float> (d - 1)), 1.0f);
    }

    // The row is cut up from its ends, and the summary gets what is left, so the order of the cuts
    // matters. At scale 1 a header 200 wide gives a row of 160: 100 for the name, 12 for the
    // arrow, 4 for the gap and 44 for the summary. The max keeps the width from going negative on
    // a very narrow header.
    auto row = R (area.getX() + d + sc (20.0f), area.getY() + sc (8.0f), 0, sc (20.0f));
    row.setRight (std::max (row.getX(), area.getRight() - d));
    const auto& info = calibrationCardInfo (card);
    auto name = row.removeFromLeft (std::min (row.getWidth(), sc (100.0f)));
    g.setFont (makeSairaSemiBoldFont (12.5f));
    g.setColour (complete ? kGreen : withAlphaOf (juce::Colours::white, 0.92f));
    g.drawText (info.name, name, juce::Justification::centredLeft, true);
    auto arrow = row.removeFromRight (std::min (row.getWidth(), sc (12.0f)));
    g.setFont (makeSairaSemiBoldFont (9.0f));
    g.setColour (juce::Colour (current || in.hoveredCard == card ? 0xff94a3b8 : 0xff4b5563));
    g.drawText (juce::String::fromUTF8 (current ? "\xe2\x96\xbe" : "\xe2\x96\xb8"), arrow, juce::Justification::centred, false);
    row.removeFromRight (std::min (row.getWidth(), sc (4.0f)));
    g.setFont (makeSairaRegularFont (11.0f));
    g.setColour (complete ? withAlphaOf (kGreen, 0.8f) : juce::Colour (0xff64748b));
    g.drawText (describeCalibrationCard (session, card), row, juce::Justification::centredRight, true);
}

// Draws the note scale of a card 1 step: grid lines, the live note while recording, and the note
// already picked for this step, if there is one.
void paintRangeBar (juce::Graphics& g, const CalibrationSession& session, R m, int step, bool recording)
{
    const auto& s = session.state;
    g.setColour (juce::Colour (0xff07090d));
    g.fillRoundedRectangle (m.toFloat(), 3.0f);
    g.setColour (recording ? withAlphaOf (kRed, 0.55f) : juce::Colour (0xff1e242e));
    g.drawRoundedRectangle (m.toFloat(), 3.0f, 1.0f);
    // Maps notes 33 to 81 onto the bar's width, so note 57 lands at (57 - 33) / 48 = 0.5, the
    // middle. Notes outside the range stick to the nearer end instead of leaving the bar.
    const auto pos = [m] (float n) { return static_cast<float> (m.getX()) + static_cast<float> (m.getWidth()) * std::clamp ((n - 33.0f) / 48.0f, 0.0f, 1.0f); };
    const float top = static_cast<float> (m.getY() + 2), bottom = static_cast<float> (m.getBottom() - 2);
    // The cast picks withAlpha's 0..255 overload; a plain int would be ambiguous between that and
    // the float one.
    g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (0x1a)));
    for (const float n : { 36.0f, 48.0f, 60.0f, 72.0f })
        g.fillRect (RF (std::floor (pos (n)), top, 1.0f, bottom - top));
    // Loaded once into a local, so the test and the drawing below use the same value even if the
    // atomic changes during the paint. Zero or less means there is no note to show.
    const float bar = s.rangeBar.load (std::memory_order_acquire);
    if (recording && bar > 0.0f)
    {
        const float x = pos (bar);
        // Step 0 shades from the live note up to the right end, the other step from the left end
        // up to the note.
        const float from = step == 0 ? x : static_cast<float> (m.getX());
        const float to = step == 0 ? static_cast<float> (m.getRight()) : x;
        g.setColour (withAlphaOf (kGreen, 0.22f));
        g.fillRect (RF (from, top, std::max (0.0f, to - from), bottom - top));
        g.setColour (juce::Colours::white);
        g.fillRect (RF (x - 1.0f, static_cast<float> (m.getY() + 1), 2.0f, static_cast<float> (m.getHeight() - 2)));
    }
    // A negative entry means nothing is picked. The clamp keeps the index on the entries for steps
    // 0 and 1.
    const int picked = s.pickedNote[static_cast<size_t> (std::clamp (step, 0, 1))];
    if (picked >= 0)
    {
        g.setColour (kGreen);
        g.fillRect (RF (pos (static_cast<float> (picked)) - 1.0f, static_cast<float> (m.getY()), 2.0f, static_cast<float> (m.getHeight())));
    }
}

// Draws the take's stored levels as bars mirrored about the centre line, oldest index at the left.
// Each has a fixed slot of 1 / calibrationLevelWindow of the width, so a short take fills only the
// left part. take.count must stay within take.levels, as the loop doesn't check it.
void paintLevelMeter (juce::Graphics& g, const CalibrationTake& take, R m, bool recording)
{
    const float w = static_cast<float> (m.getWidth()) / static_cast<float> (calibrationLevelWindow);
    const float barW = std::max (w - 1.0f, 1.0f), mid = static_cast<float> (m.getCentreY());
    g.setColour (recording ? kRed : withAlphaOf (kGreen, 0.55f));
    for (int k = 0; k < take.count; ++k)
    {
        // This is half the bar's height. In a meter 40 high, a level of 0.5 gives 0.5 * 0.42 * 40
        // = 8.4, so a bar of 16.8; full level covers 84% of the height. The minimum of 1 keeps
        // silence visible as a thin line.
        const float h = std::max (std::clamp (take.levels[static_cast<size_t> (k)], 0.0f, 1.0f) * 0.42f * static_cast<float> (m.getHeight()), 1.0f);
        g.fillRect (RF (static_cast<float> (m.getX()) + static_cast<float> (k) * w, mid - h, barW, 2.0f * h));
    }
}

// Draws one step of the open card. An inactive step is a single line with its title and any
// result; the active one is a framed box with title, prompt, meter and status.
void paintStepRow (juce::Graphics& g, const CalibrationSession& session, const CalibrationPaintInput& in, int card, int s)
{
    const auto row = in.stepRows[static_cast<size_t> (s)];
    if (! hasSize (row))
        return;
    const Scaler sc { in.scale };
    const auto& st = session.state;
    const auto& take = st.takes[static_cast<size_t> (card)][static_cast<size_t> (s)];
    // A stored step beyond the card's last one is pulled back into range, so that one row is still
    // drawn as the active one.
    const int active = std::clamp (st.activeStep[static_cast<size_t> (card)], 0, calibrationCardInfo (card).steps - 1);
    const bool recording = st.recordingCard == card && st.recordingStep == s;

    if (s != active)
    {
        // Result text alone is enough to show the tick, even when the take's done flag is not set.
        const bool done = take.done || take.text.isNotEmpty();
        const auto box = row.reduced (sc (8.0f), 0);
        g.setFont (makeSairaSemiBoldFont (10.5f));
        g.setColour (done ? kGreen : withAlphaOf (juce::Colours::white, 0.55f));
        g.drawText ((done ? juce::String::fromUTF8 ("\xe2\x9c\x93  ") : juce::String()) + calibrationStepTitle (card, s), box,
                    juce::Justification::centredLeft, true);
        if (done)
        {
            g.setFont (makeSairaRegularFont (10.0f));
            g.setColour (withAlphaOf (kGreen, 0.8f));
            g.drawText (take.text, box, juce::Justification::centredRight, true);
        }
        return;
    }

    const auto r = row.toFloat().reduced (0.5f);
    g.setColour (juce::Colour (0xff07070c));
    g.fillRoundedRectangle (r, 2.0f);
    g.setColour (kGreen.withAlpha (static_cast<juce::uint8> (0x73)));
    g.drawRoundedRectangle (r, 2.0f, 0.8f);
    const R content (row.getX() + sc (11.0f), row.getY() + sc (8.0f), row.getWidth() - 2 * sc (11.0f), row.getHeight() - 2 * sc (8.0f));
    auto text = content;
    g.setFont (makeSairaSemiBoldFont (11.5f));
    g.setColour (in.accent);
    g.drawText (calibrationStepTitle (card, s), text.removeFromTop (std::min (text.getHeight(), sc (16.0f))),
                juce::Justification::centredLeft, true);
    text.removeFromTop (std::min (text.getHeight(), sc (3.0f)));
    // Ends the prompt 30 units above the bottom of the content. At scale 1 a row 90 high has 74 of
    // content; title and gap take 19 and the bottom 30, leaving 25 for the prompt. In a low row
    // the max makes the prompt area empty rather than negative.
    text.setBottom (std::max (text.getY(), content.getBottom() - sc (30.0f)));
    g.setFont (makeSairaRegularFont (10.5f));
    g.setColour (juce::Colour (0xffc2ccd8));
    g.drawFittedText (calibrationStepPrompt (card, s), text, juce::Justification::topLeft, 2);

    const auto m = in.meters[static_cast<size_t> (s)];
    if (m.getWidth() > 0 && m.getHeight() > 0)
    {
        // Card 1 shows its scale even when idle, so a picked note stays visible. The other cards
        // show a meter only while recording or when the take holds levels.
        if (card == 1)
            paintRangeBar (g, session, m, s, recording);
        else if (recording || take.count > 0)
            paintLevelMeter (g, take, m, recording);
    }

    const auto status = in.statuses[static_cast<size_t> (s)];
    if (! hasSize (status))
        return;
    if (recording && card == 1)
    {
        const float bar = st.rangeBar.load (std::memory_order_acquire);
        // The note is rounded to a whole one before conversion, so the figure steps from note to
        // note while the marker on the bar moves smoothly. Without a note it shows dashes.
        const auto hz = bar > 0.0f ? juce::String (juce::roundToInt (noteFrequency (std::round (bar)))) + " Hz" : juce::String ("--");
        g.setFont (makeSairaSemiBoldFont (11.0f));
        g.setColour (kRed);
        // Rounds up to whole seconds at 30 counts each: 31 counts show 2s, 30 down to 1 show 1s,
        // and 0s appears only when the countdown has run out.
        g.drawText (juce::String ((st.rangeCountdown + 29) / 30) + "s   " + hz, status, juce::Justification::centredRight, true);
    }
    else if (recording)
    {
        g.setFont (makeSairaSemiBoldFont (11.0f));
        g.setColour (kRed);
        // Shows the live input level passed in with the paint input, not a level stored in the
        // take.
        g.drawText (juce::String (takeDb (in.inputLevel), 1) + " dB", status, juce::Justification::centredRight, true);
    }
    else if (take.text.isNotEmpty())
    {
        g.setFont (makeSairaSemiBoldFont (10.5f));
        g.setColour (kGreen);
        g.drawFittedText (take.text, status, juce::Justification::centredRight, 2);
    }
}
} // namespace

// Headers are drawn for all cards, open or not; step rows follow only for the open one.
void paintGuidedSetup (juce::Graphics& g, const CalibrationSession& session, const CalibrationPaintInput& in)
{
    if (session.state.guided && hasSize (in.guidedLine))
    {
        g.setFont (makeSairaSemiBoldFont (11.0f));
        g.setColour (in.accent);
        g.drawText ("GUIDED SETUP   (" + juce::String (session.countCompleteCards()) + "/3 done)", in.guidedLine,
                    juce::Justification::centredLeft, true);
    }
    if (hasSize (in.adviceLine) && in.advice.text.isNotEmpty())
    {
        g.setFont (makeSairaRegularFont (10.5f));
        g.setColour (juce::Colour (in.advice.argb));
        g.drawFittedText (in.advice.text, in.adviceLine, juce::Justification::centredLeft, 1);
    }
    for (int c = 0; c < numCalibrationCards; ++c)
        paintHeader (g, session, in, c);
    const int card = session.state.currentCard;
    // A current card outside the valid range means none is open, and it must not reach the array
    // lookups below.
    if (card < 0 || card >= numCalibrationCards)
        return;
    for (int s = 0; s < std::min (calibrationCardInfo (card).steps, numCalibrationSteps); ++s)
        paintStepRow (g, session, in, card, s);
}

// Draws five vowel columns, each with an L and an H circle, a bracket, the vowel's name and an
// example. hitRects is rewritten on each call and is valid only for the layout just painted.
void paintVowelGrid (juce::Graphics& g, const CalibrationSession& session, const CalibrationPaintInput& in,
                     std::array<juce::Rectangle<int>, numVowelHolds>& hitRects)
{
    // Cleared before the early return, so that no circle from an earlier paint stays behind when
    // another card is open or the grid has no size.
    hitRects.fill ({});
    const auto grid = in.vowelGrid;
    const auto& st = session.state;
    if (st.currentCard != 2 || ! hasSize (grid))
        return;
    const Scaler sc { in.scale };
    const float cw = static_cast<float> (grid.getWidth()) / 5.0f;
    const int rowH = std::min (sc (24.0f), grid.getHeight());
    const float c = static_cast<float> (std::min (rowH, sc (15.0f)));
    const float cy = static_cast<float> (grid.getY()) + static_cast<float> (rowH) / 2.0f;
    const auto font = makeSairaSemiBoldFont (std::max (0.55f * c, 6.0f));
    for (int v = 0; v < 5; ++v)
    {
        // Each column keeps a margin of 4 pixels on both sides, which doesn't follow the scale. A
        // grid 300 wide gives columns of 60, cells of 52 and a centre 26 into the cell.
        const float start = static_cast<float> (grid.getX()) + static_cast<float> (v) * cw + 4.0f;
        const float cell = std::max (cw - 8.0f, 0.0f);
        const float cx = start + cell / 2.0f;
        bool anyDone = false;
        for (int reg = 0; reg < 2; ++reg)
        {
            // Holds are stored in pairs, L then H, for each vowel: vowel 3 has holds 6 and 7. The
            // same index is used for hitRects, so its position tells which hold a circle stands
            // for.
            const int hold = 2 * v + reg;
            const auto& h = st.holds[static_cast<size_t> (hold)];
            anyDone = anyDone || h.done;
            // The centres lie 0.7 diameters either side of the middle. With circles of 15 that is
            // 21 apart, leaving a gap of 6 between them.
            const auto circle = RF (c, c).withCentre ({ cx + (reg == 0 ? -0.7f : 0.7f) * c, cy });
            // Rounded outwards, so the integer rectangle covers the whole circle; the ring of an
            // armed hold lies outside it.
            hitRects[static_cast<size_t> (hold)] = circle.getSmallestIntegerContainer();
            const bool armed = st.armedHold == hold;
            const bool listening = armed && st.vowelPass;
            const auto letter = juce::String (reg == 0 ? "L" : "H");
            g.setFont (font);
            // A finished hold stays filled even when it is armed again, so in that case only the
            // outer ring shows that it is listening. Each branch ends by setting the colour the
            // letter is drawn in.
            if (h.done)
            {
                g.setColour (in.accent);
                g.fillEllipse (circle);
                g.setColour (juce::Colour (0xff06240f));
            }
            else
            {
                g.setColour (listening ? kRed : juce::Colour (0xff232a36));
                g.drawEllipse (circle.reduced (1.0f), listening ? 2.0f : 1.0f);
                g.setColour (listening ? kRed : juce::Colour (0xff64748b));
            }
            g.drawText (letter, circle, juce::Justification::centred, false);
            if (armed)
            {
                g.setColour (st.vowelPass ? kRed : in.accent.withAlpha (static_cast<juce::uint8> (0xcc)));
                g.drawEllipse (circle.expanded (2.5f), 1.2f);
            }
        }
        float y = static_cast<float> (grid.getY() + rowH);
        const float gap = static_cast<float> (sc (6.0f));
        const float line = std::floor (y + gap / 2.0f);
        g.setColour (juce::Colour (0xff2a3240));
        // A thin line with a short upward tick at each end forms a bracket that ties the two
        // circles to the name below.
        g.fillRect (RF (cx - c, line, 2.0f * c, 1.0f));
        g.fillRect (RF (cx - c, line - 2.0f, 1.0f, 3.0f));
        g.fillRect (RF (cx + c - 1.0f, line - 2.0f, 1.0f, 3.0f));
        y += gap;
        const float bottom = static_cast<float> (grid.getBottom());
        // The name's height is cut to what the grid has left, down to zero, and the example text
        // then gets the rest. In a low grid the example therefore gives way first.
        const auto nameRow = RF (start, y, cell, std::max (0.0f, std::min (static_cast<float> (sc (13.0f)), bottom - y)));
        g.setFont (makeSairaSemiBoldFont (11.0f));
        g.setColour (anyDone ? in.accent : juce::Colours::white.withAlpha (static_cast<juce::uint8> (0xbf)));
        g.drawText (vowelName (v), nameRow, juce::Justification::centred, true);
        y = nameRow.getBottom();
        g.setFont (makeSairaRegularFont (8.5f));
        g.setColour (juce::Colour (0xff64748b));
        g.drawFittedText (vowelExampleText (v), RF (start, y, cell, std::max (0.0f, bottom - y)).toNearestInt(),
                          juce::Justification::centredTop, 2);
    }
}

} // namespace tq
