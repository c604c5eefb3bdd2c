// The grid settings menu of the toolbar band: its items, and what each chosen id does to the
// roll, the sequence and the processor.

#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/commands/RollMenuKeyTexts.h"

#include "app/ToolRegistry.h"
#include "model/TimeSignature.h"
#include "processor/core/TonquillAudioProcessor.h"

namespace tq
{

namespace
{
// The ids must stay distinct across the whole menu. The eight pitch divisions take 40 to 47, so
// one more fits before idCustomDivision at 49; the twelve meters take 701 to 712.
enum GridMenuId
{
    idComputerKeyboard = 14,
    idUnghostAll = 19,
    idMpeDefaults = 21,
    idTogglePoints = 23,
    idTunePoints = 24,
    idGroove = 27,
    idDeleteGhosts = 28,
    idPitchDivisionBase = 40,
    idCustomDivision = 49,
    idFollowHost = 700,
    idTimeSignatureBase = 701,
};

// The position in the table is the menu id less idTimeSignatureBase, and the builder and the
// handler both index it: 6/8 is entry 8 and has id 709. A new meter needs no change elsewhere.
constexpr std::pair<int, int> kTimeSignatures[] = { { 4, 4 }, { 3, 4 }, { 2, 4 }, { 5, 4 }, { 6, 4 }, { 7, 4 },
                                                    { 3, 8 }, { 5, 8 }, { 6, 8 }, { 7, 8 }, { 9, 8 }, { 12, 8 } };
struct Division
{
    int divisions;
    const char* text;
};
// Indexed from idPitchDivisionBase in the same way, so 53-EDO, entry 7, has id 47. The 12-TET
// entry has to stay first, because the menu puts a separator after entry 0.
constexpr Division kDivisions[] = { { 12, "12-TET (Standard)" }, { 17, "17-EDO" }, { 19, "19-EDO" },
                                    { 22, "22-EDO" }, { 24, "24-EDO (Quarter-tone)" }, { 31, "31-EDO" },
                                    { 41, "41-EDO" }, { 53, "53-EDO" } };

juce::String meterText (int numerator, int denominator) { return juce::String (numerator) + "/" + juce::String (denominator); }

} // namespace

// Builds the items afresh from the current state and changes nothing. An item that opens a dialog
// is enabled only when its hook or paint slot is set.
RollMenuItems PianoRollEditor::getGridSettingsMenuItems() const
{
    const auto& h = commandHooks;
    int ghosts = 0;
    for (const auto& n : noteCache)
        ghosts += n.ghosted ? 1 : 0;

    RollMenuItems items;
    items.push_back ({ idTunePoints, "Tune Points" + tuneKeysSuffix (getToolRegistry()),
                       ! selectedNoteIds.empty() && static_cast<bool> (h.showTuneDialog) });
    items.push_back (RollMenuItem::separator());
    items.push_back ({ idMpeDefaults, mpeDefaultsMode == 1 ? "MPE Defaults  (Manual)" : "MPE Defaults  (Auto)",
                       static_cast<bool> (paintSlots[PaintSlot::mpeDefaultsModal]) });
    items.push_back ({ idComputerKeyboard, canvas.keyboardMidiActive ? "Computer Keyboard  (On)" : "Computer Keyboard",
                       static_cast<bool> (h.showKeyboardMidiDialog) });
    items.push_back ({ idTogglePoints, juce::String (pointMarks.pointsHidden ? "Show Points" : "Hide Points") + "        Shift+P" });
    juce::String groove = "Groove";
    // The share is shown only for an active groove, rounded to a whole percent: an amount of 0.35
    // reads as 35%.
    if (grooveSettings.isActive())
        groove << "  (" << juce::roundToInt (grooveSettings.amount * 100.0f) << "%)";
    items.push_back ({ idGroove, groove + "        Shift+G", static_cast<bool> (h.showGrooveDialog) });

    // Submenu headings carry id 0, which handleGridSettingsChoice ignores.
    RollMenuItem division { 0, "Grid Division" };
    division.subItems = rollMenuItemsOf (showSnapDivisionMenu());
    items.push_back (std::move (division));

    RollMenuItem meter { 0, "Time Signature  (" + meterText (timeSigNumerator, timeSigDenominator) + ")" };
    // The menu also works without a processor: it then shows no follow mark and no host meter. A
    // packed value of 0 is treated as no meter known and is never unpacked.
    const bool follows = processor != nullptr && processor->timeSigFollowHost.load();
    const auto packed = processor != nullptr ? processor->block.published.hostTimeSignature.load() : 0;
    juce::String followText = "Auto (follow host)";
    if (packed != 0)
    {
        const auto host = unpackTimeSignature (packed);
        followText << "  -  host is " << meterText (host.numerator, host.denominator);
    }
    else
        followText << "  -  no host meter";
    meter.subItems.push_back ({ idFollowHost, followText, true, follows });
    meter.subItems.push_back (RollMenuItem::separator());
    for (int i = 0; i < static_cast<int> (std::size (kTimeSignatures)); ++i)
    {
        const auto [n, d] = kTimeSignatures[i];
        // No fixed meter is marked while the host is followed, even if the roll's meter equals
        // one. A meter outside the table marks no row, and the heading still shows it.
        meter.subItems.push_back ({ idTimeSignatureBase + i, meterText (n, d), true,
                                    ! follows && n == timeSigNumerator && d == timeSigDenominator });
    }
    items.push_back (std::move (meter));
    items.push_back (RollMenuItem::separator());

    items.push_back ({ idUnghostAll, "Unghost All Notes", ghosts > 0 });
    items.push_back ({ idDeleteGhosts,
                       ghosts == 0 ? juce::String ("Delete All Ghost Notes")
                                   : "Delete All Ghost Notes (" + juce::String (ghosts) + ")",
                       ghosts > 0 });

    RollMenuItem pitch { 0, edoDivisions == 12 ? juce::String ("Pitch Division  (12-TET)")
                                               : "Pitch Division  (" + juce::String (edoDivisions) + "-EDO)" };
    for (int i = 0; i < static_cast<int> (std::size (kDivisions)); ++i)
    {
        juce::String text (kDivisions[i].text);
        // The mark is part of the text here. CharPointer_UTF8 is needed because juce::String takes
        // a plain char literal as ASCII. A custom division such as 36 marks no row and shows only
        // in the heading.
        if (kDivisions[i].divisions == edoDivisions)
            text << "  " << juce::String (juce::CharPointer_UTF8 ("\xe2\x9c\x93"));
        pitch.subItems.push_back ({ idPitchDivisionBase + i, text });
        if (i == 0)
            pitch.subItems.push_back (RollMenuItem::separator());
    }
    pitch.subItems.push_back (RollMenuItem::separator());
    pitch.subItems.push_back ({ idCustomDivision, "Custom...", true, false });
    pitch.subItems.back().enabled = static_cast<bool> (h.showPitchDivisionDialog);
    items.push_back (std::move (pitch));
    return items;
}

// Choices are tried in order: follow host, meters, snap divisions, then the switch. An id that
// handleSnapDivisionChoice accepts never reaches the switch, so the snap menu's ids must stay
// clear of the ones handled there.
void PianoRollEditor::handleGridSettingsChoice (int a)
{
    const auto& h = commandHooks;
    if (a == idFollowHost)
    {
        if (processor == nullptr)
            return;
        const bool follow = ! processor->timeSigFollowHost.load();
        processor->timeSigFollowHost.exchange (follow);
        const auto packed = processor->block.published.hostTimeSignature.load();
        // The host's meter is taken over at once only when following is switched on and a meter is
        // known. Otherwise the roll keeps the one it has.
        if (follow && packed != 0)
        {
            const auto host = unpackTimeSignature (packed);
            applyTimeSignature (host.numerator, host.denominator, true);
        }
        repaint();
        return;
    }
    if (a >= idTimeSignatureBase && a < idTimeSignatureBase + static_cast<int> (std::size (kTimeSignatures)))
    {
        const auto [n, d] = kTimeSignatures[a - idTimeSignatureBase];
        applyTimeSignature (n, d, false);
        return;
    }
    // The check for a positive id keeps 0 and negative ids out of the unsigned cast, where -1
    // would become a very large number.
    if (a > 0 && handleSnapDivisionChoice (static_cast<unsigned int> (a)))
        return;

    const RollCommandHooks::NoteIds selected (selectedNoteIds.begin(), selectedNoteIds.end());
    // Plain ids are gathered before any edit, so the loops below do not walk noteCache while the
    // sequence changes.
    std::vector<int> ghosts;
    for (const auto& n : noteCache)
        if (n.ghosted)
            ghosts.push_back (n.id);

    switch (a)
    {
        case idComputerKeyboard:
            callHook (h.showKeyboardMidiDialog);
            return;
        case idUnghostAll:
            // With no ghosts it leaves before pushUndo, so no empty undo step appears.
            if (ghosts.empty())
                break;
            sequence->pushUndo();
            {
                // The inner block ends the edit scope before refreshNoteCache reads the sequence,
                // and puts all the notes into one edit.
                SequenceEditScope scope (*sequence);
                for (const int id : ghosts)
                    sequence->setNoteGhostById (id, false);
            }
            refreshNoteCache();
            break;
        case idMpeDefaults: mpeDefaultsOpen = static_cast<bool> (paintSlots[PaintSlot::mpeDefaultsModal]); break;
        case idTogglePoints: pointMarks.pointsHidden = ! pointMarks.pointsHidden; break;
        case idTunePoints:
            // Checked again here although the menu disables the item, because the choice arrives
            // as a bare id.
            if (h.showTuneDialog && ! selected.empty())
                h.showTuneDialog (selected);
            break;
        case idGroove:
            callHook (h.showGrooveDialog);
            break;
        case idDeleteGhosts:
            if (! ghosts.empty())
            {
                sequence->pushUndo();
                // Called before the removal, while the ids still name notes in the sequence.
                addNoteStrikes (ghosts);
                {
                    SequenceEditScope scope (*sequence);
                    for (const int id : ghosts)
                    {
                        sequence->removeNoteById (id);
                        // Removed ids must also leave the selection and the focus, or later
                        // commands would look for notes that are gone.
                        selectedNoteIds.erase (id);
                        if (focusedNoteId == id)
                            focusedNoteId = -1;
                    }
                }
                // Cleared completely, including points and segments on notes that were not ghosts.
                selectedPoints.clear();
                selectedSegments.clear();
                refreshNoteCache();
            }
            break;
        case idCustomDivision:
            if (h.showPitchDivisionDialog)
            {
                // The dialog may answer after the editor has been deleted. The SafePointer then
                // reads as null, where a captured this would dangle.
                juce::Component::SafePointer<PianoRollEditor> safe (this);
                h.showPitchDivisionDialog (edoDivisions,
                                           [safe] (int divisions)
                                           {
                                               if (safe != nullptr)
                                                   safe->applyPitchDivision (divisions);
                                           });
            }
            return;
        default:
            // Any id outside the table is ignored. The return skips the repaint below, as
            // applyPitchDivision does its own.
            if (a >= idPitchDivisionBase && a < idPitchDivisionBase + static_cast<int> (std::size (kDivisions)))
                applyPitchDivision (kDivisions[a - idPitchDivisionBase].divisions);
            return;
    }
    repaint();
}

void PianoRollEditor::applyPitchDivision (int divisions)
{
    // Accepts 2 to 128, both included. A value outside that, which the custom dialog may send,
    // leaves the grid alone.
    if (divisions < 2 || divisions > 128)
        return;
    if (divisions != edoDivisions)
    {
        // Set before the hook runs, so the conform prompt sees the new grid. Choosing the current
        // division again does not prompt.
        edoDivisions = divisions;
        callHook (commandHooks.promptConformOnGridChange);
    }
    repaint();
}

} // namespace tq
