#pragma once

// Attribute text forms shared by the note, lane and state elements.
//
// Reading: integers as the C library's atoi, doubles with the framework's conversion, flags
// true when the first non-blank character is 1, t, T, y or Y; an absent attribute gives the
// caller's default. Writing: doubles in the framework's shortest form, colours as signed
// 32-bit decimals.

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

namespace tq::xmlvalues
{

// atoi: leading blanks and one sign, digits up to the first non-digit, 0 without digits.
// Values beyond 32 bits wrap as the C library's conversion does.
std::int32_t parseInt(const juce::String& text) noexcept;
std::int32_t parseInt(const char* text) noexcept;

// The framework's conversion; a text that gives no finite number ("nan", "inf", 1e999) gives 0.
double parseDouble(const juce::String& text) noexcept;
double parseDouble(const char* text) noexcept;

// What a number text that gives no finite value reads as.
enum class NonFinite
{
    zero,  // 0, as parseDouble above
    kept,  // the value the C library reads from it, so that a caller can refuse it
};

double parseDouble(const juce::String& text, NonFinite nonFinite) noexcept;
double parseDouble(const char* text, NonFinite nonFinite) noexcept;

// A double narrowed to float, held inside the float range.
float toFloat(double v) noexcept;

// The framework's double-to-attribute text (what XmlElement::setAttribute writes for a double),
// produced without its stream formatting, which costs most of a large write.
juce::String formatDouble(double v);

// The same text for a finite value, written to out (room for kMaxDoubleText bytes); returns
// its length.
inline constexpr std::size_t kMaxDoubleText = 64;
std::size_t formatDouble(double v, char* out) noexcept;

// The attributes of one element, gathered once. Names are looked up by the address of their
// pooled text, so a lookup costs a few pointer comparisons; with repeated names the first one
// counts, as in the framework's own lookups.
class Attributes
{
public:
    explicit Attributes(const juce::XmlElement& e) noexcept;

    // The value of the attribute, or null when the element has none of that name.
    const juce::String* find(const juce::Identifier& name) const noexcept;
    bool has(const juce::Identifier& name) const noexcept { return find(name) != nullptr; }

private:
    static constexpr int kMaxGathered = 32;
    const juce::XmlElement& element;
    int count = 0;
    bool gathered = false;  // false: too many attributes, look names up on the element
    const void* names[kMaxGathered];  // the first `count` are set
    const juce::String* values[kMaxGathered];
};

// A flag: true when the first non-blank character is 1, t, T, y or Y.
bool parseFlag(const juce::String& text) noexcept;
bool parseFlag(const char* text) noexcept;

// Attribute sets: this file's Attributes, whose find() gives a juce::String, or another
// document's set whose find() gives the value as UTF-8 text; both null when absent.
inline const juce::String& valueText(const juce::String* v) noexcept
{
    return *v;
}

inline const char* valueText(const char* v) noexcept
{
    return v;
}

template <class AttributeSet>
std::int32_t readInt(const AttributeSet& a, const juce::Identifier& name, std::int32_t def) noexcept
{
    const auto* v = a.find(name);
    return v != nullptr ? parseInt(valueText(v)) : def;
}

template <class AttributeSet>
double readDouble(const AttributeSet& a, const juce::Identifier& name, double def) noexcept
{
    const auto* v = a.find(name);
    return v != nullptr ? parseDouble(valueText(v)) : def;
}

template <class AttributeSet>
double readDouble(const AttributeSet& a, const juce::Identifier& name, double def, NonFinite nonFinite) noexcept
{
    const auto* v = a.find(name);
    return v != nullptr ? parseDouble(valueText(v), nonFinite) : def;
}

template <class AttributeSet>
bool readFlag(const AttributeSet& a, const juce::Identifier& name, bool def) noexcept
{
    const auto* v = a.find(name);
    return v != nullptr ? parseFlag(valueText(v)) : def;
}

template <class AttributeSet>
std::uint32_t readColour(const AttributeSet& a, const juce::Identifier& name, std::uint32_t def) noexcept
{
    const auto* v = a.find(name);
    return v != nullptr ? static_cast<std::uint32_t>(parseInt(valueText(v))) : def;
}

}  // namespace tq::xmlvalues
