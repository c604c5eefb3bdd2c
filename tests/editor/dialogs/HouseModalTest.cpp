// The house modal (one result from clicks, Enter, Escape and outside presses), the Scan Audio
// dialog's body, its wiring in the editor and what its close leaves at shutdown, and the render
// range.

#include "editor/files/SketchFileFixture.h"

#include "DialogTestSupport.h"
#include "editor/dialogs/HouseModal.h"
#include "editor/dialogs/ScanEntryComp.h"
#include "platform/AppFolders.h"
#include "support/DisplayRequirement.h"
#include "support/window/ShutdownProbe.h"

#include <cstdio>
#include <cstdlib>

namespace tq::test
{
namespace
{

// The body of 300 x 100 and the modal of 800 x 600 are the sizes from which the tests' coordinates
// follow. The callback keeps a reference to the results, so the vector must outlive the modal. An
// empty confirm text gives a modal with no confirm button.
std::unique_ptr<HouseModal> makeModal (const juce::String& confirm, std::vector<bool>& results)
{
    auto body = std::make_unique<juce::Component>();
    body->setSize (300, 100);
    auto modal = std::make_unique<HouseModal> ("Title", std::move (body), confirm, "Close");
    modal->setBounds (0, 0, 800, 600);
    modal->onResult = [&results] (bool r) { results.push_back (r); };
    return modal;
}

class HouseModalTest : public EditorTest
{
};

TEST_F (HouseModalTest, GeometryFollowsTheContent)
{
    std::vector<bool> results;
    auto modal = makeModal ("Export", results);
    // Panel 336 x 196 centred in 800 x 600.
    EXPECT_EQ (modal->getPanelBounds(), juce::Rectangle<float> (232.0f, 202.0f, 336.0f, 196.0f));
    // The content starts 18 in from the panel's left edge and 44 below its top: 232 + 18 = 250 and
    // 202 + 44 = 246. The panel is therefore 18 + 300 + 18 = 336 wide and 44 + 100 + 52 = 196
    // high.
    EXPECT_EQ (modal->getContent()->getBounds(), juce::Rectangle<int> (250, 246, 300, 100));
    // The confirm button ends at 440 + 110 = 550, which is the panel's right edge 568 less the
    // margin of 18. The dismiss button ends at 352 + 80 = 432, leaving a gap of 8 between them.
    EXPECT_EQ (modal->getConfirmBounds(), juce::Rectangle<float> (440.0f, 354.0f, 110.0f, 30.0f));
    EXPECT_EQ (modal->getDismissBounds(), juce::Rectangle<float> (352.0f, 354.0f, 80.0f, 30.0f));

    // With no confirm button its bounds are empty, so no press can land on it, and the dismiss
    // button takes its place: 470 + 80 = 550.
    auto plain = makeModal ({}, results);
    EXPECT_TRUE (plain->getConfirmBounds().isEmpty());
    EXPECT_EQ (plain->getDismissBounds(), juce::Rectangle<float> (470.0f, 354.0f, 80.0f, 30.0f));  // at the right edge
}

// Each row works on a modal of its own and compares the whole list of results, so a second call of
// onResult would show up as an extra entry and not be hidden by the first.
TEST_F (HouseModalTest, EachInputGivesOneResult)
{
    struct Case
    {
        const char* name;
        bool hasConfirm;
        std::function<void (HouseModal&)> act;
        // An empty list means that the input must give no result at all.
        std::vector<bool> expected;
    };
    const auto enter = juce::KeyPress (juce::KeyPress::returnKey);
    const auto escape = juce::KeyPress (juce::KeyPress::escapeKey);
    // The outside press at (5, 5) is well clear of the panel, which starts at (232, 202). The
    // press on the title lands 40 right of and 20 below the panel's corner, above the content, so
    // it is inside the panel but on no button. In the last row the first finish decides, and
    // neither the later press nor the later finish with the other answer adds a result.
    const std::vector<Case> cases {
        { "confirm button", true, [] (HouseModal& m) { click (m, m.getConfirmBounds().getCentre()); }, { true } },
        { "dismiss button", true, [] (HouseModal& m) { click (m, m.getDismissBounds().getCentre()); }, { false } },
        { "Enter twice", true, [&] (HouseModal& m) { m.keyPressed (enter); m.keyPressed (enter); }, { true } },
        { "Enter without confirm", false, [&] (HouseModal& m) { m.keyPressed (enter); }, {} },
        { "Escape", false, [&] (HouseModal& m) { m.keyPressed (escape); }, { false } },
        { "Ctrl+Escape", true, [] (HouseModal& m) {
              // With a modifier held the key is still consumed, but it doesn't dismiss: only the
              // plain Escape does.
              EXPECT_TRUE (m.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::ctrlModifier, 0)));
          }, {} },
        { "outside press", true, [] (HouseModal& m) { click (m, { 5.0f, 5.0f }); }, { false } },
        { "outside press when not allowed", true, [] (HouseModal& m) { m.dismissOnOutsideClick = false; click (m, { 5.0f, 5.0f }); }, {} },
        { "press on the title", true, [] (HouseModal& m) { click (m, m.getPanelBounds().getTopLeft().translated (40.0f, 20.0f)); }, {} },
        { "confirm then dismiss", true, [] (HouseModal& m) { m.finish (true); click (m, m.getDismissBounds().getCentre()); m.finish (false); }, { true } },
    };
    for (const auto& c : cases)
    {
        std::vector<bool> results;
        auto modal = makeModal (c.hasConfirm ? "Export" : "", results);
        c.act (*modal);
        EXPECT_EQ (results, c.expected) << c.name;
        // This also runs after the rows that have already given their result, so a finished modal
        // must go on consuming keys too.
        EXPECT_TRUE (modal->keyPressed (juce::KeyPress ('x')));  // every key stays in the modal
    }
}

