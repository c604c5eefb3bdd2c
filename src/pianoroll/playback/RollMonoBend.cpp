/*
 * Supplies the per-note offset that monoBendDiffers sets against the heard one.
 */
#include "pianoroll/playback/RollMonoBend.h"

namespace tq
{

double ownBendOffsetAt (const NoteData& note, double b)
{
    // The negated test also sends a NaN length to 0.
    if (! (note.len >= 1e-4))
        return 0.0;
    return note.getPitchOffsetAtTime (b);
}

} // namespace tq
