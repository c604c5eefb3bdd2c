#include "processor/engine/ChannelRemapper.h"

#include <algorithm>

namespace tq
{

namespace
{
bool isNoteOn(const std::uint8_t* d, int n) noexcept { return n >= 3 && (d[0] & 0xf0) == 0x90 && d[2] > 0; }
bool isNoteEnd(const std::uint8_t* d, int n) noexcept
{
    return n >= 3 && ((d[0] & 0xf0) == 0x80 || ((d[0] & 0xf0) == 0x90 && d[2] == 0));
}
bool isChannelMessage(const std::uint8_t* d, int n) noexcept { return n >= 1 && d[0] >= 0x80 && d[0] < 0xf0; }
int channelOf(const std::uint8_t* d) noexcept { return (d[0] & 0x0f) + 1; }
// A controller that selects a registered parameter or enters its value.
bool isRpnController(const std::uint8_t* d, int n) noexcept
{
    return (d[0] & 0xf0) == 0xb0 && n >= 3 && (d[1] == 6 || d[1] == 38 || d[1] == 100 || d[1] == 101);
}
}  // namespace

ChannelRemapper::ChannelRemapper()
{
    scratch.ensureSize(32768);
    setChannelRange(1, 8);
}

void ChannelRemapper::setChannelRange(int low, int high) noexcept
{
    lowChannel = std::clamp(low, 1, 15);
    highChannel = std::clamp(high, lowChannel, 15);
    const int pool = highChannel - lowChannel + 1;
    outputChannel[0] = 1;
    for (int c = 2; c <= 15; ++c)
        outputChannel[static_cast<size_t>(c - 1)] = lowChannel + (c - 2) % pool;
    outputChannel[15] = 16;
    rangeSent.fill(false);
    busy.fill(0);
    cursor = 0;
    selecting = 0;
    samplesSinceSelect = 0;
    heldCount = 0;
}

void ChannelRemapper::remapChannels(juce::MidiBuffer& midi, const NoteView* notes, const PlaybackEngine* engine,
                                    int bendRange, int blockSamples, int tickSamples) noexcept
{
    const bool indexed = notes != nullptr && engine != nullptr && engine->getNoteIndex().covers(*notes);
    const std::uint32_t own = indexed ? engine->getNoteIndex().ownChannels() & 0xfffeu : 0u;
    std::uint32_t sent = 0;
    for (int ch = 1; ch <= 15; ++ch)
        sent |= rangeSent[static_cast<size_t>(ch - 1)] ? 1u << ch : 0u;
    if (midi.isEmpty() && selecting == 0 && heldCount == 0 && (own & ~sent) == 0)
        return;

    const int pool = highChannel - lowChannel + 1;
    std::array<int, 17> first{};   // by source channel: sample of its first note-on, -1 none
    std::array<int, 17> fresh{};   // by source channel: output channel of its new note
    std::array<bool, 17> taken{};  // by output channel: assigned in this block
    first.fill(-1);
    fresh.fill(0);

    // Pass 1: a channel for the first note-on of every member channel.
    bool setupInBlock = false;  // the engine's set-up: its copies reach the channels it misses
    for (const auto meta : midi)
    {
        const auto* d = meta.data;
        if (isChannelMessage(d, meta.numBytes) && channelOf(d) == 2 && isRpnController(d, meta.numBytes))
            setupInBlock = true;
        if (!isChannelMessage(d, meta.numBytes) || !isNoteOn(d, meta.numBytes))
            continue;
        const int c = channelOf(d);
        if (c < 2 || c > 15 || first[static_cast<size_t>(c)] >= 0)
            continue;
        first[static_cast<size_t>(c)] = meta.samplePosition;

        int chosen = 0;
        if (notes != nullptr && engine != nullptr)
        {
            const auto& slot = engine->getMemberSlots()[static_cast<size_t>(c - 2)];
            if (slot.active)
                if (const auto* note = engine->findNote(*notes, slot.noteId))
                    if (note->och >= 1 && note->och <= 15)
                        chosen = note->och;
        }
        if (chosen == 0)
        {
            for (int i = 0; i < pool; ++i)
            {
                const int b = lowChannel + (cursor + i) % pool;
                if (busy[static_cast<size_t>(b - 1)] == 0 && !taken[static_cast<size_t>(b)])
                {
                    chosen = b;
                    cursor = (cursor + i + 1) % pool;
                    break;
                }
            }
        }
        if (chosen == 0)
        {
            chosen = lowChannel + cursor % pool;
            cursor = (cursor + 1) % pool;
        }
        fresh[static_cast<size_t>(c)] = chosen;
        taken[static_cast<size_t>(chosen)] = true;
    }

    // The channels that the engine's set-up (its members' bend-range messages) reaches through
    // the current map, and those it must reach: the pool and every channel a note of the list
    // has as its own. The others get the first member's set-up messages beside it, at their
    // samples (a host that records on a beat grid keeps each on its own tick, in order).
    std::uint32_t reached = 0, wanted = 0;
    for (int c = 2; c <= 15; ++c)
        reached |= 1u << outputChannel[static_cast<size_t>(c - 1)];
    for (int ch = lowChannel; ch <= highChannel; ++ch)
        wanted |= 1u << ch;
    wanted |= own;
    const std::uint32_t filled = wanted & ~reached;

    const int range = std::clamp(bendRange, 1, 96);
    std::array<bool, 17> seen{};
    scratch.clear();

    auto addController = [this](int sample, int channel, int number, int value) {
        const std::uint8_t bytes[3] = {static_cast<std::uint8_t>(0xb0 | (channel - 1)), static_cast<std::uint8_t>(number),
                                       static_cast<std::uint8_t>(value & 0x7f)};
        scratch.addEvent(bytes, 3, sample);
    };
    auto select = [&](int sample, int channel) {
        addController(sample, channel, 101, 0);
        addController(sample, channel, 100, 0);
    };
    std::array<int, 17> valueAt{};  // by output channel: the sample of its range's value in this block, -1 none
    valueAt.fill(-1);
    auto enter = [&](int sample, int channel) {
        addController(sample, channel, 6, range);
        addController(sample, channel, 38, 0);
        rangeSent[static_cast<size_t>(channel - 1)] = true;
        valueAt[static_cast<size_t>(channel)] = sample;
    };

    // A channel a note has of its own that no set-up reached: its range ahead of its notes.
    const int tick = std::max(tickSamples, 0);
    const bool fits = blockSamples <= 0 || tick < blockSamples;
    if (selecting != 0)
    {
        const auto due = static_cast<int>(std::max<std::int64_t>(0, tick - samplesSinceSelect));
        if (blockSamples <= 0 || due < blockSamples)
        {
            for (int ch = 1; ch <= 15; ++ch)
                if ((selecting >> ch) & 1u)
                    enter(due, ch);
            selecting = 0;
        }
        else
            samplesSinceSelect += blockSamples;
    }
    else if (const std::uint32_t ahead = setupInBlock ? 0u : own & filled & ~sent; ahead != 0)
    {
        for (int ch = 1; ch <= 15; ++ch)
            if ((ahead >> ch) & 1u)
            {
                select(0, ch);
                if (fits)
                    enter(tick, ch);
            }
        if (!fits)
        {
            selecting = ahead;
            samplesSinceSelect = blockSamples;
        }
    }

    // Pass 2: route every message. A note-on that would go out before its channel's range value
    // follows it a tick later where the block has room, else on its sample; the note's later
    // messages in the block follow the note-on. Where the value is due in a later block, the
    // note-on and its source channel's later messages wait for it.
    std::array<int, 17> delayedTo{};  // by source channel: where its note-on went, -1 not moved
    delayedTo.fill(-1);

    // What waited for a value that went out now goes right after it; what still waits keeps
    // its source channel's later messages behind it.
    std::uint32_t holding = 0;  // by source channel
    {
        int kept = 0;
        for (int k = 0; k < heldCount; ++k)
        {
            const auto& h = held[static_cast<size_t>(k)];
            if (((selecting >> h.out) & 1u) != 0 || ((holding >> h.source) & 1u) != 0)
            {
                holding |= 1u << h.source;
                held[static_cast<size_t>(kept++)] = h;
                continue;
            }
            const int at = std::max({ valueAt[h.out], delayedTo[h.source], 0 });
            scratch.addEvent(h.bytes, h.size, at);
            delayedTo[h.source] = at;
        }
        heldCount = kept;
    }
    const auto hold = [&](const std::uint8_t* bytes, int size, int source, int out) {
        if (heldCount >= kHeldCapacity)
            return false;
        auto& h = held[static_cast<size_t>(heldCount++)];
        std::copy(bytes, bytes + size, h.bytes);
        h.size = static_cast<std::uint8_t>(size);
        h.source = static_cast<std::uint8_t>(source);
        h.out = static_cast<std::uint8_t>(out);
        holding |= 1u << source;
        return true;
    };

    for (const auto meta : midi)
    {
        const auto* d = meta.data;
        const int n = meta.numBytes;
        const int f = meta.samplePosition;
        if (!isChannelMessage(d, n))
        {
            scratch.addEvent(d, n, f);
            continue;
        }
        const int c = channelOf(d);
        if (c == 1 || c == 16)
        {
            if (!(c == 1 && isRpnController(d, n)))
                scratch.addEvent(d, n, f);
            continue;
        }

        const auto sc = static_cast<size_t>(c);
        const int current = outputChannel[sc - 1];
        const bool noteOn = isNoteOn(d, n);
        const bool noteEnd = isNoteEnd(d, n);
        int out;
        if (first[sc] < 0)
            out = current;
        else if (noteOn)
        {
            out = fresh[sc];
            seen[sc] = true;
        }
        else if (f < first[sc] - 1)
            out = current;
        else if (f == first[sc] && !seen[sc]
                 && (noteEnd || ((d[0] & 0xf0) == 0xe0 && n >= 3 && d[1] == 0x00 && d[2] == 0x40)))
            out = current;
        else if (noteEnd)
            out = seen[sc] ? fresh[sc] : current;
        else
            out = fresh[sc];

        const auto so = static_cast<size_t>(out - 1);
        const bool rpn = isRpnController(d, n);
        if (rpn && d[1] == 6)
            rangeSent[so] = true;
        if (rpn && c == 2)
            for (int ch = 1; ch <= 15; ++ch)
                if ((filled >> ch) & 1u)
                {
                    addController(f, ch, d[1], d[2]);
                    rangeSent[static_cast<size_t>(ch - 1)] = rangeSent[static_cast<size_t>(ch - 1)] || d[1] == 6;
                }

        if (noteOn && !rangeSent[so] && ((selecting >> out) & 1u) == 0)
        {
            // the select a tick ahead of the value where the block has room for it, else the
            // value a tick after the select, in a later block if this one is too short
            const int at = f < 2 ? 0 : f - 1;
            if (at - tick >= 0)
            {
                select(at - tick, out);
                enter(at, out);
            }
            else if (blockSamples <= 0 || at + tick < blockSamples)
            {
                select(at, out);
                enter(at + tick, out);
            }
            else
            {
                select(at, out);
                const std::int64_t since = blockSamples - at;
                samplesSinceSelect = selecting == 0 ? since : std::min(samplesSinceSelect, since);
                selecting |= 1u << out;
            }
        }

        std::uint8_t bytes[3] = {static_cast<std::uint8_t>((d[0] & 0xf0) | (out - 1)), n > 1 ? d[1] : std::uint8_t(0),
                                 n > 2 ? d[2] : std::uint8_t(0)};
        const bool waits = (noteOn && ((selecting >> out) & 1u) != 0) || ((holding >> c) & 1u) != 0;
        if (noteOn)
            ++busy[so];
        else if (noteEnd)
            busy[so] = std::max(busy[so] - 1, 0);
        if (waits && hold(bytes, std::min(n, 3), c, out))
            continue;

        int at = f;
        if (const int value = valueAt[static_cast<size_t>(out)]; noteOn && value > f)
        {
            at = blockSamples <= 0 || value + tick < blockSamples ? value + tick : value;
            delayedTo[sc] = at;
        }
        else if (f < delayedTo[sc])
            at = delayedTo[sc];

        scratch.addEvent(bytes, std::min(n, 3), at);
    }

    for (int c = 2; c <= 15; ++c)
        if (fresh[static_cast<size_t>(c)] != 0)
            outputChannel[static_cast<size_t>(c - 1)] = fresh[static_cast<size_t>(c)];

    scratch.swapWith(midi);
}

}  // namespace tq
