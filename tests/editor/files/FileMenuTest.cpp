// The File menu with a real processor: its texts, ids, enabled and tick states per state, every
// action reached, and the two confirmations (cancel, confirm, an answer after the editor closed).

#include "SketchFileFixture.h"

#include "editor/dialogs/DialogTestSupport.h"
#include "editor/core/EditorMenuCapture.h"
#include "platform/AppFolders.h"
#include "support/ScopedWebAddress.h"

namespace tq::test
{
namespace
{

// Drives the menu without showing it: the button's click handler builds it, the capture keeps its
// items, and the test supplies the chosen id. What an action does shows up in the log of calls, in
// the fixture's choosers or in the editor's own state.
class FileMenu : public SketchFileTest
{
protected:
    void SetUp() override
    {
        // The base comes first, since the capture attaches to the editor it made.
        SketchFileTest::SetUp();
        savedScope = AppSettings::getInstance().headerScopeShown;
        menus.attach (*editor);
    }

    void TearDown() override
    {
        // The setting belongs to the application-wide object and several tests change it, so the
        // saved value goes back before the base tears down.
        AppSettings::getInstance().headerScopeShown = savedScope;
        SketchFileTest::TearDown();
    }

    // Opens a fresh menu and answers it at once. A test that must change something between opening
    // and answering calls the two steps itself.
    void choose (int id)
    {
        editor->fileButton.onClick();
        menus.answer (id);
    }

    // Fills every hook of the features built elsewhere; each call is logged.
    void fillHooks (bool videoKnown, int visualizers, int unseen)
    {
        auto& h = editor->headerActions;
        // Makes a hook that adds one fixed text to the log. Only the pointer is captured, which
        // holds because the callers pass string literals.
        const auto log = [this] (const char* what) { return [this, what] { calls.push_back (what); }; };
        h.chooseTemplateToOpen = log ("open template");
        h.chooseTemplateToSave = log ("save template");
        // The two texts per flag show which argument the menu passed: Import Video gives true,
        // Video Window gives false.
        h.importVideo = [this] (bool choose) { calls.push_back (choose ? "import video" : "video window"); };
        h.closeVideo = [this] (bool forget) { calls.push_back (forget ? "close video" : "close video, keep"); };
        h.hasVideo = [videoKnown] { return videoKnown; };
        h.openVisualizer = log ("visualizer");
        h.openVisualizerCount = [visualizers] { return visualizers; };
        h.showEquationDialog = log ("equation");
        h.openHelpOverlay = log ("help");
        h.buildWindowReport = [] { return juce::String ("report text"); };
        h.copyToClipboard = [this] (const juce::String& text) { calls.push_back ("clipboard " + text); };
        h.openWebPage = [this] (const juce::URL& url) { calls.push_back ("web " + url.toString (false)); };
        // These two hooks sit in another group than the header actions: the count decides whether
        // the What's New text carries a mark, the other records the flag it is called with.
        editor->tickHooks.countUnseenNews = [unseen] { return unseen; };
        editor->tickHooks.showWhatsNew = [this] (bool unseenNews) { calls.push_back (unseenNews ? "news" : "news?"); };
    }

