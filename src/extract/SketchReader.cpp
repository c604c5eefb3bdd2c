/*
 * Turns the bytes of a sketch file into a probe result or a notes document. Both entry points
 * first run readSketchContainer, which yields a view of the XML text, and then parse that text
 * while a second thread hashes the whole file. The reading code is written once as templates over
 * a Tree type, so FrameworkSketch and CompactSketch run the same steps on different parsers. The
 * collection calls probeDocument on its own parsed document to settle pattern and state, then
 * gathers element references, reads them in chunks, validates them in document order and builds
 * the document. Element references point into the parsed document and must not be used once it is
 * released.
 */
#include "extract/SketchReader.h"

#include "extract/ClipDocument.h"
#include "extract/CompactXml.h"
#include "extract/ExtractNoteReader.h"
#include "model/CanonicalNotes.h"
#include "model/ParallelChunks.h"
#include "model/SketchContainer.h"
#include "model/xml/XmlPoints.h"
#include "model/xml/XmlText.h"
#include "model/xml/XmlValues.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace tq::extract
{
namespace
{

using juce::Identifier;
using juce::XmlElement;

// A sketch that names a schema must name exactly this one; probeDocument lets a missing or empty
// schema attribute through.
const juce::String kSchema{"tonquill-sketch/1"};

// Tag and attribute names, built once: making a juce::Identifier looks its text up in a shared
// string pool, while comparing two of them compares pointers.
struct Names
{
    Identifier Tonquill{"Tonquill"}, Orrowin{"Orrowin"}, Notes{"Notes"}, Note{"Note"}, States{"States"},
        State{"State"}, Arrangement{"Arrangement"}, Pattern{"Pattern"};
    Identifier version{"version"}, schema{"schema"}, sketchId{"sketchId"}, revisionId{"revisionId"},
        parentRevisionId{"parentRevisionId"}, revisionKind{"revisionKind"}, createdAt{"createdAt"},
        displayName{"displayName"}, dirty{"dirty"}, boundPattern{"boundPattern"}, liveState{"liveState"},
        id{"id"}, name{"name"}, adopt{"adopt"}, current{"current"};
    // The order is the priority in readTempo: the first of these attributes that is present
    // decides.
    Identifier tempo[4]{Identifier{"bpm"}, Identifier{"tempo"}, Identifier{"tempoBpm"}, Identifier{"currentBPM"}};
};

const Names& names()
{
    // A function-local static is built on first use, and C++ guarantees a single initialisation
    // even when threads arrive together.
    static const Names instance;
    return instance;
}

// Whether "<!DOCTYPE" or "<!ENTITY" occurs anywhere in the text (exact case). Sketches hold
// few exclamation marks, so those are looked for.
bool holdsDeclaration(const char* text, std::size_t numBytes) noexcept
{
    const char* const end = text + numBytes;
    for (const char* p = text; p < end; ++p)
    {
        p = static_cast<const char*>(std::memchr(p, '!', static_cast<std::size_t>(end - p)));
        if (p == nullptr)
            return false;
        // The test for the start of the text comes first because p[-1] would otherwise read the
        // byte before the buffer.
        if (p == text || p[-1] != '<')
            continue;
        // Bytes left after the '!'. Both comparisons check it first, so a text ending in "<!DOC"
        // is not read past its end.
        const auto rest = static_cast<std::size_t>(end - p - 1);
        if ((rest >= 7 && std::memcmp(p + 1, "DOCTYPE", 7) == 0) || (rest >= 6 && std::memcmp(p + 1, "ENTITY", 6) == 0))
            return true;
    }
    return false;
}

// The framework's tree: the document of parseXmlBytes; an element reference is a pointer.
struct FrameworkSketch : xmlvalues::FrameworkTree
{
    using Ref = const XmlElement*;

    class Document
    {
    public:
        bool parse(const char* text, std::size_t numBytes)
        {
            // Checked first: the framework's parser reads past the end of some texts that stop
            // inside their root.
            if (isFinishedXmlText(text, numBytes))
                root = parseXmlBytes(text, numBytes);
            return root != nullptr;
        }
        // Null until parse() has succeeded; the pointer is valid as long as this Document lives.
        Ref rootRef() const { return root.get(); }

    private:
        std::unique_ptr<XmlElement> root;
    };

    // Dereferences without a test, so callers check the reference for null first.
    static const Element& element(Ref r) { return *r; }
    static Ref refTo(const Element& e) { return &e; }
    static std::size_t childElementCount(const Element& e) { return static_cast<std::size_t>(e.getNumChildElements()); }
};

// The compact tree of the tool's own parser; an element reference is the node handle.
struct CompactSketch : CompactTree
{
    using Ref = pugi::xml_node;

    class Document
    {
    public:
        bool parse(const char* text, std::size_t numBytes) { return compact.parse(text, numBytes); }
        // The handle points into the compact document and does not keep it alive.
        Ref rootRef() const { return compact.root(); }

    private:
        CompactDocument compact;
    };

    static const Element& element(const Ref& r) { return r; }
    static Ref refTo(const Element& e) { return e; }
    static std::size_t childElementCount(const Element& e)
    {
        std::size_t n = 0;
        forEachChild(e, [&n](const Element&) { ++n; });
        return n;
    }
};

// The two overloads let textOf take an attribute value from either tree: a juce::String, or a
// pointer to UTF-8 text.
juce::String stringOf(const juce::String& value)
{
    return value;
}

juce::String stringOf(const char* utf8)
{
    return juce::String(juce::CharPointer_UTF8(utf8));
}

// A missing attribute and an empty one both give an empty string, so callers cannot tell them
// apart.
template <class Tree>
juce::String textOf(const typename Tree::Element& e, const Identifier& name)
{
    const auto* v = Tree::attributes(e).find(name);
    return v != nullptr ? stringOf(xmlvalues::valueText(v)) : juce::String();
}

// The first child element with the tag, or a null reference.
template <class Tree>
typename Tree::Ref firstChild(const typename Tree::Ref& parent, const Identifier& tag)
{
    // Value initialisation gives a null pointer or an empty node handle, and both test as false.
    typename Tree::Ref found{};
    if (parent)
        Tree::forEachChild(Tree::element(parent), [&](const typename Tree::Element& c) {
            // The walk goes on through the remaining children, so the test on found is what keeps
            // the first match.
            if (!found && Tree::isTag(c, tag))
                found = Tree::refTo(c);
        });
    return found;
}

// A null parent counts as 0, which lets callers pass the result of firstChild directly: a pattern
// without a "Notes" block has 0 notes.
template <class Tree>
int countChildren(const typename Tree::Ref& e, const Identifier& tag)
{
    int n = 0;
    if (e)
        Tree::forEachChild(Tree::element(e), [&](const typename Tree::Element& c) {
            if (Tree::isTag(c, tag))
                ++n;
        });
    return n;
}

// Where ids repeat, the last child wins, matching the pattern search in collectWith, which also
// keeps the last match. absentId is the id given to a child without one and must equal the default
// used when the probe read the same elements: -1 for patterns, 0 for states.
template <class Tree>
typename Tree::Ref lastChildWithId(const typename Tree::Ref& parent, const Identifier& tag, int id, int absentId)
{
    typename Tree::Ref found{};
    if (parent)
        Tree::forEachChild(Tree::element(parent), [&](const typename Tree::Element& c) {
            if (Tree::isTag(c, tag) && xmlvalues::readInt(Tree::attributes(c), names().id, absentId) == id)
                found = Tree::refTo(c);
        });
    return found;
}

// The first tempo attribute present settles the result, even when its value is unusable. With
// bpm="0" and tempo="120" the result is 0.0, meaning none, and "tempo" is not looked at. Accepted
// values run from 1 to 999 inclusive.
template <class Tree>
double readTempo(const typename Tree::Element& root)
{
    const auto a = Tree::attributes(root);
    for (const auto& name : names().tempo)
    {
        if (const auto* v = a.find(name))
        {
            const double bpm = xmlvalues::parseDouble(xmlvalues::valueText(v));
            return std::isfinite(bpm) && bpm >= 1.0 && bpm <= 999.0 ? bpm : 0.0;
        }
    }
    return 0.0;
}

// Adds to the entry's states without clearing them. A null reference leaves the entry as it was,
// so its live state stays 0 and its list empty for a fresh entry.
template <class Tree>
void readStatesOf(const typename Tree::Ref& states, PatternEntry& entry)
{
    if (!states)
        return;
    const auto& n = names();
    entry.liveState = xmlvalues::readInt(Tree::attributes(Tree::element(states)), n.current, 0);
    Tree::forEachChild(Tree::element(states), [&](const typename Tree::Element& s) {
        if (!Tree::isTag(s, n.State))
            return;
        StateEntry state;
        state.id = xmlvalues::readInt(Tree::attributes(s), n.id, 0);
        state.name = textOf<Tree>(s, n.name);
        state.noteCount = countChildren<Tree>(firstChild<Tree>(Tree::refTo(s), n.Notes), n.Note);
        // A state without an id reads as 0 and is left out of the list, so a request for state 0
        // is later answered with "unknown_state".
        if (state.id > 0)
            entry.states.push_back(std::move(state));
    });
}

// The probe of an already parsed document; false with the error set.
template <class Tree>
bool probeDocument(const typename Tree::Ref& rootRef, ProbeResult& r)
{
    const auto& n = names();
    const auto& root = Tree::element(rootRef);
    if (!Tree::isTag(root, n.Tonquill) && !Tree::isTag(root, n.Orrowin))
    {
        r.error = "not a Tonquill sketch (root)";
        return false;
    }

    const auto a = Tree::attributes(root);
    r.appVersion = textOf<Tree>(root, n.version);
    r.schema = textOf<Tree>(root, n.schema);
    // Fields filled before a failure stay in the result, so the caller can still see the version
    // and the schema that was refused.
    if (r.schema.isNotEmpty() && r.schema != kSchema)
    {
        r.error = "unknown sketch schema \"" + r.schema + "\"";
        return false;
    }
    r.sketchId = textOf<Tree>(root, n.sketchId);
    r.revisionId = textOf<Tree>(root, n.revisionId);
    r.parentRevisionId = textOf<Tree>(root, n.parentRevisionId);
    r.revisionKind = textOf<Tree>(root, n.revisionKind);
    r.createdAt = textOf<Tree>(root, n.createdAt);
    r.displayName = textOf<Tree>(root, n.displayName);
    r.dirty = xmlvalues::readFlag(a, n.dirty, false);
    r.bpm = readTempo<Tree>(root);

    // Counted once here because each adopting pattern, and the stand-alone entry made when no
    // pattern is listed, reports the same top-level notes.
    const int sketchNotes = countChildren<Tree>(firstChild<Tree>(rootRef, n.Notes), n.Note);
    const auto sketchStates = firstChild<Tree>(rootRef, n.States);

    r.patterns.clear();
    if (const auto arrangement = firstChild<Tree>(rootRef, n.Arrangement))
    {
        Tree::forEachChild(Tree::element(arrangement), [&](const typename Tree::Element& p) {
            if (!Tree::isTag(p, n.Pattern))
                return;
            const auto pa = Tree::attributes(p);
            PatternEntry entry;
            entry.id = xmlvalues::readInt(pa, n.id, -1);
            entry.name = textOf<Tree>(p, n.name);
            // Either reading is enough to set the flag: the value parsed as a flag, or the value
            // parsed as the integer 1.
            if (const auto* adopt = pa.find(n.adopt))
                entry.adopt = xmlvalues::parseFlag(xmlvalues::valueText(adopt))
                              || xmlvalues::parseInt(xmlvalues::valueText(adopt)) == 1;
            // An adopting pattern takes its notes and states from the root, and blocks of its own
            // are ignored. collectWith picks its owner element by the same rule, so the counts
            // shown by the probe describe the notes that are collected.
            if (entry.adopt)
            {
                entry.noteCount = sketchNotes;
                readStatesOf<Tree>(sketchStates, entry);
            }
            else
            {
                const auto ref = Tree::refTo(p);
                entry.noteCount = countChildren<Tree>(firstChild<Tree>(ref, n.Notes), n.Note);
                readStatesOf<Tree>(firstChild<Tree>(ref, n.States), entry);
            }
            // Drops patterns with a missing or negative id, since a negative patternId in a
            // request means the bound pattern. Repeated ids are all kept.
            if (entry.id >= 0)
                r.patterns.push_back(std::move(entry));
        });
    }
    // A sketch with no usable pattern is presented as one adopting pattern with id 0. From here
    // the list has at least one entry, which the call to front() below relies on.
    if (r.patterns.empty())
    {
        PatternEntry entry;
        entry.id = 0;
        entry.name = "Sketch";
        entry.adopt = true;
        entry.noteCount = sketchNotes;
        readStatesOf<Tree>(sketchStates, entry);
        r.patterns.push_back(std::move(entry));
    }

    r.patternCount = static_cast<int>(r.patterns.size());
    // The writer stores 0 when no pattern was open; a 0 that names no listed
    // pattern counts as absent, any other id is taken as written.
    const int bound = xmlvalues::readInt(a, n.boundPattern, -1);
    // With patterns 3 and 5, boundPattern="0" names nothing and the fallback below chooses.
    // boundPattern="7" is kept as 7, and a collection that asks for the bound pattern then ends in
    // "unknown_pattern".
    const bool boundNamesNothing =
        bound == 0 && std::none_of(r.patterns.begin(), r.patterns.end(), [](const PatternEntry& p) { return p.id == 0; });
    if (bound >= 0 && !boundNamesNothing)
        r.boundPattern = bound;
    else
    {
        // The fallback is the first adopting pattern in list order, or the first listed pattern
        // when none adopts.
        r.boundPattern = r.patterns.front().id;
        for (const auto& p : r.patterns)
            if (p.adopt)
            {
                r.boundPattern = p.id;
                break;
            }
    }

    // Both stay 0 when the bound id matches no entry. With repeated ids the last match sets them.
    r.noteCount = 0;
    r.liveState = 0;
    for (const auto& p : r.patterns)
        if (p.id == r.boundPattern)
        {
            r.noteCount = p.noteCount;
            r.liveState = p.liveState;
        }
    // A liveState attribute on the root overrides the one taken from the bound pattern's "States"
    // block.
    if (a.find(n.liveState) != nullptr)
        r.liveState = xmlvalues::readInt(a, n.liveState, 0);

    r.ok = true;
    return true;
}

// Notes stand at the same index as their elements, so index + 1 is the note number used in
// messages.
struct ParsedNotes
{
    std::vector<NoteData> notes;
    std::size_t firstCrowded = 0;  // index of the first note with too many child elements; notes.size() when none
};

// Reads the note elements; large lists are shared out among a few threads (reading is pure).
// A note with more child elements than a note can have is counted, not read.
template <class Tree>
ParsedNotes parseNotes(const std::vector<typename Tree::Ref>& elements)
{
    constexpr std::size_t kNotesPerThread = 2000;
    ParsedNotes parsed;
    parsed.notes.resize(elements.size());
    // Bytes rather than std::vector<bool>, which packs its flags into bits: threads setting
    // neighbouring flags would then write the same memory.
    std::vector<std::uint8_t> crowded(elements.size(), 0);
    // The vectors already have their full size, and each call writes only the slots from begin up
    // to end, so the chunks need no lock.
    runInChunks(elements.size(), kNotesPerThread, [&](std::size_t, std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i)
        {
            const auto& e = Tree::element(elements[i]);
            // Counting comes before reading, so the cost of reading an overlong element is not
            // paid. Exactly kMaxNoteChildElements children still pass; a crowded note leaves a
            // default NoteData in its slot.
            if (Tree::childElementCount(e) > static_cast<std::size_t>(kMaxNoteChildElements))
                crowded[i] = 1;
            else
                parsed.notes[i] = parseSketchNoteIn<Tree>(e);
        }
    });
    // When no flag is set, find returns end() and the result equals notes.size(). Flags 0, 1, 1
    // give 1.
    parsed.firstCrowded = static_cast<std::size_t>(std::find(crowded.begin(), crowded.end(), 1) - crowded.begin());
    return parsed;
}

// The SHA-256 of the file, computed on another thread while the caller parses; get() waits.
class BackgroundHash
{
public:
    // Keeps a pointer, not a copy, so the data must stay unchanged and alive until the worker is
    // joined.
    BackgroundHash(const void* data, std::size_t size) : data(data), size(size)
    {
        try
        {
            worker = std::thread([this] { hex = sha256Hex(this->data, this->size); });
        }
        catch (const std::system_error&)
        {
            hex = sha256Hex(data, size);  // no thread to be had
        }
    }
    // Destroying a std::thread that is still joinable ends the program, so the join is needed on
    // paths that never reach get(), such as an exception from the parse.
    ~BackgroundHash()
    {
        if (worker.joinable())
            worker.join();
    }
    // The join is what makes hex ready to read, since the worker writes it without a lock. Later
    // calls find nothing to join and return the same string.
    const juce::String& get()
    {
        if (worker.joinable())
            worker.join();
        return hex;
    }

private:
    const void* data;
    std::size_t size;
    juce::String hex;
    std::thread worker;
};

// Frees a parsed document on another thread while the caller goes on; wait() joins it.
template <class Document>
class BackgroundRelease
{
public:
    explicit BackgroundRelease(std::unique_ptr<Document> doc)
    {
        try
        {
            // The lambda owns the document through its capture and is mutable so that it can reset
            // it.
            worker = std::thread([d = std::move(doc)]() mutable { d.reset(); });
        }
        catch (const std::system_error&)
        {
            // The document was freed with the failed thread's function object.
        }
    }
    ~BackgroundRelease() { wait(); }
    void wait()
    {
        if (worker.joinable())
            worker.join();
    }

private:
    std::thread worker;
};

// Takes the result by value and changes only these three fields, so what was filled in earlier,
// such as the file's hash or the pattern id, reaches the caller with the error.
ExtractResult fail(ExtractResult r, const char* code, const juce::String& message)
{
    r.ok = false;
    r.code = code;
    r.error = message;
    return r;
}

}  // namespace

