/*
 * Plain structs describe a sketch, and buildSketchXml turns them into a root element with its
 * attributes, notes, states and arrangement. buildSketchBytes packs that element into container
 * bytes, which tests hand to the reader in memory or write to disk through ScratchFolder. Tests
 * that need other XML enter further down the same path: containerOf takes well-formed text, while
 * rawContainer takes any text. twoPatternSketch and freshSketch are ready-made descriptions that a
 * test can change before building.
 */
#pragma once

// Sketch files for the extract tool's tests, written with the model's writers and packed in
// the sketch container as the instrument saves them.

#include "model/CanonicalNotes.h"
#include "model/NoteSequence.h"
#include "model/xml/NoteXml.h"
#include "model/SketchContainer.h"
#include "model/xml/StatesXml.h"
#include "support/ScratchTempFile.h"

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace tq::testextract
{

struct FixtureState
{
    int id = 1;
    std::string name;
    NoteList notes;
};

struct FixtureNotes
{
    NoteList notes;
    std::vector<FixtureState> states;
    // A state id, not an index: twoPatternSketch uses 4 for a list with a single state. For the
    // bound notes it also becomes the root's liveState.
    int current = 0;
};

struct FixturePattern
{
    int id = 1;
    std::string name;
    bool adopt = false;
    FixtureNotes own;  // used when the pattern does not adopt the sketch
};

struct FixtureSketch
{
    std::string rootTag = "Tonquill";
    std::string version = "0.9.10.0";
    std::string schema = "tonquill-sketch/1";
    std::string sketchId = "6f1c2a4e-8d3b-4c5a-9e7f-0123456789ab";
    std::string revisionId = "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d";
    std::string parentRevisionId;
    std::string revisionKind = "save";
    std::string createdAt = "1781234567890";
    std::string displayName = "Night Drive";
    bool dirty = false;
    // An id looked up in patterns. If none matches, the root is written with boundPattern 0 and
    // describes the main sequence.
    int boundPattern = 1;
    double tempo = 97.5;
    FixtureNotes sketch;                  // the main sequence
    std::vector<FixturePattern> patterns;  // none: no "Arrangement"
};

inline NoteData plainNote(int pitch, double start, double len, int vel = 100)
{
    NoteData n;
    n.nn = pitch;
    n.start = start;
    n.len = len;
    n.vel = vel;
    n.ensureDefaultPressurePoints();
    n.ensureDefaultSlidePoints();
    n.ensureDefaultPanPoints();
    return n;
}

// Values follow from the index: with the default pitch, i = 4 gives pitch 52, start 1.0, length
// 0.625 and velocity 64. Pitches repeat after 24 notes and velocities after 60, so long lists stay
// in range.
inline NoteList plainNotes(int count, int firstPitch = 48)
{
    NoteList notes;
    for (int i = 0; i < count; ++i)
        notes.push_back(plainNote(firstPitch + i % 24, 0.25 * i, 0.5 + 0.125 * (i % 3), 60 + i % 60));
    return notes;
}

// Null when there are no states, so that the caller leaves the element out.
inline std::unique_ptr<juce::XmlElement> statesElement(const FixtureNotes& n)
{
    if (n.states.empty())
        return nullptr;
    NoteSequence sequence;
    NoteSequence::StateList list;
    int next = 1;
    for (const auto& s : n.states)
    {
        NoteSequence::SequenceState state;
        state.id = s.id;
        state.name = s.name;
        state.notes = std::make_shared<const NoteList>(s.notes);
        list.push_back(state);
        // Ends one above the highest id listed, wherever it stands in the list: a single state 4
        // gives 5.
        next = std::max(next, s.id + 1);
    }
    sequence.setStatesFromList(std::move(list), n.current, next);
    return writeStates(sequence);
}

inline void addNotesAndStates(juce::XmlElement& parent, const FixtureNotes& n)
{
    // The parent element takes ownership, hence the release. The notes are written even when the
    // list is empty.
    parent.addChildElement(writeNoteListXml(n.notes).release());
    if (auto states = statesElement(n))
        parent.addChildElement(states.release());
}

// The notes and pattern name the instrument hashes as "nativeSha256".
inline const FixturePattern* boundPatternOf(const FixtureSketch& s)
{
    // The first match wins. The pointer refers into s.patterns and holds as long as that list is
    // not changed.
    for (const auto& p : s.patterns)
        if (p.id == s.boundPattern)
            return &p;
    return nullptr;
}

inline std::unique_ptr<juce::XmlElement> buildSketchXml(const FixtureSketch& s)
{
    auto root = std::make_unique<juce::XmlElement>(juce::String(s.rootTag));
    root->setAttribute("version", juce::String(s.version));
    root->setAttribute("schema", juce::String(s.schema));
    root->setAttribute("sketchId", juce::String(s.sketchId));
    root->setAttribute("revisionId", juce::String(s.revisionId));
    root->setAttribute("parentRevisionId", juce::String(s.parentRevisionId));
    root->setAttribute("revisionKind", juce::String(s.revisionKind));
    root->setAttribute("createdAt", juce::String(s.createdAt));
    root->setAttribute("displayName", juce::String(s.displayName));
    root->setAttribute("dirty", s.dirty ? 1 : 0);

    const FixturePattern* bound = boundPatternOf(s);
    // An adopting pattern and a missing one both lead to the main sequence. twoPatternSketch binds
    // the adopting pattern 1, so its root says noteCount 5 and liveState 2; with pattern 2 bound
    // it would say 7 and 4.
    const FixtureNotes& boundNotes = bound != nullptr && !bound->adopt ? bound->own : s.sketch;
    root->setAttribute("boundPattern", bound != nullptr ? s.boundPattern : 0);
    root->setAttribute("liveState", boundNotes.current);
    root->setAttribute("patternCount", static_cast<int>(s.patterns.size()));
    root->setAttribute("noteCount", static_cast<int>(boundNotes.notes.size()));
    // A longer list gets no nativeSha256 but is still built, which the reader's test with 20001
    // notes depends on.
    if (boundNotes.notes.size() <= 20000)
    {
        NotesDocumentInfo info;
        // Fixed here, so a test that changes s.version leaves this hash as it was.
        info.appVersion = "0.9.10.0";
        info.bpm = s.tempo;
        if (bound != nullptr)
            info.pattern = juce::String(bound->name);
        root->setAttribute("nativeSha256", sha256Hex(buildNotesDocument(boundNotes.notes, info)));
    }
    root->setAttribute("voiceBus", 0);
    root->setAttribute("timeSigNum", 4);
    root->setAttribute("timeSigDen", 4);
    root->setAttribute("tempoBpm", s.tempo);

    root->createNewChildElement("ParamMappings");
    addNotesAndStates(*root, s.sketch);
    if (!s.patterns.empty())
    {
        auto* arrangement = root->createNewChildElement("Arrangement");
        arrangement->setAttribute("fmt", 1);
        arrangement->setAttribute("nextPat", 100);
        arrangement->setAttribute("nextClip", 1);
        arrangement->setAttribute("nextTrack", 1);
        arrangement->setAttribute("armed", 0);
        for (const auto& p : s.patterns)
        {
            auto* e = arrangement->createNewChildElement("Pattern");
            e->setAttribute("id", p.id);
            e->setAttribute("name", juce::String(p.name));
            e->setAttribute("len", 16.0);
            // An adopting pattern is written without notes or states, even if its own ones are
            // filled in.
            if (p.adopt)
                e->setAttribute("adopt", 1);
            else
                addNotesAndStates(*e, p.own);
        }
    }
    return root;
}

inline juce::MemoryBlock buildSketchBytes(const FixtureSketch& s)
{
    return writeSketchContainer(*buildSketchXml(s));
}

// The text must parse, or there is no element to write; damaged texts go through rawContainer. The
// XML is written afresh, so the layout of the text may not survive.
inline juce::MemoryBlock containerOf(const juce::String& xmlText)
{
    auto root = juce::parseXML(xmlText);
    return writeSketchContainer(*root);
}

// The raw container around a text, without any check of the text.
inline juce::MemoryBlock rawContainer(const std::string& text)
{
    // The layout is a little-endian magic and length, the text, and a zero byte that the length
    // leaves out: a text of 4 bytes gives length 4 in a container of 13.
    juce::MemoryOutputStream out;
    out.writeInt(static_cast<int>(kSketchContainerMagic));
    out.writeInt(static_cast<int>(text.size()));
    out.write(text.data(), text.size());
    out.writeByte(0);
    return out.getMemoryBlock();
}

// A sketch with a main sequence shared by pattern 1 ("Verse", two states) and pattern 2
// ("Chorus") owning its notes and one state.
inline FixtureSketch twoPatternSketch()
{
    // The five lists hold 5, 2, 3, 7 and 1 notes, so a note count alone tells which list was read.
    // Tests name these counts and the state ids 1, 2 and 4 directly.
    FixtureSketch s;
    s.sketch.notes = plainNotes(5, 60);
    s.sketch.states = {{1, "A", plainNotes(2, 40)}, {2, "B", plainNotes(3, 50)}};
    s.sketch.current = 2;
    FixturePattern verse;
    verse.id = 1;
    verse.name = "Verse";
    verse.adopt = true;
    FixturePattern chorus;
    chorus.id = 2;
    chorus.name = "Chorus";
    chorus.own.notes = plainNotes(7, 70);
    chorus.own.states = {{4, "Loud", plainNotes(1, 80)}};
    chorus.own.current = 4;
    s.patterns = {verse, chorus};
    return s;
}

// A sketch as a fresh instrument saves it: four notes in the main sequence, shown by the one
// adopting pattern "Pattern 1".
inline FixtureSketch freshSketch()
{
    FixtureSketch s;
    s.sketch.notes = plainNotes(4, 60);
    FixturePattern first;
    first.id = 1;
    first.name = "Pattern 1";
    first.adopt = true;
    s.patterns = {first};
    return s;
}

// Without the variable the path is taken against the working directory.
inline juce::File testDataFile(const char* name)
{
    const char* root = std::getenv("TQ_TEST_DATA");
    return juce::File(juce::String(root != nullptr ? root : "tests/data")).getChildFile("extract").getChildFile(name);
}

// A fresh folder, removed with its content at the end.
class ScratchFolder
{
public:
    ScratchFolder() : folder(tq::test::makeUniqueTempFolder("tq_extract_test_")) {}
    ~ScratchFolder() { folder.deleteRecursively(); }
    // Not copyable, because the first copy destroyed would delete the folder under the other.
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const juce::File& get() const noexcept { return folder; }
    juce::File child(const juce::String& name) const { return folder.getChildFile(name); }

    juce::File write(const juce::String& name, const juce::MemoryBlock& bytes) const
    {
        const juce::File f = child(name);
        f.replaceWithData(bytes.getData(), bytes.getSize());
        return f;
    }

private:
    juce::File folder;
};

}  // namespace tq::testextract
