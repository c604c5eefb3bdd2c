// The export panels with synthetic events: the options panel's chips, slider, wheel, rows,
// availability and summary; the progress view; the result panel's hover, buttons and drag
// threshold; and Save Audio As's name rules.

#include "editor/dialogs/DialogTestSupport.h"
#include "editor/core/EditorFixture.h"

#include "ui/ConfirmDialog.h"
#include "editor/export/AudioExportResultComp.h"
#include "editor/export/AudioExportState.h"
#include "editor/export/ExportProgressComp.h"
#include "editor/export/ExportSettingsComp.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

using test::click;
using test::hover;
using test::mouseAt;

// Two spaces, a middle dot and two spaces, as the summary and the result's info line put between
// their parts. A plain bullet or single spaces would not match.
const juce::String dot = juce::String ("  ") + juce::String::charToString ((juce::juce_wchar) 0x00B7) + "  ";

// Holds the options that the panel edits in place, so tests read a click's effect from p.options.
// The panel comes last among the members and is therefore destroyed before the options it works
// on. The range query captures this object, which must stay where it was built.
struct SettingsPanel
{
    AudioExportOptions options;
    // 16 beats at the 120 BPM given below last 8 seconds.
    double endBeat = 16.0;
    std::unique_ptr<ExportSettingsComp> panel;

    explicit SettingsPanel (bool loop = true, bool selection = false, int range = 1, bool song = false)
    {
        options.range = range;
        ExportSettingsComp::Queries q;
        // The range asked for is ignored: every choice covers beats 0 to endBeat.
        q.renderRange = [this] (int) { return std::pair<double, double> { 0.0, endBeat }; };
        q.tempo = [] { return 120.0; };
        panel = std::make_unique<ExportSettingsComp> (options, q, loop, selection, song);
    }

    // Finds a chip by its visible label. An unknown label fails the test but still returns a
    // valid, empty chip, so the caller's reference can be used and the test runs on.
    const ExportOptionChip& chip (const juce::String& label) const
    {
        for (const auto& c : panel->chips)
            if (c.label == label)
                return c;
        static ExportOptionChip none;
        ADD_FAILURE() << "no chip " << label;
        return none;
    }
    // Looks the chip up at each press, so the click uses its present bounds and not those of an
    // earlier layout.
    void press (const juce::String& label) { click (*panel, chip (label).bounds.getCentre()); }
};

TEST (ExportSettingsPanel, DefaultsAndTheFormatDepthRule)
{
    SettingsPanel p;
    EXPECT_EQ (p.panel->getWidth(), 430);
    EXPECT_EQ (p.panel->getHeight(), 266);
    for (const auto* label : { "WAV", "24-bit", "48k", "Loop" })
        EXPECT_TRUE (p.chip (label).selected) << label;

    // 32-bit float is chosen first, so that the change to FLAC has a depth it must correct, down
    // to 24.
    p.press ("32 float");
    EXPECT_EQ (p.options.bitDepth, 32);
    p.press ("FLAC");
    EXPECT_TRUE (p.options.flac);
    EXPECT_EQ (p.options.bitDepth, 24) << "FLAC has no 32-bit float";
    EXPECT_FALSE (p.chip ("32 float").enabled);
    const auto floatChip = p.chip ("32 float").bounds.getCentre();
    hover (*p.panel, floatChip);
    EXPECT_EQ (p.panel->hoveredChip, -1) << "a disabled chip cannot be hovered";
    click (*p.panel, floatChip);
    EXPECT_EQ (p.options.bitDepth, 24) << "nor clicked";

    // WAV makes the float chip usable again. Back in FLAC the depth drops to 24 once more, and
    // pressing the disabled chip must neither raise it nor change the format.
    p.press ("WAV");
    p.press ("32 float");
    p.press ("FLAC");
    p.press ("32 float");
    EXPECT_EQ (p.options.bitDepth, 24);
    p.press ("WAV");
    p.press ("32 float");
    // Choosing float in WAV leaves the format alone.
    EXPECT_FALSE (p.options.flac);

    p.press ("96k");
    EXPECT_EQ (p.options.sampleRate, 96000.0);
    p.press ("All");
    EXPECT_EQ (p.options.range, 0);
    p.press ("Loop");
    EXPECT_EQ (p.options.range, 1);
}

