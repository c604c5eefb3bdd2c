/*
 * Checks how a PatternList is written to the Arrangement section of an XML document and read back.
 * Writing tests compare the section's exact text, while reading tests parse literal documents into
 * a list together with a main NoteSequence. Exactly which pattern gets that main sequence is the
 * central rule: one marked adopt takes it, and without such a mark an empty first pattern does, or
 * a new pattern is appended for it. Tests of tracks, clips and markers put an adopting pattern in
 * front so that this rule stays out of their way. Two parameterised suites cover the defaults and
 * limits of clips and counters.
 */
#include "processor/state/SketchArrangementXml.h"

#include "model/xml/ModelXmlFixtures.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace tq
{
namespace
{

using testxml::oneLine;
using testxml::parse;

// The single-line form is compared with literals and the indented form with another written list.
// A section that wasn't written gives an empty string, which fails the comparison instead of
// dereferencing null.
std::string arrangementText(const PatternList& list, bool singleLine = true)
{
    juce::XmlElement root("Tonquill");
    writeArrangementXml(list, root);
    const auto* e = root.getChildByName("Arrangement");
    if (e == nullptr)
        return {};
    return singleLine ? oneLine(*e) : e->toString().toStdString();
}

// Reads the document into a fresh list bound to `main`.
void load(const std::string& document, PatternList& list, NoteSequence& main)
{
    // A failed ASSERT leaves only this function, so after a parse error the caller goes on with
    // the list as it was and its own checks fail too.
    const auto root = parse(document);
    ASSERT_NE(root, nullptr) << document;
    readArrangementXml(*root, list, main);
}

// A document holding one adopting pattern beside the given arrangement content, so the binding
// step leaves the rest alone.
std::string withAdopter(const std::string& attributes, const std::string& children)
{
    // The adopter becomes patterns[0], so patterns passed in as children start at index 1. It also
    // keeps id 1 for itself.
    return "<Tonquill><Arrangement " + attributes + "><Pattern id=\"1\" adopt=\"1\"/>" + children
           + "</Arrangement></Tonquill>";
}

TEST(SketchArrangementXml, WritesAttributesAndChildrenInOrder)
{
    PatternList list;
    NoteSequence main;
    // Bound to the main sequence, so it is written with adopt="1" and without a Notes element. The
    // second pattern keeps its own sequence and gets a Notes element even though it has no notes.
    list.addPatternWithId(1, "Lead", 16.0).setSequence(&main);
    Pattern& beat = list.addPatternWithId(2, "Beat & \"Fill\"", 4.5);
    // Colours are written as signed 32-bit numbers: 0xff112233 is 4279312947, and minus 2^32 that
    // gives -15654349. In the same way 0x80ff0000 becomes -2130771968.
    beat.col = 0xff112233;
    beat.trig = true;

    TrackEntry& drums = list.addTrackWithId(1, "Drums");
    drums.col = 0x80ff0000;
    drums.mute = true;
    drums.solo = true;
    {
        PatternClip& c = list.addClip(drums, 3, 2);
        c.name = "Fill";
        c.col = 0xff112233;
        c.kind = 1;
        c.start = 2.5;
        c.len = 3.0;
        c.patOff = 0.5;
        c.loop = 0;
        c.muted = true;
        c.hasTake = true;
        c.srcPat = 2;
        c.takeLen = 8.0;
        c.cues.push_back({0, 1.5, 2.0, 36, 10, 90});
        // A default cue is written out in full, with its -1 markers and a velocity of 100, rather
        // than being left out.
        c.cues.push_back(TakeCue{});
    }
    // Left at its defaults to show which attributes are optional: name, col and muted disappear,
    // while kind, start, len, pat, patOff and loop are written even with default values.
    list.addClip(drums, 4, 1);
    // An empty track name is replaced by one made from the id, "Track 2", whereas an empty clip
    // name is simply left out.
    list.addTrackWithId(2, "");
    list.markers.push_back({8.0, "Chorus", 3, 4});
    list.armed = 2;

    // The counters come from the ids added above, each one past the highest: pattern 2 gives 3,
    // clip 4 gives 5 and track 2 gives 3. The order of attributes and elements is part of what is
    // compared, so reordering the writer's calls breaks this test.
    const std::string expected =
        R"(<Arrangement fmt="1" nextPat="3" nextClip="5" nextTrack="3" armed="2">)"
        R"(<Pattern id="1" name="Lead" len="16.0" adopt="1"/>)"
        R"(<Pattern id="2" name="Beat &amp; &quot;Fill&quot;" col="-15654349" len="4.5" trig="1"><Notes/></Pattern>)"
        R"(<Track id="1" name="Drums" col="-2130771968" mute="1" solo="1">)"
        R"(<Clip id="3" name="Fill" col="-15654349" kind="1" start="2.5" len="3.0" pat="2" patOff="0.5" loop="0" muted="1">)"
        R"(<Take srcPat="2" len="8.0">)"
        R"(<Cue idx="0" arm="1.5" rel="2.0" nn="36" ch="10" vel="90"/>)"
        R"(<Cue idx="-1" arm="0.0" rel="-1.0" nn="-1" ch="-1" vel="100"/>)"
        R"(</Take></Clip>)"
        R"(<Clip id="4" kind="0" start="0.0" len="4.0" pat="1" patOff="0.0" loop="1"/>)"
        R"(</Track>)"
        R"(<Track id="2" name="Track 2"/>)"
        R"(<Marker beat="8.0" name="Chorus" tsn="3" tsd="4"/>)"
        R"(</Arrangement>)";
    EXPECT_EQ(arrangementText(list), expected);
}

TEST(SketchArrangementXml, OwnedSequenceWritesNotesStatesAndLanes)
{
    PatternList list;
    NoteSequence main;
    list.addPatternWithId(1, "A", 4.0).setSequence(&main);
    // The pattern's own sequence is changed directly, without going through the list, and the next
    // write has to pick up the changes.
    NoteSequence& seq = *list.addPatternWithId(2, "B", 4.0).ownSequence;
    seq.addNote(60, 0.0, 1.0);
    seq.addNote(64, 1.0, 1.0);
    juce::XmlElement root("Tonquill");
    writeArrangementXml(list, root);
    // Index 1 is the second pattern. The first one is bound to the main sequence and has no notes
    // of its own to look at.
    const auto* b = root.getChildByName("Arrangement")->getChildElement(1);
    ASSERT_NE(b, nullptr);
    // States and CCLanes are left out while the sequence has none, so a simple pattern stays
    // short.
    EXPECT_EQ(testxml::childTags(*b), (std::vector<std::string>{"Notes"}));
    EXPECT_EQ(b->getChildByName("Notes")->getNumChildElements(), 2);

    seq.addCCLane(74, "Cutoff");
    // The state is added after the lane, yet States is written before CCLanes: the order belongs
    // to the format and not to the order of editing.
    seq.addState("Verse");
    juce::XmlElement again("Tonquill");
    writeArrangementXml(list, again);
    EXPECT_EQ(testxml::childTags(*again.getChildByName("Arrangement")->getChildElement(1)),
              (std::vector<std::string>{"Notes", "States", "CCLanes"}));
}

TEST(SketchArrangementXml, RoundTripWritesTheSameText)
{
    PatternList list;
    NoteSequence main;
    main.addNote(48, 0.0, 2.0);
    {
        // The ids 4, 7 and 9 have gaps and match no position, so a reader that renumbered patterns
        // would change the text.
        Pattern& p = list.addPatternWithId(4, "Melody", 8.0);
        p.col = 0xff00ff00;
        NoteSequence& seq = *p.ownSequence;
        seq.addNoteCopy(testxml::makeRichNote());
        seq.addNote(67, 2.0, 0.5);
        const int lane = seq.addCCLane(1, "Mod");
        seq.insertCCPoint(lane, 0.5, 0.25);
        seq.insertCCPoint(lane, 3.0, 0.75);
        seq.addState("Intro");
        // Added between the two states, so the sequence is edited after its first state exists.
        // With the rich note and note 67 this makes the three notes expected after loading.
        seq.addNote(72, 4.0, 1.0);
        seq.addState("Verse");
    }
    list.addPatternWithId(7, "Main", 16.0).setSequence(&main);
    {
        Pattern& p = list.addPatternWithId(9, "", 2.0);
        p.trig = true;
        // A sequence with a lane but no notes, which has to survive beside the fuller one.
        p.ownSequence->addCCLane(-1, "Bend");
    }
    TrackEntry& t = list.addTrackWithId(3, "Keys");
    t.solo = true;
    {
        PatternClip& c = list.addClip(t, 11, 4);
        // One third has no finite decimal form, so the stored text has to read back to a value
        // that writes the very same text again.
        c.start = 1.0 / 3.0;
        c.len = 7.25;
        c.patOff = 0.125;
        c.loop = 3;
        c.hasTake = true;
        c.cues.push_back({2, 0.1, 0.35, 61, 2, 127});
    }
    {
        PatternClip& c = list.addClip(t, 12, 9);
        c.name = "Hit";
        c.kind = 1;
        c.start = 8.0;
        // hasTake is separate from the list of cues. A reader that inferred it from the cues would
        // lose this take.
        c.hasTake = true;  // a take without cues
    }
    list.addTrackWithId(5, "Bass").mute = true;
    list.markers.push_back({0.0, "", 4, 4});
    list.markers.push_back({16.5, "Bridge", 7, 8});
    // Set higher than the ids in use would give: 10, 13 and 6. If the reader worked the counters
    // out from the ids instead of loading them, the second text would differ.
    list.nextPatternId = 20;
    list.nextClipId = 30;
    list.nextTrackId = 40;
    list.armed = 9;

    const std::string first = arrangementText(list, false);

    PatternList loaded;
    NoteSequence loadedMain;
    juce::XmlElement root("Tonquill");
    writeArrangementXml(list, root);
    // Reads the element tree as it was written, without turning it into text and parsing that
    // again.
    readArrangementXml(root, loaded, loadedMain);

    // Comparing the written text covers each stored field at once. The checks after it look at
    // things the text can't show, such as which sequence object a pattern is bound to.
    EXPECT_EQ(arrangementText(loaded, false), first);
    ASSERT_EQ(loaded.patterns.size(), 3u);
    // The binding goes to the sequence passed to the reader, not to the one the saved list was
    // bound to.
    EXPECT_EQ(loaded.patterns[1]->sequence, &loadedMain);
    EXPECT_EQ(loadedMain.getNumNotes(), 0);  // the main notes are not part of this section
    EXPECT_EQ(loaded.patterns[0]->sequence->getNumNotes(), 3);
    EXPECT_EQ(loaded.patterns[0]->sequence->getStates()->size(), 2u);
    EXPECT_EQ(loaded.patterns[2]->sequence->getCCLanes().size(), 1u);
    EXPECT_EQ(loaded.nextPatternId, 20);
    EXPECT_EQ(loaded.nextClipId, 30);
    EXPECT_EQ(loaded.nextTrackId, 40);
    EXPECT_EQ(loaded.armed, 9);
}

TEST(SketchArrangementXml, MissingSectionLoadsTheDefaultPatternOnTheMainSequence)
{
    PatternList list;
    NoteSequence main, elsewhere;
    // Bound to another sequence, so finding main afterwards proves the pattern is new and not the
    // old one left in place.
    list.addPattern("Old", 4.0).setSequence(&elsewhere);
    list.addTrack("Old");
    list.markers.push_back({});
    // Cleared by hand, because adding the old content may have set it. The final check then shows
    // that loading sets it.
    list.changed = false;

    load("<Tonquill/>", list, main);
    ASSERT_EQ(list.patterns.size(), 1u);
    EXPECT_EQ(list.patterns[0]->id, 1);
    EXPECT_EQ(list.patterns[0]->name, "Pattern 1");
    EXPECT_EQ(list.patterns[0]->len, 16.0);
    EXPECT_EQ(list.patterns[0]->sequence, &main);
    // The old track and marker are gone, and the default is a single track named MAIN without
    // clips.
    ASSERT_EQ(list.tracks.size(), 1u);
    EXPECT_EQ(list.tracks[0].name, "MAIN");
    EXPECT_TRUE(list.tracks[0].clips.empty());
    EXPECT_TRUE(list.markers.empty());
    // The replaced pattern is moved to the retired list and not destroyed during the load.
    EXPECT_EQ(list.retiredPatterns.size(), 1u);
    EXPECT_TRUE(list.changed);
}

TEST(SketchArrangementXml, PatternsWithNotesAndNoAdopterGainABoundPattern)
{
    PatternList list;
    NoteSequence main;
    // Both patterns hold notes, so binding either one to the main sequence would lose them. A
    // third pattern is appended for it instead.
    load(R"(<Tonquill><Arrangement nextPat="6">
              <Pattern id="2" name="A"><Notes><Note nn="60"/></Notes></Pattern>
              <Pattern id="3" name="B"><Notes><Note nn="62"/><Note nn="64"/></Notes></Pattern>
            </Arrangement></Tonquill>)",
         list, main);
    ASSERT_EQ(list.patterns.size(), 3u);
    EXPECT_TRUE(list.patterns[0]->hasOwnSequence());
    EXPECT_EQ(list.patterns[0]->sequence->getNumNotes(), 1);
    EXPECT_EQ(list.patterns[1]->sequence->getNumNotes(), 2);
    // The new pattern takes the stored counter as its id and in its name, and the counter then
    // moves on from 6 to 7. This works only if the counters are loaded before the binding is
    // settled.
    EXPECT_EQ(list.patterns[2]->id, 6);
    EXPECT_EQ(list.patterns[2]->name, "Pattern 6");
    EXPECT_EQ(list.patterns[2]->len, 16.0);
    EXPECT_EQ(list.patterns[2]->sequence, &main);
    EXPECT_EQ(list.nextPatternId, 7);
}

TEST(SketchArrangementXml, EmptyFirstPatternWithoutAdopterTakesTheMainSequence)
{
    PatternList list;
    NoteSequence main;
    // An empty Notes element counts as no content, so the first pattern can give up its own
    // sequence without losing anything and no extra pattern is added.
    load(R"(<Tonquill><Arrangement>
              <Pattern id="1" name="A"><Notes/></Pattern>
              <Pattern id="2" name="B"><Notes><Note nn="62"/></Notes></Pattern>
            </Arrangement></Tonquill>)",
         list, main);
    ASSERT_EQ(list.patterns.size(), 2u);
    EXPECT_EQ(list.patterns[0]->sequence, &main);
    EXPECT_FALSE(list.patterns[0]->hasOwnSequence());
    EXPECT_TRUE(list.patterns[1]->hasOwnSequence());
}

