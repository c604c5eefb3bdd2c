// The trigger dialog's construction, size, bar:beat labels, tooltips, keys and timer.

#include "pianoroll/playback/MidiTriggerDialog.h"

#include "app/UiStyle.h"
#include "processor/core/TonquillAudioProcessor.h"
#include "tools/dialogs/ModCurveEditor.h"

#include <cmath>

namespace tq
{

// The values are set explicitly, so a cue made here does not depend on the defaults of TriggerCue
// for these fields.
TriggerCue makeDefaultTriggerCue()
{
    TriggerCue cue;
    cue.note = 60;
    cue.beat = 0.0;
    cue.endBeat = -1.0;
    cue.allOctaves = true;
    cue.anyKey = true;
    cue.enabled = true;
    cue.colorIndex = 0;
    cue.loopDur = -1.0;
    cue.loopBack = -1.0;
    cue.sync = 0;
    cue.name = "Trigger 1";
    return cue;
}

// Codes outside 1 to 6 read "Select...". Binding 1 puts a hollow diamond before the name and
// binding 2 a filled one, also before "Select...".
juce::String getRouteSourceName (const TriggerModRoute& route)
{
    juce::String name;
    switch (route.source)
    {
        case 1: name = "Note Bend"; break;
        case 2: name = "Pressure"; break;
        case 3: name = "Slide (CC74)"; break;
        case 4: name = "Pitch Wheel"; break;
        case 5: name = "CC " + juce::String (route.sourceCc); break;
        case 6: name = "Velocity"; break;
        default: name = "Select..."; break;
    }
    if (route.binding == 1)
        return juce::String::charToString (0x25c7) + " " + name;
    if (route.binding == 2)
        return juce::String::charToString (0x25c6) + " " + name;
    return name;
}

// Target codes are numbered separately from source codes: 5 is velocity here but a controller as a
// source, and a controller is 4 here. Code 0, which a route added by learning starts with, reads
// "None".
juce::String getRouteTargetName (const TriggerModRoute& route)
{
    switch (route.target)
    {
        case 1: return "Pitch";
        case 2: return "Pressure";
        case 3: return "Slide";
        case 4: return "CC" + juce::String (route.targetCc);
        case 5: return "Velocity";
        default: return "None";
    }
}

MidiTriggerDialog::MidiTriggerDialog()
{
    tipWindow.setLookAndFeel (&tipLook);
    setWantsKeyboardFocus (true);
    // Amounts far larger than the dialog require all of it to stay within its parent on every
    // side, not just a strip.
    keepInParent.setMinimumOnscreenAmounts (0xffffff, 0xffffff, 0xffffff, 0xffffff);
    const float s = getUiScaleFactor();
    setSize (static_cast<int> (492.0f * s), static_cast<int> (374.0f * s));
    // About 15 ticks a second; both kinds of learning are completed from this timer.
    startTimer (66);
}

MidiTriggerDialog::~MidiTriggerDialog()
{
    // The timer stops before anything it uses is taken down, and the tip window lets go of tipLook
    // before that member is destroyed, as JUCE requires of a look-and-feel in use.
    stopTimer();
    tipWindow.setLookAndFeel (nullptr);
    curveEditor.reset();
}

bool MidiTriggerDialog::isModMatrixOpen() const
{
    return processor != nullptr && processor->modMatrixOpen;
}

TriggerModRouteList* MidiTriggerDialog::routes() const
{
    return processor != nullptr ? &processor->triggerModRoutes : nullptr;
}

float MidiTriggerDialog::modMatrixHeight() const
{
    // This check also covers the dereference below: routes() is null only without a processor, and
    // the matrix then counts as closed.
    if (! isModMatrixOpen())
        return 36.0f;
    // Route rows take 34 units each up to 130, plus 54 fixed: two routes give 68 + 54 = 122, and
    // four give 130 + 54 = 184.
    return std::min (130.0f, 34.0f * static_cast<float> (routes()->size())) + 24.0f + 30.0f;
}

void MidiTriggerDialog::updateSize()
{
    const float s = getUiScaleFactor();
    // An empty cue list still gets the height of one row.
    const float rows = static_cast<float> (std::max<size_t> (1, cues.size()));
    // The limit applies in unscaled units. One cue with the matrix closed needs 74 + 32 + 24 + 62
    // + 36 + 12 = 240; five would need 488 and are held at 440. Call this after the number of cues
    // or routes changes, or after the matrix opens or closes.
    const float units = std::min (440.0f, 74.0f + 32.0f + 24.0f + 62.0f * rows + modMatrixHeight() + 12.0f);
    setSize (static_cast<int> (492.0f * s), static_cast<int> (units * s));
}

double MidiTriggerDialog::getBarLengthBeats() const
{
    if (processor == nullptr)
        return 4.0;
    const auto [num, den] = processor->getTimeSignature();
    // Beats here are quarter notes, so 6/8 gives 6 * 4 / 8 = 3. A denominator of 0 or less falls
    // back to four beats.
    return den > 0 ? num * 4.0 / den : 4.0;
}

double MidiTriggerDialog::getBeatLengthBeats() const
{
    if (processor == nullptr)
        return 1.0;
    const int den = processor->getTimeSignature().second;
    // The length of one denominator unit in quarter notes: 0.5 in 6/8, 1 in 4/4.
    return den > 0 ? 4.0 / den : 1.0;
}

// Both numbers count from 1, and beats are in denominator units. With startBarBeat 0, x = 5.5 in
// 4/4 reads "2:2.5", and x = 4 in 6/8 reads "2:3.0". Flooring instead of truncating keeps
// positions before the first bar in order: x = -1 in 4/4 reads "0:4.0".
juce::String MidiTriggerDialog::formatBarBeat (double x) const
{
    const double B = getBarLengthBeats(), b = getBeatLengthBeats(), o = startBarBeat;
    const double bar = std::floor ((x + o) / B) + 1.0;
    const double beat = (x + o - B * (bar - 1.0)) / b + 1.0;
    return juce::String (static_cast<long long> (bar)) + ":" + juce::String (beat, 1);
}

juce::String MidiTriggerDialog::getTooltip()
{
    const auto p = getMouseXYRelative().toFloat();
    // Row areas count only while the mouse is within the list's viewport, so the part of a row
    // reaching past its edge gives no tip. Route areas have no such condition.
    const bool inList = hits.listViewport.contains (p);
    const auto rowTip = [&] (juce::Rectangle<float> TriggerRowHits::*area, const char* text) -> juce::String
    {
        if (inList)
            for (const auto& r : hits.rows)
                if ((r.*area).contains (p))
                    return text;
        return {};
    };
    const auto routeTip = [&] (juce::Rectangle<float> TriggerRouteHits::*area, const char* text) -> juce::String
    {
        for (const auto& r : hits.routes)
            if ((r.*area).contains (p))
                return text;
        return {};
    };
    using R = TriggerRowHits;
    using T = TriggerRouteHits;
    // All the lookups run before the loop starts, and the first that is not empty wins. The order
    // of this list therefore decides between areas that overlap.
    for (const auto& tip :
         { rowTip (&R::note, "Which MIDI note fires this trigger.\nClick to pick a note.  Right-click: LEARN - play a key and it "
                             "assigns itself.\nTIP: ANY KEY fires from every note - right for a single one-shot cue."),
           rowTip (&R::oct, "Fire from this note in EVERY octave.\nOff, only the exact note fires."),
           rowTip (&R::start, "Where this cue starts playing.\nClick to type a bar:beat, or drag its marker in the ruler."),
           rowTip (&R::end, "Where this cue stops.\nLoop End follows the pattern's own loop marker."),
           rowTip (&R::loopBack, "Where a held loop jumps back to - which need not be the start.\nAuto returns to Start.\nTIP: put it "
                                 "after the attack to loop a sustain without re-striking it."),
           rowTip (&R::sync, "Keep this phrase locked to the song's bars.\n\nOff:  every trigger starts the phrase from its top.\n"
                             "Synced:  the phrase runs with the bar grid and the key GATES it - trigger mid-bar and you drop in "
                             "mid-phrase, always in time.\n\nTIP: match the sync length to the phrase length (4-bar phrase - 4 "
                             "bars). Click cycles, right-click lists."),
           rowTip (&R::mute, "Mute or unmute this trigger."),
           rowTip (&R::learn, "Listen for the next note you play and assign it."),
           rowTip (&R::remove, "Delete this trigger.") })
        if (tip.isNotEmpty())
            return tip;
    if (hits.loopSwitch.contains (p))
        return "Hold the key and the cue repeats until you release it.";
    if (hits.monoPoly.contains (p))
        return "MONO: one cue at a time - a new one replaces it.\nPOLY: cues overlap, each with its own playhead.";
    if (inList && hits.addTrigger.contains (p))
        return "Add a trigger.\nTIP: it takes its range from the red ruler selection if there is one, otherwise from the selected notes.";
    for (const auto& tip :
         { routeTip (&T::source, "What drives this route.\nVelocity is the trigger key's strike; MPE and controllers are streams you "
                                 "move while the phrase plays.\nTIP: Learn listens for the next control you touch."),
           routeTip (&T::target, "What the source moves - pitch, pressure, slide, a CC, or velocity - across every voice the route covers."),
           routeTip (&T::curve, "The transfer curve from input to output.\nClick to shape it.\nThe green dot rides the LIVE input, so you "
                                "can see exactly where you are on the curve while playing."),
           routeTip (&T::mode, "Ovr REPLACES what the notes drew with the incoming value.\nAdd BENDS around the drawn value from the "
                               "anchor point, so the sketch stays and your hand leans on it."),
           routeTip (&T::rest, "Add mode's rest point.\nLowest: input only ever pushes up.\nHighest: input only ever pulls down.\n"
                               "Middle: bends both ways around the sketch."),
           routeTip (&T::remove, "Remove this route.") })
        if (tip.isNotEmpty())
            return tip;
    if (hits.addRoute.contains (p))
        return "Add a modulation route.\nA source you play drives a playback parameter through a shapeable curve, live, while phrases run.";
    // Tested last, so any control lying inside the header area shows its own tip first.
    if (hits.modHeader.contains (p))
        return "Live modulation while triggering.\nRoute wheels, pressure, slide or the trigger key's velocity onto pitch, pressure, "
               "slide or any CC - on top of what the sketch already plays.";
    return {};
}

bool MidiTriggerDialog::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    // Only a bare Escape closes; with Shift, Ctrl or Alt held the key is passed on. It counts as
    // handled even when no onClose is set.
    if (key.getKeyCode() == juce::KeyPress::escapeKey && ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown())
    {
        if (onClose)
            onClose();
        return true;
    }
    return false;
}

