// One tool dialog at a time: opening a tool dialog from the quick bar or a key while another is
// open cancels the other first, so only the new one is shown and the notes are as they were.

#include "pianoroll/input/keys/RollKeyTestKeys.h"
#include "pianoroll/input/press/RollBandPressFixture.h"

#include <functional>
#include <string>

namespace tq::test
{
namespace
{

void drain() { juce::MessageManager::getInstance()->runDispatchLoopUntil (20); }

struct ToolDialog
{
    const char* name;
    std::function<void (PianoRollEditor&)> open;
    std::function<juce::Component* (PianoRollEditor&)> dialog;
    std::function<void (PianoRollEditor&)> cancel;
};

void call (const std::function<void()>& f)
{
    auto copy = f;  // the call deletes the dialog that holds it
    copy();
}

} // namespace

class RollToolDialogSwitchTest : public RollBandPressTest
{
protected:
    void SetUp() override
    {
        RollBandPressTest::SetUp();
        getToolRegistry().resetToDefaults();
        savedCollapsed = AppSettings::getInstance().quickBarCollapsed;
        AppSettings::getInstance().set (&AppSettings::quickBarCollapsed, false);
        for (int i = 0; i < kQuickActionCount; ++i)
            roll->quickBar.actionRects[static_cast<size_t> (i)] = control (900.0f, 150.0f + 20.0f * static_cast<float> (i));
    }

    void TearDown() override
    {
        drain();
        getToolRegistry().resetToDefaults();
        AppSettings::getInstance().set (&AppSettings::quickBarCollapsed, savedCollapsed);
        RollBandPressTest::TearDown();
    }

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

    bool savedCollapsed = false;
};

TEST_F (RollToolDialogSwitchTest, OpeningOneCancelsTheOther)
{
    using R = PianoRollEditor;
    const auto quick = [] (int command)
    { return [command] (R& r) { leftPressAt (r, r.quickBar.actionRects[static_cast<size_t> (command)].getCentre()); }; };
    const auto keyed = [] (juce::juce_wchar c, int modifiers = 0)
    { return [c, modifiers] (R& r) { EXPECT_TRUE (r.keyPressed (charKey (c, modifiers))); }; };
    const std::vector<ToolDialog> dialogs {
        { "arpeggiate", quick (kQuickArp), [] (R& r) -> juce::Component* { return r.editDialogs.arpDialog.get(); },
          [] (R& r) { call (r.editDialogs.arpDialog->onCancel); } },
        { "lfo", keyed ('l'), [] (R& r) -> juce::Component* { return r.editDialogs.lfoDialog.get(); },
          [] (R& r) { call (r.lfoGen.generator->onCancel); } },
        { "join settings", keyed ('j', kCtrlKey), [] (R& r) -> juce::Component* { return r.joinSettingsDialog.get(); },
          [] (R& r) { call (dynamic_cast<RollJoinSettingsPanel&> (*r.joinSettingsDialog).onDone); } },
        { "chop", keyed ('k'), [] (R& r) -> juce::Component* { return r.editDialogs.chopDialog.get(); },
          [] (R& r) { call (r.editDialogs.chopDialog->onCancel); } },
        { "strum", keyed ('g'), [] (R& r) -> juce::Component* { return r.editDialogs.strumDialog.get(); },
          [] (R& r) { call (r.editDialogs.strumDialog->onCancel); } },
        { "ramp", keyed ('r', kCtrlKey), [] (R& r) -> juce::Component* { return r.editDialogs.rampDialog.get(); },
          [] (R& r) { call (r.editDialogs.rampDialog->onCancel); } },
        { "unison", keyed ('u'), [] (R& r) -> juce::Component* { return r.editDialogs.unisonDialog.get(); },
          [] (R& r) { call (r.editDialogs.unisonDialog->onCancel); } },
        { "quantize", keyed ('q', kShiftKey), [] (R& r) -> juce::Component* { return r.editDialogs.quantizeDialog.get(); },
          [] (R& r) { call (r.editDialogs.quantizeDialog->onCancel); } },
    };
    const auto find = [&dialogs] (const std::string& name) -> const ToolDialog& { return *std::find_if (dialogs.begin(), dialogs.end(), [&] (const auto& d) { return name == d.name; }); };
    const std::vector<std::pair<const char*, const char*>> pairs {
        { "arpeggiate", "lfo" }, { "lfo", "arpeggiate" }, { "join settings", "chop" }, { "chop", "join settings" },
        { "strum", "ramp" },     { "ramp", "arpeggiate" }, { "unison", "chop" },          { "quantize", "unison" },
        { "chop", "lfo" },       { "arpeggiate", "quantize" },
    };
    const auto shown = [this] (const ToolDialog& d)
    {
        const auto* c = d.dialog (*roll);
        return c != nullptr && c->isVisible() && c->getParentComponent() == roll.get();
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
        drain();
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
        drain();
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
