/*
 * Turns clicks, wheel turns and keys in the MIDI routing panel into setting changes and callbacks.
 * Pointer positions are divided by fitZoom and tested against the rectangles in hits, which are in
 * the panel's own units. While bendEditorKind is 0 or more, the bend-range editor is open and
 * takes clicks and keys first. Settings are written to a field and then reported, but the output
 * port and the input toggles are only reported, for the owner to apply. A timer polls the owner
 * ten times a second and repaints.
 */
#include "editor/dialogs/RoutingDialog.h"

#include "ui/DialogCommon.h"
#include "ui/WindowMenuOptions.h"

namespace tq
{

RoutingDialog::RoutingDialog()
{
    setWantsKeyboardFocus (true);
    clock = [] { return juce::Time::getMillisecondCounter(); };
    showPortMenu = [] (juce::PopupMenu menu, juce::Rectangle<int> screenArea, std::function<void (int)> done)
    { showWindowMenu (menu, juce::PopupMenu::Options().withTargetScreenArea (screenArea), std::move (done)); };
    startTimer (100);
}

RoutingDialog::~RoutingDialog()
{
    stopTimer();
}

// The values behind the first four cells of a chooser. The arrays are static, so the returned
// reference stays valid.
const std::array<int, 4>& RoutingDialog::presetsFor (int kind)
{
    static const std::array<int, 4> ranges { 2, 12, 24, 48 };
    static const std::array<int, 4> wheel { 1, 2, 7, 12 };
    return kind == globalWheelRange ? wheel : ranges;
}

// Returns a reference so that the presets and the editor write the same field. Any kind not named
// here, closedEditor included, lands on mpeManagerBendRange, so callers must rule out a closed
// editor first.
int& RoutingDialog::settingOfKind (int kind)
{
    return kind == pitchWheelRange ? monoBendRange : kind == mpeRange ? mpePitchBendRange : mpeManagerBendRange;
}

void RoutingDialog::timerCallback()
{
    if (onPoll)
        onPoll();
    repaint();
}

void RoutingDialog::settingsChanged()
{
    if (onSettingsChanged)
        onSettingsChanged();
}

// ---- the bend-range editor -------------------------------------------------------------------

void RoutingDialog::openBendRangeEditor (int kind)
{
    bendEditorKind = kind;
    // Starts from the current value. keyPressed takes a digit only below two characters, so a 48
    // must be shortened with Backspace before another digit fits.
    bendEditorText = juce::String (settingOfKind (kind));
    if (isShowing())
        grabKeyboardFocus();
    repaint();
}

void RoutingDialog::closeBendEditor()
{
    bendEditorKind = closedEditor;
    bendEditorText.clear();
    repaint();
}

// An empty text or 0 leaves the setting alone and just closes the editor; 99, the largest value
// two digits can spell, is stored as 96.
void RoutingDialog::applyBendRangeEdit()
{
    const int value = bendEditorText.getIntValue();
    if (bendEditorText.isNotEmpty() && value > 0 && bendEditorKind >= 0)
    {
        settingOfKind (bendEditorKind) = std::min (value, 96);
        settingsChanged();
    }
    closeBendEditor();
}

// ---- the output port menu --------------------------------------------------------------------

juce::PopupMenu RoutingDialog::buildOutputPortMenu() const
{
    // PopupMenu reports 0 for a dismissed menu, so None takes 1 and port i takes i + 2;
    // onPortMenuResult undoes this.
    juce::PopupMenu menu;
    menu.addItem (1, "None - host only", true, outputPortName.isEmpty());
    for (int i = 0; i < outputPortNames.size(); ++i)
        menu.addItem (i + 2, outputPortNames[i], true, outputPortNames[i] == outputPortName);
    return menu;
}

// Works through a SafePointer because the menu answers later, when the dialog may be gone. names
// is the list as it was when the menu opened, so an id still means the port the user saw: 3 is
// names[1], and 1 gives an empty name for no port.
void RoutingDialog::onPortMenuResult (juce::Component::SafePointer<RoutingDialog> dialog, const juce::StringArray& names, int result)
{
    auto* d = dialog.getComponent();
    if (d == nullptr || result == 0)
        return;
    const juce::String name = result >= 2 && result - 2 < names.size() ? names[result - 2] : juce::String();
    if (d->onOutputPortChosen)
        d->onOutputPortChosen (name);
    // Looked up again, since the callback may have deleted the dialog.
    if (auto* still = dialog.getComponent())
        still->repaint();
}

void RoutingDialog::openPortMenu()
{
    if (! showPortMenu)
        return;
    // From panel units back to the component's pixels, the reverse of mouseDown, then to the
    // screen.
    const auto area = localAreaToGlobal ((hits.outputPort * fitZoom).getSmallestIntegerContainer());
    showPortMenu (buildOutputPortMenu(), area,
                  [safe = juce::Component::SafePointer<RoutingDialog> (this), names = outputPortNames] (int result)
                  { onPortMenuResult (safe, names, result); });
}

// ---- mouse -----------------------------------------------------------------------------------

bool RoutingDialog::handleClickWithEditorOpen (juce::Point<float> p)
{
    // The press is used up here whatever it hits, so no control behind the editor reacts. Apply
    // stores, Cancel or a press outside the box discards, and one elsewhere in the box does
    // nothing.
    if (hits.apply.contains (p))
        applyBendRangeEdit();
    else if (hits.cancel.contains (p) || ! hits.editorBox.contains (p))
        closeBendEditor();
    return false;  // the editor repaints itself when it changes
}

// Returns whether one of the five cells was hit, so handleMpeClick can try the next chooser. The
// third cell of globalWheelRange, for example, writes 7 to mpeManagerBendRange.
bool RoutingDialog::handleChooserClick (int kind, juce::Point<float> p)
{
    const auto& areas = hits.choosers[static_cast<size_t> (kind)];
    for (size_t i = 0; i < 4; ++i)
        if (areas[i].contains (p))
        {
            settingOfKind (kind) = presetsFor (kind)[i];
            settingsChanged();
            return true;
        }
    if (areas[4].contains (p))
    {
        openBendRangeEditor (kind);
        return true;
    }
    return false;
}

void RoutingDialog::handleMpeClick (juce::Point<float> p)
{
    const float s = dialog::uiScale();
    // The empty test comes first because expanding an empty rectangle would give it an area, and a
    // control that isn't laid out would then catch clicks.
    const auto grownContains = [p] (juce::Rectangle<float> r, float by) { return ! r.isEmpty() && r.expanded (by).contains (p); };
    if (grownContains (hits.wheelSwitch, 4.0f * s))
    {
        mpeWheelEnabled = ! mpeWheelEnabled;
        return settingsChanged();
    }
    if (grownContains (hits.multiSwitch, 4.0f * s))
    {
        multiChannelOut = ! multiChannelOut;
        return settingsChanged();
    }
    if (multiChannelOut)
    {
        // The steps are low down, low up, high down and high up, and keep 1 <= low <= high <= 15.
        // With both at 3, low up and high down leave them at 3.
        for (size_t i = 0; i < hits.steps.size(); ++i)
            if (grownContains (hits.steps[i], 2.0f))
            {
                if (i == 0)
                    multiChLo = std::max (multiChLo - 1, 1);
                else if (i == 1)
                    multiChLo = std::min (multiChLo + 1, multiChHi);
                else if (i == 2)
                    multiChHi = std::max (multiChHi - 1, multiChLo);
                else
                    multiChHi = std::min (multiChHi + 1, 15);
                return settingsChanged();
            }
    }
    if (! handleChooserClick (globalWheelRange, p))
        handleChooserClick (mpeRange, p);
}

void RoutingDialog::handleClick (juce::Point<float> p)
{
    if (hits.close.contains (p) || hits.done.contains (p) || ! hits.panel.contains (p))
    {
        if (onClose)
            onClose();
        return;
    }
    for (int t = 0; t < 3; ++t)
        if (hits.tabs[static_cast<size_t> (t)].contains (p))
        {
            if (t != activeTab)
            {
                activeTab = t;
                if (onTabChanged)
                    onTabChanged (t);
            }
            return repaint();
        }
    for (int i = 0; i < 5; ++i)
        if (hits.toggles[static_cast<size_t> (i)].contains (p))
        {
            switch (i)
            {
                case midiOutputRow: midiOutputEnabled = ! midiOutputEnabled; settingsChanged(); break;
                case internalAudioRow: internalAudioEnabled = ! internalAudioEnabled; settingsChanged(); break;
                // This row and the two after it have their own callbacks and don't go through
                // settingsChanged.
                case hostInputRow:
                    hostMidiMuted = ! hostMidiMuted;
                    if (onHostMuteToggled)
                        onHostMuteToggled();
                    break;
                case passthroughRow:
                    passthrough = ! passthrough;
                    if (onPassthroughChanged)
                        onPassthroughChanged (passthrough);
                    break;
                default:
                    clapNoteExpressions = ! clapNoteExpressions;
                    if (onNoteExpressionsChanged)
                        onNoteExpressionsChanged (clapNoteExpressions);
                    break;
            }
            return repaint();
        }
    if (hits.outputPort.contains (p))
        return openPortMenu();
    for (size_t i = 0; i < hits.thinning.size(); ++i)
        if (hits.thinning[i].contains (p))
        {
            midiOutRate = thinningRates[i];
            if (onOutRateChanged)
                onOutRateChanged (midiOutRate);
            return repaint();
        }
    for (size_t r = 0; r < hits.inputRows.size(); ++r)
        if (hits.inputRows[r].contains (p))
        {
            // Row r stands for port firstVisibleInput + r: scrolled by 2, row 1 is port 3.
            // enabledInputs isn't changed here; the callback gets the name and the wanted state.
            const int port = firstVisibleInput + static_cast<int> (r);
            const auto name = juce::isPositiveAndBelow (port, inputPortNames.size()) ? inputPortNames[port] : juce::String();
            if (onInputToggled)
                onInputToggled (name, ! enabledInputs.contains (name));
            return repaint();
        }
    for (int m = 0; m < 2; ++m)
        if (hits.modeCards[static_cast<size_t> (m)].contains (p))
        {
            midiOutputMode = m;
            settingsChanged();
            return repaint();
        }
    if (midiOutputMode == 1)
        handleChooserClick (pitchWheelRange, p);
    else if (midiOutputMode == 0)
        handleMpeClick (p);
    repaint();
}

void RoutingDialog::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.position / fitZoom;
    if (bendEditorKind >= 0)
        handleClickWithEditorOpen (p);
    else
        handleClick (p);
}

