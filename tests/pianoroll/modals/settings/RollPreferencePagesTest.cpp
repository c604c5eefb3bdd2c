// The rows of the five preference pages: their texts per build, what each press stores, and
// the effects besides saving.

#include "SettingsModalFixture.h"

#include "app/ToolRegistry.h"
#include "app/UiStyle.h"
#include "pianoroll/modals/settings/RollBuildChecks.h"
#include "support/FakeXdgOpen.h"
#include "support/FileWriteCounter.h"
#include "support/ProcessorOfType.h"

#include <optional>

namespace tq::test
{

// A toggle row: its page, its control, the setting it flips and that setting's key in the file.
struct ToggleCase
{
    int tab;
    PrefControl control;
    // A pointer to member lets one loop read the same setting before and after a press, whichever
    // bool of AppSettings it is.
    bool AppSettings::*member;
    const char* key;
};

// Works the pages through page() and press(). page() selects a tab, paints it and hands back the
// texts it drew; press() does the same, then looks up a row by its control and value and presses
// its centre. The roll is made tall in SetUp so that a row's rectangle can be pressed without
// scrolling to it first.
class RollPreferencePagesTest : public SettingsModalTest
{
protected:
    void SetUp() override
    {
        SettingsModalTest::SetUp();
        roll->setSize (1046, 2400);  // every page fits without scrolling
        roll->preferencesOpen = true;
    }
    RollPreferencesLayout& layout() { return roll->settingsModals.prefs; }
    // Each text is on the page, after the one before it.
    static void expectInOrder (const juce::StringArray& texts, std::initializer_list<const char*> expected)
    {
        // Starting at -1 makes a missing text fail as well: indexOf gives -1 for it, and -1 is not
        // greater than -1. Only whole texts match, and a text that occurs twice is found at its
        // first place.
        int last = -1;
        for (const auto* t : expected)
        {
            const int i = texts.indexOf (t);
            EXPECT_GT (i, last) << t;
            last = i;
        }
    }
    juce::StringArray page (int tab)
    {
        // The selected tab lives in the shared AppSettings, not in the roll, so it stays selected
        // for later paints until another call changes it.
        AppSettings::getInstance().prefsTab2 = tab;
        paintSlot (PaintSlot::preferencesModal);
        return layout().pageTexts;
    }
    // A negative value matches the first row of the control, which suits toggles; choice rows need
    // the value of the segment. The result points into layout().rows, so use it before the page is
    // painted again.
    const RollPrefHit* row (PrefControl control, int value = -1)
    {
        for (const auto& r : layout().rows)
            if (r.control == control && (value < 0 || r.value == value))
                return &r;
        return nullptr;
    }
    void press (int tab, PrefControl control, int value = -1)
    {
        // Painting first brings the rows up to date for this tab; a rectangle left from another
        // page would send the press to the wrong place.
        page (tab);
        const auto* r = row (control, value);
        ASSERT_NE (r, nullptr);
        pressAt (r->rect.getCentre());
    }
};

TEST_F (RollPreferencePagesTest, GeneralPageWithoutFullscreenHooksOrBitwig)
{
    const auto texts = page (0);
    EXPECT_EQ (texts.indexOf ("Fullscreen"), -1);
    EXPECT_EQ (texts.indexOf ("Bitwig devices: per-note"), -1);
    expectInOrder (texts, { "UI Scale", "75%", "200%", "Window", "Navigation Bar", "Status Hints",
                            "Compatibility renderer (software)", "Privacy", "Share Basic Usage Data",
                            "(no address set - nothing is sent)",
                            "Optional: random app ID, version, OS, and DAW name.", "No license or music data. " });
    // The footer is the last text of a page, which is why it is looked up from the end. With no
    // processor set, only its beginning is checked here.
    EXPECT_TRUE (texts[texts.size() - 1].startsWith ("Tonquill v0.9.10.0"));
}

TEST_F (RollPreferencePagesTest, FullscreenRowFollowsTheHooks)
{
    bool full = false;
    int toggles = 0;
    // Setting the two hooks is what brings the row onto the page; the test before this one sets
    // neither and finds no row.
    roll->isFullscreen = [&full] { return full; };
    roll->onToggleFullscreen = [&toggles] { ++toggles; };
    const auto texts = page (0);
    EXPECT_GT (texts.indexOf ("Fullscreen"), texts.indexOf ("Status Hints"));
    // The text after a label is its sub-label, so the key hint is found one place further on.
    EXPECT_EQ (texts[texts.indexOf ("Fullscreen") + 1], "(F11)");
    press (0, PrefControl::fullscreen);
    EXPECT_EQ (toggles, 1);
}

TEST_F (RollPreferencePagesTest, TogglesFlipTheirSettingAndSaveAtOnce)
{
    const ToggleCase cases[] = {
        { 0, PrefControl::statusHints, &AppSettings::showStatusHints, "showStatusHints" },
        { 0, PrefControl::softwareRenderer, &AppSettings::useSoftwareRenderer, "useSoftwareRenderer" },
        { 1, PrefControl::holdErase, &AppSettings::holdEraseHover, "holdEraseHover" },
        { 2, PrefControl::freeTransform, &AppSettings::freeTransformShortcut, "freeTransformShortcut" },
        { 2, PrefControl::lfoRail, &AppSettings::showLfoGenesis, "showLfoGenesis" },
        { 3, PrefControl::hideGhosts, &AppSettings::hideGhostsDuringPlayback, "hideGhostsDuringPlayback" },
        { 3, PrefControl::stopLine, &AppSettings::showStopLine2, "showStopLine2" },
        { 3, PrefControl::startLine, &AppSettings::showStartLine, "showStartLine" },
        { 3, PrefControl::noteStrike, &AppSettings::noteStrikeAnim, "noteStrikeAnim" },
        { 3, PrefControl::chordReadout, &AppSettings::showChordReadout, "showChordReadout" },
        { 4, PrefControl::autosave, &AppSettings::autosaveEnabled, "autosaveEnabled" },
    };
    auto& settings = AppSettings::getInstance();
    for (const auto& c : cases)
    {
        // The starting value is read and not assumed, so the test holds whatever the setting's
        // default is.
        const bool before = settings.*c.member;
        press (c.tab, c.control);
        EXPECT_EQ (settings.*c.member, ! before) << c.key;
        // If no value can be read from the file, only the setting in memory is checked.
        if (const auto v = settingsFileValue (c.key); v.isNotEmpty())
        {
            EXPECT_EQ (v, before ? "false" : "true") << c.key;
        }
        EXPECT_TRUE (roll->preferencesOpen) << c.key;
    }
}

TEST_F (RollPreferencePagesTest, ChoiceRowsStoreTheirValues)
{
    struct Case
    {
        int tab;
        PrefControl control;
        int value;
        // The settings differ in type, so each row brings its own reader; the bools are turned
        // into 0 or 1 to compare with the segment's value.
        std::function<int()> read;
    };
    auto& s = AppSettings::getInstance();
    const Case cases[] = {
        { 1, PrefControl::rightClickPoints, 0, [&s] { return s.rightClickPointsMode; } },
        { 1, PrefControl::rightClickNotes, 1, [&s] { return s.rightClickMode; } },
        { 2, PrefControl::transposeFollow, 2, [&s] { return s.transposeFollow; } },
        { 2, PrefControl::assignWidth, 3, [&s] { return s.assignWidthSource; } },
        { 3, PrefControl::pitchLabels, 0, [&s] { return s.pitchLabelsCents ? 1 : 0; } },
        { 4, PrefControl::autosaveEvery, 10, [&s] { return s.autosaveIntervalMin; } },
        { 4, PrefControl::autosaveKeep, 20, [&s] { return s.autosaveKeep; } },
        { 4, PrefControl::autosaveWhere, 1, [&s] { return s.autosaveNextToSketch ? 1 : 0; } },
    };
    for (const auto& c : cases)
    {
        press (c.tab, c.control, c.value);
        EXPECT_EQ (c.read(), c.value) << static_cast<int> (c.control);
    }
    s.assignWidthSource = 0;
}

TEST_F (RollPreferencePagesTest, IntervalOutsideTheListSelectsNothing)
{
    auto& s = AppSettings::getInstance();
    // 3 is not one of the offered intervals 1, 2, 5 and 10, so no segment may look selected, not
    // even the nearest one.
    s.autosaveIntervalMin = 3;
    // page() returns only the texts, and this test needs the pixels, so it selects the tab and
    // paints by itself.
    const auto image = [this]
    {
        AppSettings::getInstance().prefsTab2 = 4;
        return paintSlot (PaintSlot::preferencesModal);
    }();
    const auto accent = getTheme().getAccentColour();
    for (const int minutes : { 1, 2, 5, 10 })
    {
        const auto* r = row (PrefControl::autosaveEvery, minutes);
        ASSERT_NE (r, nullptr);
        // The sample lies on the segment's centre line, 4 px above its bottom edge, and must stay
        // clearly apart from the scaled accent there.
        const auto c = image.getPixelAt (juce::roundToInt (r->rect.getCentreX()), juce::roundToInt (r->rect.getBottom() - 4.0f));
        EXPECT_FALSE (near (c, modalScaled (accent, 0.714f), 25)) << minutes;
    }
    press (4, PrefControl::autosaveEvery, 2);
    EXPECT_EQ (s.autosaveIntervalMin, 2);
    // The path may be only a part of a longer text, and indexOf finds whole texts only, so the
    // page is joined and searched with contains.
    EXPECT_TRUE (page (4).joinIntoString (" ").contains (getAutosavesFolder().getFullPathName()));
}

TEST_F (RollPreferencePagesTest, HoldEraseLabelNamesTheBoundKey)
{
    auto& registry = AppSettings::getInstance().getRegistry();
    // The key's name comes from the registry, so the expected label follows the binding and does
    // not fix one key in the test.
    const auto key = registry.getKeyText (ToolActionId::holdErase);
    EXPECT_NE (page (1).indexOf ("Hold-to-erase: erase on hover (" + key + ")"), -1);
}

TEST_F (RollPreferencePagesTest, AutoExpandOffResetsTheTimelineOnlyWhenSwitchedOff)
{
    auto& s = AppSettings::getInstance();
    // Starting from off, the first press switches it on and must leave the 200 beats alone; only
    // the second, which switches it off, brings the timeline back to 64.
    s.autoExpandTimeline = false;
    roll->timelineBeats = 200;
    press (2, PrefControl::autoExpand);
    EXPECT_TRUE (s.autoExpandTimeline);
    EXPECT_EQ (roll->timelineBeats, 200);
    press (2, PrefControl::autoExpand);
    EXPECT_FALSE (s.autoExpandTimeline);
    EXPECT_EQ (roll->timelineBeats, 64);
}

TEST_F (RollPreferencePagesTest, EffectsBesidesSaving)
{
    auto& s = AppSettings::getInstance();
    // View Before Bar 1 off clamps the view start
    s.viewBeforeBarOne = true;
    roll->viewStartBeat = -3.0f;
    // The setting was on and the view began three beats before bar 1; switching it off must move
    // the start to 0 in the same press, not at some later scroll.
    press (2, PrefControl::viewBeforeBarOne);
    EXPECT_EQ (roll->viewStartBeat, 0.0f);
    // Navigation Bar follows into the roll
    s.navBarVisible = true;
    // The setting was true, so this press hides the bar; the roll has a flag of its own, and that
    // copy has to change too.
    press (0, PrefControl::navBar);
    EXPECT_FALSE (roll->navBarVisible);
    // Header Waveform calls the editor's hook
    int scopeCalls = 0;
    roll->settingsHooks.headerScopeChanged = [&scopeCalls] { ++scopeCalls; };
    press (3, PrefControl::headerWaveform);
    EXPECT_EQ (scopeCalls, 1);
    // Game Controller starts and stops the manager and clears the crosshair
    std::vector<bool> runs;
    roll->settingsHooks.setGamepadRunning = [&runs] (bool run) { runs.push_back (run); return true; };
    // Starting from off fixes the order of the recorded calls: the first press asks for a start
    // and the second for a stop, giving { true, false }.
    s.gamepadEnabled = false;
    press (1, PrefControl::gamepad);
    // Set by hand between the two presses, so that switching off has an active crosshair to clear.
    roll->gamepad.active = true;
    press (1, PrefControl::gamepad);
    EXPECT_EQ (runs, (std::vector<bool> { true, false }));
    EXPECT_FALSE (roll->gamepad.active);
    // Delete Animation off clears the running strikes
    s.deleteAnimation = true;
    // One empty strike is enough to show that the list is cleared; with an empty list the check
    // would pass without the press doing anything.
    roll->noteStrikes.push_back ({});
    press (3, PrefControl::deleteAnimation);
    EXPECT_TRUE (roll->noteStrikes.empty());
}

TEST_F (RollPreferencePagesTest, ShortcutButtonsOpenTheSheet)
{
    // The row's value tells the two buttons apart: both open the sheet, but only the one with
    // value 1 opens the key editor in it.
    for (const int editKeys : { 0, 1 })
    {
        roll->preferencesOpen = true;
        roll->shortcutOverlayOpen = false;
        // A search left over from earlier must be gone when the sheet opens, so that it does not
        // hide entries.
        roll->shortcutSheet.searchText = "abc";
        press (1, PrefControl::shortcuts, editKeys);
        EXPECT_FALSE (roll->preferencesOpen);
        EXPECT_TRUE (roll->shortcutOverlayOpen);
        EXPECT_EQ (roll->shortcutSheet.keyEditorOpen, editKeys == 1);
        EXPECT_TRUE (roll->shortcutSheet.searchText.isEmpty());
    }
    roll->shortcutOverlayOpen = false;
}

TEST_F (RollPreferencePagesTest, UiScaleSegmentStoresTheScale)
{
    auto& s = AppSettings::getInstance();
    // The segment's value is the scale in percent, and the same number is stored in the settings
    // and in the file.
    press (0, PrefControl::uiScale, 150);
    EXPECT_EQ (s.getUiScalePercent(), 150);
    if (const auto v = settingsFileValue ("uiScale"); v.isNotEmpty())
    {
        EXPECT_EQ (v, "150");
    }
}

TEST_F (RollPreferencePagesTest, OpenTheAutosaveFolderRunsTheOpenerWithTheFolder)
{
    FakeXdgOpen opener;
    roll->settingsHooks.openFolder = [] (const juce::File& f) { return platform::openFolder (f); };
    // With the folder removed, the press has to create it before it hands it to the opener.
    getAutosavesFolder().deleteRecursively();
    press (4, PrefControl::openAutosaveFolder);
    EXPECT_TRUE (getAutosavesFolder().isDirectory());
    // One argument is expected, the full path; a path with spaces must arrive as a single text.
    EXPECT_EQ (opener.waitForArguments(), juce::StringArray (getAutosavesFolder().getFullPathName()));
}

TEST_F (RollPreferencePagesTest, FilesPageTexts)
{
    auto& s = AppSettings::getInstance();
    s.autosaveNextToSketch = true;
    const auto texts = page (4);
    const char* const expected[] = { "Autosave", "Every", "1 min", "10 min", "How many to keep, per sketch", "Keep 20", "Where",
                                     "Tonquill folder", "Next to the sketch", "Open the autosave folder" };
    // Unlike in expectInOrder, a missing text does not lower the mark: max keeps the last place
    // found, so the texts after the gap are still held to their order.
    int last = -1;
    for (const auto* t : expected)
    {
        const int i = texts.indexOf (t);
        EXPECT_GT (i, last) << t;
        last = std::max (last, i);
    }
    // A wrapped help text is stored line by line, so the page is joined with spaces before a whole
    // sentence is searched for.
    EXPECT_NE (texts.joinIntoString (" ").indexOf ("next to the sketch (the Tonquill folder until it has been saved)"), -1);
}

TEST_F (RollPreferencePagesTest, PitchLabelsExplainBothWaysAboveTheirStrip)
{
    const auto texts = page (3);
    const auto joined = texts.joinIntoString (" ");
    const int caption = texts.indexOf ("Pitch labels");
    const int help = joined.indexOf (juce::String::fromUTF8 ("Cents: E6 +4st, then -13.69\xc2\xa2 only when a point is off the key"));
    EXPECT_GE (caption, 0);
    EXPECT_NE (help, -1) << "no help text under \"Pitch labels\"";
    EXPECT_NE (joined.indexOf ("Semitones: G6 +2.5st."), -1);
    // the help's lines come between the caption and the strip
    const int cents = texts.indexOf ("Cents");
    // "Cents" here is the strip's segment, since the help line starts with "Cents:" and does not
    // match as a whole. It has to lie at least two places after the caption, which leaves room for
    // one help line or more between them.
    ASSERT_GT (cents, caption + 1);
    EXPECT_EQ (texts[caption + 1].substring (0, 6), "Cents:");
    EXPECT_GT (texts.indexOf ("Semitones"), cents);
}

TEST_F (RollPreferencePagesTest, FooterNamesTheBuild)
{
    const auto dot = juce::String::fromUTF8 ("  \xc2\xb7  ");
    const std::pair<juce::AudioProcessor::WrapperType, const char*> builds[] = {
        { juce::AudioProcessor::wrapperType_Standalone, "Standalone" },
        { juce::AudioProcessor::wrapperType_VST3, "VST3" },
    };
    for (const auto& [type, word] : builds)
    {
        auto processor = makeProcessorOfType (type);
        // The processor lives for one turn of the loop only, so the roll's pointer is cleared at
        // the end of the turn, before the processor is destroyed.
        roll->processor = processor.get();
        for (int tab = 0; tab < 5; ++tab)
        {
            const auto texts = page (tab);
            EXPECT_EQ (texts[texts.size() - 1], "Tonquill v0.9.10.0" + dot + word) << word << " " << tab;
            // No page of these two builds may offer the per-note row, which the next test finds in
            // a CLAP build under Bitwig.
            EXPECT_EQ (texts.indexOf ("Bitwig devices: per-note"), -1) << word;
        }
        roll->processor = nullptr;
    }
}

TEST_F (RollPreferencePagesTest, ClapInBitwigPagesShowThePerNoteRowAndNameTheBuild)
{
    auto processor = makeProcessorOfType (juce::AudioProcessor::wrapperType_Undefined);
    roll->processor = processor.get();
    bool bitwig = true;
    auto& checks = rollBuildChecks();
    // rollBuildChecks() gives a reference to shared checks, so a copy is kept and put back at the
    // end. Without that, later tests would see a CLAP build, and bitwigHost would refer to a local
    // variable that is gone.
    const auto saved = checks;
    // The processor itself is made with an undefined wrapper type; it is this replaced check that
    // makes the pages treat it as a CLAP build.
    checks.wrapperKind = [] (const juce::AudioProcessor&) { return WrapperKind::clap; };
    checks.bitwigHost = [&bitwig] { return bitwig; };
    auto& s = AppSettings::getInstance();
    s.clapNoteExpressions = false;
    const auto dot = juce::String::fromUTF8 ("  \xc2\xb7  ");

    const auto general = page (0);
    expectInOrder (general, { "UI Scale", "Compatibility renderer (software)", "Bitwig devices: per-note", "(CLAP, experimental)",
                              "Privacy", "Share Basic Usage Data" });
    EXPECT_NE (general.joinIntoString (" ").indexOf (
                   "Bends each note in Polymer and Bitwig's other devices. VST3 MPE synths then need Use MPE."),
               -1);
    for (int tab = 0; tab < 5; ++tab)
    {
        const auto texts = page (tab);
        EXPECT_EQ (texts[texts.size() - 1], "Tonquill v0.9.10.0" + dot + "CLAP") << tab;
        // Only page 0 has the row, while the footer names the build on all five.
        if (tab > 0)
        {
            EXPECT_EQ (texts.indexOf ("Bitwig devices: per-note"), -1) << tab;
        }
    }

    // switched on: internal audio goes off, the sub-label counts what was sent
    EXPECT_TRUE (processor->internalAudioEnabled.load());
    press (0, PrefControl::clapNotes);
    EXPECT_TRUE (s.clapNoteExpressions);
    EXPECT_FALSE (processor->internalAudioEnabled.load());
    // Nothing has been played since the switch, so the sub-label asks for notes instead of giving
    // a count.
    EXPECT_EQ (page (0)[page (0).indexOf ("Bitwig devices: per-note") + 1], "(on: play something)");
    // The second press turns internal audio on again, because it was this row that had turned it
    // off.
    press (0, PrefControl::clapNotes);
    EXPECT_FALSE (s.clapNoteExpressions);
    EXPECT_TRUE (processor->internalAudioEnabled.load()) << "switched back on by the row that switched it off";

    // the same build in another host has no row
    bitwig = false;
    EXPECT_EQ (page (0).indexOf ("Bitwig devices: per-note"), -1);
    roll->processor = nullptr;
    checks = saved;
}

TEST_F (RollPreferencePagesTest, EachToggleWritesTheFileOnceAndASliderOnlyOnItsRelease)
{
    auto& settings = AppSettings::getInstance();
    // Saving first makes sure that the file exists before the counter starts to watch it.
    settings.saveSettings();
    FileWriteCounter writes (settings.getFile());
    ASSERT_TRUE (writes.isWatching());
    // takeWrites() returns the count and starts it again, so this call drops whatever was counted
    // before the first press.
    writes.takeWrites();

    const ToggleCase toggles[] = {
        { 0, PrefControl::statusHints, &AppSettings::showStatusHints, "showStatusHints" },
        { 0, PrefControl::softwareRenderer, &AppSettings::useSoftwareRenderer, "useSoftwareRenderer" },
        { 2, PrefControl::lfoRail, &AppSettings::showLfoGenesis, "showLfoGenesis" },
        { 3, PrefControl::stopLine, &AppSettings::showStopLine2, "showStopLine2" },
        { 4, PrefControl::autosave, &AppSettings::autosaveEnabled, "autosaveEnabled" },
    };
    // Without a Python that has json, the values in the file are not compared, but the number of
    // writes still is.
    const bool python = findPythonWith ("json").isNotEmpty();
    for (const auto& c : toggles)
        for (int round = 0; round < 2; ++round)
        {
            // Two rounds press the same toggle on and off again, so both directions are counted
            // and the setting ends as it began.
            const bool before = settings.*c.member;
            press (c.tab, c.control);
            EXPECT_EQ (writes.takeWrites(), 1) << c.key << " round " << round;
            if (python)
            {
                EXPECT_EQ (settingsFileValue (c.key), before ? "false" : "true") << c.key;
            }
        }

    // the wheel-speed slider: pressed, dragged in steps, released
    settings.mouseWheelSpeed = 1.0f;
    settings.saveSettings();
    // The save above is a write too and has to be taken out of the count before the slider is
    // touched.
    writes.takeWrites();
    page (1);
    // A copy of the rectangle, so the points computed from it stay the same while the slider is
    // dragged.
    const auto track = layout().speedTracks[1];
    ASSERT_FALSE (track.isEmpty());
    const auto at = [&track] (float t) { return juce::Point<float> (track.getX() + t * track.getWidth(), track.getCentreY()); };
    pressAt (at (0.6f));
    for (const float t : { 0.65f, 0.7f, 0.75f, 0.8f, 1.0f })
    {
        auto p = pointer (at (t));
        // The pointer moves on, but the press position stays where the button went down, as in a
        // real drag.
        p.pressPosition = at (0.6f);
        roll->dragAt (p);
    }
    // The last step is at the end of the track, which is the top speed of 4.0. The value follows
    // the drag at once, although the file does not.
    EXPECT_EQ (settings.mouseWheelSpeed, 4.0f);
    EXPECT_EQ (writes.takeWrites(), 0) << "nothing is written while the slider moves";
    // The release is the one moment that writes, so a drag of any length costs a single save.
    roll->releaseAt (pointer (at (1.0f)));
    EXPECT_EQ (writes.takeWrites(), 1);
    if (python)
    {
        EXPECT_EQ (settingsFileValue ("mouseWheelSpeed").getFloatValue(), 4.0f);
    }
}

} // namespace tq::test

