// "Save as Chop Rhythm...": the selection's timing asked for a name and written as a rhythm
// file in the rhythms folder, with a replace question for a name in use.

#include "pianoroll/core/PianoRollEditor.h"

#include "tools/generators/ChopRhythmFile.h"

namespace tq
{

// Shows a message without waiting: the call returns at once and the chosen button's number goes to
// `done` later. A presenter, when set, takes over completely and receives both the box and the
// callback.
void PianoRollEditor::showRollMessage (const RollMessageBox& box, std::function<void (int)> done)
{
    if (noteCommands.messagePresenter)
    {
        noteCommands.messagePresenter (box, std::move (done));
        return;
    }
    auto options = juce::MessageBoxOptions().withIconType (box.icon).withTitle (box.title).withMessage (box.message).withAssociatedComponent (this);
    for (const auto& b : box.buttons)
        options = options.withButton (b);
    // A box without buttons of its own, such as the write warning below, still needs one to be
    // dismissed.
    if (box.buttons.isEmpty())
        options = options.withButton ("OK");
    juce::AlertWindow::showAsync (options, [done = std::move (done)] (int result)
                                  {
                                      // Callers that don't care about the answer pass an empty
                                      // function, and calling that would throw.
                                      if (done)
                                          done (result);
                                  });
}

// Collects the start and end of each selected note with a positive length; with none, no prompt
// appears. Nothing is written until the name comes back to onSaveChopRhythmNamed.
void PianoRollEditor::showSaveChopRhythmDialog (int targetNoteId)
{
    juce::ignoreUnused (targetNoteId);
    BeatPairs pairs;
    // Larger than any realistic start, so the first note found replaces it.
    double earliest = 1.0e18;
    for (const auto& n : noteCache)
        if (selectedNoteIds.count (n.id) != 0 && n.len > 0.0)
        {
            pairs.emplace_back (n.start, n.getEnd());
            earliest = std::min (earliest, n.start);
        }
    if (pairs.empty())
        return;
    // Moves the timing back by a whole number, which keeps the offset within the beat: a first
    // note from 5.5 to 6 becomes 0.5 to 1. The small addition makes a start of 3.9999999 count as
    // 4 instead of 3.
    const double shift = std::floor (earliest + 1.0e-6);
    for (auto& [a, b] : pairs)
    {
        a -= shift;
        b -= shift;
    }
    RollTextPrompt prompt;
    prompt.title = "Save as Chop Rhythm";
    prompt.message = "Saves the selected notes' timing as a rhythm in the Chop dialog's Rhythm list. The loop length rounds up to the next bar.";
    prompt.fieldName = "name";
    prompt.fieldText = "My Rhythm";
    prompt.fieldLabel = "Name:";
    prompt.acceptText = "Save";
    // The answer arrives after this method has returned, when the roll may be gone, hence the safe
    // pointer. The pairs are captured by value, so changes to the notes meanwhile don't alter what
    // is saved.
    juce::Component::SafePointer<PianoRollEditor> safe (this);
    showRollTextPrompt (*this, prompt, [safe, pairs] (int result, const juce::String& text)
                        {
                            if (safe != nullptr)
                                safe->onSaveChopRhythmNamed (result, text, pairs);
                        });
}

// Any result but 1 ends the save. An unusable name or a missing folder also ends it, without a
// message.
void PianoRollEditor::onSaveChopRhythmNamed (int result, const juce::String& typed, const BeatPairs& pairs)
{
    if (result != 1)
        return;
    const auto name = typed.trim();
    // The name becomes a file name only through the legal-name filter, and only inside the folder.
    const auto legal = juce::File::createLegalFileName (name).trim();
    const auto folder = getChopRhythmsFolder();
    if (name.isEmpty() || legal.isEmpty() || legal == "." || legal == ".." || folder == juce::File())
        return;
    const auto file = folder.getChildFile (legal + ".mid");
    // The file must sit directly in the rhythms folder; a name that resolved to another directory
    // ends the save here.
    if (file.getParentDirectory() != folder)
        return;
    if (! file.existsAsFile())
        return saveChopRhythm (file, pairs);

    RollMessageBox ask;
    ask.icon = juce::MessageBoxIconType::QuestionIcon;
    ask.title = "Replace Rhythm?";
    // Shows the name as typed, while the file uses the filtered one: "A/B" is asked about as such
    // but stored as AB.mid.
    ask.message = "A rhythm called \"" + name + "\" already exists. Replace it?";
    ask.buttons = { "Replace", "Cancel" };
    juce::Component::SafePointer<PianoRollEditor> safe (this);
    showRollMessage (ask, [safe, file, pairs] (int answer)
                     {
                         // 1 stands for the first button, Replace. Any other answer leaves the
                         // existing file untouched.
                         if (answer == 1 && safe != nullptr)
                             safe->saveChopRhythm (file, pairs);
                     });
}

// Writes the file and reports a failure to the user. Reached directly for a new name, or after the
// replace question for one in use.
void PianoRollEditor::saveChopRhythm (const juce::File& file, const BeatPairs& pairs)
{
    std::vector<ChopHit> hits;
    hits.reserve (pairs.size());
    for (const auto& [a, b] : pairs)
        hits.push_back ({ a, b });
    // The folder is compared again because the question may have been open for a while. A mismatch
    // skips the write and ends in the same warning as a failed one.
    if (file.getParentDirectory() == getChopRhythmsFolder() && writeChopRhythmFile (file, hits))
    {
        // Has an open Chop dialog rescan its rhythms, so the new one shows up in its list right
        // away.
        if (noteCommands.hooks.refreshChopRhythmList)
            noteCommands.hooks.refreshChopRhythmList();
        return;
    }
    RollMessageBox warn;
    warn.icon = juce::MessageBoxIconType::WarningIcon;
    warn.title = "Save as Chop Rhythm";
    warn.message = "Could not write " + file.getFullPathName();
    showRollMessage (warn, {});
}

} // namespace tq