// Binding the first pattern would drop lanes it holds without notes.
TEST(SketchArrangementXml, FirstPatternWithOnlyLanesKeepsThem)
{
    PatternList list;
    NoteSequence main;
    load(R"(<Tonquill><Arrangement nextPat="4">
              <Pattern id="3" name="A"><CCLanes><CCLane id="2" cc="1"/></CCLanes></Pattern>
            </Arrangement></Tonquill>)",
         list, main);
    // The lane counts as content just as notes do, so the pattern keeps its sequence. The main one
    // goes to an added pattern, numbered 4 from nextPat.
    ASSERT_EQ(list.patterns.size(), 2u);
    ASSERT_TRUE(list.patterns[0]->hasOwnSequence());
    EXPECT_EQ(list.patterns[0]->sequence->getCCLanes().size(), 1u);
    EXPECT_EQ(list.patterns[1]->name, "Pattern 4");
    EXPECT_EQ(list.patterns[1]->sequence, &main);
}

TEST(SketchArrangementXml, PatternDefaultsAndLanesWithoutNotes)
{
    PatternList list;
    NoteSequence main;
    load(withAdopter("", R"(<Pattern/>
           <Pattern id="5" name="Lanes" col="-1" len="0.1" trig="yes" adopt="0">
             <CCLanes><CCLane id="3" cc="7"/><CCLane id="4" cc="10"/></CCLanes>
             <States current="1" next="2"><State id="1" name="S"><Notes/></State></States>
           </Pattern>)"),
         list, main);
    ASSERT_EQ(list.patterns.size(), 3u);
    const Pattern& plain = *list.patterns[1];
    // A missing id reads as 1, which the adopting pattern already has. Loading keeps both and
    // doesn't renumber.
    EXPECT_EQ(plain.id, 1);
    EXPECT_EQ(plain.name, "");
    EXPECT_EQ(plain.col, 0u);
    // A pattern without a length gets 4 beats, unlike the 16 beats of a pattern the reader creates
    // for the main sequence.
    EXPECT_EQ(plain.len, 4.0);
    EXPECT_FALSE(plain.trig);
    EXPECT_TRUE(plain.hasOwnSequence());

    const Pattern& lanes = *list.patterns[2];
    // The stored -1 is taken as a 32-bit pattern, so it comes back as opaque white.
    EXPECT_EQ(lanes.col, 0xffffffffu);
    // The stored 0.1 is raised to the shortest allowed length, a quarter of a beat.
    EXPECT_EQ(lanes.len, 0.25);
    EXPECT_TRUE(lanes.trig);
    ASSERT_TRUE(lanes.hasOwnSequence());
    EXPECT_EQ(lanes.sequence->getNumNotes(), 0);
    EXPECT_EQ(lanes.sequence->getCCLanes().size(), 2u);
    // Stored states are read only together with the notes.
    EXPECT_EQ(lanes.sequence->getStates() == nullptr ? 0u : lanes.sequence->getStates()->size(), 0u);
}

