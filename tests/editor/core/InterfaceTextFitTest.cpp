// Every text of the editor's panels, pages, modals and cards drawn whole where its box can hold
// it: at UI scales 100 % and 125 % in the default 1400 x 850 window, and at 125 % in 1920 x 1080,
// each surface is opened as a user opens it and painted with the recorder of texts cut short.

#include "editor/core/EditorFixture.h"
#include "editor/core/TextCutRecorder.h"
#include "editor/files/UnkeptWork.h"

#include "editor/header/EditorHeaderActions.h"
#include "instruments/panels/BuiltInSoundFontPanel.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "tools/dialogs/QuantizeDialog.h"
#include "platform/PinnedScreen.h"
#include "support/DisplayRequirement.h"
#include "support/ForgivingXErrors.h"
#include "support/SettleUntil.h"
#include "support/SpecialFiles.h"
#include "support/TestSupport.h"
#include "voice/panel/VoiceSettingsComponent.h"
#include "support/ScratchTempFile.h"

#include <iostream>
#include <optional>
#include <set>

namespace tq::test
{
namespace
{

// One window to survey. The size stays as given at either scale, so 1400 x 850 at 125 leaves the
// texts less room than at 100.
struct WindowCase
{
    int width, height, scalePercent;
};

// Texts still drawn short, each with the reason; an entry goes when its text fits. Matched by
// the start of the surface's name (empty: any) and the text's start.
struct AllowedCut
{
    // A prefix of the name given to survey(), so renaming a surface there also needs its entry
    // changed here.
    const char* surface;
    // A UTF-8 prefix; an empty one admits whatever is cut on that surface, as for the shortcut
    // sheet.
    const char* text;
    // For the reader only: allowed() does not look at it.
    const char* reason;
};
// Nothing fails when an entry matches no cut, so an entry that is no longer needed has to be
// noticed and taken out by hand. Keep the prefixes long: a short one such as "C" also lets through
// other texts of that tab that begin with it.
const AllowedCut kAllowedCuts[] = {
    { "", "Match your synth's bend range.",
      "the callout's shortest hint, squeezed to no less than 90 % where the header leaves the callout too little room" },
    { "Recording (MPE)", "Adds the untouched take",
      "its one-line box (the column less 40, 290 units) is narrower than the text at its size (387 units); the row's 40 units hold no second line" },
    { "Tuning Snap", "Special", "the tuning list scrolls: the row at its edge shows in part" },
    { "shortcut sheet", "", "the sheet's list scrolls: the row at its lower edge shows in part" },
    { "voice window tab 3", "C", "the pitch view's rows scroll: the row at its edge shows in part" },
    { "voice window tab 0", "\xe2\x97\x8f", "the record glyph is 1.6 px wider than the text area of its 30 px button" },
    { "voice window tab 2", "Hold notes through consonants",
      "its row holds it and \"Voiceless sounds start notes\" side by side, and the two need more than the row" },
};

// Both prefixes must match in the same entry. A cut "Special" on "Tuning Snap" passes, while the
// same text cut on "Camera" does not.
bool allowed (const juce::String& surface, const juce::String& text)
{
    for (const auto& a : kAllowedCuts)
        if (surface.startsWith (a.surface) && text.startsWith (juce::String::fromUTF8 (a.text)))
            return true;
    return false;
}

// SetUp() prepares settings and processor, and the test body then opens the editor. survey()
// gathers cuts in found without judging them; each test decides what counts as a failure, the
// first through allowed(), the SoundFont one without exceptions.
class InterfaceTextFit : public EditorTest, public ::testing::WithParamInterface<WindowCase>
{
protected:
    void SetUp() override
    {
        TQ_SKIP_WITHOUT_DISPLAY();
        EditorTest::SetUp();
        // A window larger than the programs' pinned screen gets a screen that holds it.
        if (GetParam().width > 1600 || GetParam().height > 1000)
            pin.emplace (platform::PinnedScreen { GetParam().width, GetParam().height + 40 });
        auto& s = AppSettings::getInstance();
        // The survey steps through the preference pages and Quick Start tabs by writing these two
        // values, and leaves them at the last one. They live outside the editor, so TearDown()
        // puts them back.
        savedPrefsTab = s.prefsTab2;
        savedHelpTab = RollHelpStripState::currentTab();
        makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
        s.pluginContext = false;
        s.uiScale = GetParam().scalePercent;
        s.pillCalloutDismissed = false;
        // Held back here so that the synth page's card does not turn up early; surveyEverything()
        // raises the flag when it wants the card.
        s.showSynthQuickStart = false;
        processor->editorW = GetParam().width;
        processor->editorH = GetParam().height;
    }

