// Feeds arbitrary bytes to the trigger kit reader as a kit file would reach it, then writes the
// pads and reads them back. Nothing may crash, and every number a pad holds must be finite.

#include "model/xml/XmlText.h"
#include "voice/triggers/TriggerKit.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace
{

template <typename Values>
void requireFinite (const Values& values)
{
    for (const float v : values)
        if (! std::isfinite (v))
            __builtin_trap();
}

void check (const std::vector<tq::PercussiveTrigger>& pads)
{
    if (pads.empty() || pads.size() > 8)
        __builtin_trap();
    for (const auto& t : pads)
    {
        if (! std::isfinite (t.simLo) || ! std::isfinite (t.guardMs) || t.takeCount < 0
            || t.takeCount > tq::PercussiveTrigger::kMaxTakes)
            __builtin_trap();
        requireFinite (t.takeDb);
        requireFinite (t.takeDbE);
        requireFinite (t.takeBr);
        requireFinite (t.tmpl);
        for (const auto& row : t.bank)
            requireFinite (row);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 16))
        return 0;
    const auto root = tq::parseXmlBytes (data, size);
    if (root == nullptr)
        return 0;
    const auto pads = tq::readTriggerKit (*root, 48000.0);
    if (! pads)
        return 0;
    check (*pads);

    juce::XmlElement written ("TQKit");
    tq::writeTriggerList (written, *pads, 48000.0);
    const auto again = tq::readTriggerKit (written, 48000.0);
    if (! again || again->size() != pads->size())
        __builtin_trap();
    check (*again);
    return 0;
}
