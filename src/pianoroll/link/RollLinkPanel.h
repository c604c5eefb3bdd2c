#pragma once

// Link inside the roll: the floating "Tonquill Link" panel with the instances of this process,
// their eyes, the MIDI and SYNTH swaps and the synth swap confirmation, the own rename, the
// fading hint, the ghost notes of shown peers under the own notes and the "+ MERGE" drag.
// Plug-in builds only; every action needs the processor. Message thread only.

#include "pianoroll/seams/RollReleaseSeams.h"
#include "processor/link/InstanceLinkRegistry.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace tq
{

class PianoRollEditor;
class TonquillAudioProcessor;
struct RollPointer;

class RollLinkPanel : public RollLinkMergeSeam
{
public:
    struct RowButtons
    {
        LinkInstance instance = nullptr;
        juce::String name;
        Argb colour = 0;
        juce::Rectangle<float> row, midi, synth, thumbnail;
    };

    struct Drag
    {
        LinkInstance source = nullptr;
        juce::String sourceName;
        Argb sourceColour = 0;
        juce::Point<float> position;
        NoteList notes;
    };

    explicit RollLinkPanel (PianoRollEditor& roll);
    ~RollLinkPanel() override;

    static void installInto (PianoRollEditor& roll);
    static RollLinkPanel* of (const PianoRollEditor& roll);

    // Paint phases.
    void drawLinkPanel (juce::Graphics& g);
    void drawLinkedGhostNotes (juce::Graphics& g);
    void drawLinkDragPreview (juce::Graphics& g);
    // The presses of the modal chain; true when taken.
    bool pressSwapConfirm (const RollPointer& p);
    bool pressPanel (const RollPointer& p);
    // The drags of the panel's title and of the merge preview.
    bool dragTo (juce::Point<float> at);
    void dropNotes (bool onNoteArea) override;
    void mergeLinkedNotes (const NoteList& notes);
    void commitInstanceRename (const juce::String& text);
    void refreshLinkPeersCache();
    void showHint (const juce::String& text);
    // The timer's duty: exchanges with the link source and a synth swap that finished loading.
    void linkSwapStep();

    static juce::Rectangle<float> panelBoundsFor (const PianoRollEditor& roll, int instances, juce::Point<float> offset);

    // Closes the hosted plug-in's window before a synth swap (the roll's own hook by default).
    std::function<void()> onHostedEditorClose;

    juce::Point<float> panelOffset, panelGrab;
    bool panelDragging = false;
    juce::Rectangle<float> closeBounds, selfRowBounds, selfEyeBounds;
    std::vector<RowButtons> rowButtons;
    LinkInstanceSet hiddenPeers;
    bool viewSynced = false;
    int othersCount = 0;
    Drag drag;
    LinkInstance swapPartner = nullptr;
    int ghostPictureDraws = 0;  // how often the ghost picture was drawn

private:
    TonquillAudioProcessor* processor() const;
    void toggleHidden (LinkInstance who);
    void drawPeerRow (juce::Graphics& g, const LinkPeerInfo& peer, juce::Rectangle<float> row, Argb accent);
    void drawThumbnail (juce::Graphics& g, LinkInstance who, juce::Rectangle<float> box, juce::Colour colour, bool hidden);
    void drawGhosts (juce::Graphics& g, const std::vector<LinkPeerNote>& ghosts, juce::Rectangle<float> area, double firstBeat,
                     double lastBeat, float rowH);

    // Fills the tiles of the ghost picture that hold a pixel; blends the picture onto the roll.
    void findGhostTiles (juce::Point<int> origin);
    void blitGhostPicture (juce::Graphics& g, juce::Rectangle<int> bounds);

    juce::Image ghostPicture;
    std::uint64_t ghostKey = 0, ghostViewKey = 0;
    std::vector<std::uint64_t> ghostStamp;  // the shown peers' notes the picture was made for
    bool ghostsShown = false, ghostsOwn = false;
    juce::RectangleList<int> ghostTiles;

    PianoRollEditor& roll;
};

// The notes as a miniature in the box: time span across, pitch span (at least a semitone) down.
void drawLinkNoteMiniature (juce::Graphics& g, const NoteList& notes, juce::Rectangle<float> box, juce::Colour colour,
                            float minStroke);

} // namespace tq
