#pragma once

// The sound between a held tone's partials: a key struck again begins its attack with a burst
// spread over the whole spectrum, between the tone's partials as much as on them, where two
// voices beating or a swell of the tone itself move only its partials.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace tq
{

struct BetweenPartialsCache;

class BetweenPartials
{
public:
    BetweenPartials (const float* input, std::int64_t count, double rate);

    // While one lives, every `BetweenPartials` made on this thread over the same input shares
    // the readings of its frames (a scan's passes read the same notes again and again); they go
    // with it. Without one, each object keeps its own. The input must not change meanwhile.
    class Scope
    {
    public:
        Scope (const float* input, std::int64_t count, double rate);
        ~Scope();
        Scope (const Scope&) = delete;
        Scope& operator= (const Scope&) = delete;

    private:
        friend class BetweenPartials;
        const float* input;
        std::int64_t count;
        double rate;
        std::shared_ptr<BetweenPartialsCache> cache;
        Scope* outer;
    };

    struct Reading
    {
        bool valid = false;
        double stands = 0.0;  // dB the level between the partials stands near the cut over the level that 90 % of the span lies under
        double under = 0.0;   // dB its highest there lies under the partials' median level
        double rise = 0.0;    // dB that highest climbs over the median between the partials
        double clear = 0.0;   // dB the median between the partials lies under the partials' median

        // A stroke's burst: the level between the partials stands 10 dB or more over its highest
        // elsewhere, to within 32 dB of the partials' level.
        bool struck() const noexcept { return valid && stands >= 10.0 && under <= 32.0; }

        // Where a burst would show and none does: the partials stand 36 dB or more over what
        // lies between them (no bow's or breath's noise there, which a bow changed without a
        // burst would leave), and that climbs less than 6 dB near the cut.
        bool unstruck() const noexcept { return valid && clear >= 36.0 && rise < 6.0; }
    };

    // Around a cut at `cut` (seconds) in a tone of `hz`: the level between its partials (at 1.5,
    // 2.5, .. times `hz`, beside up to ten partials under 45 % of the rate, in a Hann window of
    // eight periods every 5 ms) at its highest from 80 ms before the cut to 50 ms after, against
    // the level 90 % of the 300 ms before the cut to 200 ms after lies under, or a floor 50 dB
    // under the level on the partials (their median) where that lies higher (`stands`), and how
    // far that highest lies under the partials' level (`under`). Not valid outside the input or
    // for a tone with fewer than two partials under the limit.
    // The highest is read only from `after` on (the held note's own attack bursts too).
    Reading around (double hz, double cut, double after = -1e9) const;

    // The moments from `from` to `to` (seconds) where the level between the partials of a tone
    // of `hz` peaks (the highest of 20 ms either side) `rise` dB or more over the level 90 % of
    // the 250 ms either side lies under (or the floor `around` reads against) and to within 32 dB
    // of the partials' median level there: the tone's key struck again.
    std::vector<double> bursts (double hz, double from, double to, double rise) const;
    // The same, only at moments `candidate` takes (null: every moment).
    std::vector<double> burstsWhere (double hz, double from, double to, double rise,
                                     const std::function<bool (double)>& candidate) const;

    // Where a held tone of `hz` sounding from `begins` to `ends` (seconds) is struck again: its
    // `bursts` 12 dB over what lies between its partials, 100 ms or more from either end, where
    // the input's short-block level `db` (blocks of `seconds`) lay 1.5 dB or more under the
    // median of the 150 to 50 ms before somewhere in the 50 ms before (the old stroke let go).
    std::vector<double> strokes (const std::vector<double>& db, double seconds, double hz, double begins, double ends) const;

    // Where a decaying tone of `hz` sounding from `begins` to `ends` is struck again: a moment
    // 100 ms or more from either end where the level let go (as `strokes` reads it), the partials'
    // level over the 60 to 10 ms before lies 3 dB or more under that of the 250 to 200 ms before,
    // and the level between them peaks 10 dB or more over what 90 % of the 60 to 10 ms before
    // lies under (or the floor `around` reads against), to within 32 dB of the partials.
    std::vector<double> strikesInDecay (const std::vector<double>& db, double seconds, double hz, double begins, double ends) const;

    // Where a tone of `hz` sounding from `begins` to `ends` is struck again quietly as it is let
    // go, the new stroke under the old one's release: a moment 100 ms or more after the start and
    // 50 ms or more before the end (the tone is often read to end soon after it) where the level
    // let go (as `strokes` reads it), the partials sank 1 dB or more over the 150 ms or more
    // before (a decaying tone: a held one's level holds or swings) and fell 1 dB or more over the
    // 30 ms up to it, and the level between them peaks (the highest of 20 ms either side) to
    // within 36 dB of the partials' median (a quiet stroke's noise under a loud one's partials),
    // standing against the partials 7 dB or more over what 90 % of that balance lay under over
    // those 150 ms or more (read from frames whose windows end before the peak's begins) and 3 dB
    // over its highest there, itself 3 dB or more over what 90 % of it lay under over the last
    // 60 ms of those, and the balance falling back 3 dB or more within 10 to 80 ms after the peak.
    // A release alone keeps the tone's balance as it falls; two voices beating sink the partials
    // under a level between them that holds; a loop's click or a tremolo's breath bursts again
    // and again; another key's tone begun under the release stays between its partials.
    std::vector<double> strikesInRelease (const std::vector<double>& db, double seconds, double hz, double begins, double ends) const;

    // `strokes` and `strikesInDecay` in time, none within 100 ms of the one before.
    std::vector<double> strokesAndStrikes (const std::vector<double>& db, double seconds, double hz, double begins, double ends) const;

private:
    struct Frames
    {
        std::vector<double> at, on, off;  // seconds, dB on the partials, dB between them
    };
    Frames frames (double hz, double from, double to) const;
    // The moments from `from` to `to` that `candidate` takes (null: every one) where the level
    // between the partials peaks (the highest of 20 ms either side) and `accept` takes the frames
    // read around it (the peak's frame and the first and last of the 250 ms either side).
    std::vector<double> peaksWhere (double hz, double from, double to, const std::function<bool (double)>& candidate,
                                    const std::function<bool (const Frames&, int, int, int)>& accept) const;

    const float* input;
    std::int64_t count;
    double rate;
    std::shared_ptr<BetweenPartialsCache> cache;
};

} // namespace tq
