#pragma once

// Plays the notes of the playlist's trigger patterns as channel-14 note-ons and note-offs in
// the block's incoming MIDI, where the trigger handling takes them like played keys. A note
// joined after its start reports how far into it playback begins.

#include "model/SharedNotes.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <array>
#include <cstdint>

namespace tq
{

class TriggerPatternPlayer
{
public:
    static constexpr int kNumEntries = 16;
    static constexpr int kChannel = 14;

    struct PatternVoice
    {
        bool active = false;
        std::int32_t noteNumber = -1;
        double start = 0.0;
        double end = 0.0;
    };

    // One block: x = start beat, L = length in beats, n = samples. `noteOffsets` holds one
    // entry per note number: the beats already played of a note joined after its start.
    void renderBlock(bool playing, double x, double L, int n, NoteView notes, std::array<double, 128>& noteOffsets,
                     juce::MidiBuffer& midi) noexcept;
    void renderBlock(bool playing, double x, double L, int n, const NoteData* notes, int count,
                     std::array<double, 128>& noteOffsets, juce::MidiBuffer& midi) noexcept
    {
        renderBlock(playing, x, L, n, notes != nullptr ? NoteView(notes, static_cast<size_t>(std::max(count, 0))) : NoteView(),
                    noteOffsets, midi);
    }

    bool hasActiveEntries() const noexcept;
    // Forgets the sounding notes without ending them (their receiver was reset elsewhere).
    void markSilent() noexcept
    {
        entries = {};
        running = false;
    }

    const std::array<PatternVoice, kNumEntries>& getEntries() const noexcept { return entries; }
    bool isRunning() const noexcept { return running; }

private:
    std::array<PatternVoice, kNumEntries> entries{};
    bool running = false;
    double lastBlockEnd = 0.0;
};

}  // namespace tq
