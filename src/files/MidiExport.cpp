/*
 * Turns a note list into timed MIDI messages, in one of five layouts that differ in how pitch
 * movement is written. collectExportNotes runs first and shifts the notes onto export time, where
 * beat 0 is the range start. The two layouts that spread notes over channels then walk the edges
 * from sortedExportEdges, store a channel in each note, and hand the notes to
 * addMultiChannelNoteEvents. Events are appended with fractional ticks, and their order in the
 * list decides ties after the later stable sort, so set-up messages must be appended before notes.
 */
#include "files/MidiExport.h"

#include "model/playback/PlaybackNotes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace tq
{
namespace
{

std::uint8_t clamp7(int v) noexcept { return static_cast<std::uint8_t>(juce::jlimit(0, 127, v)); }
int clampChannel(int ch) noexcept { return juce::jlimit(1, 16, ch); }

// Scales 0..1 to 0..127 by truncation, so 0.5 gives 63.5 and then 63. The inner limit keeps the
// cast to int within range for huge inputs, and a non-finite value gives 0.
int expressionValue(double v) noexcept
{
    const double scaled = v * 127.0;
    if (!std::isfinite(scaled))
        return 0;
    return juce::jlimit(0, 127, static_cast<int>(juce::jlimit(-1000.0, 1000.0, scaled)));
}

// Maps an export beat back to the note's own time line, on which its curves are read. With a range
// starting at beat 4, a note at beat 6 has exportStart 2, so export beat 2.5 becomes 6.5.
double absoluteBeat(const ExportNote& n, double exportBeat) noexcept
{
    return exportBeat - n.exportStart + n.note.start;
}

// The tick stays fractional here; rounding beats early would add a second rounding error to the
// one made when the list is finished.
void add(MidiEventList& events, double beat, const MidiExportSettings& s, juce::MidiMessage m)
{
    events.push_back({ beat * s.ticksPerBeat, std::move(m) });
}

juce::MidiMessage bendMessage(int channel, int value)
{
    return juce::MidiMessage::pitchWheel(clampChannel(channel), juce::jlimit(0, 16383, value));
}

// Velocity is held to at least 1 because MIDI receivers read a note-on with velocity 0 as a
// note-off.
juce::MidiMessage noteOn(int channel, int key, int velocity)
{
    return juce::MidiMessage::noteOn(clampChannel(channel), clamp7(key), clamp7(juce::jlimit(1, 127, velocity)));
}

juce::MidiMessage noteOff(int channel, int key, int velocity)
{
    return juce::MidiMessage::noteOff(clampChannel(channel), clamp7(key), clamp7(velocity));
}

// Halves move away from zero: 0.5 gives 1 and -0.5 gives -1. The limit keeps the cast defined, and
// a non-finite value counts as no offset.
int roundHalfAway(double v) noexcept
{
    if (!std::isfinite(v))
        return 0;
    return static_cast<int>(std::round(juce::jlimit(-1.0e6, 1.0e6, v)));
}

// The curve values one note writes: pitch bend, controller 74, channel pressure, controller 10.
struct CurveValues
{
    int bend = 8192, slide = 0, pressure = 0, pan = 0;
};

// The bend is asked for with the export beat, since exportBendValue converts it itself; the other
// three curves need the absolute beat t.
CurveValues curveValuesAt(const ExportNote& n, double exportBeat, int bendRange)
{
    const double t = absoluteBeat(n, exportBeat);
    return { exportBendValue(n, exportBeat, bendRange), expressionValue(n.note.getSlideAtTime(t)),
             expressionValue(n.note.getPressureAtTime(t)), expressionValue(n.note.getPanAtTime(t)) };
}

// Bend and controllers go ahead of the note-on at the same tick, so the note already begins with
// its own values and not with those left on the channel. The channel must have been assigned
// before this call.
void addNoteStart(MidiEventList& events, const ExportNote& n, const MidiExportSettings& s)
{
    const int ch = n.channel;
    const double start = n.exportStart;
    const CurveValues v = curveValuesAt(n, start, s.bendRange);
    add(events, start, s, bendMessage(ch, v.bend));
    if (s.includeSlide)
        add(events, start, s, juce::MidiMessage::controllerEvent(clampChannel(ch), 74, v.slide));
    if (s.includePressure)
        add(events, start, s, juce::MidiMessage::channelPressureChange(clampChannel(ch), v.pressure));
    if (s.includePan)
        add(events, start, s, juce::MidiMessage::controllerEvent(clampChannel(ch), 10, v.pan));
    add(events, start, s, noteOn(ch, n.note.nn, n.note.vel));

    // A zero, negative or NaN step would never reach the note's end in the loop below, so such a
    // setting leaves just the start values.
    if (!(s.curveStepBeats > 0.0))
        return;
    // Empty until the first sample, so the sample at k = 1 is written in full even if it equals
    // the start values; later ones are written per curve, when that curve changes.
    std::optional<CurveValues> last;
    for (int k = 1;; ++k)
    {
        // Multiplying by k avoids the rounding error that repeated adding would build up.
        const double m = start + k * s.curveStepBeats;
        // Sampling stops strictly before the end, and the negated test also leaves the loop if a
        // time is NaN.
        if (!(m < n.exportEnd()))
            break;
        const CurveValues c = curveValuesAt(n, m, s.bendRange);
        if (!last || c.bend != last->bend)
            add(events, m, s, bendMessage(ch, c.bend));
        if (s.includeSlide && (!last || c.slide != last->slide))
            add(events, m, s, juce::MidiMessage::controllerEvent(clampChannel(ch), 74, c.slide));
        if (s.includePressure && (!last || c.pressure != last->pressure))
            add(events, m, s, juce::MidiMessage::channelPressureChange(clampChannel(ch), c.pressure));
        if (s.includePan && (!last || c.pan != last->pan))
            add(events, m, s, juce::MidiMessage::controllerEvent(clampChannel(ch), 10, c.pan));
        last = c;
    }
}

}  // namespace

// Offsets are in semitones and 8192 is the centre. With a range of 48, an offset of 12 gives 12 /
// 48 * 8192 = 2048, so 10240; an offset of 48 would give 16384 and is held to 16383. A range below
// 1 counts as 1, which avoids dividing by zero, and a non-finite result gives the centre.
int exportBendValue(const ExportNote& note, double exportBeat, int bendRange) noexcept
{
    const double offset = note.note.getPitchOffsetAtTime(absoluteBeat(note, exportBeat)) + note.note.mp;
    const double scaled = offset / std::max(bendRange, 1) * 8192.0;
    if (!std::isfinite(scaled))
        return 8192;
    return juce::jlimit(0, 16383, static_cast<int>(std::nearbyint(juce::jlimit(-20000.0, 20000.0, scaled))) + 8192);
}

std::vector<ExportNote> collectExportNotes(const NoteList& notes, const MidiExportSettings& settings)
{
    const NoteList playback = buildPlaybackNotesCopy(notes);
    const bool ranged = settings.hasRange();
    std::vector<ExportNote> out;
    for (const auto& n : playback)
    {
        // The negated comparison also rejects a NaN length.
        if (n.ghosted || !(n.len > 0.0))
            continue;
        ExportNote e;
        e.note = n;
        if (ranged)
        {
            // A note belongs to the range by its start alone: one that begins earlier is dropped
            // even if it still sounds inside, and one that begins exactly at the range end is out.
            if (n.start < settings.rangeStartBeat || n.start >= settings.rangeEndBeat)
                continue;
            e.exportStart = n.start - settings.rangeStartBeat;
            // For a range of 4 to 8, a note at 7 with length 3 gets exportStart 3 and exportLength
            // 1. The copied note keeps its original start and length, which absoluteBeat relies
            // on.
            e.exportLength = std::min(settings.rangeEndBeat, n.start + n.len) - n.start;
        }
        else
        {
            e.exportStart = n.start;
            e.exportLength = n.len;
        }
        out.push_back(std::move(e));
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const ExportNote& a, const ExportNote& b) { return a.exportStart < b.exportStart; });
    return out;
}

