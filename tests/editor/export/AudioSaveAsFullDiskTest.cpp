// The rendered card's SAVE AS: a saved file closes the card, so the next click on the header
// reaches what it hits; onto a full disk nothing is written, the card stays, and the
// "Could not save the audio" tip is drawn above the card and its dimming; a message raised
// while one of the roll's own modals is open is drawn above that modal too; what may not be
// written is refused with its reason before anyone asks about replacing it.

#include "editor/core/EditorFixture.h"
#include "editor/core/EditorMenuCapture.h"
#include "editor/dialogs/DialogTestSupport.h"

#include "editor/dialogs/HouseModal.h"
#include "editor/export/AudioExportResultComp.h"
#include "editor/export/AudioExportState.h"
#include "files/AudioRenderFiles.h"
#include "support/PlantedLink.h"
#include "support/SpecialFiles.h"
#include "support/TestSupport.h"
#include "support/SettleUntil.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

// Runs a program and waits for it; its exit code, -1 when it could not run.
int runProgram (const juce::StringArray& args)
{
    juce::ChildProcess child;
    if (! child.start (args, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return -1;
    child.readAllProcessOutput();
    return child.waitForProcessToFinish (30000) ? static_cast<int> (child.getExitCode()) : -1;
}

// A small tmpfs mounted on a folder of its own and filled to the last byte.
struct FullDisk
{
    FullDisk()
    {
        if (! dir.get().isDirectory() || runProgram ({ "mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", dir.get().getFullPathName() }) != 0)
            return;
        mounted = true;
        juce::FileOutputStream out (dir.child ("filler"));
        const juce::HeapBlock<char> chunk (4096, true);
        for (int i = 0; i < 64 && out.openedOk() && out.write (chunk, 4096); ++i)
        {
            out.flush();
            if (out.getStatus().failed())
                break;
        }
    }
    ~FullDisk()
    {
        if (mounted)
            runProgram ({ "umount", dir.get().getFullPathName() });
    }

    test::TempFolder dir { "tq-full-disk-" };
    bool mounted = false;
};

// Pixels near white in `shown` that are not near white in `hidden`.
int brightOnlyIn (const juce::Image& shown, const juce::Image& hidden)
{
    const auto bright = [] (juce::Colour c) { return c.getRed() > 215 && c.getGreen() > 215 && c.getBlue() > 215; };
    int n = 0;
    for (int y = 0; y < shown.getHeight(); ++y)
        for (int x = 0; x < shown.getWidth(); ++x)
            n += bright (shown.getPixelAt (x, y)) && ! bright (hidden.getPixelAt (x, y)) ? 1 : 0;
    return n;
}

struct AudioSaveAsFullDisk : test::EditorTest
{
    void SetUp() override
    {
        EditorTest::SetUp();
        makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
        processor->prepareToPlay (44100.0, 256);
        AppSettings::getInstance().showSynthQuickStart = false;  // no quick-start card over the roll
        auto& e = openEditor();
        e.stopTicking();
        e.showWarningBox = [this] (const juce::String& t, const juce::String& x) { warnings.add (t + "|" + x); };
        e.sketchHooks.showInfoBox = [this] (const juce::String& t, const juce::String& x) { warnings.add (t + "|" + x); };
        e.sketchHooks.launchChooser = [this] (const juce::String&, const juce::File&, const juce::String&, bool,
                                              std::function<void (const juce::File&)> done) { choosers.push_back (std::move (done)); };
    }

    void TearDown() override
    {
        test::settleUntil ([] { return false; }, 20);  // posted deletions
        for (const auto& f : getAudioExportFolder().findChildFiles (juce::File::findFiles, false, "Tonquill_render_*"))
            f.deleteFile();
        EditorTest::TearDown();
    }

    AudioExportState& state() { return *editor->audioExport; }

    AudioExportResultComp* resultPanel() const
    {
        auto* modal = dynamic_cast<HouseModal*> (editor->headerState.exportResultPanel.get());
        return modal == nullptr ? nullptr : dynamic_cast<AudioExportResultComp*> (modal->getContent());
    }

    // SAVE AS pressed on the card.
    static void pressSaveAs (AudioExportResultComp& panel)
    {
        const auto at = panel.getSaveAsArea().getCentre().toFloat();
        panel.mouseDown (test::mouseAt (panel, at, juce::ModifierKeys::leftButtonModifier));
        panel.mouseUp (test::mouseAt (panel, at));
    }

    // The bright pixels the centre banner adds to a paint of `c`, at full strength.
    int bannerPixels (juce::Component& c)
    {
        auto& canvas = editor->roll.canvas;
        canvas.bannerAlpha = 1.0f;
        canvas.bannerYOffset = 0.0f;
        const auto shown = test::paintToImage (c);
        canvas.bannerVisible = false;
        const auto hidden = test::paintToImage (c);
        canvas.bannerVisible = true;
        return brightOnlyIn (shown, hidden);
    }

    juce::StringArray warnings;
    std::vector<std::function<void (const juce::File&)>> choosers;
};

TEST_F (AudioSaveAsFullDisk, TheFailureTipIsDrawnAboveTheRenderedCard)
{
    FullDisk disk;
    if (! disk.mounted)
        GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";

    for (int i = 0; i < 8; ++i)
        processor->mainSequence.addNote (60 + i, i * 0.5, 0.45);
    processor->setBuiltInKind (BuiltInInstrumentType::synth);
    state().options.range = 0;
    editor->startAudioExportRender (false, false);
    ASSERT_TRUE (test::settleUntil ([this] { return ! state().renderRunning; }, 120000));
    ASSERT_TRUE (test::settleUntil ([this] { return resultPanel() != nullptr; }, 5000)) << warnings.joinIntoString ("\n");
    auto& panel = *resultPanel();
    ASSERT_TRUE (panel.file.existsAsFile());

    // SAVE AS on the card, a name on the full disk.
    pressSaveAs (panel);
    ASSERT_EQ (choosers.size(), 1u);
    const auto target = disk.dir.child ("mix.wav");
    choosers.front() (target);

    EXPECT_FALSE (target.exists());
    EXPECT_EQ (disk.dir.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1) << "only the filler";
    EXPECT_TRUE (panel.file.existsAsFile());
    ASSERT_EQ (resultPanel(), &panel) << "the card stays open";
    auto& canvas = editor->roll.canvas;
    ASSERT_TRUE (canvas.bannerVisible);
    EXPECT_EQ (canvas.bannerTitle, "Could not save the audio");
    EXPECT_EQ (canvas.bannerText, "Check the folder's permissions and free space");

    // The tip's letters are bright over the card and its dimming.
    const int overCard = bannerPixels (*editor);
    EXPECT_GT (overCard, 150);

    // Closed, the card leaves the tip where it was, drawn by the roll.
    editor->closeExportResult();
    EXPECT_GT (bannerPixels (*editor), 150);
    EXPECT_GT (bannerPixels (editor->roll), 150);
}

// SAVE AS onto a link another user planted in a shared folder: nothing goes through the link,
// and the failure box names the link and where it leads, as Save Sketch and Export MIDI do,
// instead of the tip about permissions and free space drawn over the card.
TEST_F (AudioSaveAsFullDisk, ALinkAnotherUserPlantedIsNamedInTheFailureBox)
{
    test::TempFolder dir { "tq-save-audio-link-" };
    const auto victim = dir.child ("home").getChildFile ("thesis.txt");
    ASSERT_TRUE (victim.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (victim.replaceWithText ("the user's thesis"));
    const auto made = test::plantLink (dir.get(), "song.wav", victim);
    ASSERT_TRUE (made.ok);
    if (! made.madeByAnother)
        GTEST_SKIP() << "cannot give a link to another user without the superuser's rights";

    state().renderPeak = 0.5f;
    const auto rendered = getAudioExportFolder().getChildFile ("Tonquill_render_link.wav");
    ASSERT_TRUE (rendered.replaceWithText ("RIFF----WAVE"));
    editor->finishAudioExport (true, rendered, 4.0, "24-bit 48kHz WAV", true, false, 0.0, 120.0, "Synth 10:00");
    auto* panel = resultPanel();
    ASSERT_NE (panel, nullptr);
    pressSaveAs (*panel);
    ASSERT_EQ (choosers.size(), 1u);
    choosers.front() (made.link);

    EXPECT_EQ (victim.loadFileAsString(), "the user's thesis");
    EXPECT_TRUE (made.link.isSymbolicLink());
    EXPECT_EQ (made.shared.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1) << "no temporary left";
    ASSERT_EQ (warnings.size(), 1) << warnings.joinIntoString ("\n");
    EXPECT_EQ (warnings[0], "Save Audio As|Tonquill could not save the audio to:\n" + made.link.getFullPathName() + "\n\n"
                                + made.link.getFullPathName() + " is a link to " + victim.getFullPathName()
                                + " that another user made in a shared folder; Tonquill does not write through it.");
    EXPECT_NE (editor->roll.canvas.bannerTitle, "Could not save the audio");
    EXPECT_EQ (resultPanel(), panel) << "the card stays for another try";
    EXPECT_TRUE (rendered.existsAsFile());
}

// SAVE AS onto what may not be written: a link another user planted, a pipe, a link to a
// device, another user's file in a shared folder. Neither the chooser nor the editor asks
// whether to replace it: the failure box names it and says why at once, and it stays as it was.
TEST_F (AudioSaveAsFullDisk, WhatMayNotBeWrittenIsRefusedBeforeAnyQuestion)
{
    test::TempFolder dir { "tq-save-audio-refused-" };
    const auto victim = dir.child ("home").getChildFile ("thesis.txt");
    ASSERT_TRUE (victim.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (victim.replaceWithText ("the user's thesis"));
    const auto planted = test::plantLink (dir.get(), "song.wav", victim);
    ASSERT_TRUE (planted.ok);
    const auto shared = planted.shared;
    const auto othersFile = shared.getChildFile ("theirs.wav");
    ASSERT_TRUE (othersFile.replaceWithText ("their take"));
    const bool givenAway = ::chown (othersFile.getFullPathName().toRawUTF8(), ::geteuid() + 4242, static_cast<gid_t> (-1)) == 0;
    const auto pipe = test::makeNamedPipe (dir.get(), "pipe.wav");
    const auto device = test::makeLinkToZeroDevice (dir.get(), "zero.wav");
    ASSERT_NE (pipe, juce::File());
    ASSERT_NE (device, juce::File());

    const auto notRegular = [] (const juce::File& f) { return f.getFullPathName() + " is not a regular file; Tonquill does not write over it."; };
    struct Case
    {
        const char* name;
        bool possible;
        juce::File chosen;
        juce::String reason;
    };
    const Case cases[] = {
        { "a link another user planted", planted.madeByAnother, planted.link,
          planted.link.getFullPathName() + " is a link to " + victim.getFullPathName()
              + " that another user made in a shared folder; Tonquill does not write through it." },
        { "a named pipe", true, pipe, notRegular (pipe) },
        { "a link to a device", true, device, notRegular (juce::File ("/dev/zero")) },
        { "another user's file in a shared folder", givenAway, othersFile,
          othersFile.getFullPathName() + " belongs to another user in a shared folder; Tonquill does not replace it." },
    };

    state().renderPeak = 0.5f;
    const auto rendered = getAudioExportFolder().getChildFile ("Tonquill_render_refused.wav");
    ASSERT_TRUE (rendered.replaceWithText ("RIFF----WAVE"));
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        if (! c.possible)
            continue;  // giving a file to another user needs the superuser's rights
        warnings.clear();
        choosers.clear();
        editor->confirmDialog.reset();
        editor->finishAudioExport (true, rendered, 4.0, "24-bit 48kHz WAV", true, false, 0.0, 120.0, "Synth 10:00");
        auto* panel = resultPanel();
        ASSERT_NE (panel, nullptr);
        pressSaveAs (*panel);
        ASSERT_EQ (choosers.size(), 1u);
        // A chooser that asks before replacing would ask here, since something is there.
        EXPECT_FALSE (editor->sketchHooks.chooserAsksBeforeReplacing) << "the chooser asks whether to overwrite";
        choosers.front() (c.chosen);

        EXPECT_EQ (editor->confirmDialog, nullptr) << "the editor asks whether to replace it";
        ASSERT_EQ (warnings.size(), 1) << warnings.joinIntoString ("\n");
        EXPECT_EQ (warnings[0], "Save Audio As|Tonquill could not save the audio to:\n" + c.chosen.getFullPathName() + "\n\n" + c.reason);
        EXPECT_EQ (resultPanel(), panel) << "the card stays for another try";
    }
    EXPECT_EQ (victim.loadFileAsString(), "the user's thesis");
    EXPECT_TRUE (planted.link.isSymbolicLink());
    EXPECT_EQ (othersFile.loadFileAsString(), "their take");
    EXPECT_TRUE (device.isSymbolicLink());
    struct stat st {};
    ASSERT_EQ (::lstat (pipe.getFullPathName().toRawUTF8(), &st), 0);
    EXPECT_TRUE (S_ISFIFO (st.st_mode)) << "the pipe is not replaced";
    EXPECT_TRUE (rendered.existsAsFile());
}

// A press routed as the window routes it: to the component under the point.
void pressInWindow (juce::Component& window, juce::Point<int> at)
{
    auto* target = window.getComponentAt (at);
    ASSERT_NE (target, nullptr);
    const auto local = target->getLocalPoint (&window, at).toFloat();
    target->mouseDown (test::mouseAt (*target, local, juce::ModifierKeys::leftButtonModifier));
    target->mouseUp (test::mouseAt (*target, local));
}

TEST_F (AudioSaveAsFullDisk, ASavedFileClosesTheCardAndTheNextClickOnFileOpensItsMenu)
{
    test::EditorMenuCapture menus;
    menus.attach (*editor);
    editor->setVisible (true);
    state().renderPeak = 0.5f;
    state().renderMidiEventCount = 12;
    const auto rendered = getAudioExportFolder().getChildFile ("Tonquill_render_saveas.wav");
    ASSERT_TRUE (rendered.replaceWithText ("RIFF----WAVE"));
    editor->finishAudioExport (true, rendered, 4.0, "24-bit 48kHz WAV", true, false, 0.0, 120.0, "Synth 10:00");
    ASSERT_NE (resultPanel(), nullptr);

    // Cancelled: the card stays for a drag or another try.
    auto* panel = resultPanel();
    const auto at = panel->getSaveAsArea().getCentre();
    pressInWindow (*editor, editor->getLocalPoint (panel, at));
    ASSERT_EQ (choosers.size(), 1u);
    choosers.back() (juce::File());
    test::settleUntil ([] { return false; }, 50);
    ASSERT_EQ (resultPanel(), panel);

    // Saved: the file is there and the card goes.
    pressInWindow (*editor, editor->getLocalPoint (panel, at));
    ASSERT_EQ (choosers.size(), 2u);
    test::TempFolder dir { "tq-save-audio-" };
    const auto target = dir.child ("mix.wav");
    choosers.back() (target);
    EXPECT_EQ (target.loadFileAsString(), "RIFF----WAVE");
    EXPECT_EQ (editor->roll.canvas.bannerTitle, "Saved mix.wav");
    ASSERT_TRUE (test::settleUntil ([this] { return editor->headerState.exportResultPanel == nullptr; }, 5000))
        << "the card stays open after Save As";

    // The next click on FILE opens the File menu.
    pressInWindow (*editor, editor->getLocalPoint (&editor->fileButton, editor->fileButton.getLocalBounds().getCentre()));
    ASSERT_EQ (menus.menus.size(), 1u) << "the click only closed the card";
    EXPECT_EQ (menus.menus.back().target, &editor->fileButton);
}

TEST_F (AudioSaveAsFullDisk, AMessageShowsAboveTheRollsOwnModals)
{
    auto& r = editor->roll;
    for (const auto open : kModalOpenFlags)
    {
        r.*open = true;
        r.showHeaderTip ("Could not save the audio", "Check the folder's permissions and free space");
        EXPECT_GT (bannerPixels (r), 150);
        r.*open = false;
    }
}

} // namespace
} // namespace tq
