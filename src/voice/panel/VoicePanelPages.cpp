// The voice panel's tab pages, laid out inside the page content area.

#include "voice/panel/VoiceSettingsComponent.h"

#include "voice/panel/VoicePanelRects.h"

#include "app/UiStyle.h"
#include "voice/engine/VoiceProfile.h"
#include "voice/engine/VoiceTracker.h"

#include <cmath>

namespace tq
{
using namespace panelrects;

namespace
{

// A label's width: the layout's, or what its text needs at the label's font when that is more.
int labelWidth (juce::Label& label, int width)
{
    // Measured with the look and feel's own label font, the one the label is drawn with, so the
    // fit matches what is painted. The width is rounded up and the left and right borders added:
    // text of 61.2 px with borders of 5 px either side needs 62 + 10 = 72 px, which wins over a
    // layout width of 70 but not over one of 80.
    const auto font = label.getLookAndFeel().getLabelFont (label);
    const auto border = label.getBorderSize();
    const int needed = static_cast<int> (std::ceil (font.getStringWidthFloat (label.getText()))) + border.getLeftAndRight();
    return juce::jmax (width, needed);
}

// Two toggles side by side: half the row each, unless one needs more than its half and the
// other leaves it the room.
void placeTogglePair (juce::Rectangle<int> row, int gap, juce::ToggleButton& left, juce::ToggleButton& right)
{
    // Measures a toggle by resizing the toggle itself: the height goes in first, then JUCE fits
    // the width to the text. The bounds left behind are temporary and are replaced by the two
    // setBounds calls at the end, so nothing may return before those.
    const auto needed = [&row] (juce::ToggleButton& t)
    {
        t.setSize (1, row.getHeight());
        t.changeWidthToFitText();
        return t.getWidth();
    };
    // `room` is what both toggles share once the gap is out. For a row of 210 and a gap of 10,
    // room is 200 and half is 100.
    const int half = (row.getWidth() - gap) / 2, room = row.getWidth() - gap;
    const int leftNeeds = needed (left), rightNeeds = needed (right);
    int width = half;
    // With half 100 and room 200, needs of 130 and 60 give the left 130. Needs of 130 and 90 give
    // it 110, so the right still fits. Needs of 130 and 120 would leave it 80, so the outer jmax
    // falls back to equal halves. The next branch mirrors this for a wide right toggle, with the
    // left never cut below its own need.
    if (leftNeeds > half)
        width = juce::jmax (half, juce::jmin (leftNeeds, room - rightNeeds));
    else if (rightNeeds > half)
        width = juce::jmin (half, juce::jmax (leftNeeds, room - rightNeeds));
    left.setBounds (row.removeFromLeft (width));
    row.removeFromLeft (gap);
    right.setBounds (row);
}

} // namespace

// Places a label and its box from the left of `row` and leaves the rest of the row in the caller's
// rectangle, so further controls can follow on the same line, as the key row of the Tune page
// does.
void VoiceSettingsComponent::placeLabelledCombo (R& row, juce::Label* label, float labelUnits, juce::ComboBox& box,
                                                 float minimumUnits)
{
    // A null label takes no width, so the box starts at the row's left edge; this is how a second
    // box can share the label of the one before it.
    if (label != nullptr)
        label->setBounds (takeLeft (row, labelWidth (*label, sc (labelUnits))));
    // The box takes its width at full row height and is then inset by sc (2) above and below, so
    // it sits slightly lower than the row is tall while the row's arithmetic stays unchanged.
    box.setBounds (takeLeft (row, measureComboWidth (box, sc (minimumUnits))).reduced (0, sc (2.0f)));
}

// Runs the layout of the current tab. Each page function carves its own copy of the rectangle from
// the top down and ends by storing the height it wants in layoutState.contentHeightNeeded; an
// unknown tab leaves that value, and all bounds, as they were.
void VoiceSettingsComponent::layoutPage (R page)
{
    switch (currentTab)
    {
        case tabCal: layoutCalPage (page); break;
        case tabInput: layoutInputPage (page); break;
        case tabTrack: layoutTrackPage (page); break;
        case tabTune: layoutTunePage (page); break;
        case tabRoutes: layoutRoutesPage (page); break;
        case tabTrig: layoutTrigPage (page); break;
        case tabOut: layoutOutPage (page); break;
        default: break;
    }
}

namespace
{

// Steps of the calibration cards VOLUME, PITCH and VOWELS.
int calibrationStepCount (int card) { return card == 0 ? 3 : (card == 1 ? 2 : 1); }

} // namespace

// Lays out the calibration page in one pass, but works out the open card's height before any card
// is placed. `guided`, `advice` and `openHeight` collect the heights of the optional parts so the
// total at the end follows what is really shown.
void VoiceSettingsComponent::layoutCalPage (R page)
{
    auto& L = layoutState;
    int done = 0;
    // A card counts as done at a progress of 1 or more. Three done cards remove the guided setup
    // button below, unless a guided run is in progress.
    for (const float p : display.calCardProgress)
        done += p >= 1.0f ? 1 : 0;

    // Guided row.
    int guided = 0;
    // layoutState outlives a layout, so optional areas are emptied first; otherwise an area from
    // an earlier layout would stay in place after its text is gone.
    L.guidedStatusArea = {};
    if (display.guidedSetupRunning)
    {
        auto row = takeTop (page, sc (24.0f));
        // During a run the button shrinks to sc (70) at the right and the status text gets what
        // remains to its left.
        cal.guidedSetupButton.setBounds (takeRight (row, sc (70.0f)));
        takeRight (row, sc (8.0f));
        L.guidedStatusArea = row;
        takeTop (page, sc (8.0f));
        // The parts are scaled one by one, just as they were taken. Scaling gives whole pixels, so
        // one scaled sum could differ from the rows by a pixel.
        guided = sc (8.0f) + sc (24.0f);
    }
    else if (done < 3)
    {
        auto row = takeTop (page, sc (28.0f));
        // Before a run the button is centred and up to sc (230) wide, narrower when the page is.
        const int w = juce::jmin (row.getWidth(), sc (230.0f));
        cal.guidedSetupButton.setBounds (row.withSizeKeepingCentre (w, sc (28.0f)));
        takeTop (page, sc (8.0f));
        guided = sc (8.0f) + sc (28.0f);
    }
    else
    {
        cal.guidedSetupButton.setBounds ({});
    }

    // Advice.
    int advice = 0;
    L.latencyAdviceArea = {};
    if (display.latencyAdviceText.isNotEmpty())
    {
        L.latencyAdviceArea = takeTop (page, sc (15.0f));
        takeTop (page, sc (5.0f));
        advice = sc (15.0f) + sc (5.0f);
    }
    // The round-trip test under the advice it informs, its status line beside it.
    {
        auto row = takeTop (page, sc (22.0f));
        frame.latencyTestButton.setBounds (takeLeft (row, juce::jmin (row.getWidth(), buttonWidth (frame.latencyTestButton, 120.0f))));
        takeLeft (row, sc (8.0f));
        latencyTestLabel.setBounds (row);
        frame.latencyTestButton.setVisible (true);
        latencyTestLabel.setVisible (true);
        takeTop (page, sc (6.0f));
        // Added to `advice` rather than assigned, because the test row is there with or without
        // advice text: the total is 28 units without the text and 48 with it.
        advice += sc (22.0f) + sc (6.0f);
    }
    takeTop (page, sc (2.0f));

    // The open card's rows: description, (VOWELS: profile note and vowel names), then its steps.
    const int open = currentCalCard >= 0 && currentCalCard < 3 ? currentCalCard : -1;
    const int steps = open >= 0 ? calibrationStepCount (open) : 0;
    // The stored step is clamped to the card's own count, so exactly one step of an open card is
    // expanded. PITCH has two steps, so a stored 2 becomes 1.
    const int current = open >= 0 ? juce::jlimit (0, steps - 1, display.calCardStep[static_cast<size_t> (open)]) : -1;
    // The row with the vowel names grows from 52 to 62 units as soon as one of the five example
    // texts is wider than its fifth.
    int vowelRow = sc (52.0f);
    if (open == 2)
    {
        const auto font = makeSairaSemiBoldFont (8.5f);
        // The width available to a text is the card less its 10 units of inset on both sides,
        // split in five, less 6 units between neighbours. A card 320 wide gives 300 / 5 - 6 = 54.
        const float fifth = static_cast<float> (page.getWidth() - sc (20.0f)) / 5.0f - static_cast<float> (sc (6.0f));
        for (int v = 0; v < 5; ++v)
            if (font.getStringWidthFloat (vowelExampleText (v)) > fifth)
                vowelRow = sc (62.0f);
    }
    int openHeight = 0;
    if (open >= 0)
    {
        // This sum must match the carving of the open card further down, take for take. For VOLUME
        // it is 18 + 6 for the description, 100 + 26 + 26 for the steps, 2 * 4 between them and 2
        // * 7 of inset: 198 units.
        openHeight = sc (18.0f) + sc (6.0f);
        if (open == 2)
            openHeight += (display.profileHasAllVowels ? sc (14.0f) + sc (4.0f) : 0) + vowelRow + sc (6.0f);
        for (int i = 0; i < steps; ++i)
            openHeight += (i == current ? sc (100.0f) : sc (26.0f)) + (i > 0 ? sc (4.0f) : 0);
        openHeight += 2 * sc (7.0f);
    }

    // Everything that belongs to an open card is emptied before the cards are placed, so closed
    // cards and collapsed steps keep no bounds from the card that was open before.
    L.calStepRowAreas.fill ({});
    L.calStepHitAreas.fill ({});
    L.calStepValueAreas.fill ({});
    L.calVowelRowArea = L.calProfileRowArea = {};
    for (int i = 0; i < numCalSteps; ++i)
    {
        cal.calStepButtons[static_cast<size_t> (i)].setBounds ({});
        cal.calRedoButtons[static_cast<size_t> (i)].setBounds ({});
    }
    cal.resetVowelsButton.setBounds ({});
    // This button is placed by the trigger page, which shares it with this group of controls, so
    // its bounds have to be dropped here.
    cal.triggerClearButton.setBounds ({});
    cal.calProfileLabel.setBounds ({});

    for (int c = 0; c < 3; ++c)
    {
        const auto ci = static_cast<size_t> (c);
        // Cards are stacked in fixed order and the open one expands in place, pushing the later
        // ones down.
        L.calCardAreas[ci] = takeTop (page, c == open ? openHeight : sc (30.0f));
        // The header is the card's top 7 units of inset plus its 18-unit text row, for open and
        // closed cards alike.
        L.calCardHeaderAreas[ci] = L.calCardAreas[ci].withHeight (juce::jmin (L.calCardAreas[ci].getHeight(), sc (7.0f) + sc (18.0f)));
        takeTop (page, sc (4.0f));
    }

    if (open >= 0)
    {
        // Repeats the terms of `openHeight` in the same order. A row added here must be added
        // there too, or the last step loses its space.
        auto inner = L.calCardAreas[static_cast<size_t> (open)].reduced (sc (10.0f), sc (7.0f));
        takeTop (inner, sc (18.0f));
        takeTop (inner, sc (6.0f));
        if (open == 2)
        {
            if (display.profileHasAllVowels)
            {
                L.calProfileRowArea = takeTop (inner, sc (14.0f));
                takeTop (inner, sc (4.0f));
            }
            L.calVowelRowArea = takeTop (inner, vowelRow);
            takeTop (inner, sc (6.0f));
        }
        for (int i = 0; i < steps; ++i)
        {
            const auto si = static_cast<size_t> (i);
            if (i > 0)
                takeTop (inner, sc (4.0f));
            L.calStepRowAreas[si] = takeTop (inner, i == current ? sc (100.0f) : sc (26.0f));
            // A collapsed step has just its row area; its buttons keep the empty bounds set above.
            if (i != current)
                continue;
            auto body = L.calStepRowAreas[si].reduced (sc (11.0f), sc (8.0f));
            // The controls sit in a strip at the foot of the expanded step: 100 units less 2 * 8
            // of inset leaves 84, of which the strip takes the lowest 26.
            auto strip = body.removeFromBottom (juce::jmin (body.getHeight(), sc (26.0f)));
            // Stored before the strip is carved up, so the area covers the full width, buttons
            // included.
            L.calStepHitAreas[si] = strip;
            cal.calStepButtons[si].setBounds (takeLeft (strip, sc (30.0f)));
            takeLeft (strip, sc (8.0f));
            if (open == 2)
            {
                // Taken from the right before the redo button, which makes it the outermost
                // control of the VOWELS strip.
                cal.resetVowelsButton.setBounds (takeRight (strip, sc (64.0f)));
                takeRight (strip, sc (6.0f));
            }
            // Redo appears once the step has a recording. For VOWELS it also appears while a
            // capture is running or a hold is pending, where any index from 0 up means pending.
            const bool redo = display.calStepRecorded[si]
                              || (open == 2 && (display.vowelCaptureActive || display.pendingVowelHold >= 0));
            if (redo)
            {
                cal.calRedoButtons[si].setBounds (takeRight (strip, sc (58.0f)));
                takeRight (strip, sc (8.0f));
            }
            // Taken after the optional buttons, so the value moves right into their place when
            // they are absent.
            L.calStepValueAreas[si] = takeRight (strip, sc (86.0f));
            takeRight (strip, sc (6.0f));
        }
    }

    takeTop (page, sc (8.0f));
    auto row = takeTop (page, sc (24.0f));
    const int saveW = buttonWidth (cal.profileSaveAsButton, 48.0f);
    const int scanW = buttonWidth (cal.profileScanButton, 46.0f);
    const int resetW = buttonWidth (cal.resetButton, 50.0f);
    // The group's width is summed first so that box and buttons can be centred as one block. With
    // buttons of 48, 46 and 50 it is 150 + 6 + 48 + 4 + 46 + 4 + 50 = 308 units.
    const int group = juce::jmin (row.getWidth(), sc (150.0f) + sc (6.0f) + saveW + sc (4.0f) + scanW + sc (4.0f) + resetW);
    auto g = row.withSizeKeepingCentre (group, row.getHeight());
    // A copy made before the takes below eat into `g`; the name row needs the group's original
    // left edge and width.
    const auto nameRowLeft = g;
    const int boxW = measureComboWidth (cal.calProfileBox, sc (150.0f));
    cal.calProfileBox.setBounds (takeLeft (g, boxW));
    takeLeft (g, sc (6.0f));
    cal.profileSaveAsButton.setBounds (takeLeft (g, saveW));
    takeLeft (g, sc (4.0f));
    cal.profileScanButton.setBounds (takeLeft (g, scanW));
    takeLeft (g, sc (4.0f));
    cal.resetButton.setBounds (takeLeft (g, resetW));

    // The name SAVE AS proposes under the box it fills, and DEL for the chosen library entry.
    takeTop (page, sc (4.0f));
    auto nameRow = takeTop (page, sc (22.0f)).withX (nameRowLeft.getX()).withWidth (nameRowLeft.getWidth());
    // Given the width of the profile box above, so the two line up and the delete button starts
    // where the save button does.
    cal.calProfileNameEditor.setBounds (takeLeft (nameRow, boxW));
    takeLeft (nameRow, sc (6.0f));
    cal.calProfileDeleteButton.setBounds (takeLeft (nameRow, buttonWidth (cal.calProfileDeleteButton, 40.0f)));

    // The body size under the profile it scales, "SIZE x" before its field.
    takeTop (page, sc (4.0f));
    auto sizeRow = takeTop (page, sc (22.0f));
    sizeRow = sizeRow.withSizeKeepingCentre (juce::jmin (sizeRow.getWidth(), sc (44.0f) + sc (6.0f) + sc (52.0f)), sizeRow.getHeight());
    // The label and field of the body size are kept as areas in layoutState, not as component
    // bounds. The centred row is 44 + 6 + 52 units, and the field takes the 52 left over.
    L.bodySizeLabelArea = takeLeft (sizeRow, sc (44.0f));
    takeLeft (sizeRow, sc (6.0f));
    L.bodySizeFieldArea = sizeRow;

    const int closed = open >= 0 ? 2 : 3;
    // The open card is already counted in openHeight, so the 30-unit cards number two with a card
    // open and three without. With VOLUME open, the idle guided button and no advice text the sum
    // is 36 + 28 + 198 + 2 + 18 + 8 + 24 + 60 + 12 + 52 = 438 units.
    L.contentHeightNeeded = guided + advice + openHeight + sc (2.0f) + sc (18.0f) + sc (8.0f) + sc (24.0f)
                            + sc (30.0f) * closed + 3 * sc (4.0f) + 2 * (sc (4.0f) + sc (22.0f));
}

void VoiceSettingsComponent::layoutInputPage (R page)
{
    auto& L = layoutState;
    // The status row exists while there is gain advice; without it the controls are both hidden
    // and emptied and the block below moves up.
    if (display.gainAdviceCount > 0)
    {
        input.inputStatusLabel.setVisible (true);
        auto row = takeTop (page, sc (22.0f));
        // The fix button is offered for a positive gain change. For zero or negative advice it
        // gets an empty rectangle and the status text runs over the full row.
        const bool fix = display.gainAdviceDb > 0.0f;
        input.fixGainButton.setVisible (fix);
        input.fixGainButton.setBounds (fix ? takeRight (row, sc (50.0f)) : R());
        if (fix)
            takeRight (row, sc (6.0f));
        input.inputStatusLabel.setBounds (row);
        takeTop (page, sc (6.0f));
    }
    else
    {
        input.inputStatusLabel.setVisible (false);
        input.inputStatusLabel.setBounds ({});
        input.fixGainButton.setVisible (false);
        input.fixGainButton.setBounds ({});
    }
    input.autoGainToggle.setBounds ({});
    takeTop (page, sc (8.0f));

    const int K = sc (50.0f), C = sc (60.0f), g = sc (4.0f);
    // The height of one knob group: the knob, 11 units and 3 units, 64 in all.
    const int G = K + sc (11.0f) + sc (3.0f);
    // The taller of the two columns decides. Three knob groups come to 2 * 8 + 15 + 3 * 64 = 223
    // units, the curve with its preset box to 6 + 252 + 22 = 280, so the curve side sets the
    // height.
    const int blockHeight = juce::jmax (2 * sc (8.0f) + sc (15.0f) + 3 * G, sc (6.0f) + sc (252.0f) + sc (22.0f));
    auto block = takeTop (page, blockHeight);
    // The knobs are taken first with a fixed width of 3 * 60 + 2 * 4 = 188 units, so on a narrow
    // page it is the curve pad that gives way.
    auto knobs = takeRight (block, 3 * C + 2 * g);
    takeRight (block, sc (12.0f));
    // The pad stays square: its side is the smaller of the remaining width and the height left
    // above the preset box, and never negative. A page 420 wide leaves 420 - 188 - 12 = 220, below
    // the 252 that the height allows.
    const int size = juce::jmax (0, juce::jmin (block.getWidth(), block.getHeight() - sc (6.0f) - sc (22.0f)));
    input.inputCurvePad.setBounds (block.getX(), block.getY(), size, size);
    input.inputCurvePresetBox.setBounds (block.getX(), block.getY() + size + sc (6.0f), size, sc (22.0f));

    addKnobGroup (knobs, "Input", &input.gainKnob, &input.lowCutKnob, &input.highCutKnob, nullptr, nullptr, G, K, C, g);
    addKnobGroup (knobs, "Note Gate", &input.gateOnKnob, &input.gateOffKnob, &input.averagingKnob, &input.linkGateOffToggle,
                  nullptr, G, K, C, g);
    addKnobGroup (knobs, "Loudness Range", &input.quietKnob, &input.fullKnob, nullptr, nullptr, &input.anchorQuietToGateToggle,
                  G, K, C, g);
    // This total is the same with and without the advice row.
    L.contentHeightNeeded = sc (40.0f) + sc (10.0f) + sc (8.0f) + blockHeight;
}

void VoiceSettingsComponent::layoutTrackPage (R page)
{
    auto& L = layoutState;
    L.scopeArea = takeTop (page, sc (132.0f));
    takeTop (page, sc (8.0f));
    // The gate handle works over the whole scope, so it shares its rectangle; code that moves the
    // scope must keep the two equal.
    L.gateHandleArea = L.scopeArea;

    auto row = takeTop (page, sc (24.0f));
    placeLabelledCombo (row, &track.noteEntryLabel, 72.0f, track.noteEntryBox, 190.0f);
    takeTop (page, sc (6.0f));
    row = takeTop (page, sc (26.0f));
    placeLabelledCombo (row, &track.styleLabel, 88.0f, track.styleBox, 110.0f);

    takeTop (page, sc (6.0f));
    // Captions and knobs are cut as two strips one above the other, and both addKnobRow calls work
    // on the same pair, so the order of the calls is the order of the groups.
    auto titles = takeTop (page, sc (11.0f));
    takeTop (page, sc (4.0f));
    auto knobs = takeTop (page, sc (50.0f));
    addKnobRow (titles, knobs, "Detect", { &track.clarityKnob, &track.breathKnob });
    addKnobRow (titles, knobs, "Note", { &track.velWindowKnob, &track.splitKnob, &track.releaseKnob });

    takeTop (page, sc (10.0f));
    row = takeTop (page, sc (22.0f));
    placeTogglePair (row, sc (10.0f), track.holdThroughConsonantsToggle, track.voicelessStartsNotesToggle);

    // Summed by hand, so a row added to or taken from this page has to be changed here as well.
    L.contentHeightNeeded = sc (132.0f) + sc (50.0f) + 3 * sc (24.0f) + sc (22.0f) + sc (11.0f) + sc (10.0f)
                            + 2 * sc (8.0f) + sc (6.0f) + sc (4.0f);
}

void VoiceSettingsComponent::layoutTunePage (R page)
{
    auto& L = layoutState;
    auto row = takeTop (page, sc (24.0f));
    placeLabelledCombo (row, &tune.tunePresetLabel, 44.0f, tune.tunePresetBox, 150.0f);

    takeTop (page, sc (6.0f));
    row = takeTop (page, sc (24.0f));
    placeLabelledCombo (row, &tune.keyLabel, 30.0f, tune.keyRootBox, 50.0f);
    takeLeft (row, sc (4.0f));
    // No label of its own: root and scale read as one key entry behind the single label.
    placeLabelledCombo (row, nullptr, 0.0f, tune.keyScaleBox, 84.0f);
    takeLeft (row, sc (8.0f));
    tune.detectKeyButton.setBounds (takeLeft (row, sc (76.0f)).reduced (0, sc (2.0f)));

    takeTop (page, sc (6.0f));
    row = takeTop (page, sc (24.0f));
    placeLabelledCombo (row, &tune.tuneBindLabel, 32.0f, tune.tuneBindBox, 100.0f);
    takeLeft (row, sc (4.0f));
    tune.tuneBindLearnButton.setBounds (takeLeft (row, sc (58.0f)).reduced (0, sc (2.0f)));
    takeLeft (row, sc (12.0f));
    // The toggle takes what the binding controls leave. The output page empties its bounds, so
    // this line is what brings it back.
    tune.keepNotesInKeyToggle.setBounds (row);

    takeTop (page, sc (4.0f));
    L.detectedKeyArea = takeTop (page, sc (20.0f));
    // The chips start 44 units in, while the stored area keeps the full row, including that left
    // part.
    auto chips = L.detectedKeyArea.withTrimmedLeft (juce::jmin (L.detectedKeyArea.getWidth(), sc (44.0f)));
    // A third of the width less the 4-unit gap: 300 units give 96 per chip. Below 192 units the
    // minimum of 60 takes over.
    const int chipW = juce::jmax (sc (60.0f), chips.getWidth() / 3 - sc (4.0f));
    for (auto& chip : L.detectedKeyChips)
    {
        chip = takeLeft (chips, chipW);
        takeLeft (chips, sc (4.0f));
    }

    takeTop (page, sc (8.0f));
    const int knob = sc (52.0f), gap = sc (6.0f), groupGap = sc (20.0f);
    // The width of both groups together: seven knobs, four gaps in the first group and one in the
    // second, and the space between the groups, 7 * 52 + 20 + 5 * 6 = 414 units.
    const int T = 7 * knob + groupGap + 5 * gap;
    auto titles = takeTop (page, sc (11.0f));
    // Titles and knobs are centred with the same width, which keeps the captions over their
    // groups; change one and the other must follow.
    titles = titles.withSizeKeepingCentre (juce::jmin (T, titles.getWidth()), titles.getHeight());
    // Captions are appended and this function never clears the list, so a layout has to start from
    // an empty one or old captions pile up. The first spans 5 * 52 + 4 * 6 = 284 units, leaving
    // 110 for the second, exactly two knobs and a gap.
    L.iconCaptionItems.push_back ({ takeLeft (titles, 5 * knob + 4 * gap), "Correction" });
    takeLeft (titles, groupGap);
    L.iconCaptionItems.push_back ({ titles, "Range" });
    takeTop (page, sc (3.0f));
    auto knobs = takeTop (page, sc (50.0f));
    knobs = knobs.withSizeKeepingCentre (juce::jmin (T, knobs.getWidth()), knobs.getHeight());
    for (auto* k : std::initializer_list<juce::Component*> { &tune.pitchSmoothKnob, &tune.autoTuneKnob, &tune.retuneKnob,
                                                             &tune.flexKnob, &tune.humanizeKnob })
    {
        k->setBounds (takeLeft (knobs, knob));
        takeLeft (knobs, gap);
    }
    // The loop has already taken a gap after the fifth knob, so just the difference is added to
    // reach the full group space.
    takeLeft (knobs, groupGap - gap);
    tune.rangeLowKnob.setBounds (takeLeft (knobs, knob));
    takeLeft (knobs, gap);
    tune.rangeHighKnob.setBounds (takeLeft (knobs, knob));

    takeTop (page, sc (8.0f));
    // The lane has no height of its own; it gets whatever the fixed rows above leave of the page.
    L.pitchLaneArea = page;
    L.contentHeightNeeded = sc (240.0f) + sc (50.0f) + sc (24.0f) + sc (11.0f) + sc (8.0f) + sc (8.0f) + sc (3.0f);
}

void VoiceSettingsComponent::layoutRoutesPage (R page)
{
    auto& L = layoutState;
    const auto& order = host.getVoicePanelState().routeSlots;
    const bool any = ! order.empty();
    // The selected route need not be among the listed ones, for instance when it is not in the
    // slots at all; the caption below then has nothing to name.
    const bool selectedListed = std::find (order.begin(), order.end(), selectedRoute) != order.end();

    routes.vowelMapRoutes.setVisible (false);
    routes.vowelMapRoutes.setBounds ({});
    L.routesEmptyNoteArea = {};
    if (any)
    {
        auto detail = takeTop (page, sc (126.0f));
        auto knobColumn = takeRight (detail, 2 * sc (52.0f) + sc (8.0f));
        takeRight (detail, sc (10.0f));
        // All the curve pads share one rectangle, and so do the smoothing knobs below. Which one
        // is seen depends on visibility, which is not set here.
        for (auto& pad : routes.routeCurvePads)
            pad.setBounds (detail);
        if (selectedListed)
        {
            // Without a listed selection neither caption nor its spacing is taken, so the knobs
            // start 14 units higher.
            L.iconCaptionItems.push_back ({ takeTop (knobColumn, sc (11.0f)), routeKindName (selectedRoute) });
            takeTop (knobColumn, sc (3.0f));
        }
        auto knobRow = takeTop (knobColumn, sc (50.0f));
        const auto smooth = takeLeft (knobRow, sc (52.0f));
        for (auto& k : routes.routeSmoothKnobs)
            k.setBounds (smooth);
        takeLeft (knobRow, sc (8.0f));
        // Two knobs share this second place as well, so they must not be visible together.
        const auto second = takeLeft (knobRow, sc (52.0f));
        routes.dynamicsKnob.setBounds (second);
        routes.vowelSnapKnob.setBounds (second);
        // The lock knob gets a second row for the jaw and tongue routes; for others it is emptied,
        // which also lets the invert toggle move up.
        if (selectedRoute == kRouteJaw || selectedRoute == kRouteTongue)
        {
            takeTop (knobColumn, sc (6.0f));
            auto lockRow = takeTop (knobColumn, sc (50.0f));
            routes.vowelLockKnob.setBounds (takeLeft (lockRow, sc (52.0f)));
        }
        else
        {
            routes.vowelLockKnob.setBounds ({});
        }
        takeTop (knobColumn, sc (6.0f));
        routes.noiseInvertToggle.setBounds (takeTop (knobColumn, sc (20.0f)));
        for (auto& l : routes.routeSmoothLabels)
            l.setBounds ({});
        routes.vowelSnapLabel.setBounds ({});
        routes.vowelLockLabel.setBounds ({});
        takeTop (page, sc (8.0f));
    }
    else
    {
        for (auto& pad : routes.routeCurvePads)
            pad.setBounds ({});
        L.routesEmptyNoteArea = takeTop (page, sc (44.0f));
    }

    L.routeRowAreas.fill ({});
    L.routeMeterAreas.fill ({});
    L.routeFlipAreas.fill ({});
    L.routeGripAreas.fill ({});
    const int n = juce::jmin (static_cast<int> (order.size()), numRouteKinds);
    const int P = sc (26.0f);
    const int total = n * P;
    // The list is as high as its rows, from one up to six; more rows scroll inside it.
    L.routesListArea = any ? takeTop (page, juce::jmax (P, (juce::jmin (total, 6 * P) / P) * P)) : R();
    // Uses the height the list really got, not the one asked for, so the last row stays reachable
    // when the page is short.
    L.routesMaxScroll = juce::jmax (0, total - L.routesListArea.getHeight());
    // The scroll is clamped and then rounded down to a whole row, so the list starts on a row
    // edge. Eight routes of 26 make 208 against a list of 156, a maximum of 52; a scroll of 40
    // becomes 26.
    L.routesScroll = P > 0 ? (juce::jlimit (0, L.routesMaxScroll, L.routesScroll) / P) * P : 0;

    // Toggles and CC boxes are indexed by route kind, the other row controls by position in the
    // list. They need a pass of their own: a kind missing from the list is never reached below,
    // and hiding inside that loop could undo a row already shown.
    for (int k = 0; k < numRouteKinds; ++k)
    {
        routes.routeToggles[static_cast<size_t> (k)].setVisible (false);
        routes.routeCcBoxes[static_cast<size_t> (k)].setVisible (false);
    }
    // Starts above the list by the scrolled distance, so scrolled-off rows still advance `y` and
    // the visible ones land in the right place.
    int y = L.routesListArea.getY() - L.routesScroll;
    const int rowH = juce::roundToInt (24.0f * uiScale), rowGap = juce::roundToInt (2.0f * uiScale);
    for (int i = 0; i < numRouteKinds; ++i)
    {
        const auto ui = static_cast<size_t> (i);
        auto& sourceBox = routes.routeSourceBoxes[ui];
        routes.routeLearnButtons[ui].setVisible (false);
        routes.routePrintDetailBoxes[ui].setVisible (false);
        if (i >= n)
        {
            sourceBox.setVisible (false);
            continue;
        }
        // The slot value comes from the panel state and is used as an array index, hence the
        // clamp.
        const int kind = juce::jlimit (0, numRouteKinds - 1, order[ui]);
        R row (L.routesListArea.getX(), y, L.routesListArea.getWidth(), rowH);
        y += rowH + rowGap;
        // A row counts as visible when more than one pixel of it lies inside the list, so one that
        // merely touches an edge is left out.
        const bool visible = row.getBottom() > L.routesListArea.getY() + 1 && row.getY() < L.routesListArea.getBottom() - 1;
        // The tab is checked too, so a layout of this page made while another tab is open does not
        // bring up its controls.
        const bool shown = visible && currentTab == tabRoutes;
        auto& toggle = routes.routeToggles[static_cast<size_t> (kind)];
        auto& cc = routes.routeCcBoxes[static_cast<size_t> (kind)];
        auto& learn = routes.routeLearnButtons[ui];
        toggle.setVisible (shown);
        cc.setVisible (shown);
        sourceBox.setVisible (shown);
        learn.setVisible (shown);
        // Rows out of view keep the empty areas filled in above, so no stale rectangle stays
        // behind for them.
        if (! visible)
            continue;
        L.routeRowAreas[ui] = row;
        auto inner = row.reduced (sc (4.0f), sc (1.0f));
        // The grip is taken from the right before anything else, so it keeps its place however
        // little the other controls leave.
        L.routeGripAreas[ui] = takeRight (inner, sc (16.0f));
        takeRight (inner, sc (4.0f));
        takeLeft (inner, sc (3.0f));
        toggle.setBounds (takeLeft (inner, sc (22.0f)));
        sourceBox.setBounds (takeLeft (inner, sc (96.0f)).reduced (0, sc (1.0f)));
        takeLeft (inner, sc (4.0f));
        // Up to 126 units, but at least 40 are held back for the controls after it. With a list
        // 480 wide, 327 remain at this point, so the box gets its full 126.
        cc.setBounds (takeLeft (inner, juce::jmin (inner.getWidth() - sc (40.0f), sc (126.0f))).reduced (0, sc (1.0f)));
        takeLeft (inner, sc (4.0f));
        L.routeFlipAreas[ui] = takeLeft (inner, sc (20.0f)).reduced (0, sc (3.0f));
        takeLeft (inner, sc (3.0f));
        // Learn after the row's CC, where the sweep it starts goes.
        learn.setBounds (takeLeft (inner, juce::jmin (inner.getWidth(), sc (64.0f))).reduced (0, sc (1.0f)));  // "Sweeping" fits
        takeLeft (inner, sc (4.0f));
        // The meter is last and takes the remainder: in the 480-wide example 106 units.
        L.routeMeterAreas[ui] = inner.reduced (0, sc (7.0f));
    }

    routes.printRateBox.setVisible (false);
    auto addRow = takeTop (page, juce::roundToInt (20.0f * uiScale));
    routes.addRouteButton.setBounds (takeLeft (addRow, sc (120.0f)));
    // The button goes away once the list holds as many routes as there are kinds.
    routes.addRouteButton.setVisible (currentTab == tabRoutes && n < numRouteKinds);

    // Follows the list's own height: one to six rows, then no more growth since it scrolls. Eight
    // routes need 3 + 6 * 26 + 2 * 28 + 126 = 341 units.
    L.contentHeightNeeded = any ? sc (3.0f) + juce::jmax (1, juce::jmin (n, 6)) * P + 2 * (sc (8.0f) + sc (20.0f)) + sc (126.0f)
                                : sc (44.0f) + sc (8.0f) + sc (3.0f) + 2 * sc (20.0f);
}

void VoiceSettingsComponent::layoutTrigPage (R page)
{
    auto& L = layoutState;
    auto row = takeTop (page, sc (22.0f));
    trig.identitySpeedBox.setBounds (takeRight (row, measureComboWidth (trig.identitySpeedBox, sc (140.0f))));
    trig.triggersActiveToggle.setBounds (row);
    takeTop (page, sc (8.0f));

    L.trigPadAreas.fill ({});
    // With triggers off, the grid and editing areas are emptied, a note takes their place and the
    // page ends early with its own total of 126 units. The controls further down keep their bounds
    // on this path.
    if (! isTriggersActive())
    {
        L.trigPadGridArea = L.trigTeachRowArea = L.trigTakeStripArea = L.trigInputArea = L.trigOutputArea = {};
        L.triggersOffNoteArea = takeTop (page, sc (84.0f));
        L.contentHeightNeeded = sc (12.0f) + sc (22.0f) + sc (8.0f) + sc (84.0f);
        return;
    }
    L.triggersOffNoteArea = {};

    const int pads = static_cast<int> (triggers.size());
    bool hasReject = false;
    for (const auto& t : triggers)
        hasReject = hasReject || t.type == PercussiveTrigger::reject;
    // One tile more than there are triggers, and another while none of them is of the reject type,
    // up to two rows of four. Three triggers without a reject make five tiles, so two rows.
    const int tiles = juce::jmin (8, pads + 1 + (hasReject ? 0 : 1));
    const int rows = juce::jmax (1, (tiles + 3) / 4);
    const int tileH = sc (52.0f), gap = sc (6.0f);
    L.trigPadGridArea = takeTop (page, (rows - 1) * gap + rows * tileH);
    // Whole-pixel division: a grid 420 wide gives (420 - 18) / 4 = 100 per tile, and the odd
    // pixels stay at the right edge.
    const int tileW = (L.trigPadGridArea.getWidth() - 3 * gap) / 4;
    for (int k = 0; k < tiles; ++k)
        L.trigPadAreas[static_cast<size_t> (k)] = { L.trigPadGridArea.getX() + (k % 4) * (tileW + gap),
                                                    L.trigPadGridArea.getY() + (k / 4) * (tileH + gap), tileW, tileH };
    trig.addTriggerButton.setBounds ({});

    L.trigTeachRowArea = takeTop (page, sc (26.0f));
    takeTop (page, sc (6.0f));
    row = takeTop (page, sc (26.0f));
    trig.deleteTriggerButton.setBounds (takeRight (row, sc (58.0f)));
    takeRight (row, sc (6.0f));
    trig.triggerNameEditor.setBounds (row);

    takeTop (page, sc (6.0f));
    L.trigInputArea = takeTop (page, sc (30.0f) + sc (26.0f) + sc (18.0f) + sc (6.0f) + sc (4.0f));
    auto in = L.trigInputArea.reduced (sc (6.0f), 0);
    takeTop (in, sc (2.0f));
    trig.trigInputHeaderLabel.setBounds (takeTop (in, sc (14.0f)));
    takeTop (in, sc (2.0f));
    row = takeTop (in, sc (30.0f));
    const auto guard = takeRight (row, sc (52.0f));
    // The knob is 50 units high in a row of 30: it starts 2 units above the row and hangs down
    // beside the next one.
    trig.guardKnob.setBounds (guard.getX(), guard.getY() - sc (2.0f), guard.getWidth(), sc (50.0f));
    takeRight (row, sc (10.0f));
    trig.captureButton.setBounds (takeLeft (row, sc (34.0f)));
    takeLeft (row, sc (8.0f));
    // The same button the calibration page empties; here it gets its place.
    cal.triggerClearButton.setBounds (takeRight (row, sc (52.0f)));
    takeRight (row, sc (8.0f));
    L.trigTakeStripArea = row;
    takeTop (in, sc (4.0f));
    row = takeTop (in, sc (26.0f));
    // Keeps the second row clear of the knob reaching down from the first: its 52 units plus the
    // 10 beside it.
    row.removeFromRight (juce::jmin (row.getWidth(), sc (52.0f) + sc (10.0f)));
    trig.triggerKindBox.setBounds (takeLeft (row, measureComboWidth (trig.triggerKindBox, sc (96.0f))).withSizeKeepingCentre (
        juce::jmin (row.getWidth(), measureComboWidth (trig.triggerKindBox, sc (96.0f))), sc (22.0f)));

    takeTop (page, sc (6.0f));
    L.trigOutputArea = takeTop (page, sc (24.0f) + sc (20.0f) + sc (18.0f) + sc (6.0f) + sc (4.0f));
    auto outArea = L.trigOutputArea.reduced (sc (6.0f), 0);
    takeTop (outArea, sc (2.0f));
    trig.trigOutputHeaderLabel.setBounds (takeTop (outArea, sc (14.0f)));
    takeTop (outArea, sc (2.0f));
    row = takeTop (outArea, sc (24.0f));
    trig.triggerNoteBox.setBounds (takeLeft (row, measureComboWidth (trig.triggerNoteBox, sc (120.0f))));
    takeLeft (row, sc (4.0f));
    trig.triggerSampleButton.setBounds (row);
    takeTop (outArea, sc (4.0f));
    row = takeTop (outArea, sc (20.0f));
    trig.velocityFromHitToggle.setBounds (takeLeft (row, sc (126.0f)));
    takeLeft (row, sc (4.0f));
    trig.cutSelfToggle.setBounds (takeLeft (row, sc (84.0f)));

    takeTop (page, sc (8.0f));
    row = takeTop (page, sc (22.0f));
    trig.saveKitButton.setBounds (takeLeft (row, sc (74.0f)));
    takeLeft (row, sc (4.0f));
    trig.loadKitButton.setBounds (takeLeft (row, sc (74.0f)));
    takeLeft (row, sc (8.0f));
    trig.kitNameLabel.setBounds (row);

    // The pad grid is the one part that varies. The rest comes to 308 units, so one row of tiles
    // needs 360 and two rows need 418.
    L.contentHeightNeeded = sc (12.0f) + sc (30.0f) + 3 * sc (26.0f) + sc (24.0f) + sc (22.0f) + sc (20.0f) + 2 * sc (18.0f)
                            + sc (10.0f) + sc (8.0f) + 5 * sc (6.0f) + 2 * sc (4.0f) + L.trigPadGridArea.getHeight()
                            + sc (22.0f) + sc (8.0f);
}

void VoiceSettingsComponent::layoutOutPage (R page)
{
    auto& L = layoutState;
    // A bend policy of 1 adds the switch and legato rows to NOTES; other values drop them.
    const bool plain = host.getVoiceTracker().bendPolicy.load() == 1;

    // The section's height has to be known before its rows are placed. It is 77 units, or 131 with
    // the extra rows, which add 26 + 22 + 4 + 2 = 54.
    const int notesHeight = sc (26.0f) + sc (26.0f) + sc (4.0f)
                            + (plain ? sc (26.0f) + sc (22.0f) + sc (4.0f) + sc (2.0f) : 0) + sc (6.0f) + sc (15.0f);
    auto notes = addSection (page, notesHeight, "NOTES");
    out.outNotesLabel.setBounds ({});
    auto row = takeTop (notes, sc (26.0f));
    out.pitchOutputBox.setBounds (takeLeft (row, measureComboWidth (out.pitchOutputBox, sc (190.0f))));
    takeTop (notes, sc (4.0f));
    row = takeTop (notes, sc (26.0f));
    out.velocityLabel.setBounds (takeLeft (row, sc (70.0f)));
    out.velocitySourceBox.setBounds (row);
    if (plain)
    {
        takeTop (notes, sc (4.0f));
        row = takeTop (notes, sc (26.0f));
        out.switchAtLabel.setBounds (takeLeft (row, sc (70.0f)));
        // Both ends are taken first, the box and then its label from the right, so the slider gets
        // the middle and absorbs any change in width.
        out.switchTimingBox.setBounds (takeRight (row, measureComboWidth (out.switchTimingBox, sc (120.0f))));
        out.timingLabel.setBounds (takeRight (row, sc (54.0f)));
        out.switchAtSlider.setBounds (row.withTrimmedRight (juce::jmin (row.getWidth(), sc (8.0f))));
        takeTop (notes, sc (2.0f));
        out.legatoSwitchesToggle.setBounds (takeTop (notes, sc (22.0f)));
    }
    else
    {
        // Emptied because these controls would otherwise keep the bounds from an earlier layout
        // with the extra rows.
        for (auto* c : std::initializer_list<juce::Component*> { &out.switchAtLabel, &out.switchTimingBox, &out.timingLabel,
                                                                 &out.switchAtSlider, &out.legatoSwitchesToggle })
            c->setBounds ({});
    }

    auto capture = addSection (page, sc (24.0f) + sc (20.0f) + sc (20.0f) + sc (4.0f) + sc (4.0f) + sc (6.0f) + sc (15.0f),
                               "CAPTURE");
    row = takeTop (capture, sc (24.0f));
    // Three boxes with two 4-unit gaps: a row of 308 gives 100 each. The minimum of 70 takes over
    // on narrower rows.
    const int boxW = juce::jmax (sc (70.0f), (row.getWidth() - sc (8.0f)) / 3);
    for (auto& box : L.outputBoxAreas)
    {
        box = takeLeft (row, boxW);
        takeLeft (row, sc (4.0f));
    }
    for (size_t i = 0; i < 3; ++i)
    {
        // The toggles and their labels take no space; the capture row is kept as box areas in
        // layoutState instead.
        out.monitorToggles[i].setBounds ({});
        out.recordToggles[i].setBounds ({});
    }
    out.monitorLabel.setBounds ({});
    out.recordLabel.setBounds ({});
    takeTop (capture, sc (4.0f));
    row = takeTop (capture, sc (20.0f));
    placeTogglePair (row, sc (8.0f), out.liveTraceToggle, out.spectrogramOverlayToggle);
    takeTop (capture, sc (4.0f));
    out.polishPrintedToggle.setBounds (takeTop (capture, sc (20.0f)));

    auto transpose = addSection (page, sc (26.0f) + sc (6.0f) + sc (26.0f) + sc (15.0f), "TRANSPOSE");
    addLabelledSlider (transpose, out.octaveLabel, out.octaveSlider);
    addLabelledSlider (transpose, out.semitonesLabel, out.semitoneSlider);

    auto detail = addSection (page, sc (26.0f) + sc (22.0f) + sc (4.0f) + sc (6.0f) + sc (15.0f), "DETAIL");
    row = takeTop (detail, sc (26.0f));
    // Sized by its text when that needs more than 70 units, so the box after it moves right
    // instead of covering the label.
    out.printDetailLabel.setBounds (takeLeft (row, labelWidth (out.printDetailLabel, sc (70.0f))));
    out.printDetailBox.setBounds (takeLeft (row, measureComboWidth (out.printDetailBox, sc (150.0f))));
    takeTop (detail, sc (4.0f));
    out.fourteenBitCcToggle.setBounds (takeTop (detail, sc (22.0f)));

    // This toggle has its place on the tuning page, so it must not keep those bounds here.
    tune.keepNotesInKeyToggle.setBounds ({});
    out.standardMidiNotesToggle.setBounds ({});
    // Fixed totals, not sums. They differ by 54 units, the extra rows of NOTES, so a change to
    // those rows has to be made here too.
    L.contentHeightNeeded = plain ? sc (374.0f) : sc (320.0f);
}

} // namespace tq
