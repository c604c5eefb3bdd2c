/*
 * Turns one sequence of begin, attribute and end calls into either an element tree or text
 * appended to the caller's string. Both emitters keep a stack of open elements: begin pushes,
 * attributes go to the top one, end pops. TreeSink holds an element's children back until it ends,
 * while XmlTextWriter leaves a start tag open until a first child or the end decides how to close
 * it.
 */
#include "model/xml/XmlEmit.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace tq::xmlvalues
{
namespace
{

// Characters the framework's writer copies unescaped into attribute values.
bool isLegalXmlChar(juce::juce_wchar c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '.'
           || c == ',' || c == ';' || c == ':' || c == '-' || c == '(' || c == ')' || c == '_' || c == '+'
           || c == '=' || c == '?' || c == '!' || c == '$' || c == '#' || c == '@' || c == '[' || c == ']'
           || c == '/' || c == '|' || c == '*' || c == '%' || c == '~' || c == '{' || c == '}' || c == '\''
           || c == '\\';
}

void appendEscaped(std::string& out, const juce::String& value)
{
    // Walks whole characters, not bytes, so what comes out is plain ASCII: "é" becomes "&#233;"
    // and a line feed "&#10;".
    auto t = value.getCharPointer();
    for (;;)
    {
        const auto c = t.getAndAdvance();
        if (c == 0)
            break;
        if (isLegalXmlChar(c))
        {
            out += static_cast<char>(c);
            continue;
        }
        switch (c)
        {
            case '&': out += "&amp;"; break;
            case '"': out += "&quot;"; break;
            case '>': out += "&gt;"; break;
            case '<': out += "&lt;"; break;
            default:
            {
                char digits[16];
                const auto r = std::to_chars(digits, digits + sizeof(digits), static_cast<int>(c));
                out += "&#";
                out.append(digits, r.ptr);
                out += ';';
            }
        }
    }
}

}  // namespace

// ---- TreeSink ----

namespace
{

struct SharedTexts
{
    static constexpr int kInts = 128;
    static constexpr int kQuarters = 17;  // 0, 0.25, ... 4
    juce::String ints[kInts];
    juce::String quarters[kQuarters];

    SharedTexts()
    {
        for (int i = 0; i < kInts; ++i)
            ints[i] = juce::String(i);
        for (int i = 0; i < kQuarters; ++i)
            quarters[i] = formatDouble(i * 0.25);
    }
};

const SharedTexts& sharedTexts()
{
    static const SharedTexts texts;
    return texts;
}

}  // namespace

juce::String TreeSink::intText(int value)
{
    if (value >= 0 && value < SharedTexts::kInts)
        return sharedTexts().ints[value];
    return juce::String(value);
}

juce::String TreeSink::doubleText(double value)
{
    // Whole quarters from 0 to 4 come from the table: 1.25 gives q = 5 and so quarters[5], while
    // 1.3 gives 5.2 and is formatted. The range tests must precede the cast to int, which is
    // undefined for NaN or very large values. The sign test keeps -0.0 from getting the text of 0.
    const double q = value * 4.0;
    if (q >= 0.0 && q < SharedTexts::kQuarters && q == static_cast<double>(static_cast<int>(q)) && !std::signbit(value))
        return sharedTexts().quarters[static_cast<int>(q)];
    return formatDouble(value);
}

// begin gave up ownership of these pointers and end clears a list once its element has them, so
// none is deleted twice.
TreeSink::~TreeSink()
{
    // Only after an interrupted emission: children that never reached their parent.
    for (std::size_t i = 0; i < depth; ++i)
        for (auto* c : frames[i].children)
            delete c;
}

void TreeSink::begin(const juce::Identifier& tag)
{
    auto element = std::make_unique<juce::XmlElement>(tag);
    auto* raw = element.get();
    if (depth == 0)
    {
        jassert(root == nullptr);
        root = std::move(element);
    }
    else
    {
        frames[depth - 1].children.push_back(raw);
        element.release();
    }
    if (frames.size() == depth)
        frames.emplace_back();
    frames[depth].element = raw;
    frames[depth].children.clear();
    ++depth;
}

void TreeSink::end()
{
    jassert(depth > 0);
    auto& frame = frames[--depth];
    auto& children = frame.children;
    // A new element has no children yet, so prepending in reverse keeps the order without
    // walking the child list for each one.
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        frame.element->prependChildElement(*it);
    children.clear();
}

// ---- XmlTextWriter ----

void XmlTextWriter::newLine(std::size_t spaces)
{
    if (oneLine)
        return;
    text += kNewLine;
    text.append(spaces, ' ');
}

void XmlTextWriter::begin(const juce::Identifier& tag)
{
    std::size_t indent = 0;
    if (!frames.empty())
    {
        auto& parent = frames.back();
        if (parent.startTagOpen)
        {
            text += '>';
            parent.startTagOpen = false;
        }
        parent.hasChildren = true;
        indent = parent.indent + 2;
        newLine(indent);
    }
    text += '<';
    text += tag.getCharPointer().getAddress();

    Frame f;
    f.tag = &tag;
    f.indent = indent;
    // Column just after "<tag": indent 2 and "State" give 8, and the space before each attribute
    // then lines wrapped names up with the first.
    if (!oneLine)
        f.attributeIndent = indent + static_cast<std::size_t>(tag.toString().length()) + 1;
    frames.push_back(f);
}

std::size_t XmlTextWriter::beginAttribute(const juce::Identifier& name)
{
    auto& f = frames.back();
    // Tested before writing, so a line may run past the limit: after 60 bytes another attribute
    // still fits, after 61 a new line starts. The tag and indents are not counted.
    if (f.lineLength > kLineWrapLength && !oneLine)
    {
        newLine(f.attributeIndent);
        f.lineLength = 0;
    }
    // Taken after any line break, so endAttribute counts only the attribute with its leading
    // space: a space and id="5" make 7 bytes. As an index it stays valid when text reallocates.
    const std::size_t start = text.size();
    text += ' ';
    text += name.getCharPointer().getAddress();
    text += "=\"";
    return start;
}

void XmlTextWriter::endAttribute(std::size_t startPosition)
{
    text += '"';
    frames.back().lineLength += static_cast<int>(text.size() - startPosition);
}

void XmlTextWriter::attr(const juce::Identifier& name, const juce::String& value)
{
    const std::size_t start = beginAttribute(name);
    appendEscaped(text, value);
    endAttribute(start);
}

void XmlTextWriter::attrInt(const juce::Identifier& name, int value)
{
    char digits[16];
    const auto r = std::to_chars(digits, digits + sizeof(digits), value);
    const std::size_t start = beginAttribute(name);
    text.append(digits, r.ptr);
    endAttribute(start);
}

void XmlTextWriter::attrDouble(const juce::Identifier& name, double value)
{
    if (!std::isfinite(value))
    {
        attr(name, formatDouble(value));
        return;
    }
    // Notes repeat many values (curve times, default levels): their texts are kept.
    std::uint64_t bits;
    // Comparing bits rather than values keeps 0.0 and -0.0 apart.
    std::memcpy(&bits, &value, sizeof(bits));
    // The top 8 bits of the product pick one of 256 slots. Two values may share a slot; the newer
    // text then replaces the older.
    auto& slot = recentDoubles[static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> 56) % kRecentDoubles];
    // The used flag is needed because the bits of 0.0 are 0, as in a fresh slot.
    if (!slot.used || slot.bits != bits)
    {
        char digits[kMaxDoubleText];
        const std::size_t n = formatDouble(value, digits);
        if (n > sizeof(slot.text))
        {
            const std::size_t start = beginAttribute(name);
            text.append(digits, n);
            endAttribute(start);
            return;
        }
        slot.used = true;
        slot.bits = bits;
        slot.length = static_cast<std::uint8_t>(n);
        std::memcpy(slot.text, digits, n);
    }
    const std::size_t start = beginAttribute(name);
    text.append(slot.text, slot.length);
    endAttribute(start);
}

