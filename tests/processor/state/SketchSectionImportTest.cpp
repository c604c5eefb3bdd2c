/*
 * Checks the import of chosen parts of one sketch into another, first on plain XML and then
 * through whole processors. The XML tests hand mergeSketchSections an imported root, which it
 * rewrites in place, and the current root, then look at what the imported root has become. The
 * processor tests edit the saved state of one processor, import those bytes into a second one and
 * read its live fields. Both sides carry different values, so an assertion shows where a result
 * came from.
 */
#include "model/xml/NoteXml.h"
#include "model/SketchContainer.h"
#include "processor/state/SketchSectionImport.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

std::unique_ptr<juce::XmlElement> xml(const char* text)
{
    return juce::parseXML(juce::String(text));
}

// A document as another sketch holds it.
const char* kImported = R"(<Tonquill useBuiltInSynth="1" bisCutoff="3" tempoBpm="90" editorW="900" onlyInFile="5"
    triggerModRoute0Src="2" noteWidthFactor="2.5" triggerPolyMode="1">
  <Notes><Note nn="60" colA="-1" exprCol="2" lineW="3"><ExprGS/><PP/></Note></Notes>
  <States/><CCLanes/><TriggerCues/>
  <Arrangement><Pattern><Notes><Note nn="61" colB="-2"/></Notes></Pattern></Arrangement>
  <Arrangement/>
  <Pattern><Notes><Note nn="62" ptCol="-3" desDef="1" exprGrad="1" exprCCLane="4"/></Notes></Pattern>
  <FxChain/><HostedPlugin/><ParamMappings/><BisModRoutes/><Theme/><SavedDesigns/>
</Tonquill>)";

// The current sketch's root.
const char* kCurrent = R"(<Tonquill useBuiltInSynth="0" bisCutoff="1" tempoBpm="120" editorW="1400" onlyHere="7"
    noteWidthFactor="1" triggerPolyMode="0"/>)";

struct MergeCase
{
    const char* name;
    // The flags go to mergeSketchSections in this order. The first two take a section from the
    // imported file, while look works the other way round and keeps the current look: with it set,
    // Theme is dropped and noteWidthFactor ends at the current 1, not the file's 2.5.
    bool notes, sound, look;
    // attribute -> expected value ("" absent)
    std::vector<std::pair<const char*, const char*>> attributes;
    std::vector<const char*> childrenKept, childrenGone;
};

class SectionMerge : public ::testing::TestWithParam<MergeCase>
{
};

TEST_P(SectionMerge, ShapesTheDocument)
{
    const auto& c = GetParam();
    auto imported = xml(kImported);
    const auto current = xml(kCurrent);
    mergeSketchSections(*imported, *current, c.notes, c.sound, c.look);

    for (const auto& [name, value] : c.attributes)
    {
        // getStringAttribute also returns an empty string for a missing attribute, so absence
        // needs its own check with hasAttribute.
        if (*value == 0)
            EXPECT_FALSE(imported->hasAttribute(name)) << c.name << " " << name;
        else
            EXPECT_EQ(imported->getStringAttribute(name), value) << c.name << " " << name;
    }
    // getChildByName searches direct children and returns the first match. A null result in the
    // second loop therefore proves that both Arrangement elements went, and a Pattern nested in an
    // Arrangement can't stand in for the one under the root.
    for (const auto* tag : c.childrenKept)
        EXPECT_NE(imported->getChildByName(tag), nullptr) << c.name << " " << tag;
    for (const auto* tag : c.childrenGone)
        EXPECT_EQ(imported->getChildByName(tag), nullptr) << c.name << " " << tag;
}

