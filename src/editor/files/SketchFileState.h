#pragma once

// The editor's state for the sketch file commands: the version last saved, the autosave clocks
// and tag, the Scan Audio choices, and the hooks of features built elsewhere.

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <optional>

namespace tq
{

struct SketchFileState
{
    // The main sequence's revision at the last save, full open or autosave, and the other
    // patterns' mark at the same moment (editor/files/UnkeptWork.h).
    std::int64_t lastSavedVersion = 0;
    std::uint64_t lastSavedPatterns = 0;
    // That save was made while a tool previewed in the notes of `sequence`: the file holds the
    // notes without the preview (their digest), so the sequence holding them again (the tool's
    // Cancel) counts as its revision at the save. The check is redone once per revision.
    struct KeptUnderPreview
    {
        const void* sequence = nullptr;  // compared, never followed
        std::int64_t revision = 0;
        juce::String digest;
        std::int64_t checkedRevision = -1;
        bool same = false;
    };
    mutable std::optional<KeptUnderPreview> keptUnderPreview;

    // Autosave: the interval is timed on a monotonic clock, so changing the system clock
    // neither stops nor hurries it; the wall clock only names the file. Tests replace both.
    std::function<double()> monotonicMs = [] { return juce::Time::getMillisecondCounterHiRes(); };
    std::function<juce::Time()> wallClock = [] { return juce::Time::getCurrentTime(); };
    bool autosaveClockStarted = false;
    double autosaveClockMs = 0.0;   // when the current interval began (monotonic)
    juce::String editorTag;         // 1 to 4 lower-case hex digits, drawn once per editor
    // While autosaves fail: the folder and why ("<folder>: the disk is full"), and whether the
    // banner has said so (once, until one is written again).
    juce::String autosaveFailure;
    bool autosaveFailureTold = false;

    // Scan Audio: 1 the loop, 0 the whole track; true replaces the active layer.
    int scanRange = 0;
    bool scanReplaceActive = false;
};

// Features built elsewhere; an empty hook means the feature is absent.
struct SketchFileHooks
{
    // Hide and show the hosted synth's window around the open dialog.
    std::function<void()> hideHostedWindow;
    std::function<void()> showHostedWindow;
    // The offline render for a scan of the stored range; "RENDER CURRENT TRACK" is disabled
    // while it is empty.
    std::function<void()> renderForScan;
    // Whether an audio render is running.
    std::function<bool()> isRenderRunning;
    // Stands in for the system's file chooser (title, start folder, patterns, save mode, and
    // the completion to call with the chosen file or an empty one).
    std::function<void (const juce::String&, const juce::File&, const juce::String&, bool, std::function<void (const juce::File&)>)>
        launchChooser;
    // Whether the chooser last launched asks itself before a chosen file is replaced (a stand-in
    // chooser asks as the system's would).
    bool chooserAsksBeforeReplacing = false;
    // Shows an information box (title, text); empty: an asynchronous message box.
    std::function<void (const juce::String&, const juce::String&)> showInfoBox;
};

} // namespace tq