// Sends a registered parameter: 101 and 100 select it, 6 and 38 carry the value, and the final
// pair of 127s deselects it so that later data entry cannot alter it. The order therefore matters.
// Unlike add, this takes a tick and not a beat.
void addPitchBendRangeRpn(MidiEventList& events, int channel, int parameter, int value, double tick)
{
    const int ch = clampChannel(channel);
    const int controllers[6][2] = { { 101, 0 }, { 100, parameter & 0x7f }, { 6, juce::jlimit(0, 127, value) },
                                    { 38, 0 }, { 101, 127 }, { 100, 127 } };
    for (const auto& c : controllers)
        events.push_back({ tick, juce::MidiMessage::controllerEvent(ch, c[0], c[1]) });
}

// On and off are appended as a pair. With notes in start order, the off of one note thus precedes
// the on of a note that begins exactly at its end.
void addNotesOnlyEvents(MidiEventList& events, const std::vector<ExportNote>& notes, const MidiExportSettings& s)
{
    for (const auto& n : notes)
    {
        add(events, n.exportStart, s, noteOn(1, n.note.nn, n.note.vel));
        add(events, n.exportEnd(), s, noteOff(1, n.note.nn, 0));
    }
}

std::vector<int> addMpeNoteEvents(MidiEventList& events, std::vector<ExportNote>& notes, const MidiExportSettings& s)
{
    constexpr int kMembers = 15;
    // Parameter 6 on channel 1 declares the MPE zone with 15 member channels. Parameter 0 is the
    // bend range, set next to 2 semitones on the manager channel and to the chosen range on the
    // members.
    addPitchBendRangeRpn(events, 1, 6, kMembers, 0.0);
    addPitchBendRangeRpn(events, 1, 0, 2, 0.0);
    for (int ch = 2; ch <= 16; ++ch)
        addPitchBendRangeRpn(events, ch, 0, s.bendRange, 0.0);

    // Indexed by slot 0..14, which stands for channels 2..16, while used is indexed by the channel
    // number itself.
    std::array<bool, kMembers> busy {};
    std::array<bool, 17> used {};
    int rotation = 0;
    for (const auto& e : sortedExportEdges(notes))
    {
        auto& n = notes[static_cast<std::size_t>(e.note)];
        if (!e.on)
        {
            // Reads the channel stored when the note started, which works because
            // sortedExportEdges puts a note's start before its end.
            busy[static_cast<std::size_t>(n.channel - 2)] = false;
            continue;
        }
        int slot = -1;
        // The search begins after the slot given out last, so a channel just released is reused as
        // late as possible. Three notes in a row, none overlapping, get channels 2, 3 and 4.
        for (int i = 0; i < kMembers && slot < 0; ++i)
        {
            const int k = (rotation + i) % kMembers;
            if (!busy[static_cast<std::size_t>(k)])
                slot = k;
        }
        if (slot >= 0)
        {
            busy[static_cast<std::size_t>(slot)] = true;
            rotation = (slot + 1) % kMembers;
        }
        else
        {
            slot = rotation;
            rotation = (rotation + 1) % kMembers;
        }
        n.channel = slot + 2;
        used[static_cast<std::size_t>(n.channel)] = true;
    }
    addMultiChannelNoteEvents(events, notes, s);

    std::vector<int> channels;
    for (int ch = 2; ch <= 16; ++ch)
        if (used[static_cast<std::size_t>(ch)])
            channels.push_back(ch);
    return channels;
}