    void TearDown() override
    {
        AppSettings::getInstance().prefsTab2 = savedPrefsTab;
        RollHelpStripState::currentTab() = savedHelpTab;
        // A test that ended before openEditor() has no editor to close a window of.
        if (editor != nullptr)
            editor->voiceSettingsWindow.reset();
        EditorTest::TearDown();
    }

    // Lets what the opening posted run, paints the component whole with the recorder and keeps
    // the cuts under the surface's name. A component's first paint posts a relayout (the
    // header's measured brand block): it is painted once before.
    void survey (const juce::String& surface, juce::Component& c)
    {
        // Painting nothing would record no cuts and look like a pass, so a surface without a size
        // is a failure.
        if (c.getWidth() <= 0 || c.getHeight() <= 0)
        {
            ADD_FAILURE() << surface << " has no size";
            return;
        }
        // insert() reports true only for a component not yet in the set, so the editor gets this
        // extra paint on its first surface and not on the later ones.
        if (painted.insert (&c).second)
        {
            juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true, juce::SoftwareImageType());
            juce::Graphics g (image);
            c.paintEntireComponent (g, true);
        }
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        // The recorder is handed to nothing: it notes the texts drawn while it exists. It is
        // therefore made after the warm-up paint and the dispatch, so that only the settled layout
        // is counted.
        TextCutRecorder recorder;
        c.paintEntireComponent (g, true);
        textsSeen += recorder.textsSeen;
        // The same text cut the same way is kept once for a surface, but again under another
        // surface, since the allowances depend on the surface.
        for (const auto& cut : recorder.cuts)
            if (seen.insert ((surface + "|" + cut.text + "|" + cut.how).toStdString()).second)
                found.push_back ({ surface, cut });
    }

    // Paints the whole window, not just the surface named. A cut in the header thus appears under
    // many names, which is why its allowance has an empty surface.
    void surveyEditor (const juce::String& surface) { survey (surface, *editor); }