// On success text points into data, so it is valid only as long as the caller's buffer. On failure
// text and textBytes are left untouched and error is set.
bool readSketchContainer(const void* data, std::size_t size, const char*& text, std::size_t& textBytes,
                         juce::String& error)
{
    // A file holding just the header has no text, hence <= rather than <.
    if (data == nullptr || size <= kSketchContainerHeaderSize)
    {
        error = "not a Tonquill sketch (too small)";
        return false;
    }
    if (size > kMaxSketchBytes)
    {
        error = "sketch larger than 64 MiB";
        return false;
    }

    const SketchContainerText container = readSketchContainerText(data, size, ContainerLength::withinData);
    switch (container.error)
    {
        case SketchContainerError::none: break;
        case SketchContainerError::tooSmall: error = "not a Tonquill sketch (too small)"; return false;
        case SketchContainerError::badMagic: error = "not a Tonquill sketch (bad container)"; return false;
        case SketchContainerError::badLength:
        case SketchContainerError::truncated: error = "not a Tonquill sketch (bad length)"; return false;
        case SketchContainerError::unfinishedText:
        case SketchContainerError::invalidXml: error = "not a Tonquill sketch (root)"; return false;
    }

    // The search covers the raw bytes, so the words are refused inside comments and CDATA sections
    // too. It and the depth check come before parsing, so that neither parser sees such a text.
    if (holdsDeclaration(container.text, container.numBytes))
    {
        error = "declarations (DOCTYPE / ENTITY) are not allowed in a sketch file";
        return false;
    }
    // A depth of 8 passes and 9 is refused. A state's note with content inside a pattern reaches
    // 7: Tonquill, Arrangement, Pattern, States, State, Notes, Note.
    if (measureXmlDepth(container.text, container.numBytes) >= kMaxSketchDepth)
    {
        error = "the sketch nests deeper than a Tonquill file can";
        return false;
    }
    text = container.text;
    textBytes = container.numBytes;
    return true;
}