TEST(SketchArrangementXml, AdoptedPatternIgnoresItsOwnNotes)
{
    PatternList list;
    NoteSequence main;
    load(R"(<Tonquill><Arrangement>
              <Pattern id="2" adopt="1"><Notes><Note nn="60"/></Notes></Pattern>
            </Arrangement></Tonquill>)",
         list, main);
    // The mark wins over the content: the note is neither added to the main sequence nor kept in a
    // separate one, and no second pattern is made to hold it.
    ASSERT_EQ(list.patterns.size(), 1u);
    EXPECT_EQ(list.patterns[0]->sequence, &main);
    EXPECT_EQ(main.getNumNotes(), 0);
}

struct ClipCase
{
    // The clip element as it appears in the document. The other fields are the values expected
    // after loading, and the cases fill them by position, so changing their order means changing
    // every case.
    const char* clip;
    int id, kind, pat, loop;
    double start, len, patOff;
    bool muted;
    const char* name;
    Argb col;
};

void PrintTo(const ClipCase& k, std::ostream* os)
{
    *os << k.clip;
}

class SketchArrangementClipLoad : public ::testing::TestWithParam<ClipCase>
{
};

TEST_P(SketchArrangementClipLoad, ReadsDefaultsAndClamps)
{
    const auto& k = GetParam();
    PatternList list;
    NoteSequence main;
    // The bare track around the clip supplies only defaults, so what is read from the clip depends
    // on the clip's own attributes.
    load(withAdopter("", std::string("<Track>") + k.clip + "</Track>"), list, main);
    ASSERT_EQ(list.tracks.size(), 1u);
    ASSERT_EQ(list.tracks[0].clips.size(), 1u);
    const PatternClip& c = list.tracks[0].clips[0];
    EXPECT_EQ(c.id, k.id);
    EXPECT_EQ(c.kind, k.kind);
    EXPECT_EQ(c.pat, k.pat);
    EXPECT_EQ(c.loop, k.loop);
    // Exact comparison is fine for these numbers because halves and quarters have an exact binary
    // form.
    EXPECT_EQ(c.start, k.start);
    EXPECT_EQ(c.len, k.len);
    EXPECT_EQ(c.patOff, k.patOff);
    EXPECT_EQ(c.muted, k.muted);
    EXPECT_EQ(c.name, k.name);
    EXPECT_EQ(c.col, k.col);
    // No case contains a Take element, so the flag has to stay off whatever the attributes say.
    EXPECT_FALSE(c.hasTake);
}

