// Refilling the synth browser's four columns from a 2,000-entry catalogue, as one search
// keystroke does: the column lists alone, and the whole rebuild with the columns laid out.

#include "BenchGui.h"
#include "editor/synths/SynthBrowser.h"

#include <benchmark/benchmark.h>

namespace
{

using namespace tq;

// Times the refill of the synth browser's lists while cycling through a series of search texts.
// One benchmark sorts the catalogue by tier and calls buildSynthColumns directly; the other hands
// it to a scanner and drives a real browser through its search box. The catalogue is made before
// either loop starts.
constexpr int kEntries = 2000;

PluginScanner::EntryList makeCatalogue()
{
    PluginScanner::EntryList list;
    for (int i = 0; i < kEntries; ++i)
    {
        PluginScanner::PluginEntry e;
        e.name = "Qqx Vendor Synth " + juce::String (i);
        e.file = juce::File ("/home/user/.vst3/Vendor " + juce::String (i % 40) + "/" + e.name + ".vst3");
        e.tier = i % 4;
        e.note = i % 3 == 0 ? "MPE ready out of the box" : i % 3 == 1 ? "Effect plugin" : "";
        list.push_back (e);
    }
    return list;
}

// Both loops wrap around this list, so the reported time is a mean over short and long searches.
const char* const keystrokes[] = { "q", "qq", "qqx", "qqx v", "qqx ve", "qqx ven", "qqx vend", "qqx vendor", "1", "" };

void BM_BuildSynthColumns (benchmark::State& state)
{
    const auto all = makeCatalogue();
    std::array<PluginScanner::EntryList, 4> tiers;
    // The tier serves as the array index and must stay within 0 to 3; i % 4 puts 500 entries in
    // each.
    for (const auto& e : all)
        tiers[static_cast<size_t> (e.tier)].push_back (e);
    size_t k = 0;
    for (auto _ : state)
    {
        // Tier 3 is passed ahead of tier 2, so the arguments do not follow index order.
        auto columns = buildSynthColumns (tiers[0], tiers[1], tiers[3], tiers[2], keystrokes[k++ % std::size (keystrokes)]);
        benchmark::DoNotOptimize (columns);
    }
}
BENCHMARK (BM_BuildSynthColumns)->Unit (benchmark::kMillisecond);

void BM_RebuildSynthListPerKeystroke (benchmark::State& state)
{
    bench::GuiBenchEnvironment env ("tq-synth-browser-bench");
    PluginScanner scanner;
    scanner.addEntries (makeCatalogue());
    SynthBrowser browser;
    // The browser is given a pointer, so the scanner is declared first and is destroyed last.
    browser.setScanner (&scanner);
    browser.setBounds (0, 0, 1200, 900);
    size_t k = 0;
    for (auto _ : state)
    {
        browser.getSearchBox().setText (keystrokes[k++ % std::size (keystrokes)], false);
        browser.rebuildSynthList();
    }
    // Reflects the search text of the final iteration, so it can change with the iteration count.
    state.counters["rows"] = static_cast<double> (browser.columns[0].list.entries.size());
}
BENCHMARK (BM_RebuildSynthListPerKeystroke)->Unit (benchmark::kMillisecond);

} // namespace
