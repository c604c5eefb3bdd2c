// Undo steps taken while a tool dialog previews, on the message thread and on another thread at
// once: the roll's dialogs are read on the message thread only (the ThreadSanitizer build runs
// this), and the message thread's steps hold no preview.

#include "pianoroll/commands/RollToolDialogFixture.h"

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>

namespace tq::test
{
namespace
{

class RollPreviewUndoConcurrencyTest : public RollToolDialogTest
{
protected:
    std::vector<std::string> notesNow() const
    {
        std::vector<std::string> out;
        for (const auto& n : seq.getNotes())
            out.push_back (std::to_string (n.nn) + "@" + std::to_string (n.start) + "+" + std::to_string (n.len));
        std::sort (out.begin(), out.end());
        return out;
    }
};

TEST_F (RollPreviewUndoConcurrencyTest, TheRollIsReadOnTheMessageThreadOnly)
{
    const auto dialogs = previewToolDialogs();
    const auto& strum = *std::find_if (dialogs.begin(), dialogs.end(), [] (const ToolDialog& d) { return std::string (d.name) == "strum"; });
    seq.clear();
    seq.clearHistory();
    for (const int nn : { 60, 64, 67 })
        roll->selectedNoteIds.insert (add (makeNote (nn, 1.0, 1.0)));
    roll->refreshNoteCache();
    const auto before = notesNow();

    // Another thread takes undo steps and reads the notes while the message thread opens the
    // dialog, previews, takes steps of its own and cancels, again and again.
    std::atomic<bool> stop { false };
    std::atomic<int> pushed { 0 };
    std::thread other ([this, &stop, &pushed]
    {
        NoteList copy;
        while (! stop.load())
        {
            seq.pushUndo();
            seq.copyNotesInto (copy);
            pushed.fetch_add (1);
            std::this_thread::yield();
        }
    });
    bool opened = true;
    for (int round = 0; round < 20 && opened; ++round)
    {
        strum.open (*roll);
        opened = shown (strum);
        EXPECT_TRUE (opened);
        if (! opened)
            break;
        strum.change (*roll);
        seq.pushUndo();
        strum.cancel (*roll);
    }
    while (pushed.load() == 0)
        std::this_thread::yield();
    stop.store (true);
    other.join();
    EXPECT_EQ (notesNow(), before);

    // Alone again: a step taken under the preview, undone after Cancel, leaves no preview.
    strum.open (*roll);
    ASSERT_TRUE (shown (strum));
    strum.change (*roll);
    ASSERT_NE (notesNow(), before);
    seq.pushUndo();
    strum.cancel (*roll);
    seq.undo();
    EXPECT_EQ (notesNow(), before);
}

} // namespace
} // namespace tq::test
