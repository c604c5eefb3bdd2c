#pragma once

// A big trigger-mode sketch and the message thread's edits of its cues' notes, as the roll makes
// them, for the real processor: shared by the trigger tests and the trigger benchmark.

#include "processor/core/TonquillAudioProcessor.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace tq::trigger_edits
{

// A stopped host at 120 BPM in 4/4, so the processor's own transport plays.
class StoppedHost : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setPpqPosition(0.0);
        info.setBpm(120.0);
        info.setIsPlaying(false);
        info.setTimeSignature(TimeSignature{ 4, 4 });
        return info;
    }
};

// Notes with 17 points on each of their pitch, pressure and slide curves, 20 a beat.
inline NoteList denseSketch(int count)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    NoteList notes;
    notes.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        NoteData n;
        n.nn = 40 + i % 40;
        n.start = i * 0.05;
        n.len = 0.25 + unit(rng) * 1.5;
        for (int k = 0; k <= 16; ++k)
        {
            n.PP.push_back(PitchPoint{ k / 16.0, 0.5 * std::sin(k + i), 0.0, 0.0, 0.0, 0.0 });
            n.PressP.push_back(CCPoint{ k / 16.0, unit(rng) });
            n.SlideP.push_back(CCPoint{ k / 16.0, unit(rng) });
        }
        n.prEd = n.slEd = true;
        notes.push_back(n);
    }
    return notes;
}

// `count` cues of `length` beats on keys 60 up, each looping its last two beats while its key
// is held, published; trigger mode on, POLY or MONO.
inline void playLoopingCues(TonquillAudioProcessor& p, int count, double length, bool poly)
{
    std::vector<TriggerCue> cues;
    for (int i = 0; i < count; ++i)
    {
        TriggerCue c;
        c.note = 60 + i;
        c.beat = i * length;
        c.endBeat = c.beat + length;
        c.loopBack = c.beat + 2.0;
        cues.push_back(c);
    }
    p.triggerCues = cues;
    p.publishTriggerCues();
    p.triggerLoopWhileHeld.store(true);
    p.block.playbackMode.store(1);
    p.block.triggerPolyMode.store(poly ? 1 : 0);
}

struct EditedNote
{
    int id;
    int pitch;
    double start;
};

// One edit, by step: a move, a transpose, a pitch point and a pressure point moved in update
// brackets, a delete and re-add; then what the editor's timers drain.
inline void editCueNote(TonquillAudioProcessor& p, EditedNote& n, int step)
{
    auto& seq = p.mainSequence;
    switch (step % 5)
    {
        case 0:
            n.start += step % 2 == 0 ? 0.01 : -0.01;
            seq.setNotePitchAndStartById(n.id, n.pitch, n.start);
            break;
        case 1:
            n.pitch += step % 2 == 0 ? 1 : -1;
            seq.setNotePitchAndStartById(n.id, n.pitch, n.start);
            break;
        case 2:
            seq.beginUpdate();
            seq.movePitchPoint(n.id, 3, 3.0 / 16.0, 0.1 * (step % 7));
            seq.endUpdate();
            break;
        case 3:
            seq.beginUpdate();
            seq.movePressurePoint(n.id, 2, 2.0 / 16.0, 0.1 * (step % 9));
            seq.endUpdate();
            break;
        default:
            if (const auto* stored = seq.findNote(n.id))
            {
                const NoteData copy = *stored;
                seq.removeNoteById(n.id);
                n.id = seq.addNoteCopy(copy);
            }
            break;
    }
    seq.flushPendingCCLanesAndPurge();
    p.serviceTriggerPublishing();
}

// One change of the trigger keys held on channel 2 (keys 60 up, one a cue): a press while fewer
// than three are down (or, below six, half the time), else a release of one of them.
inline void pressOrReleaseCueKey(std::vector<int>& held, std::mt19937& rng, juce::MidiBuffer& midi, int cues)
{
    if (held.size() < 3 || (held.size() < 6 && rng() % 2 == 0))
    {
        int key = 60 + static_cast<int>(rng() % static_cast<unsigned>(cues));
        while (std::find(held.begin(), held.end(), key) != held.end())
            key = 60 + (key - 60 + 1) % cues;
        held.push_back(key);
        midi.addEvent(juce::MidiMessage::noteOn(2, key, static_cast<juce::uint8>(100)), 3);
    }
    else
    {
        const auto at = held.begin() + static_cast<std::ptrdiff_t>(rng() % held.size());
        midi.addEvent(juce::MidiMessage::noteOff(2, *at), 3);
        held.erase(at);
    }
}

}  // namespace tq::trigger_edits
