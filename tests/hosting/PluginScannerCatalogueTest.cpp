// The scanner's catalogue: duplicate merging, guide information and the user's column choices.

#include "HostingTestSupport.h"

#include "hosting/PluginScanner.h"

#include <gtest/gtest.h>

namespace
{

using namespace tq;
using Entry = PluginScanner::PluginEntry;

// Builds a catalogue entry without touching the disk. Format 1 gets a .component path and other
// values a .vst3 path. The file follows the name exactly, so "A" and "a " differ as entries even
// where merging treats them as one plug-in.
Entry entry (const juce::String& name, int tier, int format, const juce::String& note = {})
{
    Entry e;
    e.name = name;
    e.file = juce::File ("/plugins/" + name + (format == 1 ? ".component" : ".vst3"));
    e.tier = tier;
    e.format = format;
    e.note = note;
    return e;
}

TEST (PluginScannerCatalogue, MergeKeepsTheFirstPositionAndPrefersVst3ThenLowerTier)
{
    // Names match without regard to case and outer spaces. In the second row "a " has the lower
    // tier and replaces "A", but takes its place ahead of "B". In the third row the VST3 entry
    // stays although the other has tier 0, so format counts before tier. In the fourth both are
    // equal and the first one stays.
    const struct { std::vector<Entry> in; std::vector<Entry> out; } cases[] = {
        { { entry ("Diva", 3, 1), entry ("diva", 3, 0) }, { entry ("diva", 3, 0) } },
        { { entry ("A", 3, 0, "x"), entry ("B", 3, 0), entry ("a ", 1, 0, "y") }, { entry ("a ", 1, 0, "y"), entry ("B", 3, 0) } },
        { { entry ("A", 1, 0), entry ("a", 0, 1) }, { entry ("A", 1, 0) } },
        { { entry ("A", 1, 0), entry ("a", 1, 0, "later") }, { entry ("A", 1, 0) } },
        { { entry ("A", 2, 1), entry ("a", 0, 1) }, { entry ("a", 0, 1) } },
    };
    for (const auto& c : cases)
    {
        // Merging works in place, so it gets a copy and the row stays intact for the message.
        auto list = c.in;
        PluginScanner::mergeEntries (list);
        EXPECT_EQ (list, c.out) << c.in.front().name;
    }
}

TEST (PluginScannerCatalogue, GuideInfoCombinesRemoteAndBuiltIn)
{
    PluginScanner scanner;
    // Three kinds of remote entry: one with nothing useful, one with a better text, and one for a
    // name that the built-in table may lack.
    const SynthGuideMap remote { { "vital", SynthGuide { 3, "  ", {} } },
                                 { "hive", SynthGuide { 0, "remote text", {} } },
                                 { "newsynth", SynthGuide { 3, "n", {} } } };
    // Expected texts are read from the table itself, so rewording a guide does not break the test.
    const auto& builtIn = scanner.getGuideTable();
    // " HIVE " finds the key "hive", so names are trimmed and lower-cased first. For "NewSynth"
    // there is no better tier to fall back on, and the remote 3 stands. Without a match the entry
    // keeps its tier and note.
    const struct { const char* name; bool found; int tier; juce::String note; } cases[] = {
        { "Vital", true, 0, builtIn.at ("vital").text },          // remote tier 3 and blank text keep the built-in ones
        { " HIVE ", true, 0, "remote text" },
        { "NewSynth", true, 3, "n" },
        { "Massive", true, 1, builtIn.at ("massive").text },
        { "Unheard Of", false, 2, "kept" },
        { "", false, 2, "kept" },
    };
    for (const auto& c : cases)
    {
        // No found row expects tier 2, so an entry left untouched by mistake shows up.
        auto e = entry (c.name, 2, 0, "kept");
        EXPECT_EQ (scanner.applyGuideInfo (e, remote), c.found) << c.name;
        EXPECT_EQ (e.tier, c.tier) << c.name;
        EXPECT_EQ (e.note, c.note) << c.name;
    }
}

TEST (PluginScannerCatalogue, ColumnOverridesWinAndFillOnlyAnEmptyNote)
{
    // True means tier 1 and false means tier 0. The key " Vital " has spaces and a capital to show
    // that keys are normalised like entry names.
    PluginScanner scanner ({ { " Vital ", true }, { "unknownsynth", false } });
    PluginScanner::EntryList list { entry ("Vital", 3, 0), entry ("  vital", 3, 1), entry ("UnknownSynth", 3, 0),
                                    entry ("Other", 3, 0), entry ("", 3, 0) };
    scanner.applyColumnOverrides (list);
    EXPECT_EQ (list[0].tier, 1);
    // An empty note takes the guide's text if there is one; "UnknownSynth" has none and gets the
    // fixed sentence instead.
    EXPECT_EQ (list[0].note, scanner.getGuideTable().at ("vital").text);
    EXPECT_EQ (list[1].tier, 1);
    EXPECT_EQ (list[2].tier, 0);
    EXPECT_EQ (list[2].note, "Column set by you (right-click to change)");
    EXPECT_EQ (list[3].tier, 3);
    EXPECT_EQ (list[3].note, "");
    // An entry without a name matches no choice and keeps its tier.
    EXPECT_EQ (list[4].tier, 3);
}

TEST (PluginScannerCatalogue, AddEntriesSortsMergesAndCopiesByTier)
{
    PluginScanner scanner;
    EXPECT_FALSE (scanner.hasResults());
    // Given out of order on purpose: the copy comes back as aaa, diva, zzz.
    scanner.addEntries ({ entry ("zzz", 3, 0), entry ("Diva", 3, 1), entry ("aaa", 7, 0) });
    // Merging also works across calls: this VST3 entry replaces the earlier "Diva" of format 1.
    scanner.addEntries ({ entry ("diva", 3, 0) });
    const auto all = scanner.copyAllEntries();
    ASSERT_EQ (all.size(), 3u);
    EXPECT_EQ (all[0].name, "aaa");
    EXPECT_EQ (all[1].name, "diva");
    EXPECT_EQ (all[1].format, 0);
    EXPECT_EQ (all[1].tier, 0); // the built-in guide
    // Only "zzz" is left in tier 3, because the guide moved "diva" to tier 0.
    EXPECT_EQ (scanner.copyEntries (3).size(), 1u);
    EXPECT_TRUE (scanner.copyEntries (4).empty());
    EXPECT_EQ (scanner.copyEntries (7).size(), 1u); // kept, but no browser column shows tier 7
    EXPECT_TRUE (scanner.hasResults());
    // Adding entries gives results but does not count as a full scan.
    EXPECT_FALSE (scanner.hasFullScan());
}

TEST (PluginScannerCatalogue, RemoteGuidesReapplyAndNotify)
{
    PluginScanner scanner;
    scanner.addEntries ({ entry ("Hive", 3, 0) });
    int calls = 0;
    // Set after the entry is added, so the counter sees only the change made by the new guides.
    scanner.setOnListChanged ([&calls] { ++calls; });
    scanner.installRemoteGuides ({ { "hive", SynthGuide { 0, "remote", {} } } });
    EXPECT_EQ (calls, 1);
    // The entry was stored before the guides arrived, so its new note shows that they are applied
    // to existing entries too.
    EXPECT_EQ (scanner.copyEntries (0).front().note, "remote");
}

} // namespace
