#include "extract/SketchReader.h"

#include "extract/ClipDocument.h"
#include "extract/ExtractNoteReader.h"
#include "model/CanonicalNotes.h"
#include "model/SketchContainer.h"
#include "model/XmlText.h"
#include "model/XmlValues.h"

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

using juce::XmlElement;

const juce::String kSchema{"tonquill-sketch/1"};

bool contains(const char* text, std::size_t numBytes, const char* word) noexcept
{
    return memmem(text, numBytes, word, std::strlen(word)) != nullptr;
}

const juce::String* attribute(const XmlElement& e, const char* name)
{
    for (int i = 0, n = e.getNumAttributes(); i < n; ++i)
        if (e.getAttributeName(i) == name)
            return &e.getAttributeValue(i);
    return nullptr;
}

int intAttribute(const XmlElement& e, const char* name, int def)
{
    const auto* v = attribute(e, name);
    return v != nullptr ? xmlvalues::parseInt(*v) : def;
}

int countChildren(const XmlElement* e, const char* tag)
{
    int n = 0;
    if (e != nullptr)
        for (auto* c : e->getChildIterator())
            if (c->hasTagName(tag))
                ++n;
    return n;
}

const XmlElement* lastChildWithId(const XmlElement* parent, const char* tag, int id, int absentId)
{
    const XmlElement* found = nullptr;
    if (parent != nullptr)
        for (auto* c : parent->getChildIterator())
            if (c->hasTagName(tag) && intAttribute(*c, "id", absentId) == id)
                found = c;
    return found;
}

double readTempo(const XmlElement& root)
{
    for (const char* name : {"bpm", "tempo", "tempoBpm", "currentBPM"})
    {
        if (const auto* v = attribute(root, name))
        {
            const double bpm = xmlvalues::parseDouble(*v);
            return std::isfinite(bpm) && bpm >= 1.0 && bpm <= 999.0 ? bpm : 0.0;
        }
    }
    return 0.0;
}

// The probe of an already parsed document; false with the error set.
bool probeDocument(const XmlElement& root, ProbeResult& r)
{
    if (!root.hasTagName("Tonquill") && !root.hasTagName("Orrowin"))
    {
        r.error = "not a Tonquill sketch (root)";
        return false;
    }

    r.appVersion = root.getStringAttribute("version");
    r.schema = root.getStringAttribute("schema");
    if (r.schema.isNotEmpty() && r.schema != kSchema)
    {
        r.error = "unknown sketch schema \"" + r.schema + "\"";
        return false;
    }
    r.sketchId = root.getStringAttribute("sketchId");
    r.revisionId = root.getStringAttribute("revisionId");
    r.parentRevisionId = root.getStringAttribute("parentRevisionId");
    r.revisionKind = root.getStringAttribute("revisionKind");
    r.createdAt = root.getStringAttribute("createdAt");
    r.displayName = root.getStringAttribute("displayName");
    const auto* dirty = attribute(root, "dirty");
    r.dirty = dirty != nullptr && xmlvalues::parseFlag(*dirty);
    r.bpm = readTempo(root);

    const int sketchNotes = countChildren(root.getChildByName("Notes"), "Note");
    const XmlElement* sketchStates = root.getChildByName("States");

    r.patterns.clear();
    if (const auto* arrangement = root.getChildByName("Arrangement"))
    {
        for (auto* p : arrangement->getChildIterator())
        {
            if (!p->hasTagName("Pattern"))
                continue;
            PatternEntry entry;
            entry.id = intAttribute(*p, "id", -1);
            entry.name = p->getStringAttribute("name");
            if (const auto* adopt = attribute(*p, "adopt"))
                entry.adopt = xmlvalues::parseFlag(*adopt) || xmlvalues::parseInt(*adopt) == 1;
            if (entry.adopt)
            {
                entry.noteCount = sketchNotes;
                readSketchStates(sketchStates, entry);
            }
            else
            {
                entry.noteCount = countChildren(p->getChildByName("Notes"), "Note");
                readSketchStates(p->getChildByName("States"), entry);
            }
            if (entry.id >= 0)
                r.patterns.push_back(std::move(entry));
        }
    }
    if (r.patterns.empty())
    {
        PatternEntry entry;
        entry.id = 0;
        entry.name = "Sketch";
        entry.adopt = true;
        entry.noteCount = sketchNotes;
        readSketchStates(sketchStates, entry);
        r.patterns.push_back(std::move(entry));
    }

    r.patternCount = static_cast<int>(r.patterns.size());
    const int bound = intAttribute(root, "boundPattern", -1);
    if (bound >= 0)
        r.boundPattern = bound;
    else
    {
        r.boundPattern = r.patterns.front().id;
        for (const auto& p : r.patterns)
            if (p.adopt)
            {
                r.boundPattern = p.id;
                break;
            }
    }

    r.noteCount = 0;
    r.liveState = 0;
    for (const auto& p : r.patterns)
        if (p.id == r.boundPattern)
        {
            r.noteCount = p.noteCount;
            r.liveState = p.liveState;
        }
    if (attribute(root, "liveState") != nullptr)
        r.liveState = intAttribute(root, "liveState", 0);

    r.ok = true;
    return true;
}

