#pragma once

// The floating panels of the roll's note commands that other features draw: the Tune dialog,
// the Join settings panel, the Computer Keyboard panel and the Scale Highlight panel. The roll
// makes each through a factory its feature installs, gives it its start values, reads its
// choices and installs its callbacks; with no factory the opener does nothing. Also the scale
// and tuning services the panels reach until their feature lands.

#include "model/NoteData.h"
#include "tuning/Tuning.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace tq
{

// Retunes the notes it was given to a tuning of the library.
class RollTuneDialog : public juce::Component
{
public:
    virtual void setNotes (const std::vector<NoteData>& notes) = 0;
    // The chosen entry of the dialog's tuning list and its index there.
    virtual Tuning getChosenTuning() const = 0;
    virtual int getChosenTuningIndex() const = 0;
    virtual int getRoot() const = 0;             // 0 (C) .. 11
    virtual bool isAutoRoot() const = 0;         // on when the dialog opens
    virtual double getReferenceHz() const = 0;   // 440 when the dialog opens

    std::function<void()> onApply, onCancel;
};

// What the Join settings panel shows when it opens.
struct JoinPanelStart
{
    double* transitionBeats = nullptr;  // edited in place
    bool anyNoteSelected = false;
    bool smartMode = true;
    bool randomize = false;
    double randomMinBeats = 0.01, randomMaxBeats = 1.0;
};

class RollJoinSettingsPanel : public juce::Component
{
public:
    virtual void setup (const JoinPanelStart& start) = 0;
    virtual bool isRandomize() const = 0;
    virtual double getRandomMinBeats() const = 0;
    virtual double getRandomMaxBeats() const = 0;
    virtual bool isSmartMode() const = 0;
    // The seed of the random lengths, taken by Join while randomize is on.
    virtual int getSeed() const = 0;

    std::function<void()> onJoin, onDone;
};

// "Computer Keyboard": plays notes from the computer's keys; reads the roll's values to draw.
class RollKeyboardMidiPanel : public juce::Component
{
public:
    virtual void bind (const bool* enabled, const int* octave, const std::map<int, int>* heldNotes) = 0;

    std::function<void (bool)> onEnabledChanged;
    std::function<void (int)> onOctaveChanged;
    std::function<void()> onClosed;
};

// The key the Scale Highlight panel shows, locks to and folds to.
struct ScalePanelValues
{
    bool on = false;
    int root = 0;
    bool flats = false;
    int scale = 0;  // index into the scale table
    bool predictor = false, lock = false, fold = false, nameRows = false;
    float brightness = 1.0f;
};

class RollScaleHighlightPanel : public juce::Component
{
public:
    // `guessed`: the key was guessed from the notes; `twelveTone`: the taller layout.
    virtual void setup (const ScalePanelValues& values, bool guessed, bool twelveTone) = 0;
    virtual ScalePanelValues getValues() const = 0;
    virtual void clearGuessed() = 0;

    // The number of notes outside a key (root, scale index); sets hasSelection when notes
    // are selected.
    std::function<int (int root, int scale, bool& hasSelection)> countOutOfScale;
    std::function<void (bool deleteNotes)> onSnap;
    std::function<void()> onChange, onDone;
    std::function<void (bool on)> onResize;
};

struct RollNoteDialogHooks
{
    std::function<std::unique_ptr<RollTuneDialog>()> makeTuneDialog;
    std::function<std::unique_ptr<RollJoinSettingsPanel>()> makeJoinSettingsPanel;
    std::function<std::unique_ptr<RollKeyboardMidiPanel>()> makeKeyboardMidiPanel;
    std::function<std::unique_ptr<RollScaleHighlightPanel>()> makeScaleHighlightPanel;
    // The tuning library as the choosers list it (built-ins, then user tunings); empty: the
    // library's own list.
    std::function<std::vector<Tuning>()> tuningList;
    // The scale services of the panel, and the notice on notes left on an older tuning.
    std::function<int (int root, int scale, bool& hasSelection)> countNotesOutsideScale;
    std::function<void (bool deleteNotes)> snapSelectionToScale;
    std::function<void()> updateOldTuningNotice;
};

} // namespace tq
