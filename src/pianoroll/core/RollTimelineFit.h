#pragma once

// Fitting the roll's timeline to the notes once they were replaced as a whole (an import, a
// sketch opened in place, a new workspace): the length kept from the notes before is dropped.

namespace tq
{

class PianoRollEditor;

// The timeline takes the length of what is there now; the view keeps the span of beats it
// showed, within the new length.
void fitTimelineToReplacedNotes (PianoRollEditor& roll);

} // namespace tq
