#include "model/CanonicalNotes.h"
#include "model/xml/NoteXml.h"
#include "model/xml/StatesXml.h"

#include "model/xml/ModelXmlFixtures.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace tq
{
namespace
{

// The extract tool builds documents on worker threads while the instrument saves: the shared
// tables behind the writers and readers must stand being used from several threads at once.
TEST(ModelXmlConcurrency, DocumentsAndNoteElementsFromSeveralThreads)
{
    const NoteList notes(8, testxml::makeRichNote());
    NotesDocumentInfo info;
    info.appVersion = "1";
    const juce::String expected = sha256Hex(buildNotesDocument(notes, info));

    std::vector<std::thread> threads;
    std::vector<int> mismatches(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 20; ++i)
            {
                if (sha256Hex(buildNotesDocument(notes, info)) != expected)
                    ++mismatches[static_cast<size_t>(t)];
                const NoteList back = readNoteListXml(*writeNoteListXml(notes));
                if (back.size() != notes.size() || back[0].nn != notes[0].nn)
                    ++mismatches[static_cast<size_t>(t)];
            }
        });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

// A save writes the states while the message thread replaces them.
TEST(ModelXmlConcurrency, WritingStatesWhileTheyAreReplaced)
{
    NoteSequence seq;
    const auto source = testxml::parse(R"(<States current="1" next="3"><State id="1" name="A"><Notes><Note/></Notes>)"
                                       R"(</State><State id="2" name="B"><Notes/></State></States>)");
    readStates(seq, source.get());

    std::thread writer([&] {
        for (int i = 0; i < 200; ++i)
        {
            const auto e = writeStates(seq);
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->getNumChildElements(), 2);
        }
    });
    for (int i = 0; i < 200; ++i)
        readStates(seq, source.get());
    writer.join();
}

}  // namespace
}  // namespace tq