// tempoBpm goes with the notes: 120 from the current root in sound_only, 90 from the file in
// notes_only. bisCutoff goes with the sound: 3 and 1 in the same rows. editorW becomes the file's
// 900 where both are taken and stays 1400 where one is. When the notes are not taken,
// keepArrangement is set to 1 and onlyInFile disappears. The root's own Pattern outlives
// sound_only although Notes and Arrangement go.
INSTANTIATE_TEST_SUITE_P(
    Cases, SectionMerge,
    ::testing::Values(
        MergeCase{ "sound_only",
                   false,
                   true,
                   false,
                   { { "useBuiltInSynth", "1" },
                     { "bisCutoff", "3" },
                     { "tempoBpm", "120" },
                     { "editorW", "1400" },
                     { "onlyHere", "7" },
                     { "onlyInFile", "" },
                     { "triggerModRoute0Src", "2" },
                     { "keepArrangement", "1" },
                     { "noteWidthFactor", "1" } },
                   { "FxChain", "HostedPlugin", "ParamMappings", "BisModRoutes", "Theme", "Pattern" },
                   { "Notes", "States", "CCLanes", "TriggerCues", "Arrangement" } },
        MergeCase{ "notes_only",
                   true,
                   false,
                   false,
                   { { "useBuiltInSynth", "0" },
                     { "bisCutoff", "1" },
                     { "tempoBpm", "90" },
                     { "triggerPolyMode", "1" },
                     { "editorW", "1400" },
                     { "onlyInFile", "5" },
                     { "onlyHere", "7" },
                     { "keepArrangement", "" } },
                   { "Notes", "States", "CCLanes", "TriggerCues", "Arrangement", "Theme" },
                   { "FxChain", "HostedPlugin", "ParamMappings", "BisModRoutes" } },
        MergeCase{ "both_keeping_the_look",
                   true,
                   true,
                   true,
                   { { "useBuiltInSynth", "1" }, { "tempoBpm", "90" }, { "editorW", "900" }, { "noteWidthFactor", "1" } },
                   { "Notes", "Arrangement", "FxChain" },
                   { "Theme", "SavedDesigns" } },
        MergeCase{ "look_only",
                   false,
                   false,
                   false,
                   { { "useBuiltInSynth", "0" }, { "tempoBpm", "120" }, { "onlyInFile", "" }, { "keepArrangement", "1" } },
                   {},
                   { "Notes", "FxChain", "ParamMappings" } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SectionMerge, KeepLookStripsEveryNoteList)
{
    auto imported = xml(kImported);
    mergeSketchSections(*imported, *xml(kCurrent), true, true, true);

    // Notes sit in three places: under the root, in a Pattern inside the Arrangement, and in a
    // Pattern directly under the root. The seven stripped attributes are spread over these notes,
    // for example colB on note 61 alone, so a list that was passed over would fail below.
    std::vector<const juce::XmlElement*> notes;
    notes.push_back(imported->getChildByName("Notes")->getChildElement(0));
    notes.push_back(imported->getChildByName("Arrangement")->getChildByName("Pattern")->getChildByName("Notes")->getChildElement(0));
    notes.push_back(imported->getChildByName("Pattern")->getChildByName("Notes")->getChildElement(0));
    for (const auto* n : notes)
    {
        ASSERT_NE(n, nullptr);
        for (const auto* a : { "colA", "colB", "desDef", "ptCol", "exprCol", "exprGrad", "exprCCLane" })
            EXPECT_FALSE(n->hasAttribute(a)) << a;
        EXPECT_EQ(n->getChildByName("ExprGS"), nullptr);
        EXPECT_TRUE(n->hasAttribute("nn"));
    }
    // lineW and PP sit on the same note as colA and ExprGS, which shows that the stripping is
    // selective and leaves the rest of the note.
    EXPECT_EQ(notes[0]->getStringAttribute("lineW"), "3");
    EXPECT_NE(notes[0]->getChildByName("PP"), nullptr);
}

// Two of the A elements are adjacent, which catches a removal loop that steps past the sibling
// moving into the removed child's place.
TEST(SectionMerge, RemoveChildrenNamedRemovesEvery)
{
    auto e = xml("<R><A/><B/><A/><A/></R>");
    removeChildrenNamed(*e, "A");
    EXPECT_EQ(e->getNumChildElements(), 1);
    EXPECT_TRUE(e->getChildElement(0)->hasTagName("B"));
}

// ---- the container ----

juce::MemoryBlock container(const juce::XmlElement& root)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary(root, block);
    return block;
}

// ---- through the processor ----

juce::MemoryBlock sketchWithNotes(TonquillAudioProcessor& source, const NoteList& notes)
{
    juce::MemoryBlock state;
    source.getStateInformation(state);
    auto root = readSketchContainerXml(state.getData(), state.getSize());
    // The list saved by the source goes first, or the document would hold two Notes elements.
    // addChildElement takes ownership of the raw pointer, hence release().
    removeChildrenNamed(*root, "Notes");
    root->addChildElement(writeNoteListXml(notes).release());
    return container(*root);
}

NoteData note(int nn, double start, int group)
{
    NoteData n;
    n.nn = nn;
    n.start = start;
    // A nonzero group makes it visible that importing resets sgrp to 0.
    n.sgrp = group;
    return n;
}

TEST(SectionImport, MergingNotesAddsThemWithoutTouchingTheInstrument)
{
    TonquillAudioProcessor other;
    other.setBuiltInKind(BuiltInInstrumentType::synth);
    other.mpePitchBendRange.store(24);
    const auto bytes = sketchWithNotes(other, { note(70, 1.0, 5), note(72, 2.0, 5) });

    TonquillAudioProcessor p;
    p.mainSequence.addNote(60, 0.0, 1.0);
    EXPECT_TRUE(p.importSketchSections(bytes, true, false, true, false).wasOk());

    const auto notes = p.mainSequence.getNotes();
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(notes[1].nn, 70);
    EXPECT_EQ(notes[2].nn, 72);
    for (const auto& n : notes)
        EXPECT_EQ(n.sgrp, 0);
    EXPECT_NE(notes[1].id, notes[0].id);
    EXPECT_EQ(p.getBuiltInKind(), BuiltInInstrumentType::none);
    // 48 is the value p had from the start; 24 would mean that the instrument settings of the
    // other sketch had come along.
    EXPECT_EQ(p.mpePitchBendRange.load(), 48);
}

TEST(SectionImport, MergingWithSoundTakesTheInstrumentToo)
{
    TonquillAudioProcessor other;
    other.setBuiltInKind(BuiltInInstrumentType::synth);
    const auto bytes = sketchWithNotes(other, { note(70, 1.0, 5) });

    TonquillAudioProcessor p;
    EXPECT_TRUE(p.importSketchSections(bytes, true, true, true, false).wasOk());
    EXPECT_EQ(p.mainSequence.getNumNotes(), 1);
    EXPECT_EQ(p.getBuiltInKind(), BuiltInInstrumentType::synth);
}

TEST(SectionImport, SoundOnlyTakesTheInstrumentAndKeepsTheRest)
{
    TonquillAudioProcessor other;
    other.setBuiltInKind(BuiltInInstrumentType::synth);
    other.mpePitchBendRange.store(24);
    other.editorW = 900;
    const auto bytes = sketchWithNotes(other, { note(70, 1.0, 5) });

    TonquillAudioProcessor p;
    p.mainSequence.addNote(60, 0.0, 1.0);
    p.editorW = 1300;
    EXPECT_TRUE(p.importSketchSections(bytes, false, true, false, false).wasOk());

    EXPECT_EQ(p.getBuiltInKind(), BuiltInInstrumentType::synth);
    EXPECT_EQ(p.mpePitchBendRange.load(), 24);
    EXPECT_EQ(p.editorW, 1300);
    ASSERT_EQ(p.mainSequence.getNumNotes(), 1);
    EXPECT_EQ(p.mainSequence.getNotes()[0].nn, 60);
}

TEST(SectionImport, DamagedBytesChangeNothing)
{
    TonquillAudioProcessor p;
    p.mainSequence.addNote(60, 0.0, 1.0);
    p.editorW = 1300;
    juce::MemoryBlock garbage;
    // The count 13 covers eight escaped bytes and five plain characters, so the literal's closing
    // null is not part of the data.
    garbage.append("\x56\x43\x32\x21\xff\xff\xff\x7f<Tonq", 13);
    for (const bool merge : { true, false })
        for (const bool sound : { true, false })
            EXPECT_TRUE(p.importSketchSections(garbage, true, sound, merge, true).failed());
    EXPECT_TRUE(p.importSketchSections(garbage, false, true, false, false).failed());
    EXPECT_TRUE(p.importSketchSections(garbage, true, true, false, false).failed());
    // Checked once after all six calls, so a change left behind by any of the flag combinations
    // shows up here.
    EXPECT_EQ(p.mainSequence.getNumNotes(), 1);
    EXPECT_EQ(p.editorW, 1300);
}

}  // namespace
}  // namespace tq
