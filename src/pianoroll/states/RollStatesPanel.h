#pragma once

// The states panel of the roll: the clock button, the floating panel that logs, switches,
// renames, keeps and deletes the states of the edited pattern, the DAW switch timing and the
// rail that shows where the host's "State" parameter points. It owns no notes: every change goes
// through the sequence's state operations. Message thread only.

#include "model/NoteSequence.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <map>
#include <memory>
#include <vector>

namespace tq
{

class PianoRollEditor;

struct StateChipRect
{
    int id = 0;
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
    juce::Rectangle<float> bounds() const { return { x, y, width, height }; }
};

// A miniature of the notes in the colour, spanning spanBeats (at least a quarter beat).
void renderStateThumbnail (juce::Image& image, NoteView notes, double spanBeats, juce::Colour colour);

class RollStatesPanel
{
public:
    explicit RollStatesPanel (PianoRollEditor& roll);
    ~RollStatesPanel();

    // Fills the roll's slots and hooks; the panel lives as long as they do.
    static void installInto (PianoRollEditor& roll);
    static RollStatesPanel* of (const PianoRollEditor& roll);

    void drawStatesButton (juce::Graphics& g);
    void drawStatesPanel (juce::Graphics& g);
    // A press at the point with the button state and click count; true when it was inside.
    bool statesPanelMouseDown (juce::Point<float> at, juce::ModifierKeys mods, int clickCount);
    void showStateChipMenu (int stateId);
    void applyChipMenuResult (int stateId, int result);
    void beginStateRename (int stateId);
    void commitStateRename (bool apply);
    bool switchStateFromPanel (int stateId, bool userClick);
    int logState (const juce::String& name);
    void tickStates();
    void refreshAfterStateChange();
    // A tool is about to preview in the notes: a queued switch the processor's block took
    // already (it is what plays) lands now, before the tool reads the notes; one it has not
    // taken waits until the preview is applied or cancelled.
    void settleSwitchBeforePreview();

    // Drawn places of the last paint.
    juce::Rectangle<float> closeRect, logRect, helpRect;
    std::array<juce::Rectangle<float>, 3> timingRects;
    std::vector<StateChipRect> stateChips;
    bool helpOpen = false;
    bool helpHovered = false;
    std::unique_ptr<juce::TextEditor> renameEditor;
    int renameId = -1;
    float lastStateParamValue = 0.0f;
    // The queued switch a tool preview holds (0: none) and the preview's name, once told.
    int heldSwitchId = 0;
    juce::String heldSwitchPreview;

private:
    struct Thumb
    {
        juce::Image image;
        int width = 0;
    };

    float stateParamValue() const;
    juce::String statusLine (const NoteSequence::StateList& states, juce::Colour& colour) const;
    void drawRail (juce::Graphics& g, float left, float rowsTop, int n, juce::Colour accent);
    void drawChip (juce::Graphics& g, const NoteSequence::SequenceState& st, int row, juce::Rectangle<float> chip,
                   int currentId, int queuedId, int pickedIndex, juce::Colour accent);
    const juce::Image& thumbFor (const NoteSequence::SequenceState& st, bool current, juce::Rectangle<float> box, juce::Colour accent);
    void pausedTip (const juce::String& blocker);
    // The hint naming the state that now keeps the notes the switch left, when there is one.
    void hintKeptNotes();
    // " once <tool> is applied or cancelled": when a switch a preview holds happens.
    static juce::String heldSuffix (const juce::String& preview);

    PianoRollEditor& roll;
    Thumb currentThumb;
    std::int64_t currentThumbVersion = -1;
    std::map<const void*, Thumb> thumbCache;
};

} // namespace tq