    // Opens each surface of the editor in turn and paints it.
    void surveyEverything()
    {
        // Each surface is closed again before the next opens. One left open would be painted along
        // with the following ones and its cuts reported under their names.
        auto& e = *editor;
        auto& roll = e.roll;
        surveyEditor ("roll");

        using Flag = bool PianoRollEditor::*;
        // Pointers to the flags let one loop open, paint and close these modals; a new modal
        // driven by a plain flag needs only a row here.
        const std::pair<Flag, const char*> modals[] = {
            { &PianoRollEditor::designModalOpen, "Note Design" },
            { &PianoRollEditor::mpeRecordOpen, "Recording (MPE)" },
            { &PianoRollEditor::mpeDefaultsOpen, "MPE defaults" },
            { &PianoRollEditor::cameraModalOpen, "Camera" },
            { &PianoRollEditor::tuningSnapOpen, "Tuning Snap" },
            { &PianoRollEditor::aiConnectOpen, "AI connect" },
            { &PianoRollEditor::scanConfirmOpen, "Scan confirm" },
            { &PianoRollEditor::shortcutOverlayOpen, "shortcut sheet" },
        };
        for (const auto& [flag, name] : modals)
        {
            roll.*flag = true;
            roll.repaint();
            surveyEditor (name);
            roll.*flag = false;
        }

        {
            // The Quantize dialog with the longest line on chords it can show.
            const int id = roll.sequence->addNote (60, 0.0, 1.0);
            // The note went straight into the sequence, so the roll's cache is brought up to date
            // before the note is selected and the dialog opened.
            roll.refreshNoteCache();
            roll.selectedNoteIds = { id };
            roll.showQuantizeDialog();
            if (auto* dialog = roll.editDialogs.quantizeDialog.get())
            {
                // The figures are wide but agree with each other: 100000 notes in 12500 runs make
                // 8 a run, between the smallest of 2 and the largest of 16, and 99999 moved is
                // within the 100000 passed as the total.
                QuantizeResult dense;
                dense.chordNotes = 100000;
                dense.chordRuns = 12500;
                dense.smallestRun = 2;
                dense.largestRun = 16;
                dense.movedNotes = 99999;
                dialog->showResult (dense, 100000);
                survey ("Quantize dialog", *dialog);
                // The dialog is not used after this call, as cancelling may destroy it.
                dialog->onCancel();
            }
            else
                ADD_FAILURE() << "no Quantize dialog";
            roll.selectedNoteIds.clear();
            roll.sequence->removeNoteById (id);
            roll.refreshNoteCache();
        }

        roll.openPlaybackSettings();
        surveyEditor ("Playback settings");
        roll.closePlaybackSettings (false);

        {
            // The MIDI tab in each of its formats, then the Audio and Sketch tabs.
            const juce::ScopedValueSetter<int> format (AppSettings::getInstance().exportMidiFormat, 0);
            roll.exportModalOpen = true;
            for (int mode = 0; mode < 5; ++mode)
            {
                // Written directly into the settings; the scoped setter above restores the earlier
                // format when the block ends. The tab is still 0 during this loop.
                AppSettings::getInstance().exportMidiFormat = mode;
                surveyEditor ("Export MIDI tab, format " + juce::String (mode));
            }
            // Starts at 1 because tab 0 was painted by the loop over the formats.
            for (int tab = 1; tab < 3; ++tab)
            {
                roll.exportModalTab = tab;
                surveyEditor ("Export tab " + juce::String (tab));
            }
            roll.exportModalOpen = false;
            // Back to the first tab, so that the next opening does not start on the last one
            // painted.
            roll.exportModalTab = 0;
        }

        for (int page = 0; page < 5; ++page)
        {
            // The page is chosen before the preferences open, so the paint shows the page its name
            // gives.
            AppSettings::getInstance().prefsTab2 = page;
            roll.preferencesOpen = true;
            surveyEditor ("Preferences page " + juce::String (page));
            roll.preferencesOpen = false;
        }

        for (int tab = 0; tab < 7; ++tab)
        {
            RollHelpStripState::currentTab() = tab;
            roll.helpStripOpen = true;
            surveyEditor ("Quick Start tab " + juce::String (tab));
            roll.helpStripOpen = false;
        }

        e.showScanAudioDialog();
        // An expectation rather than an assertion: a missing modal is reported and the rest of the
        // surfaces are still surveyed.
        EXPECT_NE (e.houseModal, nullptr);
        surveyEditor ("Scan Audio modal");
        e.houseModal.reset();

        roll.setExpressionPanelOpen (true);
        surveyEditor ("expression lanes");
        roll.setExpressionPanelOpen (false);

        // Passes the menu item's id as if it had been picked. The card is then dropped unanswered,
        // so the workspace is not replaced and the survey continues in it.
        e.handleFileMenuResult (fileNewWorkspace);
        surveyEditor ("New Workspace card");
        e.confirmDialog.reset();

        {
            // Over changes that no file holds, the cards that replace the sketch say so.
            const auto id = roll.sequence->addNote (62, 0.0, 1.0);
            EXPECT_TRUE (hasUnkeptWork (e));
            e.handleFileMenuResult (fileNewWorkspace);
            surveyEditor ("New Workspace card over unsaved changes");
            e.confirmDialog.reset();
            // The processor's own state is written out as the sketch to open, which gives
            // openSketchFile() a file of the right form without a stored sample.
            juce::MemoryBlock bytes;
            processor->getStateInformation (bytes);
            const tq::test::ScratchTempFile sketch (".tq");
            // A failure here leaves surveyEverything() only; the calling test still goes on to
            // judge the cuts found so far.
            ASSERT_TRUE (sketch.getFile().replaceWithData (bytes.getData(), bytes.getSize()));
            e.openSketchFile (sketch.getFile());
            EXPECT_NE (e.sketchOpenDialog, nullptr);
            surveyEditor ("Open Sketch card over unsaved changes");
            e.sketchOpenDialog.reset();
            // The card was dropped without an answer, so the added note is still in the sequence
            // and is removed for the surfaces that follow.
            roll.sequence->removeNoteById (id);
            roll.refreshNoteCache();
        }

        e.toggleMixerPanel();
        surveyEditor ("mixer");
        // The second toggle returns the mixer to the state it had before.
        e.toggleMixerPanel();

        // The first visit to the synth page shows its quick-start card.
        AppSettings::getInstance().showSynthQuickStart = true;
        e.setActiveTab (TonquillAudioProcessorEditor::Tab::Synth);
        EXPECT_TRUE (e.notice.visible);
        surveyEditor ("synth quick-start card");
        // Dismissed before the next paint, which is meant to show the page without the card over
        // it.
        e.dismissQuickStartCard();
        surveyEditor ("synth page");
        // From here on the built-in synth is chosen, so the roll and the Export box's tab 1 are
        // painted a second time. Surfaces wanted without it belong above this line.
        e.useBuiltInSynth();
        surveyEditor ("synth page, built-in synth");
        e.setActiveTab (TonquillAudioProcessorEditor::Tab::PianoRoll);
        surveyEditor ("roll with the built-in synth");
        roll.exportModalOpen = true;
        roll.exportModalTab = 1;
        surveyEditor ("Export tab 1 with the built-in synth");
        roll.exportModalOpen = false;
        roll.exportModalTab = 0;

        e.showVoiceSettingsDialog();
        if (auto* voice = e.getVoicePanel())
        {
            // The loop relies on the tab constants being consecutive, and their numbers go into
            // the surface names. Reordering them would move the "voice window tab" allowances to
            // other pages.
            for (int tab = VoiceSettingsComponent::tabCal; tab <= VoiceSettingsComponent::tabOut; ++tab)
            {
                voice->setVoiceTab (tab);
                // The window takes the page's height on a posted turn, and a busy machine may
                // take a while to run it: the page is painted once the panel has that height.
                const int slack = juce::roundToInt (4.0f * GetParam().scalePercent / 100.0f) + 1;
                // fitTab is compared too, because the fitted height may still be the previous
                // tab's. The slack is 4 units at the UI scale plus one pixel: 5 px at 100 %, 6 px
                // at 125 %.
                EXPECT_TRUE (settleUntil ([&] { return voice->layoutState.fitTab == tab
                                                       && std::abs (voice->getHeight() - voice->layoutState.fitHeight) <= slack; }))
                    << "tab " << tab << " height " << voice->getHeight() << " fitted " << voice->layoutState.fitHeight;
                survey ("voice window tab " + juce::String (tab), *voice);
            }
        }
        else
        {
            ADD_FAILURE() << "no voice window";
        }
        e.voiceSettingsWindow.reset();
    }