// Walks the markup with a counter instead of building a tree or recursing, so deep nesting costs
// no stack. For <a><b/><c>x</c></a> the opening a gives 1, b is skipped, c gives 2, and the result
// is 2.
int measureXmlDepth(const char* text, std::size_t numBytes) noexcept
{
    // Markup characters are ASCII and never occur inside a UTF-8 multi-byte sequence, so a
    // walk over the bytes sees the same markup as a walk over the code points.
    const char* p = text;
    const char* const end = text + numBytes;
    const auto startsWith = [&](const char* at, const char* word, std::size_t n) {
        return static_cast<std::size_t>(end - at) >= n && std::memcmp(at, word, n) == 0;
    };
    // The marker must be three bytes long, as the search length is fixed. A marker that is not
    // found yields end, which stops the outer loop.
    const auto skipPast = [&](const char* from, const char* marker) {
        const void* hit = memmem(from, static_cast<std::size_t>(end - from), marker, 3);
        return hit != nullptr ? static_cast<const char*>(hit) + 3 : end;
    };

    int depth = 0;
    int deepest = 0;
    while (p < end)
    {
        if (*p != '<')
        {
            const void* next = std::memchr(p, '<', static_cast<std::size_t>(end - p));
            if (next == nullptr)
                break;
            p = static_cast<const char*>(next);
        }
        if (startsWith(p, "<!--", 4))
        {
            // Searching from behind the opening four bytes keeps its own dashes from counting as
            // the close, as they would in "<!-->".
            p = skipPast(p + 4, "-->");
            continue;
        }
        if (startsWith(p, "<![", 3))
        {
            // Tags inside a CDATA section are text and must not change the depth.
            p = skipPast(p + 3, "]]>");
            continue;
        }

        const char* tagStart = p + 1;
        const bool closing = tagStart < end && *tagStart == '/';
        const bool declaration = tagStart < end && (*tagStart == '!' || *tagStart == '?');
        const char* tagEnd = findTagEnd(tagStart, end);
        // Leaves with the depth found so far; judging whether the text is well formed is left to
        // the parser.
        if (tagEnd >= end)
            break;  // unfinished tag
        p = tagEnd + 1;

        if (declaration)
            continue;
        if (closing)
        {
            // A surplus closing tag must not take the counter below 0, or the elements after it
            // would be measured too shallow.
            if (depth > 0)
                --depth;
            continue;
        }
        if (endsSelfClosed(tagStart, tagEnd))
            continue;
        if (depth + 1 > deepest)
            deepest = depth + 1;
        ++depth;
    }
    return deepest;
}

