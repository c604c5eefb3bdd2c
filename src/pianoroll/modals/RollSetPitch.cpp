// The in-canvas Set Pitch modal: opening on points and whole notes, its three text editors,
// applying the typed pitch, its drawing and its presses.

#include "pianoroll/core/PianoRollEditor.h"

#include "app/Theme.h"
#include "app/UiStyle.h"
#include "tuning/Tuning.h"

#include <cmath>

namespace tq
{
namespace
{

// The modal's rectangles at UI scale s, the panel centred in the roll.
struct SetPitchLayout
{
    // All values are in scaled roll coordinates. Presses use only the panel and the five buttons;
    // the remaining rectangles serve the painting and the bounds of the text editors.
    juce::Rectangle<float> panel, close, current, noteMode, frequencyMode, input, hint, reference, hz, cancel, apply;
    float cx = 0.0f, y0 = 0.0f, s = 1.0f;

    // Distances are written for scale 1 and multiplied by s. Drawing and press handling both build
    // the layout from the roll's bounds and uiScale(), so a press meets the buttons where they are
    // painted.
    SetPitchLayout (juce::Rectangle<float> roll, float scale) : s (scale)
    {
        // The panel is 340 units square. Content starts 20 units in and is 300 wide, which leaves
        // the same 20 units on the right.
        panel = juce::Rectangle<float> (340.0f * s, 340.0f * s).withCentre (roll.getCentre());
        cx = panel.getX() + 20.0f * s;
        y0 = panel.getY();
        const float cw = 300.0f * s;
        close = { panel.getRight() - 42.0f * s, y0 + 14.0f * s, 26.0f * s, 26.0f * s };
        current = { cx, y0 + 66.0f * s, cw, 44.0f * s };
        // Each mode button is 300 / 2 - 4 = 146 units wide, so the pair and its 8-unit gap fill
        // the row exactly: 146 + 8 + 146 = 300.
        const float half = cw / 2.0f - 4.0f * s;
        noteMode = { cx, y0 + 136.0f * s, half, 28.0f * s };
        frequencyMode = { cx + half + 8.0f * s, y0 + 136.0f * s, half, 28.0f * s };
        input = { cx, y0 + 188.0f * s, cw, 28.0f * s };
        hint = { cx, y0 + 218.0f * s, cw, 12.0f * s };
        reference = { cx, y0 + 254.0f * s, 80.0f * s, 24.0f * s };
        hz = { reference.getRight() + 6.0f * s, reference.getY(), 30.0f * s, 24.0f * s };
        // Cancel and Apply share the same width around a 10-unit gap: 145 + 10 + 145 = 300.
        const float button = (cw - 10.0f * s) / 2.0f;
        cancel = { cx, y0 + 292.0f * s, button, 32.0f * s };
        apply = { cx + button + 10.0f * s, y0 + 292.0f * s, button, 32.0f * s };
    }

    // Both dy and height are unscaled; a value already multiplied by s would be scaled twice.
    juce::Rectangle<float> label (float dy, float height = 14.0f) const { return { cx, y0 + dy * s, 300.0f * s, height * s }; }

    // The rectangles the press handler tests.
    void storeIn (RollSetPitchState& m) const
    {
        // pressSetPitchModal reads these copies rather than a layout, so a new button has to be
        // copied here as well before it can be pressed.
        m.panel = panel;
        m.close = close;
        m.noteModeButton = noteMode;
        m.frequencyModeButton = frequencyMode;
        m.cancel = cancel;
        m.apply = apply;
    }
};

// Divides the three colour channels and leaves alpha alone, so a divisor above 1 darkens: a
// channel of 0.7 divided by 1.4 becomes 0.5.
juce::Colour divided (juce::Colour c, float by)
{
    return juce::Colour::fromFloatRGBA (c.getFloatRed() / by, c.getFloatGreen() / by, c.getFloatBlue() / by, c.getFloatAlpha());
}

// Pitch 69 sits on the reference and twelve units make an octave, fractions included. With a 440
// Hz reference, 69 gives 440, 81 gives 880 and 60 gives 2^(-9/12) * 440 = 261.63.
double pitchFrequency (double pitch, double referenceHz)
{
    return std::pow (2.0, (pitch - 69.0) / 12.0) * referenceHz;
}

// An editor of the modal that can run one call later; the call dies with the editor.
class TimedSetPitchEditor : public SetPitchTextEditor, private juce::Timer
{
public:
    // There is one slot and one timer, so a second request made before the first has fired
    // replaces its call and restarts the wait.
    void callAfter (int milliseconds, std::function<void()> call)
    {
        delayed = std::move (call);
        startTimer (milliseconds);
    }

private:
    void timerCallback() override
    {
        // A juce::Timer repeats until stopped. It is stopped before the call, because the call may
        // start a new wait or delete this editor, and touching the timer afterwards would cancel
        // the one or use the other.
        stopTimer();
        // The function is moved into a local first, so it stays alive while it runs even if it
        // closes the modal and this editor is destroyed.
        if (auto call = std::move (delayed))
            call();
    }