// The hover value is 0 for no button, 1 for dismiss and 2 for confirm. Leaving the component has
// to reset it, or a button would stay lit with the pointer gone.
TEST_F (HouseModalTest, HoverMarksTheButtonUnderThePointer)
{
    std::vector<bool> results;
    auto modal = makeModal ("Export", results);
    hover (*modal, modal->getConfirmBounds().getCentre());
    EXPECT_EQ (modal->hover, 2);
    hover (*modal, modal->getDismissBounds().getCentre());
    EXPECT_EQ (modal->hover, 1);
    modal->mouseExit (mouseAt (*modal, { 0.0f, 0.0f }));
    EXPECT_EQ (modal->hover, 0);

    // The dim outside, the panel inside.
    const auto image = paintToImage (*modal);
    // The alpha is that of the wash by itself, as nothing opaque is painted beneath it. The red
    // and blue get a tolerance of 1 because a translucent pixel is stored premultiplied, and
    // reading it back rounds.
    const auto dim = image.getPixelAt (5, 5);
    EXPECT_EQ (dim.getAlpha(), 0xB8);
    EXPECT_NEAR (dim.getRed(), 0x06, 1);
    EXPECT_NEAR (dim.getBlue(), 0x12, 1);
    // The point (240, 300) lies in the margin between the panel's edge at 232 and the content at
    // 250, so it shows the panel's own fill and not the body.
    EXPECT_NE (image.getPixelAt (240, 300), image.getPixelAt (5, 5));
}

