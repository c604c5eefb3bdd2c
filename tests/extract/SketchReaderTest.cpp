/*
 * Checks the sketch reader on bytes held in memory: readSketchIdentity must describe a sketch or
 * refuse it, and collectPatternNotes must turn one pattern or state into a notes document. probeOf
 * and collect wrap these calls, and collect takes its source hash from a probe of the same bytes
 * unless a test gives one. Inputs are fixture sketches, short XML texts and hand-made containers.
 * Messages are compared word for word, so rewording one in the reader means changing it here. The
 * last tests compare large lists with the plain writer's document, and the two parsers with each
 * other.
 */
#include "extract/SketchReader.h"

#include "extract/ExtractNoteReader.h"

#include "extract/SketchFixtures.h"
#include "model/xml/ModelXmlFixtures.h"

#include <gtest/gtest.h>

#include <string>

namespace tq::extract
{
namespace
{

using namespace testextract;

ProbeResult probeOf(const juce::MemoryBlock& b)
{
    return readSketchIdentity(b.getData(), b.getSize());
}

ProbeResult probeOf(const juce::String& xmlText)
{
    return probeOf(containerOf(xmlText));
}

// A pattern or state of -1 stands for no choice. An empty sha asks for the hash of the bytes, so a
// request with an empty hash cannot be made through this helper.
ExtractResult collect(const juce::MemoryBlock& b, int pattern = -1, int state = -1, juce::String sha = {})
{
    ExtractRequest request;
    request.sourceSha256 = sha.isNotEmpty() ? sha : probeOf(b).sha256;
    // A refused probe can come without a hash. Hashing the bytes here gets the request past the
    // hash check, so that the refusal tested is the one for the content.
    if (request.sourceSha256.isEmpty())
        request.sourceSha256 = sha256Hex(b.getData(), b.getSize());
    request.patternId = pattern;
    request.stateId = state;
    request.appVersion = "test";
    return collectPatternNotes(b.getData(), b.getSize(), request);
}

// nested(2, "x") gives e0 around e1 around x. Opening tags are appended while closing tags are put
// in front, which keeps them matched.
juce::String nested(int depth, const char* innermost)
{
    juce::String open, close;
    for (int i = 0; i < depth; ++i)
    {
        open << "<e" << i << ">";
        close = "</e" + juce::String(i) + ">" + close;
    }
    return open + innermost + close;
}

TEST(SketchReaderDepth, CountsElementsWithContent)
{
    const auto depth = [](const juce::String& s) { return measureXmlDepth(s.toRawUTF8(), s.getNumBytesAsUTF8()); };
    EXPECT_EQ(depth(nested(8, "x")), 8);
    // Elements closed in their own tag add no level, with or without white space before the slash.
    EXPECT_EQ(depth(nested(8, "<a/><b /><c\n/>")), 8);
    // Tags inside the comment, the CDATA section and the quoted attribute do not count, and the
    // quoted slash does not close f. That leaves a and f, so 2.
    EXPECT_EQ(depth("<?xml version=\"1.0\"?><a><!-- <b><c> --><![CDATA[<d><e>]]><f x=\"<g>\" y='/'>t</f></a>"), 2);
    // Surplus closing tags do not disturb the count: the 2 reached by a and b stays the maximum.
    EXPECT_EQ(depth("<a><b></b></a></a></a><c>x</c>"), 2);
    // The tag cut off before its end is not counted.
    EXPECT_EQ(depth("<a><b"), 1);
}

struct ContainerCase
{
    const char* name;
    std::string bytes;  // no framework objects in static test parameters
    std::string error;
};

class SketchReaderContainer : public ::testing::TestWithParam<ContainerCase>
{
};

// Built from iterators, so zero bytes are kept; a string made from a plain literal would end at
// the first one.
std::string bytesOf(std::initializer_list<unsigned char> b)
{
    return std::string(b.begin(), b.end());
}

std::string raw(const std::string& text)
{
    const juce::MemoryBlock b = rawContainer(text);
    return std::string(static_cast<const char*>(b.getData()), b.getSize());
}

juce::MemoryBlock blockOf(const std::string& s)
{
    return juce::MemoryBlock(s.data(), s.size());
}

TEST_P(SketchReaderContainer, RefusesWithTheMessage)
{
    const auto& c = GetParam();
    const ProbeResult p = probeOf(blockOf(c.bytes));
    EXPECT_FALSE(p.ok);
    EXPECT_EQ(p.error.toStdString(), c.error);
}

// The cases follow the stages of reading. The first four bytes must be the magic and the next four
// a little-endian length, which must be above 0 and fit the bytes behind it: 9 is refused where 2
// remain. A missing terminator is accepted, so that case gets as far as the root check.
// Declarations are looked for in the raw text, which is why one inside a comment is refused too.
// nineDeep is the root plus 8 nested elements. Damaged XML gives the same message as a wrong root.
INSTANTIATE_TEST_SUITE_P(
    Cases, SketchReaderContainer,
    ::testing::Values(
        ContainerCase{"eightBytes", bytesOf({0x56, 0x43, 0x32, 0x21, 1, 0, 0, 0}), "not a Tonquill sketch (too small)"},
        ContainerCase{"badMagic", bytesOf({0x50, 0x4B, 0x03, 0x04, 1, 0, 0, 0, 'x', 0}),
                      "not a Tonquill sketch (bad container)"},
        ContainerCase{"zeroLength", bytesOf({0x56, 0x43, 0x32, 0x21, 0, 0, 0, 0, 'x', 0}),
                      "not a Tonquill sketch (bad length)"},
        ContainerCase{"lengthPastEnd", bytesOf({0x56, 0x43, 0x32, 0x21, 9, 0, 0, 0, 'x', 0}),
                      "not a Tonquill sketch (bad length)"},
        ContainerCase{"noTerminatorNoXml", bytesOf({0x56, 0x43, 0x32, 0x21, 2, 0, 0, 0, 'x', 'y'}),
                      "not a Tonquill sketch (root)"},
        ContainerCase{"entityInComment", raw("<!-- <!ENTITY x \"y\"> --><Tonquill/>"),
                      "declarations (DOCTYPE / ENTITY) are not allowed in a sketch file"},
        ContainerCase{"doctype", raw("<!DOCTYPE Tonquill><Tonquill/>"),
                      "declarations (DOCTYPE / ENTITY) are not allowed in a sketch file"},
        ContainerCase{"nineDeep", raw(("<Tonquill>" + nested(8, "x") + "</Tonquill>").toStdString()),
                      "the sketch nests deeper than a Tonquill file can"},
        ContainerCase{"notXml", raw("hello"), "not a Tonquill sketch (root)"},
        ContainerCase{"wrongRoot", raw("<Other/>"), "not a Tonquill sketch (root)"},
        ContainerCase{"referenceCutInsideATag", raw("<Tonquill><9&#x"), "not a Tonquill sketch (root)"},
        ContainerCase{"cutInsideTheRoot", raw("<Tonquill version=\"0.9.10.0\"><Notes><Note/></Notes></Tonq"),
                      "not a Tonquill sketch (root)"},
        ContainerCase{"unknownSchema", raw("<Tonquill schema=\"tonquill-sketch/2\"/>"),
                      "unknown sketch schema \"tonquill-sketch/2\""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SketchReaderContainer, LowerCaseDeclarationWordsAndEightLevelsPass)
{
    // The search for declarations respects case, and an escaped bracket does not start one.
    EXPECT_TRUE(probeOf(rawContainer("<Tonquill note=\"&lt;!entity\"><!-- <!doctype --></Tonquill>")).ok);
    // The root, six nested elements and y make 8 levels, the most allowed; x and z are empty and
    // add none.
    EXPECT_TRUE(probeOf(rawContainer(("<Tonquill>" + nested(6, "<x/><y><z/></y>") + "</Tonquill>").toStdString())).ok);
}

TEST(SketchReaderProbe, DescribesIdentityPatternsAndStates)
{
    const juce::MemoryBlock b = buildSketchBytes(twoPatternSketch());
    const ProbeResult p = probeOf(b);
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.sha256, sha256Hex(b.getData(), b.getSize()));
    EXPECT_EQ(p.appVersion, "0.9.10.0");
    EXPECT_EQ(p.schema, "tonquill-sketch/1");
    EXPECT_EQ(p.sketchId, "6f1c2a4e-8d3b-4c5a-9e7f-0123456789ab");
    EXPECT_EQ(p.revisionKind, "save");
    EXPECT_EQ(p.parentRevisionId, "");
    EXPECT_EQ(p.displayName, "Night Drive");
    EXPECT_FALSE(p.dirty);
    EXPECT_EQ(p.bpm, 97.5);
    EXPECT_EQ(p.boundPattern, 1);
    EXPECT_EQ(p.liveState, 2);
    EXPECT_EQ(p.patternCount, 2);
    EXPECT_EQ(p.noteCount, 5);
    ASSERT_EQ(p.patterns.size(), 2u);
    // Pattern 1 adopts, so its 5 notes and two states are those of the main sequence, although its
    // own element in the file holds none.
    EXPECT_TRUE(p.patterns[0].adopt);
    EXPECT_EQ(p.patterns[0].noteCount, 5);
    ASSERT_EQ(p.patterns[0].states.size(), 2u);
    EXPECT_EQ(p.patterns[0].states[1].name, "B");
    EXPECT_EQ(p.patterns[0].states[1].noteCount, 3);
    EXPECT_EQ(p.patterns[1].name, "Chorus");
    EXPECT_EQ(p.patterns[1].noteCount, 7);
    EXPECT_EQ(p.patterns[1].liveState, 4);
    ASSERT_EQ(p.patterns[1].states.size(), 1u);
    EXPECT_EQ(p.patterns[1].states[0].noteCount, 1);
}

TEST(SketchReaderProbe, WithoutUsablePatternsTheSketchIsOnePattern)
{
    // A pattern with a negative id or without one is dropped, so the second arrangement must give
    // the same result as none at all.
    for (const char* arrangement : {"", "<Arrangement><Pattern id=\"-1\" name=\"x\"/><Pattern name=\"y\"/></Arrangement>"})
    {
        // The root name Orrowin is accepted as well. Of the three children of Notes, the two
        // called Note are counted, and the state with id 0 is left out. liveState comes from the
        // current attribute of States, as the root has no attribute for it.
        const ProbeResult p = probeOf(juce::String("<Orrowin><Notes><Note/><Note/><Other/></Notes>"
                                                   "<States current=\"3\"><State id=\"3\" name=\"s\"><Notes><Note/></Notes>"
                                                   "</State><State id=\"0\"/></States>")
                                      + arrangement + "</Orrowin>");
        ASSERT_TRUE(p.ok) << p.error;
        ASSERT_EQ(p.patterns.size(), 1u);
        EXPECT_EQ(p.patterns[0].id, 0);
        EXPECT_EQ(p.patterns[0].name, "Sketch");
        EXPECT_EQ(p.patterns[0].noteCount, 2);
        EXPECT_EQ(p.patterns[0].states.size(), 1u);
        EXPECT_EQ(p.boundPattern, 0);
        EXPECT_EQ(p.liveState, 3);
        EXPECT_EQ(p.bpm, 0.0);
        EXPECT_TRUE(p.schema.isEmpty());
    }
}

struct BindingCase
{
    const char* name;
    const char* rootAttributes;
    int bound;
    int noteCount;
    int liveState;
};

// Runs one arrangement with different root attributes, so the differences between the cases come
// from the attributes alone.
class SketchReaderBinding : public ::testing::TestWithParam<BindingCase>
{
};

TEST_P(SketchReaderBinding, ChoosesTheBoundPattern)
{
    const auto& c = GetParam();
    // The counts tell the patterns apart: 4 owns two notes, while 6 and 7 adopt the main sequence
    // with its single note. Both spellings, "true" and "1", are in the list, and 6 must be found
    // before 7.
    const ProbeResult p = probeOf(juce::String("<Tonquill ") + c.rootAttributes
                                  + "><Notes><Note/></Notes><Arrangement>"
                                    "<Pattern id=\"4\" name=\"own\"><Notes><Note/><Note/></Notes>"
                                    "<States current=\"2\"/></Pattern>"
                                    "<Pattern id=\"6\" adopt=\"true\"/><Pattern id=\"7\" adopt=\"1\"/></Arrangement></Tonquill>");
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.boundPattern, c.bound);
    EXPECT_EQ(p.noteCount, c.noteCount);
    EXPECT_EQ(p.liveState, c.liveState);
}

// A negative id is treated like an absent one. liveState on the root wins over the pattern's own
// current state, even for 9, which is not listed. An id that names no pattern is kept, with no
// notes and no live state.
INSTANTIATE_TEST_SUITE_P(Cases, SketchReaderBinding,
                         ::testing::Values(BindingCase{"absentTakesFirstAdopting", "", 6, 1, 0},
                                           BindingCase{"negativeTakesFirstAdopting", "boundPattern=\"-5\"", 6, 1, 0},
                                           BindingCase{"explicit", "boundPattern=\"4\"", 4, 2, 2},
                                           BindingCase{"liveStateReplaces", "boundPattern=\"4\" liveState=\"9\"", 4, 2, 9},
                                           BindingCase{"namesNoPattern", "boundPattern=\"12\"", 12, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// A fresh sketch: the writer stores "boundPattern" 0 when no pattern was open, while the
// arrangement lists only an adopting pattern 1.
struct FreshBindingCase
{
    const char* name;
    const char* boundPattern;  // nullptr: attribute absent
    bool listPatternZero;      // pattern 0 owns two notes of its own
    int bound;
    int noteCount;
    const char* failure;  // nullptr: extraction without a pattern succeeds
};

// Probe and extraction are tested on the same bytes, as both must settle on the same pattern.
class SketchReaderFreshBinding : public ::testing::TestWithParam<FreshBindingCase>
{
};

TEST_P(SketchReaderFreshBinding, ProbesAndExtractsTheBoundPattern)
{
    const auto& c = GetParam();
    FixtureSketch s = freshSketch();
    if (c.listPatternZero)
    {
        FixturePattern zero;
        zero.id = 0;
        zero.name = "Zero";
        zero.own.notes = plainNotes(2, 40);
        s.patterns.push_back(zero);
    }
    auto xml = buildSketchXml(s);
    // buildSketchXml writes this attribute itself, so it is removed first and then set to the text
    // of the case. The other root attributes stay as built for pattern 1.
    xml->removeAttribute("boundPattern");
    if (c.boundPattern != nullptr)
        xml->setAttribute("boundPattern", c.boundPattern);
    const juce::MemoryBlock b = writeSketchContainer(*xml);

    const ProbeResult p = probeOf(b);
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.boundPattern, c.bound);
    // The root's noteCount attribute still says 4 in all cases, so the expected 2 and 0 show that
    // the notes themselves are counted.
    EXPECT_EQ(p.noteCount, c.noteCount);

    // Without a chosen pattern the bound one is extracted. The probe above succeeds even for an id
    // that names no pattern; the extraction is what fails.
    const ExtractResult r = collect(b);
    if (c.failure == nullptr)
    {
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.patternId, c.bound);
        EXPECT_EQ(r.noteCount, c.noteCount);
    }
    else
    {
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.code, "unknown_pattern");
        EXPECT_EQ(r.error, c.failure);
    }
}

// 0 is read in two ways: as a real id if a pattern 0 is listed, otherwise as no binding, which
// leads to the first adopting pattern. 7 gets no such fallback and makes the extraction fail.
INSTANTIATE_TEST_SUITE_P(
    Cases, SketchReaderFreshBinding,
    ::testing::Values(FreshBindingCase{"zeroNamingNoPatternTakesFirstAdopting", "0", false, 1, 4, nullptr},
                      FreshBindingCase{"zeroNamingAListedPattern", "0", true, 0, 2, nullptr},
                      FreshBindingCase{"unknownIdKeepsTheId", "7", false, 7, 0, "no pattern with id 7"},
                      FreshBindingCase{"absentTakesFirstAdopting", nullptr, false, 1, 4, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SketchReaderProbe, TempoIsTheFirstPresentKeyWithinRange)
{
    // With both keys present, tempo is taken before tempoBpm, whatever their order in the file.
    EXPECT_EQ(probeOf("<Tonquill tempo=\"133\" tempoBpm=\"90\"/>").bpm, 133.0);
    EXPECT_EQ(probeOf("<Tonquill currentBPM=\"999\"/>").bpm, 999.0);
    // A key that is present but out of range ends the search: the result is 0 and not the 90 of
    // the next key. 999 is still accepted, 1000 is not.
    EXPECT_EQ(probeOf("<Tonquill bpm=\"1000\" tempoBpm=\"90\"/>").bpm, 0.0);
    EXPECT_EQ(probeOf("<Tonquill tempoBpm=\"nan\"/>").bpm, 0.0);
    EXPECT_EQ(probeOf("<Tonquill tempoBpm=\"0.5\"/>").bpm, 0.0);
}

TEST(SketchReaderCollect, GathersThePatternOrStateNotes)
{
    const juce::MemoryBlock b = buildSketchBytes(twoPatternSketch());
    struct Case
    {
        int pattern, state, notes, resultPattern, resultState;
        const char* name;
    };
    // Without a state the pattern's own notes are taken and the result says state 0, even where a
    // live state is set: the first case gives the 5 notes of the main sequence, not the 3 of live
    // state 2.
    for (const Case& c : {Case{-1, -1, 5, 1, 0, "Verse"}, Case{1, 1, 2, 1, 1, "Verse"}, Case{2, -1, 7, 2, 0, "Chorus"},
                          Case{2, 4, 1, 2, 4, "Chorus"}})
    {
        const ExtractResult r = collect(b, c.pattern, c.state);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.noteCount, c.notes);
        EXPECT_EQ(r.patternId, c.resultPattern);
        EXPECT_EQ(r.state, c.resultState);
        EXPECT_EQ(r.patternName, c.name);
        // The clip hash covers the finished document text, so any change to the document's format
        // changes it too.
        EXPECT_EQ(r.clipSha256, sha256Hex(r.document));
        EXPECT_TRUE(r.document.contains("note_count=\"" + juce::String(c.notes) + "\""));
    }
}

struct CollectFailure
{
    const char* name;
    int pattern;
    int state;
    const char* code;
    std::string error;
};

// These requests carry the right hash and a readable sketch, so what fails is the choice of
// pattern or state.
class SketchReaderCollectFailure : public ::testing::TestWithParam<CollectFailure>
{
};

TEST_P(SketchReaderCollectFailure, ReportsCodeMessageAndHash)
{
    const auto& c = GetParam();
    const juce::MemoryBlock b = buildSketchBytes(twoPatternSketch());
    const ExtractResult r = collect(b, c.pattern, c.state);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.error.toStdString(), c.error);
    // The source hash is reported along with the failure once the bytes have been matched.
    EXPECT_EQ(r.sourceSha256, sha256Hex(b.getData(), b.getSize()));
}

// State ids belong to their pattern: 1 exists in pattern 1 but not in pattern 2. Asking for state
// 0 is refused, although 0 is what a result shows when no state was chosen.
INSTANTIATE_TEST_SUITE_P(
    Cases, SketchReaderCollectFailure,
    ::testing::Values(CollectFailure{"unknownPattern", 3, -1, "unknown_pattern", "no pattern with id 3"},
                      CollectFailure{"unknownState", 2, 1, "unknown_state", "pattern 2 has no state 1"},
                      CollectFailure{"stateZero", 1, 0, "unknown_state", "pattern 1 has no state 0"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SketchReaderCollect, HashIsCheckedIgnoringCase)
{
    const juce::MemoryBlock b = buildSketchBytes(twoPatternSketch());
    const juce::String sha = sha256Hex(b.getData(), b.getSize());
    EXPECT_TRUE(collect(b, -1, -1, sha.toUpperCase()).ok);

    // A hash of the right form for other bytes: the answer carries the hash of the bytes actually
    // given.
    const ExtractResult changed = collect(b, -1, -1, juce::String::repeatedString("0", 64));
    EXPECT_EQ(changed.code, "source_changed");
    EXPECT_EQ(changed.error, "the file's bytes are not the ones probed");
    EXPECT_EQ(changed.sourceSha256, sha);

    // A hash of the wrong length is a faulty request, answered without reporting a hash of the
    // source.
    const ExtractResult shortHash = collect(b, -1, -1, "abc");
    EXPECT_EQ(shortHash.code, "bad_request");
    EXPECT_EQ(shortHash.error, "source_sha256 (64 hex, from sketch_probe) is required");
    EXPECT_TRUE(shortHash.sourceSha256.isEmpty());

    // The magic is right and the length is 0. collect hashes these bytes itself, so the container
    // is what gets refused, and no source hash is reported.
    const juce::MemoryBlock damaged = blockOf(bytesOf({0x56, 0x43, 0x32, 0x21, 0, 0, 0, 0, 'x', 0}));
    const ExtractResult refused = collect(damaged);
    EXPECT_EQ(refused.code, "refused");
    EXPECT_TRUE(refused.sourceSha256.isEmpty());
}

TEST(SketchReaderCollect, StateWithoutNotesBlockAndListedButMissingElement)
{
    // State 2 is listed but holds no Notes element. That is an error and not an empty clip.
    const juce::MemoryBlock b = containerOf("<Tonquill><States><State id=\"2\"/></States><Notes><Note/></Notes></Tonquill>");
    const ExtractResult r = collect(b, -1, 2);
    EXPECT_EQ(r.code, "unknown_state");
    EXPECT_EQ(r.error, "state 2 has no notes block");

    // A sketch without a Notes element is valid and gives an empty document, unlike the state
    // above.
    const ExtractResult none = collect(containerOf("<Tonquill/>"));
    ASSERT_TRUE(none.ok) << none.error;
    EXPECT_EQ(none.noteCount, 0);
    EXPECT_TRUE(none.document.contains("note_count=\"0\""));
    EXPECT_TRUE(none.document.contains("<Notes/>"));
    EXPECT_TRUE(none.document.contains("pattern=\"Sketch\""));
    // The document falls back to 120 when the sketch has no tempo, whereas a probe reports 0 in
    // that case.
    EXPECT_TRUE(none.document.contains("bpm=\"120.0\""));
}

TEST(SketchReaderCollect, RefusesNotesBeyondTheLimits)
{
    FixtureSketch s;
    // One note above the limit of 20000.
    s.sketch.notes = plainNotes(20001);
    // Without their pressure, slide and pan points the notes stay light, which leaves their number
    // as the limit under test.
    for (auto& n : s.sketch.notes)
        n.PressP.clear(), n.SlideP.clear(), n.PanP.clear();
    const ExtractResult tooMany = collect(buildSketchBytes(s));
    EXPECT_EQ(tooMany.code, "refused");
    EXPECT_EQ(tooMany.error, "more than 20000 notes");

    // Notes are numbered from 1 and other elements are passed over, so the third child is reported
    // as note 2.
    const ExtractResult bad = collect(containerOf("<Tonquill><Notes><Note/><Skip/><Note len=\"0\"/></Notes></Tonquill>"));
    EXPECT_EQ(bad.code, "refused");
    EXPECT_EQ(bad.error, "note 2: impossible timing");

    // The first note is fine and the second gets 16513 children, more than a single note may
    // carry. Their name does not matter, as x is no part of a note.
    juce::String crowded = "<Tonquill><Notes><Note/><Note>";
    for (int i = 0; i < 16513; ++i)
        crowded << "<x/>";
    crowded << "</Note></Notes></Tonquill>";
    const ExtractResult heavy = collect(containerOf(crowded));
    EXPECT_EQ(heavy.error, "note 2 carries more elements than a note can");
}

TEST(SketchReaderCollect, ClearsGroupSoloAndControllerLink)
{
    // All four fields are set to values worth writing, so a missing attribute means that it was
    // cleared. exprCol has to stay while exprCCLane goes.
    NoteData n = plainNote(60, 0, 1);
    n.sgrp = 4;
    n.solo = true;
    n.exprCol = 2;
    n.exprCCLane = 3;
    FixtureSketch s;
    s.sketch.notes = {n};
    const ExtractResult r = collect(buildSketchBytes(s));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_FALSE(r.document.contains("sgrp="));
    EXPECT_FALSE(r.document.contains("solo="));
    EXPECT_FALSE(r.document.contains("exprCCLane="));
    EXPECT_TRUE(r.document.contains("exprCol=\"2\""));
}

}  // namespace
}  // namespace tq::extract

namespace tq::extract
{
namespace
{

using namespace testextract;

// Large note lists are read on several threads; the document and the first refusal must be
// those of a reading in document order.
TEST(SketchReaderConcurrency, LargeListsGiveTheSameDocumentAndFirstRefusal)
{
    // The list is long enough to be split between threads. With no patterns in the fixture, the
    // expected document bears the name "Sketch".
    FixtureSketch s;
    s.sketch.notes = plainNotes(9001);
    const juce::MemoryBlock b = buildSketchBytes(s);
    const ExtractResult r = collect(b);
    ASSERT_TRUE(r.ok) << r.error;
    NotesDocumentInfo info;
    info.appVersion = "test";
    info.pattern = "Sketch";
    info.bpm = s.tempo;
    // Comparing the whole text also catches notes joined in the wrong order, which a count would
    // not.
    EXPECT_EQ(r.document, buildNotesDocument(s.sketch.notes, info));

    // Two faults far apart: whichever thread finishes first, the lower one must be reported. Index
    // 7000 is note 7001, as messages count from 1.
    s.sketch.notes[7000].len = 0.0;
    s.sketch.notes[8000].start = -1.0;
    const ExtractResult refused = collect(buildSketchBytes(s));
    EXPECT_EQ(refused.error, "note 7001: impossible timing");

    // A note with too many elements ends the list where it stands: refusals of earlier notes
    // come first, later ones are not looked at.
    s.sketch.notes[8000].start = 0.0;
    // One child element above the limit, placed before the bad length that is still at index 7000.
    // Note 6001 must now be reported and not 7001.
    s.sketch.notes[6000].PP.resize(static_cast<std::size_t>(kMaxNoteChildElements) + 1);
    EXPECT_EQ(collect(buildSketchBytes(s)).error, "note 6001 carries more elements than a note can");
    // A bad length ahead of the crowded note is reported first, so the notes before that point are
    // still checked.
    s.sketch.notes[2000].len = 0.0;
    EXPECT_EQ(collect(buildSketchBytes(s)).error, "note 2001: impossible timing");
}

// The tool's compact parser and the framework's read the same sketches to the same results.
TEST(SketchReaderParsers, GiveTheSameProbeAndDocuments)
{
    // The names mix characters that XML must escape with UTF-8 sequences of two and four bytes, so
    // that both parsers have to undo escapes and decode text. The added notes go into the main
    // sequence and into pattern 2, so both kinds of source are covered.
    FixtureSketch s = twoPatternSketch();
    s.displayName = "Caf\xc3\xa9 & <Nacht> \"2\"";
    s.sketch.notes.push_back(testxml::makeRichNote());
    s.patterns[1].name = "Chorus \xf0\x9f\x8e\xb9 'b'";
    s.patterns[1].own.notes.push_back(testxml::makeRichNote());
    const juce::MemoryBlock b = buildSketchBytes(s);
    const juce::String sha = sha256Hex(b.getData(), b.getSize());

    const ProbeResult compact = readSketchIdentity(b.getData(), b.getSize(), SketchParser::compact);
    const ProbeResult framework = readSketchIdentity(b.getData(), b.getSize(), SketchParser::framework);
    ASSERT_TRUE(compact.ok) << compact.error;
    ASSERT_TRUE(framework.ok) << framework.error;
    EXPECT_EQ(compact.displayName, framework.displayName);
    // Agreement alone would not show a mistake made by both parsers, so the name is also compared
    // with the text that was put in.
    EXPECT_EQ(compact.displayName, juce::String::fromUTF8("Caf\xc3\xa9 & <Nacht> \"2\""));
    EXPECT_EQ(compact.sketchId, framework.sketchId);
    EXPECT_EQ(compact.bpm, framework.bpm);
    EXPECT_EQ(compact.boundPattern, framework.boundPattern);
    EXPECT_EQ(compact.liveState, framework.liveState);
    ASSERT_EQ(compact.patterns.size(), framework.patterns.size());
    for (std::size_t i = 0; i < compact.patterns.size(); ++i)
    {
        EXPECT_EQ(compact.patterns[i].name, framework.patterns[i].name);
        EXPECT_EQ(compact.patterns[i].noteCount, framework.patterns[i].noteCount);
        EXPECT_EQ(compact.patterns[i].states.size(), framework.patterns[i].states.size());
    }

    // The four pairs cover the bound pattern's shared notes, a state of the main sequence, the
    // notes pattern 2 owns and a state of its own.
    for (const auto& [pattern, state] : {std::pair{-1, -1}, std::pair{1, 2}, std::pair{2, -1}, std::pair{2, 4}})
    {
        ExtractRequest request;
        request.sourceSha256 = sha;
        request.patternId = pattern;
        request.stateId = state;
        request.appVersion = "0.9.10.0";
        const ExtractResult a = collectPatternNotes(b.getData(), b.getSize(), request, SketchParser::compact);
        const ExtractResult f = collectPatternNotes(b.getData(), b.getSize(), request, SketchParser::framework);
        ASSERT_TRUE(a.ok) << a.error;
        // Equal documents mean equal clip hashes, so the choice of parser cannot change the name
        // of a cached clip.
        EXPECT_EQ(a.document, f.document) << pattern << "/" << state;
        EXPECT_EQ(a.clipSha256, f.clipSha256);
        EXPECT_EQ(a.patternName, f.patternName);
        EXPECT_EQ(a.noteCount, f.noteCount);
    }
}

// Texts that are not well-formed are refused by both parsers alike.
TEST(SketchReaderParsers, RefuseTheSameDamagedTexts)
{
    // The texts hold an unknown entity, a mismatched closing tag, a missing end, an open quote, a
    // character reference beyond Unicode's last code point 10FFFF, an empty reference and a
    // missing first bracket. They need rawContainer, since containerOf would have to parse them
    // first.
    for (const char* text : {"<Tonquill a=\"&bogus;\"/>", "<Tonquill><Notes></Tonquill>", "<Tonquill a=\"1\"><Notes>",
                             "<Tonquill a=\"1></Tonquill>", "<Tonquill a=\"&#x110000000;\"/>", "<Tonquill>&#;</Tonquill>",
                             "Tonquill/>"})
    {
        const juce::MemoryBlock b = rawContainer(text);
        for (const SketchParser parser : {SketchParser::compact, SketchParser::framework})
        {
            const ProbeResult p = readSketchIdentity(b.getData(), b.getSize(), parser);
            EXPECT_FALSE(p.ok) << text;
            // The message is the one for a wrong root as well, so callers see no difference
            // between the parsers or the kinds of damage.
            EXPECT_EQ(p.error, "not a Tonquill sketch (root)") << text;
        }
    }
}

}  // namespace
}  // namespace tq::extract
