// Drawings that belong to particular tabs or to the running vowel calibration: the hold dots,
// the calibration card over the page, the TUNE page's key row and lane, and the route rows.

#include "voice/panel/VoiceSettingsComponent.h"

#include "app/Theme.h"
#include "app/UiStyle.h"
#include "voice/engine/VoiceCalibration.h"
#include "voice/engine/VoiceTracker.h"
#include "voice/panel/VoicePanelText.h"

#include <cmath>

namespace tq
{
namespace
{

using RF = juce::Rectangle<float>;
using R = juce::Rectangle<int>;

// Green marks finished or live parts, yellow the route in learnRoute, red a stalled calibration,
// sky the level bar while nothing is captured, and slate idle text.
const juce::Colour green (0xff22c55e), yellow (0xffeab308), red (0xffef4444), sky (0xff38bdf8), slate (0xff64748b);

// Replaces the colour's alpha with a fraction from 0 to 1, rounded to 8 bits: 0.55 gives 140. The
// clamp comes before the cast, so a value above 1 stays opaque and does not wrap round.
juce::Colour withAlpha (juce::Colour c, float a)
{
    return c.withAlpha (static_cast<juce::uint8> (juce::jlimit (0, 255, juce::roundToInt (a * 255.0f))));
}

// The painters below use this to skip whatever the layout gave no room.
bool hasSize (R r) { return r.getWidth() > 0 && r.getHeight() > 0; }

// Indexed by the same number as the calibration profile's vowels, so the order here has to match
// the order there.
const char* const calVowelNames[5] = { "OO", "OH", "AH", "EH", "EE" };

} // namespace

// An index out of range takes the nearest end of the table, so -1 gets the first colour. If
// kNumVoiceRoutes grows past the eleven entries, the new routes get 0, which is fully transparent,
// until a colour is added.
juce::Colour voiceRouteColour (int route)
{
    static const juce::uint32 colours[kNumVoiceRoutes] = { 0xff22c55e, 0xff38bdf8, 0xfff97316, 0xffa78bfa, 0xffeab308, 0xff06b6d4,
                                                           0xffef4444, 0xffec4899, 0xff14b8a6, 0xfff43f5e, 0xfffbbf24 };
    return juce::Colour (colours[juce::jlimit (0, kNumVoiceRoutes - 1, route)]);
}

// Only a count of exactly 1 takes the singular; 0 reads "0 notes heard".
juce::String keyListeningText (int notesHeard)
{
    return "Listening - " + juce::String (notesHeard) + (notesHeard == 1 ? " note" : " notes") + " heard. Press again when done.";
}

// Both running states are compared against one load, so a change between 1 and 2 during the call
// cannot make it answer false. State 2 is the one in which the painters below show the holds.
bool VoiceSettingsComponent::isCalibrationRunning() const
{
    const int state = host.getVoiceCalibration().state.load();
    return state == 1 || state == 2;
}

// Each label depends on its own area having a size. RECORD ALL AT also checks the tab, while the
// SIZE field and label appear wherever the layout gives them room.
void VoiceSettingsComponent::paintTabLabels (juce::Graphics& g)
{
    const auto& L = layoutState;
    if (currentTab == tabRoutes && hasSize (L.recordAllLabelArea))
    {
        g.setFont (makeSairaSemiBoldFont (9.0f));
        g.setColour (withAlpha (juce::Colours::white, 0.55f));
        g.drawText ("RECORD ALL AT", L.recordAllLabelArea, juce::Justification::centredRight, false);
    }
    if (hasSize (L.bodySizeFieldArea))
    {
        g.setColour (juce::Colour (0xff07070c));
        // Fill first, then the border, moved in by half a pixel so that its one-pixel line falls
        // on whole pixels and is not smeared over two.
        g.fillRoundedRectangle (L.bodySizeFieldArea.toFloat(), 4.0f);
        g.setColour (panelBorderColour());
        g.drawRoundedRectangle (L.bodySizeFieldArea.toFloat().reduced (0.5f), 4.0f, 1.0f);
    }
    if (hasSize (L.bodySizeLabelArea))
    {
        g.setFont (makeSairaSemiBoldFont (8.5f));
        g.setColour (withAlpha (juce::Colours::white, 0.55f));
        g.drawText ("SIZE x", L.bodySizeLabelArea, juce::Justification::centredRight, false);
    }
}

void VoiceSettingsComponent::paintCalibrationHolds (juce::Graphics& g)
{
    // A copy, so slicing the dots and the gap off it leaves the stored layout as it was for the
    // next paint.
    auto row = layoutState.calibrationHoldsArea;
    if (! hasSize (row))
        return;
    const auto& cal = host.getVoiceCalibration();
    const bool holds = cal.state.load() == 2;
    const int done = juce::jlimit (0, 4, cal.holdIndex.load());
    // Four dots of 8 pixels at a pitch of 12 need 3 * 12 + 8 = 44. A change to the dot size or
    // pitch in the loop has to change this width too.
    const auto dots = row.removeFromRight (juce::jmin (44, row.getWidth()));
    row.removeFromRight (juce::jmin (6, row.getWidth()));
    g.setFont (makeSairaSemiBoldFont (9.5f));
    g.setColour (withAlpha (juce::Colours::white, holds ? 0.75f : 0.35f));
    g.drawText (holds ? "hold " + juce::String (done + 1) + "/4" : juce::String ("takes"), row, juce::Justification::centredRight, false);
    for (int j = 0; j < 4; ++j)
    {
        const RF dot (static_cast<float> (dots.getX() + 12 * j), dots.getY() + dots.getHeight() / 2.0f - 4.0f, 8.0f, 8.0f);
        g.setColour (holds && j < done ? green : mutedBorderColour());
        g.fillRoundedRectangle (dot, 2.0f);
        // The dot after the finished ones is the hold now being taken. Its ring is bright while
        // the voice is heard and faint while waiting; outside the holds state no dot is filled or
        // ringed.
        if (holds && j == done)
        {
            g.setColour (withAlpha (juce::Colours::white, cal.hearingVoice.load() ? 0.95f : 0.4f));
            g.drawRoundedRectangle (dot.expanded (1.5f), 2.5f, 1.0f);
        }
    }
}

// Fills the card from the top down: heading, prompt, capture row, then the five vowel columns.
// Each part is cut from what the one before left over, so moving a block changes the room of all
// that follow. The calibration values used in several places are read once near the start, so the
// parts of one paint agree.
void VoiceSettingsComponent::paintCalibrationCard (juce::Graphics& g)
{
    const auto card = layoutState.tabPageArea.reduced (sc (10.0f));
    if (! hasSize (card))
        return;
    const auto& cal = host.getVoiceCalibration();
    g.setColour (juce::Colour (0xff0b1322));
    g.fillRoundedRectangle (card.toFloat(), 3.0f);
    g.setColour (panelBorderColour());
    g.drawRoundedRectangle (card.toFloat().reduced (0.5f), 3.0f, 1.0f);

    auto J = card.reduced (10, 6);
    // From 7 stall ticks on, the heading, the prompt and the capture light all switch to their
    // no-input form together.
    const bool stalled = display.calibrationStallTicks >= 7;
    // The limits leave the vowel band 25 pixels. With everything shown, 70 - 16 for the heading -
    // 13 for the prompt - 16 for the capture row is 25; without the prompt, 57 - 16 - 16 is 25 as
    // well. That is just enough for the figures under the vowel names, which need 24. When
    // changing a row's height, change these limits with it.
    const bool showPrompt = J.getHeight() >= 70, showCapture = J.getHeight() >= 57;
    const bool holds = cal.state.load() == 2;
    const int done = juce::jlimit (0, 4, cal.holdIndex.load());
    const bool capturing = cal.hearingVoice.load();
    const int currentVowel = juce::jlimit (0, 4, cal.vowelIndex.load());
    auto header = J.removeFromTop (juce::jmin (16, J.getHeight()));

    if (holds)
    {
        // The dots and the hold count are cut from the right first, so the heading drawn
        // afterwards gets only the width that remains and cannot run under them. Here 3 * 11 + 7
        // makes the 40 pixels.
        const auto dots = header.removeFromRight (juce::jmin (40, header.getWidth()));
        for (int j = 0; j < 4; ++j)
        {
            const RF dot (static_cast<float> (dots.getX() + 11 * j), dots.getCentreY() - 3.5f, 7.0f, 7.0f);
            g.setColour (j < done ? green : mutedBorderColour());
            g.fillRoundedRectangle (dot, 1.5f);
            if (j == done)
            {
                g.setColour (withAlpha (juce::Colours::white, capturing ? 0.95f : 0.4f));
                g.drawRoundedRectangle (dot.expanded (1.5f), 2.0f, 1.0f);
            }
        }
        header.removeFromRight (juce::jmin (6, header.getWidth()));
        g.setFont (makeSairaSemiBoldFont (10.0f));
        g.setColour (withAlpha (juce::Colours::white, 0.75f));
        g.drawText ("hold " + juce::String (done + 1) + " of 4", header.removeFromRight (juce::jmin (58, header.getWidth())),
                    juce::Justification::centredRight, false);
    }
    g.setFont (makeSairaSemiBoldFont (14.0f));
    g.setColour (stalled ? red : juce::Colours::white);
    g.drawText (stalled ? juce::String ("No input - check the mic below") : cal.describeStep(), header,
                juce::Justification::centredLeft, false);

    if (showPrompt)
    {
        g.setFont (makeSairaRegularFont (10.0f));
        g.setColour (withAlpha (juce::Colours::white, 0.55f));
        g.drawText (stalled ? juce::String ("Calibration needs the mic running to hear you") : cal.describePrompt(),
                    J.removeFromTop (juce::jmin (13, J.getHeight())), juce::Justification::centredLeft, false);
    }
    if (showCapture)
    {
        J.removeFromTop (juce::jmin (2, J.getHeight()));
        auto row = J.removeFromTop (juce::jmin (11, J.getHeight()));
        // A stall overrides hearingVoice, so the light cannot show CAPTURING beneath the no-input
        // heading.
        const bool live = capturing && ! stalled;
        auto left = row.removeFromLeft (juce::jmin (80, row.getWidth()));
        g.setColour (live ? green : juce::Colour (0xff475569));
        g.fillEllipse (static_cast<float> (left.getX()), left.getCentreY() - 3.5f, 7.0f, 7.0f);
        g.setFont (makeSairaSemiBoldFont (9.0f));
        g.setColour (live ? green : slate);
        g.drawText (live ? "CAPTURING" : "waiting", left.withTrimmedLeft (juce::jmin (11, left.getWidth())),
                    juce::Justification::centredLeft, false);
        g.setColour (juce::Colour (0xff0f1a2b));
        g.fillRoundedRectangle (row.toFloat(), 2.0f);
        // The level bar is linear in decibels from -60 to 0. An RMS of 0.1 is -20 dB and fills 40
        // / 60, two thirds of the row; silence is held at -60 and gives an empty bar, and anything
        // above 1.0 stays at full width.
        const float db = juce::Decibels::gainToDecibels (cal.currentRms.load(), -60.0f);
        g.setColour (live ? green : sky);
        g.fillRoundedRectangle (row.toFloat().withWidth (row.getWidth() * juce::jlimit (0.0f, 1.0f, (db + 60.0f) / 60.0f)), 2.0f);
        J.removeFromTop (juce::jmin (3, J.getHeight()));
    }

    const auto band = J.removeFromTop (juce::jmin (26, J.getHeight())).toFloat();
    // Five equal columns, each drawn 2 pixels in from both sides, which leaves 4 pixels between
    // neighbours.
    const float cw = band.getWidth() / 5.0f;
    const float progress = juce::jlimit (0.0f, 1.0f, cal.progress.load());
    for (int q = 0; q < 5; ++q)
    {
        // Vowels before the current one are finished: their results are no longer written.
        const bool finishedVowel = q < currentVowel || ! holds;
        const auto& slot = cal.profile.vowels[q];
        // The order of the tests matters: isMeasured is not reached for a vowel still in progress,
        // and reps, f1 and f2 are read only once captured is true. A vowel that was passed without
        // a measurement stays grey and shows "--".
        const bool captured = holds && finishedVowel && slot.isMeasured();
        const bool current = holds && q == currentVowel;
        // With the third vowel current and one hold done, the first two columns show their stored
        // reps, up to 4, the third has one green dot and a ring on the second, and the last two
        // have none.
        const int n = captured ? juce::jmin (4, static_cast<int> (slot.reps)) : (current ? done : 0);
        const RF col (band.getX() + q * cw + 2.0f, band.getY(), std::max (0.0f, cw - 4.0f), band.getHeight());
        g.setColour (juce::Colour (0xff0f1a2b));
        g.fillRoundedRectangle (col, 3.0f);
        if (current)
        {
            g.setColour (juce::Colour (0x3322c55e));
            g.fillRoundedRectangle (col.withWidth (col.getWidth() * progress), 3.0f);
            g.setColour (juce::Colour (0x8022c55e));
            g.drawRoundedRectangle (col.reduced (0.5f), 3.0f, 1.0f);
        }
        const float inner = std::max (0.0f, col.getWidth() - 8.0f);
        // The dots take 3 * 9 + 6 = 33 pixels at the right and the name gets the rest. In a column
        // 60 wide, inner is 52 and the name has 19; if inner is below 33, the name box shrinks to
        // nothing.
        const float k = std::min (inner, 33.0f);
        g.setFont (makeSairaSemiBoldFont (10.0f));
        g.setColour (captured ? green : (current ? juce::Colours::white : slate));
        const RF nameBox (col.getX() + 4.0f, col.getY() + 1.0f, inner - k, std::min (col.getHeight() - 2.0f, 12.0f));
        g.drawText (calVowelNames[q], nameBox, juce::Justification::centredLeft, false);
        for (int j = 0; j < 4; ++j)
        {
            const RF dot (col.getX() + 4.0f + inner - k + 9.0f * j, nameBox.getCentreY() - 3.0f, 6.0f, 6.0f);
            g.setColour (j < n ? green : mutedBorderColour());
            g.fillRoundedRectangle (dot, 1.5f);
            if (current && j == n)
            {
                g.setColour (withAlpha (juce::Colours::white, capturing ? 0.95f : 0.4f));
                g.drawRoundedRectangle (dot.withSizeKeepingCentre (9.0f, 9.0f), 2.0f, 1.0f);
            }
        }
        // The figures start 13 pixels down, under the name and the dots, and are left out when the
        // column is too low for both lines. The cast drops the fraction, so 512.9 shows as 512.
        if (col.getHeight() >= 24.0f)
        {
            g.setFont (makeSairaRegularFont (9.0f));
            g.setColour (withAlpha (juce::Colours::white, captured ? 0.7f : 0.28f));
            const auto text = captured ? juce::String (static_cast<int> (slot.f1)) + " / " + juce::String (static_cast<int> (slot.f2))
                                       : juce::String ("--");
            g.drawText (text, RF (col.getX(), col.getY() + 13.0f, col.getWidth(), std::max (0.0f, col.getHeight() - 13.0f)),
                        juce::Justification::centred, false);
        }
    }
}

void VoiceSettingsComponent::paintTuneTab (juce::Graphics& g)
{
    const auto& L = layoutState;
    const auto accent = getTheme().getAccentColour();
    if (hasSize (L.detectedKeyArea))
    {
        // The listening text and the chips share this area, so only one is drawn. pressPageChecks
        // likewise ignores the chips while listening.
        if (display.keyListening)
        {
            g.setFont (makeSairaRegularFont (10.0f));
            g.setColour (juce::Colour (0xff8b97a8));
            g.drawText (keyListeningText (display.keyNotesHeard),
                        L.detectedKeyArea.withTrimmedLeft (juce::jmin (L.detectedKeyArea.getWidth(), sc (44.0f))),
                        juce::Justification::centredLeft, true);
        }
        else
        {
            // At most three chips are drawn, and the first candidate stands out with a stronger
            // fill, border and text.
            for (int m = 0; m < juce::jmin (3, display.keyCandidates.size()); ++m)
            {
                const auto chip = L.detectedKeyChips[static_cast<size_t> (m)].toFloat();
                g.setColour (withAlpha (accent, m == 0 ? 0.2f : 0.1f));
                g.fillRoundedRectangle (chip, 4.0f);
                g.setColour (withAlpha (accent, m == 0 ? 0.7f : 0.3f));
                g.drawRoundedRectangle (chip.reduced (0.5f), 4.0f, 1.0f);
                g.setFont (makeSairaSemiBoldFont (10.0f));
                g.setColour (m == 0 ? juce::Colours::white : withAlpha (juce::Colours::white, 0.75f));
                g.drawText (display.keyCandidates[m], chip, juce::Justification::centred, true);
            }
        }
    }

    const auto lane = L.pitchLaneArea;
    if (! hasSize (lane))
        return;
    // The clip holds the pitch lane and its labels inside the field. It ends when save goes out of
    // scope at the end of the method, so whatever is painted next is not cut off.
    juce::Graphics::ScopedSaveState save (g);
    g.reduceClipRegion (lane);
    const bool tuneActive = display.tuneActive;
    drawDarkField (g, lane.toFloat(), tuneActive ? accent : juce::Colour());
    if (tuneActive)
    {
        g.setColour (green);
        g.drawRoundedRectangle (lane.toFloat().reduced (0.75f), 3.0f, 1.5f);
        g.setFont (makeSairaSemiBoldFont (8.0f));
        g.drawText ("TUNE", lane.getX() + lane.getWidth() / 2 - 16, lane.getY() + 1, 32, 9, juce::Justification::centred, true);
    }
    // The one-pixel inset keeps the lane's content off the border. It is applied only when more
    // than 2 pixels remain each way; otherwise an empty rectangle is passed.
    const auto inner = lane.getWidth() > 2 && lane.getHeight() > 2 ? lane.reduced (1) : R();
    paintPitchLane (g, inner.toFloat(), display.laneSpanSemitones, laneCentre, true, tuneActive, false);

    g.setFont (makeSairaRegularFont (9.0f));
    g.setColour (juce::Colour (0xff475569));
    g.drawText (juce::String (juce::roundToInt (display.laneSpanSemitones)) + " st  (scroll to zoom)", lane.getRight() - 112,
                lane.getY() + 1, 108, 10, juce::Justification::right, true);
    // Loaded once, so the test and the printed name use the same note even if the tracker changes
    // it meanwhile. A negative value means there is no target, and the label is left out.
    const int target = host.getVoiceTracker().nearestScaleNoteOut.load();
    if (target >= 0)
    {
        g.setFont (makeSairaSemiBoldFont (12.0f));
        g.setColour (green);
        g.drawText (juce::String::charToString (0x2192) + " " + voiceNoteName (target), lane.getRight() - 74, lane.getBottom() - 16, 70,
                    14, juce::Justification::right, true);
    }
}

// Draws the rows in the order of routeSlots. Two indexes run side by side: j is the row and picks
// the areas, r is the route kind and picks the colour, the flags and the levels. Mixing them up
// would show one route's state on another's row.
void VoiceSettingsComponent::paintRouteRows (juce::Graphics& g)
{
    const auto& L = layoutState;
    const auto& order = host.getVoicePanelState().routeSlots;
    // With no routes the hint is the only thing drawn, and it returns before the list clip is set,
    // as its area is separate from the list's.
    if (order.empty())
    {
        if (hasSize (L.routesEmptyNoteArea))
        {
            g.setFont (makeSairaRegularFont (11.0f));
            g.setColour (slate);
            g.drawFittedText ("No routes yet. Add one to send part of your voice - loudness, pitch, vowel - to a synth parameter.",
                              L.routesEmptyNoteArea.reduced (sc (4.0f), 0), juce::Justification::centredLeft, 2);
        }
        return;
    }
    juce::Graphics::ScopedSaveState save (g);
    if (hasSize (L.routesListArea))
        g.reduceClipRegion (L.routesListArea);
    auto& tracker = host.getVoiceTracker();
    for (size_t j = 0; j < order.size() && j <= 10; ++j)
    {
        // Clamped so that the lookups by r below stay inside the route tables whatever the saved
        // list holds.
        const int r = juce::jlimit (0, kNumVoiceRoutes - 1, order[j]);
        const auto c = voiceRouteColour (r);
        const auto row = L.routeRowAreas[j];
        if (! hasSize (row))
            continue;
        const bool selected = r == selectedRoute;
        drawPanelFrame (g, row.toFloat(), selected, static_cast<int> (j) == display.hoveredRouteRow, c);
        if (selected)
        {
            g.setColour (withAlpha (c, 0.1f));
            g.fillRoundedRectangle (row.toFloat().reduced (1.0f), 2.0f);
        }
        g.setColour (withAlpha (c, selected ? 0.95f : 0.35f));
        g.fillRoundedRectangle (RF (row.getX() + 2.0f, row.getY() + 2.0f, static_cast<float> (juce::jmax (0, sc (3.0f))),
                                    static_cast<float> (juce::jmax (0, row.getHeight() - 4))),
                                1.0f);

        const auto meter = L.routeMeterAreas[j];
        if (r == learnRoute)
        {
            g.setColour (yellow);
            g.drawRoundedRectangle (row.toFloat().reduced (0.5f), 2.0f, 1.5f);
        }

        const auto grip = L.routeGripAreas[j];
        if (hasSize (grip))
        {
            // The three grip dots spread with the row: a height of 30 puts them 6.6 pixels apart,
            // while at 16 the 3.52 is raised to 4 so the 3-pixel dots stay separate.
            const float gap = std::max (4.0f, row.getHeight() * 0.22f);
            g.setColour (withAlpha (lightTextColour(), 0.8f));
            for (int k = -1; k <= 1; ++k)
                g.fillRect (RF (grip.getCentreX() - 1.5f, grip.getCentreY() - 1.5f + k * gap, 3.0f, 3.0f));
        }

        const auto flipArea = L.routeFlipAreas[j];
        if (hasSize (flipArea))
        {
            const bool flipped = tracker.routeInvert[static_cast<size_t> (r)].load();
            const auto f = flipArea.toFloat();
            const float mid = f.getCentreY();
            // The shaft is the same either way; only the head changes ends. For an area from x =
            // 100 to 120, the normal arrow has its tip at 118 and its barbs at 114.5, and the
            // flipped one its tip at 102 and its barbs at 105.5, so the sign of back must follow
            // the side of the tip.
            const float tip = flipped ? f.getX() + 2.0f : f.getRight() - 2.0f;
            const float back = flipped ? 3.5f : -3.5f;
            juce::Path arrow;
            arrow.startNewSubPath (f.getX() + 2.0f, mid);
            arrow.lineTo (f.getRight() - 2.0f, mid);
            arrow.startNewSubPath (tip + back, mid - 3.0f);
            arrow.lineTo (tip, mid);
            arrow.lineTo (tip + back, mid + 3.0f);
            g.setColour (flipped ? c : withAlpha (lightTextColour(), 0.75f));
            g.strokePath (arrow, juce::PathStrokeType (1.8f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }

        if (meter.getWidth() >= 8)
        {
            drawDarkField (g, meter.toFloat(), c.withAlpha (static_cast<juce::uint8> (0x59)));
            const auto* on = tracker.routeFields (r).on;
            // A route whose fields give no on switch is drawn dimmed, like one that is switched
            // off.
            const float d = on != nullptr && on->load() ? 1.0f : 0.35f;
            const RF inner (meter.getX() + 2.0f, meter.getY() + 1.5f, std::max (0.0f, meter.getWidth() - 4.0f),
                            std::max (0.0f, meter.getHeight() - 3.0f));
            const float in = juce::jlimit (0.0f, 1.0f, tracker.routeInput[static_cast<size_t> (r)].load());
            const float outValue = juce::jlimit (0.0f, 1.0f, tracker.routeOutput[static_cast<size_t> (r)].load());
            // The input is a faint bar of full height, and the output a stronger one over its
            // lower half, so both can be read at once. With 40 pixels inside, an input of 0.5
            // fills 20 and an output of 0.25 fills 10. Both fade together when the route is off.
            g.setColour (c.withAlpha (d * 0.28f));
            g.fillRoundedRectangle (inner.withWidth (inner.getWidth() * in), 1.0f);
            g.setColour (c.withAlpha (d));
            g.fillRoundedRectangle (RF (inner.getX(), inner.getCentreY(), inner.getWidth() * outValue, inner.getHeight() / 2.0f), 1.0f);
        }
        // The sweep badge goes over the meter, so the meter's field does not hide it.
        if (r == learnRoute && hasSize (meter))
        {
            g.setColour (yellow);
            g.setFont (makeSairaSemiBoldFont (8.0f));
            g.drawText ("SWEEP", meter, juce::Justification::centred, true);
        }
    }
}

} // namespace tq
