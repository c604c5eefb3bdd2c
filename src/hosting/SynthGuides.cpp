/*
 * Turns guide data, either the compiled-in tab-separated table or a downloaded JSON document, into
 * maps from synth name to record, and finds records by exact name or by prefix. A record keeps its
 * setup steps in one string split by guideStepSeparator, which joinWithSemicolons makes readable.
 * Lookups return pointers into the map they were given, so that map must outlive them.
 */
#include "hosting/SynthGuides.h"

#include "model/xml/JsonText.h"
#include "platform/AppFolders.h"

namespace tq
{

namespace
{
const char* const builtInGuideData =
#include "tq_synth_guides.inc"
    ;

// Case and outer blanks are ignored, so " Verified" gives 0. A missing or unlisted word falls
// through to 3, the same tier a default record has.
int tierFromWord (const juce::String& word)
{
    const auto w = word.toLowerCase().trim();
    if (w == "verified")
        return 0;
    if (w == "compatible")
        return 1;
    if (w == "not_synth")
        return 2;
    return 3;
}

// Each character is swapped for exactly one other, so a CR LF pair becomes two spaces.
juce::String flattenGuideText (const juce::String& text)
{
    return text.replaceCharacter ('|', '/').replaceCharacter ('\r', ' ').replaceCharacter ('\n', ' ');
}

juce::String guideTextOf (const juce::var& entry)
{
    const auto& steps = entry["steps"];
    if (! steps.isArray())
        return flattenGuideText (entry["notes"].toString());

    juce::StringArray kept;
    for (const auto& step : *steps.getArray())
    {
        const auto s = flattenGuideText (step.toString()).trim();
        if (s.isNotEmpty())
            kept.add (s);
    }
    const juce::String separator = juce::String::charToString (guideStepSeparator);
    auto text = kept.joinIntoString (separator);
    // A lone step keeps a trailing separator, which tells it apart from a plain note. Two steps
    // "a" and "b" need none, since the separator between them already marks them as steps.
    if (kept.size() == 1)
        text << separator;
    return text;
}
} // namespace

SynthGuideMap parseBuiltInGuideTable (const juce::String& data)
{
    SynthGuideMap map;
    for (const auto& line : juce::StringArray::fromLines (data))
    {
        if (line.isEmpty() || line.startsWithChar ('#'))
            continue;
        const auto fields = juce::StringArray::fromTokens (line, "\t", "");
        if (fields.size() < 3)
            continue;
        SynthGuide guide;
        guide.tier = fields[1].getIntValue();
        guide.text = fields[2];
        // Indexing a StringArray past its end yields an empty string, so a row with three fields
        // is accepted and gets an empty display name.
        guide.displayName = fields[3];
        // When a key is repeated, the last row wins.
        map[fields[0]] = guide;
    }
    return map;
}

const SynthGuideMap& builtInSynthGuides()
{
    static const SynthGuideMap table = parseBuiltInGuideTable (juce::String::fromUTF8 (builtInGuideData));
    return table;
}

const SynthGuide* findSynthGuide (const SynthGuideMap& map, const juce::String& key)
{
    if (const auto exact = map.find (key); exact != map.end())
        return &exact->second;

    // The longest key that is a prefix of key is the greatest such key below key. Walk down
    // from key; a key that is not a prefix shares c characters with key, and every prefix key
    // below it is a prefix of key's first c characters, so the walk jumps there.
    auto it = map.upper_bound (key);
    while (it != map.begin())
    {
        --it;
        const auto& k = it->first;
        if (key.startsWith (k))
            return &it->second;
        int common = 0;
        for (auto a = k.getCharPointer(), b = key.getCharPointer(); ! a.isEmpty() && *a == *b; ++a, ++b)
            ++common;
        if (common == 0)
            break;
        // With key "abcz" and map keys "ab", "abca" and "abcb", the walk first meets "abcb", which
        // shares 3 characters. It jumps to just after "abc", skipping "abca", and the next step
        // down finds "ab".
        it = map.upper_bound (key.substring (0, common));
    }

    // The keys that start with key follow it in key order; keep the longest, the first among equals.
    const SynthGuide* best = nullptr;
    int bestLength = -1;
    // Only a strictly longer key replaces the best one: for "ab", the keys "abc", "abde", "abxy"
    // leave "abde".
    for (auto it = map.lower_bound (key); it != map.end() && it->first.startsWith (key); ++it)
        if (const int length = it->first.length(); length > bestLength)
        {
            best = &it->second;
            bestLength = length;
        }
    return best;
}

juce::String joinWithSemicolons (const juce::String& text)
{
    auto t = text;
    while (t.isNotEmpty() && t.getLastCharacter() == guideStepSeparator)
        t = t.dropLastCharacters (1);
    return t.replace (juce::String::charToString (guideStepSeparator), "; ");
}

juce::File getRemoteGuidesFile()
{
    const auto folder = platform::getApplicationDataFolder();
    return folder == juce::File() ? juce::File() : folder.getChildFile ("synth_guides_remote.json");
}

bool parseSynthGuides (const juce::String& jsonText, SynthGuideMap& map)
{
    const auto read = readOutsideJson (jsonText);
    if (! read.ok())
        return false;
    const auto& root = read.value;
    const auto& list = root.isArray() ? root : root["entries"];
    if (! list.isArray())
        return false;

    // Entries are merged over what the map already holds, and a later entry or alias replaces an
    // earlier record with the same key.
    for (const auto& entry : *list.getArray())
    {
        const auto key = entry["name"].toString().toLowerCase().trim();
        if (key.isEmpty())
            continue;
        SynthGuide guide;
        guide.tier = tierFromWord (entry["tier"].toString());
        guide.text = guideTextOf (entry);
        map[key] = guide;

        if (const auto* aliases = entry["aliases"].getArray())
            for (const auto& alias : *aliases)
                if (const auto a = alias.toString().toLowerCase().trim(); a.isNotEmpty())
                    map[a] = guide;
    }
    return true;
}

} // namespace tq
