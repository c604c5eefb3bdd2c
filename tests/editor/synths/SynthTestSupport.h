#pragma once

// Rows and settings for the synth browser's tests.

#include "app/AppSettings.h"
#include "hosting/PluginScanner.h"
#include "hosting/ScanTestTree.h"

#include <gtest/gtest.h>

namespace tq::test
{

inline PluginScanner::PluginEntry synthEntry (const juce::String& name, int tier, const juce::String& note = {},
                                              const juce::File& file = {}, int format = 0)
{
    PluginScanner::PluginEntry e;
    e.name = name;
    e.tier = tier;
    e.note = note;
    e.file = file != juce::File() ? file : juce::File ("/nowhere/" + name + ".vst3");
    e.format = format;
    return e;
}

// Keeps the UI scale and the column choices of the settings singleton for one test.
class SynthSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto& s = AppSettings::getInstance();
        savedScale = s.uiScale;
        savedOverrides = s.synthTierOverrides;
        savedPaths = s.customScanPaths;
        s.uiScale = 100;
    }
    void TearDown() override
    {
        auto& s = AppSettings::getInstance();
        s.uiScale = savedScale;
        s.synthTierOverrides = savedOverrides;
        s.customScanPaths = savedPaths;
    }

    int savedScale = 100;
    std::map<juce::String, int> savedOverrides;
    juce::StringArray savedPaths;
};

} // namespace tq::test
