/*
 * Reads release notes and news from JSON text into bounded lists. Both document readers parse the
 * text, walk one array, cut the fields to their limits through textOf and drop entries that lack a
 * required field. Release bodies then go through the line reader parseReleaseBody, while news
 * addresses go through the link checks. Nothing is fetched or stored here.
 */
#include "online/ReleaseNotes.h"

#include "model/xml/JsonText.h"

namespace tq
{

namespace
{

// A missing key gives an empty text, and a value that is no string is taken in its text form. The
// limit counts characters, and longer text is cut, not refused.
juce::String textOf (const juce::var& object, const char* key, int limit)
{
    const auto& value = object.getProperty (key, {});
    if (value.isVoid() || value.isUndefined())
        return {};
    return value.toString().substring (0, limit);
}

} // namespace

// Lines collect in one open section, which is stored when the next heading or the end comes.
// "intro", "## New", "- a", "b" gives an untitled section with "intro", then "New" with "a" and
// "b".
std::vector<ReleaseNoteSection> parseReleaseBody (const juce::String& body)
{
    std::vector<ReleaseNoteSection> result;
    ReleaseNoteSection current;
    int bulletLines = 0;
    // A heading without bullets is kept; the blank section the loop starts with is not, unless
    // bullets came before the first heading.
    const auto keep = [] (const ReleaseNoteSection& s) { return s.title.isNotEmpty() || ! s.bullets.isEmpty(); };

    juce::StringArray lines;
    lines.addLines (body);  // LF, CR LF and CR
    for (auto line : lines)
    {
        line = line.trim();
        if (line.isEmpty())
            continue;
        if (line.startsWith ("## "))
        {
            if (keep (current))
                result.push_back (std::move (current));
            // The section may just have been moved from, so it is reset before it is filled again.
            current = {};
            current.title = line.substring (3).trim().substring (0, 40);
            // The heading that finds 30 stored sections is already in the open section and is
            // stored after the loop, which makes 31. Its own lines are no longer read.
            if (result.size() >= 30)
                break;
            continue;
        }
        if (++bulletLines > 400)
            break;
        if (line.startsWith ("- "))
            line = line.substring (2).trim();
        current.bullets.add (line.substring (0, 400));
    }
    if (keep (current))
        result.push_back (std::move (current));
    return result;
}

std::vector<ReleaseNoteVersion> parseReleaseNotesDocument (const juce::String& text)
{
    std::vector<ReleaseNoteVersion> kept;
    const auto root = readOutsideJson (text).value;
    // The pointer leads into the array that root holds, so root has to live as long as the loop.
    // Without an array under this key the pointer is null.
    const auto* versions = root.getProperty ("versions", {}).getArray();
    if (! root.isObject() || versions == nullptr)
        return kept;
    for (const auto& entry : *versions)
    {
        if (! entry.isObject())
            continue;
        ReleaseNoteVersion v;
        v.version = textOf (entry, "version", 24);
        v.releasedOn = textOf (entry, "released_on", 24);
        v.sections = parseReleaseBody (textOf (entry, "body", 60000));
        // Skipped entries do not count towards the 15, so a later complete one can still take the
        // place.
        if (v.version.isEmpty() || v.sections.empty())
            continue;
        kept.push_back (std::move (v));
        if (kept.size() >= 15)
            break;
    }
    return kept;
}

// An empty "entries" array gives an empty list, which a caller can tell from the missing value
// that an unreadable document gives.
std::optional<std::vector<NewsItem>> parseNewsDocument (const juce::String& text, const OnlineDomains& domains)
{
    const auto root = readOutsideJson (text).value;
    const auto* entries = root.getProperty ("entries", {}).getArray();
    if (! root.isObject() || entries == nullptr)
        return std::nullopt;
    std::vector<NewsItem> items;
    for (const auto& entry : *entries)
    {
        if (! entry.isObject())
            continue;
        NewsItem item;
        item.id = textOf (entry, "id", 64);
        item.title = textOf (entry, "title", 140);
        item.body = textOf (entry, "body", 2000);
        item.dateLabel = textOf (entry, "date_label", 40);
        item.ctaLabel = textOf (entry, "cta_label", 40);
        // Read whole and not through textOf; the link check itself refuses more than 2048
        // characters.
        item.ctaUrl = checkedLinkAddress (entry.getProperty ("cta_url", {}).toString(), domains);
        // Without a link the button label has nothing to open, so it goes too, but the item stays.
        if (item.ctaUrl.isEmpty())
            item.ctaLabel = {};
        item.ctaDestLabel = textOf (entry, "cta_dest_label", 40);
        item.imageUrl = checkedImageAddress (textOf (entry, "image_url", 400), domains);
        if (item.id.isEmpty() || item.title.isEmpty())
            continue;
        items.push_back (std::move (item));
        if (items.size() >= 25)
            break;
    }
    return items;
}

std::vector<ReleaseNoteSection> builtInReleaseNotes()
{
    ReleaseNoteSection highlights { "Highlights", {} }, improved { "Improved", {} }, fixed { "Fixed", {} };
    highlights.bullets.addArray ({
        "Microtonal overhaul: exact-ratio tunings, Scala keyboard maps (.kbm), an editable reference pitch, EDO chosen in the Tuning Snap modal, one-click undoable Retune, and MTS-ESP support.",
        "MIDI FX builds: Tonquill as a MIDI effect - Logic AU MIDI FX, plus VST3 and CLAP (use CLAP in Bitwig to keep MPE).",
        "Dotted and triplet snap from the status bar, with an Auto density choice for how soon finer lines appear.",
        "Hold X and drag to erase notes; duplicate before a selection by dragging the duplicate button left." });
    improved.bullets.addArray ({
        "Chords built on a bent note keep its MPE; the LFO dialog applies to every selected note.",
        "Save a rhythm drawn in the roll as a Chop rhythm, and save Chop settings as presets.",
        "Brush strokes and simplified recordings follow what you drew or played - no invented humps.",
        "Scale modal: snap or delete notes outside the scale. Mouse-wheel and middle-drag zoom speed preferences.",
        "The red time selection loops playback; a two-line chord / key readout; a cleaner header scope." });
    fixed.bullets.addArray ({
        "SoundFont and Sampler played the Synth sound.",
        "Sketches reopen at their saved tempo, and MIDI import takes the file's tempo (standalone).",
        "Reopening the plugin window returns to your pattern; LFO end-arrow shortening; stuck keyboard notes on the Synth tab." });
    return { highlights, improved, fixed };
}

juce::String newsImageFileName (const NewsItem& item)
{
    // The address is part of the hash, so an item whose picture address changes gets another file
    // name. The hash is signed, so the number can begin with a minus.
    return "news_img_" + juce::String ((item.id + "|" + item.imageUrl).hashCode64()) + ".bin";
}

} // namespace tq