    std::function<void()> delayed;
};

// Takes the editor off the roll while it still exists, then destroys it and leaves the pointer
// null, so a second close finds nothing to do.
void removeEditor (PianoRollEditor& roll, std::unique_ptr<SetPitchTextEditor>& editor)
{
    if (editor == nullptr)
        return;
    roll.removeChildComponent (editor.get());
    editor.reset();
}

} // namespace

// The object is a TimedSetPitchEditor returned as its base type; openSetPitchModal depends on that
// when it casts back. The roll becomes the parent component but not the owner: the returned
// pointer owns the editor, and removeEditor ends both relations.
std::unique_ptr<SetPitchTextEditor> PianoRollEditor::makeSetPitchTextEditor (const juce::String& initialText)
{
    auto editor = std::make_unique<TimedSetPitchEditor>();
    editor->setMultiLine (false);
    editor->setFont (makeSairaRegularFont (14.0f));
    editor->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff0f172a));
    editor->setColour (juce::TextEditor::textColourId, juce::Colours::white);
    editor->setColour (juce::TextEditor::outlineColourId, juce::Colour (0xff334155));
    editor->setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xff00e5ff));
    editor->setColour (juce::TextEditor::highlightColourId, juce::Colour (0x4c00e5ff));
    editor->setJustification (juce::Justification::centredLeft);
    // The initial text is set without a notification, so it does not count as an edit by the user.
    editor->setText (initialText, juce::dontSendNotification);
    editor->setVisible (true);
    // No bounds are set here. They depend on the panel's place, so drawSetPitchModal sets them at
    // each paint.
    addAndMakeVisible (*editor);
    return editor;
}

// Keeps the targets as note ids and point indexes, not as pointers, so applySetPitchText can look
// them up again and pass over the ones that have gone. The editors are built only after the
// current pitch is known, because it fills two of them.
void PianoRollEditor::openSetPitchModal (const std::vector<std::pair<int, int>>& points, const std::vector<int>& wholeNotes)
{
    // Closing first removes the old editors and targets, so opening over an open modal starts from
    // a clean state.
    if (setPitchOpen)
        closeSetPitchModal();
    auto& m = setPitch;
    // The sets drop duplicates and sort, so the "first" target below is the one with the lowest
    // note id, then the lowest point index, whatever order the caller passed.
    m.points = { points.begin(), points.end() };
    m.notes = { wholeNotes.begin(), wholeNotes.end() };
    m.referenceHz = referenceA4Hz;
    m.inputMode = RollSetPitchState::noteMode;

    // The current pitch: the first point's, else the first whole note's start pitch.
    std::optional<double> current;
    // The index is checked against the note's present point count: in a note with three points,
    // index 3 is passed over and the next target is tried.
    for (const auto& [id, i] : m.points)
        if (const auto* n = findCachedNote (id); n != nullptr && i >= 0 && i < static_cast<int> (n->PP.size()))
        {
            // The point's value is added to the note's exact pitch, so 60.0 with 0.4 reads as
            // 60.4. Applying does the reverse and stores the target minus the exact pitch.
            current = n->getExactPitch() + n->PP[static_cast<size_t> (i)].p;
            break;
        }
    // The test of current does two jobs: it skips the whole notes when a point already gave a
    // pitch, and it ends the loop at the first note found. A note without points counts with its
    // exact pitch alone.
    for (auto it = m.notes.begin(); ! current && it != m.notes.end(); ++it)
        if (const auto* n = findCachedNote (*it))
            current = n->getExactPitch() + (n->PP.empty() ? 0.0 : n->PP.front().p);
    // When no target is found 60.0 is used, which fills the frequency field with 261.63 at a 440
    // Hz reference.
    m.currentPitch = current.value_or (60.0);

    m.noteEditor = makeSetPitchTextEditor (current ? formatPitchText (m.currentPitch) : juce::String ("C5"));
    m.frequencyEditor = makeSetPitchTextEditor (juce::String (pitchFrequency (m.currentPitch, m.referenceHz), 2));
    m.referenceEditor = makeSetPitchTextEditor (juce::String (m.referenceHz, 1));
    // Both target fields share one handler. It chooses the field to read by the input mode, so it
    // need not know where Return was pressed.
    m.noteEditor->onApply = m.frequencyEditor->onApply = [this] { applySetPitchText(); };
    // makeSetPitchTextEditor shows every editor it makes, and the two target fields share one
    // rectangle, so the one not in use is hidden at once.
    m.frequencyEditor->setVisible (false);
    setPitchOpen = true;
    repaint();
    // Focus is asked for 50 ms later because the new editor has no bounds until a paint sets them.
    // The wait belongs to the editor itself, so closing the modal within that time drops the call.
    if (auto* timed = dynamic_cast<TimedSetPitchEditor*> (m.noteEditor.get()))
        timed->callAfter (50, [this] { focusSetPitchInput(); });
}

