// The roll built on a home whose folders hold damaged and crafted files: saved themes, stamps at
// the Patterns scan, the custom chords at the palette's first use and the stored playhead
// picture. Each roll is built in a child process (a death test), so a crash fails its case.

#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/core/RollPaintAt.h"
#include "pianoroll/design/ThemeLibrary.h"
#include "pianoroll/stamps/CustomChords.h"
#include "pianoroll/stamps/RollPatternFeature.h"
#include "pianoroll/stamps/StampLibrary.h"

#include "app/AppSettings.h"
#include "model/NoteSequence.h"
#include "platform/AppFolders.h"
#include "support/HostileInput.h"

#include <gtest/gtest.h>

#include <functional>

namespace tq::test
{
namespace
{

// Builds a roll as the editor does, runs `use` on it, paints it and ends the process: 0 when
// `check` holds then, 2 when it does not.
[[noreturn]] void buildRollAndEnd (const std::function<void (PianoRollEditor&)>& use, const std::function<bool (PianoRollEditor&)>& check)
{
    // Declared outside the inner block so that the roll and then the sequence are destroyed before
    // the process ends. A crash in a destructor therefore fails the case too, while _exit skips
    // the static destructors and exit handlers that would follow.
    bool good = false;
    {
        // Built before the roll and so destroyed after it, because the roll works on this sequence
        // until its own end.
        NoteSequence seq;
        PianoRollEditor roll (seq);
        // Needed before the paint: paintWholeRoll takes the size of its image from the roll.
        roll.setSize (1046, 600);
        use (roll);
        (void) paintWholeRoll (roll);
        // Read after the paint, so that whatever the roll loads while building, in `use` or while
        // painting has been loaded by then.
        good = check (roll);
    }
    ::_exit (good ? 0 : 2);
}

class RollHostileFoldersTest : public ::testing::Test
{
protected:
    // In this style the child starts the test program afresh and runs the case from its beginning
    // up to its own death statement, instead of going on from a bare fork of the parent.
    void SetUp() override { GTEST_FLAG_SET (death_test_style, "threadsafe"); }
};

} // namespace

// A count of exactly one shows two things: no damaged file became an entry, and none of them
// stopped the reading before the good one.
TEST_F (RollHostileFoldersTest, DamagedThemesAreSkippedAndTheGoodOneListed)
{
    // The files are written inside the statement, ahead of buildRollAndEnd, so they are in place
    // when the roll is built. The parent runs none of this and sees only the exit code.
    EXPECT_EXIT (
        {
            const auto folder = ThemeLibrary::getThemesFolder();
            int i = 0;
            for (const auto& text : hostileJsonTexts())
                writeBytes (folder.getChildFile ("Bad " + juce::String (i++) + ".tqktheme"), text.bytes);
            ThemeLibrary::Theme good;
            good.name = "Good";
            good.file = folder.getChildFile ("Good.tqktheme");
            ThemeLibrary::writeThemeFile (good);
            buildRollAndEnd ([] (PianoRollEditor&) {},
                             [] (PianoRollEditor&) { return getSavedThemeCount() == 1 && getSavedThemes().front().name == "Good"; });
        },
        ::testing::ExitedWithCode (0), "");
}

// Here building the roll is not relied on for the scan, so `use` opens the Patterns tab before the
// library is looked at.
TEST_F (RollHostileFoldersTest, DamagedStampsAreSkippedByThePatternsScan)
{
    EXPECT_EXIT (
        {
            const auto folder = StampLibrary::getStampsFolder();
            int i = 0;
            for (const auto& text : hostileJsonTexts())
                writeBytes (folder.getChildFile ("Bad " + juce::String (i++) + ".tqkstamp"), text.bytes);
            Stamp good;
            good.name = "Good";
            good.notes.resize (1);
            good.file = folder.getChildFile ("Good.tqkstamp");
            StampLibrary::writeStampFile (good);
            buildRollAndEnd ([] (PianoRollEditor& roll) { roll.patternFeature->patternsTabOpened(); },
                             [] (PianoRollEditor&)
                             {
                                 // The size is compared first, so library[0] is read only when
                                 // there is one entry.
                                 const auto& library = StampLibrary::getInstance();
                                 return library.size() == 1 && library[0].name == "Good";
                             });
        },
        ::testing::ExitedWithCode (0), "");
}

TEST_F (RollHostileFoldersTest, DamagedCustomChordsLeaveThePaletteEmpty)
{
    // The chords come from one fixed file name, so the texts cannot lie side by side as the themes
    // do. Each gets a child of its own, and text.name tells which one failed.
    for (const auto& text : hostileJsonTexts())
        EXPECT_EXIT (
            {
                writeBytes (getAppDataFolder().getChildFile ("custom_chords.json"), text.bytes);
                AppSettings::getInstance().set (&AppSettings::stampPanelCollapsed, false);
                buildRollAndEnd ([] (PianoRollEditor& roll) { roll.setTool (kToolStamp); },
                                 [] (PianoRollEditor&) { return CustomChordStore::shared().chords().empty(); });
            },
            ::testing::ExitedWithCode (0), "")
            << text.name;
}

// The setting holds only the file name, matching the file written to the Playhead folder, and is
// set before the roll is built. An empty picture is the state the check takes for the triangle.
TEST_F (RollHostileFoldersTest, ADamagedStoredPlayheadPictureShowsTheTriangle)
{
    for (const auto& text : hostileXmlTexts ("svg"))
        EXPECT_EXIT (
            {
                writeBytes (platform::getApplicationDataFolder().getChildFile ("Playhead").getChildFile ("head.svg"),
                            text.bytes);
                AppSettings::getInstance().playheadImageFile = "head.svg";
                buildRollAndEnd ([] (PianoRollEditor&) {},
                                 [] (PianoRollEditor& roll) { return roll.playheadPicture.isEmpty(); });
            },
            ::testing::ExitedWithCode (0), "")
            << text.name;
}

} // namespace tq::test