TEST_F (HouseModalTest, ScanEntryStoresTheChoicesAndDisablesWhatCannotBeUsed)
{
    // Both variables start away from their defaults, so the checks below prove that the
    // constructor itself resets them to the whole range and a new layer.
    int range = 1;
    bool replace = true;
    ScanEntryComp withNothing (false, false, false, &range, &replace);
    EXPECT_EQ (range, 0);
    EXPECT_FALSE (replace);
    EXPECT_FALSE (withNothing.renderButton.isEnabled());
    EXPECT_FALSE (withNothing.loopButton.isEnabled());
    EXPECT_FALSE (withNothing.replaceButton.isEnabled());
    EXPECT_TRUE (withNothing.wholeButton.getToggleState());
    EXPECT_TRUE (withNothing.newLayerButton.getToggleState());

    // This component writes to the same two variables as the one above. They hold 0 and false
    // again at this point, so the changes after the clicks come from its buttons.
    ScanEntryComp all (true, true, true, &range, &replace);
    EXPECT_EQ (all.getWidth(), 520);
    EXPECT_EQ (all.getHeight(), 252);
    all.loopButton.triggerClick();
    all.replaceButton.triggerClick();
    // triggerClick only posts the click; nothing has changed until the message loop has delivered
    // it.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (range, 1);
    EXPECT_TRUE (replace);
    EXPECT_TRUE (all.loopButton.getToggleState());
    EXPECT_FALSE (all.wholeButton.getToggleState());
    EXPECT_TRUE (all.replaceButton.getToggleState());
    // Going back checks that the pairs exclude each other in both directions and that the stored
    // choices follow.
    all.wholeButton.triggerClick();
    all.newLayerButton.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (range, 0);
    EXPECT_FALSE (replace);
}

TEST_F (HouseModalTest, ScanEntryDropTakesTheFirstAudioFile)
{
    int range = 0;
    bool replace = false;
    ScanEntryComp comp (true, true, true, &range, &replace);
    std::vector<juce::File> dropped;
    comp.onFileDropped = [&] (const juce::File& f) { dropped.push_back (f); };

    // The text file comes first and has to be skipped. The upper-case extension has to match, and
    // the .flac file after it must not be reported as well.
    const juce::StringArray mixed { "/tmp/notes.txt", "/tmp/Loop 128bpm.WAV", "/tmp/b.flac" };
    EXPECT_TRUE (comp.isInterestedInFileDrag (mixed));
    // The last path is merely named "wav" and has no extension, so it doesn't count as audio.
    EXPECT_FALSE (comp.isInterestedInFileDrag ({ "/tmp/notes.txt", "/tmp/song.tq", "/tmp/wav" }));
    for (const auto* ext : { "wav", "mp3", "ogg", "flac", "aiff", "aif", "AIF" })
        EXPECT_TRUE (ScanEntryComp::isScanAudioFile (juce::String ("/tmp/a.") + ext)) << ext;

    // The drag's highlight goes on when the files enter and has to be cleared by the drop itself,
    // as no fileDragExit is sent here.
    comp.fileDragEnter (mixed, 10, 200);
    EXPECT_TRUE (comp.dropHover);
    comp.filesDropped (mixed, 10, 200);
    EXPECT_FALSE (comp.dropHover);
    ASSERT_EQ (dropped.size(), 1u);
    EXPECT_EQ (dropped[0].getFileName(), "Loop 128bpm.WAV");
    // A drop without any audio file leaves the callback uncalled, so the count stays at 1.
    comp.filesDropped ({ "/tmp/notes.txt" }, 10, 200);
    EXPECT_EQ (dropped.size(), 1u);
}

// Gives the editor's open dialog and its body by their real types. Both are looked up again at
// each call and come back null once the dialog is closed, so a test should not hold on to a
// pointer across an action that closes it.
class ScanAudio : public SketchFileTest
{
protected:
    HouseModal* modal() const { return dynamic_cast<HouseModal*> (editor->houseModal.get()); }
    ScanEntryComp* body() const { return modal() != nullptr ? dynamic_cast<ScanEntryComp*> (modal()->getContent()) : nullptr; }
};

