/*
 * Keeps LFO curves as files in two forms: numbered shapes in the library's own folder, which carry
 * a flag for their value range, and waveforms exported to and imported from a place the user
 * picks, which carry none. Saved shapes are listed, shown as menu rows, and applied by
 * handleShapeMenuResult, which also starts imports and exports. The menu and the handler must be
 * given the same entry list, because row ids are positions in it. File dialogs are asynchronous,
 * so the curve is fetched again through its getter when one finishes.
 */
#include "tools/timing/SavedShapeFile.h"

#include "tools/timing/CurvePointJson.h"
#include "tools/timing/LfoPresetFile.h"
#include "tools/timing/LibraryFile.h"

namespace tq
{

juce::File getShapesFolder()
{
    return getLibraryFolder ("Shapes");
}

juce::String makeShapeFileName (const juce::String& base, int number)
{
    // Pads to at least two digits: 3 gives "Depth 03", while 100 stays "Depth 100".
    return base + " " + juce::String (number).paddedLeft ('0', 2) + shapeExtension;
}

juce::String shapeBaseName (LfoCurveTab tab)
{
    switch (tab)
    {
        case LfoCurveTab::depth: return "Depth";
        case LfoCurveTab::speed: return "Speed";
        case LfoCurveTab::shape: break;
    }
    return "Shape";
}

juce::File nextFreeShapeFile (const juce::File& folder, const juce::String& base)
{
    int number = 1;
    // The lowest free number wins, so with 01 and 03 present the result is 02; a folder of that
    // name also counts as taken.
    while (folder.getChildFile (makeShapeFileName (base, number)).exists())
        ++number;
    return folder.getChildFile (makeShapeFileName (base, number));
}

juce::var shapeFileToVar (const CCPointList& points, bool range01)
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("points", curvePointsToVar (points));
    o->setProperty ("range01", range01);
    return juce::var (o);
}

// Stores no range flag, so the values are written and read back in whatever range the curve had.
juce::var waveformFileToVar (const CCPointList& points)
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("points", curvePointsToVar (points));
    o->setProperty ("version", 1);
    return juce::var (o);
}

std::vector<SavedShapeEntry> listSavedShapes (const juce::File& folder)
{
    std::vector<SavedShapeEntry> entries;
    for (const auto& file : listLibraryFiles (folder, juce::String ("*") + shapeExtension, true))
    {
        // A file that cannot be read or has fewer than two points is left out silently; a missing
        // range flag is taken as values from -1 to 1.
        const auto object = readLibraryFile (file);
        if (object == nullptr)
            continue;
        auto points = varToCurvePoints (object->getProperty ("points"));
        if (points.size() < 2)
            continue;
        entries.push_back ({ file, libraryDisplayName (file), std::move (points),
                             libraryBool (*object, "range01", false) });
    }
    return entries;
}

LibraryMenu buildShapeMenu (const std::vector<SavedShapeEntry>& entries)
{
    LibraryMenu menu;
    if (entries.empty())
        menu.push_back (LibraryMenuItem::makeItem (shapeMenuEmptyId, "No saved shapes yet", false, false));
    for (size_t i = 0; i < entries.size(); ++i)
    {
        // Ids start at 1 because a pop-up menu dismissed without a choice reports 0; entry keeps
        // the zero-based index.
        auto row = LibraryMenuItem::makeItem (static_cast<int> (i) + 1, entries[i].name);
        row.kind = LibraryMenuItem::Kind::shapeRow;
        row.entry = static_cast<int> (i);
        menu.push_back (row);
    }
    menu.push_back (LibraryMenuItem::makeSeparator());
    menu.push_back (LibraryMenuItem::makeItem (shapeMenuImportId, "Import shape from file..."));
    menu.push_back (LibraryMenuItem::makeItem (shapeMenuExportId, "Export current shape..."));
    return menu;
}

// Maps between the 0..1 values of the depth and speed curves and the -1..1 values of the shape
// curve; if both sides agree, only the clamp applies. Going to the shape curve, 0.75 becomes 0.5;
// coming from it, -1 becomes 0. Handle heights are offsets from their point, so they are scaled
// but not shifted.
CCPointList convertShapeForCurve (CCPointList points, bool range01, LfoCurveTab tab, CurveValueRange range)
{
    const bool toShape = tab == LfoCurveTab::shape;
    for (auto& p : points)
    {
        if (range01 && toShape)
        {
            p.v = 2.0 * p.v - 1.0;
            p.hiy *= 2.0;
            p.hoy *= 2.0;
        }
        else if (! range01 && ! toShape)
        {
            p.v = 0.5 * p.v + 0.5;
            p.hiy *= 0.5;
            p.hoy *= 0.5;
        }
        if (p.v < range.minimum)
            p.v = range.minimum;
        else if (p.v > range.maximum)
            p.v = range.maximum;
    }
    return points;
}