// The copied frames supply the children's indent, and the flags keep the first child from writing
// the parent's ">" into this text. Each writer has its own frames and recent texts, so writers
// given separate out strings share nothing that changes. End only elements begun on the new
// writer: ending the inherited frame would write the parent's end tag.
XmlTextWriter XmlTextWriter::childWriter(std::string& out) const
{
    jassert(!frames.empty());
    XmlTextWriter writer(out, oneLine ? XmlLayout::oneLine : XmlLayout::indented);
    writer.frames = frames;
    writer.frames.back().startTagOpen = false;
    writer.frames.back().hasChildren = true;
    return writer;
}

void XmlTextWriter::childrenWrittenElsewhere()
{
    jassert(!frames.empty());
    auto& f = frames.back();
    if (f.startTagOpen)
    {
        text += '>';
        f.startTagOpen = false;
    }
    f.hasChildren = true;
}

void XmlTextWriter::appendChildren(const std::string& childText)
{
    // An element given no child text keeps its start tag open and can still end as "/>".
    if (childText.empty())
        return;
    childrenWrittenElsewhere();
    text += childText;
}

void XmlTextWriter::end()
{
    jassert(!frames.empty());
    // Copied, because pop_back destroys the frame that the lines below still read.
    const Frame f = frames.back();
    frames.pop_back();
    if (f.hasChildren)
    {
        newLine(f.indent);
        text += "</";
        text += f.tag->getCharPointer().getAddress();
        text += '>';
    }
    else
    {
        text += "/>";
    }
}

}  // namespace tq::xmlvalues
