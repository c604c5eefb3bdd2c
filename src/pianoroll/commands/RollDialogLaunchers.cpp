// The openers of the note-editing dialogs and the quick ramp and strum: each reads the
// selection, keeps what its dialog's preview, Apply and Cancel work on, places the dialog in
// the roll and fills the command hooks the keys, menus and quick bar call.

#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/commands/RollDialogFit.h"
#include "pianoroll/commands/RollToolDialogSwitch.h"

#include "model/CurveEval.h"
#include "pianoroll/chrome/RollQuickBar.h"
#include "tools/generators/DetunedUnison.h"
#include "tools/generators/Strum.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <set>

namespace tq
{
namespace
{

template <typename Dialog>
void showInRoll (PianoRollEditor& roll, Dialog& dialog, juce::Rectangle<int> bounds, bool focus)
{
    fitDialogInRoll (roll, dialog, bounds);
    roll.addAndMakeVisible (dialog);
    dialog.toFront (focus);
}

// Detuned Unison on the rest of the selection: the opener took the source note out; the other
// selected notes go too (in the same undo step), every preview voices them with the dialog's
// settings beside the source's voices, and Cancel puts them back and selects them again.
void voiceTheWholeSelection (PianoRollEditor& roll, const NoteList& selected)
{
    auto& d = roll.editDialogs;
    auto* dialog = d.unisonDialog.get();
    NoteList others;
    std::set<int> ids;
    for (const auto& n : selected)
        if (n.id != d.unisonSourceNote.id)
        {
            others.push_back (n);
            ids.insert (n.id);
        }
    if (dialog == nullptr || others.empty())
        return;
    NoteList none;
    roll.sequence->replaceNotes (ids, none);
    d.unisonOtherNotes = others;

    dialog->onPreview = [&roll, others] (std::vector<NoteData> voices)
    {
        auto* open = roll.editDialogs.unisonDialog.get();
        if (open == nullptr)
            return;
        const auto envelope = toDepthEnvelope (open->depthEnvelopeCanvas.points);
        for (const auto& n : others)
        {
            auto more = generateUnisonVoices (n, open->voiceCount(), open->detuneSemitones(), envelope);
            voices.insert (voices.end(), std::make_move_iterator (more.begin()), std::make_move_iterator (more.end()));
        }
        roll.replacePreviewNotes (roll.editDialogs.unisonPreviewIds, std::move (voices));
    };
    dialog->onCancel = [&roll, others, cancelSource = dialog->onCancel]
    {
        // Copies first: the cancel deletes the dialog that holds this function.
        const auto notes = others;
        const auto cancel = cancelSource;
        cancel();
        // The opening's undo entry brought them back; when it was no longer the newest, they
        // are written back beside what is there now.
        auto present = roll.sequence->getNotes();
        bool missing = false;
        for (const auto& n : notes)
        {
            if (std::none_of (present.begin(), present.end(), [&n] (const NoteData& p) { return p.id == n.id; }))
            {
                present.push_back (n);
                missing = true;
            }
            roll.selectedNoteIds.insert (n.id);
        }
        if (missing)
            roll.sequence->setNotesKeepingIds (present);
        roll.refreshNoteCache();
        roll.repaint();
    };
}

// The selected notes of the roll's cache, refreshed first, in cache order.
NoteList selectedCachedNotes (PianoRollEditor& roll)
{
    roll.refreshNoteCache();
    NoteList notes;
    for (const auto& n : roll.noteCache)
        if (roll.selectedNoteIds.count (n.id) != 0)
            notes.push_back (n);
    return notes;
}

} // namespace

void PianoRollEditor::installDialogLaunchers()
{
    auto& h = commandHooks;
    h.applyQuickRamp = [this] (const RollCommandHooks::NoteIds&) { applyQuickRamp(); };
    h.showRampDialog = [this] (const RollCommandHooks::NoteIds&) { showRampDialog(); };
    h.quickStrum = [this] (const RollCommandHooks::NoteIds&) { quickStrum(); };
    h.showStrumDialog = [this] (const RollCommandHooks::NoteIds&) { showStrumDialog(); };
    h.showArpDialog = [this] (const RollCommandHooks::NoteIds&) { showArpDialog(); };
    h.showUnisonDialog = [this] (const RollCommandHooks::NoteIds&) { showUnisonDialog(); };
    h.showQuantizeDialog = [this] (const RollCommandHooks::NoteIds&) { showQuantizeDialog(); };
    h.showChopDialog = [this] (const RollCommandHooks::NoteIds&) { openChopForSegment (-1, -1); };
    h.openChopForSegment = [this] (int noteId, int from, int to)
    {
        // A segment bar's button names its note; the opener works on the selection.
        if (noteId >= 0 && selectedNoteIds.empty())
            selectedNoteIds.insert (noteId);
        openChopForSegment (from, to);
    };
    h.applyOpenQuantizeDialog = [this]
    {
        const auto* dialog = editDialogs.quantizeDialog.get();
        if (dialog == nullptr)
            return false;
        applyQuantize (dialog->settings);
        return true;
    };
    h.focusQuickDialog = [this, earlier = h.focusQuickDialog] (int command)
    {
        return focusQuickDialog (command) || (earlier != nullptr && earlier (command));
    };
    h.hasRememberedSetting = [this, earlier = h.hasRememberedSetting] (int command)
    {
        if (command == 2)
            return strumSettingsStored;
        return earlier != nullptr && earlier (command);
    };
    noteCommands.hooks.closeQuantizeDialog = [this] { closeQuantizeDialog(); };
    noteCommands.hooks.showQuantizeDivisions = [this] (const QuantizeResult& result, int notes)
    {
        auto* dialog = editDialogs.quantizeDialog.get();
        if (dialog != nullptr && dialog->showResult (result, notes))
            dialog->repaint();
    };
    keyCommands.hooks.showEquationDialog = [this] { showEquationDialog(); };
    keyCommands.hooks.closeEquationDialog = [this]
    {
        if (editDialogs.equationDialog == nullptr)
            return false;
        closeEquationDialog();
        return true;
    };
}

bool PianoRollEditor::focusQuickDialog (int command)
{
    const auto& d = editDialogs;
    juce::Component* dialog = nullptr;
    switch (command)
    {
        case kQuickRamp: dialog = d.rampDialog.get(); break;
        case kQuickStrum: dialog = d.strumDialog.get(); break;
        case kQuickChop: dialog = d.chopDialog.get(); break;
        case kQuickDetune: dialog = d.unisonDialog.get(); break;
        default: break;
    }
    if (dialog == nullptr || ! dialog->isVisible())
        return false;
    dialog->toFront (true);
    return true;
}

// ---- Ramp

void PianoRollEditor::applyQuickRamp()
{
    if (selectedNoteIds.empty() || sequence == nullptr)
        return;
    auto targets = selectedCachedNotes (*this);
    targets.erase (std::remove_if (targets.begin(), targets.end(), [] (const NoteData& n) { return ! (n.len >= 0.001); }), targets.end());
    const auto settings = storedRampSettings();
    sequence->pushUndo();
    {
        SequenceEditScope scope (*sequence);
        for (const auto& n : targets)
        {
            auto s = settings;
            if (rampRandomDepth)
                s.depth *= rampDepthFactor (n.id, 0);
            const auto r = applyRampToNote (n.PP, n.start, n.len, 0, s);
            if (s.extendMidi)
                sequence->setNoteTimeRange (n.id, r.start, r.len);
            sequence->setNotePitchPoints (n.id, r.points);
        }
    }
    refreshNoteCache();
    repaint();
}

void PianoRollEditor::showRampDialog()
{
    closeOtherToolDialogs (*this, RollToolDialog::ramp);
    if (selectedNoteIds.empty() || sequence == nullptr || ! prepareRamp())
        return;
    auto& d = editDialogs;
    closeOwnedDialog (*this, d.retiredDialogs, d.rampDialog);
    auto dialog = std::make_unique<RampDialog>();
    const auto& first = d.rampSavedNotes.front();
    dialog->noteLength = first.length;
    dialog->baseValue = evaluatePitchCurve (first.points, 0.0);
    if (dialog->ramp.rampTime > first.length)
    {
        dialog->ramp.rampTime = first.length;
        dialog->timeSlider.setValue (first.length, juce::dontSendNotification);
    }
    if (tempoSource != nullptr)
        dialog->tempoBpm = *tempoSource;
    dialog->updateTimeLabel();
    d.rampDialog = std::move (dialog);
    installRampCallbacks();
    showInRoll (*this, *d.rampDialog, floatingPanelBounds (448, 450), false);
}

// ---- Strum

void PianoRollEditor::quickStrum()
{
    if (selectedNoteIds.empty() || sequence == nullptr)
        return;
    const auto targets = selectedCachedNotes (*this);
    sequence->pushUndo();
    if (strumDirection == 2)
        strumSeed = juce::Random::getSystemRandom().nextInt();
    const auto s = storedStrumSettings();
    {
        SequenceEditScope scope (*sequence);
        strumSelectedNotes (*sequence, targets, selectedNoteIds, s.amount, s.direction, s.maintainEnds, s.curve, s.seed);
    }
    refreshNoteCache();
    repaint();
}

void PianoRollEditor::showStrumDialog()
{
    closeOtherToolDialogs (*this, RollToolDialog::strum);
    if (selectedNoteIds.empty() || sequence == nullptr)
        return;
    auto& d = editDialogs;
    closeOwnedDialog (*this, d.retiredDialogs, d.strumDialog);
    if (! prepareStrum())
        return;
    auto dialog = std::make_unique<StrumDialog>();
    if (tempoSource != nullptr)
    {
        dialog->tempoBpm = *tempoSource;
        dialog->updateAmountLabel();
    }
    d.strumDialog = std::move (dialog);
    installStrumCallbacks();
    showInRoll (*this, *d.strumDialog, floatingPanelBounds (480, 430), true);
}

// ---- Arpeggiate, Detuned Unison, Quantize

void PianoRollEditor::showArpDialog()
{
    closeOtherToolDialogs (*this, RollToolDialog::arpeggiate);
    if (selectedNoteIds.empty() || sequence == nullptr)
        return;
    auto& d = editDialogs;
    closeOwnedDialog (*this, d.retiredDialogs, d.arpDialog);
    if (selectedCachedNotes (*this).empty())
        return;
    prepareArpeggiate();
    auto dialog = std::make_unique<ArpDialog>();
    const double bar = timeSigNumerator * 4.0 / timeSigDenominator;
    dialog->barBeats = bar > 0.0 && std::isfinite (bar) ? bar : 4.0;
    d.arpDialog = std::move (dialog);
    installArpCallbacks();

    const float s = uiScale();
    const int w = static_cast<int> (460 * s), h = static_cast<int> (420 * s);
    const int x = std::clamp (2 * getWidth() / 3 - w / 2, 10, std::max (getWidth() - w - 10, 10));
    const int y = (getHeight() - h) / 2 >= 30 ? (getHeight() - h) / 2 : 30;
    showInRoll (*this, *d.arpDialog, { x, y, w, h }, false);
    d.arpDialog->updatePreview();
}

void PianoRollEditor::showUnisonDialog()
{
    closeOtherToolDialogs (*this, RollToolDialog::unison);
    auto& d = editDialogs;
    const int source = focusedNoteId >= 0 ? focusedNoteId : (selectedNoteIds.empty() ? -1 : *selectedNoteIds.begin());
    if (source < 0 || sequence == nullptr)
        return;
    if (d.unisonDialog != nullptr)
    {
        d.unisonDialog->toFront (true);
        return;
    }
    const auto selected = selectedCachedNotes (*this);
    if (! prepareUnison())
        return;
    d.unisonDialog = std::make_unique<UnisonDialog>();
    installUnisonCallbacks();
    voiceTheWholeSelection (*this, selected);
    showInRoll (*this, *d.unisonDialog, floatingPanelBounds (420, 352), true);
    d.unisonDialog->updatePreview();
}

void PianoRollEditor::writeBackQuantizeSnapshot()
{
    if (sequence != nullptr)
        sequence->replaceNotesById (quantizeSnapshot);
}

void PianoRollEditor::closeQuantizeDialog()
{
    closeOwnedDialog (*this, editDialogs.retiredDialogs, editDialogs.quantizeDialog);
}

void PianoRollEditor::showQuantizeDialog()
{
    closeOtherToolDialogs (*this, RollToolDialog::quantize);
    if (sequence == nullptr)
        return;
    auto& d = editDialogs;
    if (d.quantizeDialog != nullptr)
    {
        writeBackQuantizeSnapshot();
        quantizeSnapshot.clear();
        closeQuantizeDialog();
    }
    quantizeSnapshot = selectedCachedNotes (*this);
    if (quantizeSnapshot.empty())
        return;

    auto dialog = std::make_unique<QuantizeDialog>();
    if (noteCommands.quantizeRemembered)
    {
        // The last applied settings, quantizing, without swing or humanize.
        dialog->settings = noteCommands.lastQuantizeSettings;
        dialog->settings.enabled = true;
        dialog->settings.swing = 0.0f;
        dialog->settings.humanize = false;
        dialog->repaint();
    }
    dialog->onChange = [this] (const QuantizeSettings& settings) { previewQuantize (settings); };
    dialog->onApply = [this]
    {
        if (const auto* open = editDialogs.quantizeDialog.get())
            applyQuantize (open->settings);
    };
    dialog->onCancel = [this] { cancelQuantize(); };
    d.quantizeDialog = std::move (dialog);

    const float s = std::max (uiScale(), 0.5f);
    const int w = static_cast<int> (568 * s), h = static_cast<int> (300 * s);
    const int x = std::max ((getWidth() - w) / 2, 0);
    const int cap = static_cast<int> (getHeight() * 0.62);
    const int y = cap < 0 ? 0 : std::min (std::max (getHeight() - h - 8, 0), cap);
    showInRoll (*this, *d.quantizeDialog, { x, y, w, h }, false);
    if (d.quantizeDialog->isShowing())
        d.quantizeDialog->grabKeyboardFocus();
    previewQuantize (d.quantizeDialog->settings);
}

// ---- Chop

void PianoRollEditor::openChopForSegment (int from, int to)
{
    closeOtherToolDialogs (*this, RollToolDialog::chop);
    if (selectedNoteIds.empty() || sequence == nullptr)
        return;
    auto& d = editDialogs;
    closeOwnedDialog (*this, d.retiredDialogs, d.chopDialog);
    d.chopClosing = false;
    refreshNoteCache();

    double rs = 0.0, re = 1.0;
    int ra0 = -1, ra1 = -1;
    bool chosen = false;
    const auto choose = [&] (const NoteData& n, int a, int b)
    {
        const int count = static_cast<int> (n.PP.size());
        if (a < 0 || b >= count || a >= b || ! (n.PP[static_cast<size_t> (a)].t < n.PP[static_cast<size_t> (b)].t))
            return false;
        rs = n.PP[static_cast<size_t> (a)].t;
        re = n.PP[static_cast<size_t> (b)].t;
        ra0 = a;
        ra1 = b;
        chosen = true;
        return true;
    };
    if (selectedNoteIds.size() == 1)
        if (const auto* n = findCachedNote (*selectedNoteIds.begin()))
        {
            const bool given = from >= 0 && from < to && to < static_cast<int> (n->PP.size());
            if (given)
            {
                rs = n->PP[static_cast<size_t> (from)].t;
                re = n->PP[static_cast<size_t> (to)].t;
                ra0 = from;
                ra1 = to;
                chosen = true;
            }
            else if (const auto runs = getSelectedSegmentRuns (n->id); ! runs.empty())
            {
                if (runs.size() >= 2)
                    showBanner ("Chop applies to the first selected segment", "Select a single segment range for full control");
                choose (*n, runs.front().first, runs.front().second);
            }
            else
            {
                std::vector<int> points;
                for (const auto& [id, index] : selectedPoints)
                    if (id == n->id)
                        points.push_back (index);
                std::sort (points.begin(), points.end());
                if (points.size() >= 2)
                    choose (*n, points.front(), points.back());
            }
        }

    auto& nc = noteCommands;
    nc.chopWorkingSet.clear();
    nc.chopOriginals = selectedCachedNotes (*this);
    if (nc.chopOriginals.empty())
        return;

    sequence->pushUndo();
    d.chopUndoId = sequence->getNewestUndoId();
    auto dialog = std::make_unique<ChopDialog>();
    const auto stored = std::find_if (nc.chopOriginals.begin(), nc.chopOriginals.end(), [] (const NoteData& n) { return n.chop; });
    if (stored != nc.chopOriginals.end())
    {
        const auto& c = stored->chopSettings;
        dialog->setSlices (c.slices);
        dialog->setGap (c.gap);
        dialog->setFollowCurve (c.curve);
        if (! c.CSP.empty())
            dialog->setSpeedCurve (c.CSP);
        if (! c.CVP.empty())
            dialog->setVelocityCurve (c.CVP);
        if (! c.CGP.empty())
            dialog->setGapCurve (c.CGP);
        dialog->setMode (c.mode);
        dialog->updateModeControls();
        dialog->setRate (c.rrate);
        if (nc.chopOriginals.size() == 1 && ! chosen)
        {
            rs = c.rs;
            re = c.re;
            ra0 = c.ra0;
            ra1 = c.ra1;
        }
    }
    d.chopRangeStart = rs;
    d.chopRangeEnd = re;
    d.chopAnchorFirst = ra0;
    d.chopAnchorLast = ra1;

    dialog->noteLengthBeats = std::max (0.01, nc.chopOriginals.front().len);
    dialog->tempoBpm = std::max (1.0, tempoSource != nullptr ? *tempoSource : 120.0);
    d.chopDialog = std::move (dialog);
    installChopCallbacks();
    showInRoll (*this, *d.chopDialog, floatingPanelBounds (520, 734), true);
    {
        SequenceEditScope scope (*sequence);
        writeChopPreview (chopOfDialog (*d.chopDialog), nc.chopOriginals.size() > 1);
    }
    refreshNoteCache();
}

} // namespace tq
