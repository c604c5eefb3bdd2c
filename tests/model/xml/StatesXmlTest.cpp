/*
 * Checks writeStates and readStates, the pair that turns the states of a NoteSequence into a
 * "States" element and back. The writing cases install states through setStatesFromList, with the
 * current and next ids beside them, and compare tags, attributes and their order. The reading
 * cases parse small texts or feed back the writer's own element, then look at the list and the two
 * ids in the target sequence.
 */
#include "model/xml/StatesXml.h"

#include "model/xml/ModelXmlFixtures.h"

#include <gtest/gtest.h>

#include <set>

namespace tq
{
namespace
{

using namespace testxml;

// Both lists are set to real, possibly empty, lists and not left null; userCreated keeps its
// default.
NoteSequence::SequenceState makeState(int id, const std::string& name, NoteList notes, CCLaneList lanes = {})
{
    NoteSequence::SequenceState s;
    s.id = id;
    s.name = name;
    s.notes = std::make_shared<const NoteList>(std::move(notes));
    s.ccLanes = std::make_shared<const CCLaneList>(std::move(lanes));
    return s;
}

NoteData noteAt(int pitch, double start)
{
    NoteData n;
    n.nn = pitch;
    n.start = start;
    return n;
}

TEST(StatesXml, NoStatesWriteNoElement)
{
    NoteSequence seq;
    EXPECT_EQ(writeStates(seq), nullptr);
    seq.setStatesFromList({}, 0, 1);
    EXPECT_EQ(writeStates(seq), nullptr);
}

TEST(StatesXml, WritesStatesWithNotesAndLanesInOrder)
{
    NoteSequence seq;
    CCAutomationLane lane;
    lane.id = 4;
    lane.cc = 1;
    lane.name = "Mod";
    NoteSequence::StateList list;
    list.push_back(makeState(1, "A", {noteAt(60, 0.0), noteAt(64, 1.0)}, {lane}));
    // The second state has a name that needs escaping and two empty lists. Empty notes still give
    // an empty "Notes" element, but empty lanes give no "CCLanes" at all.
    list.push_back(makeState(2, "B & \"C\"", {}));
    seq.setStatesFromList(std::move(list), 2, 3);

    const auto e = writeStates(seq);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->getTagName(), "States");
    EXPECT_EQ(attributeNames(*e), (std::vector<std::string>{"current", "next"}));
    EXPECT_EQ(e->getStringAttribute("current"), "2");
    EXPECT_EQ(e->getStringAttribute("next"), "3");
    EXPECT_EQ(childTags(*e), (std::vector<std::string>{"State", "State"}));

    const auto* a = e->getChildElement(0);
    EXPECT_EQ(attributeNames(*a), (std::vector<std::string>{"id", "name"}));
    EXPECT_EQ(childTags(*a), (std::vector<std::string>{"Notes", "CCLanes"}));
    EXPECT_EQ(a->getChildByName("Notes")->getNumChildElements(), 2);
    EXPECT_EQ(a->getChildByName("CCLanes")->getChildElement(0)->getStringAttribute("name"), "Mod");