// A note with an empty PP becomes one note at its rounded key. Others are sampled and cut wherever
// the rounded key changes: for key 60, sampled offsets of 0.3, 0.6 and 1.6 give 60, 61 and 62.
void addPlainNoteEvents(MidiEventList& events, const std::vector<ExportNote>& notes, const MidiExportSettings& s)
{
    for (const auto& n : notes)
    {
        const int vel = n.note.vel;
        const double end = n.exportEnd();
        auto write = [&](int key, double from, double to) {
            add(events, from, s, noteOn(1, key, vel));
            add(events, to, s, noteOff(1, key, 0));
        };
        if (n.note.PP.empty())
        {
            write(n.note.nn + roundHalfAway(n.note.mp), n.exportStart, end);
            continue;
        }
        // The key is limited before it is compared, so pitch moving beyond 0 or 127 does not split
        // the note into repeats of the same key.
        auto keyAt = [&n](double exportBeat) {
            const double offset = n.note.getPitchOffsetAtTime(absoluteBeat(n, exportBeat)) + n.note.mp;
            return juce::jlimit(0, 127, n.note.nn + roundHalfAway(offset));
        };
        int current = keyAt(n.exportStart);
        double segmentStart = n.exportStart;
        if (s.stepBeats > 0.0)
        {
            for (int k = 1;; ++k)
            {
                const double m = n.exportStart + k * s.stepBeats;
                if (!(m < end))
                    break;
                const int key = keyAt(m);
                if (key != current)
                {
                    // The old piece ends at the sample where the new key is first seen, and the
                    // next piece starts there, leaving no gap. The off is appended before the
                    // following on.
                    write(current, segmentStart, m);
                    segmentStart = m;
                    current = key;
                }
            }
        }
        if (segmentStart < end)
            write(current, segmentStart, end);
    }
}

