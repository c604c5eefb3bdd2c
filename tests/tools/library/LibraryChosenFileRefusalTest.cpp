// The library's save commands (Save LFO Preset, Save Chop Preset, Export Waveform) refuse what
// may not be written before they ask whether to replace it: a pipe, a link to a device, another
// user's file in a shared folder. An ordinary existing file is replaced only after OK.

#include "tools/LibraryFakes.h"
#include "tools/generators/ChopPresetFile.h"
#include "tools/timing/LfoPresetFile.h"
#include "tools/timing/SavedShapeFile.h"

#include "support/SpecialFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace tq::test
{
namespace
{

class LibraryChosenFileRefusalTest : public LibraryFolders
{
protected:
    FakePrompts prompts;
    FakeLfoDialog lfo;
    FakeChopDialog chop;
};

struct LibraryWriter
{
    const char* name;
    const char* extension;
    const char* failureTitle;
    const char* replaceTitle;
    const char* replaceMessage;  // before the quoted name
    std::function<void (FakePrompts&, FakeLfoDialog&, FakeChopDialog&)> save;  // opens the chooser
};

TEST_F (LibraryChosenFileRefusalTest, EverySaveCommandRefusesWhatMayNotBeWrittenBeforeAsking)
{
    lfo.values.shape = { ccPoint (0.0, 0.0), ccPoint (1.0, 1.0) };
    const LibraryWriter writers[] = {
        { "Save LFO Preset", "tqlfop", "Couldn't save preset", "Replace preset?", "An LFO preset named",
          [] (FakePrompts& p, FakeLfoDialog& d, FakeChopDialog&) { promptSaveLfoPreset (p, [&d]() -> LfoPresetTarget* { return &d; }); } },
        { "Save Chop Preset", "tqchop", "Couldn't save preset", "Replace preset?", "A Chop preset named",
          [] (FakePrompts& p, FakeLfoDialog&, FakeChopDialog& c) { saveChopPreset (p, [&c]() -> ChopPresetTarget* { return &c; }); } },
        { "Export Waveform", "tqwav", "Couldn't save waveform", "Replace waveform?", "A waveform named",
          [] (FakePrompts& p, FakeLfoDialog& d, FakeChopDialog&) {
              handleShapeMenuResult (shapeMenuExportId, {}, false, p, [&d]() -> LfoActiveCurve* { return &d; }, {});
          } },
    };
    const auto folder = root.child ("chosen");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    const auto shared = folder.getChildFile ("shared");

    for (const auto& w : writers)
    {
        SCOPED_TRACE (w.name);
        const juce::String ext (w.extension);
        // (another user's file only where this user may give one away)
        const auto cases = makeRefusedWrites (folder, "file." + ext, shared);
        ASSERT_GE (cases.size(), 2u) << "a pipe and a link to a device";
        for (const auto& [chosen, reason] : cases)
        {
            SCOPED_TRACE (chosen.getFileName());
            prompts = {};
            w.save (prompts, lfo, chop);
            ASSERT_EQ (prompts.choosers.size(), 1u);
            EXPECT_TRUE (prompts.choosers[0].request.save);
            prompts.choose (chosen);
            EXPECT_TRUE (prompts.questions.empty()) << "asked whether to replace it";
            ASSERT_EQ (prompts.warnings.size(), 1u);
            EXPECT_EQ (prompts.warnings[0].title, w.failureTitle);
            EXPECT_EQ (prompts.warnings[0].message, "Tonquill couldn't write " + chosen.getFullPathName() + ".\n\n" + reason);
        }
        for (const auto& c : cases)
            EXPECT_TRUE (leftAsItWas (c)) << c.file.getFullPathName();

        // An ordinary file of one's own, chosen by its full name: asked once, kept on Cancel,
        // replaced on OK.
        const auto mine = folder.getChildFile ("mine." + ext);
        ASSERT_TRUE (mine.replaceWithText ("old"));
        for (const bool ok : { false, true })
        {
            SCOPED_TRACE (ok ? "OK" : "Cancel");
            prompts = {};
            w.save (prompts, lfo, chop);
            prompts.choose (mine);
            ASSERT_EQ (prompts.questions.size(), 1u);
            EXPECT_EQ (prompts.questions[0].title, w.replaceTitle);
            EXPECT_EQ (prompts.questions[0].message, juce::String (w.replaceMessage) + " \"mine\" already exists. Replace it?");
            EXPECT_EQ (mine.loadFileAsString(), "old") << "written before the answer";
            auto answer = prompts.questions[0].done;
            answer (ok);
            EXPECT_EQ (mine.loadFileAsString() != "old", ok);
            EXPECT_TRUE (prompts.warnings.empty());
        }
    }
}

} // namespace
} // namespace tq::test
