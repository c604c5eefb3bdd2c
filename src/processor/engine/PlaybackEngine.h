#pragma once

// Turns the playback note list into MIDI, one audio block at a time: the MPE path (a lower
// zone, channel 1 manager, one member channel 2..15 per note with its own bend, pressure,
// slide and pan) and the MonoBend path (every note on channel 1, one pitch wheel driven by
// one held note). Runs on the audio thread: no lock, no allocation beyond the growth of the
// output buffer (trace lines aside, which are built only while the trace log is on).

#include "model/SharedNotes.h"
#include "processor/engine/ExpressionModulation.h"
#include "processor/engine/MidiEventQueue.h"
#include "model/playback/PlaybackNoteIndex.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>

namespace tq
{

class PlaybackEngine
{
public:
    static constexpr int kNumMemberSlots = 14;
    static constexpr int kNumHeldNotes = 16;
    static constexpr int kNumCcRoutes = 8;
    static constexpr int kNumTriggerSlots = 8;

    // One member channel; slot k drives channel k + 2.
    struct MemberSlot
    {
        bool active = false;
        std::int32_t noteId = -1;
        std::int32_t noteNumber = 0;
        double start = 0.0;
        double end = 0.0;
        std::int32_t lastBend = 8192;
        std::int32_t lastPressure = 0;
        std::int32_t lastSlide = 0;
        std::int32_t lastPan = 0;
        std::int32_t noteOnSample = -1;  // note-on sent in the current block, else -1
    };

    // One note sounding on the MonoBend channel.
    struct HeldNote
    {
        bool active = false;
        std::int32_t noteId = -1;
        std::int32_t noteNumber = 0;
        double start = 0.0;
        double end = 0.0;
    };

    PlaybackEngine();

    // Written by the caller between blocks (the roll sets soloCount and holdEditedNotes from
    // the message thread; the processor rewrites the modulation inputs every block).
    std::atomic<std::int32_t> soloCount{0};
    std::atomic<bool> resyncRequested{false};
    std::array<CcRoute, kNumCcRoutes> ccRoutes{};
    std::int32_t ccRouteCount = 0;
    std::array<ExpressionModulation, kNumTriggerSlots> slotModulation{};
    ExpressionModulation globalModulation{};
    bool slotModulationEnabled = false;
    std::atomic<bool> holdEditedNotes{false};
    std::atomic<bool> tieOnResync{false};
    // The MIDI goes to a host that may record it from its transport's start: the set-up of
    // a start (either output mode's) then waits a few ticks of a host's beat grid and spreads over ticks of its own.
    bool spreadSetupForHost = false;
    // The host's MIDI of this block holds a note-on, and the host records (both written by the
    // caller before each block): a relocate while it records begins a take too.
    bool hostNoteInBlock = false;
    bool hostRecording = false;
    // The block size the host prepared (0: not known).
    int hostBlockSize = 0;

    // Setters; each returns the stored value. A changed range or wheel flag resends the setup.
    int setMpeBendRange(int semitones) noexcept;
    int setManagerBendRange(int semitones) noexcept;
    int setMonoBendRange(int semitones) noexcept;
    void setMpeWheelEnabled(bool enabled) noexcept;
    void setOutputMode(int mode) noexcept;
    void requestResync() noexcept { resyncRequested.store(true); }

    double getMpeBendRange() const noexcept { return mpeBendRange; }
    double getManagerBendRange() const noexcept { return managerBendRange; }
    double getMonoBendRange() const noexcept { return monoBendRange; }
    bool isMpeWheelEnabled() const noexcept { return mpeWheelEnabled; }
    int getOutputMode() const noexcept { return outputMode; }
    std::int32_t getActiveMemberCount() const noexcept { return activeMemberCount.load(); }

    // Indexes the note list that the following blocks play, so that their cost does not grow
    // with the notes outside them. Call it whenever the list was rebuilt or changed (it may
    // allocate); a block whose list the index does not cover searches the list directly.
    void indexNotes(NoteView notes);
    // Uses an index built elsewhere (with its list) until the next call of either; the index
    // must outlive its use by the following blocks. Allocation-free.
    void useNoteIndex(const PlaybackNoteIndex& index) noexcept { noteIndex = &index; }
    // Back to the engine's own index (what indexNotes() built last).
    void useOwnNoteIndex() noexcept { noteIndex = &ownIndex; }
    const PlaybackNoteIndex& getNoteIndex() const noexcept { return *noteIndex; }

    // Appends one block's messages to `midi`.
    void renderNotesForBlock(juce::MidiBuffer& midi, NoteView notes, double blockStartBeat,
                             double blockEndBeat, int numSamples, bool isPlaying) noexcept;

