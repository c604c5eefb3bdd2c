#pragma once

// The plug-in builds' voice takes, opened and closed with the host's recording: a step of the
// editor's timer, and of what keeps the voice session while the host has deleted the editor
// (ClosedEditorVoice). Message thread only.

#include "editor/voice/VoiceEditorState.h"
#include "voice/takes/VoiceTake.h"

#include <functional>

namespace tq
{

class TonquillAudioProcessor;

struct PluginVoiceTakeSide
{
    TonquillAudioProcessor& processor;
    VoiceEditorState& voice;
    VoiceTakeHost& host;  // the take's lanes, hits, tips and trace
    VoiceTake* take;      // the take object (null: none)
    double position;      // beats
    juce::uint32 nowMs;
    std::function<void (const juce::String&, const juce::String&)> stoppedTip;  // the watchdog's tip
    std::function<void (double rate)> startTracker;  // a take's own tracker, when none runs
    std::function<void()> stopTracker;
};

void runPluginVoiceTakes (const PluginVoiceTakeSide& side);

// The tracker readied for a plug-in take or the live voice input at `rate`: its notes and
// bends go to the processor's timed queue.
void beginPluginVoiceTracker (TonquillAudioProcessor& p, double rate);

// The take operations over the recorder and one take object.
void fillVoiceTakeHooks (VoiceTakeHooks& hooks, InputRecorder& recorder, VoiceTake& take);

// `to` goes on with the plug-in take of `from` (its tempo, loop, cursor and open segment).
void continueVoiceTake (const VoiceTake& from, VoiceTake& to);

// What a voice session keeps from one holder to the next (the editor, the closed editor's keeper).
void copyVoiceSession (const VoiceEditorState& from, VoiceEditorState& to);

} // namespace tq