    // A cut together with the name of the surface it was seen on, which allowed() needs to judge
    // it.
    struct Found
    {
        juce::String surface;
        TextCut cut;
    };
    // Holds the allowed cuts as well; they are sorted out only when the test reports.
    std::vector<Found> found;
    std::set<std::string> seen;
    // Addresses used for identity only; they are not followed, so a closed dialog may stay in the
    // set.
    std::set<juce::Component*> painted;
    int textsSeen = 0;
    int savedPrefsTab = 0, savedHelpTab = 0;
    // Filled only for a window wider than 1600 or higher than 1000: 1920 x 1080 gets a screen of
    // 1920 x 1120, 1400 x 850 none. A member, so that the screen lasts as long as the test.
    std::optional<platform::ScopedPinnedScreen> pin;
    ForgivingXErrors forgiving;

public:
    // Gives names such as "1400x850At125"; GoogleTest takes only letters, digits and underscores
    // here.
    static std::string paramName (const ::testing::TestParamInfo<WindowCase>& info)
    {
        return std::to_string (info.param.width) + "x" + std::to_string (info.param.height) + "At"
               + std::to_string (info.param.scalePercent);
    }
};

// Runs the whole survey first and reports afterwards, so one run lists all the cuts instead of
// stopping at the first.
TEST_P (InterfaceTextFit, NoTextIsCutShortWhereItsBoxCouldHoldIt)
{
    auto& e = openEditor();
    e.stopTicking();
    e.setSize (GetParam().width, GetParam().height);
    // If the window were held to another size, the survey would pass or fail for a case nobody
    // named, so the test stops here.
    ASSERT_EQ (e.getBounds(), juce::Rectangle<int> (GetParam().width, GetParam().height)) << "the window the case is about";
    surveyEverything();

    // Guards against an empty pass: a recorder that caught nothing would also find no cuts.
    EXPECT_GT (textsSeen, 500) << "the recorder sees the texts drawn";
    for (const auto& f : found)
    {
        const auto& c = f.cut;
        const auto line = f.surface + ": \"" + c.text + "\" " + c.how + ", box " + c.box.toString() + ", needs "
                          + juce::String (c.needed, 1) + " drawn " + juce::String (c.drawn, 1) + " at "
                          + juce::String (c.fontHeight, 1) + " px";
        // Printed before the allowances are applied, so the allowed cuts and their measures stay
        // visible in the log.
        std::cout << "[text] " << line << std::endl;
        if (! allowed (f.surface, c.text))
            ADD_FAILURE() << line;
    }
}

// The SoundFont loader's refusal of files that are no SoundFont, dropped on its panel on the
// synth page as a user drops them: the whole reason is drawn, no part of it cut.
TEST_P (InterfaceTextFit, TheSoundFontLoadersRefusalIsDrawnWhole)
{
    auto& e = openEditor();
    e.stopTicking();
    e.setSize (GetParam().width, GetParam().height);
    e.setActiveTab (TonquillAudioProcessorEditor::Tab::Synth);
    e.dismissQuickStartCard();
    // The same index, 2, is used below to fetch the panel; the two must change together.
    e.selectBuiltInInstrument (2, false);
    ASSERT_NE (e.builtInShell, nullptr);
    auto* panel = dynamic_cast<BuiltInSoundFontPanel*> (e.builtInShell->getPanel (2));
    ASSERT_NE (panel, nullptr);
    // The panel could exist without being shown, and a drop on it would then prove nothing about
    // the synth page.
    ASSERT_TRUE (panel->isVisible() && e.isParentOf (panel)) << "the SoundFont loader on the synth page";

    test::TempFolder dir ("tq-sf-refusal-");
    // A font cut off after its first chunk's header, 300 MB of zeros and a MIDI file, each
    // named .sf2.
    const char riff[] = { 'R', 'I', 'F', 'F', 0x00, 0x10, 0x00, 0x00, 's', 'f', 'b', 'k', 'L', 'I', 'S', 'T', 0x40, 0x00 };
    const auto truncated = dir.child ("Piano cut short.sf2");
    ASSERT_TRUE (truncated.replaceWithData (riff, sizeof (riff)));
    // 300 << 20 is 314,572,800 bytes. The file is sparse, so the test does not have to write them
    // out.
    const auto zeros = test::makeSparseFile (dir.get(), "zeros.sf2", juce::int64 (300) << 20);
    ASSERT_NE (zeros, juce::File());
    const unsigned char midi[] = { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96,
                                   'M', 'T', 'r', 'k', 0, 0, 0, 4, 0, 0xFF, 0x2F, 0 };
    const auto song = dir.child ("song.mid.sf2");
    ASSERT_TRUE (song.replaceWithData (midi, sizeof (midi)));

    for (const auto& file : { truncated, zeros, song })
    {
        SCOPED_TRACE (file.getFileName().toStdString());
        panel->filesDropped ({ file.getFullPathName() }, 10, 10);
        // Read right after the drop, so the test relies on the refusal being set before
        // filesDropped() returns.
        const auto refusal = panel->getErrorText();
        ASSERT_TRUE (refusal.startsWith ("Could not load " + file.getFileName() + ": ")) << refusal;
        // These members carry over from one file to the next. Without clearing, the first file's
        // cuts would be reported again, and the panel would miss its warm-up paint with the new
        // text.
        found.clear();
        seen.clear();
        painted.clear();
        survey ("SoundFont refusal of " + file.getFileName(), *panel);
        for (const auto& f : found)
            ADD_FAILURE() << f.surface << ": \"" << f.cut.text << "\" " << f.cut.how << ", needs " << f.cut.needed << " drawn "
                          << f.cut.drawn;
        // Every word of the reason is drawn, in its order.
        juce::Image image (juce::Image::ARGB, panel->getWidth(), panel->getHeight(), true, juce::SoftwareImageType());
        // Painted once more with a recorder of its own, because survey() keeps the cuts but not
        // the list of texts drawn.
        juce::Graphics g (image);
        TextCutRecorder recorder;
        panel->paintEntireComponent (g, true);
        juce::StringArray drawn;
        for (const auto& t : recorder.drawn)
            drawn.add (t.text);
        // A wrapped reason arrives as several texts, one after another; joined by single spaces
        // they must give the whole sentence back. The message joins them with bars to show where
        // the breaks fell.
        EXPECT_TRUE (drawn.joinIntoString (" ").contains (refusal)) << drawn.joinIntoString (" | ");
    }
}

// One suite a window, each its own test process.
INSTANTIATE_TEST_SUITE_P (DefaultWindow, InterfaceTextFit, ::testing::Values (WindowCase { 1400, 850, 100 }),
                          InterfaceTextFit::paramName);
INSTANTIATE_TEST_SUITE_P (DefaultWindowLarger, InterfaceTextFit, ::testing::Values (WindowCase { 1400, 850, 125 }),
                          InterfaceTextFit::paramName);
// The one window here that exceeds the size limits in SetUp() and so runs on a larger pinned
// screen.
INSTANTIATE_TEST_SUITE_P (WideWindowLarger, InterfaceTextFit, ::testing::Values (WindowCase { 1920, 1080, 125 }),
                          InterfaceTextFit::paramName);

// The recorder itself: each way a text is cut, and a text that fits, drawn by the framework.
TEST (TextCutRecorder, TellsEachWayATextIsCut)
{
    juce::Image image (juce::Image::ARGB, 400, 60, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.setFont (juce::Font (14.0f));
    const juce::String text ("A text of some length");
    // Measured in the font set on the graphics context, so the boxes below are true fractions of
    // the text's drawn width.
    const float width = juce::Font (14.0f).getStringWidthFloat (text);
    TextCutRecorder recorder;
    // Four pixels to spare: a text that fits must leave no cut. The draws that follow add one cut
    // each, and their order is the order of the indices checked below.
    g.drawText (text, juce::Rectangle<float> (0.0f, 0.0f, width + 4.0f, 20.0f), juce::Justification::left, true);
    EXPECT_TRUE (recorder.cuts.empty());
    g.drawText (text, juce::Rectangle<float> (0.0f, 0.0f, width / 2.0f, 20.0f), juce::Justification::left, true);
    g.drawText (text, juce::Rectangle<int> (0, 0, juce::roundToInt (width / 2.0f), 20), juce::Justification::left, false);
    // At 85 % of the width the text fits once squeezed, since squeezing down to 70 % is permitted.
    g.drawFittedText (text, 0, 0, juce::roundToInt (width * 0.85f), 20, juce::Justification::left, 1, 0.7f);
    // Half the width is less than the 90 % squeezing may reach, and only one line is permitted, so
    // the text has to end in an ellipsis.
    g.drawFittedText (text, { 0, 0, juce::roundToInt (width / 2.0f), 20 }, juce::Justification::left, 1, 0.9f);
    {
        juce::Graphics::ScopedSaveState state (g);
        // The box itself is wide enough; only the clip region cuts the text, so the recorder has
        // to take the clip into account.
        g.reduceClipRegion (0, 0, juce::roundToInt (width / 2.0f), 60);
        g.drawText (text, juce::Rectangle<float> (0.0f, 30.0f, width + 4.0f, 20.0f), juce::Justification::left, true);
    }
    // An assertion, because the lines below index the list.
    ASSERT_EQ (recorder.cuts.size(), 5u);
    EXPECT_EQ (recorder.cuts[0].how, "ellipsis");
    EXPECT_EQ (recorder.cuts[1].how, "cut");
    EXPECT_EQ (recorder.cuts[2].how, "squeezed");
    EXPECT_EQ (recorder.cuts[3].how, "ellipsis");
    EXPECT_EQ (recorder.cuts[4].how, "clipped");
    // The width needed is that of the full text, not of the half-width box it was given.
    EXPECT_NEAR (recorder.cuts[0].needed, width, 1.0f);
    // Five cut texts and the one that fitted.
    EXPECT_EQ (recorder.textsSeen, 6);
}

} // namespace
} // namespace tq::test