    void stop(juce::MidiBuffer& midi) noexcept;
    void reset() noexcept;
    void allMemberNotesOff(juce::MidiBuffer& midi) noexcept;
    void resetMemberSlots(juce::MidiBuffer& midi) noexcept;
    void releaseTriggerSlotNotes(juce::MidiBuffer& midi, int samplePosition, int triggerSlot) noexcept;

    // MonoBend path.
    void releaseHeldNotes(juce::MidiBuffer& midi) noexcept;
    std::int32_t chooseDrivingNote(NoteView notes) noexcept;

    // The prepare step clears these (setup resent, no previous block).
    void clearSetupSent() noexcept { setupSent = false; }
    void setLastBlockEnd(double beat) noexcept { lastBlockEnd = beat; }

    // Read access for the channel remapper, the editor and tests.
    const std::array<MemberSlot, kNumMemberSlots>& getMemberSlots() const noexcept { return memberSlots; }
    const std::array<HeldNote, kNumHeldNotes>& getHeldNotes() const noexcept { return heldNotes; }
    int getSlotCursor() const noexcept { return slotCursor; }
    bool isSetupSent() const noexcept { return setupSent; }
    // The sample where this block's start set-up ends and its notes begin (0: no set-up held
    // the block's notes back). Messages merged into the block go from it too.
    int getSetupEndSample() const noexcept { return setupEndSample; }
    // A host set-up goes on into the next block (its notes wait for it).
    bool isHostSetupUnderWay() const noexcept { return hostSetup.running; }
    bool isRangeSent() const noexcept { return rangeSent; }
    bool isPlayingRun() const noexcept { return wasPlaying; }
    double getLastBlockEnd() const noexcept { return lastBlockEnd; }
    std::int32_t getMonoLastBend() const noexcept { return monoLastBend; }

    // First note of `notes` with this id (through the index when it covers the list), or null.
    const NoteData* findNote(NoteView notes, std::int32_t id) const noexcept;
    // Its position in `notes`, or -1.
    int findNoteIndex(NoteView notes, std::int32_t id) const noexcept;

    // Conversions shared by both paths.
    static int bendValue(double semitones, double range) noexcept;
    // Samples of one tick of a recording host's beat grid in a block of n samples over `beats`:
    // at least 1, 0 without a grid.
    static int hostTickSamples(double beats, int n) noexcept;
    static int sevenBit(double curveValue) noexcept;
    static int triggerSlotOf(std::int32_t noteId) noexcept
    {
        return static_cast<int>((static_cast<std::uint32_t>(noteId) >> 20) & 7u);
    }

private:
    // MPE path.
    void renderMpe(NoteView notes, double x, double blockEnd, int n) noexcept;
    int sendMpeSetup(int at, int step, int n) noexcept;
    void sendBendSensitivity(int channel, int semitones, int at, int step, int n) noexcept;
    int allocateMemberSlot(int sample, bool* stole = nullptr) noexcept;
    void resyncActiveNotes(NoteView notes, double x, int n) noexcept;
    void mpeNoteOffPass(NoteView notes, double x) noexcept;
    void mpeNoteOnPass(NoteView notes, double from, double x, double blockEnd, int n) noexcept;
    void mpeStartNote(const NoteData& note, int noteIndex, double x, double blockEnd, int n) noexcept;
    void mpeSubSteps(NoteView notes, double x, double blockLength, int n) noexcept;
    bool hostSetupLetsNotesGo(NoteView notes, double x, double blockEnd, int n, bool start, bool& resync) noexcept;
    // Whether a host's take begins in this block, the set-up then due: at a start, and while the
    // host records at a relocate (what sounds ends unless tied) or a punch-in.
    bool hostTakeBegins(bool start, bool jumped, bool mpe) noexcept;
    void sendHostSetupTick(int tick, int at) noexcept;
    // Off the host path: what is left of a host set-up under way goes at once, at sample 0.
    void finishHostSetupAtOnce() noexcept;
    void sendWheelSetupTick(int tick, int at) noexcept;
    bool notesStartIn(NoteView notes, double x, double blockEnd, bool sounding) noexcept;
    void memberNotesOffQueued() noexcept;
    void freeMemberSlot(int k) noexcept;
    void recountMembers() noexcept;
    int noteVelocity(const NoteData& note) const noexcept;

    // MonoBend path.
    void renderMonoBend(NoteView notes, double x, double blockEnd, int n) noexcept;
    void monoResync(NoteView notes, double x, int n) noexcept;
    void monoNoteOffPass(NoteView notes, double x, double blockEnd, int n) noexcept;
    void monoNoteOnPass(NoteView notes, double from, double x, double blockEnd, int n) noexcept;
    void monoSubSteps(NoteView notes, double x, double blockLength, int n) noexcept;
    int allocHeldSlot(int sample) noexcept;
    void sendMonoExpression(const NoteData& note, double beat, int sample) noexcept;
    int chooseDrivingEntry(NoteView notes) noexcept;
    void recountHeld() noexcept;
    void releaseHeldNotesQueued() noexcept;