void MidiTriggerDialog::timerCallback()
{
    // completeNoteLearn and completeRouteLearn use the processor without testing it, so they rely
    // on this check.
    if (processor == nullptr)
        return;
    // The start bar counts from 1: bar 5 in 4/4 gives 16 beats. Refreshing it on each tick lets
    // formatBarBeat follow changes of loop start and time signature.
    startBarBeat = (processor->block.loopStartBar.load() - 1.0) * getBarLengthBeats();
    if (learnCueIndex >= 0)
    {
        repaint();
        completeNoteLearn();
    }
    // Runs whether or not a route here is waiting to learn, because a touched control can also add
    // a new route.
    completeRouteLearn();
    repaint();
}

void MidiTriggerDialog::completeNoteLearn()
{
    // The capture the block made is taken here, on the message thread.
    processor->applyPendingTriggerLearn();
    // The processor still has a cue to teach, so the row stays in learning until a later tick. The
    // pending capture must be applied first, or this would test the state before it.
    if (processor->getCueBeingTaught() >= 0)
        return;
    const int row = learnCueIndex;
    learnedRow = row;
    learnCueIndex = -1;
    // The row is checked against both lists, as the dialog's cues and the processor's are separate
    // and may differ in length. If the row is gone, learning still ends, just without a copy.
    if (row >= 0 && row < static_cast<int> (cues.size()) && row < static_cast<int> (processor->triggerCues.size()))
    {
        const auto& learned = processor->triggerCues[static_cast<size_t> (row)];
        // Only the note and the any-key flag are copied back; the other fields of the dialog's cue
        // keep their values.
        cues[static_cast<size_t> (row)].note = learned.note;
        cues[static_cast<size_t> (row)].anyKey = learned.anyKey;
    }
    handBack();
}

