/*
 * Turns the channel messages of a MIDI file into notes that carry their own curves. The messages
 * of the tracks are merged into one walk in time order, in which a channel appends its bends,
 * pressures and slides to its own lists and a note records just the index range that arrived while
 * it sounded. The curves are built after the walk, because the bend range can depend on the layout
 * of the whole file. Time stamps travel in seconds and return to beats through the single tempo
 * read with them, so file and tempo belong together.
 */
#include "files/MidiImport.h"

#include "model/NoteSequence.h"
#include "platform/OutsideFile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <memory>

namespace tq
{
namespace
{

// Microseconds per quarter note of the first tempo event of the first track.
std::optional<int> firstTempoOfFirstTrack(const juce::MidiFile& file)
{
    // The count is checked first because getTrack gives null for an index out of range, and the
    // loop below dereferences the track.
    if (file.getNumTracks() < 1)
        return std::nullopt;
    const auto* track = file.getTrack(0);
    for (const auto* holder : *track)
    {
        const auto& m = holder->message;
        if (m.isMetaEvent() && m.getMetaEventType() == 0x51 && m.getMetaEventLength() >= 3)
        {
            // The tempo is a 24-bit number with its high byte first: 07 A1 20 gives 500000
            // microseconds, which is 120 BPM.
            const auto* d = m.getMetaEventData();
            return (int(d[0]) << 16) | (int(d[1]) << 8) | int(d[2]);
        }
    }
    return std::nullopt;
}

// One controller value on the beat axis. The position in the walk settles the order of two values
// on the same beat, which the beat alone cannot.
struct TimedValue
{
    double beat;
    double value;
    std::size_t order;  // position in the event walk
};

// A half-open range inside a vector it does not own. It dangles once that vector grows, so spans
// are taken after the event walk has finished filling the lists.
struct Span
{
    const TimedValue* first = nullptr;
    const TimedValue* last = nullptr;