    // Shared.
    // Where a block's note-on pass starts: where the block before ended when the host's position
    // runs ahead of it by less than half a block (a rounding of the host's position; a note on
    // that boundary would be no block's), else at x.
    static double noteOnFrom(double previousEnd, double x, double blockEnd, bool resync) noexcept
    {
        return !resync && previousEnd >= 0.0 && previousEnd < x && x - previousEnd < 0.5 * (blockEnd - x) ? previousEnd : x;
    }
    bool sounds(const NoteData& note, double beat, int solo) const noexcept;
    bool startsIn(const NoteData& note, double a, double b, int solo) const noexcept;
    template <typename Fn> void forEachStartingIn(NoteView notes, double a, double b, Fn&& fn) noexcept;
    template <typename Fn> void forEachSpanning(NoteView notes, double x, Fn&& fn) noexcept;
    void traceBlockPath(bool mono) noexcept;
    void beginOutput(juce::MidiBuffer& midi) noexcept { queue.begin(midi); }
    void endOutput() noexcept { queue.flush(); }

    std::array<MemberSlot, kNumMemberSlots> memberSlots{};
    std::int32_t slotCursor = 0;
    bool wasPlaying = false;
    bool setupSent = false;
    int setupEndSample = 0;
    bool rangeSent = false;
    // The set-up for a host (either output mode's), one tick of its beat grid after another,
    // over blocks when they are short; the notes wait for its last tick.
    struct HostSetup
    {
        bool due = false;          // a start or relocate: it goes ahead of the run's first note
        bool running = false;      // ticks under way
        int tick = 0;              // the next tick of the plan
        int lastTick = 0;          // its last (the configuration's plan or the ranges' alone)
        int nextAt = 0;            // the next tick's sample, from the block's start
        bool resyncAfter = false;  // a resync waits for the last tick
        bool atStart = false;      // it is due for the host transport's start
    };
    HostSetup hostSetup;
    bool outputRestart = false;  // the next run restarts the output, not the host's transport
    bool hostWasRecording = false;  // in the block before
    double lastBlockEnd = -1.0;
    std::atomic<std::int32_t> activeMemberCount{0};
    double mpeBendRange = 48.0;
    double managerBendRange = 2.0;
    bool mpeWheelEnabled = false;
    std::int32_t outputMode = 0;
    bool outputModeChanged = false;
    double monoBendRange = 12.0;

    std::array<HeldNote, kNumHeldNotes> heldNotes{};
    std::int32_t monoLastBend = 8192;
    std::int32_t monoLastPressure = -1;
    std::int32_t monoLastSlide = -1;
    std::int32_t monoLastPan = -1;

    // Per block: the list index of each slot's note, and the sample of a note-on sent in
    // this block (-1 when none), so that a steal never ends a note before its own note-on.
    std::array<int, kNumMemberSlots> slotNoteIndex{};
    std::array<int, kNumMemberSlots> slotNoteOnThisBlock{};
    std::array<int, kNumHeldNotes> heldNoteOnThisBlock{};
    std::array<bool, kNumHeldNotes> heldStartedByResync{};

    PlaybackNoteIndex ownIndex;
    const PlaybackNoteIndex* noteIndex = &ownIndex;
    MidiEventQueue queue;
    std::int64_t lastMpePathTraceMs = 0;
    std::int64_t lastMonoPathTraceMs = 0;
    bool mpePathTraced = false;
    bool monoPathTraced = false;
};

// Notes of the list with a <= start < b (or sounding at x by their times), in list order.
template <typename Fn>
inline void PlaybackEngine::forEachStartingIn(NoteView notes, double a, double b, Fn&& fn) noexcept
{
    if (noteIndex->covers(notes))
    {
        const int count = noteIndex->collectStartingIn(a, b);
        const int* idx = noteIndex->results();
        for (int i = 0; i < count; ++i)
            fn(notes[static_cast<size_t>(idx[i])], idx[i]);
        return;
    }
    for (size_t i = 0; i < notes.size(); ++i)
        if (a <= notes[i].start && notes[i].start < b)
            fn(notes[i], static_cast<int>(i));
}

template <typename Fn>
inline void PlaybackEngine::forEachSpanning(NoteView notes, double x, Fn&& fn) noexcept
{
    if (noteIndex->covers(notes))
    {
        const int count = noteIndex->collectSpanning(x);
        const int* idx = noteIndex->results();
        for (int i = 0; i < count; ++i)
            fn(notes[static_cast<size_t>(idx[i])], idx[i]);
        return;
    }
    for (size_t i = 0; i < notes.size(); ++i)
        if (notes[i].start <= x && x < PlaybackNoteIndex::noteEnd(notes[i]))
            fn(notes[i], static_cast<int>(i));
}

}  // namespace tq
