#pragma once

// A monotone espeak-ng voice for sung test material.

#include "support/TestSupport.h"
#include "support/ToolRun.h"

#include <juce_core/juce_core.h>

namespace tq::test
{

// An espeak-ng data folder of links to the installed one whose variant `tqmono` speaks a
// monotone at `hz` (a variant's `pitch F F` has no range, `flutter 0` no wobble); the folder to
// pass as --path, empty when espeak-ng is missing.
inline juce::File monotoneVoiceData (const test::TempFolder& dir, int hz)
{
    const auto version = test::runTool ({ "espeak-ng", "--version" });
    const auto installed = juce::File (version.fromFirstOccurrenceOf ("Data at:", false, false).trim());
    if (! installed.isDirectory())
        return {};
    const auto root = dir.child ("espeak-" + juce::String (hz));
    const auto data = root.getChildFile ("espeak-ng-data");
    const auto variants = data.getChildFile ("voices").getChildFile ("!v");
    if (! variants.isDirectory())
    {
        variants.createDirectory();
        for (const auto& f : installed.findChildFiles (juce::File::findFilesAndDirectories, false))
            if (f.getFileName() != "voices")
                f.createSymbolicLink (data.getChildFile (f.getFileName()), true);
        for (const auto& f : installed.getChildFile ("voices").findChildFiles (juce::File::findFilesAndDirectories, false))
            if (f.getFileName() != "!v")
                f.createSymbolicLink (data.getChildFile ("voices").getChildFile (f.getFileName()), true);
    }
    variants.getChildFile ("tqmono").replaceWithText ("name tqmono\ngender male\npitch " + juce::String (hz) + " " + juce::String (hz)
                                                      + "\nflutter 0\n");
    return root;
}

} // namespace tq::test