    EditorMenuCapture menus;
    std::vector<juce::String> calls;
    bool savedScope = true;
};

// A menu item cut down to what the user sees plus its id, so that whole menus compare as vectors.
struct Row
{
    int id;
    juce::String text;
    bool enabled, ticked;
    bool operator== (const Row& o) const { return id == o.id && text == o.text && enabled == o.enabled && ticked == o.ticked; }
};

// Lets GoogleTest print a differing row readably: an enabled, unticked Undo ends in 10, the
// enabled flag first and the tick second.
std::ostream& operator<< (std::ostream& os, const Row& r)
{
    return os << r.id << " '" << r.text << "' " << r.enabled << r.ticked;
}

// Separators get the text "-" whatever their own text is, to match the sep row in the expected
// list.
std::vector<Row> rowsOf (const RollMenuItems& items)
{
    std::vector<Row> out;
    for (const auto& i : items)
        out.push_back ({ i.id, i.isSeparator() ? juce::String ("-") : i.text, i.enabled, i.ticked });
    return out;
}

TEST_F (FileMenu, TextsIdsAndStatesPerState)
{
    const auto dot = juce::String::fromUTF8 ("   \xe2\x97\x8f");
    const Row sep { 0, "-", true, false };
    // Builds the whole menu, so a missing, extra or moved item fails as well as a wrong state. The
    // flags cover only what varies: hooks drives Import Video alone, video drives both Video
    // Window and Close Video, and vis and news are complete item texts.
    const auto expected = [&] (bool undo, bool redo, bool scans, bool image, bool hooks, bool video, const juce::String& vis,
                               bool scope, const juce::String& news, bool web)
    {
        return std::vector<Row> {
            { 16, "New Workspace", true, false }, { 20, "Open Sketch (.tq)...", true, false },
            { 21, "Save Sketch  (Ctrl+S)", true, false }, { 31, "Save Sketch As...", true, false },
            { 26, "Open Template...", true, false }, { 27, "Save as Template...", true, false },  // the editor's own
            { 23, "Export...", true, false }, sep,
            { 4, "Undo        Ctrl+Z", undo, false }, { 5, "Redo        Ctrl+Y", redo, false }, sep,
            { 1, "Import MIDI / MPE...", true, false }, { 13, "Merge MIDI / MPE...", true, false },
            { 7, "Scan Audio (Spectrogram)...", true, false }, { 8, "Clear All Scans", scans, false },
            { 10, "Import Image...", true, false }, { 11, "Clear Image", image, false },
            { 41, "Import Video...", hooks, false }, { 40, "Video Window", video, false }, { 42, "Close Video", video, false }, sep,
            { 17, vis, true, false }, { 45, "Equation to MIDI...  (Y)", true, false }, { 44, "Header Waveform", true, scope }, sep,
            { 14, "Help...", true, false }, { 28, news, true, false },  // the What's New dialog is built in
             { 29, "Report a Problem...", web, false },
            { 46, "Copy Window Report", true, false },
        };
    };

    // A bare state: nothing to undo, no layers, no image, no video known, no features from
    // elsewhere (the roll's Visualizer windows and the video window are always there).
    AppSettings::getInstance().headerScopeShown = false;
    editor->fileButton.onClick();
    EXPECT_EQ (menus.menus.back().target, &editor->fileButton);
    // Import Video is expected enabled even though fillHooks has not run yet; only the two items
    // that need a known video are off.
    EXPECT_EQ (rowsOf (menus.menus.back().items),
               expected (false, false, false, false, true, false, "Visualizer  (O)", false, "What's New", false));

    // Everything present: undo and redo, one layer, an image, a known video, 3 visualizers, news.
    auto& seq = processor->mainSequence;
    // Two snapshots and one undo leave one step in each direction, so Undo and Redo are both
    // enabled.
    seq.pushUndo();
    seq.addNote (62, 1.0, 1.0);
    seq.pushUndo();
    seq.addNote (64, 2.0, 1.0);
    seq.undo();
    // The layer has no content; one entry in the list is enough to enable Clear All Scans.
    processor->scanLayers.layers.push_back ({ 1, nullptr, {}, false });
    // The flag alone enables Clear Image here, as no picture has been loaded.
    editor->roll.overlayVisible = true;
    AppSettings::getInstance().headerScopeShown = true;
    fillHooks (true, 3, 2);
    const ScopedWebAddress address ("https://example.test");
    editor->fileButton.onClick();
    EXPECT_EQ (rowsOf (menus.menus.back().items),
               expected (true, true, true, true, true, true, "New Visualizer  (O)  -  3 open", true, "What's New" + dot, true));

    // Either video condition enables both video items; none disables them.
    fillHooks (false, 0, 0);
    // The second fillHooks replaced the earlier hooks, so the state must be read again when the
    // menu is built, not kept from the last opening.
    editor->fileButton.onClick();
    EXPECT_FALSE (menus.item (40).enabled);
    EXPECT_FALSE (menus.item (42).enabled);
    processor->scanLayers.layers.clear();
}

TEST_F (FileMenu, EachActionIsReached)
{
    fillHooks (true, 0, 1);
    const ScopedWebAddress address ("https://example.test");
    // Each row fills either call or chooser and leaves the other empty, which is how the loop
    // knows what to expect.
    struct Case
    {
        int id;
        juce::String call;     // a hook's log entry
        juce::String chooser;  // or a chooser's title
    } cases[] = {
        { 20, {}, "Open Sketch" },        { 21, {}, "Save Sketch" },  { 31, {}, "Save Sketch" },
        { 1, {}, "Import MIDI / MPE File" }, { 13, {}, "Merge MIDI / MPE File" },
        { 10, {}, "Import Image for Overlay" },
        { 26, "open template", {} },      { 27, "save template", {} }, { 41, "import video", {} },
        { 40, "video window", {} },       { 42, "close video", {} },   { 17, "visualizer", {} },
        { 45, "equation", {} },           { 14, "help", {} },          { 28, "news", {} },
        { 29, "web https://example.test/go/app-support", {} },         { 46, "clipboard report text", {} },
    };
    for (const auto& c : cases)
    {
        // Both logs are emptied per row, so the comparison below also catches an action that fires
        // twice or sets off another one.
        calls.clear();
        choosers.clear();
        choose (c.id);
        if (c.call.isNotEmpty())
            EXPECT_EQ (calls, std::vector<juce::String> { c.call }) << c.id;
        else
            ASSERT_EQ (choosers.size(), 1u) << c.id;
        // Reading the first chooser relies on the assertion above, which stops the test when there
        // is not exactly one.
        if (c.chooser.isNotEmpty())
        {
            EXPECT_EQ (choosers.front().title, c.chooser) << c.id;
        }
    }
    // This is the hint left by the last row, Copy Window Report, so that row has to stay last in
    // the table.
    EXPECT_EQ (editor->roll.hintText, "Window report copied - paste it to us (Discord or email)");

    // The image chooser starts on the desktop (where there is one) with the image patterns.
    const auto desktopFolder = folder.getChildFile ("Desktop");
    ASSERT_TRUE (desktopFolder.createDirectory().wasOk());
    const platform::ScopedFolderOverride desktop (platform::UserFolder::desktop, desktopFolder);
    // Cleared so that the first entry is the one opened under the replaced desktop folder.
    choosers.clear();
    choose (10);
    EXPECT_EQ (choosers.front().start, desktopFolder);
    EXPECT_EQ (choosers.front().patterns, "*.png;*.jpg;*.jpeg;*.bmp;*.gif");
    EXPECT_FALSE (choosers.front().saving);

    // Scan Audio opens its dialog; the header waveform flips and keeps the setting.
    choose (7);
    EXPECT_NE (editor->houseModal, nullptr);
    // Read just before the choice, because the test asks for a flip from whatever the setting was,
    // not for a fixed value.
    const bool scope = AppSettings::getInstance().headerScopeShown;
    choose (44);
    EXPECT_EQ (AppSettings::getInstance().headerScopeShown, ! scope);
}

TEST_F (FileMenu, ReportAProblemWithoutAWebAddressIsOffAndSaysWhy)
{
    // All hooks are filled so that a web page opened by mistake would appear in the log.
    fillHooks (true, 0, 0);
    editor->roll.hintText.clear();
    editor->fileButton.onClick();
    EXPECT_FALSE (menus.item (29).enabled);
    EXPECT_EQ (editor->roll.hintText, kNoProductWebAddressHint);

    // An answer for it all the same opens nothing.
    editor->roll.hintText.clear();
    // The capture passes on an id even for a disabled item, so the action has to check the address
    // itself and cannot lean on the greyed-out state.
    menus.answer (29);
    EXPECT_TRUE (calls.empty());
    EXPECT_EQ (editor->roll.hintText, kNoProductWebAddressHint);

    // With an address the menu says nothing of it.
    const ScopedWebAddress address ("https://example.test");
    editor->roll.hintText.clear();
    editor->fileButton.onClick();
    EXPECT_TRUE (menus.item (29).enabled);
    EXPECT_TRUE (editor->roll.hintText.isEmpty());
}

TEST_F (FileMenu, ExportFromTheSynthViewShowsTheRollFirst)
{
    // Starts away from the piano roll, because the export panel belongs to the roll and would
    // otherwise open out of sight.
    editor->setActiveTab (TonquillAudioProcessorEditor::Tab::Synth);
    choose (23);
    EXPECT_EQ (editor->getActiveTab(), TonquillAudioProcessorEditor::Tab::PianoRoll);
    EXPECT_TRUE (editor->roll.exportModalOpen);
}

TEST_F (FileMenu, UndoAndRedoCheckAgainWhenTheAnswerArrives)
{
    auto& seq = processor->mainSequence;
    seq.pushUndo();
    seq.addNote (62, 1.0, 1.0);
    editor->fileButton.onClick();
    EXPECT_TRUE (menus.item (4).enabled);
    seq.undo();  // the history changed while the menu was open
    // Counted after the undo, so the note is already gone. The late Undo answer finds an empty
    // history and must leave the count alone, while the Redo after it brings the note back, one
    // more than this.
    const auto before = seq.getNotes().size();
    menus.answer (4);
    EXPECT_EQ (seq.getNotes().size(), before);
    choose (5);
    EXPECT_EQ (seq.getNotes().size(), before + 1);
}

TEST_F (FileMenu, ImageImportAndClear)
{
    const auto png = folder.getChildFile ("picture.png");
    {
        // The inner block closes the stream, so the PNG is complete on disk before the editor
        // reads it.
        juce::Image image (juce::Image::ARGB, 4, 4, true);
        juce::FileOutputStream out (png);
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
    }
    const auto notImage = folder.getChildFile ("notes.png");
    ASSERT_TRUE (notImage.replaceWithText ("not a picture"));

    // A folder, an empty file as from a cancelled chooser, text with a PNG ending, and a real
    // picture. The picture comes last: once it is shown, the flag would stay set and hide a wrong
    // result in the others.
    const std::pair<juce::File, bool> cases[] = { { folder, false }, { juce::File(), false }, { notImage, false }, { png, true } };
    for (const auto& [file, shows] : cases)
    {
        choosers.clear();
        choose (10);
        ASSERT_EQ (choosers.size(), 1u);
        // Plays the user's choice by calling the chooser's completion directly.
        choosers.front().done (file);
        EXPECT_EQ (editor->roll.overlayVisible, shows) << file.getFileName();
    }
    EXPECT_DOUBLE_EQ (editor->roll.overlayPicture.note, 60.0);

    editor->fileButton.onClick();
    EXPECT_TRUE (menus.item (11).enabled);
    menus.answer (11);
    EXPECT_FALSE (editor->roll.overlayVisible);
    // Clearing drops the picture itself as well as hiding it.
    EXPECT_FALSE (editor->roll.overlayPicture.image.isValid());
}

TEST_F (FileMenu, NewWorkspaceCancelShowsTheFloatingWindowAgain)
{
    // The counters stand in for the hosted window: it is hidden once when the question opens and
    // shown once when the question is cancelled.
    int hidden = 0, shown = 0;
    editor->sketchHooks.hideHostedWindow = [&] { ++hidden; };
    editor->sketchHooks.showHostedWindow = [&] { ++shown; };
    choose (16);
    EXPECT_EQ (hidden, 1);
    auto* q = question();
    ASSERT_NE (q, nullptr);
    EXPECT_EQ (q->title, "New Workspace?");
    EXPECT_EQ (q->message, "Clears all notes, curves, expression lanes and trigger cues, and unloads the hosted synth. Cannot be undone.");
    EXPECT_EQ (q->confirmLabel, "New Workspace");
    EXPECT_EQ (q->cancelLabel, "Cancel");
    EXPECT_EQ (q->getBounds(), editor->getLocalBounds());

    // Taken while the question is open, so the comparison covers the cancel alone.
    const auto revision = version();
    // The pointer q is not used after this, since the answer empties confirmDialog.
    q->onResult (false);
    EXPECT_EQ (shown, 1);
    EXPECT_EQ (editor->confirmDialog, nullptr);
    EXPECT_EQ (version(), revision);
    EXPECT_EQ (processor->mainSequence.getNotes().size(), 1u);
    runMessages (20);
}

TEST_F (FileMenu, ALateConfirmationDoesNothing)
{
    choose (16);
    ASSERT_NE (question(), nullptr);
    // Copied out because the dialog that holds the callback goes with the editor. The copy is then
    // called with a confirmation, and the processor, which outlives the editor, must keep its
    // note.
    auto answer = question()->onResult;
    editor.reset();
    answer (true);
    EXPECT_EQ (processor->mainSequence.getNotes().size(), 1u);
}

TEST_F (FileMenu, ClearAllScansAsksFirst)
{
    // A reference to the processor's own list, so the checks below see what the action did to it.
    auto& layers = processor->scanLayers.layers;
    layers.push_back ({ 1, nullptr, {}, false });
    choose (8);
    ASSERT_NE (question(), nullptr);
    EXPECT_EQ (question()->title, "Clear all scan layers?");
    EXPECT_EQ (question()->confirmLabel, "Clear All");
    question()->onResult (false);
    EXPECT_EQ (layers.size(), 1u);
    EXPECT_EQ (editor->confirmDialog, nullptr);

    // Asked again from the start, because the cancelled question is gone; this time the
    // confirmation empties the list.
    choose (8);
    question()->onResult (true);
    EXPECT_TRUE (layers.empty());
    runMessages (20);
}

TEST_F (FileMenu, DismissingChangesNothing)
{
    const auto revision = version();
    // Id 0 is what a JUCE popup menu reports when it is closed without a choice.
    choose (0);
    EXPECT_EQ (version(), revision);
    EXPECT_EQ (editor->confirmDialog, nullptr);
    EXPECT_TRUE (choosers.empty());
}

} // namespace
} // namespace tq::test
