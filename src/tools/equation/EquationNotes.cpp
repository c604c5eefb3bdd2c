// Sampling an equation over a beat range into short notes or gliding notes.

#include "tools/equation/EquationNotes.h"

#include "tools/equation/EquationProgram.h"
#include "voice/engine/CurveReducer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace tq
{

namespace
{

// Samples a compiled equation over a beat range and turns the samples into notes. run checks the
// settings, takes all samples, and derives the value range and pitch window before any note is
// built, because the pitch mapping and the window test read them. In notes mode each accepted
// sample becomes a short note; otherwise joined samples gather in a piece, which flushSegment
// turns into one gliding note. A sample without a value or outside the window leaves a gap.
// Failures come back as a message without notes.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Both the smallest step in notes mode and the shortest note that is kept.
constexpr double kShortestBeats = 1.0 / 64.0;
constexpr double kGlideStepBeats = 1.0 / 48.0;
// Twelve halvings cut one glide step into 4096 parts; a jump that still exceeds the threshold at
// that scale counts as a real break.
constexpr int kMaxBisectionDepth = 12;
constexpr double kPointTolerance = 0.02;  // semitones a dropped pitch point may be off its chord

using CurvePoint = std::pair<double, double>;  // beat position, pitch

// Clamps while the pitch is still a double, so the conversion to int stays in range. The pitch
// must not be NaN.
int nearestNoteNumber(double pitch) noexcept
{
    return static_cast<int>(std::clamp(std::round(pitch), 0.0, 127.0));
}

// Keeps references to the settings, the snap function and the program, so all three must outlive
// it. The program is not const because evaluation changes its visit count. Serves for one run,
// since run moves the result out.
class EquationSampler
{
public:
    EquationSampler(const EquationGen::Settings& s, const EquationPitchSnap& snap, EquationProgram& program)
        : s(s), snap(snap), program(program)
    {
    }

    EquationNotes run();

private:
    const EquationGen::Settings& s;
    const EquationPitchSnap& snap;
    EquationProgram& program;
    EquationNotes result;
    double step = 0.0;
    double windowLow = 0.0, windowHigh = 0.0;
    // Points of the glide being collected, in position order; flushSegment empties it.
    std::vector<CurvePoint> piece;
    std::vector<std::uint8_t> keep;
    // Set by flushSegment, which returns nothing, and read once at the end of buildGlides.
    bool tooManyPieces = false;

    double sampleAt(double position) noexcept;
    double valueToPitch(double v) const noexcept;
    double snapPitch(double p) const;
    bool isAccepted(double value, double pitch) const noexcept;
    bool insideWindow(double pitch) const noexcept;
    void buildNotes(const std::vector<double>& positions, const std::vector<double>& values);
    void buildGlides(const std::vector<double>& positions, const std::vector<double>& values);
    bool bridgeJump(double x0, double y0, double x1, double y1, int depth, std::vector<CurvePoint>& collected);
    void flushSegment();
};

double EquationSampler::sampleAt(double position) noexcept
{
    const double offset = position - s.startBeat;
    EquationVars vars;
    // In beats mode x grows by 1 per beat; otherwise the length is stretched over the x range.
    // With start 8, length 4 and x from -6 to 6, position 10 gives 2 / 4 * 12 - 6 = 0.
    vars.x = s.beatsOctaves ? s.xFrom + offset : s.xFrom + offset / s.lengthBeats * (s.xTo - s.xFrom);
    vars.a = s.a;
    vars.b = s.b;
    vars.c = s.c;
    vars.d = s.d;
    // Each sample gets a fresh budget, which the condition and the main equation share.
    program.visitCount = 0;
    if (program.conditionRoot >= 0)
    {
        const double holds = program.evaluateNode(program.conditionRoot, vars, nullptr, 0);
        // A condition that is false or has no value makes a gap here.
        if (holds == 0.0 || std::isnan(holds))
            return kNaN;
    }
    return program.evaluateNode(program.mainRoot, vars, nullptr, 0);
}

double EquationSampler::valueToPitch(double v) const noexcept
{
    if (!s.spanFit)
        return v * s.semitonesPerY + s.centrePitch;
    const double range = result.valueHigh - result.valueLow;
    // A flat curve sits on the centre pitch, which also avoids a division by almost zero.
    if (range < 1e-9)
        return s.centrePitch;
    // With values from -1 to 1, centre 60 and span 24, a value of 1 gives 60 + 0.5 * 24 = 72.
    return s.centrePitch + ((v - result.valueLow) / range - 0.5) * s.pitchSpan;
}

double EquationSampler::snapPitch(double p) const
{
    if (s.snapMode == 1)
        return std::round(p);
    if (s.snapMode == 2 && snap)
    {
        const double snapped = snap(p);
        // A snap function that finds no usable pitch leaves the curve's own pitch in place.
        return std::isfinite(snapped) ? snapped : p;
    }
    return p;
}

bool EquationSampler::insideWindow(double pitch) const noexcept
{
    // Besides the window, the pitch must lie in the note range 0 to 127.
    return std::isfinite(pitch) && pitch >= windowLow && pitch <= windowHigh && pitch >= 0.0 && pitch <= 127.0;
}

bool EquationSampler::isAccepted(double value, double pitch) const noexcept
{
    // The value needs its own test, because valueToPitch gives the centre pitch for a flat curve
    // even when this value is NaN.
    return std::isfinite(value) && insideWindow(pitch);
}

EquationNotes EquationSampler::run()
{
    if (!program.error.empty() || program.mainRoot < 0)
    {
        result.message = program.error;
        // result is a member, so returning it without std::move would copy it.
        return std::move(result);
    }
    // Written as a negation so that a NaN length is refused too.
    if (!(s.lengthBeats > 0.0) || (!s.beatsOctaves && s.xTo == s.xFrom))
    {
        result.message = "empty range";
        return std::move(result);
    }
    if (!std::isfinite(s.lengthBeats) || !std::isfinite(s.xFrom) || !std::isfinite(s.xTo) || !std::isfinite(s.startBeat))
    {
        result.message = "range is not a number";
        return std::move(result);
    }
    if (s.lengthBeats > kEquationMaxBeats)
    {
        result.message = "too long (4096 beats at most)";
        return std::move(result);
    }

    // A step that is not a number counts as smaller than the shortest one.
    step = s.notesMode ? (s.stepBeats > kShortestBeats ? s.stepBeats : kShortestBeats) : kGlideStepBeats;
    if (!std::isfinite(step))
        step = std::max(s.lengthBeats, kShortestBeats);
    // The small subtraction keeps rounding from adding a step when the quotient lands just above a
    // whole number. Glides need one extra sample for the end point: 4 beats give 193 samples,
    // while notes with a step of 0.25 give 16.
    const int count = std::max(2, static_cast<int>(std::ceil(s.lengthBeats / step - 1e-9)) + (s.notesMode ? 0 : 1));

    std::vector<double> positions(static_cast<std::size_t>(count)), values(static_cast<std::size_t>(count));
    std::vector<double> finite;
    finite.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        // Clamping puts the last glide sample exactly on the end. If the minimum of two samples
        // adds one at the end in notes mode, its note has length 0 and is dropped later.
        const double position = std::min(i * step, s.lengthBeats) + s.startBeat;
        const double v = sampleAt(position);
        positions[static_cast<std::size_t>(i)] = position;
        values[static_cast<std::size_t>(i)] = v;
        if (std::isfinite(v))
            finite.push_back(v);
    }
    if (finite.empty())
    {
        result.message = "the expression has no value anywhere in this x range";
        return std::move(result);
    }

    std::sort(finite.begin(), finite.end());
    const auto percentile = [&](double q) {
        const auto at = static_cast<std::size_t>(std::floor(static_cast<double>(finite.size() - 1) * q));
        return finite[std::min(at, finite.size() - 1)];
    };
    // Leaving out the outer 5 percent on each side keeps a few spikes, as in a tangent, from
    // squeezing the rest of the curve. With 193 values these are entries 9 and 182 of the sorted
    // list.
    result.valueLow = percentile(0.05);
    result.valueHigh = percentile(0.95);
    // A curve that is flat apart from rare peaks has no spread between the percentiles, so its
    // full range is used.
    if (result.valueHigh - result.valueLow < 1e-9)
    {
        result.valueLow = finite.front();
        result.valueHigh = finite.back();
    }
    // Measured from the centre: with span 24 and 12 past it, the window reaches 24 semitones
    // either way. Without fitting, only clipPastSpan counts.
    const double reach = (s.spanFit ? s.pitchSpan : 0.0) / 2.0 + s.clipPastSpan;
    windowLow = s.centrePitch - reach;
    windowHigh = s.centrePitch + reach;

    if (s.notesMode)
        buildNotes(positions, values);
    else
        buildGlides(positions, values);
    if (result.message.empty() && result.notes.empty())
        result.message = "no notes: the curve is outside the window everywhere";
    return std::move(result);
}

void EquationSampler::buildNotes(const std::vector<double>& positions, const std::vector<double>& values)
{
    const double end = s.startBeat + s.lengthBeats;
    for (std::size_t i = 0; i < positions.size(); ++i)
    {
        const double pitch = valueToPitch(values[i]);
        if (!isAccepted(values[i], pitch))
            continue;
        // The window is tested before snapping, so snapping does not decide whether a sample is
        // kept.
        const double p = snapPitch(pitch);
        if (result.notes.size() >= static_cast<std::size_t>(kEquationMaxNotes))
        {
            // Drops the notes made so far, so the caller gets a message rather than a shortened
            // result.
            result.notes.clear();
            result.message = "too many notes (4096 at most) - use a longer step";
            return;
        }
        NoteData note;
        note.nn = nearestNoteNumber(p);
        // The rest after rounding: a pitch of 60.3 gives note 60 and 0.3. The clamp matters when
        // snapping lands outside the note range, where the rest could be larger than half a
        // semitone.
        note.mp = std::clamp(p - note.nn, -0.5, 0.5);
        note.start = positions[i];
        // The last note is cut at the end of the range, and dropped below if too little remains.
        note.len = std::min(end - positions[i], step);
        note.vel = s.velocity;
        if (note.len >= kShortestBeats)
            result.notes.push_back(std::move(note));
    }
}

void EquationSampler::buildGlides(const std::vector<double>& positions, const std::vector<double>& values)
{
    bool hasPrevious = false;
    double previousPitch = 0.0, previousPosition = 0.0;
    std::vector<CurvePoint> bridge;
    for (std::size_t i = 0; i < positions.size(); ++i)
    {
        const double position = positions[i];
        const double pitch = valueToPitch(values[i]);
        if (!isAccepted(values[i], pitch))
        {
            flushSegment();
            hasPrevious = false;
            previousPosition = position;
            continue;
        }
        // Compares the pitches before snapping, so the steps that snapping makes do not break a
        // glide. A threshold of 0 or less joins across any jump.
        const bool joins = !hasPrevious || s.breakAtJumps <= 0.0 || std::abs(pitch - previousPitch) <= s.breakAtJumps;
        if (!joins)
        {
            bridge.clear();
            // Collected left to right, so the bridge points are already in position order.
            if (bridgeJump(previousPosition, previousPitch, position, pitch, 0, bridge))
                piece.insert(piece.end(), bridge.begin(), bridge.end());
            else
                flushSegment();
        }
        piece.emplace_back(position, snapPitch(pitch));
        hasPrevious = true;
        previousPitch = pitch;
        previousPosition = position;
    }
    // The last piece has no gap after it to close it.
    flushSegment();
    if (tooManyPieces)
    {
        result.notes.clear();
        result.message = "too many notes (4096 at most) - try a smaller x range";
    }
}

// Bisects a jump between two accepted samples; true when the curve between them is continuous
// at the break threshold, with the intermediate points in `collected`.
bool EquationSampler::bridgeJump(double x0, double y0, double x1, double y1, int depth,
                                 std::vector<CurvePoint>& collected)
{
    // Either half may still be too steep and is then split again. With threshold 2, a straight
    // rise of 8 is halved twice and yields three points between the samples.
    if (s.breakAtJumps >= std::abs(y1 - y0))
        return true;
    if (depth >= kMaxBisectionDepth)
        return false;
    const double m = (x0 + x1) * 0.5;
    const double value = sampleAt(m);
    const double ym = valueToPitch(value);
    // A hole between two good samples breaks the glide even if both ends are close to each other
    // in time.
    if (!std::isfinite(value) || !insideWindow(ym))
        return false;
    // Left half, midpoint, right half: this order is what keeps the collected points sorted.
    if (!bridgeJump(x0, y0, m, ym, depth + 1, collected))
        return false;
    collected.emplace_back(m, snapPitch(ym));
    return bridgeJump(m, ym, x1, y1, depth + 1, collected);
}

void EquationSampler::flushSegment()
{
    // A lone sample or a very short piece makes no note. The minimum length also keeps the
    // division by note.len below away from zero.
    if (piece.size() >= 2 && piece.back().first - piece.front().first >= kShortestBeats)
    {
        if (result.notes.size() >= static_cast<std::size_t>(kEquationMaxNotes))
            tooManyPieces = true;
        else
        {
            std::vector<double> pitches(piece.size());
            std::transform(piece.begin(), piece.end(), pitches.begin(), [](const CurvePoint& q) { return q.second; });
            std::sort(pitches.begin(), pitches.end());

            NoteData note;
            // The median picks the note number, so a short sweep to an extreme does not move the
            // note away from where the curve mostly stays.
            note.nn = nearestNoteNumber(pitches[pitches.size() / 2]);
            note.mp = 0.0;
            note.start = piece.front().first;
            note.len = piece.back().first - piece.front().first;
            note.vel = s.velocity;

            // Thins out points that lie within the tolerance of a straight line between their
            // neighbours; keep holds one mark per point.
            markDouglasPeuckerPointsVertical(piece, keep, kPointTolerance, 0.0);
            for (std::size_t k = 0; k < piece.size(); ++k)
                if (keep[k] != 0)
                {
                    PitchPoint q;
                    // Time is a fraction of the note and pitch an offset from its number: in a
                    // piece from beat 2 to 4, a point at beat 3 has t = 0.5.
                    q.t = (piece[k].first - note.start) / note.len;
                    q.p = piece[k].second - note.nn;
                    note.PP.push_back(q);
                }
            result.notes.push_back(std::move(note));
        }
    }
    // Cleared even when no note was made, or old points would join the next piece.
    piece.clear();
}

}  // namespace

EquationNotes equationToNotes(const EquationGen::Settings& settings, const EquationPitchSnap& snap)
{
    // A compile error needs no test here, because run returns it as the message. The program is a
    // local that outlives the temporary sampler.
    EquationProgram program = compileEquation(settings.text);
    return EquationSampler(settings, snap, program).run();
}

}  // namespace tq