// A missing attribute and an empty one differ: without them id, pat and loop are 1 and len is 4,
// but empty ones read as 0, and len is then raised to 0.25. Negative and non-finite lengths also
// end at 0.25, and an infinite start becomes 0. A kind of 2 or -1 falls back to 0, while loop
// keeps -2. Whole numbers are read up to the first character that doesn't fit, so " 12abc" gives
// 12. The colour -16777216 is 0xff000000.
INSTANTIATE_TEST_SUITE_P(
    Cases, SketchArrangementClipLoad,
    ::testing::Values(
        ClipCase{"<Clip/>", 1, 0, 1, 1, 0.0, 4.0, 0.0, false, "", 0},
        ClipCase{R"(<Clip id="8" name="X" col="255" kind="1" start="3.5" len="2" pat="4" patOff="1.25" loop="0" muted="1"/>)",
                 8, 1, 4, 0, 3.5, 2.0, 1.25, true, "X", 255},
        ClipCase{R"(<Clip len="0.1"/>)", 1, 0, 1, 1, 0.0, 0.25, 0.0, false, "", 0},
        ClipCase{R"(<Clip len="-3"/>)", 1, 0, 1, 1, 0.0, 0.25, 0.0, false, "", 0},
        ClipCase{R"(<Clip len="nan" start="inf"/>)", 1, 0, 1, 1, 0.0, 0.25, 0.0, false, "", 0},
        ClipCase{R"(<Clip kind="2"/>)", 1, 0, 1, 1, 0.0, 4.0, 0.0, false, "", 0},
        ClipCase{R"(<Clip kind="-1"/>)", 1, 0, 1, 1, 0.0, 4.0, 0.0, false, "", 0},
        ClipCase{R"(<Clip id="" pat="" loop="" len=""/>)", 0, 0, 0, 0, 0.0, 0.25, 0.0, false, "", 0},
        ClipCase{R"(<Clip id=" 12abc" pat="+3" loop="-2" col="-16777216"/>)", 12, 0, 3, -2, 0.0, 4.0, 0.0, false, "",
                 0xff000000},
        ClipCase{R"(<Clip muted="yes"/>)", 1, 0, 1, 1, 0.0, 4.0, 0.0, true, "", 0},
        ClipCase{R"(<Clip muted="0"/>)", 1, 0, 1, 1, 0.0, 4.0, 0.0, false, "", 0}));

