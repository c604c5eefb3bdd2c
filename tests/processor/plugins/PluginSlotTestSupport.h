#pragma once

// Helpers of the tests that host the built test effect in the effect and generator slots.

#include "hosting/PluginFileRule.h"
#include "support/ScratchTempFile.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

#ifndef TQ_VST3_TQ_TEST_EFFECT_VST3_BUNDLE
#error "the build passes the test effect's bundle path"
#endif

namespace tq::test
{

inline juce::File testEffectBundle() { return juce::File (TQ_VST3_TQ_TEST_EFFECT_VST3_BUNDLE); }

// A rule that allows the folder the built bundles live in.
inline PluginFileRule buildFolderRule()
{
    return PluginFileRule::allowingFolders ({ testEffectBundle().getParentDirectory() });
}

// Runs the message loop until the condition holds or five seconds pass.
inline bool pumpUntil (const std::function<bool()>& condition)
{
    const auto end = juce::Time::getMillisecondCounter() + 5000;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    return true;
}

// Lets every message already posted run.
inline void pumpBriefly() { juce::MessageManager::getInstance()->runDispatchLoopUntil (50); }

// A folder that the test deletes again.
struct TempFolder
{
    TempFolder()
        : folder (tq::test::makeUniqueTempFolder ("tq-slot-test-"))
    {
    }
    ~TempFolder() { folder.deleteRecursively(); }

    // A ".vst3" bundle whose library is not a library.
    juce::File makeBrokenBundle (const juce::String& name) const
    {
        auto bundle = folder.getChildFile (name + ".vst3");
        // the same architecture folder as the built bundle's
        const auto arch = testEffectBundle().getChildFile ("Contents").findChildFiles (juce::File::findDirectories, false);
        auto lib = bundle.getChildFile ("Contents").getChildFile (arch.isEmpty() ? juce::String ("x86_64-linux") : arch[0].getFileName())
                       .getChildFile (name + ".so");
        lib.getParentDirectory().createDirectory();
        lib.replaceWithText ("not a library");
        return bundle;
    }

    juce::File folder;
};

} // namespace tq::test
