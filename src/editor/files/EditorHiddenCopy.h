#pragma once

// The MPE check's hidden copy: a second instance of the hosted synth, made with the framework's
// asynchronous creation, given the synth's saved state, tested on a worker thread of its own
// and released and deleted on the message thread, whether or not the editor still exists.

#include "editor/seams/MpeCheck.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace tq
{

class TonquillAudioProcessorEditor;
using EditorRef = juce::Component::SafePointer<TonquillAudioProcessorEditor>;

struct HiddenCopyRequest
{
    juce::MemoryBlock state;   // the hosted synth's saved state
    double sampleRate = 44100.0;
    int bendRange = 48;        // expected per-note bend range, semitones
    juce::String name;         // the synth's name, for the report
    MpeCheckFunction check;    // the behaviour test; an empty one reports an error
};

inline constexpr int kHiddenCopyBlockSize = 512;
inline constexpr const char* kNoSecondCopyText = "could not load a second copy";

// Starts the asynchronous creation of the hidden copy; its end goes to onHiddenCopyLoaded.
void createHiddenCopy (juce::AudioPluginFormatManager& formats, const juce::PluginDescription& description,
                       HiddenCopyRequest request, EditorRef editor);

// The creation's completion (message thread): with an instance, the state goes in, the buses
// are enabled, the instance is prepared and the test starts on a new worker thread; without
// one, the failure is reported. An editor that is gone gets nothing and the instance is
// deleted here.
void onHiddenCopyLoaded (EditorRef editor, std::unique_ptr<juce::AudioPluginInstance> instance,
                         const juce::String& error, HiddenCopyRequest request);

// Worker thread: runs the test, then hands the instance and the result to the message thread.
void runHiddenCopyMpeCheck (std::shared_ptr<juce::AudioPluginInstance> instance, HiddenCopyRequest request,
                            EditorRef editor);

} // namespace tq
