/*
 * Reads the leading values of a keyboard map's text and anchors a tuning to them. Parsing reports
 * failure through the header's ok flag, and applying the header does not look at that flag, so a
 * caller has to test it first: a frequency of 0 would make the logarithm infinite.
 */
#include "tuning/KeyboardMap.h"

#include "tuning/ScalaReport.h"
#include "tuning/TuningMath.h"

#include <cmath>

namespace tq
{

KbmHeader parseKbmHeader (const juce::String& text)
{
    juce::StringArray values;
    for (auto line : juce::StringArray::fromLines (text))
    {
        line = line.trim();
        if (line.isEmpty() || line.startsWithChar ('!'))
            continue;
        values.add (line.upToFirstOccurrenceOf (" ", false, false).upToFirstOccurrenceOf ("\t", false, false));
        if (values.size() == 7)
            break;
    }
    if (values.size() < 6)
        return {};

    KbmHeader h;
    // Read in 64 bits as well, so that a size beyond the range of int is still compared by its
    // real value.
    const auto declared = values[0].getLargeIntValue();
    h.mapSize = values[0].getIntValue();
    h.middleNote = values[3].getIntValue();
    h.referenceNote = values[4].getIntValue();
    h.referenceFrequency = tuningmath::readLeadingNumber (values[5]);
    if (! std::isfinite (h.referenceFrequency))
        h.referenceFrequency = 0.0;  // nan, inf or 1e999: no number
    h.ok = h.middleNote >= 0 && h.middleNote <= 127 && h.referenceNote >= 0 && h.referenceNote <= 127
        && h.referenceFrequency > 0.0;
    if (h.ok && (declared < 0 || declared > kMaxScalaNotes))
    {
        h.ok = false;
        h.problem = "declares " + juce::String (declared) + " keys" + (declared < 0 ? "" : ", more than " + juce::String (kMaxScalaNotes));
    }
    return h;
}

Tuning applyKbmToTuning (const Tuning& base, const KbmHeader& header, const juce::String& mapName)
{
    Tuning t = base;
    if (t.scaleCents.empty())
    {
        std::vector<double> cents;
        // Degree 1 with an offset of -14 becomes 86 cents; a missing offset counts as 0.
        for (size_t j = 0; j < 12; ++j)
            cents.push_back (100.0 * static_cast<double> (j) + (j < t.centOffsets.size() ? t.centOffsets[j] : 0.0));
        auto rebuilt = Tuning::fromScale (t.name, "Custom", std::move (cents), 1200.0, false);
        rebuilt.degreeNames = t.degreeNames;
        t = std::move (rebuilt);
    }
    t.rootDependent = false;
    t.isBuiltIn = false;
    t.category = "Custom";
    t.kbmMiddleNote = header.middleNote;
    // Cleared before snapCents is called, so that no shift left over from base can enter its
    // answer.
    t.kbmShiftCents = 0.0;

    const double s = t.snapCents (100.0 * (header.referenceNote - header.middleNote));
    // With middle note 60, reference 69 and a snapped distance of 900 cents, 440 Hz is expected; a
    // map asking for 432 Hz then gives a shift of about -31.8 cents.
    const double expected = 440.0 * std::pow (2.0, (s / 100.0 + header.middleNote - 69) / 12.0);
    t.kbmShiftCents = 1200.0 * std::log2 (header.referenceFrequency / expected);
    t.kbmName = mapName;
    t.name = t.name + " @ " + mapName;
    return t;
}

} // namespace tq
