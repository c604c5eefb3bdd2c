// Saved shapes and waveform files: numbering, the bytes, the menu, loading a shape into each
// curve, deleting one, and importing and exporting waveforms.

#include "tools/timing/SavedShapeFile.h"

#include "tools/LibraryFakes.h"
#include "tools/timing/CurvePointJson.h"
#include "tools/timing/LfoPresetFile.h"
#include "tools/timing/LibraryFile.h"

#include <gtest/gtest.h>

namespace tq::test
{
namespace
{

// Follows a curve through its files: saved under the next free number, listed, shown in a menu and
// loaded back by the menu's result, with waveform files going through choosers instead.
// handleShapeMenuResult() ties this together: ids from 1 upward pick from the list of entries
// passed with them, so it must be the list the menu was built from, and two fixed ids start import
// and export. FakeLfoDialog plays the owner of the curves; its tab decides which one is saved or
// replaced, and it records the curves set, the previews and whether the built-in shape was
// cleared.
juce::String menuText (const LibraryMenu& menu)
{
    // The whole menu becomes one line of text, so order, ids and states are compared in a single
    // check.
    juce::StringArray lines;
    for (const auto& item : menu)
    {
        // Separators are shown without an id. Among the other items only saved shapes carry the
        // word "row", which keeps them apart from plain commands.
        if (item.kind == LibraryMenuItem::Kind::separator)
            lines.add ("---");
        else
            lines.add (juce::String (item.id) + (item.kind == LibraryMenuItem::Kind::shapeRow ? " row " : " ") + item.text
                       + (item.enabled ? "" : " (disabled)") + (item.ticked ? " (ticked)" : ""));
    }
    return lines.joinIntoString ("|");
}

// ASSERT_TRUE needs a function returning void, and a failure leaves only this helper: the calling
// test goes on and fails again at its own checks.
void writeShape (const juce::File& file, const CCPointList& points, bool range01)
{
    ASSERT_TRUE (writeLibraryFile (file, shapeFileToVar (points, range01)));
}

TEST (SavedShapeFile, FileNamesPadToTwoDigits)
{
    // Two digits are the least width, not a limit: 1 becomes "01", while 100 keeps its three
    // digits.
    EXPECT_EQ (makeShapeFileName ("Shape", 1), "Shape 01.tqshape");
    EXPECT_EQ (makeShapeFileName ("Depth", 12), "Depth 12.tqshape");
    EXPECT_EQ (makeShapeFileName ("Speed", 100), "Speed 100.tqshape");
    EXPECT_EQ (shapeBaseName (LfoCurveTab::shape), "Shape");
    EXPECT_EQ (shapeBaseName (LfoCurveTab::depth), "Depth");
    EXPECT_EQ (shapeBaseName (LfoCurveTab::speed), "Speed");
}

TEST (SavedShapeFile, GoldenBytesOfAShapeAndAWaveform)
{
    const juce::String shape = "{\r\n  \"points\": [\r\n    {\r\n      \"t\": 0.0,\r\n      \"v\": 0.25,\r\n      \"hix\": 0.0,\r\n"
                               "      \"hiy\": 0.0,\r\n      \"hox\": 0.1,\r\n      \"hoy\": 0.0,\r\n      \"hb\": false\r\n    }\r\n"
                               "  ],\r\n  \"range01\": true\r\n}";
    EXPECT_EQ (libraryFileText (shapeFileToVar ({ ccPoint (0, 0.25, 0, 0, 0.1) }, true)), shape);
    // An empty point list is written as null and not as []. The version follows the points, and a
    // waveform has no range01 member.
    EXPECT_EQ (libraryFileText (waveformFileToVar ({})), "{\r\n  \"points\": null,\r\n  \"version\": 1\r\n}");
}

TEST_F (LibraryFolders, PlusFillsGapsFirstAndGoesPastNinetyNine)
{
    FakePrompts prompts;
    FakeLfoDialog dialog;
    dialog.values.shape = { ccPoint (0, -1), ccPoint (1, 1) };
    const auto folder = getShapesFolder();
    EXPECT_EQ (folder, libraryFolder ("Shapes"));

    // Numbers 1 and 3 are taken, so the first save fills the gap at 2 and the next one, with 1 to
    // 3 in use, goes to 4.
    writeShape (folder.getChildFile ("Shape 01.tqshape"), dialog.values.shape, false);
    writeShape (folder.getChildFile ("Shape 03.tqshape"), dialog.values.shape, false);
    EXPECT_EQ (saveShape (prompts, dialog), folder.getChildFile ("Shape 02.tqshape"));
    EXPECT_EQ (saveShape (prompts, dialog), folder.getChildFile ("Shape 04.tqshape"));

    // Fills 5 to 99 with files that hold no points: a number is taken by the file name alone,
    // whatever the content. The next free one is 100.
    for (int n = 5; n <= 99; ++n)
        folder.getChildFile (makeShapeFileName ("Shape", n)).replaceWithText ("{}");
    EXPECT_EQ (saveShape (prompts, dialog), folder.getChildFile ("Shape 100.tqshape"));
    EXPECT_TRUE (prompts.warnings.empty());

    const auto object = readLibraryFile (folder.getChildFile ("Shape 02.tqshape"));
    ASSERT_NE (object, nullptr);
    // The Shape curve runs from -1 to 1 and is therefore marked false; Depth and Speed use 0 to 1
    // and are marked true.
    EXPECT_FALSE (static_cast<bool> (object->getProperty ("range01")));
    EXPECT_TRUE (samePoints (varToCurvePoints (object->getProperty ("points")), dialog.values.shape));
    EXPECT_NE (readWithPythonJson (folder.getChildFile ("Shape 100.tqshape")), "error");
}

TEST_F (LibraryFolders, DepthAndSpeedShapesAreRange01AndAFailedSaveWarns)
{
    FakePrompts prompts;
    FakeLfoDialog dialog;
    // The tab decides three things in a save: which curve is written, the base name of the file
    // and the range mark.
    dialog.tab = LfoCurveTab::depth;
    dialog.values.depthEnv = { ccPoint (0, 0), ccPoint (1, 1) };
    const auto saved = saveShape (prompts, dialog);
    EXPECT_EQ (saved.getFileName(), "Depth 01.tqshape");
    const auto entries = listSavedShapes (getShapesFolder());
    ASSERT_EQ (entries.size(), 1u);
    EXPECT_TRUE (entries[0].range01);
    EXPECT_EQ (entries[0].name, "Depth 01");

    // the Shapes "folder" is a file: nothing can be written there
    getShapesFolder().deleteRecursively();
    libraryFolder ("Shapes").replaceWithText ("in the way");
    dialog.tab = LfoCurveTab::speed;
    // As in the other save functions, an empty File reports the failure, and the warning names the
    // file that was tried.
    EXPECT_EQ (saveShape (prompts, dialog), juce::File());
    ASSERT_EQ (prompts.warnings.size(), 1u);
    EXPECT_EQ (prompts.warnings[0].title, "Couldn't save shape");
    EXPECT_TRUE (prompts.warnings[0].message.startsWith ("Tonquill couldn't write "));
    EXPECT_TRUE (prompts.warnings[0].message.contains ("Speed 01.tqshape"));
}

TEST_F (LibraryFolders, MenuOfAnEmptyAndOfAFilledFolder)
{
    const auto folder = getShapesFolder();
    // The placeholder has id -1 and is disabled. Import and export stay available without any
    // saved shape.
    EXPECT_EQ (menuText (buildShapeMenu (listSavedShapes (folder))),
               "-1 No saved shapes yet (disabled)|---|9001 Import shape from file...|9002 Export current shape...");

    const CCPointList two { ccPoint (0, 0), ccPoint (1, 1) };
    writeShape (folder.getChildFile ("b.tqshape"), two, false);
    writeShape (folder.getChildFile ("A.tqshape"), two, true);
    writeShape (folder.getChildFile ("c.tqshape"), two, false);
    // A curve needs two points to be listed, so this file is left out, as are the three after it:
    // without points, cut off, and with an array at the root.
    writeShape (folder.getChildFile ("one point.tqshape"), { ccPoint (0, 0) }, false);
    folder.getChildFile ("no points.tqshape").replaceWithText ("{\"range01\": true}");
    folder.getChildFile ("invalid.tqshape").replaceWithText ("{\"points\": [");
    folder.getChildFile ("array.tqshape").replaceWithText ("[{\"t\": 0}, {\"t\": 1}]");
    const auto entries = listSavedShapes (folder);
    EXPECT_EQ (menuText (buildShapeMenu (entries)),
               "1 row A|2 row b|3 row c|---|9001 Import shape from file...|9002 Export current shape...");
    // Seven files are in the folder and three are usable. The range mark of each is kept in its
    // entry, since loading needs it later.
    ASSERT_EQ (entries.size(), 3u);
    EXPECT_TRUE (entries[0].range01);
    EXPECT_FALSE (entries[1].range01);
    // Ids count from 1 and entries from 0: the second row has id 2 and points to entry 1.
    EXPECT_EQ (buildShapeMenu (entries)[1].entry, 1);
    EXPECT_TRUE (folder.getChildFile ("invalid.tqshape").existsAsFile());  // left on disk
}

TEST (SavedShapeFile, RangeConversionTable)
{
    // One row converts a single point from the file's range to that of the curve on the given tab,
    // then clamps it to the canvas range.
    struct Case
    {
        bool range01;
        LfoCurveTab tab;
        CurveValueRange range;
        CCPoint in;
        CCPoint expected;
    };
    const CurveValueRange bipolar { -1, 1 }, unipolar { 0, 1 };
    // From 0..1 to -1..1 a value becomes 2v - 1, and the vertical handle parts double: v 0 gives
    // -1, 0.1 gives 0.2. The other way it is (v + 1) / 2 with halved handles: 0.4 gives 0.2. Times
    // and horizontal parts never change. Where file and curve agree nothing is converted, but
    // clamping still applies: 1.25 ends at 1. Clamping comes last, so 1.5 first turns into 2 and
    // then into 1.
    const Case cases[] = {
        { true, LfoCurveTab::shape, bipolar, ccPoint (0.2, 0, 0.1, 0.1, 0.3, -0.2), ccPoint (0.2, -1, 0.1, 0.2, 0.3, -0.4) },
        { true, LfoCurveTab::shape, bipolar, ccPoint (0.8, 1), ccPoint (0.8, 1) },
        { false, LfoCurveTab::depth, unipolar, ccPoint (0.2, -1, -0.1, 0.4, 0.1, -0.4), ccPoint (0.2, 0, -0.1, 0.2, 0.1, -0.2) },
        { false, LfoCurveTab::speed, unipolar, ccPoint (0.5, 1), ccPoint (0.5, 1) },
        { false, LfoCurveTab::shape, bipolar, ccPoint (0.5, 0.3, 0, 0.5), ccPoint (0.5, 0.3, 0, 0.5) },
        { true, LfoCurveTab::depth, unipolar, ccPoint (0.5, 0.3, 0, 0.5), ccPoint (0.5, 0.3, 0, 0.5) },
        // clamped into the canvas's range after conversion; handles are not clamped
        { true, LfoCurveTab::shape, bipolar, ccPoint (0.5, 1.5, 0, 3), ccPoint (0.5, 1, 0, 6) },
        { false, LfoCurveTab::depth, unipolar, ccPoint (0.5, -3, 0, 0), ccPoint (0.5, 0, 0, 0) },
        { true, LfoCurveTab::depth, unipolar, ccPoint (0.5, 1.25), ccPoint (0.5, 1) },
    };
    for (const auto& c : cases)
    {
        const auto out = convertShapeForCurve ({ c.in }, c.range01, c.tab, c.range);
        EXPECT_TRUE (samePoints (out, { c.expected }))
            << "range01 " << c.range01 << " tab " << static_cast<int> (c.tab) << " v " << c.in.v << " -> " << out[0].v;
    }
}

TEST_F (LibraryFolders, PickingAShapeLoadsItConvertedIntoTheActiveCurve)
{
    const auto folder = getShapesFolder();
    writeShape (folder.getChildFile ("Depth 01.tqshape"), { ccPoint (0, 0), ccPoint (1, 1) }, true);
    writeShape (folder.getChildFile ("Shape 01.tqshape"), { ccPoint (0, -1), ccPoint (1, 1) }, false);
    // Sorted by name, so id 1 is the 0..1 curve from Depth and id 2 the -1..1 curve from Shape.
    // Each is loaded below into the other kind of curve.
    const auto entries = listSavedShapes (folder);
    FakePrompts prompts;
    FakeLfoDialog dialog;
    auto curve = [&dialog]() -> LfoActiveCurve* { return &dialog; };

    // The stored values 0 and 1 have to arrive as -1 and 1, because the Shape tab is active.
    handleShapeMenuResult (1, entries, false, prompts, curve, {});
    EXPECT_TRUE (samePoints (dialog.values.shape, { ccPoint (0, -1), ccPoint (1, 1) }));
    EXPECT_TRUE (dialog.builtInShapeCleared);
    EXPECT_EQ (dialog.previews, 1);

    dialog.tab = LfoCurveTab::depth;
    // Reset by hand so that the next load can show it leaves the flag alone when Depth is the
    // target.
    dialog.builtInShapeCleared = false;
    handleShapeMenuResult (2, entries, false, prompts, curve, {});
    EXPECT_TRUE (samePoints (dialog.values.depthEnv, { ccPoint (0, 0), ccPoint (1, 1) }));
    EXPECT_FALSE (dialog.builtInShapeCleared);
    EXPECT_EQ (dialog.previews, 2);

    // dismissed, the disabled line, out of range, or the dialog gone: nothing
    for (int result : { 0, -1, 3, 9003 })
        handleShapeMenuResult (result, entries, false, prompts, curve, {});
    handleShapeMenuResult (1, entries, false, prompts, [] { return static_cast<LfoActiveCurve*> (nullptr); }, {});
    EXPECT_EQ (dialog.previews, 2);
    // Still the two loads from above; the ignored results neither set a curve nor opened a
    // chooser.
    EXPECT_EQ (dialog.curvesSet.size(), 2u);
    EXPECT_TRUE (prompts.choosers.empty());
}

TEST_F (LibraryFolders, DeletingARowMovesTheFileAwayAndOnlyReopensTheMenu)
{
    const auto home = juce::SystemStats::getEnvironmentVariable ("HOME", {});
    setenv ("HOME", root.child ("home").getFullPathName().toRawUTF8(), 1);  // no trash there: deleted

    const auto folder = getShapesFolder();
    writeShape (folder.getChildFile ("Shape 01.tqshape"), { ccPoint (0, -1), ccPoint (1, 1) }, false);
    auto entries = listSavedShapes (folder);
    ASSERT_EQ (entries.size(), 1u);
    FakePrompts prompts;
    FakeLfoDialog dialog;
    // The file goes first and the menu result follows, so the list passed below still holds an
    // entry whose file no longer exists.
    const bool deleted = deleteSavedShape (entries[0]);
    int reopened = 0;
    // the row closes the menu with its own id; the re-open flag wins over loading it
    handleShapeMenuResult (1, entries, true, prompts, [&dialog]() -> LfoActiveCurve* { return &dialog; },
                           [&reopened] { ++reopened; });
    // Restored before the checks, so a failed one does not leave the changed HOME to later tests.
    if (home.isEmpty())
        unsetenv ("HOME");
    else
        setenv ("HOME", home.toRawUTF8(), 1);

    EXPECT_TRUE (deleted);
    EXPECT_EQ (reopened, 1);
    // The deleted shape was not loaded, although its id was a valid one.
    EXPECT_TRUE (dialog.curvesSet.empty());
    // Listing the folder again gives the empty menu, which is what the user sees when it reopens.
    EXPECT_EQ (menuText (buildShapeMenu (listSavedShapes (folder))),
               "-1 No saved shapes yet (disabled)|---|9001 Import shape from file...|9002 Export current shape...");
}

TEST_F (LibraryFolders, ExportAndImportWaveformsThroughTheChoosers)
{
    FakePrompts prompts;
    FakeLfoDialog dialog;
    dialog.values.shape = { ccPoint (0, 0), ccPoint (0.5, 1, -0.1, 0, 0.1, 0, true), ccPoint (1, 0) };
    dialog.values.depthEnv = { ccPoint (0, 0.5), ccPoint (1, 0.5) };
    bool open = true;
    // Asked anew at each step: once open is false a chooser still waiting gets nullptr and must do
    // nothing.
    auto curve = [&]() -> LfoActiveCurve* { return open ? &dialog : nullptr; };

    // Import and export do not look at the entries, so an empty list will do.
    handleShapeMenuResult (shapeMenuExportId, {}, false, prompts, curve, {});
    ASSERT_EQ (prompts.choosers.size(), 1u);
    EXPECT_EQ (prompts.choosers[0].request.title, "Export Waveform");
    EXPECT_EQ (prompts.choosers[0].request.pattern, "*.tqwav");
    EXPECT_TRUE (prompts.choosers[0].request.save);
    // Waveforms share the start folder of the LFO presets, though the user may save elsewhere, as
    // happens next.
    EXPECT_EQ (prompts.choosers[0].request.startFolder, getLfoPresetsFolder());
    const auto out = root.child ("anywhere");
    out.createDirectory();
    // The extension is replaced, not appended: "wobble.txt" is written as "wobble.tqwav", and no
    // file of the picked name appears.
    prompts.choose (out.getChildFile ("wobble.txt"));
    const auto written = out.getChildFile ("wobble.tqwav");
    ASSERT_TRUE (written.existsAsFile());
    EXPECT_FALSE (out.getChildFile ("wobble.txt").exists());
    const auto object = readLibraryFile (written);
    ASSERT_NE (object, nullptr);
    EXPECT_EQ (static_cast<int> (object->getProperty ("version")), 1);
    EXPECT_TRUE (samePoints (varToCurvePoints (object->getProperty ("points")), dialog.values.shape));
    EXPECT_NE (readWithPythonJson (written), "error");

    // imported into Depth as it is: no conversion, no clamping
    written.replaceWithText ("{\"points\": [{\"t\": 0, \"v\": -2}, {\"t\": 1, \"v\": 3}], \"version\": 1}");
    // Depth runs from 0 to 1, so the values -2 and 3 in the file would be changed by clamping if
    // there were any.
    dialog.tab = LfoCurveTab::depth;
    handleShapeMenuResult (shapeMenuImportId, {}, false, prompts, curve, {});
    ASSERT_EQ (prompts.choosers.size(), 2u);
    EXPECT_EQ (prompts.choosers[1].request.title, "Import Waveform");
    EXPECT_FALSE (prompts.choosers[1].request.save);
    EXPECT_EQ (prompts.choosers[1].request.startFolder, getLfoPresetsFolder());
    prompts.choose (juce::File());  // cancelled
    EXPECT_TRUE (samePoints (dialog.values.depthEnv, { ccPoint (0, 0.5), ccPoint (1, 0.5) }));
    // Answers the import chooser a second time, now with a file, after the cancelled answer left
    // the curve as it was.
    prompts.choose (written);
    EXPECT_TRUE (samePoints (dialog.values.depthEnv, { ccPoint (0, -2), ccPoint (1, 3) }));
    // Only an import into the Shape curve clears the built-in shape; here Depth was the target.
    EXPECT_FALSE (dialog.builtInShapeCleared);

    // files without points, no object, or a closed dialog change nothing
    out.getChildFile ("empty.tqwav").replaceWithText ("{\"points\": []}");
    out.getChildFile ("array.tqwav").replaceWithText ("[1]");
    // Failure is a plain false, without a warning. The last of these calls passes a folder instead
    // of a file.
    EXPECT_FALSE (readWaveformFile (&dialog, out.getChildFile ("empty.tqwav")));
    EXPECT_FALSE (readWaveformFile (&dialog, out.getChildFile ("array.tqwav")));
    EXPECT_FALSE (readWaveformFile (&dialog, out.getChildFile ("missing.tqwav")));
    EXPECT_FALSE (readWaveformFile (&dialog, out));
    open = false;
    prompts.choose (written);
    // The one entry comes from the import into Depth; none of the failed reads and not the late
    // answer added to it.
    EXPECT_EQ (dialog.curvesSet.size(), 1u);

    // a failed export warns
    open = true;
    const auto blocker = root.child ("blocker");
    blocker.replaceWithText ("x");
    // The parent is a plain file, so the export cannot create its target; it returns an empty File
    // and warns under its own title.
    EXPECT_EQ (writeWaveformFile (prompts, &dialog, blocker.getChildFile ("w")), juce::File());
    ASSERT_EQ (prompts.warnings.size(), 1u);
    EXPECT_EQ (prompts.warnings[0].title, "Couldn't save waveform");
}

TEST_F (LibraryFolders, ImportIntoTheShapeCurveClearsTheBuiltInShape)
{
    FakeLfoDialog dialog;
    const auto file = root.child ("w.tqwav");
    // A single point is enough for an import, whereas the list of saved shapes leaves out files
    // with fewer than two.
    file.replaceWithText ("{\"points\": [{\"t\": 0, \"v\": 0.5}]}");
    ASSERT_TRUE (readWaveformFile (&dialog, file));
    EXPECT_TRUE (samePoints (dialog.values.shape, { ccPoint (0, 0.5) }));
    // The imported points replace the curve, so a built-in shape selected before would no longer
    // describe it.
    EXPECT_TRUE (dialog.builtInShapeCleared);
    EXPECT_EQ (dialog.previews, 1);
}

} // namespace
} // namespace tq::test