struct CounterCase
{
    // Inserted as it stands into the Arrangement tag, so one string can leave out, break or set
    // several counters.
    const char* attributes;
    int nextPat, nextClip, nextTrack, armed;
};

void PrintTo(const CounterCase& k, std::ostream* os)
{
    *os << k.attributes;
}

class SketchArrangementCounters : public ::testing::TestWithParam<CounterCase>
{
};

// The section holds pattern 9, track 9 and clip 9, which raise the counters to 10 while they are
// added; the stored counters replace that.
TEST_P(SketchArrangementCounters, StoredCountersReplaceRaisedOnes)
{
    const auto& k = GetParam();
    PatternList list;
    NoteSequence main;
    // The ids are all 9, so a counter of 10 after loading would mean the stored or default value
    // hadn't replaced the raised one.
    load(std::string("<Tonquill><Arrangement ") + k.attributes
             + R"(><Pattern id="9" adopt="1"/><Track id="9"><Clip id="9" pat="9"/></Track></Arrangement></Tonquill>)",
         list, main);
    EXPECT_EQ(list.nextPatternId, k.nextPat);
    EXPECT_EQ(list.nextClipId, k.nextClip);
    EXPECT_EQ(list.nextTrackId, k.nextTrack);
    // Unlike the counters, the armed pattern has no lower limit: the stored -1 comes through
    // unchanged.
    EXPECT_EQ(list.armed, k.armed);
    EXPECT_TRUE(list.changed);
}

