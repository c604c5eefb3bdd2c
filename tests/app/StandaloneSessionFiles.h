#pragma once

// The files of the real standalone program's session as tests lay them out and read them back:
// its state file in the home (the framework's properties file named after the program), the
// autosave folder, and sketches with a number of notes made by a processor in the test.

#include "StandaloneUser.h"
#include "support/ProcessorOfType.h"

#include "processor/core/TonquillAudioProcessor.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <optional>

namespace tq::test
{

inline juce::File stateFileIn (const juce::File& home)
{
    return home.getChildFile (".Tonquill").getChildFile ("Tonquill.settings");
}

inline juce::File autosavesIn (const juce::File& home)
{
    return userConfigFolder (home).getChildFile ("Tonquill").getChildFile ("Autosaves");
}

inline juce::PropertiesFile::Options stateOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Tonquill";
    options.filenameSuffix = ".settings";
    options.millisecondsBeforeSaving = -1;
    return options;
}

// A sketch's state with `count` notes (pitches from 40 on, beats from 0 on).
inline juce::MemoryBlock sketchWithNotes (int count, const juce::File& sketchFile = {})
{
    auto processor = makeProcessorOfType (juce::AudioProcessor::wrapperType_Standalone);
    for (int i = 0; i < count; ++i)
        processor->mainSequence.addNote (40 + i, 2.0 * i, 1.0);
    if (sketchFile != juce::File())
        processor->setSketchFile (sketchFile);
    juce::MemoryBlock state;
    processor->getStateInformation (state);
    return state;
}

// The notes of a state or a sketch file's bytes; nothing when they do not load.
inline std::optional<int> notesIn (const juce::MemoryBlock& state)
{
    if (state.getSize() == 0)
        return std::nullopt;
    auto processor = makeProcessorOfType (juce::AudioProcessor::wrapperType_Standalone);
    processor->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    if (! processor->hasRestoredState.load())
        return std::nullopt;
    return processor->mainSequence.getNumNotes();
}

inline std::optional<int> notesIn (const juce::File& sketch)
{
    juce::MemoryBlock bytes;
    if (! sketch.loadFileAsData (bytes))
        return std::nullopt;
    return notesIn (bytes);
}

// The sketch of the program's last saved session.
inline juce::MemoryBlock savedSession (const juce::File& home)
{
    juce::PropertiesFile file (stateFileIn (home), stateOptions());
    juce::MemoryBlock state;
    state.fromBase64Encoding (file.getValue ("filterState"));
    return state;
}

inline void writeSession (const juce::File& home, const juce::MemoryBlock& state)
{
    ASSERT_TRUE (stateFileIn (home).getParentDirectory().createDirectory().wasOk());
    juce::PropertiesFile file (stateFileIn (home), stateOptions());
    file.setValue ("filterState", state.toBase64Encoding());
    ASSERT_TRUE (file.save());
}

inline juce::Array<juce::File> autosaveFiles (const juce::File& home)
{
    return autosavesIn (home).findChildFiles (juce::File::findFiles, false, "*-autosave-*.tq");
}

} // namespace tq::test