TEST_F (ScanAudio, DialogWiresItsActionsAndClosesFirst)
{
    int renders = 0;
    // Starts at 1 so that the check after opening shows the range being reset to 0 for each new
    // dialog.
    editor->sketchFiles.scanRange = 1;
    editor->roll.loopMarkerGhosted = true;  // playback runs on forever: no loop
    editor->showScanAudioDialog();
    // The assertion ends the test here if the dialog didn't open; the lines below would otherwise
    // go through a null pointer.
    ASSERT_NE (body(), nullptr);
    EXPECT_EQ (editor->sketchFiles.scanRange, 0);
    EXPECT_FALSE (body()->renderButton.isEnabled());  // no render feature yet
    EXPECT_FALSE (body()->loopButton.isEnabled());
    EXPECT_TRUE (body()->wholeButton.getToggleState());

    // Escape closes it.
    modal()->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_EQ (editor->houseModal, nullptr);

    // The render hook, the built-in synth and a loop marker that is no longer ghosted together
    // give a dialog with both buttons enabled. The dialog is opened again because the first one
    // has been closed.
    editor->sketchHooks.renderForScan = [&] { ++renders; };
    processor->setBuiltInKind (BuiltInInstrumentType::synth);
    editor->roll.loopMarkerGhosted = false;
    editor->showScanAudioDialog();
    ASSERT_NE (body(), nullptr);
    EXPECT_TRUE (body()->renderButton.isEnabled());
    EXPECT_TRUE (body()->loopButton.isEnabled());
    body()->renderButton.triggerClick();
    // After this the dialog and its buttons are gone, so what follows looks at the editor and the
    // counter alone.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (renders, 1);
    EXPECT_EQ (editor->houseModal, nullptr);

    // "LOAD AUDIO FILE..." closes the dialog and asks for a file in the Music folder.
    editor->showScanAudioDialog();
    ASSERT_NE (body(), nullptr);
    body()->loadButton.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (editor->houseModal, nullptr);
    // The choosers list holds the requests for a file, and calling an entry's done stands in for
    // the user's pick, so no real file window is needed.
    ASSERT_EQ (choosers.size(), 1u);
    EXPECT_EQ (choosers[0].title, "SCAN AUDIO (Spectrogram)");
    EXPECT_EQ (choosers[0].patterns, "*.wav;*.mp3;*.ogg;*.flac;*.aiff;*.aif");
    const auto music = platform::getUserFolder (platform::UserFolder::music);
    // The expected folder depends on the machine: its Music folder if there is one, else the
    // settings' browse folder.
    EXPECT_EQ (choosers[0].start, music.isDirectory() ? music : AppSettings::getInstance().getBrowseStartFolder());
    choosers[0].done (folder);  // a folder: nothing
    EXPECT_FALSE (editor->roll.scanConfirmOpen);

    // A dropped audio file goes to the roll's scan set-up.
    const auto wav = folder.getChildFile ("beat 90bpm.wav");
    // Four bytes are enough, as the set-up opens without a playable sound in the file.
    ASSERT_TRUE (wav.replaceWithText ("RIFF"));
    editor->showScanAudioDialog();
    ASSERT_NE (body(), nullptr);
    // The drop handler is called directly and acts at once, so no message loop has to run before
    // the checks.
    body()->filesDropped ({ wav.getFullPathName() }, 5, 200);
    EXPECT_EQ (editor->houseModal, nullptr);
    EXPECT_TRUE (editor->roll.scanConfirmOpen);

    // While a render runs there is no dialog, only the banner.
    editor->sketchHooks.isRenderRunning = [] { return true; };
    editor->showScanAudioDialog();
    EXPECT_EQ (editor->houseModal, nullptr);
    EXPECT_EQ (editor->roll.canvas.bannerTitle, "A render is already running");
}

