// The custom chords file's text, apart from the store, so that the reader stands alone.

#include "pianoroll/stamps/CustomChords.h"

#include "model/xml/JsonText.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace tq
{
namespace
{

// An interval as a number of the file: a fraction is cut off, a number past the integers is held
// at their end, and one that is no number at all (NaN, infinity) counts as none.
std::optional<int> intervalOf (const juce::var& v)
{
    if (! v.isDouble())
        return static_cast<int> (v);
    const auto d = static_cast<double> (v);
    if (! std::isfinite (d))
        return std::nullopt;
    constexpr auto lowest = static_cast<double> (std::numeric_limits<int>::min());
    constexpr auto highest = static_cast<double> (std::numeric_limits<int>::max());
    return static_cast<int> (std::trunc (std::clamp (d, lowest, highest)));
}

}  // namespace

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
                    if (const auto interval = intervalOf (v))
                        c.intervals.push_back (*interval);
            if (c.intervals.empty())
                c.intervals = { 0 };
        }
        out.push_back (std::move (c));
    }
    chords = std::move (out);
    return true;
}

}  // namespace tq