// The document of a checked text; null when it stops inside its root (checked first: the
// framework's parser reads past the end of some such texts) or does not parse.
std::unique_ptr<XmlElement> parseSketchText(const char* text, std::size_t textBytes)
{
    if (!isFinishedXmlText(text, textBytes))
        return nullptr;
    return parseXmlBytes(text, textBytes);
}

// Container check and parse; false with the message.
bool parseSketch(const void* data, std::size_t size, std::unique_ptr<XmlElement>& root, juce::String& error,
                 juce::String* shaOut)
{
    const char* text = nullptr;
    std::size_t textBytes = 0;
    if (!readSketchContainer(data, size, text, textBytes, error))
        return false;
    if (shaOut != nullptr)
        *shaOut = sha256Hex(data, size);
    root = parseSketchText(text, textBytes);
    return true;
}

// Reads the note elements; large lists are shared out among a few threads (reading is pure).
std::vector<NoteData> parseNotes(const std::vector<const XmlElement*>& elements)
{
    std::vector<NoteData> notes(elements.size());
    const auto parseRange = [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i)
            notes[i] = parseSketchNote(*elements[i]);
    };

    constexpr std::size_t kNotesPerThread = 2000;
    const std::size_t hardware = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t threads = std::min<std::size_t>({4, hardware, elements.size() / kNotesPerThread});
    const std::size_t chunk = threads > 1 ? (elements.size() + threads - 1) / threads : elements.size();
    std::vector<std::thread> workers;
    std::size_t handedOut = chunk;
    for (std::size_t t = 1; t < threads; ++t)
    {
        const std::size_t begin = t * chunk, end = std::min(elements.size(), (t + 1) * chunk);
        try
        {
            workers.emplace_back(parseRange, begin, end);
            handedOut = end;
        }
        catch (const std::system_error&)
        {
            break;  // no thread to be had: the rest is read here
        }
    }
    parseRange(0, std::min(elements.size(), chunk));
    parseRange(std::min(elements.size(), handedOut), elements.size());
    for (auto& w : workers)
        w.join();
    return notes;
}

