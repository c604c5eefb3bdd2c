// Sketch templates: the folder, the two choosers, saving the state without its music and
// applying a template over the current music; the editor's default template at start.

#include "editor/files/EditorTemplates.h"
#include "pianoroll/commands/RollToolDialogSwitch.h"

#include "app/AppSettings.h"
#include "editor/core/TonquillAudioProcessorEditor.h"
#include "model/SketchContainer.h"
#include "model/xml/XmlText.h"
#include "platform/AppFolders.h"
#include "editor/files/FailureText.h"
#include "platform/SafeFileWrite.h"
#include "processor/core/TonquillAudioProcessor.h"

namespace tq
{

namespace
{
// Shared by makeTemplateDocument and keepCurrentMusic: a section stripped when a template is saved
// must also be taken from the open sketch when one is applied. The names are matched against the
// child tags of the state's root element.
const char* const musicSections[] = { "Notes", "TriggerCues", "CCLanes" };

// Takes the state through the processor's own serialisation and reads it back as XML. An empty
// block gives null, which the callers treat differently: saving stops with a message, applying
// goes on without current music.
std::unique_ptr<juce::XmlElement> currentStateDocument (TonquillAudioProcessor& processor)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return state.getSize() > 0 ? readSketchContainerXml (state.getData(), state.getSize()) : nullptr;
}
} // namespace

juce::File getTemplatesFolder()
{
    auto base = platform::getUserFolder (platform::UserFolder::documents);
    // An empty juce::File means the system named no documents folder; the application folder is
    // tried next.
    if (base == juce::File())
        base = getAppDataFolder();
    if (base == juce::File())
        return {};
    const auto folder = base.getChildFile (kTemplatesFolderName);
    folder.createDirectory();
    return folder;
}

void makeTemplateDocument (juce::XmlElement& root)
{
    // getChildByName finds the first match only, so the inner loop runs until none is left and
    // repeated sections go too. The second argument deletes the removed element.
    for (const auto* name : musicSections)
        while (auto* child = root.getChildByName (name))
            root.removeChildElement (child, true);
    root.setAttribute ("isTemplate", "1");
    root.removeAttribute ("sketchPath");
}

// With a current state holding 12 notes and a template holding 3, the template ends up with the 12
// and 12 is returned. Without a current state the template's own sections stay and the result is
// 0.
int keepCurrentMusic (juce::XmlElement& templateRoot, const juce::XmlElement* current)
{
    int kept = 0;
    if (current != nullptr)
        for (const auto* name : musicSections)
        {
            // Removed even when the current state has no such section; otherwise the template's
            // notes would appear in a sketch that had none.
            if (auto* own = templateRoot.getChildByName (name))
                templateRoot.removeChildElement (own, true);
            if (const auto* taken = current->getChildByName (name))
            {
                // A deep copy, because the current document keeps its own element; addChildElement
                // takes ownership of the new one.
                auto* copy = new juce::XmlElement (*taken);
                templateRoot.addChildElement (copy);
                if (juce::String (name) == "Notes")
                    kept = copy->getNumChildElements();
            }
        }
    templateRoot.removeAttribute ("sketchPath");
    return kept;
}

// An attribute missing from the current sketch is also removed from the template, so no identity
// value saved in the template file gets into the open sketch.
void keepCurrentIdentity (juce::XmlElement& templateRoot, const juce::XmlElement& current)
{
    for (const auto* name : { "sketchId", "revisionId", "parentRevisionId", "revisionKind", "createdAt" })
        if (current.hasAttribute (name))
            templateRoot.setAttribute (name, current.getStringAttribute (name));
        else
            templateRoot.removeAttribute (name);
}

// A count of 12 gives "12 existing note(s) kept - only settings changed". 0 stands both for a
// sketch without notes and for a current state that could not be read.
juce::String templateAppliedText (int notesKept)
{
    return notesKept == 0 ? juce::String ("Settings loaded")
                          : juce::String (notesKept) + " existing note(s) kept - only settings changed";
}

juce::String templateFileText (const juce::XmlElement& root)
{
    return root.toString();  // the framework's default: UTF-8 declaration, 60-column wrap, CRLF
}

// ---- editor -----------------------------------------------------------------------------------