    const auto* b = e->getChildElement(1);
    EXPECT_EQ(oneLine(*b), R"(<State id="2" name="B &amp; &quot;C&quot;"><Notes/></State>)");
}

TEST(StatesXml, RoundTripGivesFreshNoteIdsAndUserStates)
{
    NoteSequence source;
    CCAutomationLane lane;
    lane.id = 9;
    lane.points = {ccPoint(0.0, 0.5)};
    NoteSequence::StateList list;
    list.push_back(makeState(1, "A", {makeRichNote(), noteAt(62, 2.0)}, {lane}));
    list.push_back(makeState(2, "B", {}));
    source.setStatesFromList(std::move(list), 1, 5);
    const auto e = writeStates(source);

    NoteSequence target;
    // These two notes take ids in the target first, which the notes read into the states must then
    // avoid.
    target.addNote(60, 0.0, 1.0);
    target.addNote(61, 1.0, 1.0);
    readStates(target, e.get());

    const auto states = target.getStates();
    ASSERT_NE(states, nullptr);
    ASSERT_EQ(states->size(), 2u);
    EXPECT_EQ(target.getCurrentStateId(), 1);
    EXPECT_EQ(target.getNextStateId(), 5);

    const auto& a = (*states)[0];
    EXPECT_EQ(a.id, 1);
    EXPECT_EQ(a.name, "A");
    EXPECT_TRUE(a.userCreated);
    ASSERT_EQ(a.notes->size(), 2u);
    expectStoredNotesEqual((*a.notes)[0], makeRichNote());
    ASSERT_NE(a.ccLanes, nullptr);
    ASSERT_EQ(a.ccLanes->size(), 1u);
    EXPECT_EQ((*a.ccLanes)[0].id, 9);

    const auto& b = (*states)[1];
    ASSERT_NE(b.notes, nullptr);
    EXPECT_TRUE(b.notes->empty());
    // No "CCLanes" element was written for this state, yet the reader must supply an empty list
    // and not null.
    ASSERT_NE(b.ccLanes, nullptr);
    EXPECT_TRUE(b.ccLanes->empty());

    // Starts with the ids of the target's own notes. insert reports false for an id already there,
    // so a clash with those notes or between two state notes fails.
    std::set<int> ids;
    for (const auto& n : target.getNotes())
        ids.insert(n.id);
    for (const auto& n : *a.notes)
    {
        EXPECT_GT(n.id, 0);
        EXPECT_TRUE(ids.insert(n.id).second) << "id " << n.id << " used twice";
    }
}

TEST(StatesXml, ReaderDropsBadStatesAndFixesCounters)
{
    // A state needs an id above 0. current is kept only if a kept state has that id, otherwise it
    // becomes 0. next becomes the larger of its written value and the largest kept id plus 1: ids
    // 1, 2 and 5 with next 1 give 6. In the last case the id 0 uses up none of the eight places,
    // and since state 9 is dropped, current falls to 0 and next is 9.
    const struct
    {
        const char* what;
        const char* xml;
        std::vector<int> ids;
        int current, next;
    } cases[] = {
        {"ids 0 and missing are skipped",
         R"(<States current="3" next="2"><State id="0"/><State name="x"/><State id="3"/><State id="-1"/></States>)",
         {3}, 3, 4},
        {"unknown current", R"(<States current="7" next="1"><State id="1"/><State id="2"/></States>)", {1, 2}, 0, 3},
        {"next raised above the largest id",
         R"(<States current="0" next="1"><State id="1"/><State id="2"/><State id="5"/></States>)", {1, 2, 5}, 0, 6},
        {"next kept when larger", R"(<States next="40"><State id="1"/></States>)", {1}, 0, 40},
        {"no attributes", R"(<States/>)", {}, 0, 1},
        {"other children ignored", R"(<States current="1"><Other id="4"/><State id="1"/></States>)", {1}, 1, 2},
        {"more than eight keeps the first eight",
         R"(<States current="9" next="1"><State id="1"/><State id="0"/><State id="2"/><State id="3"/>)"
         R"(<State id="4"/><State id="5"/><State id="6"/><State id="7"/><State id="8"/><State id="9"/>)"
         R"(<State id="10"/></States>)",
         {1, 2, 3, 4, 5, 6, 7, 8}, 0, 9},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        NoteSequence seq;
        readStates(seq, parse(c.xml).get());
        std::vector<int> ids;
        // The list is dereferenced for an empty "States" element too, so the reader must leave an
        // empty list there and not null.
        for (const auto& s : *seq.getStates())
            ids.push_back(s.id);
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(seq.getCurrentStateId(), c.current);
        EXPECT_EQ(seq.getNextStateId(), c.next);
    }
}

TEST(StatesXml, OnlyTheFirstNotesAndLanesListsOfAStateAreRead)
{
    NoteSequence seq;
    readStates(seq, parse(R"(<States><State id="1"><CCLanes><CCLane id="3"/><Other/></CCLanes>)"
                          R"(<Notes><Note nn="50"/><Extra nn="51"/></Notes><Notes><Note nn="70"/></Notes>)"
                          R"(<CCLanes><CCLane id="4"/></CCLanes></State></States>)")
                        .get());
    const auto& s = seq.getStates()->at(0);
    ASSERT_EQ(s.notes->size(), 2u);  // every child of the first "Notes", whatever its tag
    EXPECT_EQ((*s.notes)[0].nn, 50);
    EXPECT_EQ((*s.notes)[1].nn, 51);
    // The "Other" child gives no lane, unlike "Extra" among the notes, and the second "CCLanes"
    // with id 4 is ignored.
    ASSERT_EQ(s.ccLanes->size(), 1u);
    EXPECT_EQ((*s.ccLanes)[0].id, 3);
}

TEST(StatesXml, ReadingWithoutAnElementClearsTheStates)
{
    NoteSequence seq;
    NoteSequence::StateList list;
    list.push_back(makeState(4, "A", {noteAt(60, 0.0)}));
    seq.setStatesFromList(std::move(list), 4, 9);
    readStates(seq, nullptr);
    // Null and an empty list are both accepted, but the old ids 4 and 9 must go back to 0 and 1.
    EXPECT_TRUE(seq.getStates() == nullptr || seq.getStates()->empty());
    EXPECT_EQ(seq.getCurrentStateId(), 0);
    EXPECT_EQ(seq.getNextStateId(), 1);
}

}  // namespace
}  // namespace tq
