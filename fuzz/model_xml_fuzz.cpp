// Feeds arbitrary bytes through the XML parser to the readers of the note, lane and state
// elements. Whatever parses goes through each reader, and what they read through the writers
// again; none may crash.

#include "model/xml/CCLaneXml.h"
#include "model/NoteSequence.h"
#include "model/xml/NoteXml.h"
#include "model/xml/StatesXml.h"
#include "model/xml/XmlText.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 20))
        return 0;

    const auto root = tq::parseXmlBytes(data, size);
    if (root == nullptr)
        return 0;

    const tq::NoteData note = tq::readNotesXml(*root);
    (void) tq::writeNotesXml(note);
    (void) tq::readNoteListXml(*root);

    const tq::CCAutomationLane lane = tq::readCCLaneXml(*root);
    (void) tq::writeCCLaneXml(lane);
    (void) tq::readCCLaneListXml(*root);

    tq::NoteSequence sequence;
    tq::readStates(sequence, root.get());
    (void) tq::writeStates(sequence);
    return 0;
}