// The range chips are the MIDI export's, in its order and names; one that is not available is
// greyed, cannot be chosen, and a remembered choice of it becomes "All".
TEST (ExportSettingsPanel, UnavailableRangesFallBackToAll)
{
    struct Case
    {
        bool loop, selection, song;
        int range, expected;
    };
    // Each row is loop, selection and song available, then the remembered range and the one
    // expected. Ranges are numbered 0 All, 1 Loop, 2 Selection, 3 Song; a remembered 3 without a
    // song becomes 0, and with one it stays.
    for (const auto& c : { Case { false, false, false, 1, 0 }, Case { true, false, false, 2, 0 }, Case { true, true, false, 2, 2 },
                           Case { false, true, false, 2, 2 }, Case { true, true, false, 3, 0 }, Case { false, false, true, 3, 3 } })
    {
        SettingsPanel p (c.loop, c.selection, c.range, c.song);
        // Checked before any click: building the panel alone must already have corrected the
        // options.
        EXPECT_EQ (p.options.range, c.expected);
        std::vector<juce::String> names;
        for (const auto& chip : p.panel->chips)
            if (chip.group == 3)
                names.push_back (chip.label);
        EXPECT_EQ (names, (std::vector<juce::String> { "All", "Loop", "Selection", "Song" }));
        EXPECT_EQ (p.chip ("Loop").enabled, c.loop);
        EXPECT_EQ (p.chip ("Selection").enabled, c.selection);
        EXPECT_EQ (p.chip ("Song").enabled, c.song);
        p.press ("Loop");
        // Tests both directions at once: an available chip must select its range, and a greyed one
        // must not.
        EXPECT_EQ (p.options.range == 1, c.loop);
        p.press ("Song");
        EXPECT_EQ (p.options.range == 3, c.song);
    }
}

TEST (ExportSettingsPanel, TailSliderAndWheelSnapAndStop)
{
    SettingsPanel p;
    auto& panel = *p.panel;
    const auto track = panel.tailTrack;
    // 26 % of a slider that runs from 0 to 10 s is 2.6 s, and the nearest half second is 2.5.
    click (panel, { track.getX() + track.getWidth() * 0.26f, track.getCentreY() });
    EXPECT_TRUE (panel.draggingTail);
    EXPECT_EQ (p.options.tailSeconds, 2.5) << "snapped to 0.5 s";
    // While dragging, the pointer may leave the track: beyond its right end the value stays at 10,
    // and the height plays no part.
    panel.mouseDrag (mouseAt (panel, { track.getRight() + 50.0f, track.getCentreY() + 20.0f }));
    EXPECT_EQ (p.options.tailSeconds, 10.0);
    panel.mouseDrag (mouseAt (panel, { 0.0f, track.getCentreY() }));
    EXPECT_EQ (p.options.tailSeconds, 0.0);
    panel.mouseUp (mouseAt (panel, {}));
    EXPECT_FALSE (panel.draggingTail);
    panel.mouseDrag (mouseAt (panel, { track.getRight(), track.getCentreY() }));
    EXPECT_EQ (p.options.tailSeconds, 0.0) << "no drag after the release";

    // The size of the wheel movement does not matter, only its direction: 0.2 moves the tail by a
    // whole step of 0.5 s.
    juce::MouseWheelDetails up {}, down {};
    up.deltaY = 0.2f;
    down.deltaY = -0.2f;
    const auto box = panel.tailValueBox.getCentre();
    panel.mouseWheelMove (mouseAt (panel, box), down);
    EXPECT_EQ (p.options.tailSeconds, 0.0);
    panel.mouseWheelMove (mouseAt (panel, box), up);
    EXPECT_EQ (p.options.tailSeconds, 0.5);
    // Thirty more steps from 0.5 would give 15.5 s; the value must stop at the slider's own limit
    // of 10.
    for (int i = 0; i < 30; ++i)
        panel.mouseWheelMove (mouseAt (panel, box), up);
    EXPECT_EQ (p.options.tailSeconds, 10.0);
    panel.mouseWheelMove (mouseAt (panel, panel.normalizeRow.getCentre()), down);
    EXPECT_EQ (p.options.tailSeconds, 10.0) << "the wheel elsewhere does nothing";
}

