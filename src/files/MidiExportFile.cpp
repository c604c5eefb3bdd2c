/*
 * Builds the complete event lists of an export and writes them as a standard MIDI file.
 * writeMidiExportFile calls buildMidiExportTracks, which collects the notes, adds tempo and metre,
 * runs the layout chosen by the mode, adds the controller lanes, and then sorts and pairs
 * everything before an optional split by channel. The split relies on that sorting, as does the
 * track writer, which expects whole, ascending ticks. The bytes are assembled in memory before the
 * target is opened.
 */
#include "files/MidiExportFile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace tq
{
namespace
{

// Lets the sample at a lane's end count when k times the step lands a hair beyond it through
// rounding.
constexpr double kLaneTimeSlack = 1e-9;

// The message holds microseconds per quarter note: 120 gives 500000. The lower limit of 20 gives
// 3000000, which fits the event's three bytes.
juce::MidiMessage tempoEvent(double bpm)
{
    const double clamped = std::isfinite(bpm) ? juce::jlimit(20.0, 999.0, bpm) : 120.0;
    return juce::MidiMessage::tempoMetaEvent(static_cast<int>(std::round(60000000.0 / clamped)));
}

// The file stores the denominator as a power of two, so 8 becomes 3. A value that is not a power
// of two goes up to the next one: 6 is also written as 3, meaning 8.
juce::MidiMessage timeSignatureEvent(int numerator, int denominator)
{
    const int nn = juce::jlimit(1, 255, numerator);
    const int dd = std::max(1, denominator);
    int power = 0;
    while (power < 31 && (1LL << power) < dd)
        ++power;
    const std::uint8_t bytes[] = { 0xff, 0x58, 0x04, static_cast<std::uint8_t>(nn), static_cast<std::uint8_t>(power),
                                   0x01, 0x60 };
    return juce::MidiMessage(bytes, static_cast<int>(sizeof(bytes)), 0.0);
}

// Adding 0.5 before the cast rounds to the nearest value: 0.5 gives 64 for a controller, and
// 8191.5 + 0.5 = 8192, the exact centre, for pitch bend. The inner limit keeps the cast defined.
int laneValue(const CCAutomationLane& lane, double beat) noexcept
{
    const double v = lane.getValueAt(beat);
    const bool bend = lane.cc == CCAutomationLane::kPitchBend;
    const int top = bend ? 16383 : 127;
    if (!std::isfinite(v))
        return 0;
    return juce::jlimit(0, top, static_cast<int>(juce::jlimit(-1.0e6, 1.0e6, v * top + 0.5)));
}

juce::MidiMessage laneMessage(const CCAutomationLane& lane, int channel, int value)
{
    if (lane.cc == CCAutomationLane::kPitchBend)
        return juce::MidiMessage::pitchWheel(channel, value);
    if (lane.cc == CCAutomationLane::kChannelPressure)
        return juce::MidiMessage::channelPressureChange(channel, value);
    // The mask keeps the controller number within the 7 bits of a MIDI data byte.
    return juce::MidiMessage::controllerEvent(channel, lane.cc & 0x7f, value);
}

// Integer ticks (nearest, halves to even, never below 0), in time order with ties in the order
// added, and one sounding note per key and channel: a note-on of a key that still sounds ends
// it with a note-off (velocity 0) just before, or is dropped when that note began on the same
// tick; the key's note-off is written when the last of the notes on it ends.
MidiEventList sortedAndPaired(MidiEventList events)
{
    std::vector<double> ticks(events.size());
    double last = 0.0;
    for (std::size_t i = 0; i < events.size(); ++i)
    {
        const double t = events[i].ticks;
        // The cap of 4.0e9 keeps ticks within the 32 bits used for delta times and for the table
        // index below.
        ticks[i] = std::isfinite(t) ? std::max(0.0, std::nearbyint(std::min(t, 4.0e9))) : 0.0;
        last = std::max(last, ticks[i]);
    }
    // A counting sort by tick when the ticks are dense enough (stable: ties keep the order
    // added), else a comparison sort on (tick, index).
    std::vector<std::uint32_t> order(events.size());
    // The limit ties the table's size to the number of events: 1000 events allow ticks up to
    // 69536. One far event in a short list thus cannot force a huge allocation.
    if (last <= 4.0 * static_cast<double>(events.size()) + 65536.0)
    {
        // Counts are stored one place up, so after the running sum start[t] is the first output
        // position for tick t. Ticks 0, 0 and 3 give start[0] = 0 and start[3] = 2. The size of
        // last + 2 leaves room for index last + 1.
        std::vector<std::uint32_t> start(static_cast<std::size_t>(last) + 2, 0);
        for (const double t : ticks)
            ++start[static_cast<std::size_t>(t) + 1];
        for (std::size_t k = 1; k < start.size(); ++k)
            start[k] += start[k - 1];
        for (std::size_t i = 0; i < events.size(); ++i)
            order[start[static_cast<std::size_t>(ticks[i])]++] = static_cast<std::uint32_t>(i);
    }
    else
    {
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = static_cast<std::uint32_t>(i);
        // std::sort is not stable, so the index decides between equal ticks.
        std::sort(order.begin(), order.end(), [&ticks](std::uint32_t a, std::uint32_t b) {
            return ticks[a] < ticks[b] || (ticks[a] == ticks[b] && a < b);
        });
    }

    MidiEventList out;
    // The extra eighth leaves room for note-offs inserted below.
    out.reserve(events.size() + events.size() / 8);
    struct Key
    {
        int notes = 0;        // notes of the file on the key that have not ended
        double onTick = 0.0;  // where the written note began
    };
    std::array<std::array<Key, 128>, 16> keys {};
    for (const auto index : order)
    {
        const double tick = ticks[index];
        auto& m = events[index].message;
        if (m.isNoteOnOrOff())
        {
            auto& key = keys[static_cast<std::size_t>(m.getChannel() - 1)][static_cast<std::size_t>(m.getNoteNumber())];
            if (m.isNoteOn())
            {
                // For one key with note-ons at 0 and 10 and note-offs at 20 and 30, the output is
                // on at 0, off and on at 10, nothing at 20, and off at 30.
                const bool sounding = key.notes > 0;
                // Counted even if the note-on is then dropped, because its own note-off still
                // follows and must be matched.
                ++key.notes;
                if (sounding && key.onTick == tick)
                    continue;
                if (sounding)
                    out.push_back({ tick, juce::MidiMessage::noteOff(m.getChannel(), m.getNoteNumber(), static_cast<std::uint8_t>(0)) });
                key.onTick = tick;
            }
            else if (key.notes > 1)
            {
                // Another note still holds the key, so this note-off is swallowed and the written
                // note goes on sounding.
                --key.notes;
                continue;
            }
            else
                key.notes = 0;
        }
        out.push_back({ tick, std::move(m) });
    }
    return out;
}

// Splits the value into groups of 7 bits, collected lowest first and written highest first, with
// the top bit set on every byte but the last. 300 is written as 0x82 0x2c. Five bytes are enough
// for 32 bits.
void writeVariableLength(juce::MemoryOutputStream& out, std::uint32_t value)
{
    std::uint8_t bytes[5];
    int n = 0;
    bytes[n++] = static_cast<std::uint8_t>(value & 0x7f);
    while ((value >>= 7) != 0)
        bytes[n++] = static_cast<std::uint8_t>((value & 0x7f) | 0x80);
    while (n > 0)
        out.writeByte(static_cast<char>(bytes[--n]));
}

// One track chunk: delta times, running status for channel messages, the end of track.
void writeTrackChunk(juce::MemoryOutputStream& out, const MidiEventList& track)
{
    // The chunk's length stands before its content, so the content is built separately and
    // measured.
    juce::MemoryOutputStream body(track.size() * 4 + 16);
    double lastTick = 0.0;
    int runningStatus = 0;
    for (const auto& e : track)
    {
        writeVariableLength(body, static_cast<std::uint32_t>(std::max(0.0, e.ticks - lastTick)));
        lastTick = std::max(lastTick, e.ticks);
        const auto* data = e.message.getRawData();
        const int size = e.message.getRawDataSize();
        const int status = data[0];
        // A channel message with the same status byte as the one before may leave it out, which
        // shortens long runs of bends or controllers.
        if (status < 0xf0 && status == runningStatus)
            body.write(data + 1, static_cast<std::size_t>(size - 1));
        else
            body.write(data, static_cast<std::size_t>(size));
        // A meta event cancels running status, so the next channel message must carry its status
        // byte again.
        runningStatus = status < 0xf0 ? status : 0;
    }
    // Delta time 0 followed by the end-of-track event ff 2f 00, which a track chunk must close
    // with.
    body.writeByte(0);
    body.writeByte(static_cast<char>(0xff));
    body.writeByte(0x2f);
    body.writeByte(0);
    out.write("MTrk", 4);
    out.writeIntBigEndian(static_cast<int>(body.getDataSize()));
    out.write(body.getData(), body.getDataSize());
}

}  // namespace

const char* midiExportModeName(int mode) noexcept
{
    static constexpr const char* names[] = { "Notes only", "Note steps", "Bend lane", "MPE", "Multi-channel" };
    // Out-of-range modes take the nearest name, so -1 gives "Notes only" and 9 gives
    // "Multi-channel", in line with the choice of layout in buildMidiExportTracks.
    return names[juce::jlimit(0, 4, mode)];
}

void addControllerLaneEvents(MidiEventList& events, const CCLaneList& lanes, const std::vector<int>& usedChannels,
                             const MidiExportSettings& s)
{
    const bool ranged = s.hasRange();
    for (const auto& lane : lanes)
    {
        if (lane.cc <= CCAutomationLane::kHostParameterBase || lane.points.empty())
            continue;
        // Sampling covers the span between the first and last point, so the points are expected in
        // time order. Nothing is written outside that span.
        double from = lane.points.front().t, to = lane.points.back().t;
        if (ranged)
        {
            from = std::max(from, s.rangeStartBeat);
            to = std::min(to, s.rangeEndBeat);
        }
        if (!(from <= to))
            continue;

        std::vector<int> channels;
        // Bend, pressure and lanes with ch above 0 go to one channel, where a ch of 0 is raised to
        // 1. Other lanes are copied to the used channels in mode 4 and otherwise go to channel 1.
        if (lane.cc == CCAutomationLane::kPitchBend || lane.cc == CCAutomationLane::kChannelPressure || lane.ch > 0)
            channels.push_back(juce::jlimit(1, 16, static_cast<int>(lane.ch)));
        else if (s.mode == 4 && !usedChannels.empty())
            channels = usedChannels;
        else
            channels.push_back(1);

        std::optional<int> last;
        const double offset = ranged ? s.rangeStartBeat : 0.0;
        for (long long k = 0;; ++k)
        {
            const double t = from + static_cast<double>(k) * s.stepBeats;
            // The first sample is taken whatever the step is; a step that is not positive then
            // ends the loop, which would otherwise never advance.
            if (!(t <= to + kLaneTimeSlack) || (k > 0 && !(s.stepBeats > 0.0)))
                break;
            const int v = laneValue(lane, t);
            // Repeated values are skipped, so a flat lane writes one event per channel.
            if (last && *last == v)
                continue;
            last = v;
            // Lane times are absolute, so the range start is subtracted to line them up with the
            // notes.
            for (int ch : channels)
                events.push_back({ (t - offset) * s.ticksPerBeat, laneMessage(lane, ch, v) });
        }
    }
}

std::vector<MidiEventList> buildMidiExportTracks(const MidiExportSettings& settings, const NoteList& notes,
                                                 const CCLaneList& lanes)
{
    std::vector<MidiEventList> tracks;
    auto exportNotes = collectExportNotes(notes, settings);
    // Without notes there is no export, even when lanes hold data; callers see an empty list.
    if (exportNotes.empty())
        return tracks;

    MidiEventList events;
    events.reserve(exportNotes.size() * 16);
    events.push_back({ 0.0, tempoEvent(settings.bpm) });
    events.push_back({ 0.0, timeSignatureEvent(settings.numerator, settings.denominator) });
    if (!settings.trackName.empty())
        events.push_back({ 0.0, juce::MidiMessage::textMetaEvent(3, juce::String::fromUTF8(settings.trackName.c_str())) });

    std::vector<int> used;
    switch (juce::jlimit(0, 4, settings.mode))
    {
        case 0: addNotesOnlyEvents(events, exportNotes, settings); break;
        case 1: addPlainNoteEvents(events, exportNotes, settings); break;
        case 2: addSingleChannelNoteEvents(events, exportNotes, settings); break;
        case 3: used = addMpeNoteEvents(events, exportNotes, settings); break;
        default: used = assignExportChannels(events, exportNotes, settings); break;
    }
    // Added after the notes because it needs their channels. On equal ticks, lane events therefore
    // follow the note events.
    addControllerLaneEvents(events, lanes, used, settings);

    auto main = sortedAndPaired(std::move(events));
    if (!settings.oneTrackPerChannel)
    {
        tracks.push_back(std::move(main));
        return tracks;
    }

    // The meta events, then one track per channel in ascending order, each named after its
    // channel at tick 0 after its other tick-0 events.
    std::array<MidiEventList, 17> byChannel;
    MidiEventList meta;
    for (auto& e : main)
    {
        // The channel is read before the event is moved from. Messages without a channel report 0
        // and join the meta track.
        const int ch = e.message.isMetaEvent() ? 0 : e.message.getChannel();
        (ch == 0 ? meta : byChannel[static_cast<std::size_t>(ch)]).push_back(std::move(e));
    }
    tracks.push_back(std::move(meta));
    for (int ch = 1; ch <= 16; ++ch)
    {
        auto& track = byChannel[static_cast<std::size_t>(ch)];
        if (track.empty())
            continue;
        // If the whole track lies at tick 0 this is the end iterator, and the name is appended.
        const auto firstLater = std::find_if(track.begin(), track.end(), [](const TimedMidiEvent& e) { return e.ticks > 0.0; });
        track.insert(firstLater, { 0.0, juce::MidiMessage::textMetaEvent(3, "Ch " + juce::String(ch)) });
        tracks.push_back(std::move(track));
    }
    return tracks;
}

bool writeMidiStreamToFile(const std::vector<MidiEventList>& tracks, int ticksPerBeat, const juce::File& target)
{
    juce::MemoryOutputStream bytes;
    bytes.write("MThd", 4);
    // The header is 6 bytes long: format 1, the number of tracks, and the ticks per quarter note.
    // The last is held to 15 bits because a set top bit would mean a time-code division.
    bytes.writeIntBigEndian(6);
    bytes.writeShortBigEndian(1);
    bytes.writeShortBigEndian(static_cast<short>(tracks.size()));
    bytes.writeShortBigEndian(static_cast<short>(juce::jlimit(1, 0x7fff, ticksPerBeat)));
    for (const auto& track : tracks)
        writeTrackChunk(bytes, track);

    bool ok = false;
    {
        // The inner block closes the stream before a failed file is deleted, since an open file
        // cannot be removed on some platforms.
        juce::FileOutputStream out(target);
        // The stream opens an existing file at its end, so it is rewound and truncated first;
        // otherwise the new data would follow the old.
        ok = out.openedOk() && out.setPosition(0) && out.truncate().wasOk()
             && out.write(bytes.getData(), bytes.getDataSize());
        // Writes are buffered, so a disk error may not show in the status until after the flush.
        out.flush();
        ok = ok && out.getStatus().wasOk();
    }
    if (!ok)
        target.deleteFile();
    return ok;
}

bool writeMidiExportFile(const MidiExportSettings& settings, const NoteList& notes, const CCLaneList& lanes,
                         const juce::File& target)
{
    const auto tracks = buildMidiExportTracks(settings, notes, lanes);
    // With no tracks this returns false before the target is touched, so an existing file stays as
    // it was.
    return !tracks.empty() && writeMidiStreamToFile(tracks, settings.ticksPerBeat, target);
}

}  // namespace tq
