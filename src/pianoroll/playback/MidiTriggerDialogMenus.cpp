// The trigger dialog's popup menus (note, END, LOOP BACK, SYNC, route source and target) and its
// four prompts. Each menu is an item list a test can read; results act only on a cue or route
// that still exists.

#include "pianoroll/playback/MidiTriggerDialog.h"
#include "ui/WindowMenuOptions.h"

#include "pianoroll/commands/RollTextPromptWindow.h"
#include "pianoroll/core/RollNaming.h"
#include "processor/core/TonquillAudioProcessor.h"
#include "model/xml/XmlValues.h"

#include <cmath>

namespace tq
{

namespace
{
// The argument order differs from the struct's: ticked comes before enabled here, but enabled is
// stored first.
RollMenuItem item (int id, const juce::String& text, bool ticked = false, bool enabled = true)
{
    return { id, text, enabled, ticked };
}

RollMenuItem submenu (const juce::String& text, RollMenuItems items)
{
    // The parent entry has id 0, which showMenu treats as no choice; only the entries inside it
    // carry results.
    RollMenuItem sub { 0, text, true, false };
    sub.subItems = std::move (items);
    return sub;
}

// A hundredth of a beat of slack lets a computed position and one typed to two decimals count as
// the same, so 7.995 ticks an entry at 8.
bool near (double a, double b) { return std::abs (a - b) <= 0.01; }

const char* controllerName (int cc)
{
    // Null for a controller without a name here; the source menu then falls back to "CC" and the
    // number.
    switch (cc)
    {
        case 1: return "Mod Wheel";
        case 2: return "Breath";
        case 7: return "Volume";
        case 10: return "Pan";
        case 11: return "Expression";
        case 64: return "Sustain";
        case 71: return "Resonance";
        case 74: return "Timbre";
        default: return nullptr;
    }
}

juce::String twoDecimals (double v) { return juce::String (v, 2); }
} // namespace

// ---- showing ----

void MidiTriggerDialog::showMenu (const RollMenuItems& items, std::function<void (MidiTriggerDialog&, int)> onResult)
{
    // The answer can arrive after the dialog has been deleted, so the callback holds a pointer
    // that turns null with it.
    juce::Component::SafePointer<MidiTriggerDialog> safe (this);
    auto done = [safe, onResult = std::move (onResult)] (int result)
    {
        // 0 is what a dismissed menu reports, which is why no selectable entry uses it as an id.
        if (result != 0 && safe != nullptr)
            onResult (*safe, result);
    };
    // Both ways of showing the menu share the same callback, so a presenter's answers pass the
    // same checks as real clicks.
    if (menuPresenter)
    {
        menuPresenter (items, std::move (done));
        return;
    }
    const auto at = juce::Desktop::getMousePosition();
    // A one-pixel area at the mouse serves as the menu's anchor.
    showWindowMenu (buildRollPopupMenu (items), windowMenuOptions (*this, { at.x, at.y, 1, 1 }), std::move (done));
}

void MidiTriggerDialog::showPrompt (const RollTextPrompt& prompt,
                                    std::function<void (MidiTriggerDialog&, const juce::String&)> onAccepted)
{
    juce::Component::SafePointer<MidiTriggerDialog> safe (this);
    auto done = [safe, onAccepted = std::move (onAccepted)] (int result, const juce::String& text)
    {
        // Only a result of 1 accepts the text; with any other the cue stays as it was.
        if (result == 1 && safe != nullptr)
            onAccepted (*safe, text);
    };
    if (promptPresenter)
    {
        promptPresenter (prompt, std::move (done));
        return;
    }
    showTextPromptWindow (this, prompt, std::move (done));
}

// This and the five methods below capture the index, not the cue or route, because the list may
// change while the menu is open. The result method checks the index again.
void MidiTriggerDialog::showLearnMenu (int row)
{
    showMenu (learnMenuItems (row), [row] (MidiTriggerDialog& d, int id) { d.learnMenuResult (row, id); });
}
void MidiTriggerDialog::showEndMenu (int row)
{
    showMenu (endMenuItems (row), [row] (MidiTriggerDialog& d, int id) { d.endMenuResult (row, id); });
}
void MidiTriggerDialog::showLoopBackMenu (int row)
{
    showMenu (loopBackMenuItems (row), [row] (MidiTriggerDialog& d, int id) { d.loopBackMenuResult (row, id); });
}
void MidiTriggerDialog::showSyncMenu (int row)
{
    showMenu (syncMenuItems (row), [row] (MidiTriggerDialog& d, int id) { d.syncMenuResult (row, id); });
}
void MidiTriggerDialog::showRouteSourceMenu (int route)
{
    showMenu (routeSourceMenuItems (route), [route] (MidiTriggerDialog& d, int id) { d.routeSourceMenuResult (route, id); });
}
void MidiTriggerDialog::showTargetMenu (int route)
{
    showMenu (targetMenuItems (route), [route] (MidiTriggerDialog& d, int id) { d.targetMenuResult (route, id); });
}

// ---- cue menus ----

RollMenuItems MidiTriggerDialog::learnMenuItems (int row) const
{
    // The item builders index without a check, so callers must pass a row that exists.
    const auto& cue = cues[static_cast<size_t> (row)];
    const bool learning = learnCueIndex == row;
    RollMenuItems items { item (300, learning ? "Stop Learning" : "LEARN (play a key)", learning), RollMenuItem::separator(),
                          item (200, "ALL KEYS (any note)", cue.anyKey), RollMenuItem::separator() };
    const ScaleInfo key = processor != nullptr ? processor->keyInfo : ScaleInfo {};
    // Octave 10 would run to 131; the cap at 127 leaves it with the eight notes from 120.
    for (int k = 0; k <= 10; ++k)
    {
        RollMenuItems notes;
        // Ids are the note plus one to keep 0 free, so note 60 is id 61. The highest, 128, stays
        // below the 200 and 300 used above. No note is ticked while any key triggers the cue,
        // although its note number is still stored.
        for (int n = 12 * k; n <= std::min (127, 12 * k + 11); ++n)
            notes.push_back (item (n + 1, noteNameInKey (key, n, 0), ! cue.anyKey && cue.note == n));
        items.push_back (submenu ("Octave " + juce::String (k), std::move (notes)));
    }
    return items;
}

void MidiTriggerDialog::learnMenuResult (int row, int id)
{
    if (row < 0 || row >= static_cast<int> (cues.size()))
        return;
    auto& cue = cues[static_cast<size_t> (row)];
    // The same entry starts and stops: choosing it on the learning row passes -1, and on another
    // row it moves learning there.
    if (id == 300)
        setLearnRow (learnCueIndex == row ? -1 : row);
    else if (id == 200)
    {
        cue.anyKey = true;
        cue.allOctaves = true;
        setLearnRow (-1);
    }
    else if (id >= 1 && id <= 128)
    {
        // A note chosen by hand replaces "any note" and ends a pending learn, whichever row that
        // was armed for.
        cue.anyKey = false;
        cue.note = id - 1;
        setLearnRow (-1);
    }
    else
        return;
    handBack();
}

RollMenuItems MidiTriggerDialog::endMenuItems (int row) const
{
    const auto& cue = cues[static_cast<size_t> (row)];
    const double B = getBarLengthBeats();
    RollMenuItems items { item (100, "Loop End (global)", cue.endBeat < 0.0), RollMenuItem::separator() };
    const char* names[] = { "+1 Bar", "+2 Bars", "+4 Bars", "+8 Bars", "+16 Bars" };
    const double bars[] = { 1, 2, 4, 8, 16 };
    // With 4-beat bars and a cue at 4, "+2 Bars" means beat 12 and is ticked when the end lies
    // there. The distance counts from the cue's start, not from the bar line.
    for (int i = 0; i < 5; ++i)
        items.push_back (item (i + 1, names[i], cue.endBeat > 0.0 && near (cue.endBeat, cue.beat + bars[i] * B)));
    items.push_back (RollMenuItem::separator());
    items.push_back (item (200, "Custom (beat)..."));
    return items;
}

void MidiTriggerDialog::endMenuResult (int row, int id)
{
    if (row < 0 || row >= static_cast<int> (cues.size()))
        return;
    auto& cue = cues[static_cast<size_t> (row)];
    const double bars[] = { 1, 2, 4, 8, 16 };
    if (id == 100)
    {
        // End and length are cleared together, as they are set together below.
        cue.endBeat = -1.0;
        cue.loopDur = -1.0;
    }
    else if (id >= 1 && id <= 5)
    {
        // Id 2 on a cue at 4 with 4-beat bars gives an end of 12 and a length of 8.
        cue.endBeat = cue.beat + bars[id - 1] * getBarLengthBeats();
        cue.loopDur = cue.endBeat - cue.beat;
    }
    else
    {
        // Nothing has changed yet when the prompt opens, so this path skips the hand-back; the
        // prompt does it once a value is accepted.
        if (id == 200)
            showEndPrompt (row);
        return;
    }
    handBack();
}

RollMenuItems MidiTriggerDialog::loopBackMenuItems (int row) const
{
    const auto& cue = cues[static_cast<size_t> (row)];
    const double B = getBarLengthBeats(), b = getBeatLengthBeats();
    const double E = loopBackEffectiveEnd (row);
    // Needed because the unset value of -1 can equal a computed one: a cue from 3 to 7 with 4-beat
    // bars puts "2 Bars from End" at -1, which would be ticked without this test.
    const bool set = cue.loopBack >= 0.0;
    RollMenuItems items { item (100, "Auto (start)", cue.loopBack < 0.0), RollMenuItem::separator() };
    // For a cue from 0 to 8 with 4-beat bars and 1-beat beats these are 7, 4 and 0. The last is
    // greyed out, since a loop-back point must lie after the start.
    const std::pair<const char*, double> fromEnd[] = { { "1 Beat from End", E - b }, { "1 Bar from End", E - B }, { "2 Bars from End", E - 2 * B } };
    for (int i = 0; i < 3; ++i)
        items.push_back (item (50 + i, fromEnd[i].first, set && near (cue.loopBack, fromEnd[i].second), fromEnd[i].second > cue.beat));
    items.push_back (RollMenuItem::separator());
    // The names count bars from the cue's start, the first being Bar 1, so "Bar 2" on a cue at 8
    // with 4-beat bars is beat 12.
    const std::pair<const char*, double> bars[] = { { "Bar 2", 1 }, { "Bar 3", 2 }, { "Bar 5", 4 }, { "Bar 9", 8 } };
    for (int i = 0; i < 4; ++i)
        items.push_back (item (1 + i, bars[i].first, set && near (cue.loopBack, cue.beat + bars[i].second * B)));
    items.push_back (RollMenuItem::separator());
    items.push_back (item (200, "Custom (beat)..."));
    return items;
}

void MidiTriggerDialog::loopBackMenuResult (int row, int id)
{
    if (row < 0 || row >= static_cast<int> (cues.size()))
        return;
    auto& cue = cues[static_cast<size_t> (row)];
    const double B = getBarLengthBeats();
    if (id == 100)
        cue.loopBack = -1.0;
    else if (id >= 50 && id <= 52)
    {
        // Worked out again rather than carried over from the menu, because the notes or the cue
        // may have changed while it was open.
        const double E = loopBackEffectiveEnd (row);
        const double value = id == 50 ? E - getBeatLengthBeats() : id == 51 ? E - B : E - 2 * B;
        // The same rule that greys out entries in the menu, applied to the fresh value.
        if (! (value > cue.beat))
            return;
        cue.loopBack = value;
    }
    else if (id >= 1 && id <= 4)
    {
        const double bars[] = { 1, 2, 4, 8 };
        cue.loopBack = cue.beat + bars[id - 1] * B;
    }
    else
    {
        if (id == 200)
            showLoopBackPrompt (row);
        return;
    }
    handBack();
}

RollMenuItems MidiTriggerDialog::syncMenuItems (int row) const
{
    const int sync = cues[static_cast<size_t> (row)].sync;
    const char* names[] = { "Off", "2 beats", "1 bar", "2 bars", "4 bars", "8 bars", "16 bars", "32 bars" };
    RollMenuItems items;
    // The stored setting is the position in this list, so reordering the names would change the
    // meaning of existing cues. "2 bars" is 3, with id 403.
    for (int i = 0; i < 8; ++i)
        items.push_back (item (400 + i, names[i], sync == i));
    return items;
}

void MidiTriggerDialog::syncMenuResult (int row, int id)
{
    // The id test also keeps the stored setting within 0 to 7.
    if (row < 0 || row >= static_cast<int> (cues.size()) || id < 400 || id > 407)
        return;
    cues[static_cast<size_t> (row)].sync = id - 400;
    handBack();
}

// ---- route menus ----

RollMenuItems MidiTriggerDialog::routeSourceMenuItems (int route) const
{
    // Needs a processor and an existing route; neither is checked here.
    const auto& r = (*routes())[static_cast<size_t> (route)];
    // One flag serves the whole matrix, so the entry reads "Cancel Learn" on each route's menu
    // while any of them is learning.
    const bool armed = processor->triggerRouteLearn.load();
    RollMenuItems binding { item (50, "Global (all voices)", r.binding == 0), item (51, "Follow Trigger (per-cue)", r.binding == 2) };
    if (! processor->triggerCues.empty())
    {
        RollMenuItems bound;
        // The limit of 20 keeps the ids within 60 to 79, the span the result method reads as cue
        // indexes. The names come from the processor's cue list, not the dialog's copy.
        for (size_t k = 0; k < processor->triggerCues.size() && k < 20; ++k)
        {
            const auto& cue = processor->triggerCues[k];
            bound.push_back (item (60 + static_cast<int> (k), cue.name.isNotEmpty() ? cue.name : "Trigger " + juce::String (k + 1),
                                   r.binding == 1 && r.boundCue == static_cast<int> (k)));
        }
        binding.push_back (submenu ("Cue-Bound", std::move (bound)));
    }
    RollMenuItems more;
    // Ids are 100 plus the controller number, so CC 74 is 174.
    for (const int n : { 1, 2, 7, 10, 11, 64, 71, 74 })
    {
        const auto* name = controllerName (n);
        more.push_back (item (100 + n, name != nullptr ? juce::String (name) + " (CC" + juce::String (n) + ")" : "CC " + juce::String (n),
                              r.source == 5 && r.sourceCc == n));
    }
    // Controllers 1 and 11 appear here and under "More CCs..." with different ids but the same
    // effect, and both entries are ticked together.
    RollMenuItems controller { item (20, "Pitch Wheel", r.source == 4), item (21, "Mod Wheel (CC1)", r.source == 5 && r.sourceCc == 1),
                               item (22, "Expression (CC11)", r.source == 5 && r.sourceCc == 11) };
    controller.push_back (submenu ("More CCs...", std::move (more)));
    return { item (1, armed ? "Cancel Learn" : "Learn...", armed),
             RollMenuItem::separator(),
             submenu ("Binding", std::move (binding)),
             RollMenuItem::separator(),
             item (13, "Velocity (trigger key)", r.source == 6),
             submenu ("MPE", { item (10, "Note Bend", r.source == 1), item (11, "Pressure (Aftertouch)", r.source == 2),
                               item (12, "Slide (CC74)", r.source == 3) }),
             submenu ("Controller", std::move (controller)) };
}

void MidiTriggerDialog::routeSourceMenuResult (int route, int id)
{
    auto* list = routes();
    if (list == nullptr || route < 0 || route >= static_cast<int> (list->size()))
        return;
    auto& r = (*list)[static_cast<size_t> (route)];
    if (id == 1)
    {
        // Choosing the entry flips the flag, so it also cancels a learn that was armed from
        // another route.
        const bool arm = ! processor->triggerRouteLearn.load();
        // The touched flag is cleared before learning is armed, so a control moved earlier can't
        // be taken as the answer to this request.
        processor->triggerRouteTouched.store (false);
        processor->triggerRouteLearn.store (arm);
        routeLearnRoute = arm ? route : -1;
        repaint();
        // Arming changes no route, so it only repaints and hands nothing back.
        return;
    }
    switch (id)
    {
        // Menu ids and source numbers don't run in parallel: 13 stands for source 6 and 20 for
        // source 4.
        case 10: r.source = 1; break;
        case 11: r.source = 2; break;
        case 12: r.source = 3; break;
        case 13: r.source = 6; break;
        case 20: r.source = 4; break;
        case 21: r.source = 5; r.sourceCc = 1; break;
        case 22: r.source = 5; r.sourceCc = 11; break;
        // Only binding 1 refers to a cue, so the other two clear the cue index.
        case 50: r.binding = 0; r.boundCue = -1; break;
        case 51: r.binding = 2; r.boundCue = -1; break;
        default:
            // Covers controllers 0 to 127; id 174 selects CC 74.
            if (id >= 100 && id <= 227)
            {
                r.source = 5;
                r.sourceCc = id - 100;
            }
            else if (id >= 60 && id <= 79)
            {
                // Id 62 binds the route to the cue at index 2, the third in the list.
                r.binding = 1;
                r.boundCue = id - 60;
            }
            else
                return;
    }
    handBack();
}

RollMenuItems MidiTriggerDialog::targetMenuItems (int route) const
{
    const auto& r = (*routes())[static_cast<size_t> (route)];
    // Common controllers appear both in the short list and under "All CCs..." with the same id, so
    // either entry gives the same result and both show the tick.
    const auto cc = [&r] (int n, const juce::String& text) { return item (100 + n, text, r.target == 4 && r.targetCc == n); };
    RollMenuItems all;
    for (int n = 0; n <= 127; ++n)
        all.push_back (cc (n, "CC" + juce::String (n)));
    RollMenuItems ccItems { cc (1, "CC1 Mod Wheel"), cc (7, "CC7 Volume"), cc (10, "CC10 Pan"), cc (11, "CC11 Expression"),
                            cc (71, "CC71 Resonance"), cc (74, "CC74 Brightness"), cc (91, "CC91 Reverb"), cc (93, "CC93 Chorus"),
                            RollMenuItem::separator(), submenu ("All CCs...", std::move (all)) };
    // Ids 1 to 4 are the target number plus one. Velocity, target 5, has id 6, and id 5 is unused
    // because target 4 is chosen through the CC entries.
    return { item (1, "None", r.target == 0), RollMenuItem::separator(), item (2, "Pitch", r.target == 1),
             item (3, "Pressure", r.target == 2), item (4, "Slide (CC74)", r.target == 3), item (6, "Velocity", r.target == 5),
             RollMenuItem::separator(), submenu ("CC", std::move (ccItems)) };
}

void MidiTriggerDialog::targetMenuResult (int route, int id)
{
    auto* list = routes();
    if (list == nullptr || route < 0 || route >= static_cast<int> (list->size()))
        return;
    auto& r = (*list)[static_cast<size_t> (route)];
    if (id >= 1 && id <= 4)
    {
        // Id 3 gives target 2, Pressure. "None" keeps the output range as it stands, while a real
        // target starts from a reset range, since the old one was in another target's units.
        r.target = id - 1;
        if (id != 1)
            r.resetOutputRange();
    }
    else if (id == 6)
    {
        r.target = 5;
        r.resetOutputRange();
    }
    else if (id >= 100 && id <= 227)
    {
        r.target = 4;
        r.targetCc = id - 100;
        // A controller target starts with the full range of a 7-bit controller value.
        r.outMin = 0.0;
        r.outMax = 127.0;
    }
    else
        return;
    handBack();
}

// ---- prompts ----

void MidiTriggerDialog::showRenamePrompt (int row)
{
    const auto& cue = cues[static_cast<size_t> (row)];
    showPrompt ({ "Rename Trigger", "Enter a name for this trigger:", "name",
                  cue.name.isNotEmpty() ? cue.name : "Trigger " + juce::String (row + 1), "" },
                [row] (MidiTriggerDialog& d, const juce::String& text)
                {
                    // Trimming comes first so that a name of spaces counts as empty and the old
                    // name stays.
                    const auto name = text.trim();
                    // The row existed when the prompt opened, so only the upper bound can have
                    // been passed since.
                    if (row >= static_cast<int> (d.cues.size()) || name.isEmpty())
                        return;
                    d.cues[static_cast<size_t> (row)].name = name;
                    d.handBack();
                });
}

void MidiTriggerDialog::showStartPrompt (int row)
{
    showPrompt ({ "Set Start Beat", "Enter the beat position for this trigger:", "beat", twoDecimals (cues[static_cast<size_t> (row)].beat), "" },
                [row] (MidiTriggerDialog& d, const juce::String& text)
                {
                    const double v = xmlvalues::parseDouble (text.trim(), xmlvalues::NonFinite::kept);
                    // The negated comparison also refuses a NaN, for which any ordinary comparison
                    // is false. Beat 0 is allowed.
                    if (row >= static_cast<int> (d.cues.size()) || ! (v >= 0.0))
                        return;
                    d.cues[static_cast<size_t> (row)].beat = v;
                    d.handBack();
                });
}

void MidiTriggerDialog::showEndPrompt (int row)
{
    const auto& cue = cues[static_cast<size_t> (row)];
    showPrompt ({ "Set End Beat", "Enter the end beat position:", "beat", cue.endBeat > 0.0 ? twoDecimals (cue.endBeat) : juce::String ("16"), "" },
                [row] (MidiTriggerDialog& d, const juce::String& text)
                {
                    const double v = xmlvalues::parseDouble (text.trim(), xmlvalues::NonFinite::kept);
                    if (row >= static_cast<int> (d.cues.size()))
                        return;
                    auto& c = d.cues[static_cast<size_t> (row)];
                    // Compared with the cue's start at the time of the answer, not at opening. For
                    // a cue at 4, an entry of 4 is refused.
                    if (! (v > c.beat))
                        return;
                    c.endBeat = v;
                    // Keeps the length in step with the new end: an end of 10 on a cue at 4 gives
                    // 6.
                    c.loopDur = v - c.beat;
                    d.handBack();
                });
}

void MidiTriggerDialog::showLoopBackPrompt (int row)
{
    const auto& cue = cues[static_cast<size_t> (row)];
    // Without a point set, the field suggests one bar after the start, the same place as "Bar 2"
    // in the menu.
    showPrompt ({ "Set Loop Back Beat", "Enter the beat position to loop back to:", "beat",
                  twoDecimals (cue.loopBack >= 0.0 ? cue.loopBack : cue.beat + getBarLengthBeats()), "" },
                [row] (MidiTriggerDialog& d, const juce::String& text)
                {
                    const double v = xmlvalues::parseDouble (text.trim(), xmlvalues::NonFinite::kept);
                    if (row >= static_cast<int> (d.cues.size()))
                        return;
                    auto& c = d.cues[static_cast<size_t> (row)];
                    // A point at or before the start is refused and the old one stays; going back
                    // to Auto is done from the menu.
                    if (! (v > c.beat))
                        return;
                    c.loopBack = v;
                    d.handBack();
                });
}

} // namespace tq
