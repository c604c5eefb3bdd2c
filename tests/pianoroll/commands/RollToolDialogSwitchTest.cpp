// One tool dialog at a time: opening a tool dialog from the quick bar or a key while another is
// open cancels the other first, so only the new one is shown and the notes are as they were.

#include "pianoroll/commands/RollToolDialogFixture.h"

#include <string>

namespace tq::test
{

class RollToolDialogSwitchTest : public RollToolDialogTest
{
protected:
    // What a preview may change of each note.
    std::vector<std::string> notesNow() const
    {
        std::vector<std::string> out;
        for (const auto& n : seq.getNotes())
        {
            std::string text = std::to_string (n.id) + ":" + std::to_string (n.nn) + "@" + std::to_string (n.start) + "+"
                               + std::to_string (n.len) + (n.chop ? " chopped" : "");
            for (const auto& p : n.PP)
                text += " " + std::to_string (p.t) + "/" + std::to_string (p.p);
            out.push_back (text);
        }
        std::sort (out.begin(), out.end());
        return out;
    }
};

TEST_F (RollToolDialogSwitchTest, OpeningOneCancelsTheOther)
{
    // The dialogs that preview, and Join Settings, which closes as its Done does.
    auto dialogs = previewToolDialogs();
    dialogs.push_back ({ "join settings", [] (PianoRollEditor& r) { EXPECT_TRUE (r.keyPressed (charKey ('j', kCtrlKey))); },
                         [] (PianoRollEditor& r) -> juce::Component* { return r.joinSettingsDialog.get(); }, {},
                         [] (PianoRollEditor& r) { callCopy (dynamic_cast<RollJoinSettingsPanel&> (*r.joinSettingsDialog).onDone); }, false });
    const auto find = [&dialogs] (const std::string& name) -> const ToolDialog& { return *std::find_if (dialogs.begin(), dialogs.end(), [&] (const auto& d) { return name == d.name; }); };
    const std::vector<std::pair<const char*, const char*>> pairs {
        { "arpeggiate", "lfo generator" }, { "lfo generator", "arpeggiate" }, { "join settings", "chop" },
        { "chop", "join settings" },       { "strum", "ramp" },               { "ramp", "arpeggiate" },
        { "unison", "chop" },              { "quantize", "unison" },          { "chop", "lfo generator" },
        { "arpeggiate", "quantize" },
    };
    for (const auto& [firstName, secondName] : pairs)
    {
        SCOPED_TRACE (std::string (firstName) + " then " + secondName);
        seq.clear();
        seq.clearHistory();
        PitchPointList bend (3);
        for (int i = 0; i < 3; ++i)
        {
            bend[static_cast<size_t> (i)].t = i / 2.0;
            bend[static_cast<size_t> (i)].p = i == 1 ? 0.5 : 0.0;
        }
        const std::vector<int> ids { add (curve (60, 1.0, 2.0, bend)), add (curve (64, 1.0, 2.0, bend)), add (curve (67, 1.0, 2.0, bend)) };
        add (makeNote (72, 8.0, 1.0));
        roll->selectedNoteIds = { ids.begin(), ids.end() };
        roll->selectedPoints.clear();
        roll->selectedSegments.clear();
        roll->focusedNoteId = -1;
        roll->refreshNoteCache();
        const auto before = notesNow();
        const int depth = seq.getUndoDepth();

        const auto& first = find (firstName);
        const auto& second = find (secondName);
        first.open (*roll);
        ASSERT_TRUE (shown (first));
        second.open (*roll);
        drainMessages();
        ASSERT_TRUE (shown (second));
        for (const auto& d : dialogs)
        {
            if (&d != &second)
            {
                EXPECT_FALSE (shown (d)) << d.name;
            }
        }

        // The second works on the notes as they were; its own cancel leaves them so.
        second.cancel (*roll);
        drainMessages();
        EXPECT_EQ (notesNow(), before);
        EXPECT_EQ (seq.getUndoDepth(), depth);
        EXPECT_EQ (roll->selectedNoteIds, std::set<int> (ids.begin(), ids.end()));
        for (const auto& d : dialogs)
        {
            EXPECT_FALSE (shown (d)) << d.name;
        }
    }
}

} // namespace tq::test