TEST (ExportSettingsPanel, RowsHoverAndTooltips)
{
    SettingsPanel p;
    auto& panel = *p.panel;
    // Peak normalizing starts off and effects start on, so one click on each row flips them in
    // opposite directions.
    click (panel, panel.normalizeRow.getCentre());
    EXPECT_TRUE (p.options.normalizePeak);
    click (panel, panel.includeEffectsRow.getCentre());
    EXPECT_FALSE (p.options.includeEffects);
    // Without effects the summary gains a last part, "dry", so the click must also have rebuilt
    // the text.
    EXPECT_TRUE (panel.summaryText.endsWith (dot + "dry"));

    hover (panel, panel.normalizeRow.getCentre());
    // 1 is the normalize row, 3 the tail's value box, and 0 means no item. A hovered chip counts
    // as no item, because it is tracked in hoveredChip, which is -1 for none.
    EXPECT_EQ (panel.hoveredItem, 1);
    EXPECT_TRUE (panel.getTooltip().startsWith ("After rendering, scale the whole file"));
    hover (panel, panel.tailValueBox.getCentre());
    EXPECT_EQ (panel.hoveredItem, 3);
    hover (panel, p.chip ("FLAC").bounds.getCentre());
    EXPECT_EQ (panel.hoveredItem, 0);
    EXPECT_EQ (panel.getTooltip(), "Lossless FLAC - identical audio, roughly half the size. 16/24-bit only.");
    panel.mouseExit (mouseAt (panel, {}));
    EXPECT_EQ (panel.hoveredChip, -1);
    EXPECT_TRUE (panel.getTooltip().isEmpty());

    // Painting shows the normalize box filled with the accent once on.
    const auto image = test::paintToImage (panel);
    // A point inside the check box, 9 pixels in from the row's left and 4 above its middle. The
    // colour is compared exactly, so the sample must lie on the plain fill.
    const auto boxCentre = juce::Point<int> ((int) panel.normalizeRow.getX() + 9, (int) panel.normalizeRow.getCentreY() - 4);
    EXPECT_EQ (image.getPixelAt (boxCentre.x, boxCentre.y).getARGB(), getTheme().getAccentColour().getARGB());
}

TEST (ExportSettingsPanel, SummaryTable)
{
    struct Case
    {
        bool flac;
        int depth;
        double rate, tail, start, end;
        bool effects;
        juce::String text;
    };
    // First row: 16 beats at 120 BPM are 8 s, plus 2 s of tail 10 s; times 48000 frames, 2
    // channels and 3 bytes that is 2880000 bytes, or 2.7 when a megabyte is 1048576. FLAC's size
    // cannot be computed beforehand, so it is marked as an estimate. In the fifth row beats 8 to
    // 10 last 1 s, and with the tail 1.5 s is shown as 0:01, the fraction dropped. The last row's
    // 352800 bytes are below 1 MB and get two decimals.
    const Case cases[] = {
        // The estimate is rounded as the result's size is: to 0.1 MB, below 1 MB to 0.01.
        { false, 24, 48000, 2.0, 0, 16, true, "16 beats" + dot + "0:10" + dot + "~2.7 MB" },
        { true, 24, 48000, 2.0, 0, 16, true, "16 beats" + dot + "0:10" + dot + "~1.6 MB (est.)" },
        { false, 24, 48000, 2.0, 0, 16, false, "16 beats" + dot + "0:10" + dot + "~2.7 MB" + dot + "dry" },
        { false, 16, 44100, 0.0, 0, 142, true, "142 beats" + dot + "1:11" + dot + "~11.9 MB" },
        { false, 32, 96000, 0.5, 8, 10, true, "10 beats" + dot + "0:01" + dot + "~1.1 MB" },
        { false, 16, 44100, 0.0, 0, 4, true, "4 beats" + dot + "0:02" + dot + "~0.34 MB" },
    };
    for (const auto& c : cases)
    {
        AudioExportOptions o;
        o.flac = c.flac;
        o.bitDepth = c.depth;
        o.sampleRate = c.rate;
        o.tailSeconds = c.tail;
        o.includeEffects = c.effects;
        EXPECT_EQ (makeExportSummary (o, c.start, c.end, 120.0), c.text);
    }
}

TEST (ExportProgressView, TextAndFill)
{
    // The view keeps only a pointer to this value, so it must be declared before the views and
    // outlive them. Text and width follow it on each call, with no event in between.
    std::atomic<float> progress { 0.0f };
    ExportProgressComp view (&progress, false);
    EXPECT_EQ (view.getWidth(), 360);
    EXPECT_EQ (view.getTitleText(), "Rendering offline - 0%");
    EXPECT_EQ (view.getFillWidth(), 13.0f) << "the fill never gets thinner than its height";
    progress = 0.456f;
    // Rounded to the nearest percent, 45.6 to 46, while the fill uses the exact fraction of its
    // 340 pixels.
    EXPECT_EQ (view.getTitleText(), "Rendering offline - 46%");
    EXPECT_FLOAT_EQ (view.getFillWidth(), 340.0f * 0.456f);
    // Values above 1 are held at 1, for the width here and for the percentage in the second view,
    // which shares the same progress.
    progress = 3.0f;
    EXPECT_EQ (view.getFillWidth(), 340.0f);
    ExportProgressComp scan (&progress, true);
    EXPECT_EQ (scan.getTitleText(), "Rendering for Scan - 100%");
}

