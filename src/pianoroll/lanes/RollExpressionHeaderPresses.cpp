// Presses in the band under the note grid: the EXPRESSION panel's resize edge, lane tabs,
// controller lane chips, add-lane button, velocity side and lane buttons while it is open; the
// mode pills while it is collapsed; and the Expression toggle in both states.

#include "pianoroll/core/PianoRollEditor.h"

#include "app/AppSettings.h"
#include "pianoroll/chrome/RollModePills.h"

namespace tq
{

namespace
{
} // namespace

// Takes one press and returns true when it is used up. Tests run in a fixed order: resize edge,
// tabs and chips, lane buttons or mode pills, then the toggle, so where two areas overlap the
// earlier one wins.
bool PianoRollEditor::pressExpressionHeaderBand (const RollPointer& p)
{
    const float bandTop = getRollContentArea().getBottom();
    // With bandTop at 400, y 398 grabs the edge and y 403 does not. This comes before the tab
    // tests, so the top few pixels of the band resize instead of switching lanes.
    if (expressionPanelOpen && std::abs (p.position.y - bandTop) < 3.0f)
    {
        // Keeps the press position and the height at that moment as the starting values of the
        // resize.
        bandPress.panelResize = { true, p.position.y, expressionLaneHeight };
        setEditLane (15);
        setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
        return true;
    }
    const float bandBottom = expressionPanelOpen ? getExpressionHeaderBar().getBottom()
                                                 : bandTop + static_cast<float> (expressionStripHeight);
    // Half-open range: a press exactly on bandTop belongs to the band, one exactly on bandBottom
    // does not.
    const bool inBand = p.position.y >= bandTop && p.position.y < bandBottom;
    const auto screen = localPointToGlobal (p.position).roundToInt();

    if (expressionPanelOpen && inBand)
    {
        // The index of the hit rectangle becomes the lane tab, so tabRects must keep the order of
        // the kExpression tab constants.
        for (size_t i = 0; i < expr.tabRects.size(); ++i)
            if (pressIn (expr.tabRects[i], p))
            {
                expressionLaneTab = static_cast<int> (i);
                repaint();
                return true;
            }
        for (size_t i = 0; i < expr.ccTabRects.size(); ++i)
        {
            if (! pressIn (expr.ccTabRects[i], p))
                continue;
            // Chips are matched to cached lanes by index. If the cache is shorter than the chip
            // list, the press is still used up but selects nothing.
            if (i < ccLaneCache.size())
            {
                const int laneId = ccLaneCache[i].id;
                // A right press opens the lane's menu and leaves the shown lane as it is.
                if (p.modifiers.isRightButtonDown())
                    showCcLaneMenu (laneId, screen);
                else
                {
                    expressionLaneTab = kExpressionController;
                    expressionCcLaneId = laneId;
                }
            }
            repaint();
            return true;
        }
        if (pressIn (expr.ccAddTabRect, p))
        {
            showControllerPicker (screen, [this] (int code) { handleAddLaneChoice (code); });
            return true;
        }
        if (expressionLaneTab == kExpressionVelocity && (pressIn (expr.strikeRect, p) || pressIn (expr.releaseRect, p)))
        {
            // 0 edits strike velocity and 1 release velocity; drawVelocityLane tests for 1.
            expr.velocityEditMode = pressIn (expr.strikeRect, p) ? 0 : 1;
            repaint();
            return true;
        }
    }
    if (expressionPanelOpen)
    {
        // These buttons are tested without inBand; their own rectangles decide.
        const int tab = expressionLaneTab;
        bool hit = true;
        if (pressIn (expr.snapRect, p))
            expr.snapOn = ! expr.snapOn;
        else if (pressIn (expr.lockRect, p))
            expr.lockOn = ! expr.lockOn;
        else if (pressIn (expr.recRect, p))
        {
            // Controller lanes arm by lane id, so the state follows the lane and not its chip
            // position. Other tabs arm by tab index, checked against the array size.
            if (tab == kExpressionController)
                expr.ccLaneRecArmed[expressionCcLaneId] = ! expr.ccLaneRecArmed[expressionCcLaneId];
            else if (tab >= 0 && tab < static_cast<int> (expr.recArmed.size()))
                expr.recArmed[static_cast<size_t> (tab)] = ! expr.recArmed[static_cast<size_t> (tab)];
        }
        else if (pressIn (expr.simpRect, p))
        {
            // A press with no matching hook, or on the velocity tab, opens nothing but still
            // counts as a hit.
            if (tab == kExpressionController && commandHooks.openLaneSimplify)
                commandHooks.openLaneSimplify (expressionCcLaneId);
            else if (tab >= kExpressionPressure && tab <= kExpressionPan && commandHooks.openExpressionSimplify)
                commandHooks.openExpressionSimplify (tab);
        }
        else
            hit = false;
        if (hit)
        {
            repaint();
            return true;
        }
    }
    else
    {
        // Pill ids start at 1 and the rectangles at 0, so id 1 reads rects[0].
        const auto pill = [&] (ModePillId id) { return pressIn (pills.rects[static_cast<size_t> (id - 1)], p); };
        const auto openTuningSnap = [this]
        {
            // The modal is marked open only when its paint slot is filled; otherwise nothing could
            // draw it.
            tuningSnapOpen = static_cast<bool> (paintSlots[PaintSlot::tuningSnapModal]);
            repaint();
        };
        if (pill (kPillEdo))
        {
            openTuningSnap();
            return true;
        }
        if (pill (kPillGridDivision))
        {
            showRollPopupMenuAtScreen (*this, rollMenuItemsOf (showSnapDivisionMenu()), screen,
                                       [] (PianoRollEditor& roll, int result)
                                       { roll.handleSnapDivisionChoice (static_cast<unsigned int> (result)); });
            return true;
        }
        const bool onTime = pill (kPillTimeSnap), onPitch = pill (kPillPitchSnap);
        if (pill (kPillTuning))
        {
            openTuningSnap();
            return true;
        }
        if (pill (kPillScaleLock))
        {
            callHook (commandHooks.showScaleHighlightDialog);
            repaint();
            return true;
        }
        if (pill (kPillPoints))
        {
            auto& settings = AppSettings::getInstance();
            settings.set (&AppSettings::showPitchPoints, ! settings.showPitchPoints);
            repaint();
            return true;
        }
        // Both snap pills share one right-press menu; any other press flips just the pill that was
        // hit.
        if (onTime || onPitch)
        {
            if (p.modifiers.isRightButtonDown())
                showRollPopupMenuAtScreen (*this, getSnappingMenuItems(), screen,
                                           [] (PianoRollEditor& roll, int result) { roll.handleSnappingMenuResult (result); });
            else
            {
                if (onTime)
                    timeSnapping = ! timeSnapping;
                else
                    pitchSnapping = ! pitchSnapping;
                repaint();
            }
            return true;
        }
    }
    const bool onToggle = pressIn (expressionToggleRect, p);
    if (onToggle)
        toggleExpressionPanel();
    // A press on an empty part of the band is used up too, so it does not fall through to the
    // caller's other handling.
    return inBand || onToggle;
}

// Turns the picker's code into a lane. Codes at or below kHostParameterBase count downwards: the
// base itself is parameter 0, base - 3 is parameter 3. kPickerLearnCode must stay above the base,
// or learning would be taken for a parameter.
void PianoRollEditor::handleAddLaneChoice (int code)
{
    if (code <= CCAutomationLane::kHostParameterBase)
    {
        showParameterLane (CCAutomationLane::kHostParameterBase - code, {});
        repaint();
        return;
    }
    const bool learn = code == kPickerLearnCode;
    // A learning lane starts on controller 1 under a placeholder name; learning itself begins
    // further down, once the lane is in the cache.
    const int laneId = sequence->addCCLane (learn ? 1 : code, learn ? "Learning..." : controllerCodeName (code).toStdString());
    if (auto* lane = sequence->getCCLaneForEdit (laneId))
        lane->ch = -1;
    // Must run before the selection below, which takes the last cached lane and so counts on new
    // lanes being placed at the end.
    refreshCCLaneCache();
    if (! ccLaneCache.empty())
    {
        expressionLaneTab = kExpressionController;
        expressionCcLaneId = ccLaneCache.back().id;
        if (learn)
            startControllerLearn (expressionCcLaneId);
    }
    repaint();
}

} // namespace tq