void TonquillAudioProcessorEditor::chooseTemplateToSave()
{
    // The callback is handed the editor as an argument and captures nothing itself.
    launchSketchChooser (saveTemplateChooser, "Save Template", getTemplatesFolder(), "*.tqt", true,
                         [] (TonquillAudioProcessorEditor& e, const juce::File& chosen) { e.onSaveTemplateChosen (chosen); },
                         false);
}

void TonquillAudioProcessorEditor::chooseTemplateToOpen()
{
    launchSketchChooser (openTemplateChooser, "Open Template", getTemplatesFolder(), "*.tqt", false,
                         [] (TonquillAudioProcessorEditor& e, const juce::File& chosen) { e.onOpenTemplateChosen (chosen); });
}

void TonquillAudioProcessorEditor::onSaveTemplateChosen (const juce::File& chosen)
{
    // An empty file is a cancelled chooser.
    if (chosen == juce::File())
        return;
    // Another extension is replaced, not extended: "bass" and "bass.txt" both become "bass.tqt".
    // The replace question and the write both use this corrected name.
    const auto target = chosen.hasFileExtension ("tqt") ? chosen : chosen.withFileExtension ("tqt");
    // The write may run after a question has been answered, when the editor may be gone, hence the
    // SafePointer. The state is read inside, so the file gets the sketch as it is at the write,
    // not as it was when the name was chosen.
    auto write = [safe = juce::Component::SafePointer<TonquillAudioProcessorEditor> (this), target]
    {
        if (safe == nullptr)
            return;
        auto& e = *safe.getComponent();
        auto root = currentStateDocument (*e.processor);
        if (root == nullptr)
        {
            e.showFailureBox ("Save Template", "Could not read the current state.");
            return;
        }
        makeTemplateDocument (*root);
        // toStdString gives UTF-8, matching the declaration in the text, and its size counts
        // bytes, as the write needs.
        const auto text = templateFileText (*root).toStdString();
        // Asked before writing because a refusal comes with a reason to show; the write itself
        // only reports success or failure.
        if (const auto refusal = platform::writeRefusal (target); refusal.isNotEmpty())
        {
            e.showFailureBox ("Save Template", "Failed to write:\n" + target.getFullPathName() + withReason (refusal));
            return;
        }
        if (! platform::writeBytesViaTempFile (text.data(), text.size(), target))
        {
            e.showFailureBox ("Save Template", "Failed to write:\n" + target.getFullPathName());
            return;
        }
        e.roll.showHeaderTip ("Template saved: " + target.getFileNameWithoutExtension(), "Load it any time from File > Open Template.");
    };
    // The chooser leaves the question to the editor, which refuses what may not be written first.
    confirmReplaceThen (target, std::move (write));
}

void TonquillAudioProcessorEditor::onOpenTemplateChosen (const juce::File& chosen)
{
    // Covers a cancelled chooser too, which then ends without a message.
    if (! chosen.existsAsFile())
        return;
    if (! applyTemplateFile (chosen, false))
        showFailureBox ("Open Template", "That file is not a Tonquill template.");
}

// Returns false without showing anything, leaving the message to the caller; quiet only suppresses
// the tip after success. The processor is changed by the loadSketchState call alone, once the
// merged document is complete.
bool TonquillAudioProcessorEditor::applyTemplateFile (const juce::File& file, bool quiet)
{
    if (file.getFullPathName().isEmpty() || ! file.existsAsFile())
        return false;
    // The file is checked before the previews are cancelled, so one with the wrong root tag leaves
    // an open tool preview alone.
    auto root = parseXmlFile (file);
    if (root == nullptr || ! root->hasTagName ("Tonquill"))
        return false;

    // The notes the template keeps are read now: an open tool preview is cancelled first, not kept.
    cancelToolPreviews (roll);
    const auto current = currentStateDocument (*processor);
    const int kept = keepCurrentMusic (*root, current.get());
    if (current != nullptr)
        keepCurrentIdentity (*root, *current);
    // The merged XML is packed into a container because loadSketchState takes container bytes, not
    // a document.
    const auto container = writeSketchContainer (*root);
    // Applied like an import into the open sketch: the undo history stays.
    if (processor->loadSketchState (container.getData(), container.getSize(), false).failed())
        return false;

    roll.repaint();
    repaint();
    if (! quiet)
        roll.showHeaderTip ("Template applied: " + file.getFileNameWithoutExtension(), templateAppliedText (kept));
    return true;
}

} // namespace tq