// The result panel over a real temporary file, counting what it asks its owner to do.
struct ResultPanel : ::testing::Test
{
    juce::File file = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("tq-result-" + juce::Uuid().toString(), ".wav");
    // Built from the file above, so the order of these two members matters.
    AudioExportResultComp panel { file, "10.0s", "1.7 MB", "24-bit 48kHz WAV", "120 MIDI events   peak -3.2 dBFS" };
    int saves = 0, reveals = 0, drags = 0;

    void SetUp() override
    {
        // The panel refuses to drag a file that does not exist, so it has to be on disk before the
        // tests begin.
        file.replaceWithText ("x");
        panel.onSaveAs = [this] { ++saves; };
        panel.onReveal = [this] (const juce::File&) { ++reveals; };
        panel.onDragOut = [this] (const juce::File&) { ++drags; };
    }
    void TearDown() override { file.deleteFile(); }

    // A press at `from` dragged by dx.
    void drag (juce::Point<float> from, float dx)
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto now = juce::Time::getCurrentTime();
        const auto to = from.translated (dx, 0.0f);
        // The event is built by hand because a drag is judged by the distance between two points,
        // the present position and the one where the button went down. No press is sent first.
        panel.mouseDrag (juce::MouseEvent (source, to, juce::ModifierKeys::leftButtonModifier, 0, 0, 0, 0, 0, &panel, &panel, now, from, now, 1, false));
    }
};

TEST_F (ResultPanel, DragThresholdButtonsAndHover)
{
    EXPECT_EQ (panel.getWidth(), 380);
    EXPECT_EQ (panel.getInfoLine(), "10.0s" + dot + "1.7 MB" + dot + "24-bit 48kHz WAV");
    const juce::Point<float> card (190.0f, 70.0f);
    // The threshold lies between these two: 4 pixels are still a click, 5 begin a drag.
    drag (card, 4.0f);
    EXPECT_EQ (drags, 0) << "a 4-pixel wiggle is no drag";
    drag (card, 5.0f);
    EXPECT_EQ (drags, 1);
    drag (card, 30.0f);
    EXPECT_EQ (drags, 1) << "one drag per press";
    // Releasing the button ends the press and lets the next one start a drag again.
    panel.mouseUp (mouseAt (panel, card));
    // Height 175 is the row of buttons and 140 the space between them and the card. Both movements
    // are long enough, so only the place where the press began can stop them.
    drag ({ 50.0f, 175.0f }, 30.0f);
    drag ({ 50.0f, 140.0f }, 30.0f);
    EXPECT_EQ (drags, 1) << "a press on a button or below the card starts none";
    panel.mouseUp (mouseAt (panel, card));

    file.deleteFile();
    // Starts on the card and goes far enough, so the missing file is the only reason left for no
    // drag.
    drag (card, 10.0f);
    EXPECT_EQ (drags, 1) << "a missing file is not dragged";
    panel.mouseUp (mouseAt (panel, card));

    // Save As is on the left and Reveal on the right; each click must reach its own callback only.
    click (panel, { 50.0f, 175.0f });
    EXPECT_EQ (saves, 1);
    click (panel, { 300.0f, 175.0f });
    EXPECT_EQ (reveals, 1);
    click (panel, { 190.0f, 175.0f });  // the gap between the buttons
    EXPECT_EQ (saves + reveals, 2);

    hover (panel, card);
    EXPECT_TRUE (panel.hoverCard);
    hover (panel, { 300.0f, 175.0f });
    EXPECT_FALSE (panel.hoverCard);
    // 2 is the right-hand button and 0 means none. Moving onto a button also has to end the card's
    // hover.
    EXPECT_EQ (panel.hoveredButton, 2);
    panel.mouseExit (mouseAt (panel, {}));
    EXPECT_EQ (panel.hoveredButton, 0);
}

struct SaveAudioAsTest : test::EditorTest
{
    // A folder of its own with a unique name, so that runs at the same time do not find each
    // other's files and existence checks start from nothing.
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("tq-save-audio-" + juce::Uuid().toString());
    juce::File rendered;

    void SetUp() override
    {
        EditorTest::SetUp();
        folder.createDirectory();
        rendered = folder.getChildFile ("Tonquill_render_x.wav");
        // A short marker instead of audio: the copy is judged by its bytes alone and the file is
        // never decoded.
        rendered.replaceWithText ("RIFF-render");
        makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
        openEditor().stopTicking();
    }
    void TearDown() override
    {
        EditorTest::TearDown();
        folder.deleteRecursively();
    }
    // The open question, or nullptr when there is none or the editor shows another kind of dialog.
    // Tests assert on it before they answer.
    ConfirmDialog* question() const { return dynamic_cast<ConfirmDialog*> (editor->confirmDialog.get()); }
};