// One channel has one pitch wheel, so overlapping notes share it. The notes are written unbent
// first, then time is sampled from the earliest start to the latest end and the wheel follows one
// lead note.
void addSingleChannelNoteEvents(MidiEventList& events, const std::vector<ExportNote>& notes,
                                const MidiExportSettings& s)
{
    addPitchBendRangeRpn(events, 1, 0, s.bendRange, 0.0);
    events.push_back({ 0.0, bendMessage(1, 8192) });
    if (notes.empty())
        return;

    double a = notes.front().exportStart, b = notes.front().exportEnd();
    for (const auto& n : notes)
    {
        add(events, n.exportStart, s, noteOn(1, n.note.nn, n.note.vel));
        add(events, n.exportEnd(), s, noteOff(1, n.note.nn, 0));
        a = std::min(a, n.exportStart);
        b = std::max(b, n.exportEnd());
    }

    // Sweep with the set of sounding notes, kept in list order for the tie rule.
    std::vector<int> byStart(notes.size());
    for (std::size_t i = 0; i < notes.size(); ++i)
        byStart[i] = static_cast<int>(i);
    // Sorting indices rather than notes lets the sweep admit notes by start time while their list
    // positions stay available for ties.
    std::stable_sort(byStart.begin(), byStart.end(), [&notes](int x, int y) {
        return notes[static_cast<std::size_t>(x)].exportStart < notes[static_cast<std::size_t>(y)].exportStart;
    });
    std::size_t nextToStart = 0;
    std::vector<int> sounding;

    // Matches the centre bend written at tick 0, so nothing is repeated while the wheel rests
    // there.
    int lastWritten = 8192;
    if (s.bendStepBeats > 0.0)
    {
        for (int k = 0;; ++k)
        {
            const double t = a + k * s.bendStepBeats;
            if (!(t < b))
                break;
            while (nextToStart < byStart.size() && notes[static_cast<std::size_t>(byStart[nextToStart])].exportStart <= t)
            {
                const int index = byStart[nextToStart++];
                // Inserting at the sorted position keeps the indices ascending, which the choice
                // of the lead below depends on.
                sounding.insert(std::upper_bound(sounding.begin(), sounding.end(), index), index);
            }
            // A note whose end equals t no longer sounds. One that started and ended between two
            // samples is added above and removed here without ever leading.
            sounding.erase(std::remove_if(sounding.begin(), sounding.end(),
                                          [&](int i) { return !(t < notes[static_cast<std::size_t>(i)].exportEnd()); }),
                           sounding.end());

            const ExportNote* lead = nullptr;
            for (int i : sounding)
            {
                const auto& n = notes[static_cast<std::size_t>(i)];
                const bool bent = !n.note.PP.empty();
                // A note with a non-empty PP beats one without. Between two of the same kind the
                // later start wins, and equal starts go to the one later in the list.
                if (lead == nullptr || (bent && lead->note.PP.empty())
                    || (bent == !lead->note.PP.empty() && n.exportStart >= lead->exportStart))
                    lead = &n;
            }
            // In a gap between notes there is no lead, and the wheel returns to the centre.
            const int bend = lead != nullptr ? exportBendValue(*lead, t, s.bendRange) : 8192;
            if (bend != lastWritten)
            {
                add(events, t, s, bendMessage(1, bend));
                lastWritten = bend;
            }
        }
    }
    add(events, b, s, bendMessage(1, 8192));
}

std::vector<ExportEdge> sortedExportEdges(const std::vector<ExportNote>& notes)
{
    std::vector<ExportEdge> edges;
    edges.reserve(notes.size() * 2);
    for (std::size_t i = 0; i < notes.size(); ++i)
    {
        edges.push_back({ notes[i].exportStart, true, static_cast<int>(i) });
        edges.push_back({ notes[i].exportEnd(), false, static_cast<int>(i) });
    }
    std::stable_sort(edges.begin(), edges.end(), [](const ExportEdge& x, const ExportEdge& y) { return x.beat < y.beat; });
    // Runs of times each within 1e-6 of the one before count as one time: ends first, except
    // the end of a note that starts in the same run, which follows its start.
    std::vector<char> started(notes.size(), 0);
    for (std::size_t i = 0; i < edges.size();)
    {
        std::size_t j = i + 1;
        // Neighbours are compared, not the first and last, so a chain of close times forms one run
        // even if it spans more than 1e-6.
        while (j < edges.size() && edges[j].beat - edges[j - 1].beat < 1e-6)
            ++j;
        // Rank 0 is the end of a note begun in an earlier run, 1 a start, 2 the end of a note that
        // begins in this run. With notes at 0..1 and 1..2, the first one's end comes before the
        // second one's start at beat 1, which frees its channel in time.
        auto rank = [&started](const ExportEdge& e) {
            return e.on ? 1 : (started[static_cast<std::size_t>(e.note)] ? 0 : 2);
        };
        std::stable_sort(edges.begin() + static_cast<std::ptrdiff_t>(i), edges.begin() + static_cast<std::ptrdiff_t>(j),
                         [&rank](const ExportEdge& x, const ExportEdge& y) { return rank(x) < rank(y); });
        // Marked after the sort, since the ranks read these flags; marking earlier would move a
        // very short note's end ahead of its start.
        for (std::size_t k = i; k < j; ++k)
            if (edges[k].on)
                started[static_cast<std::size_t>(edges[k].note)] = 1;
        i = j;
    }
    return edges;
}

