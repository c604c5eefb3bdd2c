/*
 * Decides for each settings key whether this instance's value or the file's is written, by
 * comparing both sides with the texts kept at the last sync. A merge does not renew those texts,
 * so the caller records a sync after each load or write.
 */
#include "app/SettingsMerge.h"

namespace tq
{
namespace
{

// The value of the key as JSON text; empty when the object does not hold it.
juce::String textOf (const juce::var& object, const juce::String& key)
{
    const auto* o = object.getDynamicObject();
    if (o == nullptr || ! o->hasProperty (key))
        return {};
    // Formatted with the same options as in textsOf; otherwise an unchanged number could look
    // changed.
    return juce::JSON::toString (o->getProperty (key), true, 15);
}

std::map<juce::String, juce::String> textsOf (const juce::var& object)
{
    std::map<juce::String, juce::String> texts;
    if (auto* o = object.getDynamicObject())
        for (const auto& entry : o->getProperties())
            texts[entry.name.toString()] = juce::JSON::toString (entry.value, true, 15);
    return texts;
}

juce::String find (const std::map<juce::String, juce::String>& texts, const juce::String& key)
{
    const auto it = texts.find (key);
    return it != texts.end() ? it->second : juce::String();
}

} // namespace

void SettingsMerge::recordSync (const juce::var& ownObject, const juce::var& fileObject)
{
    ownAtSync = textsOf (ownObject);
    fileAtSync = textsOf (fileObject);
    synced = true;
}

juce::var SettingsMerge::merge (const juce::var& ownObject, const juce::var& fileObject, const juce::StringArray& keys)
{
    auto* file = fileObject.getDynamicObject();
    auto* own = ownObject.getDynamicObject();
    if (! synced || file == nullptr || own == nullptr)
    {
        takenFromFile.clear();
        return ownObject;
    }

    juce::DynamicObject::Ptr merged (new juce::DynamicObject());
    for (const auto& key : keys)
    {
        // Tested first, so this instance wins when both sides changed. With 3 on both sides at the
        // sync and 5 in the file now, 5 is written.
        const auto ownText = textOf (ownObject, key);
        bool fromFile = false;
        if (ownText != find (ownAtSync, key))
            fromFile = false;
        else if (textOf (fileObject, key) != find (fileAtSync, key))
            fromFile = true;
        else
            fromFile = takenFromFile.count (key) > 0;

        const juce::Identifier name (key);
        if (fromFile)
        {
            // Remembered because after the next sync the file's value is the recorded one and no
            // longer looks changed.
            takenFromFile.insert (key);
            if (file->hasProperty (name))
                merged->setProperty (name, file->getProperty (name));
        }
        else
        {
            takenFromFile.erase (key);
            if (own->hasProperty (name))
                merged->setProperty (name, own->getProperty (name));
        }
    }
    return juce::var (merged.get());
}

} // namespace tq
