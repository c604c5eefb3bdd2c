#pragma once

// A PRINT of the voice panel's audio file: its analyses run on the file player's worker and the
// frames land with whoever holds the print when they arrive (the editor, or what keeps it while
// the host has deleted the editor). Message thread only.

#include "editor/voice/VoiceEditorState.h"
#include "voice/engine/PitchTrackerFrame.h"
#include "voice/files/OfflineChain.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tq
{

class NoteSequence;
class TonquillAudioProcessor;

using VoiceFileFrames = std::shared_ptr<std::vector<PitchTracker::Frame>>;

struct VoiceFilePrintLanding
{
    VoiceFilePlayer* player = nullptr;  // null once the print's holder let go of it
    OfflineChainSettings chain;         // the pitch analysis's chain
    // frames null: the worker was busy; kit null: no pads listened.
    std::function<void (VoiceFileFrames frames, VoiceFileFrames kit)> land;
};

// The pads' analysis, run before the pitch analysis when taught pads listen.
struct VoiceFileKitPass
{
    int hop = 128;
    OfflineChainSettings chain;
};

// Runs the print's analyses on its player's worker (the pads' pass first, when given), then
// calls its landing.
void startVoiceFilePrint (const std::shared_ptr<VoiceFilePrintLanding>& landing, std::optional<VoiceFileKitPass> kitPass);

// What a print writes into and with.
struct VoiceFilePrintSide
{
    TonquillAudioProcessor& processor;
    const VoiceFilePlayer& file;
    VoicePrintSettings& print;
    double& smoothingSeconds;
    const VoicePanelState& panel;
    NoteSequence& target;
    double start;  // beats
};

// Prints the file's frames (and the pads' hits of kitFrames) into the side's sequence at its
// start; the notes and hits printed. Frames must not be empty and the file's rate positive.
int printVoiceFileFrames (const VoiceFilePrintSide& side, const std::vector<PitchTracker::Frame>& frames,
                          const std::vector<PitchTracker::Frame>* kitFrames);

// A finished analysis printed: its notes (none when the frames are empty or the file has no
// rate), the file's spectrogram layer when the panel's Scan is on (`addLayer`: file, start beat,
// tempo; true when added) and the header tip's title and text that say what it did.
struct VoiceFilePrintTip
{
    juce::String title, text;
    int notes = 0;
};
VoiceFilePrintTip landVoiceFilePrint (const VoiceFilePrintSide& side, const std::vector<PitchTracker::Frame>& frames,
                                      const std::vector<PitchTracker::Frame>* kitFrames,
                                      const std::function<bool (const juce::File&, double startBeat, double tempo)>& addLayer);

} // namespace tq
