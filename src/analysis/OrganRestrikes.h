#pragma once

// A held tone's key let go and played again with no attack of its own to show: an organ pipe
// speaks again at the old one's level, its release and the hall's ring fill the gap, and the
// level and what lies between the partials hardly move. The new voice starts its partials with
// phases of its own: each one's course, steady over the held tone, is broken there.

#include "analysis/ClassicExtractor.h"
#include "analysis/ExtractTypes.h"

#include <cstdint>
#include <vector>

namespace tq
{

// How a held tone of `hz` keeps the course of its partials' phases across t (seconds): its
// partials (up to ten under 45 % of the rate, in a Hann window of eight periods or 30 ms every
// 5 ms), each read over the 200 to 40 ms before t and the 130 to 230 ms after it with one
// frequency for both, and the partials 3 % or more of the strongest's level weighed by level.
struct PhaseCourse
{
    bool valid = false;  // three or more partials read on either side
    double kept = 1.0;   // the mean cosine of each partial's jump between its two readings
    double wobble = 0.0; // radians the phases stray from their line (RMS), the tone's own unsteadiness
    double swing = 0.0;  // dB the partials' levels stray from a line of each side's own (RMS)
    double dipped = 0.0; // share (by level) of the partials sinking 6 dB or more under both sides' levels between them
};

// The readings of one tone's partials along a stretch of the input.
class PartialPhases
{
public:
    PartialPhases (const float* input, std::int64_t count, double rate, double hz, double from, double to);

    PhaseCourse across (double t) const;

    static constexpr double hop = 0.005;

private:
    double hz = 0.0, from = 0.0;
    std::vector<std::vector<double>> phase, level;  // per partial, per frame
};

// Where a held tone of `hz` sounding from `begins` to `ends` (seconds) is played again on its
// key: the moments 300 ms or more after its start and 230 ms or more before its end where its
// partials break their course (`kept` under 0.5) while each side of the break holds steady
// (`wobble` under 0.08 rad: two voices beating, or a loop's seam, stray more) and their levels
// hold (`swing` under 0.45 dB: a piano's detuned strings beating as they ring sink and swell),
// and where the two voices cross some partials cancel (`dipped` 0.15 or more: a sample's loop
// seam breaks the course with no partial sinking), one per run of such moments, the new note's
// start 30 ms before the run's middle.
std::vector<double> phaseRestarts (const float* input, std::int64_t count, double rate, double hz, double begins, double ends);

// The native scan's notes split where their partials restart on their key (`phaseRestarts`).
void splitAtPhaseRestarts (std::vector<ExtractedNote>& notes, const float* input, std::int64_t count, double rate, double startBeat,
                           double tempo);

// The classic scan's notes split so.
void splitAtPhaseRestarts (std::vector<SketchNote>& notes, const ClassicExtractRequest& q);

} // namespace tq