std::vector<int> assignExportChannels(MidiEventList& events, std::vector<ExportNote>& notes,
                                      const MidiExportSettings& s)
{
    // The limits may be given in either order: 8 and 1 mean channels 1..8, so count is at least 1
    // and the modulo below is valid.
    const int lo = juce::jlimit(1, 16, std::min(s.channelLow, s.channelHigh));
    const int hi = juce::jlimit(1, 16, std::max(s.channelLow, s.channelHigh));
    const int count = hi - lo + 1;
    // Counts notes per channel instead of using a flag, because notes with their own channel, or
    // notes sharing one, can overlap there. Index 0 is unused.
    std::array<int, 17> busy {};
    std::array<bool, 17> used {};
    int rotation = 0;

    for (const auto& e : sortedExportEdges(notes))
    {
        auto& n = notes[static_cast<std::size_t>(e.note)];
        if (!e.on)
        {
            --busy[static_cast<std::size_t>(n.channel)];
            continue;
        }
        if (n.note.och >= 1 && n.note.och <= 16)
        {
            // This channel may lie outside the range. It is still counted as busy, so the rotation
            // avoids it inside the range.
            n.channel = n.note.och;
        }
        else
        {
            int chosen = -1;
            for (int i = 0; i < count && chosen < 0; ++i)
            {
                // Wraps within the range: with lo 3, count 4 and rotation 3, i = 1 gives channel 3
                // again.
                const int ch = lo + (rotation + i) % count;
                if (busy[static_cast<std::size_t>(ch)] == 0)
                {
                    chosen = ch;
                    rotation = (rotation + i + 1) % count;
                }
            }
            if (chosen < 0)
            {
                // With the whole range occupied, the note shares the next channel in turn.
                chosen = lo + rotation % count;
                rotation = (rotation + 1) % count;
            }
            n.channel = chosen;
        }
        ++busy[static_cast<std::size_t>(n.channel)];
        used[static_cast<std::size_t>(n.channel)] = true;
    }

    std::vector<int> channels;
    for (int ch = 1; ch <= 16; ++ch)
        if (used[static_cast<std::size_t>(ch)])
        {
            channels.push_back(ch);
            // Appended before the note events, so at tick 0 the bend range takes effect ahead of
            // the first bend.
            addPitchBendRangeRpn(events, ch, 0, s.bendRange, 0.0);
        }
    addMultiChannelNoteEvents(events, notes, s);
    return channels;
}

void addMultiChannelNoteEvents(MidiEventList& events, const std::vector<ExportNote>& notes,
                               const MidiExportSettings& s)
{
    for (const auto& e : sortedExportEdges(notes))
    {
        const auto& n = notes[static_cast<std::size_t>(e.note)];
        if (e.on)
        {
            addNoteStart(events, n, s);
        }
        else
        {
            add(events, e.beat, s, noteOff(n.channel, n.note.nn, n.note.relVel));
            // Because ends come before starts, a note starting on this channel at the same time
            // writes its own bend after this centring and keeps it.
            add(events, e.beat, s, bendMessage(n.channel, 8192));
        }
    }
}

juce::MidiMessageSequence toMidiSequence(MidiEventList events)
{
    std::stable_sort(events.begin(), events.end(),
                     [](const TimedMidiEvent& a, const TimedMidiEvent& b) { return a.ticks < b.ticks; });
    juce::MidiMessageSequence out;
    for (auto& e : events)
    {
        // Negative and non-finite ticks become 0. addEvent adds the tick to the message's own
        // timestamp, which is 0 for the messages built here.
        const double tick = std::isfinite(e.ticks) ? std::max(0.0, std::nearbyint(e.ticks)) : 0.0;
        out.addEvent(e.message, tick);
    }
    return out;
}

}  // namespace tq
