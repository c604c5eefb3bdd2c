/*
 * Turns a sequence's stored states into a "States" element and back. Writing collects the children
 * of each element in a ChildAppender, one for the states and a nested one for each state's notes
 * and lanes. Reading builds the complete list first and gives it to the sequence in one call
 * together with the two ids, so the sequence never holds a half-read list. Both directions take
 * their tag and attribute names from the same set.
 */
#include "model/xml/StatesXml.h"

#include "model/xml/CCLaneXml.h"
#include "model/xml/NoteXml.h"
#include "model/xml/XmlChildren.h"
#include "model/xml/XmlValues.h"

namespace tq
{
namespace
{

using namespace xmlvalues;
using juce::Identifier;
using juce::XmlElement;

struct Ids
{
    Identifier States{"States"}, State{"State"}, Notes{"Notes"}, CCLanes{"CCLanes"};
    Identifier current{"current"}, next{"next"}, id{"id"}, name{"name"};
};

const Ids& ids()
{
    static const Ids instance;
    return instance;
}

juce::String toJuce(const std::string& s)
{
    return juce::String::fromUTF8(s.data(), static_cast<int>(s.size()));
}

}  // namespace

std::unique_ptr<juce::XmlElement> writeStates(const NoteSequence& sequence, NoteListStandIns* standIns)
{
    const auto& id = ids();
    const auto list = sequence.getStates();
    if (list == nullptr || list->empty())
        return nullptr;

    auto states = std::make_unique<XmlElement>(id.States);
    states->setAttribute(id.current, sequence.getCurrentStateId());
    states->setAttribute(id.next, sequence.getNextStateId());

    {
        ChildAppender stateElements(*states);
        for (const auto& s : *list)
        {
            auto& state = stateElements.add(id.State);
            state.setAttribute(id.id, s.id);
            state.setAttribute(id.name, toJuce(s.name));

            // Ends with each pass of the loop, and its destructor is what puts the notes and lanes
            // into this state.
            ChildAppender parts(state);
            parts.add(writeNoteListXml(s.notes, standIns));
            // Null and empty lanes are both left out; the reader turns a missing element into an
            // empty list.
            if (s.ccLanes != nullptr && !s.ccLanes->empty())
                parts.add(writeCCLaneListXml(*s.ccLanes));
        }
    }
    return states;
}

void readStates(NoteSequence& sequence, const juce::XmlElement* statesElement, const NoteListStandIns* standIns)
{
    const auto& id = ids();
    if (statesElement == nullptr)
    {
        sequence.setStatesFromList({}, 0, 1);
        return;
    }

    const Attributes attributes(*statesElement);
    const int currentId = readInt(attributes, id.current, 0);
    const int nextId = readInt(attributes, id.next, 1);

    NoteSequence::StateList list;
    for (auto* c : statesElement->getChildWithTagNameIterator(id.State.toString()))
    {
        NoteSequence::SequenceState state;
        const Attributes a(*c);
        // A missing id reads as 0 and drops the state. That test comes before the count below, so
        // dropped states use up none of kMaxStates.
        state.id = readInt(a, id.id, 0);
        if (state.id <= 0)
            continue;
        // More than the sequence can hold would break state switching and selection.
        if (static_cast<int>(list.size()) >= NoteSequence::kMaxStates)
            break;

        if (const auto* name = a.find(id.name))
            state.name = name->toStdString();
        const auto* notes = c->getChildByName(id.Notes.toString());
        state.notes = notes != nullptr ? readNoteListXml(*notes, standIns) : std::make_shared<const NoteList>();
        const auto* lanes = c->getChildByName(id.CCLanes.toString());
        state.ccLanes = std::make_shared<const CCLaneList>(lanes != nullptr ? readCCLaneListXml(*lanes)
                                                                             : CCLaneList{});
        // Not stored in the element, so it is set on every state read back.
        state.userCreated = true;
        list.push_back(std::move(state));
    }
    sequence.setStatesFromList(std::move(list), currentId, nextId);
}

}  // namespace tq
