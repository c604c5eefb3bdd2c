/*
 * Lets library flows run without windows or the user's own folders. The prompts are recorded with
 * their callbacks and stay pending until a test answers them, so a test can inspect the state in
 * between. The two dialogs keep their state in public fields and count refreshes, rescans and
 * change notices. The fixture redirects the user folders, and two helpers compare what was
 * written: one reads JSON through Python, the other compares curve points.
 */
#pragma once

// Stand-ins for what the library flows talk to: the prompts (choosers, questions, warnings,
// folder reveals), the LFO dialog and the Chop dialog, plus user folders redirected into a
// private temporary folder.

#include "platform/AppFolders.h"
#include "support/PointBuilders.h"
#include "support/PythonWith.h"
#include "support/TestSupport.h"
#include "tools/generators/ChopPresetFile.h"
#include "tools/timing/LfoLibraryTargets.h"
#include "tools/timing/LibraryPrompts.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tq::test
{

// Records each prompt in call order and returns at once. No callback runs by itself: a test calls
// choose() for a file, or the stored done of a question with true or false.
class FakePrompts : public LibraryPrompts
{
public:
    struct Chooser
    {
        FileChooserRequest request;
        std::function<void (const juce::File&)> done;
    };
    struct Question
    {
        juce::String title, message;
        std::function<void (bool)> done;
    };
    struct Warning
    {
        juce::String title, message;
    };

    void chooseFile (const FileChooserRequest& request, std::function<void (const juce::File&)> done) override
    {
        choosers.push_back ({ request, std::move (done) });
    }
    void askOkCancel (const juce::String& title, const juce::String& message, std::function<void (bool)> done) override
    {
        questions.push_back ({ title, message, std::move (done) });
    }
    void showWarning (const juce::String& title, const juce::String& message) override
    {
        warnings.push_back ({ title, message });
    }
    void revealFolder (const juce::File& folder) override { revealed.push_back (folder); }

    // Completes the last chooser with the file (File() = cancelled).
    void choose (const juce::File& file)
    {
        ASSERT_FALSE (choosers.empty());
        // Copied before the call because the callback may open another chooser. That grows the
        // vector and could move or destroy the function while it is still running.
        auto done = choosers.back().done;
        done (file);
    }

    std::vector<Chooser> choosers;
    std::vector<Question> questions;
    std::vector<Warning> warnings;
    std::vector<juce::File> revealed;
};

// The LFO dialog as plain fields; the sliders clamp as the dialog's do (Cycles 0.25..64, Depth 0..12).
class FakeLfoDialog : public LfoPresetTarget, public LfoActiveCurve
{
public:
    LfoPresetValues values;
    bool anchorAllowed = true;
    LfoCurveTab tab = LfoCurveTab::shape;
    bool builtInShapeCleared = false;
    int previews = 0;
    int presetListRefreshes = 0;
    // Which curves were written, in order. Writes through setActiveCurvePoints are listed too,
    // since it forwards to setCurvePoints.
    std::vector<LfoCurveTab> curvesSet;

    LfoPresetValues getPresetValues() const override { return values; }
    // A preset value outside the range is stored as the nearest limit: 100 becomes 64 and 0.1
    // becomes 0.25.
    void setCyclesFromPreset (double c) override { values.cycles = juce::jlimit (0.25, 64.0, c); }
    void setDepthFromPreset (double d) override { values.depth = juce::jlimit (0.0, 12.0, d); }
    void setTiedEndpoints (bool t) override { values.tiedEndpoints = t; }
    void setPerpMode (bool p) override { values.perpMode = p; }
    bool isSpeedAnchorAllowed() const override { return anchorAllowed; }
    // Stores the value without looking at anchorAllowed, so a caller that does not ask first shows
    // up in values.
    void setSpeedAnchor (int a) override { values.speedAnchor = a; }
    void setCurvePoints (LfoCurveTab curve, CCPointList points) override
    {
        curvesSet.push_back (curve);
        curveOf (curve) = std::move (points);
    }
    void refreshPreview() override { ++previews; }
    void refreshPresetList() override { ++presetListRefreshes; }

    LfoCurveTab getActiveCurveTab() const override { return tab; }
    // The cast only lets this const method reuse curveOf; the list is returned by value, so the
    // dialog is not changed.
    CCPointList getActiveCurvePoints() const override { return const_cast<FakeLfoDialog*> (this)->curveOf (tab); }
    CurveValueRange getActiveCurveRange() const override
    {
        // Only the shape curve has negative values; depth and speed run from 0 to 1.
        return tab == LfoCurveTab::shape ? CurveValueRange { -1.0, 1.0 } : CurveValueRange { 0.0, 1.0 };
    }
    void setActiveCurvePoints (CCPointList points) override { setCurvePoints (tab, std::move (points)); }
    void clearSelectedBuiltInShape() override { builtInShapeCleared = true; }

    // Returns a reference into values, so assigning to it changes the dialog. A tab other than
    // shape or depth means the speed curve.
    CCPointList& curveOf (LfoCurveTab curve)
    {
        return curve == LfoCurveTab::shape ? values.shape : curve == LfoCurveTab::depth ? values.depthEnv : values.speedEnv;
    }
};

// Setters store what they are given, without the limits of the LFO dialog, and do not count as
// changes; only settingsChanged() does.
class FakeChopDialog : public ChopPresetTarget
{
public:
    ChopSettings settings;
    juce::StringArray rhythmNames { "Dotted 8th", "Swing", "Off-Beat" };
    juce::StringArray namesAfterRescan;  // what a rescan finds; empty = no change
    int rescans = 0;
    int changes = 0;
    juce::String presetName;

    ChopSettings getChopSettings() const override { return settings; }
    juce::String getSelectedRhythmName() const override
    {
        // An index outside the list, such as -1, gives an empty name.
        return juce::isPositiveAndBelow (settings.selectedRhythm, rhythmNames.size()) ? rhythmNames[settings.selectedRhythm]
                                                                                       : juce::String();
    }
    // Gives -1 when the name is absent; the comparison is case-sensitive.
    int findRhythmByName (const juce::String& name) const override { return rhythmNames.indexOf (name); }
    void scanUserRhythms() override
    {
        ++rescans;
        // The selected index is left alone, so after a rescan it may name another rhythm, or none
        // if the list got shorter.
        if (! namesAfterRescan.isEmpty())
            rhythmNames = namesAfterRescan;
    }
    void selectRhythm (int index) override { settings.selectedRhythm = index; }
    void setSlices (int s) override { settings.slices = s; }
    void setGap (double g) override { settings.gap = g; }
    void setFollowCurve (bool f) override { settings.followCurve = f; }
    void setRate (double r) override { settings.rate = r; }
    void setMode (int m) override { settings.mode = m; }
    void setSpeedCurve (CCPointList p) override { settings.speedCurve = std::move (p); }
    void setGapCurve (CCPointList p) override { settings.gapCurve = std::move (p); }
    void setVelocityCurve (CCPointList p) override { settings.velocityCurve = std::move (p); }
    juce::String getPresetName() const override { return presetName; }
    void setPresetName (const juce::String& name) override { presetName = name; }
    void settingsChanged() override { ++changes; }
};

// Documents and application data inside a private temporary folder for each test.
class LibraryFolders : public ::testing::Test
{
protected:
    // Must be declared before the overrides: they take their paths from it, and as members are
    // destroyed in reverse order, they are undone before the folder goes.
    TempFolder root { "tq-library-" };
    platform::ScopedFolderOverride documents { platform::UserFolder::documents, root.child ("Documents") };
    platform::ScopedFolderOverride appData { platform::UserFolder::applicationData, root.child ("config") };

    // Only builds the path; it does not create the folder.
    juce::File libraryFolder (const juce::String& name) const
    {
        return root.child ("Documents").getChildFile ("Tonquill").getChildFile (name);
    }
};

// What python3's json module makes of the file: its members sorted and compact, or an empty
// string when python3 is missing, and "error" when it cannot read the file.
inline juce::String readWithPythonJson (const juce::File& file)
{
    const auto python = findPythonWith ("json");
    if (python.isEmpty())
        return {};
    juce::ChildProcess p;
    // Reads raw bytes so that a byte order mark or invalid UTF-8 makes Python fail, which comes
    // back as "error". Sorted keys make the result independent of the order in which members were
    // written, and dumps escapes non-ASCII characters, so the console's encoding has no effect.
    const juce::String script = "import json,sys\n"
                                "raw=open(sys.argv[1],'rb').read()\n"
                                "assert not raw.startswith(b'\\xef\\xbb\\xbf')\n"
                                "print(json.dumps(json.loads(raw.decode('utf-8')),sort_keys=True,separators=(',',':')))";
    if (! p.start (juce::StringArray { python, "-c", script, file.getFullPathName() }))
        return {};
    // The output is drained before the wait, since a child blocked on a full pipe would not
    // finish. The exit code is read only after the wait.
    const auto out = p.readAllProcessOutput();
    p.waitForProcessToFinish (20000);
    return p.getExitCode() == 0 ? out.trim() : juce::String ("error");
}

using testing::ccPoint;

// Exact comparison in list order, with no tolerance, for checking that points survive unchanged.
// Two empty lists are the same; a NaN in any compared field makes the lists differ, as NaN is
// unequal to itself.
inline bool samePoints (const CCPointList& a, const CCPointList& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].t != b[i].t || a[i].v != b[i].v || a[i].hix != b[i].hix || a[i].hiy != b[i].hiy || a[i].hox != b[i].hox
            || a[i].hoy != b[i].hoy || a[i].broken != b[i].broken)
            return false;
    return true;
}

} // namespace tq::test