bool RoutingDialog::wantsPointer (juce::Point<float> p) const
{
    if (bendEditorKind >= 0)
        return hits.apply.contains (p) || hits.cancel.contains (p);
    const auto any = [p] (const auto& areas)
    {
        for (const auto& r : areas)
            if (r.contains (p))
                return true;
        return false;
    };
    if (hits.close.contains (p) || hits.done.contains (p) || hits.outputPort.contains (p) || hits.wheelSwitch.contains (p))
        return true;
    if (any (hits.tabs) || any (hits.inputRows) || any (hits.toggles) || any (hits.modeCards) || any (hits.thinning))
        return true;
    for (const auto& chooser : hits.choosers)
        if (any (chooser))
            return true;
    return false;
}

void RoutingDialog::mouseMove (const juce::MouseEvent& e)
{
    mousePos = e.position / fitZoom;  // in the panel's units
    setMouseCursor (wantsPointer (mousePos) ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    repaint();
}

void RoutingDialog::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const int ports = inputPortNames.size();
    // Over the input list the wheel moves one port per event, whatever its size, and the first row
    // stays within 0 to ports - 4, so ten ports stop at 6. With four ports or fewer, the wheel
    // goes to the panel's own scrolling.
    if (hits.inputList.contains (e.position / fitZoom) && ports > 4)
    {
        if (wheel.deltaY != 0.0f)
            firstVisibleInput = juce::jlimit (0, ports - 4, firstVisibleInput + (wheel.deltaY > 0.0f ? -1 : 1));
        repaint();
    }
    else if (scrollable)
    {
        scrollOffset = std::max (0.0f, scrollOffset - wheel.deltaY * 60.0f);
        repaint();
    }
}

