// The built-in synth guide table, its lookup and the downloaded guide document.

#include "hosting/SynthGuides.h"

#include <gtest/gtest.h>

namespace
{

using namespace tq;

// The separator is a single character; as a string it can be joined to literals in the expected
// texts below.
const juce::String sep = juce::String::charToString (guideStepSeparator);

TEST (SynthGuides, BuiltInTableHasItsRowsPerTier)
{
    const auto& table = builtInSynthGuides();
    int perTier[4] = {};
    int withDisplayName = 0;
    for (const auto& [key, guide] : table)
    {
        // This has to stop the test, not just report: the tier is the index into perTier on the
        // next line.
        ASSERT_TRUE (guide.tier >= 0 && guide.tier <= 3) << key;
        ++perTier[guide.tier];
        // The lookups in these tests use lower-case keys, so a row with a capital or an outer
        // space would be missed by an exact match.
        EXPECT_EQ (key, key.toLowerCase().trim());
        EXPECT_FALSE (guide.text.containsChar (guideStepSeparator)) << key;
        withDisplayName += guide.displayName.isNotEmpty() ? 1 : 0;
    }
    // The four tier counts add up to this total: 108 + 98 + 33 + 8 = 247. A new row needs both the
    // total and the count of its tier raised.
    EXPECT_EQ (table.size(), 247u);
    EXPECT_EQ (perTier[0], 108);
    EXPECT_EQ (perTier[1], 98);
    EXPECT_EQ (perTier[2], 33);
    EXPECT_EQ (perTier[3], 8);
    EXPECT_EQ (withDisplayName, 1);
    EXPECT_EQ (table.at ("synplant").displayName, "Synplant 2");
}

// The advice rating and the status colours read these phrases from the texts, so a written
// text must not put a synth into the wrong rating.
TEST (SynthGuides, BuiltInTextsCarryTheKeywordsOfTheirTier)
{
    for (const auto& [key, guide] : builtInSynthGuides())
    {
        const auto t = guide.text.toLowerCase();
        const bool saysNo = t.contains ("no mpe") || t.contains ("not supported") || t.contains ("basic midi only");
        // The search also matches inside words, so "already" in a text counts as "ready".
        const bool saysReady = t.contains ("ready") || t.contains ("out of the box") || t.contains ("mpe presets");
        if (guide.tier == 0)
        {
            // A tier 0 text may hold none of the refusing phrases. The reverse is checked next:
            // texts of other tiers may not hold a phrase that promises readiness.
            EXPECT_FALSE (saysNo) << key;
        }
        if (guide.tier != 0)
        {
            EXPECT_FALSE (saysReady) << key;
        }
        // Two conditions must agree: the phrase may appear only as the entire text of a tier 2
        // row. A longer text that mentions it fails, whatever its tier.
        EXPECT_EQ (t.contains ("effect plugin"), guide.tier == 2 && t == "effect plugin") << key;
        EXPECT_EQ (t.contains ("crash"), key == "omnisphere 2") << key;
    }
    EXPECT_EQ (builtInSynthGuides().at ("zebra 3").text, "MPE ready out of the box");
    EXPECT_EQ (builtInSynthGuides().at ("surge xt effects").text, "Effect plugin");
    EXPECT_EQ (builtInSynthGuides().at ("nexus").text, "");
}

TEST (SynthGuides, FindsExactThenLongestPrefixThenLongestExtension)
{
    // The rules are tried in order. "zebra" has no row of its own and no row that is a prefix of
    // it, so rows beginning with it compete, and "zebralette" (10 characters) beats "zebra 3" (7).
    // The last case finds nothing because a match must start at the first character.
    const struct { const char* key; const char* row; } cases[] = {
        { "serum 2 fx", "serum 2" }, { "pigments 6", "pigments" }, { "omnisphere 2.8", "omnisphere 2" },
        { "m1 piano", "m1" }, { "zebra", "zebralette" }, { "vital", "vital" }, { "u-he diva", nullptr },
    };
    const auto& table = builtInSynthGuides();
    for (const auto& c : cases)
    {
        const auto* found = findSynthGuide (table, c.key);
        if (c.row == nullptr)
            EXPECT_EQ (found, nullptr) << c.key;
        else
            EXPECT_EQ (found, &table.at (c.row)) << c.key;
    }
}

TEST (SynthGuides, FindSkipsKeysBetweenThePrefixesAndKeepsTheFirstOfEqualLength)
{
    SynthGuideMap map;
    // Each row carries its own key as text, so the text of a result tells which row was found.
    for (const auto* k : { "a", "ab", "abc x", "abd", "abcz9", "zeba", "zebb", "x\u00e9" })
        map[juce::String::fromUTF8 (k)] = SynthGuide { 1, juce::String::fromUTF8 (k), {} };
    // "abcz" gives "ab" although "abcz9" extends it, since a prefix wins over an extension. For
    // "abzz", the rows "abc x", "abcz9" and "abd" sort between it and its prefix "ab" and must be
    // passed over. "zeba" and "zebb" are equally long extensions of "zeb", so the first is kept.
    const struct { const char* key; const char* row; } cases[] = {
        { "abcz", "ab" }, { "abc xy", "abc x" }, { "abzz", "ab" }, { "b", nullptr },
        { "zeb", "zeba" }, { "ze", "zeba" }, { "x\u00e9t", "x\u00e9" },
    };
    for (const auto& c : cases)
    {
        const auto* found = findSynthGuide (map, juce::String::fromUTF8 (c.key));
        // A missing result is turned into "none", which is no row's text, so found and not found
        // go through one comparison.
        EXPECT_EQ (found == nullptr ? juce::String ("none") : found->text, c.row == nullptr ? juce::String ("none") : juce::String::fromUTF8 (c.row)) << c.key;
    }
}

TEST (SynthGuides, JoinsStepsOnOneLine)
{
    EXPECT_EQ (joinWithSemicolons ("a" + sep + "b" + sep + "c"), "a; b; c");
    // A separator at the end adds no "; ". A list with a single step is stored in this form.
    EXPECT_EQ (joinWithSemicolons ("only" + sep), "only");
    EXPECT_EQ (joinWithSemicolons ("plain note"), "plain note");
}

TEST (SynthGuides, ArrayRootAndEntriesObjectGiveTheSameMap)
{
    const juce::String entries = R"([{"name":" Vital ","tier":" Verified ","notes":"n1"},
                                    {"name":"Hive","tier":"NOT_SYNTH","notes":"n2","aliases":[" Hive 2 ",""]},
                                    {"name":"","tier":"verified"}])";
    SynthGuideMap fromArray, fromObject;
    ASSERT_TRUE (parseSynthGuides (entries, fromArray));
    ASSERT_TRUE (parseSynthGuides ("{\"entries\":" + entries + "}", fromObject));
    // The three records are "vital", "hive" and the alias "hive 2". The empty alias and the entry
    // without a name add nothing.
    ASSERT_EQ (fromArray.size(), 3u);
    EXPECT_EQ (fromArray.at ("vital").tier, 0);
    EXPECT_EQ (fromArray.at ("hive").tier, 2);
    // An alias gets a record of its own with the text of its entry, under a trimmed lower-case
    // key.
    EXPECT_EQ (fromArray.at ("hive 2").text, "n2");
    for (const auto& [k, g] : fromArray)
    {
        ASSERT_EQ (fromObject.count (k), 1u);
        EXPECT_EQ (fromObject.at (k).tier, g.tier);
        EXPECT_EQ (fromObject.at (k).text, g.text);
    }
}