TEST_F (SaveAudioAsTest, NameRules)
{
    struct Case
    {
        const char* chosen;
        const char* written;
    };
    // A missing extension is added, the right one is kept in whatever case it was typed, and
    // another one is replaced. In "a.b/c" the dot belongs to the folder, so the file still counts
    // as having no extension.
    for (const auto& c : { Case { "mix", "mix.wav" }, Case { "take.WAV", "take.WAV" }, Case { "take.flac", "take.wav" },
                           Case { "a.b/c", "a.b/c.wav" } })
    {
        // Needed for "a.b/c", whose folder does not exist yet; for the other rows the parent is
        // the test folder itself.
        folder.getChildFile (c.chosen).getParentDirectory().createDirectory();
        editor->headerActions.copyRenderedAudio (rendered, "wav", folder.getChildFile (c.chosen));
        const auto written = folder.getChildFile (c.written);
        EXPECT_EQ (written.loadFileAsString(), "RIFF-render") << c.chosen;
        // The banner must give the name actually written, which can differ from the one chosen.
        EXPECT_EQ (editor->roll.canvas.bannerTitle, "Saved " + written.getFileName());
        // Removed before the next row, for "take.WAV" and "take.wav" are the same file where the
        // file system ignores case, and the copy would then stop to ask.
        written.deleteFile();
    }
    EXPECT_TRUE (rendered.existsAsFile()) << "the render stays";
}

TEST_F (SaveAudioAsTest, AsksBeforeReplacingAFile)
{
    const auto existing = folder.getChildFile ("take.wav");
    existing.replaceWithText ("old");
    // The chosen take.flac does not exist, but the name it turns into, take.wav, does. The
    // question must therefore be about the final name.
    editor->headerActions.copyRenderedAudio (rendered, "wav", folder.getChildFile ("take.flac"));
    ASSERT_NE (question(), nullptr);
    // Nothing may be written while the question is open.
    EXPECT_EQ (existing.loadFileAsString(), "old");
    question()->onResult (false);
    EXPECT_EQ (existing.loadFileAsString(), "old");

    // Asked again from the beginning, because a refusal ends the request; this time the answer is
    // yes.
    editor->headerActions.copyRenderedAudio (rendered, "wav", folder.getChildFile ("take.flac"));
    ASSERT_NE (question(), nullptr);
    question()->onResult (true);
    EXPECT_EQ (existing.loadFileAsString(), "RIFF-render");

    // A name the user typed is asked about by the editor too: the chooser asks nothing itself.
    existing.replaceWithText ("old");
    // Drops the answered question, so the one found further down can only come from the new
    // request.
    editor->confirmDialog.reset();
    // A chooser that never answers: the call below then shows only what the editor sets up for it,
    // and no system dialog opens.
    editor->sketchHooks.launchChooser = [] (const juce::String&, const juce::File&, const juce::String&, bool,
                                            std::function<void (const juce::File&)>) {};
    editor->saveRenderedAudioAs (rendered, false);
    EXPECT_FALSE (editor->sketchHooks.chooserAsksBeforeReplacing);
    // Takes the place of the chooser's answer. The name already has the right extension and still
    // must not be overwritten without a question.
    editor->headerActions.copyRenderedAudio (rendered, "wav", existing);
    ASSERT_NE (question(), nullptr);
    EXPECT_EQ (existing.loadFileAsString(), "old");
    question()->onResult (true);
    EXPECT_EQ (existing.loadFileAsString(), "RIFF-render");
}

TEST_F (SaveAudioAsTest, AFailedCopyLeavesTheRender)
{
    const auto blocked = folder.getChildFile ("taken");
    blocked.createDirectory();
    blocked.getChildFile ("x").replaceWithText ("x");
    // "x" is a file, so nothing can be created beneath it. This makes the copy fail whatever
    // rights the user running the tests has.
    editor->headerActions.copyRenderedAudio (rendered, "wav", blocked.getChildFile ("x").getChildFile ("out.wav"));
    EXPECT_EQ (editor->roll.canvas.bannerTitle, "Could not save the audio");
    EXPECT_EQ (editor->roll.canvas.bannerText, "Check the folder's permissions and free space");
    // A failed save must not cost the user the render, which has to remain whole for another
    // attempt.
    EXPECT_EQ (rendered.loadFileAsString(), "RIFF-render");
}

} // namespace
} // namespace tq
