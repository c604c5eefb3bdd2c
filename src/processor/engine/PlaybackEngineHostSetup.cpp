// The set-up for a host that records the MIDI output (the MPE configuration and ranges, or the
// Pitch Wheel mode's range): sent at every start and relocate, ahead of the run's first note,
// one tick of the host's beat grid after another, carried over as many blocks as it needs; the
// notes wait for its last tick.

#include "processor/engine/PlaybackEngine.h"

#include <algorithm>
#include <cmath>

namespace tq
{

namespace
{
constexpr int kManagerChannel = 1;

int lastSample(int n) noexcept { return n > 0 ? n - 1 : 0; }

// A host's beat grid for recorded MIDI (Ardour: 1920 ticks a beat). Ardour drops what a take's
// first tick holds and keeps one value of a controller per channel and tick, sorted by number:
// the set-up of a start goes a few ticks in, and a channel's messages that must stay in order
// go on ticks of their own (the two numbers that select a parameter together, then its value).
constexpr double kHostTicksPerBeat = 1920.0;
constexpr int kStartWaitTicks = 4;

// The plan, one entry a tick: the configuration (0, 1), every channel's bend range (2 to 4),
// the manager's wheel at its centre (5). In Pitch Wheel mode: channel 1's range (0, 1), its
// wheel at the centre (2).
constexpr int kConfigurationTick = 0, kRangesTick = 2, kCentreTick = 5;
constexpr int kWheelCentreTick = 2;
// How far ahead of a note the set-up starts: its wait, its ticks and a tick's rounding.
constexpr double kLookAheadTicks = kStartWaitTicks + kCentreTick + 2;

}  // namespace

int PlaybackEngine::hostTickSamples(double beats, int n) noexcept
{
    if (!(beats > 0.0) || n <= 0)
        return 0;
    const double tick = std::ceil(static_cast<double>(n) / beats / kHostTicksPerBeat);
    return tick < 1.0e6 ? std::max(static_cast<int>(tick), 1) : 1000000;
}

void PlaybackEngine::sendHostSetupTick(int tick, int at) noexcept
{
    if (outputMode == 1)
    {
        sendWheelSetupTick(tick, at);
        return;
    }
    const auto members = [&](auto&& send) {
        for (int c = kManagerChannel; c <= 15; ++c)
            send(c);
    };
    switch (tick)
    {
        case 0:
            queue.controller(at, kManagerChannel, 101, 0);
            queue.controller(at, kManagerChannel, 100, 6);
            break;
        case 1:
            queue.controller(at, kManagerChannel, 6, 14);
            queue.controller(at, kManagerChannel, 38, 0);
            break;
        case 2:
            members([&](int c) {
                queue.controller(at, c, 101, 0);
                queue.controller(at, c, 100, 0);
            });
            break;
        case 3:
            members([&](int c) {
                const int range = c == kManagerChannel ? (mpeWheelEnabled ? static_cast<int>(managerBendRange) : 0)
                                                       : static_cast<int>(mpeBendRange);
                queue.controller(at, c, 6, range & 0x7f);
                queue.controller(at, c, 38, 0);
            });
            break;
        case 4:
            members([&](int c) {
                queue.controller(at, c, 101, 127);
                queue.controller(at, c, 100, 127);
            });
            break;
        default:
            queue.pitchBend(at, kManagerChannel, 8192);
            break;
    }
}

void PlaybackEngine::sendWheelSetupTick(int tick, int at) noexcept
{
    switch (tick)
    {
        case 0:
            queue.controller(at, kManagerChannel, 101, 0);
            queue.controller(at, kManagerChannel, 100, 0);
            break;
        case 1:
            queue.controller(at, kManagerChannel, 6, static_cast<int>(monoBendRange) & 0x7f);
            queue.controller(at, kManagerChannel, 38, 0);
            break;
        default:
            queue.pitchBend(at, kManagerChannel, 8192);
            monoLastBend = 8192;
            break;
    }
}

bool PlaybackEngine::notesStartIn(NoteView notes, double x, double blockEnd, bool sounding) noexcept
{
    const int solo = soloCount.load(std::memory_order_relaxed);
    bool any = false;
    forEachStartingIn(notes, x, blockEnd, [&](const NoteData& note, int) { any = any || startsIn(note, x, blockEnd, solo); });
    if (!any && sounding)
        forEachSpanning(notes, x, [&](const NoteData& note, int) { any = any || sounds(note, x, solo); });
    return any;
}

// Sends what is due of the set-up in this block; true when the block's notes may go (from the
// set-up's last tick on), false when they wait for a later block.
bool PlaybackEngine::hostSetupLetsNotesGo(NoteView notes, double x, double blockEnd, int n, bool takeBegins,
                                          bool& resync) noexcept
{
    auto& h = hostSetup;
    const double L = blockEnd - x;
    const int step = hostTickSamples(L, n);
    if (!h.running && (!setupSent || !rangeSent))
    {
        // A take's set-up waits for beat 0 (a host may roll its latency ahead of it) and, while
        // the host records, for the take's first note, sounding or starting, the sketch's or
        // the host's: a host that rolls ahead of a later start records from there only. After
        // the take's first block it goes far enough ahead of the note not to hold it back.
        if (h.due && !(blockEnd > 0.0))
            return true;
        if (h.due && hostRecording)
        {
            // A host may roll its latency ahead of its start and begin the take where it cuts
            // the block short: a note sounding at the start of a short first block waits, with
            // the set-up, for the next block.
            if (takeBegins && h.atStart && n < hostBlockSize && !hostNoteInBlock && notesStartIn(notes, x, x, true))
            {
                h.resyncAfter = true;
                setupEndSample = lastSample(n);
                return false;
            }
            const double ahead = takeBegins ? 0.0 : kLookAheadTicks / kHostTicksPerBeat;
            if (!hostNoteInBlock && !notesStartIn(notes, x, blockEnd + ahead, resync || h.resyncAfter))
                return true;
        }
        const int zero = x < 0.0 && blockEnd > 0.0 && L > 0.0 ? static_cast<int>(std::ceil(-x / L * n)) : 0;
        const bool wheel = outputMode == 1;
        h.running = true;
        h.tick = setupSent && !wheel ? kRangesTick : kConfigurationTick;
        h.lastTick = wheel ? kWheelCentreTick : (setupSent ? kCentreTick - 1 : kCentreTick);
        h.nextAt = zero + (h.due ? kStartWaitTicks * step : 0);
        h.due = false;
        setupSent = true;
        rangeSent = true;
    }
    if (!h.running)
        return true;

    while (h.tick <= h.lastTick && (h.nextAt <= lastSample(n) || step == 0))
    {
        const int at = std::min(h.nextAt, lastSample(n));
        sendHostSetupTick(h.tick, at);
        if (h.tick == h.lastTick)
            setupEndSample = at;
        ++h.tick;
        h.nextAt += step;
    }
    if (h.tick > h.lastTick)
    {
        h.running = false;
        resync = resync || h.resyncAfter;
        h.resyncAfter = false;
        if (setupEndSample > 0)
            queue.holdFromHere(setupEndSample);
        return true;
    }

    // Not done in this block: its notes wait (what the host merges goes at its end), and the
    // notes sounding when the set-up ends start then.
    h.nextAt -= n;
    h.resyncAfter = true;
    setupEndSample = lastSample(n);
    return false;
}

void PlaybackEngine::finishHostSetupAtOnce() noexcept
{
    for (auto& h = hostSetup; h.running && h.tick <= h.lastTick; ++h.tick)
        sendHostSetupTick(h.tick, 0);
    hostSetup = HostSetup{};
}

bool PlaybackEngine::hostTakeBegins(bool start, bool jumped, bool mpe) noexcept
{
    const bool punchedIn = hostRecording && !hostWasRecording && !start;
    hostWasRecording = hostRecording;
    const bool cut = jumped && hostRecording && !tieOnResync.load(std::memory_order_relaxed);
    if (cut)
    {
        if (mpe)
            memberNotesOffQueued();
        else
            releaseHeldNotesQueued();
    }
    if (cut || punchedIn)
    {
        setupSent = false;
        hostSetup.running = false;
    }
    const bool take = start || (hostRecording && (jumped || punchedIn));
    if (take)
    {
        hostSetup.due = !setupSent || !rangeSent || hostSetup.due;
        hostSetup.atStart = start;
    }
    return take;
}

}  // namespace tq
