/*
 * Turns a block of MIDI into events on the host's queue, either passing messages through or
 * tracking held notes so that channel-wide controllers become expressions on single notes.
 * addToQueue settles mode changes first, then forwards the MIDI or hands it to convert, which
 * feeds convertMessage one message at a time. State survives between blocks: for each channel the
 * table of sounding notes with their ids, the bend, and the last pressure, brightness and pan.
 * Note-offs and expressions are built from that table, so it must match the note-ons already sent.
 * Pusher builds the CLAP structs and makes the one call into the queue.
 */
#include "processor/plugins/ClapOutboundEvents.h"

#include <clap/events.h>

#include <algorithm>
#include <limits>

namespace tq
{

namespace
{
constexpr double maxTuning = 120.0;

// Keeps the sum of two bends inside the range of CLAP's tuning expression, 120 semitones either
// way.
double clampTuning (double semitones)
{
    return std::clamp (semitones, -maxTuning, maxTuning);
}

clap_event_header_t header (uint16_t type, uint32_t size, uint32_t time)
{
    clap_event_header_t h {};
    h.size = size;
    h.time = time;
    h.space_id = CLAP_CORE_EVENT_SPACE_ID;
    h.type = type;
    h.flags = 0;
    return h;
}

// Clamps before the cast, because a negative int would wrap to a huge unsigned time. Offset -10
// with position 4 gives 0, not 4294967290.
uint32_t eventTime (int sampleOffset, int position)
{
    return static_cast<uint32_t> (std::max (0, sampleOffset + position));
}
} // namespace

struct ClapOutboundEvents::Pusher
{
    const clap_output_events* queue;

    void push (const clap_event_header_t& h) const
    {
        // Without a usable queue the event goes nowhere, yet the callers still update their note
        // tables. The header must be the one inside the full event struct, since the host reads on
        // past it for h.size bytes.
        if (queue != nullptr && queue->try_push != nullptr)
            queue->try_push (queue, &h);
    }

    void note (uint16_t type, uint32_t time, uint32_t id, int channel, int key, double velocity) const
    {
        clap_event_note_t e {};
        e.header = header (type, sizeof (clap_event_note_t), time);
        // Ids come from nextId, which stays at 0 or above, so the cast cannot produce -1, CLAP's
        // wildcard for a note id.
        e.note_id = static_cast<int32_t> (id);
        e.port_index = 0;
        e.channel = static_cast<int16_t> (channel);
        e.key = static_cast<int16_t> (key);
        e.velocity = velocity;
        push (e.header);
    }

    void expression (int32_t expressionId, uint32_t time, const NoteEntry& n, int channel, double value) const
    {
        clap_event_note_expression_t e {};
        e.header = header (CLAP_EVENT_NOTE_EXPRESSION, sizeof (clap_event_note_expression_t), time);
        e.expression_id = expressionId;
        e.note_id = static_cast<int32_t> (n.id);
        e.port_index = 0;
        e.channel = static_cast<int16_t> (channel);
        e.key = n.key;
        e.value = value;
        push (e.header);
    }