// ---- keys ------------------------------------------------------------------------------------

bool RoutingDialog::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    const bool plain = ! (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown());
    const int code = key.getKeyCode();
    // With the editor closed, only plain Escape is claimed and other keys pass on. With it open,
    // Escape closes just the editor, and every key is claimed, so typing triggers nothing in the
    // parent.
    if (bendEditorKind < 0)
    {
        if (plain && code == juce::KeyPress::escapeKey)
        {
            if (onClose)
                onClose();
            return true;
        }
        return false;
    }
    if (plain && code == juce::KeyPress::escapeKey)
        closeBendEditor();
    else if (plain && code == juce::KeyPress::returnKey)
        applyBendRangeEdit();
    else if (plain && code == juce::KeyPress::backspaceKey)
    {
        bendEditorText = bendEditorText.dropLastCharacters (1);
        repaint();
    }
    else if (const auto c = key.getTextCharacter(); c >= '0' && c <= '9' && bendEditorText.length() < 2)
    {
        bendEditorText << juce::String::charToString (c);
        repaint();
    }
    return true;
}

// A negative request falls back to the last reported tab, clamped to 0 to 2: (-1, 5) gives 2.
// Other requests are only capped: (1, 0) gives 1 and (7, 0) gives 2.
int routingTabToShow (int requested, int lastReported)
{
    return requested < 0 ? juce::jlimit (0, 2, lastReported) : std::min (requested, 2);
}

// ---- build flags -----------------------------------------------------------------------------

RoutingBuildFlags routingBuildFlags (WrapperKind kind, bool bitwigHost)
{
    // The first flag needs both CLAP and Bitwig; the second is on for every wrapper but the
    // standalone.
    return { kind == WrapperKind::clap && bitwigHost, kind != WrapperKind::standalone };
}

RoutingBuildFlags routingBuildFlagsOf (const juce::AudioProcessor& processor)
{
    return routingBuildFlags (wrapperKindOf (processor), isBitwigHost());
}

} // namespace tq
