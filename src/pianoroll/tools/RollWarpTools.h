#pragma once

// Free Transform and the Detuned Unison rail, as one tool object that the roll owns and offers
// its pointer, key and wheel events first. Free Transform deforms the selected notes (or the
// selected pitch points) through a warp mesh and writes the result live; the detune rail
// spreads one flat note into detuned voices. Each keeps one sequence undo step for its whole
// operation. Message thread only.

#include "model/NoteData.h"
#include "pianoroll/seams/RollTransformTools.h"
#include "pianoroll/tools/WarpMesh.h"
#include "pianoroll/tools/WarpStepCache.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <set>
#include <vector>

namespace tq
{

class PianoRollEditor;

// The quick detune's state: source note, voices, depth and its envelope, the live preview.
struct QuickDetuneState
{
    bool armed = false, pulling = false, fromTop = false;
    NoteData source;
    int sourceId = -1;
    int sourceIndex = 0;  // its place among the sequence's notes
    std::uint64_t undoId = 0;  // the start's undo entry
    int voices = 3;
    double depth = 0.0;
    PitchPointList envelope;
    std::vector<int> previewIds;
    double lastDepth = 0.0;
    int lastVoices = 0;
    int dragPoint = -1, hoverPoint = -1;
    juce::Rectangle<float> railRect, panelRect, minusRect, voicesRect, plusRect, applyRect, cancelRect;
    std::vector<juce::Point<float>> pointPositions;
};

class RollWarpTools final : public RollTransformTools
{
public:
    explicit RollWarpTools (PianoRollEditor& rollToServe);
    // Made for a roll, which owns it for its whole life, and hooked into its transform seam,
    // command hooks, paint slots and status.
    static void installInto (PianoRollEditor& roll);

    // ---- RollTransformTools
    bool isFreeTransformActive() const override { return mesh.active; }
    bool isFreeTransformDragIdle() const override { return mesh.tool.dragMode == WarpDragMode::None; }
    bool freeTransformMouseDown (const RollPointer& p) override;
    bool freeTransformMouseDrag (const RollPointer& p) override;
    void freeTransformMouseUp (const RollPointer& p) override;
    bool freeTransformHoverHint (const RollPointer& p) override;
    bool freeTransformKeyPressed (const juce::KeyPress& key) override;
    bool isDetuneArmed() const override { return detune.armed || detune.pulling; }
    void restoreNotesBeforePreview (NoteSequence& notes) const override;
    bool detuneMouseDown (const RollPointer& p) override;
    bool detuneDragHint (const RollPointer& p) override;
    void detuneMouseUp (const RollPointer& p) override;
    bool detuneHover (const RollPointer& p) override;
    bool detuneKeyPressed (const juce::KeyPress& key) override;
    bool detuneWheel (const RollPointer& p, float deltaY) override;

    // ---- Free Transform
    void startFreeTransform();
    void commitFreeTransform();
    void cancelFreeTransform();
    void applyWarpToNotes();
    bool removeWarpSlicesThrough (int nodeCol, int nodeRow, int lineCol, int lineRow);
    void drawFreeTransform (juce::Graphics& g);
    // The roll's mapping of (beat, pitch) to the centre of the pitch's row, and its exact inverse.
    juce::Point<float> beatPitchToScreen (double beat, double pitch) const;
    MeshPoint screenToBeatPitch (float x, float y) const;
    MeshToScreen meshToScreen() const;
    WarpMesh& getMesh() { return mesh; }
    const WarpMesh& getMesh() const { return mesh; }

    // ---- Detuned Unison
    bool startQuickDetune (int handle, juce::Point<float> position);
    void previewDetune();
    void commitQuickDetune();
    void cancelQuickDetune();
    void drawQuickDetune (juce::Graphics& g);
    const QuickDetuneState& getDetune() const { return detune; }

    // Both tools end: Free Transform restores its notes, the detune its source note.
    void cancelAll();

private:
    void install();

    PianoRollEditor& roll;
    WarpMesh mesh;
    WarpStepCache warpCache;  // the last step's warped notes, for the next step
    QuickDetuneState detune;

    // Free Transform steps
    void meshUndoRedo (bool redo);
    void setStatus (const juce::String& text);
    void endTransform();
    MeshPoint snappedMeshPoint (MeshPoint p, bool ctrl) const;
    MeshPoint shiftSnapped (MeshPoint p) const;
    void curveNodeWithDefaults (int col, int row);
    void dragNode (const RollPointer& p);
    void dragLines (const RollPointer& p);
    void dragRotate (const RollPointer& p);
    void dragHandle (const RollPointer& p);
    bool pressToolbar (const RollPointer& p);
    void pressAltSlice (const RollPointer& p, WarpMeshHit hit);
    void hoverStatus (const RollPointer& p, const WarpMeshHit& hit);
    bool inRuler (juce::Point<float> p) const;
    bool inNoteGrid (juce::Point<float> p) const;

    // overlay parts
    ScreenPoint nodeOnScreen (int col, int row) const;
    void drawWarpEdge (juce::Graphics& g, int col, int row, bool horizontal, bool isBorder, bool isHot) const;
    void drawWarpSlicePreview (juce::Graphics& g, bool vertical, double position, float alpha) const;
    void drawWarpToolbar (juce::Graphics& g, float meshLeft, float meshTop);

    // detune steps
    void resetDetune();
    double sourcePitch() const;
    void removePreviewVoices();
    void setDetuneHint (bool withWheel);
};

// The roll's own transform tools; null when another object took the roll's transform seam.
RollWarpTools* warpToolsOf (const PianoRollEditor& roll);

} // namespace tq