juce::File saveShape (LibraryPrompts& prompts, const LfoActiveCurve& curve)
{
    const auto tab = curve.getActiveCurveTab();
    const auto folder = getShapesFolder();
    // Without a documents folder the empty File makes writeLibraryFile fail, which leads to the
    // same warning as a failed write.
    const auto file = folder == juce::File() ? juce::File() : nextFreeShapeFile (folder, shapeBaseName (tab));
    if (writeLibraryFile (file, shapeFileToVar (curve.getActiveCurvePoints(), tab != LfoCurveTab::shape)))
        return file;
    prompts.showWarning ("Couldn't save shape", libraryWriteFailureMessage (file));
    return {};
}

bool deleteSavedShape (const SavedShapeEntry& entry)
{
    return moveLibraryFileToTrash (entry.file);
}

namespace
{

void replaceActiveCurve (LfoActiveCurve& curve, CCPointList points)
{
    // The built-in shape selection concerns the shape curve alone and no longer describes it once
    // the points are replaced; the preview is refreshed last so that it follows both changes.
    const bool shape = curve.getActiveCurveTab() == LfoCurveTab::shape;
    curve.setActiveCurvePoints (std::move (points));
    if (shape)
        curve.clearSelectedBuiltInShape();
    curve.refreshPreview();
}

} // namespace

void handleShapeMenuResult (int result, const std::vector<SavedShapeEntry>& entries, bool reopen,
                            LibraryPrompts& prompts, std::function<LfoActiveCurve*()> curve,
                            std::function<void()> reopenMenu)
{
    auto* active = curve ? curve() : nullptr;
    if (active == nullptr)
        return;
    // A reopen takes precedence, and the result is then ignored.
    if (reopen)
    {
        if (reopenMenu)
            reopenMenu();
        return;
    }
    const auto pattern = juce::String ("*") + waveformExtension;
    if (result == shapeMenuImportId)
    {
        // Captures the getter and not active, because the dialog may be gone when the chooser
        // finishes; readWaveformFile accepts the null it then returns.
        prompts.chooseFile ({ "Import Waveform", getLfoPresetsFolder(), pattern, false },
                            [curve] (const juce::File& chosen) { readWaveformFile (curve(), chosen); });
        return;
    }
    if (result == shapeMenuExportId)
    {
        prompts.chooseFile ({ "Export Waveform", getLfoPresetsFolder(), pattern, true },
                            [&prompts, curve] (const juce::File& chosen)
                            {
                                if (chosen == juce::File())
                                    return;
                                // The extension is settled before the existence check, so the
                                // question names the file that will really be written. prompts is
                                // held by reference and must outlive both dialogs.
                                const auto file = withLibraryExtension (chosen, waveformExtension);
                                const auto message = "A waveform named \"" + libraryDisplayName (file) + "\" already exists. Replace it?";
                                confirmLibraryWriteThen (prompts, file, "Couldn't save waveform", "Replace waveform?", message,
                                                         [&prompts, curve, file] { writeWaveformFile (prompts, curve(), file); });
                            });
        return;
    }
    // Covers 0, a menu dismissed without a choice, as well as ids beyond the list.
    if (result < 1 || result > static_cast<int> (entries.size()))
        return;
    const auto& entry = entries[static_cast<size_t> (result - 1)];
    replaceActiveCurve (*active, convertShapeForCurve (entry.points, entry.range01, active->getActiveCurveTab(),
                                                       active->getActiveCurveRange()));
}

juce::File writeWaveformFile (LibraryPrompts& prompts, LfoActiveCurve* curve, const juce::File& chosen)
{
    if (curve == nullptr || chosen == juce::File())
        return {};
    const auto file = withLibraryExtension (chosen, waveformExtension);
    if (writeLibraryFile (file, waveformFileToVar (curve->getActiveCurvePoints())))
        return file;
    prompts.showWarning ("Couldn't save waveform", libraryWriteFailureMessage (file));
    return {};
}

bool readWaveformFile (LfoActiveCurve* curve, const juce::File& chosen)
{
    if (curve == nullptr || chosen == juce::File() || ! chosen.existsAsFile())
        return false;
    const auto object = readLibraryFile (chosen);
    if (object == nullptr)
        return false;
    auto points = varToCurvePoints (object->getProperty ("points"));
    // One point is enough here, while listSavedShapes asks for two.
    if (points.empty())
        return false;
    replaceActiveCurve (*curve, std::move (points));
    return true;
}

} // namespace tq
