#pragma once

// Parsing XML from bytes that come from outside (files, host state, other programs).
//
// The framework's parser walks past the end of its text when that text holds malformed UTF-8,
// so bytes are made valid first: every malformed sequence becomes U+FFFD. It also hangs or
// exhausts the stack on a few constructs that our documents never hold (processing
// instructions inside elements, document type declarations with entities, very deep nesting,
// over-long or unfinished numeric character references); texts with those are refused.

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>
#include <string>

namespace tq
{

// The bytes as text, each malformed UTF-8 sequence replaced by U+FFFD. Stops at a zero byte.
juce::String stringFromUntrustedUtf8(const void* data, std::size_t numBytes);

// The number of UTF-8 bytes of the text. The framework keeps strings as UTF-8, so this is the
// length of its raw text, found without walking the code points.
std::size_t utf8Size(const juce::String& text) noexcept;

// The bytes up to the first zero byte, each malformed UTF-8 sequence replaced by U+FFFD.
std::string utf8WithReplacements(const void* data, std::size_t numBytes);

// Whether every "&" outside comments and character data sections starts one of the five
// predefined entities or a whole numeric character reference of at most 7 decimal or 6
// hexadecimal digits. Our documents declare no entities.
bool hasOnlyWellFormedReferences(const char* text, std::size_t numBytes) noexcept;

// Replaces each numeric character reference outside comments and character data sections
// whose value is no Unicode scalar value (a surrogate, or past U+10FFFF) by "&#xFFFD;". Both
// parsers write such a value as bytes that the framework's strings count and copy at
// different lengths.
void replaceReferencesToNonCharacters(std::string& text);

// Deepest element nesting accepted.
inline constexpr int kMaxXmlDepth = 256;

// The document element of the bytes, or null when they are not well-formed XML or hold one of
// the refused constructs.
std::unique_ptr<juce::XmlElement> parseXmlBytes(const void* data, std::size_t numBytes);

// The same for a file's bytes; null when the file cannot be read.
std::unique_ptr<juce::XmlElement> parseXmlFile(const juce::File& file);

// The same for a text's raw bytes (a text made from outside bytes may hold malformed UTF-8).
std::unique_ptr<juce::XmlElement> parseXmlText(const juce::String& text);

}  // namespace tq