void readSketchStates(const juce::XmlElement* states, PatternEntry& entry)
{
    readStatesOf<FrameworkSketch>(states, entry);
}

namespace
{

template <class Tree>
ProbeResult probeWith(const void* data, std::size_t size)
{
    ProbeResult r;
    const char* text = nullptr;
    std::size_t textBytes = 0;
    // A refusal here returns before hashing, so sha256 stays empty along with ok being false.
    if (!readSketchContainer(data, size, text, textBytes, r.error))
        return r;
    BackgroundHash hash(data, size);
    typename Tree::Document document;
    const bool parsed = document.parse(text, textBytes);
    // Fetched before the parse result is looked at, so a sketch that fails to parse still reports
    // its hash.
    r.sha256 = hash.get();
    if (!parsed)
    {
        r.error = "not a Tonquill sketch (root)";
        return r;
    }
    // The return value is not needed, because r carries the same outcome in ok and error.
    probeDocument<Tree>(document.rootRef(), r);
    return r;
}

template <class Tree>
ExtractResult collectWith(const void* data, std::size_t size, const ExtractRequest& request)
{
    ExtractResult r;
    const juce::String wanted = request.sourceSha256.trim();
    // Only the length is checked here. Text of 64 other characters passes and then fails the hash
    // comparison below as "source_changed".
    if (wanted.length() != 64)
        return fail(r, "bad_request", "source_sha256 (64 hex, from sketch_probe) is required");

    const char* text = nullptr;
    std::size_t textBytes = 0;
    juce::String error;
    if (!readSketchContainer(data, size, text, textBytes, error))
        return fail(r, "refused", error);

    // The hash is checked before anything the parse found is used.
    BackgroundHash hash(data, size);
    // Held on the heap so that ownership can later pass to the releasing thread.
    auto document = std::make_unique<typename Tree::Document>();
    const bool readable = document->parse(text, textBytes);
    r.sourceSha256 = hash.get();
    // Tested before readable, so a file that changed and no longer parses is reported as changed.
    if (!r.sourceSha256.equalsIgnoreCase(wanted))
        return fail(r, "source_changed", "the file's bytes are not the ones probed");

    ProbeResult probe;
    probe.sha256 = r.sourceSha256;
    if (!readable)
        return fail(r, "refused", "not a Tonquill sketch (root)");
    const typename Tree::Ref root = document->rootRef();
    if (!probeDocument<Tree>(root, probe))
        return fail(r, "refused", probe.error);

    const int patternId = request.patternId >= 0 ? request.patternId : probe.boundPattern;
    const PatternEntry* entry = nullptr;
    // There is no break, so the last of several entries with the same id is used, the same one
    // lastChildWithId finds in the document.
    for (const auto& p : probe.patterns)
        if (p.id == patternId)
            entry = &p;
    if (entry == nullptr)
        return fail(r, "unknown_pattern", "no pattern with id " + juce::String(patternId));
    r.patternId = entry->id;
    r.patternName = entry->name;

    if (request.stateId >= 0)
    {
        bool listed = false;
        for (const auto& s : entry->states)
            listed = listed || s.id == request.stateId;
        if (!listed)
            return fail(r, "unknown_state",
                        "pattern " + juce::String(entry->id) + " has no state " + juce::String(request.stateId));
    }

    // The collection reads the document the probe has just checked.
    const auto& n = names();
    const auto patternElement =
        lastChildWithId<Tree>(firstChild<Tree>(root, n.Arrangement), n.Pattern, entry->id, -1);
    // The root owns the notes of an adopting pattern, including the entry made up for a sketch
    // that lists no pattern.
    const auto owner = entry->adopt || !patternElement ? root : patternElement;
    auto notesElement = firstChild<Tree>(owner, n.Notes);
    if (request.stateId >= 0)
    {
        const auto state = lastChildWithId<Tree>(firstChild<Tree>(owner, n.States), n.State, request.stateId, 0);
        // A requested state must have a "Notes" block, while a pattern without one goes on with a
        // null reference and gives a document with no notes.
        notesElement = state ? firstChild<Tree>(state, n.Notes) : typename Tree::Ref{};
        if (!notesElement)
            return fail(r, "unknown_state", "state " + juce::String(request.stateId) + " has no notes block");
    }
    r.state = request.stateId >= 0 ? request.stateId : 0;

    // The note elements up to the limit. The first note that may not be read ends the list;
    // the notes before it are checked in document order, so the first refusal is reported.
    std::vector<typename Tree::Ref> elements;
    juce::String stop;
    if (notesElement)
    {
        Tree::forEachChild(Tree::element(notesElement), [&](const typename Tree::Element& e) {
            if (stop.isNotEmpty() || !Tree::isTag(e, n.Note))
                return;
            // Exactly 20000 notes are accepted. The next one sets stop, and the elements after it
            // are passed over.
            if (elements.size() == static_cast<std::size_t>(kMaxNotesPerExtraction))
                stop = "more than " + juce::String(kMaxNotesPerExtraction) + " notes";
            else
                elements.push_back(Tree::refTo(e));
        });
    }

    ParsedNotes parsed = parseNotes<Tree>(elements);
    NoteList& notes = parsed.notes;
    // A crowded note is among the collected elements and so precedes the one that broke the count
    // limit; its message replaces that one. If note 5 is crowded, notes 1 to 4 are still
    // validated, and a refusal of note 3 is what the caller sees.
    if (parsed.firstCrowded < notes.size())
    {
        stop = "note " + juce::String(static_cast<int>(parsed.firstCrowded + 1))
               + " carries more elements than a note can";
        notes.resize(parsed.firstCrowded);
    }
    // Passed by reference through the loop, so each note's curve points reduce what is left for
    // the notes after it.
    std::int64_t budget = kCurvePointBudget;
    std::string reason;
    for (std::size_t i = 0; i < notes.size(); ++i)
    {
        NoteData& note = notes[i];
        if (!validateSketchNote(note, budget, reason))
            return fail(r, "refused", "note " + juce::String(static_cast<int>(i + 1)) + ": " + juce::String(reason));
        // These three fields get fixed values whatever the sketch holds, and so do not vary the
        // document or its hash.
        note.sgrp = 0;
        note.solo = false;
        note.exprCCLane = -1;
    }
    // Waits until the loop is done so that the refusal of an earlier note takes precedence.
    if (stop.isNotEmpty())
        return fail(r, "refused", stop);

    // The references would dangle once the document is freed, so they go first. The names and
    // tempo used below live in probe as copies and outlast it.
    elements.clear();
    BackgroundRelease<typename Tree::Document> release(std::move(document));

    ClipHeader header;
    header.appVersion = request.appVersion;
    header.patternName = entry->name;
    // A probe tempo of 0 means the sketch gave none in range, and the document then gets 120.
    header.bpm = probe.bpm > 0.0 ? probe.bpm : 120.0;
    r.document = buildClipDocument(notes, header);
    r.documentBytes = utf8Size(r.document);
    r.clipSha256 = sha256Hex(r.document.toRawUTF8(), r.documentBytes);
    // Ends the releasing thread before the result is handed back; the destructor would join it too
    // on an early exit.
    release.wait();
    r.noteCount = static_cast<int>(notes.size());
    r.ok = true;
    return r;
}

}  // namespace

// Selects the tree type at run time; the work itself is the same template for both parsers.
ProbeResult readSketchIdentity(const void* data, std::size_t size, SketchParser parser)
{
    return parser == SketchParser::framework ? probeWith<FrameworkSketch>(data, size)
                                             : probeWith<CompactSketch>(data, size);
}

ExtractResult collectPatternNotes(const void* data, std::size_t size, const ExtractRequest& request,
                                  SketchParser parser)
{
    return parser == SketchParser::framework ? collectWith<FrameworkSketch>(data, size, request)
                                             : collectWith<CompactSketch>(data, size, request);
}

}  // namespace tq::extract
