// The controller-lane menu, the controller picker, lane colours and MIDI learn of a lane.

#include "pianoroll/core/PianoRollEditor.h"

#include "pianoroll/lanes/RollLaneColourPick.h"
#include "processor/core/TonquillAudioProcessor.h"

namespace tq
{

namespace
{
// CharPointer_UTF8 makes JUCE read the escaped bytes as UTF-8; the plain const char* constructor
// of juce::String is meant for ASCII only.
const juce::String kTargetEmoji = juce::String (juce::CharPointer_UTF8 ("\xf0\x9f\x8e\xaf"));

// Channel ids run from 101 to 116 and palette ids from 200 to 207, so the ranges stay apart from
// each other and from the single commands. Id 0 goes to the submenu parents, and
// handleCcLaneMenuResult does nothing for it.
enum LaneMenuId
{
    laneChangeController = 1,
    laneDelete = 2,
    laneLearn = 3,
    laneChannelBase = 100,  // + 1 .. 16
    laneColourBase = 200,   // + palette index 0 .. 7
    laneCustomColour = 299,
};

// Controllers take 100 to 227 and parameter slots 5000 to 5127. decodePickerId tests only the
// lower bound of each range, so a new range has to fit between these and be tested in descending
// order.
enum PickerId
{
    pickPitchBend = 1,
    pickChannelPressure = 2,
    pickLearn = 3,
    pickNoParameters = 4,
    pickControllerBase = 100,
    pickParameterBase = 5000,
};

struct PaletteEntry
{
    const char* name;
    Argb colour;
};
// The menu loop and handleCcLaneMenuResult both use a literal 8 for the size of this table, so a
// new entry needs both changed. The first entry is also the custom picker's start colour when the
// lane is not in the cache.
constexpr PaletteEntry kLanePalette[] = { { "Green", 0xff22c55e }, { "Amber", 0xfff59e0b }, { "Violet", 0xff8b5cf6 },
                                          { "Pink", 0xffec4899 },  { "Cyan", 0xff06b6d4 },  { "Red", 0xffef4444 },
                                          { "Blue", 0xff3b82f6 },  { "Lime", 0xffa3e635 } };

// Builds the entries for controllers `from` to `to`, both included. A controller without a name of
// its own is left out, or shown with a dash when dashForUnnamed is set.
RollMenuItems controllerRange (int from, int to, bool dashForUnnamed)
{
    RollMenuItems items;
    for (int n = from; n <= to; ++n)
    {
        const auto name = ccControllerName (n);
        // A result of "CC" plus the number counts as no name: if ccControllerName (20) gives
        // "CC20", the entry is skipped or reads "20: -".
        const bool named = name != "CC" + std::to_string (n);
        if (! named && ! dashForUnnamed)
            continue;
        items.push_back ({ pickControllerBase + n, juce::String (n) + ": " + (named ? juce::String (name) : juce::String ("-")) });
    }
    return items;
}
} // namespace

// One integer code covers both real controllers and plugin parameters. Codes at or below
// kHostParameterBase are parameter slots counted downwards, so slot 3 is the base minus 3; higher
// codes get the usual lane label.
juce::String PianoRollEditor::controllerCodeName (int code) const
{
    if (code <= CCAutomationLane::kHostParameterBase)
    {
        const int slot = CCAutomationLane::kHostParameterBase - code;
        const auto name = processor != nullptr ? processor->getMappableParameterName (slot) : juce::String();
        // The fallback counts from 1, so slot 0 without a name, or with no processor, reads "Param
        // 1".
        return name.isNotEmpty() ? name : "Param " + juce::String (slot + 1);
    }
    // A temporary lane with only its code set is enough to get the label from controllerLaneLabel;
    // the sequence is not touched.
    CCAutomationLane lane;
    lane.cc = code;
    return controllerLaneLabel (lane);
}

// Works from the lane cache, so the caller refreshes that first. An unknown lane gives an empty
// list, which showCcLaneMenu takes as "show nothing".
RollMenuItems PianoRollEditor::getCcLaneMenuItems (int laneId) const
{
    const auto* lane = findCachedLane (laneId);
    if (lane == nullptr)
        return {};
    RollMenuItems channels, colours;
    for (int n = 1; n <= 16; ++n)
        channels.push_back ({ laneChannelBase + n, "Channel " + juce::String (n), true, lane->ch == n });
    for (int i = 0; i < 8; ++i)
    {
        RollMenuItem item { laneColourBase + i, kLanePalette[i].name, true, lane->color == kLanePalette[i].colour };
        item.colour = juce::Colour (kLanePalette[i].colour);
        colours.push_back (item);
    }
    colours.push_back (RollMenuItem::separator());
    colours.push_back ({ laneCustomColour, "Custom..." });

    RollMenuItems items;
    // The same id both starts and cancels learning; only the label depends on whether this lane is
    // the one waiting.
    items.push_back ({ laneLearn, expr.ccLearnLaneId == laneId ? juce::String ("Cancel Learn") : kTargetEmoji + " Learn" });
    items.push_back (RollMenuItem::separator());
    items.push_back ({ laneChangeController, "Change CC Number..." });
    RollMenuItem channelMenu { 0, "MIDI Channel" };
    channelMenu.subItems = std::move (channels);
    items.push_back (std::move (channelMenu));
    RollMenuItem colourMenu { 0, "Colour" };
    colourMenu.subItems = std::move (colours);
    items.push_back (std::move (colourMenu));
    items.push_back (RollMenuItem::separator());
    items.push_back ({ laneDelete, "Delete Lane" });
    return items;
}

void PianoRollEditor::showCcLaneMenu (int laneId, juce::Point<int> screen)
{
    refreshCCLaneCache();
    const auto items = getCcLaneMenuItems (laneId);
    if (items.empty())
        return;
    // The callback keeps the lane's id, not a pointer, because the lane may be gone or moved by
    // the time an item is chosen.
    showRollPopupMenuAtScreen (*this, items, screen,
                               [laneId] (PianoRollEditor& roll, int result) { roll.handleCcLaneMenuResult (laneId, result); });
}

// Remembers the controller counter as it stands now. completeControllerLearn waits until the
// counter differs, so a controller moved before learning began is not taken. Only one lane can
// learn at a time: starting on another lane replaces the first.
void PianoRollEditor::startControllerLearn (int laneId)
{
    expr.ccLearnLaneId = laneId;
    if (processor != nullptr)
        expr.ccLearnCounterSnapshot = processor->block.lastController.read().count;
}

// Applies a chosen menu item. Branches that change something at once fall through to the cache
// refresh and repaint at the end; the custom colour and unknown results, 0 included, return before
// that.
void PianoRollEditor::handleCcLaneMenuResult (int laneId, int result)
{
    const auto mouse = juce::Desktop::getMousePosition();
    if (result == laneLearn)
    {
        if (expr.ccLearnLaneId == laneId)
            expr.ccLearnLaneId = -1;
        else
            startControllerLearn (laneId);
    }
    else if (result == laneChangeController)
    {
        // Nothing changes on the lane until the picker answers; applyPickedController then does
        // its own refresh.
        showControllerPicker (mouse, [this, laneId] (int code) { applyPickedController (laneId, code); });
    }
    else if (result == laneDelete)
    {
        sequence->removeCCLane (laneId);
        // If the expression panel shows the deleted lane it goes back to velocity, otherwise it
        // would keep the id of a lane that no longer exists.
        if (expressionLaneTab == kExpressionController && expressionCcLaneId == laneId)
        {
            expressionLaneTab = kExpressionVelocity;
            expressionCcLaneId = -1;
        }
        // A pending learn for the deleted lane ends here too, so that completeControllerLearn does
        // not go on waiting on its behalf.
        if (expr.ccLearnLaneId == laneId)
            expr.ccLearnLaneId = -1;
    }
    else if (result > laneChannelBase && result <= laneChannelBase + 16)
    {
        // Ids 101 to 116 become channels 1 to 16, so 110 sets channel 10. The lane is looked up
        // again because it may have been removed while the menu was open.
        if (auto* lane = sequence->getCCLaneForEdit (laneId))
            lane->ch = result - laneChannelBase;
    }
    else if (result >= laneColourBase && result < laneColourBase + 8)
    {
        // Id 203, for example, is palette index 3, "Pink".
        if (auto* lane = sequence->getCCLaneForEdit (laneId))
            lane->color = kLanePalette[result - laneColourBase].colour;
    }
    else if (result == laneCustomColour)
    {
        const auto* lane = findCachedLane (laneId);
        auto pick = std::make_unique<LaneColourPick>();
        pick->setCurrentColour (juce::Colour (lane != nullptr ? lane->color : kLanePalette[0].colour), juce::dontSendNotification);
        // The call-out box runs on after this method returns and may outlive the editor; the safe
        // pointer turns null in that case and the pick is dropped.
        juce::Component::SafePointer<PianoRollEditor> safe (this);
        pick->onColourPicked = [safe, laneId] (juce::Colour c)
        {
            if (safe != nullptr)
                safe->applyPickedLaneColour (laneId, c);
        };
        // The call-out box takes ownership of the picker. With no parent component the 1 by 1 area
        // is in screen coordinates, which matches the desktop mouse position read above.
        juce::CallOutBox::launchAsynchronously (std::move (pick), { mouse.x, mouse.y, 1, 1 }, nullptr);
        return;
    }
    else
    {
        return;
    }
    refreshCCLaneCache();
    repaint();
}

// Runs for each colour the picker reports and finds the lane by id every time, so a pick for a
// lane deleted meanwhile has no effect.
void PianoRollEditor::applyPickedLaneColour (int laneId, juce::Colour colour)
{
    if (auto* lane = sequence->getCCLaneForEdit (laneId))
    {
        lane->color = colour.getARGB();
        repaint();
    }
}

// Named controllers from 0 to 19 are listed directly and appear again in the first group. Both
// entries carry the same id, so it does not matter which one is chosen.
RollMenuItems PianoRollEditor::getControllerPickerItems() const
{
    RollMenuItems items;
    items.push_back ({ pickLearn, kTargetEmoji + " Learn..." });
    RollMenuItems parameters;
    if (processor != nullptr)
        for (int slot = 0; slot < 128; ++slot)
        {
            const auto name = processor->getMappableParameterName (slot);
            // Slots without a name are left out, yet the id still holds the real slot number, so
            // gaps in the list do not shift the result.
            if (name.isNotEmpty())
                parameters.push_back ({ pickParameterBase + slot, name });
        }
    if (! parameters.empty())
    {
        RollMenuItem sub { 0, "Plugin Parameters" };
        sub.subItems = std::move (parameters);
        items.push_back (std::move (sub));
    }
    else
    {
        // This entry is disabled and only explains why the submenu is missing; decodePickerId has
        // no code for its id.
        items.push_back ({ pickNoParameters, "Plugin Parameters (learn one first)", false });
    }
    items.push_back (RollMenuItem::separator());
    for (auto& item : controllerRange (0, 19, false))
        items.push_back (std::move (item));
    items.push_back (RollMenuItem::separator());
    const auto group = [] (const char* name, int from, int to)
    {
        RollMenuItem sub { 0, name };
        sub.subItems = controllerRange (from, to, true);
        return sub;
    };
    items.push_back (group ("0-31 (All Controllers)", 0, 31));
    items.push_back (RollMenuItem::separator());
    items.push_back (group ("32-63 (LSB Controllers)", 32, 63));
    items.push_back (group ("64-95 (Switches & Effects)", 64, 95));
    items.push_back (group ("96-127 (Data/Misc)", 96, 127));
    items.push_back (RollMenuItem::separator());
    items.push_back ({ pickPitchBend, "Pitch Bend" });
    items.push_back ({ pickChannelPressure, "Channel Pressure (Aftertouch)" });
    return items;
}

// Turns a menu id into a controller code, testing the highest range first because each test has
// only a lower bound. Id 174 gives controller 74 and id 5003 gives -1003, one code lower for each
// slot. An id without a code, such as 0, gives nullopt.
std::optional<int> PianoRollEditor::decodePickerId (int id)
{
    if (id >= pickParameterBase)
        return 4000 - id;
    if (id >= pickControllerBase)
        return id - pickControllerBase;
    if (id == pickPitchBend)
        return CCAutomationLane::kPitchBend;
    if (id == pickChannelPressure)
        return CCAutomationLane::kChannelPressure;
    if (id == pickLearn)
        return kPickerLearnCode;
    return std::nullopt;
}

void PianoRollEditor::decodePickerResult (int id)
{
    const auto code = decodePickerId (id);
    if (code && pickerCallback)
        pickerCallback (*code);
}

// The callback is stored in the editor until a result arrives, so opening the picker again
// replaces the earlier receiver.
void PianoRollEditor::showControllerPicker (juce::Point<int> screen, std::function<void (int)> onPicked)
{
    pickerCallback = std::move (onPicked);
    showRollPopupMenuAtScreen (*this, getControllerPickerItems(), screen,
                               [] (PianoRollEditor& roll, int result) { roll.decodePickerResult (result); });
}

void PianoRollEditor::applyPickedController (int laneId, int code)
{
    if (code == kPickerLearnCode)
    {
        // The lane keeps its old controller while it waits; only its name changes, and
        // completeControllerLearn overwrites that name when a controller arrives.
        startControllerLearn (laneId);
        if (auto* lane = sequence->getCCLaneForEdit (laneId))
            lane->name = "Learning...";
    }
    else if (auto* lane = sequence->getCCLaneForEdit (laneId))
    {
        lane->cc = code;
        lane->name = controllerCodeName (code).toStdString();
    }
    refreshCCLaneCache();
    repaint();
}

// Meant to be called repeatedly: it returns false while nothing new has arrived and true once when
// the learn ends. The lane takes over the channel as well as the controller number.
bool PianoRollEditor::completeControllerLearn()
{
    if (expr.ccLearnLaneId < 0 || processor == nullptr)
        return false;
    const auto seen = processor->block.lastController.read();
    if (seen.count == expr.ccLearnCounterSnapshot)
        return false;
    if (auto* lane = sequence->getCCLaneForEdit (expr.ccLearnLaneId))
    {
        lane->cc = seen.number;
        lane->ch = seen.channel;
        lane->name = controllerCodeName (seen.number).toStdString();
    }
    // Learning ends even if the lane could not be found, so one controller message never serves
    // two learns.
    expr.ccLearnLaneId = -1;
    refreshCCLaneCache();
    repaint();
    return true;
}

} // namespace tq
