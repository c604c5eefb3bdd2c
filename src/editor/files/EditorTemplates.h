#pragma once

// Sketch templates: the processor's state without its music (notes, trigger cues, controller
// lanes), kept as XML text files ".tqt" in the templates folder. Applying one keeps the
// current music and takes everything else from the template.

#include <juce_core/juce_core.h>

namespace tq
{

inline constexpr const char* kTemplatesFolderName = "Tonquill Templates";
inline constexpr const char* kDefaultTemplateName = "Default.tqt";

// The documents folder (else the application folder) joined with "Tonquill Templates",
// created with its parents on every call; empty when the system names neither base.
juce::File getTemplatesFolder();

// A state document made into a template in place: the music sections dropped, isTemplate="1",
// no sketchPath.
void makeTemplateDocument (juce::XmlElement& root);

// Replaces the template's first "Notes", "TriggerCues" and "CCLanes" (each when present) by a
// copy of the current state's first one (when present), appended in that order, and drops the
// template's sketchPath. Returns the number of notes kept (0 without a current state).
int keepCurrentMusic (juce::XmlElement& templateRoot, const juce::XmlElement* current);

// Gives the template the current sketch's identity attributes (id, revision, parent, kind,
// creation time), so that applying a template never makes the open sketch another one.
void keepCurrentIdentity (juce::XmlElement& templateRoot, const juce::XmlElement& current);

// The header tip's second line after applying a template.
juce::String templateAppliedText (int notesKept);

// The template's XML text as written to a file (declaration, wrapped attributes, CRLF).
juce::String templateFileText (const juce::XmlElement& root);

} // namespace tq
