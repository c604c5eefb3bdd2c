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

    for (const auto& w : writers)
    {
        SCOPED_TRACE (w.name);
        const juce::String ext (w.extension);
        // (another user's file only where this user may give one away)
        const auto cases = test::makeRefusedWrites (folder, "file." + ext, shared);
        ASSERT_GE (cases.size(), 2u) << "a pipe and a link to a device";
        for (const auto& [chosen, reason] : cases)
        {
            SCOPED_TRACE (chosen.getFileName());
            warnings.clear();
            editor->confirmDialog.reset();
            w.choose (*editor, chosen);
            EXPECT_EQ (question(), nullptr) << "asked whether to replace it";
            ASSERT_EQ (warnings.size(), 1u);
            EXPECT_EQ (warnings[0], w.box (chosen) + reason);
        }
        for (const auto& c : cases)
            EXPECT_TRUE (test::leftAsItWas (c)) << c.file.getFullPathName();
        EXPECT_EQ (temporaries(), 0);
    }
}

} // namespace
} // namespace tq