namespace tq::test
{

// Every section title of a page is drawn as the others are: the same type at the same place above
// its first row, with the section gap above it. Measured on the painted page: a title's ink is
// the band of accent pixels nearest above its first row's top; its size is the width of that ink.
TEST_F (RollPreferencePagesTest, SectionTitlesShareTheirSizeAndGap)
{
    struct Title
    {
        int tab;
        const char* text;
        PrefControl firstRow;
        bool helpUnder = false;  // a help text lies between the title and its first row
    };
    // Titles of one page stand next to each other, from the top down, because the gap check looks
    // at the entry before to see whether a new page starts. The first entry is the measure for the
    // others, so it must be one without help text under it.
    const Title titles[] = {
        { 1, "Right-Click", PrefControl::rightClickPoints }, { 1, "Keys & Controllers", PrefControl::holdErase },
        { 1, "Shortcuts", PrefControl::shortcuts },          { 3, "Playback", PrefControl::hideGhosts },
        { 3, "Roll & Header", PrefControl::chordReadout },   { 3, "Pitch labels", PrefControl::pitchLabels, true },
        { 0, "UI Scale", PrefControl::uiScale },             { 0, "Window", PrefControl::navBar },
        { 0, "Privacy", PrefControl::usageData },            { 2, "Editing", PrefControl::autoExpand },
        { 2, "Assign Width", PrefControl::assignWidth },     { 4, "Autosave", PrefControl::autosave },
    };
    auto& theme = getTheme();
    // The skin is shared by the whole program, so its index is kept here and set back after both
    // scales.
    const int savedSkin = theme.current;
    theme.setSkinIndex (0);
    for (const int scale : { 100, 200 })
    {
        setScale (scale);
        const float s = static_cast<float> (scale) / 100.0f;
        // Per title found: how far its ink's top lies above its first row.
        std::vector<std::optional<int>> measured;
        for (const auto& t : titles)
        {
            SCOPED_TRACE (juce::String (t.text) + " at " + juce::String (scale));
            AppSettings::getInstance().prefsTab2 = t.tab;
            paintSlot (PaintSlot::preferencesModal);
            const auto image = paintSlot (PaintSlot::preferencesModal);
            const auto accent = theme.getAccentColour();
            // top starts far below any page and shrinks to the highest rectangle of the first row,
            // since a strip has one per segment. left and right take in the rows of the whole
            // page.
            float top = 1.0e9f, left = 1.0e9f, right = 0.0f;
            for (const auto& r : layout().rows)
            {
                if (r.control == t.firstRow && r.rect.getY() < top)
                    top = r.rect.getY();
                left = std::min (left, r.rect.getX());
                right = std::max (right, r.rect.getRight());
            }
            ASSERT_LT (top, 1.0e8f);
            ASSERT_GT (right, left);
            const float width = right - left;
            // Only the left 30% of the rows is searched for a title, so accent colour further
            // right does not count. With left 100 and width 500 that is x from 100 to 249.
            const int x0 = juce::roundToInt (left), x1 = juce::roundToInt (left + 0.3f * width);
            // The first skin's accent is green: a pixel with a good part of it is far greener
            // than red or blue, unlike the white labels and slate help texts.
            ASSERT_GT (accent.getGreen() - std::max (accent.getRed(), accent.getBlue()), 120);
            const auto accentAt = [&] (int x, int y)
            {
                // The green excess must be at least 50. White gives 255 - 255 = 0 and any grey
                // gives 0 as well, so labels do not count.
                const auto c = image.getPixelAt (x, y);
                return c.getGreen() - std::max (c.getRed(), c.getBlue()) >= 50;
            };
            const auto accentRow = [&] (int y)
            {
                for (int x = x0; x < x1; ++x)
                    if (accentAt (x, y))
                        return true;
                return false;
            };
            const auto inkRow = [&] (int y)
            {
                // The background is taken from the margin on the same line, 6 px left of the rows,
                // so a background that changes from top to bottom is not mistaken for ink.
                const auto margin = image.getPixelAt (x0 - juce::roundToInt (6.0f * s), y);
                for (int x = x0; x < juce::roundToInt (left + width); ++x)
                    if (! near (image.getPixelAt (x, y), margin, 30))
                        return true;
                return false;
            };
            int y = juce::roundToInt (top - 2.0f * s) - 1;  // above a lit segment's outline
            // The search goes up 40 px at 100%, or 80 when a help text lies between, so a missing
            // title is reported and the one of the section above is not taken instead.
            const int limit = y - juce::roundToInt ((t.helpUnder ? 80.0f : 40.0f) * s);
            while (y > limit && ! accentRow (y))
                --y;
            // An empty entry is added before anything can skip the title, which keeps measured and
            // titles in step by index.
            measured.emplace_back();
            if (y <= limit)
            {
                ADD_FAILURE() << "no title in the accent above the row";
                continue;
            }
            const int inkBottom = y;
            while (accentRow (y))
                --y;
            const int inkTop = y + 1;
            int gap = 0;
            // Counts the lines without any ink above the title, whatever their colour; the limit
            // of 200 ends the loop when nothing lies above.
            while (! inkRow (y) && gap < 200)
                --y, ++gap;

            // The title's ink from its first to its last accent column, against the width of the
            // text in the section captions' type.
            int first = -1, last = -1;
            // This goes over the full width and not just the left 30%, so that a long title is
            // measured to its end. One accent pixel is enough for a column, and the break then
            // moves on to the next.
            for (int x = x0; x < juce::roundToInt (left + width); ++x)
                for (int row = inkTop; row <= inkBottom; ++row)
                    if (accentAt (x, row))
                    {
                        first = first < 0 ? x : first;
                        last = x;
                        break;
                    }
            // (the ink runs a little short of the advance: the outer glyphs' side bearings)
            const float typeWidth = makeJuraSemiBoldFont (13.5f).getStringWidthFloat (t.text);
            const float ofType = static_cast<float> (last - first + 1) / typeWidth;
            EXPECT_GT (ofType, 0.92f) << "the title's type is smaller than the section captions'";
            EXPECT_LT (ofType, 1.04f) << "the title's type is larger than the section captions'";
            // With a help text between, the distance to the row says nothing about the title's
            // place, so the entry stays empty and the comparison below passes over it.
            if (! t.helpUnder)
                measured.back() = juce::roundToInt (top) - inkTop;
            EXPECT_GE (inkBottom - inkTop + 1, juce::roundToInt (7.0f * s)) << "the title's type";
            // The first title of a page has no section above it, so no gap is asked for. The entry
            // before is read only after the test for the first element has failed, so the pointer
            // never goes in front of the array.
            const bool firstOfPage = &t == &titles[0] || t.tab != (&t - 1)->tab;
            if (! firstOfPage)
            {
                EXPECT_GE (gap, juce::roundToInt (12.0f * s)) << "the section gap above the title";
            }
        }
        // Without the first title's distance there is nothing to compare with, so the test ends
        // here.
        ASSERT_TRUE (measured[0].has_value());
        for (size_t i = 1; i < measured.size(); ++i)
            if (measured[i])
            {
                // One pixel of difference is allowed, as row tops can lie between pixels and are
                // rounded.
                EXPECT_NEAR (*measured[i], *measured[0], 1)
                    << titles[i].text << " sits as \"" << titles[0].text << "\" does at " << scale;
            }
    }
    theme.setSkinIndex (savedSkin);
}

} // namespace tq::test
