#pragma once

// Two ways of emitting the same elements, so that one writer serves both:
//   TreeSink builds framework XmlElement trees;
//   XmlTextWriter appends text byte-identical to what the framework's XmlElement::toString
//   gives with its default text format (two-space indents, attributes wrapped once a line's
//   attributes pass 60 bytes, CR LF line breaks) or with its one-line format (no line breaks,
//   no indents, no wrapping), without building a tree.
// Emitters call begin(tag), then the element's attributes, then its children, then end();
// every attribute of an element comes before its first child, and a tag passed to begin()
// lives until the matching end().

#include "model/xml/XmlValues.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tq::xmlvalues
{

class TreeSink
{
public:
    TreeSink() = default;
    TreeSink(const TreeSink&) = delete;
    TreeSink& operator=(const TreeSink&) = delete;
    ~TreeSink();

    void begin(const juce::Identifier& tag);
    void attr(const juce::Identifier& name, const juce::String& value) { top().setAttribute(name, value); }
    void attrInt(const juce::Identifier& name, int value) { top().setAttribute(name, intText(value)); }
    void attrDouble(const juce::Identifier& name, double value) { top().setAttribute(name, doubleText(value)); }
    void end();

    // The outermost element, once it has ended.
    std::unique_ptr<juce::XmlElement> takeRoot() { return std::move(root); }

private:
    // Texts of frequent values are shared rather than allocated for every attribute.
    static juce::String intText(int value);
    static juce::String doubleText(double value);

    struct Frame
    {
        juce::XmlElement* element = nullptr;
        std::vector<juce::XmlElement*> children;  // not yet handed to the element
    };

    juce::XmlElement& top() { return *frames[depth - 1].element; }

    std::unique_ptr<juce::XmlElement> root;
    std::vector<Frame> frames;  // kept between elements so their child lists keep their room
    std::size_t depth = 0;
};

enum class XmlLayout
{
    indented,  // the framework's default text format
    oneLine,   // its single-line format
};

class XmlTextWriter
{
public:
    static constexpr int kLineWrapLength = 60;
    static constexpr const char* kNewLine = "\r\n";

    // Appends to out; the first element begun is the document's outermost one.
    explicit XmlTextWriter(std::string& out, XmlLayout layout = XmlLayout::indented)
        : text(out), oneLine(layout == XmlLayout::oneLine)
    {
    }

    void begin(const juce::Identifier& tag);
    void attr(const juce::Identifier& name, const juce::String& value);
    void attrInt(const juce::Identifier& name, int value);
    void attrDouble(const juce::Identifier& name, double value);
    void end();

    // A writer that appends to out the text of children of the element open now, exactly as
    // this writer would write them after children of its own. Writers made this way can fill
    // their texts at the same time; appendChildren then adds each text in order.
    XmlTextWriter childWriter(std::string& out) const;
    void appendChildren(const std::string& childText);

    // Marks the element open now as having children whose text the caller puts after this
    // writer's text (as appendChildren would), and ends its start tag.
    void childrenWrittenElsewhere();

    // Makes room for that many more bytes of text.
    void reserveMore(std::size_t bytes) { text.reserve(text.size() + bytes); }

private:
    struct Frame
    {
        const juce::Identifier* tag = nullptr;
        std::size_t indent = 0;
        std::size_t attributeIndent = 0;
        int lineLength = 0;
        bool startTagOpen = true;
        bool hasChildren = false;
    };

    // Writes ` name="` and returns the position where the attribute began.
    std::size_t beginAttribute(const juce::Identifier& name);
    void endAttribute(std::size_t startPosition);
    void newLine(std::size_t spaces);

    // Texts of recently written doubles, by a hash of their bits.
    struct RecentDouble
    {
        std::uint64_t bits = 0;
        bool used = false;
        std::uint8_t length = 0;
        char text[22];
    };
    static constexpr std::size_t kRecentDoubles = 256;

    std::string& text;
    bool oneLine = false;
    std::vector<Frame> frames;
    std::vector<RecentDouble> recentDoubles = std::vector<RecentDouble>(kRecentDoubles);
};

}  // namespace tq::xmlvalues