    // Only 2- and 3-byte messages travel as MIDI events.
    void midi (uint32_t time, const uint8_t* data, int size) const
    {
        if (size != 2 && size != 3)
            return;
        clap_event_midi_t e {};
        e.header = header (CLAP_EVENT_MIDI, sizeof (clap_event_midi_t), time);
        e.port_index = 0;
        e.data[0] = data[0];
        e.data[1] = data[1];
        // A 2-byte message, such as a program change, has no third byte to read.
        e.data[2] = size == 3 ? data[2] : 0;
        push (e.header);
    }
};

void ClapOutboundEvents::addToQueue (const clap_output_events* queue, const juce::MidiBuffer& midi, int sampleOffset,
                                     BlockFlags flags, const ClapOutputRanges& newRanges)
{
    Pusher push { queue };
    const uint32_t t0 = eventTime (sampleOffset, 0);

    if (flags.noteOutput && ! noteMode)
    {
        // Notes started while the output was plain MIDI have no id and no table entry, so they
        // cannot be ended one by one. Controller 123 on each channel ends them before the first
        // CLAP note goes out.
        for (int c = 0; c < numChannels; ++c)
        {
            const uint8_t allNotesOff[3] = { static_cast<uint8_t> (0xB0 + c), 123, 0 };
            push.midi (t0, allNotesOff, 3);
        }
        noteMode = true;
    }
    else if (! flags.noteOutput && noteMode)
    {
        // The tables are emptied while the notes can still be ended by id. Afterwards only raw
        // MIDI goes out, which never consults them.
        endAllNotes (push, t0);
        noteMode = false;
    }

    if (flags.resetRequested && noteMode)
        endAllNotes (push, t0);

    if (! noteMode)
    {
        for (const auto m : midi)
            push.midi (eventTime (sampleOffset, m.samplePosition), m.data, m.numBytes);
        return;
    }

    if (flags.suspended)
        return;

    // Set before convert, because tuningFor, isMemberChannel and the bend scaling all read the
    // stored ranges. A suspended block has returned by now and leaves the old ranges in place,
    // though note-offs from a mode change or reset have already gone out.
    ranges = newRanges;
    convert (push, midi, sampleOffset);
}

// Only the note tables are emptied. Bend, pressure, brightness and pan stay, and apply to the next
// notes on their channels.
void ClapOutboundEvents::endAllNotes (Pusher& push, uint32_t time)
{
    for (int c = 0; c < numChannels; ++c)
    {
        auto& s = channels[static_cast<size_t> (c)];
        for (int i = 0; i < s.noteCount; ++i)
            push.note (CLAP_EVENT_NOTE_OFF, time, s.notes[static_cast<size_t> (i)].id, c, s.notes[static_cast<size_t> (i)].key, 0.0);
        s.noteCount = 0;
    }
}

bool ClapOutboundEvents::mpeWithoutMultiChannel() const noexcept
{
    return ranges.outputMode == 0 && ! ranges.multiChannel;
}

// False in just one case: channel 0 in output mode 0 without multiChannel, where that channel acts
// as the manager of the zone.
bool ClapOutboundEvents::isMemberChannel (int c) const noexcept
{
    return ranges.outputMode != 0 || ranges.multiChannel || c != 0;
}

// The tuning of a note on channel c: its channel's bend, plus the manager channel's bend for a
// member channel of an MPE zone.
double ClapOutboundEvents::tuningFor (int c) const noexcept
{
    // With the manager bent by 2 semitones and the member by 12, the note gets 14. Channel 0 adds
    // nothing to its own bend, which would otherwise count twice.
    const double manager = (mpeWithoutMultiChannel() && c != 0) ? channels[0].bend : 0.0;
    return clampTuning (manager + channels[static_cast<size_t> (c)].bend);
}

void ClapOutboundEvents::convert (Pusher& push, const juce::MidiBuffer& midi, int sampleOffset)
{
    // Counted locally and added once after the loop, so a block costs a single atomic update.
    int32_t noteOns = 0;
    for (const auto m : midi)
    {
        if (m.numBytes >= 3 && (m.data[0] & 0xF0) == 0x90 && m.data[2] > 0)
            ++noteOns;
        convertMessage (push, m.data, m.numBytes, eventTime (sampleOffset, m.samplePosition));
    }
    notesOutCounter.fetch_add (noteOns);
}

void ClapOutboundEvents::convertMessage (Pusher& push, const uint8_t* data, int size, uint32_t time)
{
    if (size < 1)
        return;

    const uint8_t status = data[0];
    // System messages and bytes without a status belong to no channel. Pusher::midi then drops
    // those that are not 2 or 3 bytes long, such as most SysEx.
    if (status >= 0xF0 || status < 0x80)
    {
        push.midi (time, data, size);
        return;
    }

    const int c = status & 0x0F;
    auto& s = channels[static_cast<size_t> (c)];
    const int kind = status & 0xF0;
    const int d1 = size > 1 ? data[1] : 0;
    const int d2 = size > 2 ? data[2] : 0;

    // Shifts the later entries down instead of moving the last one into the gap. That keeps the
    // table in order of arrival, so index 0 is the oldest note.
    const auto removeAt = [&s] (int index)
    {
        for (int i = index; i + 1 < s.noteCount; ++i)
            s.notes[static_cast<size_t> (i)] = s.notes[static_cast<size_t> (i + 1)];
        --s.noteCount;
    };
    const auto findKey = [&s] (int key)
    {
        for (int i = 0; i < s.noteCount; ++i)
            if (s.notes[static_cast<size_t> (i)].key == key)
                return i;
        return -1;
    };
    const auto expressEach = [&] (int32_t expressionId, double value)
    {
        for (int i = 0; i < s.noteCount; ++i)
            push.expression (expressionId, time, s.notes[static_cast<size_t> (i)], c, value);
    };

    if (size < 2)
        return;

    if (kind == 0x90 && size >= 3 && d2 > 0)
    {
        // A key struck again first ends the note it already holds. A key therefore appears at most
        // once per channel, and findKey has one possible answer.
        if (const int held = findKey (d1); held >= 0)
        {
            push.note (CLAP_EVENT_NOTE_OFF, time, s.notes[static_cast<size_t> (held)].id, c, d1, 0.0);
            removeAt (held);
        }
        // A full table gives up its oldest note, which also keeps the write at noteCount below
        // within the array.
        if (s.noteCount >= maxNotesPerChannel)
        {
            push.note (CLAP_EVENT_NOTE_OFF, time, s.notes[0].id, c, s.notes[0].key, 0.0);
            removeAt (0);
        }

        const NoteEntry entry { static_cast<uint32_t> (nextId), static_cast<int16_t> (d1) };
        // Wraps from the largest int32_t to 0, since adding 1 there would overflow into negative
        // ids.
        nextId = nextId == std::numeric_limits<int32_t>::max() ? 0 : nextId + 1;
        s.notes[static_cast<size_t> (s.noteCount++)] = entry;

        push.note (CLAP_EVENT_NOTE_ON, time, entry.id, c, d1, d2 / 127.0);
        // Expressions follow the note-on because they address a note the host must already know.
        // Tuning is sent even when it is 0; the other three go out only if a controller has set
        // them on this channel.
        push.expression (CLAP_NOTE_EXPRESSION_TUNING, time, entry, c, tuningFor (c));
        if (s.pressureSet)
            push.expression (CLAP_NOTE_EXPRESSION_PRESSURE, time, entry, c, s.pressure);
        if (s.brightnessSet)
            push.expression (CLAP_NOTE_EXPRESSION_BRIGHTNESS, time, entry, c, s.brightness);
        if (s.panSet)
            push.expression (CLAP_NOTE_EXPRESSION_PAN, time, entry, c, s.pan);
        return;
    }

    // A note-on with velocity 0 lands here and counts as a note-off with release velocity 0. A key
    // that is not in the table, for example one pushed out when the table was full, produces no
    // event.
    if (kind == 0x80 || kind == 0x90)
    {
        if (size < 3)
            return;
        if (const int held = findKey (d1); held >= 0)
        {
            const double velocity = kind == 0x80 ? d2 / 127.0 : 0.0;
            push.note (CLAP_EVENT_NOTE_OFF, time, s.notes[static_cast<size_t> (held)].id, c, d1, velocity);
            removeAt (held);
        }
        return;
    }

    if (kind == 0xE0)
    {
        if (size < 3)
            return;
        const double range = ranges.outputMode == 1 ? ranges.monoBend
                             : isMemberChannel (c)   ? ranges.memberBend
                                                     : ranges.managerBend;
        // The 14-bit value is centred on 8192. With d2 = 96 and d1 = 0 it is 12288, so (12288 -
        // 8192) / 8192 = 0.5, and a range of 48 gives 24 semitones.
        s.bend = ((d2 * 128 + d1) - 8192) / 8192.0 * range;

        // The manager's bend moves the whole zone, so held notes on each channel get a new sum.
        // With channel 0 at 1 semitone and channel 3 at 2, their notes are tuned to 1 and 3.
        if (mpeWithoutMultiChannel() && c == 0)
        {
            for (int k = 0; k < numChannels; ++k)
            {
                const auto& sk = channels[static_cast<size_t> (k)];
                const double tuning = clampTuning ((k == 0 ? 0.0 : channels[0].bend) + sk.bend);
                for (int i = 0; i < sk.noteCount; ++i)
                    push.expression (CLAP_NOTE_EXPRESSION_TUNING, time, sk.notes[static_cast<size_t> (i)], k, tuning);
            }
        }
        else
        {
            expressEach (CLAP_NOTE_EXPRESSION_TUNING, tuningFor (c));
        }
        return;
    }

    if (kind == 0xD0)
    {
        // Pressure on the manager channel is not tied to single notes, so it stays a MIDI message.
        if (! isMemberChannel (c))
        {
            push.midi (time, data, size);
            return;
        }
        s.pressure = d1 / 127.0;
        s.pressureSet = true;
        expressEach (CLAP_NOTE_EXPRESSION_PRESSURE, s.pressure);
        return;
    }

    // Key pressure reaches only the matching held note and is not stored. A later note starts from
    // the channel's pressure instead.
    if (kind == 0xA0)
    {
        if (size < 3)
            return;
        for (int i = 0; i < s.noteCount; ++i)
            if (s.notes[static_cast<size_t> (i)].key == d1)
                push.expression (CLAP_NOTE_EXPRESSION_PRESSURE, time, s.notes[static_cast<size_t> (i)], c, d2 / 127.0);
        return;
    }

    if (kind == 0xB0 && size >= 3)
    {
        switch (d1)
        {
            // Data entry and the parameter-number selectors are not forwarded. Bends leave here as
            // semitones already scaled by the stored ranges.
            case 6:
            case 38:
            case 98:
            case 99:
            case 100:
            case 101:
                return;

            // Both controllers end the held notes by id, and the controller message itself is not
            // passed on.
            case 120:
            case 123:
                for (int i = 0; i < s.noteCount; ++i)
                    push.note (CLAP_EVENT_NOTE_OFF, time, s.notes[static_cast<size_t> (i)].id, c,
                               s.notes[static_cast<size_t> (i)].key, 0.0);
                s.noteCount = 0;
                return;

            // With the set flags cleared, the next notes on this channel get no pressure,
            // brightness or pan expression until a new value arrives.
            case 121:
                s.bend = 0.0;
                s.pressure = 0.0;
                s.brightness = 0.5;
                s.pan = 0.5;
                s.pressureSet = s.brightnessSet = s.panSet = false;
                return;

            case 74:
                if (isMemberChannel (c))
                {
                    s.brightness = d2 / 127.0;
                    s.brightnessSet = true;
                    expressEach (CLAP_NOTE_EXPRESSION_BRIGHTNESS, s.brightness);
                    return;
                }
                break;

            case 10:
                if (isMemberChannel (c))
                {
                    // Two slopes put the centre and both ends on exact values: 0 gives 0.0, 64
                    // gives 64 / 128 = 0.5, and 127 gives 63 / 126 + 0.5 = 1.0.
                    s.pan = d2 > 64 ? (d2 - 64) / 126.0 + 0.5 : d2 / 128.0;
                    s.panSet = true;
                    expressEach (CLAP_NOTE_EXPRESSION_PAN, s.pan);
                    return;
                }
                break;

            default: break;
        }
    }

    // What has no per-note form ends up here, such as program changes, other controllers, and
    // brightness or pan on the manager channel.
    push.midi (time, data, size);
}

} // namespace tq
