#include "editor/voice/ClosedEditorPrint.h"

#include "pianoroll/scan/RollScanTakeLayer.h"
#include "processor/core/TonquillAudioProcessor.h"

namespace tq
{

ClosedEditorPrint::ClosedEditorPrint (TonquillAudioProcessor& p, Handover from)
    : processor (p), file (std::move (from.file)), print (std::move (from.print)), settings (from.voice.print),
      smoothingSeconds (from.voice.smoothingSeconds), panel (from.voice.panelState), patternId (from.shownPatternId)
{
    panel.fileSourceHook.reset();  // the recorder's hook over the editor's player, let go of at its close
    print->player = file.get();
    print->land = [this] (VoiceFileFrames frames, VoiceFileFrames kit) { land (std::move (frames), std::move (kit)); };
}

ClosedEditorPrint::~ClosedEditorPrint()
{
    print->land = nullptr;
    print->player = nullptr;
    file.reset();  // waits for an analysis under way
}

NoteSequence& ClosedEditorPrint::target()
{
    if (patternId != 0)
        if (const auto* pattern = processor.patternList.findPattern (patternId); pattern != nullptr && pattern->sequence != nullptr)
            return *pattern->sequence;
    return processor.mainSequence;
}

void ClosedEditorPrint::land (VoiceFileFrames frames, VoiceFileFrames kit)
{
    print->land = nullptr;
    print->player = nullptr;
    auto& p = processor;
    if (frames == nullptr)
        p.tellClosedEditorNews ("Recorder is busy", "A file is still loading - try again.");
    else
    {
        // As the window's print: the notes, the file's layer with Scan on, and what it says.
        const double start = p.ownTransportPlaying.load() ? p.ownTransportPosition.load() : p.getHostPosition();
        const auto tip = landVoiceFilePrint ({ p, *file, settings, smoothingSeconds, panel, target(), start }, *frames, kit.get(),
                                             [&p] (const juce::File& path, double at, double tempo) {
                                                 return addTakeToScanLayers (p.scanLayers, path, tempo, at);
                                             });
        p.tellClosedEditorNews (tip.title, tip.text);
    }
    file.reset();  // the worker has posted its last result
}

} // namespace tq
