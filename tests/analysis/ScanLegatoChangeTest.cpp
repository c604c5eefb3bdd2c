// A bowed legato change of key up an octave: the native scan starts the new note where its key
// begins, not where the pitch track has left the old one (the old tone's even partials are the
// new key's, so the track reads the old key until the old tone has faded under the new one).

#include "analysis/ScanMaterial.h"

#include <gtest/gtest.h>

#include <iostream>

namespace tq
{
namespace
{

using namespace testscan;

TEST (ScanLegatoChange, ABowedChangeUpAnOctaveStartsWhereTheNewKeyBegins)
{
    test::TempFolder d ("tq-scanlegato-");
    // fluidsynth's violin played legato; the first tune the rule was worked out on, the second
    // only scored
    const std::vector<std::vector<std::pair<int, double>>> tunes {
        { { 67, 0.6 }, { 69, 0.6 }, { 67, 0.6 }, { 79, 0.6 }, { 77, 0.6 }, { 76, 0.6 }, { 77, 0.6 }, { 74, 0.6 }, { 72, 0.6 }, { 71, 0.6 },
          { 72, 0.6 }, { 60, 0.6 }, { 72, 0.6 }, { 64, 0.6 }, { 65, 0.6 }, { 62, 0.6 }, { 74, 0.6 }, { 73, 0.6 }, { 74, 0.9 } },
        { { 62, 0.5 }, { 64, 0.5 }, { 76, 0.7 }, { 74, 0.5 }, { 69, 0.5 }, { 70, 0.5 }, { 67, 0.6 }, { 79, 0.6 }, { 78, 0.5 },
          { 79, 0.5 }, { 71, 0.5 }, { 83, 0.6 }, { 81, 0.5 }, { 66, 0.5 }, { 67, 0.8 } },
    };
    for (size_t k = 0; k < tunes.size(); ++k)
    {
        const auto& tune = tunes[k];
        const auto p = fluidTune (d, "violin-legato-" + std::to_string (k), 40, tune, 1.0);
        SCOPED_TRACE (p.name);
        ASSERT_EQ (p.notes.size(), tune.size()) << "fluidsynth or python3-mido missing";
        const auto found = asNotes (nativeNotes (p));
        const auto aubio = aubioNotes (p.wav);
        std::cout << p.name << "\n  played     " << notematch::notesText (p.notes) << "\n  native     " << notematch::notesText (found)
                  << "\n  native     " << notematch::scoreNotes (p.notes, found).text() << "\n  aubionotes "
                  << notematch::scoreNotes (p.notes, aubio).text() << std::endl;
        for (size_t i = 1; i < p.notes.size(); ++i)
        {
            const auto& played = p.notes[i];
            const double up = played.pitch - p.notes[i - 1].pitch;
            if (up != 12.0 && up != 1.0)
                continue;
            // the found note on its key that begins nearest its onset
            double late = 1e9;
            for (const auto& f : found)
                if (f.pitch == played.pitch && std::abs (f.onset - played.onset) < std::abs (late))
                    late = f.onset - played.onset;
            std::cout << "  up " << up << " to " << played.pitch << " at " << played.onset << " s: " << late * 1000.0 << " ms" << std::endl;
            if (up != 12.0)
                continue;  // a semitone up: its figures beside
            // before, 100-135 ms late on the first tune, 85-205 ms on the second
            EXPECT_LE (std::abs (late), k == 0 ? 0.05 : 0.1) << "up to key " << played.pitch << " at " << played.onset << " s";
        }
    }
}

} // namespace
} // namespace tq