// Closed with "Close" right before the framework shuts down (the application quits, or the host
// unloads the plug-in, with the close still unread): the dialog, which showed the pointing hand
// over its button, goes before the window system. Run in a child process, which shuts it down.
TEST_F (ScanAudio, ClosedRightBeforeShutdownLeavesNothingForTheWindowSystem)
{
    // The case is about the window system's state, so it means nothing without a display.
    TQ_SKIP_WITHOUT_DISPLAY();
    // In this style the child starts the test program afresh instead of going on from a bare fork,
    // which would carry over the parent's display connection but none of its other threads.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    // The child must end with code 0, so a crash during the shutdown fails the test. The editor is
    // destroyed before the processor it belongs to, and the probe shuts down last.
    EXPECT_EXIT (
        {
            ShutdownProbe probe;
            editor->showScanAudioDialog();
            auto* m = modal();
            const auto close = m != nullptr ? m->getDismissBounds().getCentre() : juce::Point<float>();
            if (m != nullptr)
            {
                // The hover comes first, so that the pointing hand is showing when the press
                // closes the dialog. No message loop runs between here and the shutdown, which
                // leaves the close unread.
                hover (*m, close);
                click (*m, close);
            }
            if (m == nullptr || editor->houseModal != nullptr)
            {
                std::fputs ("the dialog did not open and close\n", stderr);
                // The separate code 2 tells a dialog that failed to open or close from a failed
                // shutdown. _Exit leaves at once, without running destructors or exit handlers.
                std::_Exit (2);
            }
            editor.reset();
            processor.reset();
            probe.shutDownAndExit();
        },
        ::testing::ExitedWithCode (0), "");
}

// The chooser's file field shows the start's name when the start is no folder: "LOAD AUDIO
// FILE..." and Import Image start in the Music or Desktop folder when it exists, else in the
// browse folder, else in the documents or the home folder, whichever exists.
TEST_F (ScanAudio, ChoosersStartInAFolderThatExists)
{
    const auto made = folder.getChildFile ("made");
    ASSERT_TRUE (made.getChildFile ("Music").createDirectory().wasOk());
    ASSERT_TRUE (made.getChildFile ("Desktop").createDirectory().wasOk());
    // This folder is never created, so every path built on it is a start that doesn't exist.
    const auto missing = folder.getChildFile ("missing");
    auto& settings = AppSettings::getInstance();
    // The settings are shared by the whole process, so the browse folder is put back at the end.
    const auto savedBrowse = settings.lastBrowseDirectory;
    // Each row takes away one more choice, so the start falls through to the next folder in line.
    // The first row leaves expected empty because its two choosers start in different folders,
    // which the checks work out themselves.
    struct Case
    {
        const char* what;
        bool userFolders, browse, documents;
        juce::File expected;
    };
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    for (const auto& c : { Case { "Music and Desktop", true, true, true, {} },
                           Case { "the browse folder", false, true, true, folder },
                           Case { "the documents folder", false, false, true, made },
                           Case { "the home folder", false, false, false, home } })
    {
        SCOPED_TRACE (c.what);
        // The overrides last for one pass of the loop; their destructors lift them before the next
        // row sets its own.
        const platform::ScopedFolderOverride music (platform::UserFolder::music, (c.userFolders ? made : missing).getChildFile ("Music"));
        const platform::ScopedFolderOverride desktop (platform::UserFolder::desktop,
                                                      (c.userFolders ? made : missing).getChildFile ("Desktop"));
        const platform::ScopedFolderOverride documents (platform::UserFolder::documents, c.documents ? made : missing);
        settings.lastBrowseDirectory = c.browse ? folder.getFullPathName() : missing.getFullPathName();
        // The list grows with each request, so it is emptied to make index 0 the audio chooser and
        // index 1 the image chooser in every row.
        choosers.clear();
        editor->showScanAudioDialog();
        ASSERT_NE (body(), nullptr);
        body()->loadButton.triggerClick();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        // Import Image asks for its file directly from the menu result, so no message loop is
        // needed before the count is checked.
        editor->handleFileMenuResult (fileImportImage);
        ASSERT_EQ (choosers.size(), 2u);
        EXPECT_EQ (choosers[0].start, c.userFolders ? made.getChildFile ("Music") : c.expected);
        EXPECT_EQ (choosers[1].start, c.userFolders ? made.getChildFile ("Desktop") : c.expected);
        for (const auto& chooser : choosers)
            EXPECT_TRUE (chooser.start.isDirectory()) << chooser.start.getFullPathName();
    }
    settings.lastBrowseDirectory = savedBrowse;
}

