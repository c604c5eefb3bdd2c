// Chop presets: the bytes of the default preset, reading with the table's clamps, the menu,
// loading into the dialog and the save flow with its question and warning.

#include "tools/generators/ChopPresetFile.h"

#include "tools/LibraryFakes.h"
#include "tools/timing/LibraryFile.h"

#include <gtest/gtest.h>

namespace tq::test
{
namespace
{

// Turns a whole menu into one string, so a single comparison covers order, ids, texts and flags.
// An enabled, ticked item 2 named b becomes "2 b (ticked)"; a separator becomes "---" and its id
// is dropped.
juce::String menuText (const LibraryMenu& menu)
{
    juce::StringArray lines;
    for (const auto& item : menu)
        lines.add (item.kind == LibraryMenuItem::Kind::separator
                       ? juce::String ("---")
                       : juce::String (item.id) + " " + item.text + (item.enabled ? "" : " (disabled)")
                             + (item.ticked ? " (ticked)" : ""));
    return lines.joinIntoString ("|");
}

// Writes the JSON of a flat curve by hand: two points, t 0.0 and 1.0, both with v 1.0 and the rest
// zero or false. The last member of an object takes no comma after its closing bracket, so last
// must be true there.
juce::String flatCurveText (const char* key, bool last)
{
    juce::String s;
    s << "  \"" << key << "\": [\r\n";
    for (int i = 0; i < 2; ++i)
        s << "    {\r\n      \"t\": " << (i == 0 ? "0.0" : "1.0") << ",\r\n      \"v\": 1.0,\r\n      \"hix\": 0.0,\r\n"
          << "      \"hiy\": 0.0,\r\n      \"hox\": 0.0,\r\n      \"hoy\": 0.0,\r\n      \"hb\": false\r\n    }"
          << (i == 0 ? ",\r\n" : "\r\n");
    s << "  ]" << (last ? "\r\n" : ",\r\n");
    return s;
}

TEST (ChopPresetFile, DefaultSettingsGoldenBytes)
{
    // The comparison is exact: it fixes the member order, the CRLF line ends, the two-space indent
    // and 1.0 rather than 1 for whole doubles. No line end follows the closing brace.
    const auto expected = juce::String ("{\r\n  \"version\": 1,\r\n  \"mode\": 0,\r\n  \"slices\": 4,\r\n  \"gap\": 0.1,\r\n"
                                        "  \"followCurve\": true,\r\n  \"rate\": 1.0,\r\n  \"rhythm\": \"Dotted 8th\",\r\n")
                          + flatCurveText ("speedEnv", false) + flatCurveText ("gapEnv", false)
                          + flatCurveText ("velocityEnv", true) + "}";
    EXPECT_EQ (chopPresetText (ChopSettings {}, "Dotted 8th"), expected);

    // no rhythm name: no member; an empty curve: null
    ChopSettings s;
    s.gapCurve.clear();
    const auto text = chopPresetText (s, {});
    EXPECT_FALSE (text.contains ("\"rhythm\""));
    EXPECT_TRUE (text.contains ("\"gapEnv\": null,\r\n"));
}

TEST_F (LibraryFolders, EditedPresetRoundTripsAndPythonReadsIt)
{
    // Apart from the gap curve, the values set here differ from the defaults, so a member lost in
    // writing or reading would come back as its default and fail its check.
    ChopSettings s;
    s.mode = 1;
    s.slices = 37;
    s.gap = 0.35;
    s.followCurve = false;
    s.rate = 2.5;
    s.speedCurve = { ccPoint (0, 0.2), ccPoint (0.4, 1.7, -0.1, 0.2, 0.1, -0.2, true), ccPoint (1, 0.5) };
    s.velocityCurve = { ccPoint (0, 1), ccPoint (1, 0.25) };
    const auto file = getChopPresetsFolder().getChildFile ("Edited.tqchop");
    ASSERT_TRUE (writeLibraryText (file, chopPresetText (s, "My Groove")));
    const auto read = readChopPresetFile (file);
    ASSERT_TRUE (read.has_value());
    EXPECT_EQ (read->mode, 1);
    EXPECT_EQ (read->rhythm, "My Groove");
    EXPECT_EQ (read->slices, 37);
    // Doubles are compared exactly, so the text must carry enough digits for 0.35 to read back as
    // the same double.
    EXPECT_EQ (read->gap, 0.35);
    EXPECT_FALSE (read->followCurve);
    EXPECT_EQ (read->rate, 2.5);
    EXPECT_TRUE (samePoints (read->speedEnv, s.speedCurve));  // values are neither clamped nor sorted
    EXPECT_TRUE (samePoints (read->gapEnv, ChopSettings::flatCurve()));
    EXPECT_TRUE (samePoints (read->velocityEnv, s.velocityCurve));
    const auto python = readWithPythonJson (file);
    if (python.isNotEmpty())
    {
        EXPECT_TRUE (python.contains ("\"rhythm\":\"My Groove\"")) << python;
        EXPECT_TRUE (python.contains ("\"slices\":37")) << python;
    }
}

TEST (ChopPresetFile, ReaderDefaultsAndClampsTable)
{
    struct Case
    {
        const char* json;
        int mode, slices;
        double gap;
        bool follow;
        double rate;
    };
    // The limits are 0 to 1 for mode, 2 to 256 for slices, 0 to 0.99 for gap and 0.1 to 8 for
    // rate. Finite values outside them move to the nearer limit, so 1e300 slices become 256, but
    // null and the infinite 1e999 fall back to the default. Numbers in quotes are converted; "abc"
    // ends at the lower rate limit 0.1, not the default 1.0. Fractions are cut, not rounded: 12.9
    // gives 12 and 0.99 gives 0. Member names are matched by case, so "Slices" is ignored.
    const Case cases[] = {
        { "{}", 0, 4, 0.1, true, 1.0 },
        { "{\"slices\": 1, \"gap\": 1.5, \"rate\": 0, \"mode\": 7}", 1, 2, 0.99, true, 0.1 },
        { "{\"slices\": 999, \"gap\": -1, \"rate\": 99, \"mode\": -3}", 0, 256, 0.0, true, 8.0 },
        { "{\"slices\": \"7\", \"gap\": \"0.5\", \"followCurve\": false, \"rate\": \"abc\"}", 0, 7, 0.5, false, 0.1 },
        { "{\"slices\": 12.9, \"mode\": 0.99, \"followCurve\": 0}", 0, 12, 0.1, false, 1.0 },
        { "{\"slices\": null, \"gap\": 1e999, \"rate\": -1e999, \"followCurve\": null}", 0, 4, 0.1, true, 1.0 },
        { "{\"Slices\": 9, \"MODE\": 1, \"version\": 99, \"other\": [1]}", 0, 4, 0.1, true, 1.0 },
        { "{\"slices\": 1e300, \"mode\": true}", 1, 256, 0.1, true, 1.0 },
    };
    for (const auto& c : cases)
    {
        const auto read = parseChopPreset (c.json);
        ASSERT_TRUE (read.has_value()) << c.json;
        EXPECT_EQ (read->mode, c.mode) << c.json;
        EXPECT_EQ (read->slices, c.slices) << c.json;
        EXPECT_EQ (read->gap, c.gap) << c.json;
        EXPECT_EQ (read->followCurve, c.follow) << c.json;
        EXPECT_EQ (read->rate, c.rate) << c.json;
    }
    // curves that are null, missing, one point or no array load the flat default
    for (const char* curve : { "null", "[{\"t\": 0.5, \"v\": 0}]", "5", "{}", "[]" })
    {
        const auto read = parseChopPreset (juce::String ("{\"speedEnv\": ") + curve + "}");
        ASSERT_TRUE (read.has_value()) << curve;
        EXPECT_TRUE (samePoints (read->speedEnv, ChopSettings::flatCurve())) << curve;
        EXPECT_TRUE (samePoints (read->gapEnv, ChopSettings::flatCurve())) << curve;
    }
    // These give no preset at all, unlike a bad member, which falls back or is clamped. An integer
    // beyond 64 bits fails the whole text, though 1e300 for the same member is clamped above.
    for (const char* bad : { "[1]", "", "{\"slices\": ", "\"x\"", "{\"slices\": 99999999999999999999}" })
        EXPECT_FALSE (parseChopPreset (bad).has_value()) << bad;
}

TEST_F (LibraryFolders, LoadingFollowsTheStoredOrderAndFindsNewRhythmsByRescan)
{
    const auto folder = getChopPresetsFolder();
    const auto file = folder.getChildFile ("Groove.tqchop");
    file.replaceWithText ("{\"mode\": 1, \"rhythm\": \"Later\", \"slices\": 8, \"gap\": 0.2, \"followCurve\": false,"
                          " \"rate\": 3, \"speedEnv\": [{\"t\": 0, \"v\": 0.5}, {\"t\": 1, \"v\": 2}]}");
    FakeChopDialog dialog;
    // The preset stores its rhythm by name and the dialog selects by position. "Later" is not
    // found until the rescan brings in this list, where it stands at zero-based position 4.
    dialog.namesAfterRescan = { "Dotted 8th", "Swing", "Off-Beat", "Early", "Later" };
    ASSERT_TRUE (loadChopPresetFile (dialog, file));
    EXPECT_EQ (dialog.rescans, 1);
    EXPECT_EQ (dialog.settings.selectedRhythm, 4);
    EXPECT_EQ (dialog.settings.mode, 1);
    EXPECT_EQ (dialog.settings.slices, 8);
    EXPECT_EQ (dialog.settings.gap, 0.2);
    EXPECT_FALSE (dialog.settings.followCurve);
    EXPECT_EQ (dialog.settings.rate, 3.0);
    EXPECT_TRUE (samePoints (dialog.settings.speedCurve, { ccPoint (0, 0.5), ccPoint (1, 2) }));
    EXPECT_TRUE (samePoints (dialog.settings.gapCurve, ChopSettings::flatCurve()));
    EXPECT_EQ (dialog.presetName, "Groove");
    EXPECT_EQ (dialog.changes, 1);

    // a name found at once needs no rescan; one found nowhere keeps the selection
    FakeChopDialog other;
    other.settings.selectedRhythm = 2;
    file.replaceWithText ("{\"mode\": 1, \"rhythm\": \"Swing\"}");
    ASSERT_TRUE (loadChopPresetFile (other, file));
    EXPECT_EQ (other.settings.selectedRhythm, 1);
    EXPECT_EQ (other.rescans, 0);
    // An unknown rhythm costs one rescan and keeps position 1 from the load before, but it doesn't
    // fail the load: slices still becomes 16.
    file.replaceWithText ("{\"mode\": 1, \"rhythm\": \"Nowhere\", \"slices\": 16}");
    ASSERT_TRUE (loadChopPresetFile (other, file));
    EXPECT_EQ (other.settings.selectedRhythm, 1);
    EXPECT_EQ (other.rescans, 1);
    EXPECT_EQ (other.settings.slices, 16);

    // a slice-mode preset leaves the selected rhythm alone
    file.replaceWithText ("{\"mode\": 0, \"rhythm\": \"Off-Beat\"}");
    ASSERT_TRUE (loadChopPresetFile (other, file));
    EXPECT_EQ (other.settings.selectedRhythm, 1);
    EXPECT_EQ (other.settings.mode, 0);

    // no object: nothing changes
    FakeChopDialog untouched;
    // Valid JSON, but the outer value is an array, so the mode inside it must not be picked up.
    file.replaceWithText ("[{\"mode\": 1}]");
    EXPECT_FALSE (loadChopPresetFile (untouched, file));
    EXPECT_FALSE (loadChopPresetFile (untouched, folder.getChildFile ("missing.tqchop")));
    EXPECT_EQ (untouched.changes, 0);
    EXPECT_EQ (untouched.presetName, "");
}

TEST_F (LibraryFolders, MenuOfAnEmptyAndOfAFilledFolderAndItsResults)
{
    const auto folder = getChopPresetsFolder();
    EXPECT_EQ (folder, libraryFolder ("Chop Presets"));
    // The placeholder has id -1 and is disabled, while the save and folder entries stay usable
    // with no presets.
    EXPECT_EQ (menuText (buildChopPresetMenu (listChopPresets (folder), {})),
               "-1 No presets yet - set up a chop and hit Save (disabled)|---|9001 Save current as preset...|9002 Open presets folder");

    // The files are created out of order; the menu sorts them, drops the extension and leaves out
    // the .txt file.
    for (const char* name : { "b.tqchop", "A.tqchop", "c.tqchop", "other.txt" })
        folder.getChildFile (name).replaceWithText ("{\"slices\": 9}");
    const auto files = listChopPresets (folder);
    EXPECT_EQ (menuText (buildChopPresetMenu (files, "b")),
               "1 A|2 b (ticked)|3 c|---|9001 Save current as preset...|9002 Open presets folder");
    // The tick compares names by case, so "B" doesn't tick b.
    EXPECT_EQ (menuText (buildChopPresetMenu (files, "B")),
               "1 A|2 b|3 c|---|9001 Save current as preset...|9002 Open presets folder");

    FakePrompts prompts;
    FakeChopDialog dialog;
    bool open = true;
    // The target is looked up at the time of use and is null once the dialog has closed, so a late
    // result doesn't reach a dialog that is gone.
    ChopPresetTargetRef ref = [&]() -> ChopPresetTarget* { return open ? &dialog : nullptr; };
    // Preset ids count from 1 in list order, so 3 loads files[2], which is c.
    handleChopPresetMenuResult (3, files, prompts, ref);
    EXPECT_EQ (dialog.presetName, "c");
    EXPECT_EQ (dialog.settings.slices, 9);
    handleChopPresetMenuResult (chopPresetOpenFolderId, files, prompts, ref);
    ASSERT_EQ (prompts.revealed.size(), 1u);
    EXPECT_EQ (prompts.revealed[0], folder);
    handleChopPresetMenuResult (chopPresetSaveId, files, prompts, ref);
    ASSERT_EQ (prompts.choosers.size(), 1u);
    EXPECT_EQ (prompts.choosers[0].request.title, "Save Chop Preset");
    EXPECT_EQ (prompts.choosers[0].request.pattern, "*.tqchop");
    EXPECT_EQ (prompts.choosers[0].request.startFolder, folder);
    EXPECT_TRUE (prompts.choosers[0].request.save);
    // 0 is what a JUCE menu returns when dismissed, -1 is the disabled placeholder, 4 is one past
    // the three files and 9003 one past the folder entry. The counts below show that none of them
    // loads a preset or opens a chooser.
    for (int id : { 0, -1, 4, 9003 })
        handleChopPresetMenuResult (id, files, prompts, ref);
    open = false;
    handleChopPresetMenuResult (1, files, prompts, ref);
    EXPECT_EQ (dialog.presetName, "c");
    EXPECT_EQ (dialog.changes, 1);
    EXPECT_EQ (prompts.choosers.size(), 1u);
}

TEST_F (LibraryFolders, SaveAsksBeforeReplacingAnExistingPreset)
{
    const auto folder = getChopPresetsFolder();
    const auto groove = folder.getChildFile ("Groove.tqchop");
    groove.replaceWithText ("old");
    FakePrompts prompts;
    FakeChopDialog dialog;
    dialog.settings.slices = 12;
    ChopPresetTargetRef ref = [&dialog]() -> ChopPresetTarget* { return &dialog; };

    saveChopPreset (prompts, ref);
    // The chosen name has no extension, so a chooser would see no such file; the save adds .tqchop
    // and then finds the existing preset.
    prompts.choose (folder.getChildFile ("Groove"));
    ASSERT_EQ (prompts.questions.size(), 1u);
    EXPECT_EQ (prompts.questions[0].title, "Replace preset?");
    EXPECT_EQ (prompts.questions[0].message, "A Chop preset named \"Groove\" already exists. Replace it?");
    prompts.questions[0].done (false);
    EXPECT_EQ (groove.loadFileAsString(), "old");
    EXPECT_EQ (dialog.presetName, "");
    // Answers the same question again, now with yes: the refusal left the callback usable and the
    // file as it was.
    prompts.questions[0].done (true);
    EXPECT_EQ (parseChopPreset (groove.loadFileAsString())->slices, 12);
    EXPECT_EQ (dialog.presetName, "Groove");

    // already with the extension: the chooser asks nothing, so the save asks the same
    dialog.settings.slices = 13;
    saveChopPreset (prompts, ref);
    prompts.choose (groove);
    ASSERT_EQ (prompts.questions.size(), 2u);
    EXPECT_EQ (prompts.questions[1].message, "A Chop preset named \"Groove\" already exists. Replace it?");
    EXPECT_EQ (parseChopPreset (groove.loadFileAsString())->slices, 12);
    prompts.questions[1].done (true);
    EXPECT_EQ (parseChopPreset (groove.loadFileAsString())->slices, 13);

    // another extension is replaced; a new name needs no question
    saveChopPreset (prompts, ref);
    prompts.choose (folder.getChildFile ("x.txt"));
    EXPECT_TRUE (folder.getChildFile ("x.tqchop").existsAsFile());
    EXPECT_FALSE (folder.getChildFile ("x.txt").exists());
    EXPECT_EQ (dialog.presetName, "x");
    EXPECT_EQ (prompts.questions.size(), 2u);

    // cancelled: nothing
    saveChopPreset (prompts, ref);
    // An empty File stands for a cancelled chooser, so it must bring neither a new name nor a
    // warning.
    prompts.choose (juce::File());
    EXPECT_EQ (dialog.presetName, "x");
    EXPECT_TRUE (prompts.warnings.empty());
}

TEST_F (LibraryFolders, SaveWritesTheTextTakenAtTheStartEvenOnceTheDialogIsGone)
{
    FakePrompts prompts;
    FakeChopDialog dialog;
    dialog.settings.slices = 21;
    bool open = true;
    ChopPresetTargetRef ref = [&]() -> ChopPresetTarget* { return open ? &dialog : nullptr; };
    saveChopPreset (prompts, ref);
    // Changed after the save began, so 21 in the file shows that the text was taken when
    // saveChopPreset was called, not when the chooser answered.
    dialog.settings.slices = 99;
    open = false;
    const auto file = getChopPresetsFolder().getChildFile ("Late.tqchop");
    prompts.choose (file);
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (parseChopPreset (file.loadFileAsString())->slices, 21);
    EXPECT_EQ (dialog.presetName, "");
    EXPECT_NE (readWithPythonJson (file), "error");

    // no dialog at the start: no chooser
    saveChopPreset (prompts, ref);
    EXPECT_EQ (prompts.choosers.size(), 1u);
}

TEST_F (LibraryFolders, FailedWriteWarnsAndKeepsThePresetName)
{
    FakePrompts prompts;
    FakeChopDialog dialog;
    dialog.presetName = "Before";
    // A plain file used as the parent folder makes the write fail whatever the rights of the user
    // running the test.
    const auto blocker = root.child ("blocker");
    blocker.replaceWithText ("a file");
    const auto target = blocker.getChildFile ("Groove.tqchop");
    // Calls the step after the chooser directly, with ready text. The name has no extension, yet
    // the warning must show the path that was tried, with .tqchop added.
    onChopPresetNamed (prompts, [&dialog]() -> ChopPresetTarget* { return &dialog; }, "{}", blocker.getChildFile ("Groove"));
    ASSERT_EQ (prompts.warnings.size(), 1u);
    EXPECT_EQ (prompts.warnings[0].title, "Couldn't save preset");
    EXPECT_EQ (prompts.warnings[0].message,
               "Tonquill couldn't write " + target.getFullPathName() + ". Check the folder isn't read-only.");
    // The dialog takes the new name after a successful write, so a failure must leave the old one.
    EXPECT_EQ (dialog.presetName, "Before");
    EXPECT_FALSE (target.exists());
}

} // namespace
} // namespace tq::test
