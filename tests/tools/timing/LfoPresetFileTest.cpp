// LFO presets: the bytes of a preset, reading presets from outside, the presets box ids,
// loading into the dialog and the save flow.

#include "tools/timing/LfoPresetFile.h"

#include "tools/LibraryFakes.h"
#include "tools/timing/LibraryFile.h"

#include <gtest/gtest.h>

namespace tq::test
{
namespace
{

// Follows a preset from dialog values to exact text on disk, back from any text into values, and
// on into a dialog. FakePrompts keeps the chooser requests and warnings and hands back whichever
// file a test picks, while FakeLfoDialog holds the values and records refreshes, previews and the
// curves set on it. Tests on the LibraryFolders fixture work with files in the presets folder or
// below root; the others use plain text, a TempFolder or bare paths. The dialog is passed to the
// save flow as a function, so whether it is still open is decided when the chooser answers.
LfoPresetValues editedValues()
{
    LfoPresetValues v;
    // Cycles, depth, both flags and the anchor differ from what the reader gives for "{}" (4, 2,
    // true, false, 0), so a member lost between writing and reading cannot pass as a default.
    v.cycles = 7.25;
    v.depth = 0.1;
    v.noteBeats = 2.5;
    v.tiedEndpoints = false;
    v.perpMode = true;
    v.speedAnchor = 2;
    // The second point sets an outgoing handle and the last flag, which shows in the golden text
    // as "hox" -0.25 and "hb" true; the first point leaves them at 0 and false.
    v.shape = { ccPoint (0, 0), ccPoint (1, 0.5, 0, 0, -0.25, 0, true) };
    // One envelope is empty and the other flat, because they are stored differently: the empty one
    // as null, the flat one as two points with value 1.
    v.depthEnv = {};
    v.speedEnv = flatLfoEnvelope();
    return v;
}

// Compares the whole text, so a change in member order, two-space indent, CRLF line ends or number
// format (zero is written 0.0) fails here. No line end follows the last brace.
TEST (LfoPresetFile, GoldenBytesOfAnEditedPreset)
{
    const juce::String expected =
        "{\r\n  \"version\": 2,\r\n  \"cycles\": 7.25,\r\n  \"depth\": 0.1,\r\n  \"noteBeats\": 2.5,\r\n"
        "  \"tiedEndpoints\": false,\r\n  \"perpMode\": true,\r\n  \"speedAnchor\": 2,\r\n  \"shape\": [\r\n"
        "    {\r\n      \"t\": 0.0,\r\n      \"v\": 0.0,\r\n      \"hix\": 0.0,\r\n      \"hiy\": 0.0,\r\n"
        "      \"hox\": 0.0,\r\n      \"hoy\": 0.0,\r\n      \"hb\": false\r\n    },\r\n"
        "    {\r\n      \"t\": 1.0,\r\n      \"v\": 0.5,\r\n      \"hix\": 0.0,\r\n      \"hiy\": 0.0,\r\n"
        "      \"hox\": -0.25,\r\n      \"hoy\": 0.0,\r\n      \"hb\": true\r\n    }\r\n  ],\r\n"
        "  \"depthEnv\": null,\r\n  \"speedEnv\": [\r\n"
        "    {\r\n      \"t\": 0.0,\r\n      \"v\": 1.0,\r\n      \"hix\": 0.0,\r\n      \"hiy\": 0.0,\r\n"
        "      \"hox\": 0.0,\r\n      \"hoy\": 0.0,\r\n      \"hb\": false\r\n    },\r\n"
        "    {\r\n      \"t\": 1.0,\r\n      \"v\": 1.0,\r\n      \"hix\": 0.0,\r\n      \"hiy\": 0.0,\r\n"
        "      \"hox\": 0.0,\r\n      \"hoy\": 0.0,\r\n      \"hb\": false\r\n    }\r\n  ]\r\n}";
    EXPECT_EQ (libraryFileText (lfoPresetToVar (editedValues())), expected);
}

TEST_F (LibraryFolders, SavedPresetsReadBackAndPythonReadsThem)
{
    // The default values run through the same save as the edited ones, which also covers a preset
    // whose curves were never touched.
    for (const auto& values : { LfoPresetValues {}, editedValues() })
    {
        FakePrompts prompts;
        FakeLfoDialog dialog;
        dialog.values = values;
        promptSaveLfoPreset (prompts, [&dialog]() -> LfoPresetTarget* { return &dialog; });
        ASSERT_EQ (prompts.choosers.size(), 1u);
        const auto& request = prompts.choosers[0].request;
        EXPECT_EQ (request.title, "Save LFO Preset");
        EXPECT_EQ (request.pattern, "*.tqlfop");
        EXPECT_TRUE (request.save);
        EXPECT_EQ (request.startFolder, libraryFolder ("LFO Presets"));
        // The start folder has to exist by the time the chooser is asked for, although nothing in
        // this test creates it.
        EXPECT_TRUE (request.startFolder.isDirectory());

        // The picked name carries a foreign extension; the save drops it and writes "Slow.tqlfop"
        // instead of "Slow.old".
        prompts.choose (request.startFolder.getChildFile ("Slow.old"));
        const auto file = request.startFolder.getChildFile ("Slow.tqlfop");
        ASSERT_TRUE (file.existsAsFile());
        EXPECT_TRUE (prompts.warnings.empty());
        // One save asks the dialog for one refresh, so that its presets list can take in the new
        // file.
        EXPECT_EQ (dialog.presetListRefreshes, 1);

        const auto read = readLfoPresetFile (file);
        ASSERT_TRUE (read.has_value());
        EXPECT_EQ (read->cycles, values.cycles);
        EXPECT_EQ (read->depth, values.depth);
        EXPECT_EQ (read->tiedEndpoints, values.tiedEndpoints);
        EXPECT_EQ (read->perpMode, values.perpMode);
        EXPECT_EQ (read->speedAnchor, values.speedAnchor);
        EXPECT_TRUE (samePoints (read->shape, values.shape));
        // An empty envelope does not come back empty: it is stored as null and read as the flat
        // one, so the expected value is swapped here and for the speed envelope.
        EXPECT_TRUE (samePoints (read->depthEnv, values.depthEnv.empty() ? flatLfoEnvelope() : values.depthEnv));
        EXPECT_TRUE (samePoints (read->speedEnv, values.speedEnv.empty() ? flatLfoEnvelope() : values.speedEnv));
        const auto object = readLibraryFile (file);
        EXPECT_EQ (static_cast<int> (object->getProperty ("version")), 2);

        // Only "error" counts as a failure; an empty answer passes too.
        const auto python = readWithPythonJson (file);
        EXPECT_NE (python, "error");
        // Removed so that the second round cannot pass by reading the file the first one left.
        file.deleteFile();
    }
}

TEST (LfoPresetFile, ReaderDefaultsAndClamps)
{
    // One row is a JSON text and the values it must read as; shapePoints is 0 when the text gives
    // no usable shape.
    struct Case
    {
        const char* json;
        double cycles, depth;
        bool tied, perp;
        int anchor;
        size_t shapePoints;
    };
    // Null, absent or infinite numbers (1e999) fall back to the default, while the text "3.5"
    // reads as 3.5 and "true" as true. The anchor is cut to a whole number and held within 0 to 2:
    // 7 gives 2, -3 gives 0, 1.9 gives 1. Member names are case sensitive, so "CYCLES" is ignored.
    // A shape point with only "t" still counts as a point.
    const Case cases[] = {
        { "{}", 4.0, 2.0, true, false, 0, 0 },
        { "{\"cycles\": null, \"depth\": \"3.5\", \"tiedEndpoints\": 0, \"perpMode\": \"true\"}", 4.0, 3.5, false, true, 0, 0 },
        { "{\"speedAnchor\": 7}", 4.0, 2.0, true, false, 2, 0 },
        { "{\"speedAnchor\": -3}", 4.0, 2.0, true, false, 0, 0 },
        { "{\"speedAnchor\": 1.9, \"CYCLES\": 9}", 4.0, 2.0, true, false, 1, 0 },
        { "{\"cycles\": 1e999, \"shape\": [{\"t\": 0.5}]}", 4.0, 2.0, true, false, 0, 1 },
        { "{\"shape\": 5, \"depthEnv\": [], \"speedEnv\": null}", 4.0, 2.0, true, false, 0, 0 },
    };
    for (const auto& c : cases)
    {
        TempFolder folder;
        const auto file = folder.child ("p.tqlfop");
        file.replaceWithText (c.json);
        const auto read = readLfoPresetFile (file);
        ASSERT_TRUE (read.has_value()) << c.json;
        EXPECT_EQ (read->cycles, c.cycles) << c.json;
        EXPECT_EQ (read->depth, c.depth) << c.json;
        EXPECT_EQ (read->tiedEndpoints, c.tied) << c.json;
        EXPECT_EQ (read->perpMode, c.perp) << c.json;
        EXPECT_EQ (read->speedAnchor, c.anchor) << c.json;
        EXPECT_EQ (read->shape.size(), c.shapePoints) << c.json;
        // No row supplies envelope points; absent, null and [] all have to end as the flat
        // envelope.
        EXPECT_TRUE (samePoints (read->depthEnv, flatLfoEnvelope())) << c.json;
        EXPECT_TRUE (samePoints (read->speedEnv, flatLfoEnvelope())) << c.json;
    }
    // These give no preset at all instead of one filled with defaults: an array at the root, a
    // text cut off, an empty file, and a whole number of 21 digits, which is too long for 64 bits.
    for (const char* bad : { "[{\"cycles\": 8}]", "{\"cycles\": ", "", "{\"cycles\": 123456789012345678901}" })
    {
        TempFolder folder;
        const auto file = folder.child ("p.tqlfop");
        file.replaceWithText (bad);
        EXPECT_FALSE (readLfoPresetFile (file).has_value()) << bad;
    }
}

TEST_F (LibraryFolders, LoadingAppliesTheFileAndLeavesTheShapeWhenItHasNone)
{
    FakeLfoDialog dialog;
    const CCPointList ownShape { ccPoint (0, 0), ccPoint (0.5, 1), ccPoint (1, 0) };
    dialog.values.shape = ownShape;
    // Deliberately not flat, so that the reset below is visible: a file without an envelope
    // replaces the dialog's own by the flat one, whereas a file without a shape leaves the shape
    // alone.
    dialog.values.depthEnv = { ccPoint (0, 0.2), ccPoint (1, 0.3) };
    const auto file = getLfoPresetsFolder().getChildFile ("Wobble.tqlfop");
    file.replaceWithText ("{\"cycles\": 500, \"depth\": -4, \"tiedEndpoints\": false, \"speedAnchor\": 2,"
                          " \"speedEnv\": [{\"t\": 0, \"v\": 0.5}, {\"t\": 1, \"v\": 0.25}]}");
    ASSERT_TRUE (loadLfoPresetFile (dialog, file));
    EXPECT_EQ (dialog.values.cycles, 64.0);  // the slider's limit
    EXPECT_EQ (dialog.values.depth, 0.0);
    EXPECT_FALSE (dialog.values.tiedEndpoints);
    EXPECT_EQ (dialog.values.speedAnchor, 2);
    EXPECT_TRUE (samePoints (dialog.values.shape, ownShape));
    EXPECT_TRUE (samePoints (dialog.values.depthEnv, flatLfoEnvelope()));
    EXPECT_TRUE (samePoints (dialog.values.speedEnv, { ccPoint (0, 0.5), ccPoint (1, 0.25) }));
    // The curves are set in this order, and the shape does not appear because the file has none.
    EXPECT_EQ (dialog.curvesSet, (std::vector<LfoCurveTab> { LfoCurveTab::depth, LfoCurveTab::speed }));
    // One preview for the whole load, not one for each curve.
    EXPECT_EQ (dialog.previews, 1);

    // while the dialog does not allow the speed anchor it loads as 0
    dialog.anchorAllowed = false;
    ASSERT_TRUE (loadLfoPresetFile (dialog, file));
    EXPECT_EQ (dialog.values.speedAnchor, 0);
}

TEST_F (LibraryFolders, FilesThatAreNoPresetChangeNothing)
{
    FakeLfoDialog dialog;
    // Cycles start at 7.25 and the bad files say 8, so a file applied in part before being refused
    // would be noticed.
    dialog.values = editedValues();
    const auto folder = getLfoPresetsFolder();
    folder.getChildFile ("array.tqlfop").replaceWithText ("[{\"cycles\": 8}]");
    folder.getChildFile ("broken.tqlfop").replaceWithText ("{\"cycles\": 8,");
    folder.getChildFile ("dir.tqlfop").createDirectory();
    // "dir" is a folder with a preset's name and "deleted" was never created; both must be refused
    // like unreadable text.
    for (const char* name : { "array", "broken", "dir", "deleted" })
        EXPECT_FALSE (loadLfoPresetFile (dialog, lfoPresetFileFor (name))) << name;
    EXPECT_EQ (dialog.values.cycles, 7.25);
    EXPECT_TRUE (dialog.curvesSet.empty());
    EXPECT_EQ (dialog.previews, 0);
}

// Ids start at 100 and follow the position in the listing, which is taken as it comes and not
// sorted. ".tqlfop" leaves an empty name: it gets no item but still takes 100, so "x" becomes 101.
// Only the last extension is removed, hence "a.b".
TEST (LfoPresetFile, BoxIdsFollowTheListingAndEmptyNamesUseUpAnId)
{
    // Nothing is created under this path; the table needs only the file names.
    const juce::File folder ("/tmp/lfo");
    struct Case
    {
        juce::StringArray listing;
        const char* expected;
    };
    const Case cases[] = {
        { {}, "" },
        { { "b.tqlfop", "A.tqlfop", "c.tqlfop" }, "100 b,101 A,102 c" },
        { { ".tqlfop", "x.tqlfop" }, "101 x" },
        { { "Slow wobble.tqlfop", "a.b.tqlfop" }, "100 Slow wobble,101 a.b" },
    };
    for (const auto& c : cases)
    {
        juce::Array<juce::File> files;
        for (const auto& name : c.listing)
            files.add (folder.getChildFile (name));
        juce::StringArray items;
        for (const auto& item : assignLfoPresetIds (files))
            items.add (juce::String (item.id) + " " + item.text);
        EXPECT_EQ (items.joinIntoString (","), c.expected);
    }
}

TEST_F (LibraryFolders, PresetsBoxListsOnlyPresetsOfTheFolder)
{
    const auto folder = getLfoPresetsFolder();
    EXPECT_TRUE (listLfoPresetFiles (folder).isEmpty());
    FakePrompts prompts;
    FakeLfoDialog dialog;
    // saved outside the folder: written, not listed
    const auto outside = root.child ("elsewhere");
    outside.createDirectory();
    // The return value is the file really written, with the extension added, not the path that was
    // passed in.
    EXPECT_EQ (writeLfoPresetFile (prompts, &dialog, outside.getChildFile ("Away")), outside.getChildFile ("Away.tqlfop"));
    EXPECT_EQ (writeLfoPresetFile (prompts, &dialog, folder.getChildFile ("Slow wobble")), folder.getChildFile ("Slow wobble.tqlfop"));
    folder.getChildFile ("notes.txt").replaceWithText ("x");
    const auto files = listLfoPresetFiles (folder);
    ASSERT_EQ (files.size(), 1);
    EXPECT_EQ (files[0].getFileName(), "Slow wobble.tqlfop");
    // The name shown in the box leads back to the same file that the listing found.
    EXPECT_EQ (lfoPresetFileFor ("Slow wobble"), files[0]);
}

TEST_F (LibraryFolders, CancelledOrClosedSaveWritesNothingAndAFailedOneWarns)
{
    FakePrompts prompts;
    FakeLfoDialog dialog;
    bool open = true;
    // The function captures the flag by reference, so closing the dialog later changes what the
    // pending save gets: nullptr instead of the dialog.
    promptSaveLfoPreset (prompts, [&]() -> LfoPresetTarget* { return open ? &dialog : nullptr; });
    // An empty File stands for a cancelled chooser.
    prompts.choose (juce::File());
    EXPECT_EQ (dialog.presetListRefreshes, 0);

    promptSaveLfoPreset (prompts, [&]() -> LfoPresetTarget* { return open ? &dialog : nullptr; });
    // Closed between asking and answering, so the picked name must not reach the disk.
    open = false;
    prompts.choose (getLfoPresetsFolder().getChildFile ("Late"));
    EXPECT_FALSE (getLfoPresetsFolder().getChildFile ("Late.tqlfop").exists());

    // A plain file where a folder is needed makes the write fail without depending on access
    // rights.
    const auto blocker = root.child ("blocker");
    blocker.replaceWithText ("file");
    const auto target = blocker.getChildFile ("x.tqlfop");
    // Failure is reported by an empty File as well as by the warning, whose message names the
    // target with its extension.
    EXPECT_EQ (writeLfoPresetFile (prompts, &dialog, blocker.getChildFile ("x")), juce::File());
    ASSERT_EQ (prompts.warnings.size(), 1u);
    EXPECT_EQ (prompts.warnings[0].title, "Couldn't save preset");
    EXPECT_EQ (prompts.warnings[0].message, "Tonquill couldn't write " + target.getFullPathName() + ". Check the folder isn't read-only.");
    EXPECT_EQ (dialog.presetListRefreshes, 1);  // refreshed all the same
}

} // namespace
} // namespace tq::test
