#pragma once

// A compact read-only tree of a checked sketch text that holds names and values as UTF-8 text,
// without the framework's per-element objects: the extract tool reads sketches through it, the
// sketch reader their notes. The parser expands only the predefined entities and character
// references; it knows no document type declarations, so it neither defines nor expands other
// entities and never reads outside resources. Texts with declarations never reach it (see
// extract/SketchReader.h and readSketchContainerXml).

#include <juce_core/juce_core.h>

#include <pugixml.hpp>

#include <cstddef>
#include <string>

namespace tq
{

class CompactDocument
{
public:
    // Parses the text (up to its first zero byte; malformed UTF-8 becomes U+FFFD). False when
    // it stops inside its root element, is not well-formed, or holds a reference to an entity
    // other than the predefined ones. With keepMarkup, character data sections, processing
    // instructions and a document type declaration are kept as nodes of their own, so that a
    // reader can tell they are there; otherwise they are left out of the tree.
    bool parse(const char* text, std::size_t numBytes, bool keepMarkup = false);

    // The same for a run of nodes cut from inside an element: they become the children of
    // nodes(). False when the text is not such a run of complete nodes.
    bool parseFragment(const char* text, std::size_t numBytes, bool keepMarkup = false);

    // The root element; empty before a successful parse.
    pugi::xml_node root() const { return document.document_element(); }

    // The document node, whose children are the parsed top-level nodes.
    pugi::xml_node nodes() const { return document; }

    // The parsed text, which names and values point into (a copy of the text given, with
    // malformed UTF-8 replaced).
    const char* parsedText() const noexcept { return buffer.data(); }

private:
    bool parseText(const char* text, std::size_t numBytes, bool keepMarkup, unsigned extraOptions);

    std::string buffer;  // the parsed tree points into it
    pugi::xml_document document;
};

// The element tree of a compact document, for the readers that take any tree (see
// FrameworkTree in model/XmlPoints.h).
struct CompactTree
{
    using Element = pugi::xml_node;

    // Names are short: compared here rather than by a library call.
    static bool sameName(const char* a, const char* b) noexcept
    {
        while (*a != 0 && *a == *b)
        {
            ++a;
            ++b;
        }
        return *a == *b;
    }

    // The attributes of one element, gathered once: a lookup then costs a few comparisons of
    // names in memory instead of calls into the parser's library.
    class AttributeSet
    {
    public:
        explicit AttributeSet(const pugi::xml_node& e) noexcept : element(e)
        {
            for (auto a = e.first_attribute(); a; a = a.next_attribute())
            {
                if (count == kMaxGathered)
                {
                    gathered = false;
                    return;
                }
                names[count] = a.name();
                values[count] = a.value();
                ++count;
            }
        }

        // The value of the first attribute of that name, or null.
        const char* find(const juce::Identifier& name) const noexcept
        {
            const char* wanted = name.getCharPointer().getAddress();
            if (!gathered)
            {
                const auto a = element.attribute(wanted);
                return a ? a.value() : nullptr;
            }
            for (int i = 0; i < count; ++i)
                if (sameName(names[i], wanted))
                    return values[i];
            return nullptr;
        }

    private:
        static constexpr int kMaxGathered = 32;
        pugi::xml_node element;
        int count = 0;
        bool gathered = true;  // false: too many attributes, look names up on the element
        const char* names[kMaxGathered];  // the first `count` are set
        const char* values[kMaxGathered];
    };

    static AttributeSet attributes(const Element& e) noexcept { return AttributeSet(e); }

    // Elements come from forEachChild or are the root, so only the name is compared.
    static bool isTag(const Element& e, const juce::Identifier& tag) noexcept
    {
        return sameName(e.name(), tag.getCharPointer().getAddress());
    }

    template <class Visit>
    static void forEachChild(const Element& e, Visit&& visit)
    {
        for (auto c = e.first_child(); c; c = c.next_sibling())
            if (c.type() == pugi::node_element)
                visit(c);
    }
};

}  // namespace tq
