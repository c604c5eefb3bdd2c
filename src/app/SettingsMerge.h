#pragma once

// A settings write merged with what another instance of the program wrote to the same file since
// this one last read or wrote it: a three-way merge of JSON values, key by key. A key this
// instance changed since then is written from this instance; a key the file changed since then
// keeps the file's value (and keeps it at later writes until this instance changes the key);
// every other key is written from this instance, as a write without a second instance does.

#include <juce_core/juce_core.h>

#include <map>
#include <set>

namespace tq
{

class SettingsMerge
{
public:
    // After a load or a write: what this instance's writer emits now and what the file holds
    // (its parsed object; anything else when it is missing or unreadable).
    void recordSync (const juce::var& ownObject, const juce::var& fileObject);

    // The object to write, its keys in the order given. Without a readable file object (or
    // before any sync) it is this instance's own object.
    juce::var merge (const juce::var& ownObject, const juce::var& fileObject, const juce::StringArray& keys);

private:
    bool synced = false;
    std::map<juce::String, juce::String> ownAtSync, fileAtSync;
    std::set<juce::String> takenFromFile;
};

} // namespace tq
