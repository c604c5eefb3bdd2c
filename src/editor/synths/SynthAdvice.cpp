/*
 * Picks the MPE advice text for a synth and rates such texts by the phrases they hold.
 * findMpeAdvice() tries its sources in turn and moves on while the text is still empty, so it
 * returns a sentence even for an unknown synth. The phrase tests are case-sensitive, so
 * rateMpeAdvice() lowers the text before it calls them.
 */
#include "editor/synths/SynthAdvice.h"

namespace tq
{

namespace
{
bool containsAny (const juce::String& text, std::initializer_list<const char*> phrases)
{
    for (const auto* p : phrases)
        if (text.contains (p))
            return true;
    return false;
}
} // namespace

bool adviceSaysMpeReady (const juce::String& lowerText)
{
    return containsAny (lowerText, { "ready", "out of the box", "mpe presets" });
}

bool adviceSaysNoMpe (const juce::String& lowerText)
{
    return containsAny (lowerText, { "no mpe", "not supported", "basic midi only" });
}

juce::String defaultMpeAdvice (const juce::String& synthName)
{
    return synthName + " may or may not be MPE compatible.\nPlease refer to " + synthName
           + "'s documentation for MPE setup instructions.";
}

int rateMpeAdvice (const juce::String& adviceText)
{
    const auto lower = adviceText.toLowerCase();
    // The refusal is tested first: "Ready to play, but no MPE" also holds "ready" and must rate 2,
    // not 0.
    if (adviceSaysNoMpe (lower))
        return 2;
    if (adviceSaysMpeReady (lower))
        return 0;
    // The sentence from defaultMpeAdvice() is rated 3 through this phrase.
    if (lower.contains ("may or may not"))
        return 3;
    return 1;
}

juce::String findMpeAdvice (const juce::String& synthName, const PluginScanner::EntryList& catalogue,
                            const SynthGuideMap& remoteGuides, const SynthGuideMap& builtInGuides)
{
    juce::String text;
    const auto exact = std::find_if (catalogue.begin(), catalogue.end(),
                                     [&] (const auto& e) { return e.name.equalsIgnoreCase (synthName); });
    // An exact match with an empty note does not end the search.
    if (exact != catalogue.end())
        text = exact->note;

    if (text.isEmpty())
    {
        const PluginScanner::PluginEntry* best = nullptr;
        // For "Alpha Pro X", an entry "Alpha Pro" beats "Alpha"; at equal length the earlier entry
        // stays.
        for (const auto& e : catalogue)
            if (e.name.isNotEmpty() && e.note.isNotEmpty() && synthName.containsIgnoreCase (e.name)
                && (best == nullptr || e.name.length() > best->name.length()))
                best = &e;
        if (best != nullptr)
            text = best->note;
    }

    if (text.isEmpty())
    {
        const auto key = synthName.toLowerCase().trim();
        if (key.isNotEmpty())
        {
            const auto* remote = findSynthGuide (remoteGuides, key);
            if (remote != nullptr && remote->text.trim().isNotEmpty())
                text = remote->text;
            else if (const auto* builtIn = findSynthGuide (builtInGuides, key))
                text = builtIn->text;
        }
    }

    return text.isEmpty() ? defaultMpeAdvice (synthName) : text;
}

} // namespace tq
