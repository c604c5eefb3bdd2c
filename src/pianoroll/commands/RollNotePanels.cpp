// The roll's openers of the Join settings, Computer Keyboard and Scale Highlight panels and the
// callbacks it installs on them.

#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/commands/RollDialogFit.h"
#include "pianoroll/commands/RollToolDialogSwitch.h"

#include "app/AppSettings.h"
#include "tools/timing/KeyGuess.h"

#include <cmath>

namespace tq
{
namespace
{

// Deleted by a posted message: the panel may be closing from inside its own callback.
template <typename Panel>
void closeFromCallback (PianoRollEditor& roll, std::unique_ptr<Panel>& panel)
{
    // A second close finds the pointer empty and only repaints.
    if (panel != nullptr)
    {
        roll.removeChildComponent (panel.get());
        // The move empties the roll's pointer at once, so the panel counts as closed while its
        // object lives on until the message runs. The shared_ptr is there because the posted
        // function must be copyable, which a captured unique_ptr would prevent.
        juce::MessageManager::callAsync ([gone = std::shared_ptr<Panel> (std::move (panel))] {});
    }
    roll.repaint();
}

RollJoinSettingsPanel* joinPanelOf (PianoRollEditor& roll)
{
    // Null both when no dialog is open and when the dialog is of another type.
    return dynamic_cast<RollJoinSettingsPanel*> (roll.joinSettingsDialog.get());
}

// joinLen is not among the copied values, since setup hands the panel its address. The seed is
// left to onJoin.
void copyJoinPanelIntoRoll (PianoRollEditor& roll)
{
    if (const auto* p = joinPanelOf (roll))
    {
        roll.joinRand = p->isRandomize();
        roll.joinRMin = p->getRandomMinBeats();
        roll.joinRMax = p->getRandomMaxBeats();
        roll.joinSmartMode = p->isSmartMode();
    }
}

} // namespace

juce::Rectangle<int> PianoRollEditor::floatingPanelBounds (int designWidth, int designHeight) const
{
    const float s = uiScale();
    const int w = static_cast<int> (designWidth * s), h = static_cast<int> (designHeight * s);
    // At scale 1, a 420 by 300 panel in a 1000 by 800 roll goes to (560, 430). In a small roll the
    // minimums of 10 and 30 keep its top left corner in view.
    juce::Rectangle<int> r (std::max (10, getWidth() - w - 20), std::max (30, getHeight() - h - 70), w, h);
    // Moved left the least that leaves the quick action column, as last drawn, free to click.
    juce::Rectangle<float> column;
    for (const auto& b : quickBar.actionRects)
        column = column.isEmpty() ? b : (b.isEmpty() ? column : column.getUnion (b));
    for (const auto& b : { quickBar.flipRect, quickBar.chevronRect })
        if (! b.isEmpty())
            column = column.isEmpty() ? b : column.getUnion (b);
    // With the column starting at 950, the panel from the example above would reach 980, so it
    // moves to 950 - 8 - 420 = 522. The left margin of 10 wins over the column in a narrow roll.
    if (! column.isEmpty() && column.toNearestIntEdges().intersects (r))
        r.setX (std::max (10, static_cast<int> (std::floor (column.getX())) - 8 - w));
    return r;
}

void PianoRollEditor::showJoinSettingsDialog()
{
    closeOtherToolDialogs (*this, RollToolDialog::joinSettings);
    // Reopening builds a new panel, so it starts from the roll's present settings.
    if (joinSettingsDialog != nullptr)
    {
        removeChildComponent (joinSettingsDialog.get());
        joinSettingsDialog.reset();
    }
    if (! noteDialogs.hooks.makeJoinSettingsPanel)
        return;
    auto panel = noteDialogs.hooks.makeJoinSettingsPanel();
    if (panel == nullptr)
        return;
    // The panel opens with the roll's stored settings.
    panel->setup ({ &joinLen, ! selectedNoteIds.empty(), joinSmartMode, joinRand, joinRMin, joinRMax });
    panel->onJoin = [this]
    {
        copyJoinPanelIntoRoll (*this);
        // Without Randomize the previous seed stays.
        if (const auto* p = joinPanelOf (*this); p != nullptr && joinRand)
            joinSeed = p->getSeed();
        if (selectedNoteIds.empty() && focusedNoteId >= 0)
            selectedNoteIds.insert (focusedNoteId);
        // By now the panel's settings are stored, even if there are too few notes to join.
        if (selectedNoteIds.size() < 2)
            return;
        joinSelectedNotes();
        refreshNoteCache();
        repaint();
    };
    panel->onDone = [this]
    {
        copyJoinPanelIntoRoll (*this);
        postCloseJoinSettingsDialog();
    };
    fitDialogInRoll (*this, *panel, floatingPanelBounds (420, 300));
    addAndMakeVisible (*panel);
    // joinPanelOf finds the panel only from here on, which is why the callbacks look it up when
    // they run.
    joinSettingsDialog = std::move (panel);
}

void PianoRollEditor::showKeyboardMidiDialog()
{
    auto& d = noteDialogs.keyboardMidiDialog;
    // Unlike the other two panels, an open one is kept and brought to the front.
    if (d != nullptr)
    {
        d->toFront (true);
        return;
    }
    if (! noteDialogs.hooks.makeKeyboardMidiPanel)
        return;
    d = noteDialogs.hooks.makeKeyboardMidiPanel();
    if (d == nullptr)
        return;
    // The panel gets the addresses of the roll's own fields, so they must outlive it.
    d->bind (&canvas.keyboardMidiActive, &keyboardOctave, &computerKeyboard.heldNotes);
    d->onEnabledChanged = [this] (bool on)
    {
        // Held keys sound no longer once the keyboard is off (note-offs with a processor).
        if (canvas.keyboardMidiActive && ! on)
            releaseComputerKeyboardNotes();
        // Set after the test above, which needs the old value to see the change from on to off.
        canvas.keyboardMidiActive = on;
        if (noteDialogs.keyboardMidiDialog != nullptr)
            noteDialogs.keyboardMidiDialog->repaint();
        repaint();
    };
    d->onOctaveChanged = [this] (int octave)
    {
        // Released before the octave changes, so that no held key goes on sounding from the old
        // one.
        releaseComputerKeyboardNotes();
        keyboardOctave = std::clamp (octave, 0, 8);
        if (noteDialogs.keyboardMidiDialog != nullptr)
            noteDialogs.keyboardMidiDialog->repaint();
        repaint();
    };
    d->onClosed = [this] { closeKeyboardMidiDialog(); };
    d->setBounds (floatingPanelBounds (380, 420));
    addAndMakeVisible (*d);
}

void PianoRollEditor::closeKeyboardMidiDialog()
{
    closeFromCallback (*this, noteDialogs.keyboardMidiDialog);
}

int PianoRollEditor::scalePanelHeight (bool on) const
{
    // At scale 1.5 the collapsed panel is 264 high and the full twelve-tone layout 684.
    const int design = on ? (noteDialogs.scaleTwelveToneLayout ? 456 : 404) : 176;
    return static_cast<int> (design * uiScale());
}

void PianoRollEditor::showScaleHighlightDialog()
{
    auto& d = noteDialogs.scaleHighlightDialog;
    if (d != nullptr)
    {
        removeChildComponent (d.get());
        d.reset();
    }
    if (! noteDialogs.hooks.makeScaleHighlightPanel)
        return;
    d = noteDialogs.hooks.makeScaleHighlightPanel();
    if (d == nullptr)
        return;

    ScalePanelValues v;
    v.on = scaleHighlight;
    v.root = scaleRoot;
    v.flats = scaleFlats;
    v.scale = scaleMode;
    bool guessed = false;
    // A key is guessed only while none has been chosen and the highlight is off. The guess goes
    // into the panel's values and leaves the roll's own scale untouched.
    if (! scaleKeyChosen && ! scaleHighlight)
        if (const auto guess = guessKeyFromNotes (sequence->getNotes()); guess.found)
        {
            v.root = guess.rootNote;
            v.scale = guess.scaleIndex;
            v.flats = guess.useFlats;
            guessed = true;
        }
    v.predictor = scalePredictor;
    v.lock = scaleLock;
    v.fold = scaleFold;
    v.nameRows = nameRowsByDegree;
    v.brightness = AppSettings::getInstance().scaleWashBrightness;
    // Stored before the panel is sized, because its height depends on the layout.
    noteDialogs.scaleTwelveToneLayout = ! isEdoGridActive();
    d->setup (v, guessed, noteDialogs.scaleTwelveToneLayout);

    const auto& h = noteDialogs.hooks;
    d->countOutOfScale = h.countNotesOutsideScale;
    d->onSnap = h.snapSelectionToScale;
    // The opening values include a guess, so the key counts as chosen once the user moves away
    // from it or turns the highlight on with it. Changing just the brightness with the highlight
    // off chooses nothing.
    d->onChange = [this, rootAtOpen = v.root, scaleAtOpen = v.scale]
    {
        auto* panel = noteDialogs.scaleHighlightDialog.get();
        if (panel == nullptr)
            return;
        const auto now = panel->getValues();
        if (now.root != rootAtOpen || now.scale != scaleAtOpen)
        {
            panel->clearGuessed();
            scaleKeyChosen = true;
        }
        else if (now.on)
        {
            scaleKeyChosen = true;
        }
        // Runs after scaleKeyChosen is updated, since the copy takes the root and scale only when
        // that flag is set.
        copyScalePanelIntoRoll (*panel);
        repaint();
    };
    d->onDone = [this]
    {
        if (auto* panel = noteDialogs.scaleHighlightDialog.get())
            copyScalePanelIntoRoll (*panel);
        // Saved after the copy above, which puts the brightness into the settings; the root
        // comparison below needs the copied scaleRoot as well.
        AppSettings::getInstance().saveSettings();
        if (tuning.enabled && tuning.rootDependent && scaleRoot != noteDialogs.scaleRootAtOpen
            && noteDialogs.hooks.updateOldTuningNotice)
            noteDialogs.hooks.updateOldTuningNotice();
        closeScaleHighlightDialog();
    };
    d->onResize = [this] (bool on)
    {
        auto* panel = noteDialogs.scaleHighlightDialog.get();
        if (panel == nullptr)
            return;
        // Where it is shown (a panel the roll could not hold is drawn shrunk).
        const auto b = getLocalArea (panel, panel->getLocalBounds());
        const int height = scalePanelHeight (on);
        // A panel that grows near the bottom is moved up: with a roll 800 high, a header of 40 and
        // a new height of 456, a top at 430 becomes 340. The header limit wins when both cannot be
        // met.
        const int y = b.getY() < headerHeight ? headerHeight
                                              : std::min (b.getY(), std::max (headerHeight, getHeight() - height - 4));
        fitDialogInRoll (*this, *panel, { b.getX(), y, panel->getWidth(), height });
    };
    // This is the roll's root, not the guessed one, so accepting a guess with another root counts
    // as a change when Done is pressed.
    noteDialogs.scaleRootAtOpen = scaleRoot;
    addAndMakeVisible (*d);
    // These are unscaled design heights, because floatingPanelBounds applies uiScale itself;
    // scalePanelHeight would scale them twice.
    fitDialogInRoll (*this, *d, floatingPanelBounds (360, v.on ? (noteDialogs.scaleTwelveToneLayout ? 456 : 404) : 176));
}

void PianoRollEditor::copyScalePanelIntoRoll (const RollScaleHighlightPanel& panel)
{
    const auto v = panel.getValues();
    scaleHighlight = v.on;
    // Until a key is chosen, a guess shown in the panel must not overwrite the roll's stored root,
    // spelling and scale.
    if (scaleKeyChosen)
    {
        scaleRoot = v.root;
        scaleFlats = v.flats;
        scaleMode = v.scale;
    }
    scalePredictor = v.predictor;
    scaleLock = v.lock;
    scaleFold = v.fold;
    nameRowsByDegree = v.nameRows;
    // Brightness lives in the application settings, not in the roll; onDone writes it out with
    // saveSettings.
    AppSettings::getInstance().scaleWashBrightness = std::clamp (v.brightness, 0.0f, 3.0f);
}

void PianoRollEditor::closeScaleHighlightDialog()
{
    closeFromCallback (*this, noteDialogs.scaleHighlightDialog);
}

} // namespace tq
