// The synth browser's lists: filling the four columns and moving a synth between the two upper
// columns.

#include "editor/synths/SynthBrowser.h"

#include "app/AppSettings.h"
#include "editor/synths/SynthAdvice.h"
#include "ui/WindowMenuOptions.h"

#include <algorithm>

namespace tq
{

// The file stays empty, and pickSynth() takes an empty file as the built-in synth.
PluginScanner::PluginEntry builtInSynthEntry()
{
    PluginScanner::PluginEntry e;
    e.name = "Tonquill Synth";
    e.tier = 0;
    e.note = "MPE ready out of the box";
    e.format = 0;
    return e;
}

bool isSamplerSentinel (const juce::File& file)
{
    // Only the last part of the path is compared, so the folder in front of the marker name does
    // not matter.
    return file != juce::File() && file.getFileName() == samplerSentinelName;
}

namespace
{
void sortByName (PluginScanner::EntryList& list)
{
    // A stable sort keeps names that differ only in case in catalogue order, so rows do not swap
    // between rebuilds.
    std::stable_sort (list.begin(), list.end(),
                      [] (const auto& a, const auto& b) { return a.name.compareIgnoreCase (b.name) < 0; });
}

// The filter must already be lower case, since only the names are lowered here.
void keepMatching (PluginScanner::EntryList& list, const juce::String& filter)
{
    list.erase (std::remove_if (list.begin(), list.end(),
                                [&] (const auto& e) { return ! e.name.toLowerCase().contains (filter); }),
                list.end());
}
} // namespace

SynthColumnLists buildSynthColumns (const PluginScanner::EntryList& tier0, PluginScanner::EntryList tier1,
                                    PluginScanner::EntryList tier3, PluginScanner::EntryList tier2,
                                    const juce::String& searchText)
{
    // Stands in when tier 0 has no "Tonquill" entry, so the unfiltered top-left column has at
    // least one row.
    auto head = builtInSynthEntry();
    PluginScanner::EntryList ready, other;
    for (const auto& e : tier0)
    {
        if (e.name.contains ("Tonquill"))
            head = e;
        else if (adviceSaysMpeReady (e.note.toLowerCase()))
            ready.push_back (e);
        else
            other.push_back (e);
    }
    sortByName (ready);
    sortByName (other);

    PluginScanner::EntryList top;
    top.reserve (1 + ready.size() + other.size());
    top.push_back (std::move (head));
    top.insert (top.end(), std::make_move_iterator (ready.begin()), std::make_move_iterator (ready.end()));
    top.insert (top.end(), std::make_move_iterator (other.begin()), std::make_move_iterator (other.end()));

    // The order follows SynthColumn, not the tier numbers: tier 3 comes before tier 2.
    SynthColumnLists columns { std::move (top), std::move (tier1), std::move (tier3), std::move (tier2) };
    const auto filter = searchText.trim().toLowerCase();
    // The head entry is filtered like the others, so a search for another name removes it as well.
    if (filter.isNotEmpty())
        for (auto& list : columns)
            keepMatching (list, filter);
    return columns;
}

void SynthBrowser::rebuildSynthList()
{
    if (scanner == nullptr)
        return;
    // Works on copies of the scanner's lists, which can then be moved into the columns.
    auto lists = buildSynthColumns (scanner->copyEntries (0), scanner->copyEntries (1), scanner->copyEntries (3),
                                    scanner->copyEntries (2), getSearchText());
    for (size_t i = 0; i < columns.size(); ++i)
        columns[i].setEntries (std::move (lists[i]));
    resized();
    repaint();
}

// Names are compared trimmed and in lower case, so a stored " Alpha " answers for "alpha". Any
// value other than 0 counts as column 1.
int SynthBrowser::storedColumnOf (const juce::String& synthName)
{
    const auto key = synthName.toLowerCase().trim();
    for (const auto& [name, column] : AppSettings::getInstance().synthTierOverrides)
        if (name.toLowerCase().trim() == key)
            return column != 0 ? 1 : 0;
    return -1;
}

void SynthBrowser::showColumnMenu (const PluginScanner::PluginEntry& entry)
{
    // The built-in synth and the sampler have fixed places and get no menu.
    if (scanner == nullptr || entry.file == juce::File() || isSamplerSentinel (entry.file))
        return;
    // The current column's item is ticked and disabled; the database item is enabled only when
    // there is a stored choice to drop.
    const int c = storedColumnOf (entry.name);
    juce::PopupMenu menu;
    menu.addItem (1, "Move to MPE COMPATIBLE", c != 0, c == 0);
    menu.addItem (2, "Move to BASIC MIDI ONLY", c != 1, c == 1);
    menu.addSeparator();
    menu.addItem (3, "Use the database's rating", c >= 0, false);

    // The name is copied because the menu may answer after a rebuild has replaced the entry.
    auto onResult = [safe = juce::Component::SafePointer<SynthBrowser> (this), name = entry.name] (int item)
    {
        if (safe != nullptr && item != 0)
            safe->applyColumnChoice (name, item);
    };
    if (menuPresenter)
        menuPresenter (menu, std::move (onResult));
    else
        showWindowMenu (menu, juce::PopupMenu::Options(), std::move (onResult));
}

void SynthBrowser::applyColumnChoice (const juce::String& synthName, int item)
{
    if (scanner == nullptr)
        return;
    const auto key = synthName.toLowerCase().trim();
    if (key.isNotEmpty())
    {
        auto& settings = AppSettings::getInstance();
        auto& stored = settings.synthTierOverrides;
        // Removes every spelling of the name, so that one entry at most remains; erase() returns
        // the next iterator, which keeps the loop valid.
        for (auto it = stored.begin(); it != stored.end();)
            it = it->first.toLowerCase().trim() == key ? stored.erase (it) : std::next (it);
        // Item 1 stores column 0 and item 2 stores column 1. Item 3 stores nothing, and the erased
        // entry leaves the database's rating in force.
        if (item == 1 || item == 2)
            stored[key] = item == 2 ? 1 : 0;
        settings.saveSettings();

        std::map<juce::String, bool> overrides;
        for (const auto& [name, column] : stored)
            overrides[name] = column != 0;
        // The scanner gets the full set, with true for BASIC MIDI ONLY, and must apply it before
        // the rebuild below copies its entries.
        scanner->setColumnOverrides (std::move (overrides));
        scanner->applyColumnOverridesToCatalogue();
    }
    rebuildSynthList();
}

} // namespace tq