// A missing, zero, negative or unreadable counter ends at 1, even though id 9 is in use. The last
// case also has an unfamiliar fmt value, which doesn't stop the section from loading.
INSTANTIATE_TEST_SUITE_P(Cases, SketchArrangementCounters,
                         ::testing::Values(CounterCase{"", 1, 1, 1, 0},
                                           CounterCase{R"(nextPat="0" nextClip="-4" nextTrack="1")", 1, 1, 1, 0},
                                           CounterCase{R"(nextPat="12" nextClip="13" nextTrack="14" armed="3")", 12,
                                                       13, 14, 3},
                                           CounterCase{R"(nextPat="x" armed="-1" fmt="7")", 1, 1, 1, -1}));

TEST(SketchArrangementXml, ClipsLoadSortedByStartKeepingDocumentOrderForTies)
{
    PatternList list;
    NoteSequence main;
    // Starts 8, 0, 8, 4, 8 belong to clips 1 to 5, so three clips tie at beat 8 and their order
    // shows whether the sort keeps ties in place.
    load(withAdopter("", R"(<Track id="2" name="T" col="16" mute="1" solo="true">
           <Clip id="1" start="8"/><Clip id="2" start="0"/><Clip id="3" start="8"/><Clip id="4" start="4"/>
           <Clip id="5" start="8"/>
         </Track><Track/>)"),
         list, main);
    ASSERT_EQ(list.tracks.size(), 2u);
    const TrackEntry& t = list.tracks[0];
    EXPECT_EQ(t.id, 2);
    EXPECT_EQ(t.name, "T");
    EXPECT_EQ(t.col, 16u);
    EXPECT_TRUE(t.mute);
    EXPECT_TRUE(t.solo);
    std::vector<int> order;
    for (const auto& c : t.clips)
        order.push_back(c.id);
    // Beat 0 gives clip 2 and beat 4 gives clip 4, then the tied clips 1, 3 and 5 follow as they
    // stood in the document.
    EXPECT_EQ(order, (std::vector<int>{2, 4, 1, 3, 5}));

    const TrackEntry& plain = list.tracks[1];
    EXPECT_EQ(plain.id, 1);
    // The default name is made from the id, here the default 1, and not from the position, which
    // would have given 2.
    EXPECT_EQ(plain.name, "Track 1");
    EXPECT_EQ(plain.col, 0u);
    EXPECT_FALSE(plain.mute);
    EXPECT_FALSE(plain.solo);
}