// Runs from the delayed call of the opening and from a mode switch. Nothing happens if the modal
// is closed or the chosen editor is missing.
void PianoRollEditor::focusSetPitchInput()
{
    if (! setPitchOpen)
        return;
    auto& m = setPitch;
    auto* editor = m.inputMode == RollSetPitchState::noteMode && m.noteEditor != nullptr ? m.noteEditor.get()
                                                                                        : m.frequencyEditor.get();
    if (editor != nullptr && editor->isShowing())  // only a shown editor can take the focus
        editor->grabKeyboardFocus();
}

// Changes only which field shows and is read. Both keep their text, so switching back finds the
// earlier entry, and nothing is converted from one field to the other.
void PianoRollEditor::setSetPitchInputMode (int mode)
{
    setPitch.inputMode = mode;
    if (setPitch.noteEditor != nullptr)
        setPitch.noteEditor->setVisible (mode == RollSetPitchState::noteMode);
    if (setPitch.frequencyEditor != nullptr)
        setPitch.frequencyEditor->setVisible (mode == RollSetPitchState::frequencyMode);
    // This has to follow the visibility changes, as focusSetPitchInput passes over an editor that
    // is not showing.
    focusSetPitchInput();
    repaint();
}

// Reads the fields, checks the target, edits the notes, then stores the reference and closes.
// Nothing outside the modal's own state changes until the target has passed its check.
void PianoRollEditor::applySetPitchText()
{
    auto& m = setPitch;
    // The reference is read before the target because a typed frequency is converted against it.
    // Text that is not a positive number leaves the value taken at opening.
    double reference = 0.0;
    if (m.referenceEditor != nullptr && readSetPitchNumber (m.referenceEditor->getText(), reference))
        m.referenceHz = reference;

    // The -1.0 means "no pitch": it stays when a frequency cannot be read, and readSetPitchText
    // returns it for text it refuses.
    double target = -1.0;
    if (m.inputMode == RollSetPitchState::noteMode && m.noteEditor != nullptr)
    {
        target = readSetPitchText (m.noteEditor->getText());
    }
    else if (m.inputMode == RollSetPitchState::frequencyMode && m.frequencyEditor != nullptr)
    {
        double f = 0.0;
        if (readSetPitchNumber (m.frequencyEditor->getText(), f))
            target = frequencyToMidiPitch (f, m.referenceHz);
    }
    // Written as a negated comparison so that NaN is refused too, since NaN >= 0.0 is false. The
    // typed reference is dropped along with the target, because referenceA4Hz is written only
    // further down.
    if (! (target >= 0.0) || ! std::isfinite (target))
    {
        closeSetPitchModal();
        return;
    }

    // The list is fetched once, before any edit; the lookups, point counts and exact pitches below
    // all use this one fetch.
    const auto notes = sequence->getNotes();
    const auto find = [&notes] (int id) -> const NoteData*
    {
        const auto it = std::find_if (notes.begin(), notes.end(), [id] (const NoteData& n) { return n.id == id; });
        return it == notes.end() ? nullptr : &*it;
    };
    // The targets date from the opening, so a note may have gone or lost points since then; such a
    // target is skipped, not treated as an error.
    const auto pointExists = [&find] (const std::pair<int, int>& p)
    {
        const auto* n = find (p.first);
        return n != nullptr && p.second >= 0 && p.second < static_cast<int> (n->PP.size());
    };
    // Checked ahead of pushUndo, so applying to targets that have all gone adds no undo step.
    const bool anything = std::any_of (m.points.begin(), m.points.end(), pointExists)
                          || std::any_of (m.notes.begin(), m.notes.end(), [&find] (int id) { return find (id) != nullptr; });
    if (anything)
    {
        // Called once before the first edit, so the saved state is the one before any target has
        // moved.
        sequence->pushUndo();
        for (const auto& p : m.points)
            if (pointExists (p))
            {
                const auto* n = find (p.first);
                // The point keeps its t and only its pitch changes. For a target of 64.4 on a note
                // whose exact pitch is 60.0, the stored value is 4.4.
                sequence->movePitchPoint (p.first, p.second, n->PP[static_cast<size_t> (p.second)].t, target - n->getExactPitch());
            }
        for (const int id : m.notes)
        {
            const auto* n = find (id);
            if (n == nullptr)
                continue;
            // A note with points keeps its own pitch, and each point is moved by the same amount
            // from it, so all of them land on the target and any earlier differences between them
            // are lost.
            if (! n->PP.empty())
            {
                for (size_t i = 0; i < n->PP.size(); ++i)
                    sequence->movePitchPoint (id, static_cast<int> (i), n->PP[i].t, target - n->getExactPitch());
                continue;
            }
            auto note = *n;
            // The target is split into its nearest whole number and the remainder: 64.4 gives 64
            // and 0.4, while 64.5 rounds up to 65 and leaves -0.5. The clamps hold the results in
            // range, so 130.0 ends as 127 and 0.5.
            note.nn = std::clamp (static_cast<int> (std::lround (target)), 0, 127);
            note.mp = std::clamp (target - note.nn, -0.5, 0.5);
            sequence->replaceNote (id, note);
        }
    }
    // Runs even if no target was left to edit. The small tolerance keeps an unchanged reference
    // from raising the notice; the hook is optional, so it is tested before the call.
    if (std::abs (m.referenceHz - referenceA4Hz) > 1e-9)
    {
        referenceA4Hz = m.referenceHz;
        if (noteDialogs.hooks.updateOldTuningNotice)
            noteDialogs.hooks.updateOldTuningNotice();
    }
    // Needed after the edits because openSetPitchModal takes its current pitch from
    // findCachedNote, not from the sequence.
    refreshNoteCache();
    repaint();
    // Closing comes last: it empties the target sets used above and deletes the editors, possibly
    // the very one whose Return key led here.
    closeSetPitchModal();
}

