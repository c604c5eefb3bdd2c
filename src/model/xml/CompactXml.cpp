#include "model/xml/CompactXml.h"

#include "model/xml/XmlText.h"

namespace tq
{

bool CompactDocument::parse(const char* text, std::size_t numBytes, bool keepMarkup)
{
    return parseText(text, numBytes, keepMarkup, 0) && root();
}

bool CompactDocument::parseFragment(const char* text, std::size_t numBytes, bool keepMarkup)
{
    return parseText(text, numBytes, keepMarkup, pugi::parse_fragment);
}

bool CompactDocument::parseText(const char* text, std::size_t numBytes, bool keepMarkup, unsigned extraOptions)
{
    document.reset();
    buffer.clear();
    // References to entities that no declaration could define are refused, as on the
    // framework's path. A text cut inside its root fails in the parser itself.
    if (text == nullptr || !hasOnlyWellFormedReferences(text, numBytes))
        return false;
    buffer = utf8WithReplacements(text, numBytes);
    replaceReferencesToNonCharacters(buffer);
    // The parser gives up the last character of its buffer; inside a document that is the
    // root's ">", in a run of nodes it may be text, so a space stands in for it there.
    if ((extraOptions & pugi::parse_fragment) != 0)
        buffer += ' ';
    // Only references are expanded: no document type, no processing instructions or comments
    // kept, values exactly as written otherwise (as the framework's parser keeps them).
    const unsigned options = pugi::parse_escapes | extraOptions
                             | (keepMarkup ? pugi::parse_cdata | pugi::parse_pi | pugi::parse_doctype : 0u);
    return static_cast<bool>(document.load_buffer_inplace(buffer.data(), buffer.size(), options, pugi::encoding_utf8));
}

}  // namespace tq
