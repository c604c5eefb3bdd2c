// The panel's painted surfaces under the mouse: hover, presses, drags, the wheel and the scroll
// fades. The page presses themselves are in VoicePanelPresses.cpp.

#include "voice/panel/VoiceSettingsComponent.h"

#include "voice/capture/InputRecorder.h"
#include "voice/engine/VoiceCalibration.h"
#include "voice/files/VoiceFilePlayer.h"

#include <cmath>

namespace tq
{
namespace
{
using R = juce::Rectangle<int>;

// An empty area is never hit, so a surface with no room in the layout cannot take a press.
bool inside (R r, juce::Point<int> p) { return r.getWidth() > 0 && r.getHeight() > 0 && r.contains (p); }

// Grows by d each side horizontally (h) or vertically (v), never below zero size.
R growH (R r, int d) { return r.expanded (d, 0); }
R growV (R r, int d) { return r.expanded (0, d); }

// Keeps a view of the given width inside 0..1.
void keepViewInside (double& start, double& end)
{
    // The width is taken before either end moves, so the view shifts instead of shrinking: -0.1 to
    // 0.3 becomes 0 to 0.4, and 0.8 to 1.2 becomes 0.6 to 1. A view wider than 1 ends up as 0 to
    // 1.
    const double width = end - start;
    if (start < 0.0)
    {
        start = 0.0;
        end = width;
    }
    if (end > 1.0)
    {
        end = 1.0;
        start = juce::jmax (0.0, 1.0 - width);
    }
}

const char* const recordTip =
    "RECORD: arms a take - it does not start one.\nPress PLAY and the take captures while the transport runs, printing notes "
    "with their pitch curves (and CC/MPE from ROUTES) when you stop.\nTIP: independent of MONITOR - you can record without "
    "hearing yourself, or hear yourself without recording.";
const char* const monitorTip =
    "MONITOR: hear your input through the synth as you play.\nNothing is captured - this is only listening.\nTIP: on "
    "headphones. Through speakers the synth feeds back into the mic.";
// Indexed by card number, in the same order as calStepCount.
const char* const calCardTips[3] = {
    "Three short takes: your room, your quietest real note, your loudest. Sets Gate On, Gate Off and the Loudness Range "
    "(QUIET / FULL on INPUT).",
    "Two 5-second captures: lowest note, then highest. Sets the trusted range (RANGE on TUNE); notes an octave outside it "
    "fold back in as octave errors.",
    "One armed pass, ten short holds. Sets your own F1/F2 vowel space and the brightness curve behind the JAW and TONGUE "
    "routes."
};

// Matches the takes named in the tips above: three, two and one. It bounds the step rows that
// mouseMove tests.
int calStepCount (int card) { return card == 0 ? 3 : (card == 1 ? 2 : 1); }
} // namespace

// ---- waveform strip mapping ------------------------------------------------------------------

double VoiceSettingsComponent::fileFractionAt (float x) const
{
    // Turns an x in the strip into a fraction of the whole file, through the current zoom.
    // Clamping means a drag past either end yields the edge of the view, not a point beyond it.
    // The width test prevents a division by zero.
    const auto strip = layoutState.waveformArea;
    const double w = strip.getWidth() < 2 ? 1.0 : strip.getWidth();
    const double t = juce::jlimit (0.0, 1.0, (x - strip.getX()) / w);
    return display.fileViewStart + (display.fileViewEnd - display.fileViewStart) * t;
}

void VoiceSettingsComponent::seekFileToSample (std::int64_t sample)
{
    auto* player = host.getVoiceFilePlayer();
    // A length of at least 1 is also what makes the range 0 to length - 1 below a valid one.
    if (player == nullptr || player->getFileLength() < 1)
        return;
    player->seekFileSample (juce::jlimit<std::int64_t> (0, player->getFileLength() - 1, sample));
    // Read back from the player rather than copied from the argument, so the strip shows the
    // position the player reports.
    display.filePlayPos = player->getFilePlayPos();
}

// ---- hover -------------------------------------------------------------------------------------

void VoiceSettingsComponent::mouseMove (const juce::MouseEvent& event)
{
    // Events can arrive from child components in their own coordinates, and the layout areas are
    // in the panel's.
    const auto e = event.getEventRelativeTo (this);
    const auto p = e.getPosition();
    const auto& L = layoutState;
    auto& M = mouseState;
    const int u3 = sc (3.0f);
    const bool fileMode = host.getInputRecorder().isSourceFile();

    // Clickable surfaces.
    bool clickable = inside (L.recordToggleArea, p) || inside (L.monitorToggleArea, p) || (fileMode && inside (L.waveformArea, p));
    int closedCard = -1;
    if (currentTab == tabCal)
    {
        for (int i = 0; i < 3; ++i)
        {
            // A card that is not the open one reacts over its whole area; the open one only on its
            // header, because its body holds step rows and holds of its own.
            const auto si = static_cast<size_t> (i);
            if (i != currentCalCard && inside (L.calCardAreas[si], p))
                closedCard = i;
            if (i == currentCalCard && inside (L.calCardHeaderAreas[si], p))
                clickable = true;
        }
        clickable = clickable || closedCard >= 0;
        if (currentCalCard >= 0)
        {
            // The step already selected is left out, since pressing it would change nothing to
            // show a hand for.
            const int current = display.calCardStep[static_cast<size_t> (currentCalCard)];
            for (int j = 0; j < calStepCount (currentCalCard); ++j)
                clickable = clickable || (j != current && inside (L.calStepRowAreas[static_cast<size_t> (j)], p));
        }
        if (currentCalCard == 2)
            for (const auto& hold : vowelHoldAreas)
                clickable = clickable || inside (hold.expanded (sc (4.0f)), p);
    }
    // One tile past the last trigger counts too: with three triggers, tiles 0 to 3 react. The
    // limit of 7 keeps the index within the eight tiles.
    if (currentTab == tabTrig)
        for (int i = 0; i <= juce::jmin (7, static_cast<int> (triggers.size())); ++i)
            clickable = clickable || inside (L.trigPadAreas[static_cast<size_t> (i)], p);

    // Tooltip.
    juce::String tip;
    if (inside (L.recordToggleArea, p))
        tip = recordTip;
    else if (inside (L.monitorToggleArea, p))
        tip = monitorTip;
    else if (closedCard >= 0)
        tip = calCardTips[closedCard];
    // Set only on a change. An empty tip is set as well, which removes the old one when the
    // pointer leaves a surface.
    if (getTooltip() != tip)
        setTooltip (tip);

    // Spectrum band.
    int band = -1;
    // Splits the spectrum's width into 40 equal bands: 100 pixels into a width of 400 is band 10.
    // The clamp holds the index at 39 against rounding at the right edge.
    if (spectrumArea.getWidth() > 0 && spectrumArea.getHeight() > 0 && spectrumArea.contains (p.toFloat()))
        band = juce::jlimit (0, 39, static_cast<int> ((p.x - spectrumArea.getX()) / juce::jmax (spectrumArea.getWidth(), 1.0f) * 40.0f));
    if (band != hoveredBand)
    {
        hoveredBand = band;
        repaint (spectrumArea.getSmallestIntegerContainer().expanded (2));
    }

    if (currentTab == tabCal && closedCard != M.hoveredCalCard)
    {
        M.hoveredCalCard = closedCard;
        repaint();
    }

    // Route rows.
    if (currentTab == tabRoutes)
    {
        // Bounded both by the slots in use and by the eleven row areas tested here, so an index
        // into routeRowAreas stays in range.
        const int rows = juce::jmin (11, static_cast<int> (host.getVoicePanelState().routeSlots.size()));
        int row = -1;
        for (int j = 0; j < rows && row < 0; ++j)
            if (inside (L.routeRowAreas[static_cast<size_t> (j)], p))
                row = j;
        if (row != display.hoveredRouteRow)
        {
            // Both the row losing the highlight and the one gaining it need a repaint, and the old
            // index must be used before it is overwritten below.
            if (display.hoveredRouteRow >= 0)
                repaint (L.routeRowAreas[static_cast<size_t> (display.hoveredRouteRow)]);
            if (row >= 0)
                repaint (L.routeRowAreas[static_cast<size_t> (row)]);
            display.hoveredRouteRow = row;
        }
    }
    else
        display.hoveredRouteRow = -1;

    // The splitter is thin, so it is hit with a margin of three units; the repaint covers the same
    // widened area.
    const bool rowHover = inside (growV (L.rowSplitterArea, u3), p);
    if (rowHover != display.rowSplitterHovered)
    {
        display.rowSplitterHovered = rowHover;
        repaint (growV (L.rowSplitterArea, u3));
    }
    int cardHover = -1;
    // The extra isEmpty test is needed because widening gives even an area of zero width a width,
    // and a splitter that is not laid out would then react.
    for (int i = 0; i < 2 && cardHover < 0; ++i)
        if (inside (growH (L.cardSplitterAreas[static_cast<size_t> (i)], u3), p) && ! L.cardSplitterAreas[static_cast<size_t> (i)].isEmpty())
            cardHover = i;
    if (cardHover != display.hoveredCardSplitter)
    {
        for (int i : { display.hoveredCardSplitter, cardHover })
            if (i >= 0)
                repaint (growH (L.cardSplitterAreas[static_cast<size_t> (i)], u3));
        display.hoveredCardSplitter = cardHover;
    }

    // The order sets which cursor wins where areas overlap. The card splitters come first because
    // they are narrow and their margins reach over the cards beside them.
    if (cardHover >= 0)
        setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
    else if (rowHover || inside (L.gateHandleArea, p))
        setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    else if (clickable)
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
    else
        setMouseCursor (juce::MouseCursor::NormalCursor);
}

void VoiceSettingsComponent::mouseExit (const juce::MouseEvent&)
{
    const auto& L = layoutState;
    // No further mouseMove comes once the pointer is outside, so highlights have to be taken away
    // here.
    if (display.rowSplitterHovered)
    {
        display.rowSplitterHovered = false;
        repaint (growV (L.rowSplitterArea, sc (3.0f)));
    }
    if (hoveredBand >= 0)
    {
        hoveredBand = -1;
        repaint (spectrumArea.getSmallestIntegerContainer().expanded (2));
    }
    if (mouseState.hoveredCalCard >= 0)
    {
        mouseState.hoveredCalCard = -1;
        repaint();
    }
}

// ---- presses -----------------------------------------------------------------------------------

void VoiceSettingsComponent::mouseDown (const juce::MouseEvent& event)
{
    // Finds the first surface under the pointer and either acts at once or records which drag has
    // begun. mouseDrag carries that drag on and mouseUp ends it. The order of the tests is the
    // order of precedence, so moving a block changes which surface wins where two overlap.
    const auto e = event.getEventRelativeTo (this);
    const auto p = e.getPosition();
    auto& L = layoutState;
    auto& M = mouseState;
    auto& state = host.getVoicePanelState();
    auto& recorder = host.getInputRecorder();
    auto* player = host.getVoiceFilePlayer();
    const int u3 = sc (3.0f);
    // These two are tested last in mouseDrag; clearing them means a press that hits nothing cannot
    // continue an earlier gate or scrub drag.
    M.gateLineDragging = false;
    M.levelScrubDragging = false;

    // Presses on the two listened children only open their menus.
    if (event.eventComponent == &trig.guardKnob || event.eventComponent == &trig.saveKitButton)
    {
        if (event.mods.isPopupMenu())
        {
            if (event.eventComponent == &trig.guardKnob)
                showGuardMenu();
            else if (pageHooks.saveKitAs)
                pageHooks.saveKitAs();
        }
        // Returns for an ordinary press too, because the control handles that itself and the
        // position must not be tested against the panel's own areas.
        return;
    }
    if (event.eventComponent != this)
        return;

    // The page's surfaces are tested in three groups, at three places in this method, so that each
    // group takes its turn in the precedence. A return of true means the press has been used.
    if (pressPageChecks (e, p, 0))  // TRIG pad tiles, CAL holds, steps and cards
        return;

    const bool fileLoaded = player != nullptr && player->getFileLength() >= 1;
    // Without a loaded file the strip opens the chooser whichever source is selected, in line with
    // the prompt that paintFileStrip shows. The strip block further down therefore deals only with
    // a loaded file.
    if (inside (L.waveformArea, p) && ! fileLoaded)
    {
        chooseAudioFile();
        return;
    }

    for (int i = 0; i < 2; ++i)
    {
        const auto area = L.cardSplitterAreas[static_cast<size_t> (i)];
        if (area.isEmpty() || ! inside (growH (area, u3), p))
            continue;
        // A double-click restores the default weights and clears the drag index, so that the
        // second press does not begin a new drag.
        if (e.getNumberOfClicks() >= 2)
        {
            state.resetCardWeights();
            display.draggedCardSplitter = -1;
        }
        else
        {
            display.draggedCardSplitter = i;
            // Screen coordinates are used because the layout changes during the drag. The two
            // weights are kept as they were at the press, so each drag step is worked out from the
            // start and rounding does not add up.
            M.cardSplitterDragStartX = e.getScreenX();
            M.cardSplitterStartWeights = { state.cardWeights[static_cast<size_t> (i)], state.cardWeights[static_cast<size_t> (i + 1)] };
        }
        resized();
        repaint();
        return;
    }

    if (pressPageChecks (e, p, 1))  // OUT boxes, key chips, take tiles
        return;

    if (inside (L.meterArea, p))
    {
        // Gate On is tested first, so it is the one taken when both handles overlap. A press
        // elsewhere in the meter goes on to the tests below.
        if (inside (growH (L.gateOnHandleArea, u3), p))
        {
            display.draggedGateHandle = 1;
            return;
        }
        if (inside (growH (L.gateOffHandleArea, u3), p))
        {
            display.draggedGateHandle = 2;
            return;
        }
    }

    if (inside (growV (L.rowSplitterArea, u3), p))
    {
        if (e.getNumberOfClicks() >= 2)
        {
            // The height is held twice, in pixels in the layout and in unscaled units in the panel
            // state; both have to be reset or they would disagree.
            L.cardRowHeightSetByUser = false;
            L.cardRowExtraHeight = 0;
            state.cardRowExtraUnits = 0;
            state.cardRowHeightSetByUser = false;
            resized();
            repaint();
        }
        else
        {
            display.rowSplitterDragged = true;
            // In screen coordinates, for the same reason as the card splitter: the drag changes
            // the panel's own height.
            M.rowSplitterDragStartY = e.getScreenY();
            M.rowSplitterDragStartExtra = L.cardRowExtraHeight;
        }
        return;
    }

    // The cut handles can be grabbed only while the spectrum is shown. A miss does not return, so
    // the press can still reach the gate line further down.
    if (display.showSpectrum && inside (L.audioViewArea, p))
    {
        const int u4 = sc (4.0f);
        if (inside (lowCutHandleArea.expanded (u4), p))
        {
            M.draggedCutHandle = 1;
            return;
        }
        if (inside (highCutHandleArea.expanded (u4), p))
        {
            M.draggedCutHandle = 2;
            return;
        }
    }

    if (inside (L.sourceSwitchArea, p))
    {
        // The right half of the switch selects the file source, the left half the live input.
        const bool fileHalf = p.x > L.sourceSwitchArea.getX() + L.sourceSwitchArea.getWidth() / 2;
        // FILE again, once a file is the source: choose another file.
        if (fileHalf && host.getInputRecorder().isSourceFile() && fileLoaded)
        {
            chooseAudioFile();
            return;
        }
        setSourceIsFile (fileHalf);
        repaint (L.sourceSwitchArea.expanded (2));
        return;
    }

    if (inside (L.monitorToggleArea, p))
    {
        if (e.mods.isPopupMenu())
        {
            if (pageHooks.showRecordFilterMenu)
                pageHooks.showRecordFilterMenu (true, L.monitorToggleArea);
            return;
        }
        // The tracker's real state is the one toggled; the panel state and the toggle button are
        // then brought into line with it.
        const bool on = ! host.isVoiceTrackerActive();
        state.monitorOn = on;
        host.setVoiceTrackerActive (on);
        // Sent without a notification, since the host has been told already and the button's
        // callback would act a second time.
        frame.livePreviewToggle.setToggleState (on, juce::dontSendNotification);
        applyMonitorToggles();
        repaint (L.monitorToggleArea.expanded (2));
        return;
    }

    if (inside (L.recordToggleArea, p))
    {
        if (e.mods.isPopupMenu())
        {
            if (pageHooks.showRecordFilterMenu)
                pageHooks.showRecordFilterMenu (false, L.recordToggleArea);
            return;
        }
        const bool arm = ! host.isVoiceRecordArmed();
        // Arming needs a running input, so it is switched on first if the tracker is idle.
        // Disarming does not switch it off here.
        if (arm && ! host.isVoiceTrackerActive())
            host.setVoiceInputOn (true, false);
        host.setVoiceRecordArmed (arm);
        applyMonitorToggles();
        repaint (L.recordToggleArea.expanded (2));
        return;
    }

    if (pressPageChecks (e, p, 2))  // ROUTES rows
        return;

    // What the strip does depends on the button: right selects a loop, middle pans, left seeks at
    // once and goes on seeking while dragged.
    if (recorder.isSourceFile() && inside (L.waveformArea, p))
    {
        // Kept so that mouseUp can tell a click from a drag.
        M.waveformDownX = static_cast<float> (p.x);
        // Tested before the other buttons because a Ctrl-click on macOS counts as a popup press
        // while the left button is down.
        if (e.mods.isPopupMenu())
        {
            M.loopSelectDragging = true;
            // The anchor is kept as a fraction of the file rather than as a pixel, so it still
            // marks the same spot if the view is zoomed during the drag.
            M.loopSelectAnchor = fileFractionAt (static_cast<float> (p.x));
        }
        else if (e.mods.isMiddleButtonDown())
        {
            M.waveformPanDragging = true;
            M.waveformPanLastX = e.position.x;
        }
        else
        {
            M.fileSeekDragging = true;
            // Scaling by length - 1 puts a fraction of 1 on the last sample, not one past it.
            if (player != nullptr)
                seekFileToSample (static_cast<std::int64_t> (static_cast<double> (player->getFileLength() - 1)
                                                             * fileFractionAt (static_cast<float> (p.x))));
        }
        repaint (L.waveformArea.expanded (2));
        return;
    }

    const int calState = host.getVoiceCalibration().state.load();
    // The gate line and the scrub are available only while the calibration state is 0 or 3; in
    // other states the press does nothing here.
    if (inside (L.gateHandleArea, p) && (calState == 0 || calState == 3))
    {
        if (e.mods.isMiddleButtonDown())
        {
            if (recorder.isSourceFile())
            {
                M.levelScrubDragging = true;
                M.levelScrubLastX = static_cast<float> (p.x);
            }
        }
        else if (e.mods.isLeftButtonDown())
        {
            M.gateLineDragging = true;
            // The left half moves Gate On and the right half Gate Off, the sides where
            // paintInputScope draws their lines and labels. The choice is made at the press, so
            // crossing the middle during the drag does not switch gates.
            M.gateLineIsOff = p.x > L.gateHandleArea.getX() + L.gateHandleArea.getWidth() / 2;
            setGateFromY (e.position.y);
        }
    }
}

// ---- drags -------------------------------------------------------------------------------------

void VoiceSettingsComponent::mouseDrag (const juce::MouseEvent& event)
{
    // From here on the event is in the panel's own coordinates, so no conversion is needed.
    if (event.eventComponent != this)
        return;
    const auto& e = event;
    const auto p = e.position;
    auto& L = layoutState;
    auto& M = mouseState;
    auto& state = host.getVoicePanelState();
    auto* player = host.getVoiceFilePlayer();

    // One drag runs at a time and each block returns, so the tests below can assume that the ones
    // above are not active.
    if (display.draggedGateHandle != 0)
    {
        const auto meter = L.meterArea;
        const double t = juce::jlimit (0.0, 1.0, (p.x - meter.getX()) / static_cast<double> (juce::jmax (meter.getWidth(), 1)));
        auto& knob = display.draggedGateHandle == 1 ? input.gateOnKnob : input.gateOffKnob;
        // Goes through the knob and asks for a notification, unlike setGateFromY, which stores in
        // the tracker itself and keeps the knob silent. Halfway across gives -30 dB.
        knob.setValue (t * 60.0 - 60.0, juce::sendNotificationAsync);
        repaint (meter.expanded (2));
        return;
    }
    if (display.draggedCardSplitter >= 0)
    {
        const auto i = static_cast<size_t> (display.draggedCardSplitter);
        const float sum = state.cardWeights[0] + state.cardWeights[1] + state.cardWeights[2];
        // Converts pixels into weight: with weights adding up to 3 over 900 pixels, a move of 30
        // pixels is worth 0.1.
        const float perPixel = sum / static_cast<float> (L.cardRowWidth < 2 ? 1 : L.cardRowWidth);
        const float total = M.cardSplitterStartWeights[0] + M.cardSplitterStartWeights[1];
        float left = M.cardSplitterStartWeights[0] + static_cast<float> (e.getScreenX() - M.cardSplitterDragStartX) * perPixel;
        // Neither card goes below 0.35. The inner jmax keeps the upper limit from falling under
        // the lower one when the two cards share less than 0.7.
        left = juce::jlimit (0.35f, juce::jmax (0.35f, total - 0.35f), left);
        state.cardWeights[i] = left;
        // The right card takes the rest of the pair's total, so the third card keeps its weight.
        state.cardWeights[i + 1] = total - left;
        resized();
        repaint();
        return;
    }
    if (display.rowSplitterDragged)
    {
        // Worked out from the height at the press, so going past a limit and back returns to the
        // same spot under the pointer.
        const int extra = juce::jlimit (0, 2 * sc (110.0f), M.rowSplitterDragStartExtra + (e.getScreenY() - M.rowSplitterDragStartY));
        if (extra != L.cardRowExtraHeight)
        {
            const int old = L.cardRowExtraHeight;
            // Stored before setBounds, which runs resized at once when the size changes.
            L.cardRowExtraHeight = extra;
            L.cardRowHeightSetByUser = true;
            state.cardRowHeightSetByUser = true;
            // Saved without the UI scale, so the height survives a change of scale: 66 pixels at a
            // scale of 1.5 are stored as 44.
            state.cardRowExtraUnits = juce::jmax (0, juce::roundToInt (extra / juce::jmax (uiScale, 0.01f)));
            // The panel grows or shrinks by exactly the change in the row's height.
            setBounds (getX(), getY(), getWidth(), getHeight() + extra - old);
        }
        return;
    }
    if (M.draggedCutHandle != 0)
    {
        const auto view = L.audioViewArea;
        const double width = view.getWidth() < 5 ? 1.0 : view.getWidth() - 4.0;
        const double t = juce::jlimit (0.0, 1.0, (p.x - (view.getX() + 2.0)) / juce::jmax (width, 1.0));
        // Equal distances are equal frequency ratios, from 60 Hz at the left to 14000 Hz at the
        // right. The middle is the root of 60 * 14000, about 917 Hz.
        const double hz = 60.0 * std::pow (14000.0 / 60.0, t);
        auto& recorder = host.getInputRecorder();
        if (M.draggedCutHandle == 1)
        {
            // The low cut ends at 800 Hz and the high cut begins at 1000, so the two cannot cross:
            // at the middle of the view, 917 Hz becomes 800 for one and 1000 for the other. The
            // knob only follows, without a notification, as the recorder already has the value.
            recorder.hpfHz.store (static_cast<float> (juce::jlimit (30.0, 800.0, hz)));
            input.lowCutKnob.setValue (recorder.hpfHz.load(), juce::dontSendNotification);
        }
        else
        {
            recorder.lpfHz.store (static_cast<float> (juce::jlimit (1000.0, 16000.0, hz)));
            input.highCutKnob.setValue (recorder.lpfHz.load(), juce::dontSendNotification);
        }
        repaint (L.audioCardArea);
        return;
    }
    const auto strip = L.waveformArea;
    if (M.fileSeekDragging)
    {
        if (player != nullptr && player->getFileLength() >= 1)
            seekFileToSample (static_cast<std::int64_t> (static_cast<double> (player->getFileLength() - 1) * fileFractionAt (p.x)));
        repaint (strip.expanded (2));
        return;
    }
    if (M.loopSelectDragging)
    {
        const double f = fileFractionAt (p.x);
        // A loop is set only once the drag spans more than 0.05 seconds, so a shaky right-click
        // does not make one. If the drag then shrinks below that, the last loop stays.
        if (player != nullptr && player->getFileLength() >= 1 && std::abs (f - M.loopSelectAnchor) * player->getFileSeconds() > 0.05)
        {
            const auto length = static_cast<double> (player->getFileLength());
            display.fileLoop = true;
            // The smaller fraction becomes the start, so the drag can go either way from the
            // anchor.
            display.fileLoopStart = static_cast<std::int64_t> (juce::jmin (f, M.loopSelectAnchor) * length);
            display.fileLoopEnd = static_cast<std::int64_t> (juce::jmax (f, M.loopSelectAnchor) * length);
            player->setFileLoop (true, display.fileLoopStart, display.fileLoopEnd);
        }
        repaint (strip.expanded (2));
        return;
    }
    if (M.waveformPanDragging)
    {
        const double w = strip.getWidth() < 2 ? 1.0 : strip.getWidth();
        // Pixels are scaled by the visible span: 100 pixels in a strip of 500, with half the file
        // in view, move it by 0.1. The shift is subtracted so that the wave follows the pointer.
        const double shift = (p.x - M.waveformPanLastX) / w * (display.fileViewEnd - display.fileViewStart);
        M.waveformPanLastX = p.x;
        display.fileViewStart -= shift;
        display.fileViewEnd -= shift;
        // Stops the pan at the ends of the file without changing the zoom.
        keepViewInside (display.fileViewStart, display.fileViewEnd);
        repaint (strip.expanded (2));
        return;
    }
    if (M.levelScrubDragging)
    {
        const float dx = p.x - M.levelScrubLastX;
        M.levelScrubLastX = p.x;
        // Scrubbing is relative: each pixel moves the position by 15 ms, so 10 pixels at 48000 Hz
        // are 7200 samples. seekFileToSample keeps the result within the file.
        if (player != nullptr && player->getFileLength() >= 1 && player->getFileRate() > 0.0)
            seekFileToSample (player->getFilePlayPos() + static_cast<std::int64_t> (dx * 0.015 * player->getFileRate()));
        return;
    }
    if (M.gateLineDragging)
        setGateFromY (p.y);
}

// Sets the gate chosen in mouseDown from the distance to the centre line, so dragging above or
// below it works alike. In a view 100 pixels high, 24 pixels from the centre is 24 / 48, a gate of
// 0.5 or about -6 dB.
void VoiceSettingsComponent::setGateFromY (float y)
{
    const auto view = layoutState.gateHandleArea.toFloat();
    const float half = view.getHeight() * 0.5f;
    // The lower limit keeps the logarithm below finite and comes to about -72 dB, which is also
    // where the knob's value is held.
    const float a = juce::jlimit (0.00025f, 0.9f, std::abs (y - (view.getY() + half)) / juce::jmax (half - 2.0f, 1.0f));
    auto& tracker = host.getVoiceTracker();
    (mouseState.gateLineIsOff ? tracker.gateOff : tracker.gateOn).store (a);
    auto& knob = mouseState.gateLineIsOff ? input.gateOffKnob : input.gateOnKnob;
    // Without a notification, since the tracker already holds the exact value.
    knob.setValue (juce::jmax (20.0 * std::log10 (static_cast<double> (a)), -72.0), juce::dontSendNotification);
    repaint (layoutState.gateHandleArea);
}

void VoiceSettingsComponent::mouseUp (const juce::MouseEvent& event)
{
    auto& M = mouseState;
    const auto& L = layoutState;
    if (display.rowSplitterDragged)
    {
        display.rowSplitterDragged = false;
        repaint (growV (L.rowSplitterArea, sc (3.0f)));
    }
    if (display.draggedCardSplitter >= 0)
    {
        display.draggedCardSplitter = -1;
        repaint();
    }
    display.draggedGateHandle = 0;
    M.draggedCutHandle = 0;
    // Less than four pixels of sideways movement since the press counts as a right-click, which
    // turns the loop off. This has to come before the flags are cleared below, as it depends on
    // loopSelectDragging. The old ends are still passed on, only the switch changes.
    if (M.loopSelectDragging && std::abs (event.getEventRelativeTo (this).position.x - M.waveformDownX) < 4.0f)
    {
        display.fileLoop = false;
        if (auto* player = host.getVoiceFilePlayer())
            player->setFileLoop (false, display.fileLoopStart, display.fileLoopEnd);
        repaint (L.waveformArea.expanded (2));
    }
    M.gateLineDragging = M.levelScrubDragging = M.fileSeekDragging = M.loopSelectDragging = M.waveformPanDragging = false;
}

void VoiceSettingsComponent::mouseDoubleClick (const juce::MouseEvent& event)
{
    const auto p = event.getEventRelativeTo (this).getPosition();
    if (host.getInputRecorder().isSourceFile() && inside (layoutState.waveformArea, p))
    {
        // Shows the whole file again. With the left button, the presses that make up the
        // double-click have also moved the playhead.
        display.fileViewStart = 0.0;
        display.fileViewEnd = 1.0;
        repaint (layoutState.waveformArea.expanded (2));
    }
}

// ---- wheel -------------------------------------------------------------------------------------

void VoiceSettingsComponent::zoomWaveform (juce::Point<int> p, bool zoomIn)
{
    const auto strip = layoutState.waveformArea;
    const double factor = zoomIn ? 1.0 / 1.35 : 1.35;
    // One step changes the visible span by a factor of 1.35, between a five-hundredth of the file
    // and all of it.
    const double width = juce::jlimit (0.002, 1.0, (display.fileViewEnd - display.fileViewStart) * factor);
    const double t = juce::jlimit (0.0, 1.0, (p.x - strip.getX()) / static_cast<double> (strip.getWidth() < 2 ? 1 : strip.getWidth()));
    // Keeps the point under the pointer where it is. From the full view with the pointer in the
    // middle, zooming in gives a span of 0.741, from 0.130 to 0.870. fileFractionAt reads the old
    // view, so the new one may be stored only afterwards.
    double start = fileFractionAt (static_cast<float> (p.x)) - t * width;
    double end = start + width;
    // Near either end of the file this shifts the view, and the point under the pointer moves a
    // little.
    keepViewInside (start, end);
    display.fileViewStart = start;
    display.fileViewEnd = end;
    repaint (strip.expanded (2));
}

void VoiceSettingsComponent::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    const auto p = event.getEventRelativeTo (this).getPosition();
    auto& L = layoutState;
    if (event.eventComponent == this && host.getInputRecorder().isSourceFile() && inside (L.waveformArea, p))
    {
        zoomWaveform (p, wheel.deltaY > 0.0f);
        return;
    }
    if (event.eventComponent == this && currentTab == tabRoutes && L.routesMaxScroll > 0 && inside (L.routesListArea, p))
    {
        const int row = sc (26.0f);
        int scroll = L.routesScroll + (wheel.deltaY > 0.0f ? -row : row);
        scroll = juce::jlimit (0, L.routesMaxScroll, scroll);
        // Snaps the offset down to whole rows, so the list does not start with part of a row: with
        // rows of 26, an offset of 60 becomes 52. The row test avoids a division by zero at a very
        // small scale.
        L.routesScroll = row > 0 ? (scroll / row) * row : scroll;
        resized();
        repaint();
        return;
    }
    if (event.eventComponent == this && currentTab == tabTune && inside (L.pitchLaneArea, p))
    {
        // The two factors are reciprocal, so a step up and a step down cancel out within the
        // limits: 12 semitones become 9.6 and then 12 again.
        display.laneSpanSemitones = juce::jlimit (3.0f, 48.0f, display.laneSpanSemitones * (wheel.deltaY > 0.0f ? 0.8f : 1.25f));
        repaint (L.pitchLaneArea);
        return;
    }
    // An event used by none of the surfaces goes to the base class, which passes it to the parent,
    // so a scrolling container around the panel still receives it.
    juce::Component::mouseWheelMove (event, wheel);
}