TEST (SynthGuides, RejectsDocumentsWithoutAnEntryArray)
{
    // The 100000 open brackets must lead to a plain failure. A parser that went one call deeper
    // per bracket without a limit could exhaust the stack.
    const std::string deeplyNested = R"({"entries":)" + std::string (100000, '[') + "}";
    for (const auto* text : { R"({"items":[]})", "not json", R"({"entries":{}})", "42", "", deeplyNested.c_str() })
    {
        // The map starts with one row because a rejected document must leave the caller's map as
        // it was.
        SynthGuideMap map { { "kept", SynthGuide { 1, "t", {} } } };
        EXPECT_FALSE (parseSynthGuides (text, map)) << text;
        EXPECT_EQ (map.size(), 1u);
    }
    SynthGuideMap empty;
    // An empty array is a valid document with no rows, which callers can tell from a failure by
    // the return value.
    EXPECT_TRUE (parseSynthGuides ("[]", empty));
}

TEST (SynthGuides, ReadsTiersStepsAndNotes)
{
    // Tier words are trimmed and compared without case; an unknown or absent one gives 3. Steps
    // are trimmed and blank ones dropped, while "|" becomes "/" and a line break a space. A lone
    // step keeps a trailing separator, and an empty step list still overrides the notes. Notes are
    // not trimmed: CR and LF each turn into a space, hence the two spaces in " x/y  z ".
    const struct { const char* entry; int tier; juce::String text; } cases[] = {
        { R"({"name":"a","tier":" Verified "})", 0, "" },
        { R"({"name":"a","tier":"compatible"})", 1, "" },
        { R"({"name":"a","tier":"not_synth"})", 2, "" },
        { R"({"name":"a","tier":"NOT_SYNTH"})", 2, "" },
        { R"({"name":"a","tier":"notsynth"})", 3, "" },
        { R"({"name":"a"})", 3, "" },
        { R"({"name":"a","steps":[" one ",""," two|three\nfour "]})", 3, "one" + sep + "two/three four" },
        { R"({"name":"a","steps":["single"]})", 3, "single" + sep },
        { R"({"name":"a","steps":[],"notes":"ignored"})", 3, "" },
        { R"({"name":"a","notes":" x|y\r\nz "})", 3, " x/y  z " },
    };
    for (const auto& c : cases)
    {
        SynthGuideMap map;
        ASSERT_TRUE (parseSynthGuides (juce::String ("[") + c.entry + "]", map)) << c.entry;
        // The count is asserted first because at() throws when the key is absent.
        ASSERT_EQ (map.count ("a"), 1u) << c.entry;
        EXPECT_EQ (map.at ("a").tier, c.tier) << c.entry;
        EXPECT_EQ (map.at ("a").text, c.text) << c.entry;
    }
}

TEST (SynthGuides, LaterEntryOrAliasReplacesAnEarlierRecord)
{
    SynthGuideMap map;
    ASSERT_TRUE (parseSynthGuides (R"([{"name":"b","tier":"verified","notes":"first"},
                                       {"name":"a","tier":"compatible","notes":"second","aliases":["B"]}])", map));
    // The alias "B" of the second entry becomes the key "b" and takes over that record, text and
    // tier together.
    EXPECT_EQ (map.at ("b").text, "second");
    EXPECT_EQ (map.at ("b").tier, 1);
}

} // namespace
