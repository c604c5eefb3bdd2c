#pragma once

// A PRINT of the voice panel's file still analysing when the host deleted the editor: this
// keeper holds the file and finishes the print into the pattern the roll showed, at the play
// position when the analysis ends. Message thread only.

#include "editor/voice/VoiceFilePrint.h"
#include "processor/core/ClosedEditorWork.h"

#include <memory>

namespace tq
{

class ClosedEditorPrint : public ClosedEditorWork
{
public:
    struct Handover
    {
        std::unique_ptr<VoiceFilePlayer> file;
        std::shared_ptr<VoiceFilePrintLanding> print;
        const VoiceEditorState& voice;
        int shownPatternId = 0;
    };

    ClosedEditorPrint (TonquillAudioProcessor& processor, Handover from);
    ~ClosedEditorPrint() override;

    bool finished() const override { return file == nullptr; }

private:
    void land (VoiceFileFrames frames, VoiceFileFrames kit);
    NoteSequence& target();

    TonquillAudioProcessor& processor;
    std::unique_ptr<VoiceFilePlayer> file;
    std::shared_ptr<VoiceFilePrintLanding> print;
    VoicePrintSettings settings;
    double smoothingSeconds = 0.06;
    VoicePanelState panel;
    int patternId = 0;
};

} // namespace tq
