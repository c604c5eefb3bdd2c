// Feeds arbitrary bytes to the readers of Scala scales and user tuning files, then puts what
// they read through the tuning arithmetic, the labels and the writer. None may crash or hang.

#include "model/NoteData.h"
#include "tuning/Retuning.h"
#include "tuning/ScalaReport.h"
#include "tuning/TuningLibrary.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

namespace
{

// Results are thrown away: only a crash or hang inside a call counts, whatever tuning t holds.
void exercise (const tq::Tuning& t)
{
    // The remainder keeps the sign of note, so the second argument runs from -7 (note -5) to 9
    // (note 59).
    for (int note : { -5, 0, 59, 60, 64, 127, 300 })
    {
        (void) t.centsOffsetForNote (note, note % 12 - 2, 442.0);
        (void) t.snapPitchOffset (note, note + 0.37, 3, 440.0);
        (void) tq::formatTunedPitchLabel (t, note + 0.1, 2, 440.0, 5.0);
    }
    // The tuning's own interval count comes from the input, so it may fall outside the 2 to 1024
    // that the label call is held to; degreeCents still gets it.
    for (int n : { 2, 12, 19, t.numIntervals })
    {
        const tq::EdoGrid grid { n };
        if (n >= 2 && n <= 1024)
            (void) tq::formatTuningRowLabel (t, grid, 63.7, 4, 440.0, 5.0);
        const auto degrees = t.degreeCents (n);
        if (! degrees.empty())
            (void) tq::Tuning::pitchOfDegree (degrees, grid, -7, 3, 0.2);
    }
    (void) t.canLabelWithRatios();

    tq::NoteData note;
    note.nn = 62;
    note.PP.push_back ({});
    note.PP.back().p = 0.8;
    (void) tq::edoSnapOffset (note, tq::EdoGrid { 24 }, 0.1, &t);
    (void) tq::formatNoteRetuneLine (note, t, 2, 440.0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 16))
        return 0;

    // The fuzzer's bytes end without a terminator, so their length goes along.
    const auto text = tq::decodeOutsideText (reinterpret_cast<const char*> (data), size);

    tq::ScalaReport report;
    const auto scale = tq::Tuning::parseScala (text, "fallback", "/fuzz.scl", &report);
    // There is no check for a failed parse: whatever parseScala returns for unreadable text must
    // also stand up to these calls.
    exercise (scale);
    (void) tq::TuningLibrary::fileNameForName (scale.name);

    // The same text is tried as a stored tuning, whatever the Scala reader made of it.
    if (const auto stored = tq::TuningLibrary::fromFileText (text))
    {
        exercise (*stored);
        if (const auto again = tq::TuningLibrary::fromFileText (tq::TuningLibrary::toFileText (*stored)))
            exercise (*again);
    }
    return 0;
}
