#pragma once

// The two Simplify panels and the pitch-curve reducer as the roll drives them. The panels are
// framework components built elsewhere; the roll only sets their members, installs their
// callbacks, places them and closes them. With no factory set, no panel opens.

#include "model/NoteData.h"
#include "pianoroll/tools/PitchSimplifyOptions.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace tq
{

// The lane and expression Simplify panel. Its "Points" slider runs from 2 to maxCount; a
// changed count or either option calls onCountChange; Apply or Enter calls onApply;
// Cancel, its close button or Escape calls onCancel. It never closes itself.
class SimplifyDialog : public juce::Component
{
public:
    int targetCount = 8;
    int maxCount = 64;
    int noteCount = 0;
    int pointCount = 0;
    bool removeBeziers = false;
    bool roundToSemitone = false;
    std::function<void (int)> onCountChange;
    std::function<void()> onApply, onCancel;
};

struct PitchSimplifyResult
{
    PitchPointList points;
    PitchSimplifyStats stats;
};

// The pitch Simplify panel: any option change calls onOptionsChanged; Apply or Enter onApply;
// Cancel or Escape onCancel. It never closes itself.
class PitchSimplifyDialog : public juce::Component
{
public:
    PitchSimplifyOptions options;
    double stepSemitones = 1.0;
    bool edoActive = false;
    int resultNotes = 0, resultPointsBefore = 0, resultPointsAfter = 0;
    double resultMaxErrorCents = 0.0, resultRmsErrorCents = 0.0;
    std::function<void()> onOptionsChanged, onApply, onCancel;

    // Re-derives the controls from `options` after they were replaced from outside.
    virtual void syncGridSelection() = 0;
    virtual int getPreferredHeight() const = 0;
};

struct RollSimplifyHooks
{
    std::function<std::unique_ptr<SimplifyDialog>()> createSimplifyDialog;
    std::function<std::unique_ptr<PitchSimplifyDialog>()> createPitchSimplifyDialog;
    // The note's new pitch points; a note with fewer than 3 points comes back unchanged. Empty:
    // the points stay as they are.
    std::function<PitchSimplifyResult (const NoteData&, const PitchSimplifyOptions&)> simplifyPitchPoints;
    // The same for many notes under one set of options, the results in the notes' order; the
    // notes may be shared among threads. Empty: simplifyPitchPoints note by note.
    std::function<std::vector<PitchSimplifyResult> (const std::vector<NoteData>&, const PitchSimplifyOptions&)>
        simplifyPitchPointsOfNotes;
};

} // namespace tq