// Frees the parsed document on another thread while the caller goes on; wait() joins it.
class BackgroundRelease
{
public:
    explicit BackgroundRelease(std::unique_ptr<XmlElement> doc)
    {
        try
        {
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

ExtractResult fail(ExtractResult r, const char* code, const juce::String& message)
{
    r.ok = false;
    r.code = code;
    r.error = message;
    return r;
}

}  // namespace

bool readSketchContainer(const void* data, std::size_t size, const char*& text, std::size_t& textBytes,
                         juce::String& error)
{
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

    if (contains(container.text, container.numBytes, "<!DOCTYPE")
        || contains(container.text, container.numBytes, "<!ENTITY"))
    {
        error = "declarations (DOCTYPE / ENTITY) are not allowed in a sketch file";
        return false;
    }
    if (measureXmlDepth(container.text, container.numBytes) >= kMaxSketchDepth)
    {
        error = "the sketch nests deeper than a Tonquill file can";
        return false;
    }
    text = container.text;
    textBytes = container.numBytes;
    return true;
}

int measureXmlDepth(const char* text, std::size_t numBytes) noexcept
{
    // Markup characters are ASCII and never occur inside a UTF-8 multi-byte sequence, so a
    // walk over the bytes sees the same markup as a walk over the code points.
    const char* p = text;
    const char* const end = text + numBytes;
    const auto startsWith = [&](const char* at, const char* word) {
        const std::size_t n = std::strlen(word);
        return static_cast<std::size_t>(end - at) >= n && std::memcmp(at, word, n) == 0;
    };
    const auto skipPast = [&](const char* from, const char* marker) {
        const void* hit = memmem(from, static_cast<std::size_t>(end - from), marker, std::strlen(marker));
        return hit != nullptr ? static_cast<const char*>(hit) + std::strlen(marker) : end;
    };

    int depth = 0;
    int deepest = 0;
    while (p < end)
    {
        if (*p != '<')
        {
            ++p;
            continue;
        }
        if (startsWith(p, "<!--"))
        {
            p = skipPast(p + 4, "-->");
            continue;
        }
        if (startsWith(p, "<!["))
        {
            p = skipPast(p + 3, "]]>");
            continue;
        }

        const char* q = p + 1;
        const bool closing = q < end && *q == '/';
        const bool declaration = q < end && (*q == '!' || *q == '?');
        char quote = 0;
        char lastSignificant = 0;
        for (; q < end; ++q)
        {
            const char c = *q;
            if (quote != 0)
            {
                if (c == quote)
                    quote = 0;
                lastSignificant = c;
                continue;
            }
            if (c == '"' || c == '\'')
            {
                quote = c;
                lastSignificant = c;
                continue;
            }
            if (c == '>')
                break;
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
                lastSignificant = c;
        }
        if (q >= end)
            break;  // unfinished tag
        p = q + 1;

        if (declaration)
            continue;
        if (closing)
        {
            if (depth > 0)
                --depth;
            continue;
        }
        if (lastSignificant == '/')
            continue;  // self-closing
        if (depth + 1 > deepest)
            deepest = depth + 1;
        ++depth;
    }
    return deepest;
}

void readSketchStates(const juce::XmlElement* states, PatternEntry& entry)
{
    if (states == nullptr)
        return;
    entry.liveState = intAttribute(*states, "current", 0);
    for (auto* s : states->getChildIterator())
    {
        if (!s->hasTagName("State"))
            continue;
        StateEntry state;
        state.id = intAttribute(*s, "id", 0);
        state.name = s->getStringAttribute("name");
        state.noteCount = countChildren(s->getChildByName("Notes"), "Note");
        if (state.id > 0)
            entry.states.push_back(std::move(state));
    }
}

ProbeResult readSketchIdentity(const void* data, std::size_t size)
{
    ProbeResult r;
    std::unique_ptr<XmlElement> root;
    if (!parseSketch(data, size, root, r.error, &r.sha256))
        return r;
    if (root == nullptr)
    {
        r.error = "not a Tonquill sketch (root)";
        return r;
    }
    probeDocument(*root, r);
    return r;
}

ExtractResult collectPatternNotes(const void* data, std::size_t size, const ExtractRequest& request)
{
    ExtractResult r;
    const juce::String wanted = request.sourceSha256.trim();
    if (wanted.length() != 64)
        return fail(r, "bad_request", "source_sha256 (64 hex, from sketch_probe) is required");

    const char* text = nullptr;
    std::size_t textBytes = 0;
    juce::String error;
    if (!readSketchContainer(data, size, text, textBytes, error))
        return fail(r, "refused", error);

    r.sourceSha256 = sha256Hex(data, size);
    if (!r.sourceSha256.equalsIgnoreCase(wanted))
        return fail(r, "source_changed", "the file's bytes are not the ones probed");

    ProbeResult probe;
    probe.sha256 = r.sourceSha256;
    std::unique_ptr<XmlElement> root = parseSketchText(text, textBytes);
    if (root == nullptr)
        return fail(r, "refused", "not a Tonquill sketch (root)");
    if (!probeDocument(*root, probe))
        return fail(r, "refused", probe.error);

    const int patternId = request.patternId >= 0 ? request.patternId : probe.boundPattern;
    const PatternEntry* entry = nullptr;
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
    const XmlElement* patternElement = lastChildWithId(root->getChildByName("Arrangement"), "Pattern", entry->id, -1);
    const XmlElement* owner = entry->adopt || patternElement == nullptr ? root.get() : patternElement;
    const XmlElement* notesElement = owner->getChildByName("Notes");
    if (request.stateId >= 0)
    {
        const XmlElement* state = lastChildWithId(owner->getChildByName("States"), "State", request.stateId, 0);
        notesElement = state != nullptr ? state->getChildByName("Notes") : nullptr;
        if (notesElement == nullptr)
            return fail(r, "unknown_state", "state " + juce::String(request.stateId) + " has no notes block");
    }
    r.state = request.stateId >= 0 ? request.stateId : 0;

    // The elements up to the first one that may not be read; the reading of each note then
    // follows document order, so the first refusal is the one reported.
    std::vector<const XmlElement*> elements;
    juce::String stop;
    if (notesElement != nullptr)
    {
        for (auto* e : notesElement->getChildIterator())
        {
            if (!e->hasTagName("Note"))
                continue;
            const juce::String number(static_cast<int>(elements.size() + 1));
            if (elements.size() == static_cast<std::size_t>(kMaxNotesPerExtraction))
                stop = "more than " + juce::String(kMaxNotesPerExtraction) + " notes";
            else if (e->getNumChildElements() > kMaxNoteChildElements)
                stop = "note " + number + " carries more elements than a note can";
            if (stop.isNotEmpty())
                break;
            elements.push_back(e);
        }
    }

    NoteList notes = parseNotes(elements);
    std::int64_t budget = kCurvePointBudget;
    std::string reason;
    for (std::size_t i = 0; i < notes.size(); ++i)
    {
        NoteData& note = notes[i];
        if (!validateSketchNote(note, budget, reason))
            return fail(r, "refused", "note " + juce::String(static_cast<int>(i + 1)) + ": " + juce::String(reason));
        note.sgrp = 0;
        note.solo = false;
        note.exprCCLane = -1;
    }
    if (stop.isNotEmpty())
        return fail(r, "refused", stop);

    elements.clear();
    BackgroundRelease release(std::move(root));

    ClipHeader header;
    header.appVersion = request.appVersion;
    header.patternName = entry->name;
    header.bpm = probe.bpm > 0.0 ? probe.bpm : 120.0;
    r.document = buildClipDocument(notes, header);
    r.documentBytes = r.document.getNumBytesAsUTF8();
    r.clipSha256 = sha256Hex(r.document.toRawUTF8(), r.documentBytes);
    release.wait();
    r.noteCount = static_cast<int>(notes.size());
    r.ok = true;
    return r;
}

}  // namespace tq::extract