void MidiTriggerDialog::completeRouteLearn()
{
    // Reading and clearing the flag in one step means each touch is handled once. A touch arriving
    // after this sets the flag again and is picked up on the next tick.
    if (! processor->triggerRouteTouched.exchange (false))
        return;
    const int kind = processor->touchedRouteSource.load();
    const int controller = processor->touchedRouteController.load();
    auto& list = processor->triggerModRoutes;
    // A valid index rewrites that route's source and leaves its target and the rest alone. A
    // negative or outdated index adds a route instead, and with kMaxRoutes already present the
    // touch is dropped.
    if (routeLearnRoute >= 0 && routeLearnRoute < static_cast<int> (list.size()))
    {
        auto& r = list[static_cast<size_t> (routeLearnRoute)];
        r.source = kind;
        // Source 5 is the controller source, the only one that needs a controller number; for
        // others the route's earlier number is kept.
        if (kind == 5)
            r.sourceCc = controller;
    }
    else if (list.size() < static_cast<size_t> (kMaxRoutes))
    {
        TriggerModRoute r;
        r.enabled = true;
        r.source = kind;
        r.sourceCc = kind == 5 ? controller : 1;
        r.target = 0;
        ensureDefaultCurve (r);
        list.push_back (std::move (r));
        // Only this branch changes the number of routes, on which the dialog's height depends.
        updateSize();
    }
    // Reset after every touch, including a dropped one, so the next touch cannot rewrite the same
    // route unless learning is started again.
    routeLearnRoute = -1;
    handBack();
}

} // namespace tq
