// The voice panel's frame layout: header and source rows, cards and splitters, meter, tab
// buttons, the foot, and fitting the window height to the page.

#include "voice/panel/VoiceSettingsComponent.h"

#include "voice/panel/VoicePanelRects.h"

#include "app/UiStyle.h"
#include "voice/capture/InputRecorder.h"
#include "voice/panel/VoicePanelFit.h"

#include <cmath>

namespace tq
{
using namespace panelrects;

// Lays out the whole panel from top to bottom by cutting strips off one shared rectangle, so the
// order of the calls is the order on screen. The header, source rows and cards come first, then
// the meter, the tabs and the foot, and the page gets what is left. Child components get their
// bounds here, while painted or hit-tested parts are stored as rectangles in layoutState.
// fitHeightToPage must run last, because it measures the finished layout to decide whether the
// window needs another height. The add functions further down are building blocks that append
// captions and advance the caller's rectangle.
void VoiceSettingsComponent::resized()
{
    auto& L = layoutState;
    auto& state = host.getVoicePanelState();
    // The saved card height is read only on the first layout. Reading it on every resize would
    // undo a height changed since then.
    if (! L.firstLayoutDone)
    {
        L.firstLayoutDone = true;
        L.cardRowExtraHeight = sc (static_cast<float> (state.cardRowExtraUnits));
        L.cardRowHeightSetByUser = state.cardRowHeightSetByUser;
        lookAndFeel.tipScale = uiScale;
        tooltipWindow->setLookAndFeel (&lookAndFeel);
    }
    const float scale = juce::jlimit (0.75f, 2.5f, host.getUiScale());
    if (std::abs (scale - uiScale) > 0.001f)
    {
        uiScale = scale;
        lookAndFeel.tipScale = scale;
        // The stored fit height is in pixels of the old scale. An impossible tab number makes
        // fitHeightToPage measure afresh.
        L.fitTab = -1;
    }
    // addSection, addKnobGroup and addKnobRow append to these lists during layout, so without
    // clearing them each resize would add the captions once more.
    L.iconCaptionItems.clear();
    L.captionItems.clear();
    L.contentHeightNeeded = 0;

    auto column = getLocalBounds().reduced (sc (12.0f));
    layoutFrame (column);
    emptyBoundsOutsidePages();
    layoutCards (column);

    // Meter and tab strip.
    takeTop (column, sc (3.0f));
    L.rowSplitterArea = takeTop (column, sc (9.0f));
    takeTop (column, sc (3.0f));
    L.meterArea = takeTop (column, sc (14.0f));
    takeTop (column, sc (6.0f));
    auto tabRow = takeTop (column, sc (26.0f));
    for (int i = 0; i < numVoiceTabs; ++i)
    {
        // Dividing the remaining width by the remaining tabs spreads the rounding: 103 pixels over
        // 4 tabs give 25, 26, 26 and 26.
        const int w = tabRow.getWidth() / (numVoiceTabs - i);
        auto cell = i == numVoiceTabs - 1 ? tabRow : takeLeft (tabRow, w);
        cell = cell.reduced (sc (2.0f), 0);
        // The selected tab is taller by the 4 unit gap taken below the row plus 3 pixels, so it
        // reaches into the page area and looks joined to it.
        if (i == currentTab)
            cell.setHeight (cell.getHeight() + sc (4.0f) + 3);
        tabButtons[static_cast<size_t> (i)].setBounds (cell);
    }
    takeTop (column, sc (4.0f));
    L.tabPageArea = column;
    auto content = column.reduced (sc (10.0f), sc (8.0f));

    // The foot is taken off the bottom first, so that the page is laid out only in the space above
    // it.
    layoutBottomStrip (content);
    layoutPage (content);
    fitHeightToPage();
}

void VoiceSettingsComponent::layoutFrame (R& column)
{
    auto& L = layoutState;
    auto header = takeTop (column, sc (22.0f));
    frame.panelPresetSaveButton.setBounds (takeRight (header, sc (50.0f)).reduced (0, sc (1.0f)));
    takeRight (header, sc (4.0f));
    frame.panelPresetBox.setBounds (header.reduced (0, sc (1.0f)));

    takeTop (column, sc (4.0f));
    auto source = takeTop (column, sc (22.0f));
    L.recordToggleArea = takeRight (source, sc (74.0f));
    takeRight (source, sc (6.0f));
    L.monitorToggleArea = takeRight (source, sc (92.0f));
    takeRight (source, sc (10.0f));
    L.sourceSwitchArea = takeLeft (source, sc (64.0f));
    frame.sourceMicButton.setVisible (false);
    frame.sourceFileButton.setVisible (false);

    takeTop (column, sc (4.0f));
    auto bus = takeTop (column, sc (20.0f));
    const bool fileMode = host.getInputRecorder().isSourceFile();
    const bool standalone = host.isStandaloneProgram();
    // Emptied before the mode is chosen, since each mode fills at most one of the two and a
    // rectangle from the previous mode must not stay behind.
    L.busRowRest = {};
    L.waveformArea = {};
    frame.voiceBusBox.setVisible (! fileMode && ! standalone);
    frame.inputDeviceButton.setVisible (! fileMode && standalone);
    // The file controls are reset for all modes and placed again only in file mode.
    for (auto* c : std::initializer_list<juce::Component*> { &frame.filePlayButton, &frame.fileMonitorButton, &frame.fileNameLabel })
    {
        c->setVisible (fileMode);
        c->setBounds ({});
    }
    // PRINT sits with the file's transport while a file is loaded (the file view's tick keeps
    // its visibility).
    frame.printToNotesButton.setBounds ({});
    if (! fileMode)
        frame.printToNotesButton.setVisible (false);
    if (fileMode)
    {
        // Controls of the other modes get empty bounds as well as being hidden, so nothing stale
        // is left when the source changes.
        frame.voiceBusBox.setBounds ({});
        frame.inputDeviceButton.setBounds ({});
        frame.filePlayButton.setBounds (takeLeft (bus, sc (26.0f)));
        takeLeft (bus, sc (4.0f));
        frame.fileMonitorButton.setBounds (takeLeft (bus, sc (26.0f)));
        takeLeft (bus, sc (4.0f));
        frame.printToNotesButton.setBounds (takeLeft (bus, buttonWidth (frame.printToNotesButton, 50.0f)));
        takeLeft (bus, sc (6.0f));
        frame.fileNameLabel.setBounds (takeRight (bus, sc (112.0f)));
        takeRight (bus, sc (5.0f));
        // The waveform takes whatever the buttons and the name leave. tickFileView compares this
        // width with the one its peaks were built for, so a resize leads to new peaks on a later
        // tick.
        L.waveformArea = bus.reduced (0, sc (3.0f));
    }
    else if (standalone)
    {
        frame.voiceBusBox.setBounds ({});
        frame.inputDeviceButton.setBounds (bus);
    }
    else
    {
        frame.inputDeviceButton.setBounds ({});
        frame.voiceBusBox.setBounds (takeLeft (bus, sc (96.0f)).reduced (0, sc (1.0f)));
        takeLeft (bus, sc (8.0f));
        L.busRowRest = bus;
    }
    takeTop (column, sc (4.0f));
    takeTop (column, sc (4.0f));
}

// Clears what the calibration and trigger pages placed when another tab is showing.
// fitHeightToPage takes the lowest visible child with non-empty bounds, so leftovers of a taller
// page would keep the window too high. It has to run before layoutPage, whose placements then
// stand.
void VoiceSettingsComponent::emptyBoundsOutsidePages()
{
    auto& L = layoutState;
    if (currentTab != tabCal)
    {
        for (auto* c : std::initializer_list<juce::Component*> { &cal.calProfileBox, &cal.profileScanButton,
                                                                 &cal.profileSaveAsButton, &cal.resetButton,
                                                                 &cal.calProfileNameEditor, &cal.calProfileDeleteButton,
                                                                 &cal.calibrateVoiceButton, &cal.calProfileLabel,
                                                                 &cal.triggerClearButton })
            c->setBounds ({});
        for (juce::Component* c : { static_cast<juce::Component*> (&frame.latencyTestButton), static_cast<juce::Component*> (&latencyTestLabel) })
        {
            c->setBounds ({});
            c->setVisible (false);
        }
        // These are plain rectangles without a component to hide, so emptying them is what takes
        // them off the panel.
        L.calibrationHoldsArea = L.bodySizeFieldArea = L.bodySizeLabelArea = {};
    }
    if (currentTab != tabTrig)
    {
        for (auto* c : std::initializer_list<juce::Component*> { &trig.triggerNameEditor, &trig.triggerNoteBox,
                                                                 &trig.velocityFromHitToggle, &trig.triggerKindBox,
                                                                 &trig.addTriggerButton, &trig.deleteTriggerButton,
                                                                 &trig.guardKnob, &trig.triggersActiveToggle,
                                                                 &trig.captureButton, &trig.triggerSampleButton,
                                                                 &trig.saveKitButton, &trig.loadKitButton, &trig.cutSelfToggle,
                                                                 &trig.trigInputHeaderLabel, &trig.trigOutputHeaderLabel,
                                                                 &trig.kitNameLabel })
            c->setBounds ({});
        L.trigPadGridArea = L.trigTakeStripArea = L.trigInputArea = L.trigOutputArea = L.trigTeachRowArea = {};
        L.triggersOffNoteArea = {};
        L.trigPadAreas.fill ({});
        for (int i = 0; i < numCalSteps; ++i)
        {
            cal.calStepButtons[static_cast<size_t> (i)].setBounds ({});
            cal.calRedoButtons[static_cast<size_t> (i)].setBounds ({});
        }
    }
}

R VoiceSettingsComponent::cardInner (R card) const
{
    // Cuts off the same 17 units that the header strips in layoutCards use, so a card's view and
    // its header buttons don't overlap. At one pixel per unit a card of 200 by 110 gives a view of
    // 190 by 85. The limits keep a very small card from producing a negative size.
    card.removeFromTop (juce::jmin (card.getHeight(), sc (17.0f)));
    const int x = sc (5.0f), y = sc (4.0f);
    return { card.getX() + x, card.getY() + y, juce::jmax (0, card.getWidth() - 2 * x), juce::jmax (0, card.getHeight() - 2 * y) };
}

void VoiceSettingsComponent::layoutCards (R& column)
{
    auto& L = layoutState;
    const auto& weights = host.getVoicePanelState().cardWeights;
    auto row = takeTop (column, L.cardRowExtraHeight + sc (110.0f));
    const int gap = sc (8.0f);
    // The two splitter gaps are taken off before sharing, so cardRowWidth is the width that the
    // weights divide and not the width of the whole row.
    const int W = row.getWidth() - 2 * gap;
    L.cardRowWidth = W;
    const float S = weights[0] + weights[1] + weights[2];
    // Shares are cut down to whole pixels: with equal weights and 500 pixels the first two cards
    // get 166 each. A weight sum of zero gives them no width instead of a division by zero.
    const auto part = [W, S] (float weight) { return S > 0.0f ? static_cast<int> (static_cast<float> (W) * weight / S) : 0; };

    L.audioCardArea = takeLeft (row, part (weights[0]));
    L.cardSplitterAreas[0] = takeLeft (row, gap);
    L.vowelCardArea = takeLeft (row, part (weights[1]));
    L.cardSplitterAreas[1] = takeLeft (row, gap);
    // The last card takes the rest, here 168, so rounding never leaves a strip uncovered at the
    // right edge.
    L.pitchCardArea = row;

    L.audioViewArea = cardInner (L.audioCardArea);
    L.levelBarArea = {};
    L.vowelViewArea = cardInner (L.vowelCardArea);
    frame.vowelMapCard.setBounds (L.vowelViewArea);
    L.pitchViewArea = cardInner (L.pitchCardArea);

    // The height is limited to that of the card, so the buttons stay inside a card that is lower
    // than its header.
    auto headerStrip = [this] (R card) {
        return card.withHeight (juce::jmin (card.getHeight(), sc (17.0f))).reduced (sc (5.0f), sc (1.0f));
    };
    auto audioHeader = headerStrip (L.audioCardArea);
    frame.audioFreqButton.setBounds (takeRight (audioHeader, sc (34.0f)));
    takeRight (audioHeader, sc (3.0f));
    frame.audioWaveButton.setBounds (takeRight (audioHeader, sc (36.0f)));
    auto pitchHeader = headerStrip (L.pitchCardArea);
    frame.pitchWheelButton.setBounds (takeRight (pitchHeader, sc (38.0f)));
    takeRight (pitchHeader, sc (3.0f));
    frame.pitchRollButton.setBounds (takeRight (pitchHeader, sc (32.0f)));
}

void VoiceSettingsComponent::layoutBottomStrip (R& content)
{
    auto& L = layoutState;
    frame.livePreviewToggle.setVisible (false);
    frame.recordOnPlayToggle.setVisible (false);
    frame.previewDuringPlaybackToggle.setVisible (false);
    const bool onInput = currentTab == tabInput;
    const bool hint = currentTab == tabCal || currentTab == tabInput || currentTab == tabTrack || currentTab == tabTrig;
    frame.takeRow.setVisible (onInput);
    frame.takeTrashButton.setVisible (onInput);
    frame.hintLabel.setVisible (hint);
    if (! onInput)
    {
        frame.takeRow.setBounds ({});
        frame.takeTrashButton.setBounds ({});
    }
    if (! hint)
        frame.hintLabel.setBounds ({});

    // At one pixel per unit this is 40 on the input tab, 16 on the other tabs with a hint and 0
    // elsewhere. It must equal what is taken from the strip below, because fitHeightToPage adds it
    // to the height a page asks for.
    L.bottomStripHeight = (hint ? sc (16.0f) : 0) + (onInput ? sc (22.0f) + sc (2.0f) : 0);
    // In a window too low for the foot the strip gets only what is there, while bottomStripHeight
    // keeps the full need.
    auto strip = content.removeFromBottom (juce::jmin (content.getHeight(), L.bottomStripHeight));
    if (hint)
        frame.hintLabel.setBounds (takeTop (strip, sc (16.0f)));
    if (onInput)
    {
        takeTop (strip, sc (2.0f));
        auto row = takeTop (strip, sc (22.0f));
        frame.takeTrashButton.setBounds (takeRight (row, sc (62.0f)));
        takeRight (row, sc (4.0f));
        frame.takeRow.setBounds (row);
    }
    content.removeFromBottom (juce::jmin (content.getHeight(), sc (6.0f)));
    // Copies a rectangle set by layoutCards, which therefore has to run first.
    L.gateHandleArea = L.audioViewArea;
    L.scopeArea = {};
}

// Compares the height the page needs with the window and asks for a change where they differ.
// fitHeight is the height last settled on for fitTab, and fitUserLimit is a need that was turned
// down by making the window smaller, with -1 for none.
void VoiceSettingsComponent::fitHeightToPage()
{
    auto& L = layoutState;
    int needed = 0;
    for (auto* c : getChildren())
        if (c->isVisible() && ! c->getBounds().isEmpty())
            needed = juce::jmax (needed, c->getBottom());
    // The routes list is a stored rectangle and not a child, so the loop above can't see it.
    if (currentTab == tabRoutes)
        needed = juce::jmax (needed, L.routesListArea.getBottom());
    // A page that states its own content height replaces the measured value. This lets a page ask
    // for more than it could place in a window that is too low.
    if (L.contentHeightNeeded > 0)
        needed = sc (8.0f) + L.tabPageArea.getY() + L.bottomStripHeight + L.contentHeightNeeded;

    // A very narrow panel, or a need of 320 units or less below, doesn't describe a real page, so
    // the stored fit is left alone.
    if (getWidth() <= sc (200.0f))
        return;
    // The bottom margin, matching the 12 units that resized takes off on each side.
    needed += sc (12.0f);
    if (needed <= sc (320.0f))
        return;

    // A new tab or a changed scale starts over and may make the window higher or lower.
    // Differences of up to 2 pixels are ignored, so rounding doesn't cause a string of height
    // changes.
    if (L.fitTab != currentTab || L.fitHeight <= 0)
    {
        L.fitTab = currentTab;
        L.fitHeight = needed;
        L.fitUserLimit = -1;
        if (std::abs (needed - getHeight()) > 2)
            postPanelHeightChange (this, needed);
    }
    else if (needed > L.fitHeight + sc (2.0f) && needed != L.fitUserLimit)
    {
        // On the same tab the window only grows, and not for a need that was already turned down.
        L.fitHeight = needed;
        postPanelHeightGrow (this, needed);
    }
    else if (! display.rowSplitterDragged && std::abs (getHeight() - L.fitHeight) > sc (4.0f))
    {
        // The window got another height from outside, so that height is accepted. If the fit was
        // 600 and the window is now 500 while the page still needs 600, the fit becomes 500 and
        // the limit 600. The next layout then doesn't grow back to 600, but a need of 640 would
        // still be met.
        L.fitHeight = getHeight();
        if (needed > L.fitHeight)
            L.fitUserLimit = needed;
    }
}

// ---- layout functions of the pages ----------------------------------------------------------

R VoiceSettingsComponent::addSection (R& area, int height, const juce::String& title)
{
    // The caption covers the full slice, while the returned rectangle lies inside the frame, below
    // the title. At one pixel per unit a height of 60 moves area down by 66 and returns 45 pixels
    // of height for the controls.
    auto slice = takeTop (area, height);
    layoutState.captionItems.push_back ({ slice, title });
    takeTop (area, sc (6.0f));
    slice = slice.reduced (sc (7.0f), 0);
    takeTop (slice, sc (15.0f));
    return slice;
}

void VoiceSettingsComponent::addKnobGroup (R& area, const juce::String& title, juce::Component* a, juce::Component* b,
                                           juce::Component* c, juce::Component* linkToggle,
                                           juce::Component* underToggle, int G, int K, int C, int g)
{
    // G is the height of the group without the toggle below, K the height of a knob, C the width
    // of its cell and g the gap between cells. The toggle under the first knob adds its own 15
    // units.
    const int extra = underToggle != nullptr ? sc (15.0f) : 0;
    auto slice = takeTop (area, G + extra);
    const int t = juce::jmin (slice.getHeight(), sc (11.0f));
    layoutState.iconCaptionItems.push_back ({ { area.getX(), slice.getY(), area.getWidth(), t }, title });
    takeTop (slice, t);
    takeTop (slice, sc (3.0f));
    const int k = juce::jmin (slice.getHeight(), K);

    int x = slice.getX();
    const int present = 1 + (b != nullptr ? 1 : 0) + (c != nullptr ? 1 : 0);
    // One or two knobs are centred, while three start at the left edge. Two cells of 52 with a gap
    // of 4 use 108 pixels, so in a slice of 168 they start 30 pixels in.
    if (present < 3)
    {
        const int used = C + (present - 1) * (C + g);
        x += (slice.getWidth() - used) / 2;
    }
    const int right = slice.getRight();
    const int top = slice.getY();
    const auto place = [&x, right, top, k, C] (juce::Component* comp) {
        // A cell gets at most the width still free, so in a narrow area the last knobs shrink,
        // down to nothing, and don't run into the neighbouring group.
        const int w = juce::jlimit (0, juce::jmax (0, right - x), C);
        comp->setBounds (x, top, w, k);
        x += w;
    };
    place (a);
    // Kept because x moves on with the next knob, and the link toggle is centred between this edge
    // and the left edge of the second knob.
    const int aRight = x;
    const auto gap = [&x, right, g] { x += juce::jlimit (0, juce::jmax (0, right - x), g); };
    if (b != nullptr)
    {
        gap();
        const int bLeft = x;
        place (b);
        if (linkToggle != nullptr)
        {
            const int s = sc (15.0f);
            // The dial is taken as 36/50 of the knob height, at least 12 pixels and no wider than
            // the cell. For K of 50 it is 36, which centres the link toggle 18 pixels below the
            // top.
            const int dial = juce::jmax (12, juce::jmin (juce::roundToInt (K * 36.0f / 50.0f), C));
            linkToggle->setBounds ((aRight + bLeft) / 2 - s / 2, top + dial / 2 - s / 2, s, s);
        }
    }
    if (c != nullptr)
    {
        gap();
        place (c);
    }
    if (underToggle != nullptr)
    {
        const int s = sc (15.0f);
        const auto ab = a->getBounds();
        const int below = top + k;
        // The toggle is centred in all the space under the knob, which includes what G leaves over
        // as well as the extra height.
        const int space = slice.getBottom() - below;
        underToggle->setBounds (ab.getCentreX() - s / 2, below + (space - s) / 2, s, s);
    }
    takeTop (area, sc (8.0f));
}

void VoiceSettingsComponent::addKnobRow (R& titleRow, R& knobRow, const juce::String& title,
                                         std::initializer_list<juce::Component*> knobs)
{
    const int n = static_cast<int> (knobs.size());
    // There are gaps only between knobs, so three knobs take 3 * 52 + 2 * 4 = 164 units.
    const int width = n * sc (52.0f) + (n - 1) * sc (4.0f);
    const auto titleArea = takeLeft (titleRow, width);
    layoutState.iconCaptionItems.push_back ({ titleArea, title });
    auto row = takeLeft (knobRow, width);
    for (auto* k : knobs)
    {
        k->setBounds (takeLeft (row, sc (52.0f)));
        takeLeft (row, sc (4.0f));
    }
    // Both rows move on by the same width and gap, which keeps the next group's title above its
    // knobs.
    takeLeft (titleRow, sc (20.0f));
    takeLeft (knobRow, sc (20.0f));
}

void VoiceSettingsComponent::addLabelledSlider (R& area, juce::Label& label, juce::Slider& slider)
{
    auto row = takeTop (area, sc (26.0f));
    // A fixed label width lines up the sliders of successive rows; the slider takes the rest.
    label.setBounds (takeLeft (row, sc (70.0f)));
    slider.setBounds (row);
}

int VoiceSettingsComponent::buttonWidth (const juce::TextButton& button, float minimumUnits) const
{
    const auto w = makeSairaSemiBoldFont (11.0f).getStringWidthFloat (button.getButtonText());
    // Rounded up so the text isn't cut by a fraction of a pixel. A text of 38.2 with 20 pixels of
    // padding gives 59, and a shorter one falls back to the minimum.
    return juce::jmax (sc (minimumUnits), static_cast<int> (std::ceil (static_cast<float> (sc (20.0f)) + w)));
}

} // namespace tq