TEST(SketchArrangementXml, ReadsOnlyTheFirstTakeWithItsCues)
{
    PatternList list;
    NoteSequence main;
    // The first take has an unrelated element between its cues, which has to be skipped without
    // ending the list. The second take has different values, so any mixing of the two would show.
    load(withAdopter("", R"(<Track>
           <Clip id="1"><Take srcPat="3" len="6.5">
             <Cue idx="2" arm="1.5" rel="2.25" nn="40" ch="3" vel="77"/><Other/><Cue/>
           </Take><Take srcPat="9"><Cue idx="5"/></Take></Clip>
           <Clip id="2" start="1"><Take/></Clip>
         </Track>)"),
         list, main);
    ASSERT_EQ(list.tracks[0].clips.size(), 2u);
    const PatternClip& a = list.tracks[0].clips[0];
    EXPECT_TRUE(a.hasTake);
    EXPECT_EQ(a.srcPat, 3);
    EXPECT_EQ(a.takeLen, 6.5);
    // Two cues means that the unrelated element made no cue and that the second take's cue wasn't
    // appended.
    ASSERT_EQ(a.cues.size(), 2u);
    EXPECT_EQ(a.cues[0].idx, 2);
    EXPECT_EQ(a.cues[0].arm, 1.5);
    EXPECT_EQ(a.cues[0].rel, 2.25);
    EXPECT_EQ(a.cues[0].nn, 40);
    EXPECT_EQ(a.cues[0].ch, 3);
    EXPECT_EQ(a.cues[0].vel, 77);
    // The empty Cue element has to equal a cue made in code, so the reader's defaults and the
    // type's own can't drift apart unnoticed.
    const TakeCue defaults;
    EXPECT_EQ(a.cues[1].idx, defaults.idx);
    EXPECT_EQ(a.cues[1].arm, defaults.arm);
    EXPECT_EQ(a.cues[1].rel, -1.0);
    EXPECT_EQ(a.cues[1].nn, -1);
    EXPECT_EQ(a.cues[1].ch, -1);
    EXPECT_EQ(a.cues[1].vel, 100);

    const PatternClip& b = list.tracks[0].clips[1];
    // The element's presence alone sets the flag. Without attributes the source pattern is 0,
    // meaning a different default from the clip's own pat of 1, and the length is 4.
    EXPECT_TRUE(b.hasTake);
    EXPECT_EQ(b.srcPat, 0);
    EXPECT_EQ(b.takeLen, 4.0);
    EXPECT_TRUE(b.cues.empty());
}

TEST(SketchArrangementXml, ReadsMarkersWithDefaults)
{
    PatternList list;
    NoteSequence main;
    // The second marker has no attributes at all and still loads, at beat 0 with an empty name and
    // a 4/4 signature.
    load(withAdopter("", R"(<Marker beat="12.5" name="Drop" tsn="7" tsd="8"/><Marker/>)"), list, main);
    ASSERT_EQ(list.markers.size(), 2u);
    EXPECT_EQ(list.markers[0].beat, 12.5);
    EXPECT_EQ(list.markers[0].name, "Drop");
    EXPECT_EQ(list.markers[0].tsn, 7);
    EXPECT_EQ(list.markers[0].tsd, 8);
    EXPECT_EQ(list.markers[1].beat, 0.0);
    EXPECT_EQ(list.markers[1].name, "");
    EXPECT_EQ(list.markers[1].tsn, 4);
    EXPECT_EQ(list.markers[1].tsd, 4);
}

}  // namespace
}  // namespace tq
