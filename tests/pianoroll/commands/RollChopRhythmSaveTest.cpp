// "Save as Chop Rhythm...": the name prompt, the replace question, the failure warning and
// names that must not leave the rhythms folder.

#include "RollNoteMenusFixture.h"

#include "platform/AppFolders.h"
#include "support/ScratchTempFile.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace tq::test
{

// Each test starts with three selected notes and a temporary application data folder. Message
// boxes are recorded together with their answer callbacks, so a test decides when and how a
// question is answered.
class RollChopRhythmSaveTest : public RollNoteMenusTest
{
protected:
    void SetUp() override
    {
        RollNoteMenusTest::SetUp();
        folderOverride = std::make_unique<platform::ScopedFolderOverride> (platform::UserFolder::applicationData, base.getFile());
        // Nothing is answered here, so whatever follows a question runs only once a test calls
        // answerBox.
        roll->noteCommands.messagePresenter = [this] (const RollMessageBox& box, std::function<void (int)> done)
        {
            boxes.push_back (box);
            answerBox = std::move (done);
        };
        for (const double start : { 5.0, 5.5, 6.0 })
            notes.push_back (add (makeNote (60, start, 0.5)));
        select ({ notes.begin(), notes.end() }, notes.front());
    }

    void TearDown() override
    {
        // The base teardown runs while the override is still in force, so nothing it does can
        // reach the real application data folder.
        RollNoteMenusTest::TearDown();
        folderOverride.reset();
    }

    // Builds the path without creating the folder, so a test can also check that it does not
    // exist.
    juce::File rhythms() const { return base.getFile().getChildFile ("Tonquill").getChildFile ("Rhythms"); }

    // Note-on times in ticks of the file, read back with the framework's reader.
    static std::vector<double> onsets (const juce::File& file)
    {
        juce::FileInputStream in (file);
        juce::MidiFile midi;
        // Stays empty for a missing or unreadable file, so a comparison fails instead of the
        // reader crashing.
        std::vector<double> out;
        if (! in.openedOk() || ! midi.readFrom (in))
            return out;
        // isNoteOn() leaves out note-ons with velocity 0, which MIDI uses as note-offs.
        for (int t = 0; t < midi.getNumTracks(); ++t)
            for (const auto* e : *midi.getTrack (t))
                if (e->message.isNoteOn())
                    out.push_back (e->message.getTimeStamp());
        return out;
    }

    void save (const juce::String& name)
    {
        roll->showSaveChopRhythmDialog (notes.front());
        ASSERT_FALSE (prompts.empty());
        answerPrompt (1, name);
    }

    // Declared before the override, so it is destroyed after it.
    tq::test::ScratchTempFile base;
    std::unique_ptr<platform::ScopedFolderOverride> folderOverride;
    std::vector<int> notes;
    // Grows through a test, while answerBox holds only the latest box's callback.
    std::vector<RollMessageBox> boxes;
    std::function<void (int)> answerBox;
};

TEST_F (RollChopRhythmSaveTest, PromptThenFileShiftedToItsFirstBeat)
{
    int refreshed = 0;
    roll->noteCommands.hooks.refreshChopRhythmList = [&refreshed] { ++refreshed; };
    roll->showSaveChopRhythmDialog (notes.front());
    ASSERT_EQ (prompts.size(), 1u);
    EXPECT_EQ (prompts[0].title, "Save as Chop Rhythm");
    EXPECT_EQ (prompts[0].fieldName, "name");
    EXPECT_EQ (prompts[0].fieldText, "My Rhythm");
    EXPECT_EQ (prompts[0].fieldLabel, "Name:");
    EXPECT_EQ (prompts[0].acceptText, "Save");
    // The spaces around the name are trimmed before the file name is made from it.
    answerPrompt (1, "  Funk 1 ");
    const auto file = rhythms().getChildFile ("Funk 1.mid");
    ASSERT_TRUE (file.existsAsFile());
    // The notes start at 5.0, 5.5 and 6.0. Counted from beat 5 that is 0, 0.5 and 1 beat, at 960
    // ticks to the beat.
    EXPECT_EQ (onsets (file), (std::vector<double> { 0, 480, 960 }));
    EXPECT_EQ (refreshed, 1);
    EXPECT_TRUE (boxes.empty());
}

TEST_F (RollChopRhythmSaveTest, AnExistingNameAsksBeforeReplacing)
{
    const auto file = rhythms().getChildFile ("Funk 1.mid");
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    // This text is no MIDI file, so reading it back shows nothing was written, and three readable
    // onsets show it was replaced.
    ASSERT_TRUE (file.replaceWithText ("old"));

    save ("Funk 1");
    ASSERT_EQ (boxes.size(), 1u);
    EXPECT_EQ (boxes[0].title, "Replace Rhythm?");
    EXPECT_EQ (boxes[0].message, "A rhythm called \"Funk 1\" already exists. Replace it?");
    EXPECT_EQ (boxes[0].icon, juce::MessageBoxIconType::QuestionIcon);
    EXPECT_EQ (boxes[0].buttons, (juce::StringArray { "Replace", "Cancel" }));
    // The result is not the index in the button list: 0 is "Cancel", and 1, used below, is
    // "Replace".
    answerBox (0);
    EXPECT_EQ (file.loadFileAsString(), "old");

    save ("Funk 1");
    answerBox (1);
    EXPECT_EQ (onsets (file).size(), 3u);
}

TEST_F (RollChopRhythmSaveTest, BlankCancelledAndEscapingNamesWriteNothingOutside)
{
    save ("   ");
    roll->showSaveChopRhythmDialog (notes.front());
    // The name is valid here, so only the result 0 can stop the save.
    answerPrompt (0, "Kept");
    EXPECT_FALSE (rhythms().exists());

    // Added to the rhythms folder, this name would give x.mid one level up, in "Tonquill".
    save ("../x");
    save ("..");
    EXPECT_FALSE (base.getFile().getChildFile ("Tonquill").getChildFile ("x.mid").exists());
    EXPECT_FALSE (base.getFile().getChildFile ("x.mid").exists());
    // Files these names did produce must lie directly in the rhythms folder. Producing none passes
    // too.
    for (const auto& f : base.getFile().findChildFiles (juce::File::findFiles, true))
        EXPECT_EQ (f.getParentDirectory(), rhythms()) << f.getFullPathName();
}

TEST_F (RollChopRhythmSaveTest, AFailedWriteWarnsWithThePath)
{
    // a plain file where the rhythms folder should be
    ASSERT_TRUE (rhythms().getParentDirectory().createDirectory());
    ASSERT_TRUE (rhythms().replaceWithText ("not a folder"));
    // No "Groove.mid" exists, so no replace question comes first and the only box is the warning.
    save ("Groove");
    ASSERT_EQ (boxes.size(), 1u);
    EXPECT_EQ (boxes[0].icon, juce::MessageBoxIconType::WarningIcon);
    EXPECT_EQ (boxes[0].title, "Save as Chop Rhythm");
    EXPECT_EQ (boxes[0].message, "Could not write " + rhythms().getChildFile ("Groove.mid").getFullPathName());
}

TEST_F (RollChopRhythmSaveTest, APromptAnsweredAfterTheRollIsGoneWritesNothing)
{
    roll->showSaveChopRhythmDialog (notes.front());
    // Copied so that the call below does not depend on the fixture's member once the roll is
    // destroyed.
    auto answer = answerPrompt;
    roll.reset();
    answer (1, "Late");
    EXPECT_FALSE (rhythms().getChildFile ("Late.mid").exists());
}

} // namespace tq::test