// Also the way out for Cancel, a press outside the panel and unreadable input, so it applies
// nothing. Calling it on a closed modal does no harm, as null editors are skipped.
void PianoRollEditor::closeSetPitchModal()
{
    setPitchOpen = false;
    auto& m = setPitch;
    removeEditor (*this, m.noteEditor);
    removeEditor (*this, m.frequencyEditor);
    removeEditor (*this, m.referenceEditor);
    m.points.clear();
    m.notes.clear();
    // An empty panel tells pressSetPitchModal that nothing has been drawn yet, so rectangles from
    // an earlier opening must not survive into the next one.
    m.panel = m.close = m.noteModeButton = m.frequencyModeButton = m.cancel = m.apply = {};
    hover.regions.setPitchControls.clear();
    repaint();
}

// Besides painting, this places the editors and stores the rectangles for presses and hovering, so
// each paint brings them in line with the roll's present size and scale.
void PianoRollEditor::drawSetPitchModal (juce::Graphics& g)
{
    if (! setPitchOpen)
        return;
    auto& m = setPitch;
    const float s = uiScale();
    const SetPitchLayout l (getLocalBounds().toFloat(), s);
    l.storeIn (m);
    hover.regions.setPitchControls = { l.close, l.noteMode, l.frequencyMode, l.cancel, l.apply };
    const auto mouse = getMouseXYRelative().toFloat();
    const auto hovered = [&mouse] (juce::Rectangle<float> r) { return r.contains (mouse); };
    const auto accent = getTheme().getAccentColour();
    const auto grey = juce::Colour (0xff94a3b8);

    // Editors follow the panel; only the current mode's input shows.
    if (m.noteEditor != nullptr)
    {
        m.noteEditor->setBounds (l.input.toNearestInt());
        m.noteEditor->setVisible (m.inputMode == RollSetPitchState::noteMode);
    }
    if (m.frequencyEditor != nullptr)
    {
        m.frequencyEditor->setBounds (l.input.toNearestInt());
        m.frequencyEditor->setVisible (m.inputMode == RollSetPitchState::frequencyMode);
    }
    if (m.referenceEditor != nullptr)
        m.referenceEditor->setBounds (l.reference.toNearestInt());

    // Half-opaque black over the whole roll comes first, so the panel stands out and the notes
    // stay faintly visible.
    g.setColour (juce::Colour (0x80000000));
    g.fillRect (getLocalBounds());
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xf20e1220), l.panel.getY(), juce::Colour (0xf2060a12),
                                                       l.panel.getBottom()));
    g.fillRoundedRectangle (l.panel, 10.0f * s);
    g.setColour (juce::Colour (0xff39465e));
    g.drawRoundedRectangle (l.panel, 10.0f * s, 1.0f);

    g.setColour (juce::Colours::white);
    g.setFont (makeSairaSemiBoldFont (17.0f * s));
    g.drawText ("Set Pitch", juce::Rectangle<float> (l.cx, l.y0 + 16.0f * s, 270.0f * s, 22.0f * s), juce::Justification::centredLeft);
    drawCloseButton (g, l.close, hovered (l.close));

    // dy is measured in unscaled units from the panel's top. A caption is 14 units high, so the
    // one at 172 ends at 186, just above the input field at 188.
    const auto caption = [&] (const juce::String& text, float dy)
    {
        g.setColour (grey);
        g.setFont (makeSairaRegularFont (10.0f * s));
        g.drawText (text, l.label (dy), juce::Justification::centredLeft);
    };
    caption ("CURRENT PITCH", 50.0f);
    g.setColour (juce::Colour (0xff1e293b));
    g.fillRoundedRectangle (l.current, 6.0f * s);
    // One inset rectangle serves both texts: the pitch is set at its left edge and the frequency
    // at its right.
    const auto inner = l.current.reduced (10.0f * s, 2.0f * s);
    g.setColour (juce::Colours::white);
    g.setFont (makeSairaSemiBoldFont (15.0f * s));
    g.drawText (formatPitchText (m.currentPitch), inner, juce::Justification::centredLeft);
    // Uses the reference taken at opening, so typing in the reference field does not change this
    // figure.
    const double hz = pitchFrequency (m.currentPitch, m.referenceHz);
    g.setColour (juce::Colour (0xff64748b));
    g.setFont (makeSairaRegularFont (12.0f * s));
    // One decimal from 1000 Hz up and two below, as in 1046.5 Hz and 261.63 Hz.
    g.drawText (juce::String (hz, hz >= 1000.0 ? 1 : 2) + " Hz", inner, juce::Justification::centredRight);

    caption ("INPUT MODE", 118.0f);
    const auto modeButton = [&] (juce::Rectangle<float> r, const juce::String& text, bool current)
    {
        const bool over = hovered (r);
        g.setColour (current ? accent.withAlpha (over ? 0.28f : 0.18f) : juce::Colour (over ? 0xff2a3548 : 0xff1e293b));
        g.fillRoundedRectangle (r, 6.0f * s);
        g.setColour (current ? accent : juce::Colour (0xff475569));
        g.drawRoundedRectangle (r, 6.0f * s, 1.0f);
        g.setColour (current ? juce::Colours::white : grey);
        g.setFont (makeSairaSemiBoldFont (11.0f * s));
        g.drawText (text, r, juce::Justification::centred);
    };
    const bool frequency = m.inputMode == RollSetPitchState::frequencyMode;
    modeButton (l.noteMode, "Note + Cents", ! frequency);
    modeButton (l.frequencyMode, "Frequency", frequency);

    caption (frequency ? "TARGET FREQUENCY" : "TARGET PITCH", 172.0f);
    juce::String hint = "e.g. 440.0, 261.63";
    // With a grid active the examples are made by formatPitchText from real degrees of that grid,
    // so their names follow its division. The first lies one step below the degree that 64.0 snaps
    // to.
    if (! frequency)
        hint = isEdoGridActive() ? "e.g. " + formatPitchText (snapPitchToEdoGrid (64.0) - getEdoStepSemitones()) + ", "
                                       + formatPitchText (snapPitchToEdoGrid (62.0)) + " +10  (" + juce::String (edoDivisions)
                                       + "-EDO names; C4 +40 works too)"
                                 : juce::String ("e.g. G#5, C4 +40, Eb3 -20");
    g.setColour (juce::Colour (0xff475569));
    g.setFont (makeSairaRegularFont (9.0f * s));
    g.drawText (hint, l.hint, juce::Justification::centredLeft);

    caption ("REFERENCE PITCH (A4)", 238.0f);
    g.setColour (juce::Colour (0xff64748b));
    g.setFont (makeSairaRegularFont (12.0f * s));
    g.drawText ("Hz", l.hz, juce::Justification::centredLeft);

    const bool overCancel = hovered (l.cancel);
    g.setColour (juce::Colour (overCancel ? 0xff2a3548 : 0xff1e293b));
    g.fillRoundedRectangle (l.cancel, 6.0f * s);
    g.setColour (juce::Colour (overCancel ? 0xff64748b : 0xff475569));
    g.drawRoundedRectangle (l.cancel, 6.0f * s, 1.0f);
    g.setColour (overCancel ? juce::Colours::white : grey);
    g.setFont (makeSairaSemiBoldFont (12.0f * s));
    g.drawText ("Cancel", l.cancel, juce::Justification::centred);

    const bool overApply = hovered (l.apply);
    // The button runs from a darker accent at the top to a lighter one at the bottom, and hovering
    // lightens both ends. Both are handed to readableOn, since the theme's accent sets how bright
    // they are.
    const auto applyTop = divided (accent, overApply ? 1.3f : 1.4f), applyBottom = overApply ? accent : divided (accent, 1.05f);
    g.setGradientFill (juce::ColourGradient::vertical (applyTop, l.apply.getY(), applyBottom, l.apply.getBottom()));
    g.fillRoundedRectangle (l.apply, 6.0f * s);
    g.setColour (divided (accent, 1.55f));
    g.drawRoundedRectangle (l.apply, 6.0f * s, 1.0f);
    g.setColour (readableOn (applyTop, applyBottom, juce::Colours::white));
    g.drawText ("Apply", l.apply, juce::Justification::centred);
}

// Returns true for any press while the modal is open, including one on a blank part of the panel,
// which does nothing else. False means the modal was closed and the press is still free.
bool PianoRollEditor::pressSetPitchModal (const RollPointer& pointer)
{
    if (! setPitchOpen)
        return false;
    const auto p = pointer.position;
    auto& m = setPitch;
    // Without this, a press arriving before the first paint would find an empty panel, count as
    // outside it and close the modal.
    if (m.panel.isEmpty())  // not drawn yet: the layout it will have
        SetPitchLayout (getLocalBounds().toFloat(), uiScale()).storeIn (m);
    // The buttons are tested before the panel. The last branch catches what lies outside the panel
    // and closes without applying.
    if (m.close.contains (p) || m.cancel.contains (p))
        closeSetPitchModal();
    else if (m.apply.contains (p))
        applySetPitchText();
    else if (m.noteModeButton.contains (p))
        setSetPitchInputMode (RollSetPitchState::noteMode);
    else if (m.frequencyModeButton.contains (p))
        setSetPitchInputMode (RollSetPitchState::frequencyMode);
    else if (! m.panel.contains (p))
        closeSetPitchModal();
    return true;
}

} // namespace tq
