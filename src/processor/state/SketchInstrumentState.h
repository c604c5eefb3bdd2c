#pragma once

// The instrument switches and the SoundFont and sampler attributes of the sketch document,
// and the generation-numbered jobs that load the files a document names.

#include <juce_core/juce_core.h>

namespace tq
{

class TonquillAudioProcessor;

// "useBuiltInSynth" .. the "bisSf" attributes, the built-in synth's attributes and children,
// then the "bisSmp" attributes.
void writeInstrumentState(TonquillAudioProcessor& processor, juce::XmlElement& root);

// Instrument kind, SoundFont player (by job), built-in synth, sampler (values at once, file by
// job). Jobs run at once on the message thread, else they are posted to it.
void readInstrumentState(TonquillAudioProcessor& processor, const juce::XmlElement& root);

}  // namespace tq
