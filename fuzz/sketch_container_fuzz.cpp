// Feeds arbitrary bytes to the sketch container reader and to the extract tool's probe and
// collection, which read the same bytes with their own checks, through the tool's compact
// parser and through the framework's; none may crash or hang.

#include "extract/SketchReader.h"
#include "model/CanonicalNotes.h"
#include "model/SketchContainer.h"
#include "model/xml/NoteXml.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 20))
        return 0;

    const auto root = tq::readSketchContainerXml(data, size);
    if (root != nullptr)
        (void) tq::writeSketchContainer(*root);

    // The note lists read straight from the text, whole and cut into pieces of one note: the
    // same document and notes either way.
    tq::NoteListSplitting whole, cut;
    whole.minListBytes = std::numeric_limits<std::size_t>::max();
    cut.minListBytes = 0;
    cut.minPieceBytes = 1;
    tq::NoteListStandIns wholeLists, cutLists;
    const auto a = tq::readSketchContainerXml(data, size, nullptr, wholeLists, whole);
    const auto b = tq::readSketchContainerXml(data, size, nullptr, cutLists, cut);
    if ((a == nullptr) != (b == nullptr))
        std::abort();
    if (a != nullptr && tq::writeSketchContainer(*a, wholeLists) != tq::writeSketchContainer(*b, cutLists))
        std::abort();

    for (const auto parser : {tq::extract::SketchParser::compact, tq::extract::SketchParser::framework})
    {
        const tq::extract::ProbeResult probe = tq::extract::readSketchIdentity(data, size, parser);
        if (!probe.ok)
            continue;
        tq::extract::ExtractRequest request;
        request.sourceSha256 = probe.sha256;
        request.appVersion = "fuzz";
        (void) tq::extract::collectPatternNotes(data, size, request, parser);
        if (!probe.patterns.empty() && !probe.patterns.front().states.empty())
        {
            request.patternId = probe.patterns.front().id;
            request.stateId = probe.patterns.front().states.front().id;
            (void) tq::extract::collectPatternNotes(data, size, request, parser);
        }
    }
    return 0;
}
