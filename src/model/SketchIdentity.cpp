/*
 * Settles which identity a sketch carries on with and reads its stored tempo, replacing an
 * identity without a sketch id by a fresh one.
 */
#include "model/SketchIdentity.h"

#include "model/xml/XmlValues.h"

#include <algorithm>

namespace tq
{

SketchIdentity adoptSketchIdentity(const std::optional<SketchIdentity>& loaded)
{
    if (loaded.has_value() && loaded->sketchId.isNotEmpty())
        return *loaded;

    SketchIdentity fresh;
    fresh.sketchId = juce::Uuid().toDashedString();
    return fresh;
}

std::optional<double> readTempoBpm(const juce::XmlElement& e)
{
    static const juce::Identifier tempoBpm{"tempoBpm"};
    const auto* text = xmlvalues::Attributes(e).find(tempoBpm);
    if (text == nullptr)
        return std::nullopt;
    const double bpm = xmlvalues::parseDouble(*text);
    // Written as a negated comparison so that NaN is refused along with zero and negative values;
    // std::clamp would let NaN through.
    if (!(bpm > 0.0))
        return std::nullopt;
    return std::clamp(bpm, 20.0, 999.0);
}

}  // namespace tq
