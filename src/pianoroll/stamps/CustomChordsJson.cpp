// The custom chords file's text, apart from the store, so that the reader stands alone.

#include "pianoroll/stamps/CustomChords.h"

#include "model/xml/JsonText.h"

namespace tq
{

juce::String customChordsToJson (const std::vector<CustomChord>& chords)
{
    juce::Array<juce::var> array;
    for (const auto& c : chords)
    {
        auto* obj = new juce::DynamicObject();
        obj->setProperty ("name", c.name);
        obj->setProperty ("family", c.family);
        obj->setProperty ("allowInversions", c.allowInversions);
        juce::Array<juce::var> intervals;
        for (int i : c.intervals)
            intervals.add (i);
        obj->setProperty ("intervals", intervals);
        array.add (juce::var (obj));
    }
    return juce::JSON::toString (juce::var (array), true);
}

bool customChordsFromJson (const juce::String& text, std::vector<CustomChord>& chords)
{
    const auto parsed = readOutsideJson (text).value;
    const auto* array = parsed.getArray();
    if (array == nullptr)
        return false;
    std::vector<CustomChord> out;
    for (const auto& item : *array)
    {
        CustomChord c;
        if (auto* obj = item.getDynamicObject())
        {
            if (obj->hasProperty ("name"))
                c.name = obj->getProperty ("name").toString();
            if (obj->hasProperty ("family"))
                c.family = obj->getProperty ("family").toString();
            if (obj->hasProperty ("allowInversions"))
                c.allowInversions = static_cast<bool> (obj->getProperty ("allowInversions"));
            c.intervals.clear();
            if (const auto* list = obj->getProperty ("intervals").getArray())
                for (const auto& v : *list)
                    c.intervals.push_back (static_cast<int> (v));
            if (c.intervals.empty())
                c.intervals = { 0 };
        }
        out.push_back (std::move (c));
    }
    chords = std::move (out);
    return true;
}

}  // namespace tq
