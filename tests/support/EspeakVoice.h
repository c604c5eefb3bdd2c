#pragma once

// A monotone espeak-ng voice for sung test material.

#include "support/TestSupport.h"
#include "support/ToolRun.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cmath>
#include <initializer_list>
#include <utility>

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

// Sustained vowels sung one after another by the monotone voice on the given keys (a phoneme
// string and a MIDI key each), each followed by a breath of 0.3 s, as one 44.1 kHz mono WAV
// named `name` in `dir`; `ok` false where a tool failed.
inline juce::File writeMonotoneVowels (const test::TempFolder& dir, std::initializer_list<std::pair<const char*, int>> vowels,
                                       const juce::String& name, bool* ok = nullptr)
{
    juce::StringArray parts { "sox", "-V1" };
    int k = 0;
    for (const auto& [phonemes, key] : vowels)
    {
        // The variant's pitch F gives a voice near F - 9 Hz.
        const int hz = juce::roundToInt (440.0 * std::pow (2.0, (key - 69) / 12.0) + 9.0);
        const auto root = monotoneVoiceData (dir, hz);
        EXPECT_TRUE (root.isDirectory()) << "espeak-ng's data";
        const auto raw = dir.child ("part" + juce::String (k) + ".wav");
        const auto padded = dir.child ("padded" + juce::String (k++) + ".wav");
        runTool ({ "espeak-ng", "--path=" + root.getFullPathName(), "-v", "en+tqmono", "-w", raw.getFullPathName(), "-s", "60", phonemes });
        runTool ({ "sox", "-V1", raw.getFullPathName(), "-r", "44100", "-c", "1", padded.getFullPathName(), "pad", "0", "0.3" });
        parts.add (padded.getFullPathName());
    }
    const auto wav = dir.child (name);
    parts.add (wav.getFullPathName());
    runTool (parts, ok);
    return wav;
}

} // namespace tq::test
