/*
 * Converts floats to text and strings or attributes to numbers. The attribute readers return an
 * empty optional for a missing attribute, and text must be a number from end to end once outer
 * blanks are trimmed.
 */
#include "voice/engine/VoiceXmlNumbers.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace tq
{

juce::String formatVoiceFloat(float value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.9g", static_cast<double>(value));
    return juce::String(text);
}

std::optional<float> readVoiceFloat(const juce::XmlElement& e, const char* name)
{
    if (!e.hasAttribute(name))
        return std::nullopt;
    return parseVoiceFloat(e.getStringAttribute(name));
}

std::optional<float> parseVoiceFloat(const juce::String& t)
{
    const auto text = t.trim().toStdString();
    if (text.empty())
        return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    // Rejects leftovers such as the "x" in "1.5x". The magnitude limit keeps the cast within the
    // float range.
    if (end == text.c_str() || *end != '\0' || !std::isfinite(v) || std::abs(v) > 3.4e38)
        return std::nullopt;
    return static_cast<float>(v);
}

std::optional<int> readVoiceInt(const juce::XmlElement& e, const char* name)
{
    if (!e.hasAttribute(name))
        return std::nullopt;
    const auto text = e.getStringAttribute(name).trim().toStdString();
    if (text.empty())
        return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 10);
    // Where long is wider than int, ERANGE alone would let values through that don't fit, hence
    // the explicit int limits.
    if (end == text.c_str() || *end != '\0' || errno == ERANGE || v < INT_MIN || v > INT_MAX)
        return std::nullopt;
    return static_cast<int>(v);
}

}  // namespace tq
