#pragma once

// State of the note context menu and the selection commands: what a menu captures when it is
// built, the remembered settings of the quantize, unison and chop repeats, the chop dialog's
// working notes, and the hooks to features built elsewhere.

#include "model/NoteData.h"
#include "tools/timing/Quantize.h"
#include "voice/engine/LfoDetect.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <set>
#include <utility>
#include <vector>

namespace tq
{

// Captured by value when the note menu is built; the result looks every note up again by id.
struct RollNoteMenuContext
{
    int targetNoteId = -1;
    int underNoteId = -1;                     // a duplicate under the click, not the target
    int lfoSpanFirst = -1, lfoSpanLast = -1;  // pitch points bounding the click, for "LFO..."
    bool targetHasNoCurve = false;            // fewer than two pitch points
    int lfoRegionIndex = -1;                  // the target's pitch-LFO region under the click
    int chopSpanFirst = -1, chopSpanLast = -1;
    bool duplicatesFound = false;             // some note lies exactly on another
};

// Note menu item ids.
enum RollNoteMenuItem
{
    noteMenuDelete = 1, noteMenuArpeggiate = 2, noteMenuTune = 3, noteMenuGhost = 4, noteMenuFollow = 5,
    noteMenuDesign = 6, noteMenuResetColour = 7, noteMenuLfo = 8, noteMenuSimplify = 9, noteMenuSetPitch = 10,
    noteMenuEditLfo = 11, noteMenuBakeLfo = 12, noteMenuUnison = 13, noteMenuDeleteLfo = 14,
    noteMenuPastePitch = 15, noteMenuCopy = 16, noteMenuCut = 17, noteMenuPaste = 18, noteMenuEditChop = 20,
    noteMenuBakeChop = 21, noteMenuDeleteChop = 22, noteMenuChop = 23, noteMenuSaveRhythm = 24,
    noteMenuAlignNoteOn = 25, noteMenuStandardMidi = 26, noteMenuSavePattern = 27, noteMenuOpacity100 = 30,
    noteMenuOpacityReset = 35, noteMenuCopyPitch = 40, noteMenuVibratoToLfo = 48, noteMenuPolishTake = 49,
    noteMenuFreeTransform = 50, noteMenuDuplicate = 51, noteMenuDuplicateLinked = 52, noteMenuQuantize = 53,
    noteMenuJoinPoints = 60, noteMenuSelectUnder = 61, noteMenuRemoveDuplicates = 62, noteMenuSolo = 70,
    noteMenuChannelAuto = 9100, noteMenuChannelLast = 9115
};

// A framework message box the roll shows; tests replace the presenter to read and answer it.
struct RollMessageBox
{
    juce::MessageBoxIconType icon = juce::MessageBoxIconType::NoIcon;
    juce::String title, message;
    juce::StringArray buttons;  // result 1 for the first, 0 for the last; empty: the default button
};
using RollMessagePresenter = std::function<void (const RollMessageBox&, std::function<void (int result)>)>;

// One (start, end) pair in beats of a rhythm.
using BeatPairs = std::vector<std::pair<double, double>>;

// Features these commands reach that are built elsewhere; empty: not available here.
struct RollNoteCommandHooks
{
    // Ids of notes lying exactly on another note; removes the duplicates among the ids (all
    // notes for an empty set) and returns how many went.
    std::function<std::set<int>()> findDuplicateNoteIds;
    std::function<int (const std::set<int>&)> removeDuplicateNotes;
    // The open Quantize dialog shows the divisions the inference chose and how many notes moved
    // as chords; empty: no dialog open.
    std::function<void (const QuantizeResult& result, int notes)> showQuantizeDivisions;
    // Closes the open Quantize dialog (after Apply or Cancel).
    std::function<void()> closeQuantizeDialog;
    // The open Chop dialog: rescans its rhythm list; removes and deletes it. Empty: none open.
    std::function<void()> refreshChopRhythmList;
    std::function<void()> deleteChopDialog;
    // The vibrato detector (tests fake its report); empty: LFODetect::run.
    std::function<int (NoteData&, const LfoDetectOptions&, LfoDetectReport*)> detectVibrato;
    // Whether the processor's multi-channel output is on; empty: off.
    std::function<bool()> multiChannelOutput;
};

struct RollNoteCommandsState
{
    RollNoteCommandHooks hooks;
    RollMessagePresenter messagePresenter;
    int lastNoteChannel = 0;  // 0 automatic

    QuantizeSettings lastQuantizeSettings;
    bool quantizeRemembered = false;

    bool unisonRemembered = false;
    int lastUnisonVoices = 3;
    double lastUnisonDetune = 0.1;  // semitones
    PitchPointList lastUnisonDepthCurve;

    // The last applied or baked chop: slices, gap and the speed (CSP), velocity (CVP) and gap
    // (CGP) curves.
    bool chopRemembered = false;
    NoteChop lastChop;
    // The open Chop dialog's notes as they were and its working set.
    std::vector<NoteData> chopOriginals;
    std::set<int> chopWorkingSet;
};

} // namespace tq
