// Loading a 2,000-entry scan_results.cache into the plug-in catalogue, with a remote guide list
// and column overrides applied: what the message thread does as the synth browser opens.

#include "hosting/PluginScanner.h"
#include "platform/AppFolders.h"

#include <benchmark/benchmark.h>

namespace
{

using namespace tq;

// Times a PluginScanner reading a results cache prepared on disk beforehand. CacheFolder points
// the application data folder at a temporary directory and writes the cache there, so it has to
// exist before the first load and outlive the last one. Each iteration starts from a new scanner
// that already holds the overrides and the guides, and the clock runs only around the load itself.
constexpr int kEntries = 2000;

struct CacheFolder
{
    juce::File root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("tq-scanner-bench", "", false);
    // Declared after root because members initialise in declaration order and this one reads root.
    // It is in force before the constructor body saves the cache.
    platform::ScopedFolderOverride appData { platform::UserFolder::applicationData, root };

    CacheFolder()
    {
        // Guide-table names mixed with unknown ones, VST3 and AU, some notes with separators.
        const auto& table = builtInSynthGuides();
        std::vector<juce::String> known;
        for (const auto& [key, guide] : table)
            known.push_back (key);
        PluginScanner::EntryList list;
        for (int i = 0; i < kEntries; ++i)
        {
            PluginScanner::PluginEntry e;
            // The index is appended so that names stay distinct when the guide keys repeat. The
            // table must have entries, since its size is the divisor here.
            e.name = i % 3 == 0 ? known[static_cast<size_t> (i) % known.size()] + " " + juce::String (i)
                                : "Vendor Plugin " + juce::String (i);
            e.file = juce::File ("/home/user/.vst3/Vendor " + juce::String (i % 40) + "/" + e.name + (i % 7 == 0 ? ".component" : ".vst3"));
            e.tier = i % 4;
            e.format = i % 7 == 0 ? 1 : 0;
            e.note = i % 5 == 0 ? "Menu > MPE | on" : "Effect plugin";
            list.push_back (e);
        }
        saveScanResultsCache (list);
    }
    ~CacheFolder() { root.deleteRecursively(); }
};

void BM_LoadScanResultsCache (benchmark::State& state)
{
    CacheFolder folder;
    SynthGuideMap remote;
    for (int i = 0; i < 250; ++i)
        remote["remote synth " + juce::String (i)] = SynthGuide { i % 4, "remote text", {} };
    remote["vital"] = SynthGuide { 3, "", {} };
    std::map<juce::String, bool> overrides;
    for (int i = 0; i < 100; ++i)
        overrides["vendor plugin " + juce::String (i * 11)] = i % 2 == 0;

    for (auto _ : state)
    {
        state.PauseTiming();
        auto scanner = std::make_unique<PluginScanner> (overrides);
        scanner->installRemoteGuides (remote);
        state.ResumeTiming();
        benchmark::DoNotOptimize (scanner->loadScanResultsCache());
        state.PauseTiming();
        // Destroyed while the clock is stopped, so that freeing the loaded catalogue is not
        // counted.
        scanner.reset();
        state.ResumeTiming();
    }
}
BENCHMARK (BM_LoadScanResultsCache)->Unit (benchmark::kMillisecond);

} // namespace
