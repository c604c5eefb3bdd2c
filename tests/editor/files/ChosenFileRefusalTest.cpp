// Every command that writes a file the user chose (Save Sketch As, Export MIDI, Save Template)
// refuses what may not be written before it asks whether to replace it: a pipe, a link to a
// device, another user's file in a shared folder. The box names the file and the reason, and
// the file stays as it was.

#include "SketchFileFixture.h"

#include "support/SpecialFiles.h"

#include <sys/stat.h>
#include <unistd.h>

namespace tq
{
namespace
{

using test::SketchFileTest;

struct Writer
{
    const char* name;
    const char* extension;
    std::function<void (TonquillAudioProcessorEditor&, const juce::File&)> choose;
    std::function<juce::String (const juce::File&)> box;  // the failure box before the reason
};

TEST_F (SketchFileTest, EveryChosenFileWriterRefusesWhatMayNotBeWrittenBeforeAsking)
{
    const Writer writers[] = {
        { "Save Sketch As", "tq", [] (TonquillAudioProcessorEditor& e, const juce::File& f) { e.onSaveSketchAsChosen (f); },
          [] (const juce::File& f) { return "Save Sketch|Failed to save sketch to:\n" + f.getFullPathName() + "\n"; } },
        { "Export MIDI", "mid", [] (TonquillAudioProcessorEditor& e, const juce::File& f) { e.onExportMidiChosen (f); },
          [] (const juce::File& f) { return "Export MIDI|Tonquill could not save the MIDI file to:\n" + f.getFullPathName() + "\n\n"; } },
        { "Save Template", "tqt", [] (TonquillAudioProcessorEditor& e, const juce::File& f) { e.onSaveTemplateChosen (f); },
          [] (const juce::File& f) { return "Save Template|Failed to write:\n" + f.getFullPathName() + "\n\n"; } },
    };
    const auto shared = folder.getChildFile ("shared");
    ASSERT_TRUE (shared.createDirectory().wasOk());
    ASSERT_EQ (::chmod (shared.getFullPathName().toRawUTF8(), 01777), 0);

    for (const auto& w : writers)
    {
        SCOPED_TRACE (w.name);
        const juce::String ext (w.extension);
        const auto pipe = test::makeNamedPipe (folder, "pipe." + ext);
        const auto device = test::makeLinkToZeroDevice (folder, "zero." + ext);
        const auto theirs = shared.getChildFile ("theirs." + ext);
        ASSERT_TRUE (theirs.replaceWithText ("their file"));
        const bool givenAway = ::chown (theirs.getFullPathName().toRawUTF8(), ::geteuid() + 4242, static_cast<gid_t> (-1)) == 0;
        ASSERT_NE (pipe, juce::File());
        ASSERT_NE (device, juce::File());

        const std::pair<juce::File, juce::String> cases[] = {
            { pipe, pipe.getFullPathName() + " is not a regular file; Tonquill does not write over it." },
            { device, "/dev/zero is not a regular file; Tonquill does not write over it." },
            { theirs, theirs.getFullPathName() + " belongs to another user in a shared folder; Tonquill does not replace it." },
        };
        for (const auto& [chosen, reason] : cases)
        {
            SCOPED_TRACE (chosen.getFileName());
            if (chosen == theirs && ! givenAway)
                continue;  // giving a file to another user needs the superuser's rights
            warnings.clear();
            editor->confirmDialog.reset();
            w.choose (*editor, chosen);
            EXPECT_EQ (question(), nullptr) << "asked whether to replace it";
            ASSERT_EQ (warnings.size(), 1u);
            EXPECT_EQ (warnings[0], w.box (chosen) + reason);
        }
        struct stat st {};
        ASSERT_EQ (::lstat (pipe.getFullPathName().toRawUTF8(), &st), 0);
        EXPECT_TRUE (S_ISFIFO (st.st_mode));
        EXPECT_TRUE (device.isSymbolicLink());
        EXPECT_EQ (theirs.loadFileAsString(), "their file");
        EXPECT_EQ (temporaries(), 0);
    }
}

} // namespace
} // namespace tq
