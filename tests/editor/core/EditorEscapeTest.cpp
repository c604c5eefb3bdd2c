// Escape closes whichever panel is open the same way on every panel: the roll's modals, its
// dialogs and floating panels and the editor's mixer, each opened as a user opens it, with the
// Escape reaching the roll (or the editor, from the mixer itself). With nothing open it stops
// every note and leaves the selection as it was.

#include "EditorFixture.h"

#include "app/AppSettings.h"
#include "editor/fx/FxMixerPanel.h"
#include "pianoroll/core/PianoRollEditor.h"

#include <gtest/gtest.h>

#include <functional>

namespace tq::test
{
namespace
{

juce::KeyPress letter (juce::juce_wchar c, int modifiers = 0)
{
    return juce::KeyPress (static_cast<int> (juce::CharacterFunctions::toUpperCase (c)), juce::ModifierKeys (modifiers), c);
}

const juce::KeyPress escape (juce::KeyPress::escapeKey);

class EditorEscapeTest : public SteppedEditorTest
{
protected:
    void SetUp() override
    {
        SteppedEditorTest::SetUp();
        savedMixerOpen = AppSettings::getInstance().mixerPanelOpen;
        AppSettings::getInstance().mixerPanelOpen = false;
    }
    void TearDown() override
    {
        SteppedEditorTest::TearDown();
        AppSettings::getInstance().mixerPanelOpen = savedMixerOpen;
    }
    bool savedMixerOpen = false;
};

TEST_F (EditorEscapeTest, EscapeClosesEveryPanelTheSameWay)
{
    auto& e = openStepped (juce::AudioProcessor::wrapperType_Standalone);
    e.setSize (1400, 900);
    auto& roll = e.roll;
    auto& seq = processor->mainSequence;
    const int mod = juce::ModifierKeys::ctrlModifier;

    struct Case
    {
        const char* panel;
        std::function<void()> open;
        std::function<bool()> shown;
        bool fromTheEditor = false;  // the key reaches the editor (the mixer's own focus)
    };
    const std::vector<Case> cases {
        { "Shortcuts", [&] { roll.keyPressed (letter ('/')); }, [&] { return roll.shortcutOverlayOpen; } },
        { "Design", [&] { roll.designModalOpen = true; }, [&] { return roll.designModalOpen; } },
        { "Strum", [&] { roll.keyPressed (letter ('g', mod)); }, [&] { return roll.editDialogs.strumDialog != nullptr; } },
        { "Ramp", [&] { roll.keyPressed (letter ('r', mod)); }, [&] { return roll.editDialogs.rampDialog != nullptr; } },
        { "Quick Start", [&] { roll.helpStripOpen = true; }, [&] { return roll.helpStripOpen; } },
        { "User Preferences", [&] { roll.preferencesOpen = true; }, [&] { return roll.preferencesOpen; } },
        { "Tuning Snap", [&] { roll.tuningSnapOpen = true; }, [&] { return roll.tuningSnapOpen; } },
        { "Join Settings", [&] { roll.keyPressed (letter ('j', mod)); }, [&] { return roll.joinSettingsDialog != nullptr; } },
        { "Arpeggiate",
          [&] { roll.commandHooks.showArpDialog ({ roll.selectedNoteIds.begin(), roll.selectedNoteIds.end() }); },
          [&] { return roll.editDialogs.arpDialog != nullptr; } },
        { "Mixer", [&] { e.mixerNavButton.onClick(); }, [&] { return e.mixerPanel->isVisible(); } },
        { "Mixer, its own key", [&] { e.mixerNavButton.onClick(); }, [&] { return e.mixerPanel->isVisible(); }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.panel);
        seq.clear();
        seq.clearHistory();
        for (int i = 0; i < 3; ++i)
            seq.addNote (60 + 4 * i, i * 1.0, 1.0);
        roll.refreshNoteCache();
        roll.selectedNoteIds.clear();
        for (const auto& n : roll.noteCache)
            roll.selectedNoteIds.insert (n.id);
        const auto before = seq.getNotes();

        c.open();
        ASSERT_TRUE (c.shown()) << "did not open";
        processor->block.panicRequested.store (false);
        EXPECT_TRUE (c.fromTheEditor ? e.keyPressed (escape) : roll.keyPressed (escape));
        EXPECT_FALSE (c.shown()) << "Escape left it open";
        EXPECT_FALSE (processor->block.panicRequested.load()) << "Escape went past the panel";
        // A dialog that previews on the notes puts them back.
        EXPECT_EQ (seq.getNumNotes(), static_cast<int> (before.size()));
        for (size_t i = 0; i < before.size() && seq.getNumNotes() == static_cast<int> (before.size()); ++i)
        {
            EXPECT_EQ (seq.getNotes()[i].nn, before[i].nn);
            EXPECT_DOUBLE_EQ (seq.getNotes()[i].start, before[i].start);
        }
    }
    EXPECT_FALSE (AppSettings::getInstance().mixerPanelOpen);

    // Nothing open: Escape stops every note and keeps the selection.
    processor->block.panicRequested.store (false);
    const auto selected = roll.selectedNoteIds;
    EXPECT_TRUE (roll.keyPressed (escape));
    EXPECT_TRUE (processor->block.panicRequested.load());
    EXPECT_EQ (roll.selectedNoteIds, selected);
}

} // namespace
} // namespace tq::test
