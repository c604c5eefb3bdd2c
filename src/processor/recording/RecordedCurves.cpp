/*
 * Thins the samples of a held note as they arrive and later turns them into note curves positioned
 * from 0 to 1. Building tests each requested curve for movement before touching the note. Pitch
 * points are appended to those the note already has, while pressure, slide and pan replace theirs.
 */
#include "processor/recording/RecordedCurves.h"

#include <algorithm>
#include <cmath>

namespace tq
{

void appendCurveSample(std::vector<RecordedSample>& samples, double beat, double value, double minBeatStep,
                       double minValueStep)
{
    if (samples.empty())
    {
        samples.push_back({ beat, value });
        return;
    }

    // Even indices survive, so 24000 samples become 12000, ending with the former index 23998. The
    // reference to the last sample is taken afterwards because it must name a surviving element.
    if (samples.size() >= kCurveSampleLimit)
    {
        size_t kept = 0;
        for (size_t i = 0; i < samples.size(); i += 2)
            samples[kept++] = samples[i];
        samples.resize(kept);
    }

    auto& last = samples.back();
    // Requiring two samples protects the first one: after samples at 0.0 and 1.0, one at 1.002
    // overwrites the one at 1.0.
    if (beat - last.beat < kCurveReplaceBeats && samples.size() >= 2)
    {
        last = { beat, value };
        return;
    }
    if (beat - last.beat >= minBeatStep || std::abs(value - last.value) >= minValueStep)
        samples.push_back({ beat, value });
}

namespace
{

double fractionOf(double beat, double start, double length) noexcept
{
    // A zero, negative or NaN length must not reach the division. Otherwise start 4, length 2 and
    // beat 5 give 0.5.
    if (!(length > 0.0))
        return beat > start ? 1.0 : 0.0;
    return std::clamp((beat - start) / length, 0.0, 1.0);
}

template <typename Departs>
bool writeExpression(const std::vector<RecordedSample>& samples, CCPointList& out, double start, double length,
                     Departs&& departs)
{
    // Testing before the clear keeps the note's existing points when nothing moved; an empty list
    // counts as unmoved.
    if (std::none_of(samples.begin(), samples.end(), [&](const RecordedSample& s) { return departs(s.value); }))
        return false;
    out.clear();
    out.reserve(samples.size());
    for (const auto& s : samples)
    {
        CCPoint p;
        p.t = fractionOf(s.beat, start, length);
        p.v = s.value;
        out.push_back(p);
    }
    return true;
}

}  // namespace

void buildPitchPointsFromSamples(const RecordingSlot& voice, NoteData& note, double noteLengthInBeats, bool pressure,
                                 bool slide, bool pan, bool pitch)
{
    const double start = voice.startBeat;
    const double length = noteLengthInBeats;

    if (pitch && std::any_of(voice.pitch.begin(), voice.pitch.end(),
                             [](const RecordedSample& s) { return std::abs(s.value) > 0.005; }))
    {
        note.PP.reserve(note.PP.size() + voice.pitch.size());
        for (const auto& s : voice.pitch)
        {
            PitchPoint p;
            p.t = fractionOf(s.beat, start, length);
            p.p = s.value;
            note.PP.push_back(p);
        }
        note.curvesChanged = 1;
    }
    if (pressure && writeExpression(voice.pressure, note.PressP, start, length, [](double v) { return v > 0.01; }))
        note.prEd = true, note.curvesChanged = 1;
    // Slide and pan rest at 0.5 and count in both directions: 0.495 is still rest, 0.48 is not.
    if (slide && writeExpression(voice.slide, note.SlideP, start, length, [](double v) { return std::abs(v - 0.5) > 0.01; }))
        note.slEd = true, note.curvesChanged = 1;
    if (pan && writeExpression(voice.pan, note.PanP, start, length, [](double v) { return std::abs(v - 0.5) > 0.01; }))
        note.paEd = true, note.curvesChanged = 1;
}

}  // namespace tq
