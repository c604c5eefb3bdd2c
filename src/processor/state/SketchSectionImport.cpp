/*
 * Takes chosen parts of another sketch into the current one, along two paths. Merged notes are
 * added straight to the main sequence. Otherwise the imported document is reshaped, with unwanted
 * sections removed and current root attributes copied over it, and the result goes through the
 * normal loader as if it were a whole sketch. The reshaping works on XML alone, so both documents
 * have to be parsed before it starts.
 */
#include "processor/state/SketchSectionImport.h"

#include "model/xml/NoteXml.h"
#include "model/SketchContainer.h"
#include "model/xml/XmlText.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <initializer_list>

namespace tq
{
namespace
{

bool isOneOf(const juce::String& name, std::initializer_list<const char*> names)
{
    for (const auto* n : names)
        if (name == n)
            return true;
    return false;
}

// The "bis" prefix covers the built-in instruments' attributes, so only output and pitch bend
// settings need listing by name.
bool isSoundAttribute(const juce::String& a)
{
    return a.startsWith("bis")
           || isOneOf(a, { "useBuiltInSynth", "useSamplerMode", "useSoundFontMode", "mpePitchBendRange", "midiOutputMode",
                           "multiChannelOut", "multiChLo", "multiChHi", "monoBendRange", "outputEnabled",
                           "midiOutputEnabled", "internalAudioEnabled", "mpeManagerBendRange", "mpeWheelEnabled" });
}

// Document identity, such as "sketchId" and the revision fields, travels with the notes, as do
// tempo, loop, trigger and groove.
bool isNotesAttribute(const juce::String& a)
{
    return a.startsWith("triggerModRoute")
           || isOneOf(a, { "loopStartBar", "loopEndBeat", "loopEndManual", "loopMarkerGhosted", "loopWrapStart",
                           "loopCount", "triggerNote", "triggerEnabled", "triggerLoopWhileHeld", "triggerTieAtLoop",
                           "triggerPolyMode", "triggerModRouteCount", "grooveOn", "grooveSwing", "grooveAmount",
                           "grooveTighten", "grooveAccent", "grooveDiv", "tempoBpm", "schema", "sketchId", "revisionId",
                           "parentRevisionId", "revisionKind", "createdAt", "displayName", "boundPattern", "liveState",
                           "patternCount", "noteCount", "nativeSha256", "dirty" });
}

bool isLookAttribute(const juce::String& a)
{
    return isOneOf(a, { "noteWidthFactor", "assignWidthSrc", "pitchPointSize", "playheadColor", "playheadOpacity",
                        "playheadThickness", "uiGridVis", "uiGridFixed", "uiTriplet" });
}

// Accepts null, and leaves an element without a "Notes" child as it is.
void stripNotesChild(juce::XmlElement* parent)
{
    if (parent != nullptr)
        if (auto* notes = parent->getChildByName("Notes"))
            stripLookAttributes(*notes);
}

}  // namespace

// Only attributes and children of each note are removed, never a note itself, so the iteration
// over the notes stays valid.
void stripLookAttributes(juce::XmlElement& notes)
{
    for (auto* note : notes.getChildIterator())
    {
        for (const auto* a : { "colA", "colB", "desDef", "ptCol", "exprCol", "exprGrad", "exprCCLane" })
            note->removeAttribute(a);
        removeChildrenNamed(*note, "ExprGS");
    }
}

void addSketchNotes(juce::XmlElement& root, NoteSequence& target, bool keepLook)
{
    if (auto* notes = root.getChildByName("Notes"))
    {
        // This changes the caller's document, and has to come before the notes are read so that
        // the copies carry no look.
        if (keepLook)
            stripLookAttributes(*notes);
        for (const auto* child : notes->getChildIterator())
        {
            auto note = readNotesXml(*child);
            // Group numbers from another document could match groups already in the target and
            // join unrelated notes, so each note enters ungrouped.
            note.sgrp = 0;
            target.addNoteCopy(std::move(note));
        }
    }
    target.raiseGroupCounter();
}

// Searches again from the first child after each removal, because an iterator would be left
// standing on a deleted element. Only direct children are looked at.
void removeChildrenNamed(juce::XmlElement& element, const juce::String& tag)
{
    while (auto* child = element.getChildByName(tag))
        element.removeChildElement(child, true);
}

// Changes `imported` in place and leaves `current` alone. Only root attributes are carried over
// from `current`; its child elements are not copied.
void mergeSketchSections(juce::XmlElement& imported, const juce::XmlElement& current, bool importNotes,
                         bool importSound, bool keepLook)
{
    if (!importSound)
        for (const auto* tag : { "HostedPlugin", "FxChain", "ParamMappings", "BisModRoutes" })
            removeChildrenNamed(imported, tag);

    if (!importNotes)
    {
        for (const auto* tag : { "Notes", "States", "CCLanes", "TriggerCues", "Arrangement" })
            removeChildrenNamed(imported, tag);
        imported.setAttribute("keepArrangement", 1);
    }

    // Notes can sit directly under the root, in patterns under the root, or in patterns inside
    // "Arrangement", so all three places are stripped.
    if (keepLook)
    {
        removeChildrenNamed(imported, "Theme");
        removeChildrenNamed(imported, "SavedDesigns");
        stripNotesChild(&imported);
        for (auto* pattern : imported.getChildWithTagNameIterator("Pattern"))
            stripNotesChild(pattern);
        if (auto* arrangement = imported.getChildByName("Arrangement"))
            for (auto* pattern : arrangement->getChildWithTagNameIterator("Pattern"))
                stripNotesChild(pattern);
    }

    // Decides for each current attribute which side wins. With sound only, "bisSmpLevel" stays
    // imported and "tempoBpm" is overwritten by the current value; with notes only it is the other
    // way round. With neither, every current value wins.
    for (int i = 0; i < current.getNumAttributes(); ++i)
    {
        const auto name = current.getAttributeName(i);
        bool keepImported = false;
        if (!importNotes && importSound)
            keepImported = isSoundAttribute(name);
        else if (importNotes && !importSound)
            keepImported = isNotesAttribute(name);
        else if (importNotes && importSound)
            keepImported = true;
        // Comes after the section choice so that it overrides it: even when notes and sound are
        // both taken, "noteWidthFactor" stays the current one.
        if (keepLook && isLookAttribute(name))
            keepImported = false;
        if (!keepImported)
            imported.setAttribute(name, current.getAttributeValue(i));
    }

    if (!importNotes)
    {
        // Runs backwards because removing an attribute moves the later ones down by one, which
        // would make a forward loop skip some.
        for (int i = imported.getNumAttributes(); --i >= 0;)
        {
            const auto name = imported.getAttributeName(i);
            // "keepArrangement" is never written, so the current root never has it; dropping
            // it here would make the loader clear the arrangement the import must keep.
            if (!name.startsWith("triggerModRoute") && name != "keepArrangement" && !current.hasAttribute(name))
                imported.removeAttribute(name);
        }
    }
}

// ---- the processor's import ----

juce::Result TonquillAudioProcessor::importSketchSections(const juce::MemoryBlock& bytes, bool importNotes,
                                                          bool importSound, bool mergeNotes, bool keepLook)
{
    const auto notASketch = juce::Result::fail("The file is not a readable sketch.");
    if (importNotes && mergeNotes)
    {
        // Checked before the sound is taken, so a damaged file changes nothing at all.
        const auto root = readSketchContainerXml(bytes.getData(), bytes.getSize());
        if (root == nullptr)
            return notASketch;
        if (importSound)
        {
            // Calls itself with importNotes off, which passes by this branch and so goes only one
            // level deep. The notes are added only once the sound has loaded.
            const auto sound = importSketchSections(bytes, false, true, false, keepLook);
            if (sound.failed())
                return sound;
        }

        addSketchNotes(*root, mainSequence, keepLook);
        return juce::Result::ok();
    }

    // When everything is taken there is nothing to merge, so the bytes go to the loader unchanged.
    if (importNotes && importSound && !keepLook)
        return loadSketchState(bytes.getData(), bytes.getSize(), false);

    // Bytes that do not parse hold nothing a loader could take; they are not handed on.
    const auto imported = readSketchContainerXml(bytes.getData(), bytes.getSize());
    if (imported == nullptr)
        return notASketch;

    // The live sketch is written out and parsed again so that the merge compares two documents of
    // the same form.
    juce::MemoryBlock currentState;
    getStateInformation(currentState);
    const auto current = readSketchContainerXml(currentState.getData(), currentState.getSize());
    if (current == nullptr)
        return juce::Result::fail("The current sketch could not be read back.");

    mergeSketchSections(*imported, *current, importNotes, importSound, keepLook);

    // The merged XML is packed into bytes again because the loader takes a sketch in that form.
    juce::MemoryBlock merged;
    copyXmlToBinary(*imported, merged);
    return loadSketchState(merged.getData(), merged.getSize(), false);
}

}  // namespace tq