    bool empty() const noexcept { return first == last; }
    const TimedValue* begin() const noexcept { return first; }
    const TimedValue* end() const noexcept { return last; }
};

Span spanOf(const std::vector<TimedValue>& list, std::size_t from, std::size_t to)
{
    return { list.data() + from, list.data() + to };
}

// A channel's bends, pressures and slides reach every note sounding on it: each note keeps the
// range of the channel's lists that arrived while it sounded, so memory stays linear in events.
struct ChannelLists
{
    std::vector<TimedValue> pitch, pressure, slide;
};

// A note from its note-on until it is converted. It stays in the pool after its end, and the
// stacks and the finished list refer to it by index, since growing the pool may move the notes.
struct ActiveNote
{
    int key = 0;
    int velocity = 0;
    int channel = 1;
    double start = 0.0;
    double end = 0.0;
    // The bend in force at the note-on, as a fraction of the bend range. It arrived before the
    // note's own index range begins and would otherwise be lost.
    double startBend = 0.0;
    std::size_t pitchFrom = 0, pitchTo = 0;
    std::size_t pressureFrom = 0, pressureTo = 0;
    std::size_t slideFrom = 0, slideTo = 0;
    std::vector<TimedValue> keyPressure;
};

struct ChannelState
{
    double bend = 0.0;
    // Negative means that no range message came; 0 is a real range and must stay distinct from it.
    double bendRange = -1.0;
    // 127/127 is the null parameter, so a data entry that arrives before a parameter is selected
    // changes nothing.
    int rpnMsb = 127, rpnLsb = 127;
    bool sawNoteOn = false;
    ChannelLists lists;
};

// Thins an expression event list into curve points (times and values clamped to 0..1).
CCPointList expressionPoints(Span events, double start, double length)
{
    CCPointList out;
    if (events.empty())
        return out;
    auto add = [&out](double t, double v) {
        CCPoint p;
        p.t = juce::jlimit(0.0, 1.0, t);
        p.v = juce::jlimit(0.0, 1.0, v);
        out.push_back(p);
    };
    // The first value that arrived also stands for the time before it, so the curve has a point at
    // 0.
    add(0.0, events.first->value);
    for (const auto& e : events)
    {
        const double u = (e.beat - start) / length;
        if (u <= 0.0 || u >= 1.0)
            continue;
        const auto& last = out.back();
        // A point is dropped when it is close to the last kept point in both time and value. The
        // comparison with the kept point lets a slow drift add up: after 0.500, a near 0.510 is
        // dropped, but a near 0.520 is kept.
        if (u - last.t < 0.004 && std::abs(e.value - last.v) < 0.015)
            continue;
        add(u, e.value);
    }
    // The last value closes the curve even if the thinning dropped it. The empty case has returned
    // above, so there is a last element to read.
    add(1.0, (events.last - 1)->value);
    return out;
}

PitchPointList pitchPoints(const ActiveNote& n, Span bends, double range, double length)
{
    PitchPointList out;
    auto add = [&out](double t, double p) {
        PitchPoint q;
        q.t = t;
        q.p = p;
        out.push_back(q);
    };
    // A bend holds until the next one: where two bends lie further apart than the thinning
    // spacing, the held value is kept until just before the next (a dense stream stays the
    // curve it draws).
    constexpr double kSpacing = 0.004;
    constexpr double kHoldBeats = 1.0 / 480.0;
    double lastValue = range * n.startBend;
    double lastU = 0.0;
    add(0.0, lastValue);
    for (const auto& e : bends)
    {
        const double u = (e.beat - n.start) / length;
        const double value = range * e.value;
        // These two describe the previous bend, whether or not it became a point, so they are
        // saved before the running values are overwritten.
        const double held = lastValue;
        const double previousU = lastU;
        lastValue = value;
        lastU = std::max(u, 0.0);
        if (u <= 0.0 || u >= 1.0)
            continue;
        const auto& last = out.back();
        if (u - last.t < kSpacing && std::abs(value - last.p) < 0.02)
            continue;
        // With a range of 2 on a note of one beat, a bend from 0 to 0.5 at u = 0.5 has a gap of
        // 0.5: a point of 0 semitones goes in at about 0.498, then 1 semitone at 0.5. Taking at
        // most half the gap keeps the extra point behind the one before it on short notes.
        const double gap = u - std::max(previousU, last.t);
        if (gap > kSpacing && value != held)
            add(u - std::min(kHoldBeats / length, gap / 2.0), held);
        add(u, value);
    }
    add(1.0, lastValue);
    return out;
}

// The largest MIDI file read.
constexpr std::int64_t kMaxMidiFileBytes = std::int64_t(64) << 20;

// The bytes of a regular file as a stream; null for anything else or past the limit.
std::unique_ptr<juce::MemoryInputStream> midiFileBytes(const juce::File& file, platform::FileRead* read)
{
    juce::MemoryBlock bytes;
    const auto got = platform::readOutsideFile(file, kMaxMidiFileBytes, bytes);
    // The outcome is handed out before the early return, so the caller also learns why a read
    // failed.
    if (read != nullptr)
        *read = got;
    if (!got.ok())
        return nullptr;
    // The bytes are moved into the stream, which then owns them for as long as it lives.
    return std::make_unique<juce::MemoryInputStream>(std::move(bytes));
}

// Notes on three or more of channels 2-16, none on 1 or 10, and no channel sounding two at once.
bool isRotatedOverMemberChannels(const std::vector<ActiveNote>& pool, const std::vector<int>& finished)
{
    std::array<std::vector<std::pair<double, double>>, 16> spans;
    for (int index : finished)
    {
        const auto& n = pool[static_cast<std::size_t>(index)];
        spans[static_cast<std::size_t>(n.channel - 1)].emplace_back(n.start, n.end);
    }
    if (!spans[0].empty() || !spans[9].empty())
        return false;
    int members = 0;
    for (auto& list : spans)
    {
        if (list.empty())
            continue;
        ++members;
        // Notes were collected in the order of their ends; the overlap check needs them by start.
        std::sort(list.begin(), list.end());
        double sounding = -1.0e300;
        for (const auto& [start, end] : list)
        {
            // The tolerance lets a note begin exactly where the last one ended: 0..1 and 1..2
            // pass, while 0..1 and 0.5..1.5 fail.
            if (start < sounding - 1.0e-9)
                return false;
            sounding = std::max(sounding, end);
        }
    }
    return members >= 3;
}

}  // namespace

std::optional<MidiFileInSeconds> readMidiFileInSeconds(juce::InputStream& input)
{
    MidiFileInSeconds out;
    if (!out.file.readFrom(input, true))
        return std::nullopt;
    // The conversion to beats later expects seconds. The tempo can still be read afterwards, as
    // the conversion changes the time stamps and not the tempo bytes.
    out.file.convertTimestampTicksToSeconds();
    if (const auto us = firstTempoOfFirstTrack(out.file); us && *us > 0)
        out.bpm = 60000000.0 / *us;
    return out;
}

std::optional<MidiFileInSeconds> readMidiFileInSeconds(const juce::File& file, platform::FileRead* read)
{
    const auto in = midiFileBytes(file, read);
    if (in == nullptr)
        return std::nullopt;
    return readMidiFileInSeconds(*in);
}

MidiImportResult importNotesFromMidi(const juce::MidiFile& file, double bpm)
{
    MidiImportResult result;
    // Written as a negation so that a tempo that is not a number is refused too.
    if (!(bpm > 0.0) || !std::isfinite(bpm))
        return result;

    // These point into the caller's file, which has to stay unchanged during the walk.
    std::vector<const juce::MidiMessage*> events;
    for (int t = 0; t < file.getNumTracks(); ++t)
        for (const auto* holder : *file.getTrack(t))
            events.push_back(&holder->message);
    // Stability matters at equal times: a bend written just before a note-on in the same track
    // stays before it and becomes the note's start bend.
    std::stable_sort(events.begin(), events.end(), [](const auto* a, const auto* b) {
        return a->getTimeStamp() < b->getTimeStamp();
    });

    std::array<ChannelState, 16> channels;
    bool mpeConfiguration = false;
    std::vector<ActiveNote> pool;
    std::vector<std::vector<int>> stacks(16 * 128);  // by channel and key, in start order
    std::vector<int> finished;

    // Ends the latest started note on this channel and key; a note-off without a sounding note is
    // ignored. A note reaches the result through this step alone, so one that gets no note-off is
    // not imported.
    auto endNote = [&](int ch, int key, double beat) {
        auto& stack = stacks[static_cast<std::size_t>(ch * 128 + key)];
        if (stack.empty())
            return;
        const int index = stack.back();
        stack.pop_back();
        auto& n = pool[static_cast<std::size_t>(index)];
        const auto& lists = channels[static_cast<std::size_t>(ch)].lists;
        n.end = beat;
        // The current list sizes close the half-open ranges, so values that come later on the
        // channel do not reach this note.
        n.pitchTo = lists.pitch.size();
        n.pressureTo = lists.pressure.size();
        n.slideTo = lists.slide.size();
        finished.push_back(index);
    };

    for (std::size_t order = 0; order < events.size(); ++order)
    {
        const auto* m = events[order];
        const auto* raw = m->getRawData();
        // Lets through the channel messages, 0x80 to 0xEF; meta and system messages have no
        // channel to apply to.
        if (m->getRawDataSize() < 1 || raw[0] >= 0xF0 || raw[0] < 0x80)
            continue;
        const int status = raw[0] & 0xF0;
        const int ch = raw[0] & 0x0F;
        // A missing data byte counts as 0, and the masks keep keys within 0..127 so that the stack
        // index stays in range.
        const int d1 = m->getRawDataSize() > 1 ? (raw[1] & 0x7F) : 0;
        const int d2 = m->getRawDataSize() > 2 ? (raw[2] & 0x7F) : 0;
        // At 120 BPM a time stamp of 1.5 seconds becomes beat 3.
        const double beat = m->getTimeStamp() * bpm / 60.0;
        if (!std::isfinite(beat))
            continue;  // a damaged time division gives no usable times
        auto& state = channels[static_cast<std::size_t>(ch)];

        switch (status)
        {
            case 0xB0:
                // Controllers 101 and 100 select a registered parameter, and controller 6 then
                // sets its value: 0/0 is the bend range in semitones, 0/6 the MPE configuration.
                // The ranges are looked up after the walk, so the last one a channel received
                // applies to its notes.
                if (d1 == 101)
                    state.rpnMsb = d2;
                else if (d1 == 100)
                    state.rpnLsb = d2;
                else if (d1 == 6 && state.rpnMsb == 0 && state.rpnLsb == 0)
                    state.bendRange = d2;
                else if (d1 == 6 && state.rpnMsb == 0 && state.rpnLsb == 6)
                    mpeConfiguration = true;
                else if (d1 == 74)
                    state.lists.slide.push_back({ beat, d2 / 127.0, order });
                break;
            case 0xE0:
                // The 14-bit value is centred on 8192: data bytes 0 and 96 give 12288, which is a
                // bend of 0.5.
                state.bend = ((d2 * 128 + d1) - 8192) / 8192.0;
                state.lists.pitch.push_back({ beat, state.bend, order });
                break;
            case 0xD0:
                state.lists.pressure.push_back({ beat, d1 / 127.0, order });
                break;
            case 0xA0:
            {
                const auto& stack = stacks[static_cast<std::size_t>(ch * 128 + d1)];
                // Key pressure goes to the latest started note on its key, the same note that the
                // next note-off would end.
                if (!stack.empty())
                    pool[static_cast<std::size_t>(stack.back())].keyPressure.push_back({ beat, d2 / 127.0, order });
                break;
            }
            case 0x90:
                // A note-on with velocity 0 is a note-off by the MIDI standard.
                if (d2 > 0)
                {
                    state.sawNoteOn = true;
                    ActiveNote n;
                    n.key = d1;
                    n.velocity = d2;
                    n.channel = ch + 1;
                    n.start = beat;
                    n.startBend = state.bend;
                    n.pitchFrom = state.lists.pitch.size();
                    n.pressureFrom = state.lists.pressure.size();
                    n.slideFrom = state.lists.slide.size();
                    // The index is taken before the note is added, when the pool size is still the
                    // new note's position.
                    stacks[static_cast<std::size_t>(ch * 128 + d1)].push_back(static_cast<int>(pool.size()));
                    pool.push_back(std::move(n));
                }
                else
                {
                    endNote(ch, d1, beat);
                }
                break;
            case 0x80:
                endNote(ch, d1, beat);
                break;
            default:
                break;
        }
    }

    // Without a bend-range message a file laid out as MPE bends 48 semitones: its configuration
    // message says so, or its notes rotate as MPE senders rotate them (three or more member
    // channels, none on channel 1 or the drum channel 10, one note at a time on each). Any other
    // file bends by the MIDI default of 2: a General MIDI song or a few parts on their own
    // channels.
    const double defaultRange = mpeConfiguration || isRotatedOverMemberChannels(pool, finished) ? 48.0 : 2.0;

    result.notes.reserve(finished.size());
    for (int index : finished)
    {
        const auto& a = pool[static_cast<std::size_t>(index)];
        const double channelRange = channels[static_cast<std::size_t>(a.channel - 1)].bendRange;
        const double range = channelRange >= 0.0 ? channelRange : defaultRange;
        result.bendRange = range;

        double length = a.end - a.start;
        // A length below 0.01 beat, or one that is not a number, becomes 0.25, so the curve
        // builders do not divide by zero.
        if (!(length >= 0.01))
            length = 0.25;

        NoteData n;
        n.nn = a.key;
        n.start = a.start;
        n.len = length;
        n.vel = juce::jlimit(1, 127, a.velocity);
        n.mp = 0.0;
        const auto& lists = channels[static_cast<std::size_t>(a.channel - 1)].lists;
        const Span bends = spanOf(lists.pitch, a.pitchFrom, a.pitchTo);
        // A note that starts on a centred wheel and receives no bend keeps an empty pitch curve.
        if (std::abs(a.startBend) > 0.0001 || !bends.empty())
        {
            n.PP = pitchPoints(a, bends, range, length);
            ++result.bentNoteCount;
        }
        const Span channelPressure = spanOf(lists.pressure, a.pressureFrom, a.pressureTo);
        if (a.keyPressure.empty())
        {
            n.PressP = expressionPoints(channelPressure, a.start, length);
        }
        else
        {
            // Channel and key pressure in the order they came.
            std::vector<TimedValue> merged;
            merged.reserve(a.keyPressure.size() + static_cast<std::size_t>(channelPressure.last - channelPressure.first));
            // Both inputs are sorted by position already, being filled during the walk, as
            // std::merge requires.
            std::merge(channelPressure.begin(), channelPressure.end(), a.keyPressure.begin(), a.keyPressure.end(),
                       std::back_inserter(merged),
                       [](const TimedValue& x, const TimedValue& y) { return x.order < y.order; });
            n.PressP = expressionPoints(spanOf(merged, 0, merged.size()), a.start, length);
        }
        n.prEd = !n.PressP.empty();
        n.SlideP = expressionPoints(spanOf(lists.slide, a.slideFrom, a.slideTo), a.start, length);
        n.slEd = !n.SlideP.empty();
        result.notes.push_back(std::move(n));
    }
    return result;
}

MidiImportResult importNotesFromMidiFile(const juce::File& file, platform::FileRead* fileRead)
{
    const auto read = readMidiFileInSeconds(file, fileRead);
    if (!read)
        return {};
    return importNotesFromMidi(read->file, read->bpm);
}

void installImportedNotes(NoteSequence& sequence, const NoteList& notes, NoteInstall how)
{
    if (notes.empty())
        return;
    // The undo step comes before the clearing, so that it holds the notes being replaced.
    sequence.pushUndo();
    sequence.beginUpdate();
    if (how == NoteInstall::replace)
        sequence.clear();
    for (const auto& n : notes)
        sequence.addNoteCopy(n);
    sequence.endUpdate();
}

std::optional<double> readMidiFileTempo(const juce::File& file)
{
    const auto ext = file.getFileExtension().toLowerCase();
    if (ext != ".mid" && ext != ".midi")
        return std::nullopt;
    const auto in = midiFileBytes(file, nullptr);
    if (in == nullptr)
        return std::nullopt;
    juce::MidiFile midi;
    // Pairing of note-offs is left out here, since the tempo is the one thing needed.
    if (!midi.readFrom(*in, false))
        return std::nullopt;
    const auto us = firstTempoOfFirstTrack(midi);
    if (!us || *us <= 0)
        return std::nullopt;
    // 30000 microseconds would be 2000 BPM and comes back as 999.
    return juce::jlimit(20.0, 999.0, 60000000.0 / *us);
}

}  // namespace tq