// Kind 0 is the whole sketch, 1 the loop and 2 the selected notes; an unknown kind, a loop that is
// off and an empty selection fall back to the whole. The whole is rounded up to full bars and is
// at least four bars long. Beats are quarter notes, so a 6/8 bar has 6 * 4 / 8 = 3 of them and
// four bars give 12. In 3/4 an end at 17.5 rounds up to six bars, 18, while an end at exactly 20
// in 4/4 adds no bar.
TEST_F (ScanAudio, RenderRangeByKind)
{
    struct Case
    {
        const char* name;
        int kind;
        std::pair<int, int> signature;
        std::vector<std::pair<double, double>> notes;  // start, length
        bool loopOn;
        bool selectFirst;
        std::pair<double, double> expected;
    };
    const std::vector<Case> cases {
        { "empty 4/4", 0, { 4, 4 }, {}, false, false, { 0.0, 16.0 } },
        { "ends at 17.5 in 3/4", 0, { 3, 4 }, { { 16.0, 1.5 } }, false, false, { 0.0, 18.0 } },
        { "short in 6/8", 0, { 6, 8 }, { { 0.0, 1.0 } }, false, false, { 0.0, 12.0 } },
        { "whole bar exactly", 0, { 4, 4 }, { { 19.0, 1.0 } }, false, false, { 0.0, 20.0 } },
        { "unknown kind", 7, { 4, 4 }, {}, true, true, { 0.0, 16.0 } },
        { "loop on", 1, { 4, 4 }, { { 0.0, 1.0 } }, true, false, { 0.0, 12.0 } },
        { "loop off", 1, { 4, 4 }, { { 0.0, 1.0 } }, false, false, { 0.0, 16.0 } },
        { "selection", 2, { 4, 4 }, { { 2.0, 3.0 }, { 30.0, 1.0 } }, false, true, { 2.0, 5.0 } },
        { "no selection", 2, { 4, 4 }, { { 30.0, 1.0 } }, false, false, { 0.0, 32.0 } },
    };
    for (const auto& c : cases)
    {
        freshEditor (juce::AudioProcessor::wrapperType_Standalone);
        // Clears the sequence so that the case's own notes alone decide the length.
        processor->mainSequence.clear();
        processor->setTimeSignature (c.signature.first, c.signature.second);
        int firstId = -1;
        for (const auto& [start, len] : c.notes)
        {
            const int id = processor->mainSequence.addNote (60, start, len);
            // Keeps the id of the first note. It stays -1 when the case has no notes, and the
            // check on firstId below then leaves the selection alone, as in the row for the
            // unknown kind.
            firstId = firstId < 0 ? id : firstId;
        }
        editor->roll.loopMarkerGhosted = ! c.loopOn;
        // The loop's end is set to 12 in every row, so the ghosted marker alone decides whether
        // the loop counts. Twelve also differs from the 16 beats that the same notes give as a
        // whole.
        editor->roll.loopEndManual = true;
        editor->roll.loopEndBeat = 12.0;
        if (c.selectFirst && firstId >= 0)
            editor->roll.selectedNoteIds = { firstId };
        const auto range = editor->getRenderRange (c.kind);
        EXPECT_DOUBLE_EQ (range.first, c.expected.first) << c.name;
        EXPECT_DOUBLE_EQ (range.second, c.expected.second) << c.name;
    }
}

} // namespace
} // namespace tq::test