// ---- scroll fades ------------------------------------------------------------------------------

void VoiceSettingsComponent::paintOverChildren (juce::Graphics& g)
{
    // Both have to lie over the child controls, so they are painted here rather than in paint. The
    // message comes last and covers the fades.
    paintRoutesScrollFades (g);
    paintMessage (g);
}

void VoiceSettingsComponent::paintRoutesScrollFades (juce::Graphics& g)
{
    const auto& L = layoutState;
    const auto list = L.routesListArea;
    if (currentTab != tabRoutes || L.routesMaxScroll <= 0 || list.isEmpty())
        return;
    // In a list shorter than the fade, the fade shrinks to the list's height and does not spill
    // past it.
    const float fade = static_cast<float> (juce::jmin (sc (14.0f), list.getHeight()));
    const auto colour = juce::Colour (static_cast<juce::uint8> (7), 7, 12, static_cast<juce::uint8> (242));
    // Runs from the solid colour at the list's edge to transparent inside it. The upper of the two
    // positions is the top of the rectangle, so one lambda serves both ends.
    const auto paintFade = [&] (float edge, float inner) {
        g.setGradientFill (juce::ColourGradient (colour, 0.0f, edge, colour.withAlpha (static_cast<juce::uint8> (0)), 0.0f, inner, false));
        g.fillRect (juce::Rectangle<float> (static_cast<float> (list.getX()), juce::jmin (edge, inner), static_cast<float> (list.getWidth()), fade));
    };
    // Each fade appears only where rows are hidden: none at the top when scrolled fully up, none
    // at the bottom at the largest offset.
    if (L.routesScroll > 0)
        paintFade (static_cast<float> (list.getY()), static_cast<float> (list.getY()) + fade);
    if (L.routesScroll < L.routesMaxScroll)
        paintFade (static_cast<float> (list.getBottom()), static_cast<float> (list.getBottom()) - fade);
}

} // namespace tq
