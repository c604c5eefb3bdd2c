/*
 * Analyses an audio file and prints the result as notes, controller lanes and pad hits from a
 * start beat. The passes run one after the other: the pads' frames, if wanted, are held by the
 * pitch pass's callback, and both then reach the landing together. The callbacks share the
 * landing, so it outlives its holder, and a null player ends the chain before the next pass. The
 * holder passes the frames to landVoiceFilePrint, which checks them before printing and words the
 * tip.
 */
#include "editor/voice/VoiceFilePrint.h"

#include "processor/core/TonquillAudioProcessor.h"
#include "voice/engine/KitHits.h"
#include "voice/engine/VoiceFrameTrack.h"
#include "voice/engine/VoiceRoutePrint.h"

namespace tq
{
namespace
{

void landPrint (const std::shared_ptr<VoiceFilePrintLanding>& landing, VoiceFileFrames frames, VoiceFileFrames kit)
{
    // A copy: the landing may let go of its holder while it runs.
    const auto land = landing->land;
    if (land)
        land (std::move (frames), std::move (kit));
}

void startPitchPass (const std::shared_ptr<VoiceFilePrintLanding>& landing, VoiceFileFrames kit)
{
    // The holder may have let go between the two passes; nothing is landed then.
    if (landing->player == nullptr)
        return;
    landing->player->decodeFileAsync (128, landing->chain, [landing, kit] (VoiceFileFrames frames)
    {
        landPrint (landing, std::move (frames), kit);
    });
}

} // namespace

void startVoiceFilePrint (const std::shared_ptr<VoiceFilePrintLanding>& landing, std::optional<VoiceFileKitPass> kitPass)
{
    if (! kitPass.has_value())
    {
        startPitchPass (landing, nullptr);
        return;
    }
    if (landing->player == nullptr)
        return;
    landing->player->decodeFileAsync (kitPass->hop, kitPass->chain, [landing] (VoiceFileFrames kit)
    {
        // No pads' frames means that pass did not run: the whole print lands as busy instead of
        // printing notes without their hits.
        if (kit == nullptr)
            landPrint (landing, nullptr, nullptr);
        else
            startPitchPass (landing, std::move (kit));
    });
}

int printVoiceFileFrames (const VoiceFilePrintSide& side, const std::vector<PitchTracker::Frame>& frames,
                          const std::vector<PitchTracker::Frame>* kitFrames)
{
    auto& p = side.processor;
    auto& tracker = p.getVoiceTracker();
    const double rate = side.file.getFileRate();
    const double bpm = p.tempoBpm.load();
    // A tempo of 0 or less would break the beat arithmetic, so 120 stands in.
    const double tempo = bpm > 0.0 ? bpm : 120.0;
    const auto timing = side.file.getAnalysisTiming();
    const auto track = trackFromFileFrames (frames, tempo, rate, side.start, timing);

    const auto windows = computeVoiceTimingWindows (bpm, spacingsOf (side.panel), tracker);
    // print and smoothingSeconds are references, so these settings stay changed for the caller
    // after the print.
    applyVoiceTimingWindows (windows, side.print);
    side.smoothingSeconds = windows.smoothingSeconds;
    side.print.tempoBpm = tempo;
    auto params = filePrintParams (tracker);
    params.notesOnly = side.panel.flatNotes;
    params.pressureMapper = makeVoiceRouteMapper (tracker, -1, bpm);
    params.slideMapper = makeVoiceRouteMapper (tracker, 74, bpm);
    params.panMapper = makeVoiceRouteMapper (tracker, 10, bpm);
    int notes = static_cast<int> (transcribePitchTrack (side.target, track, params, filePrintSettings (side.print, tracker)).size());
    printVoiceToLanes (side.target, track, tracker, spacingsOf (side.panel), side.print.voicePrintPointsPerBeat, bpm);
    if (kitFrames != nullptr)
    {
        // At 120 bpm and 48000 Hz this is 1/24000, so 24000 samples make one beat.
        const double beatsPerSample = tempo / 60.0 / rate;
        const auto& k = *kitFrames;
        // Taken from the first two frames, as the pads' hop may differ from the pitch pass's 128.
        // At 48000 Hz, 128 samples are about 2.67 ms.
        const double hop = k.size() > 1 ? static_cast<double> (k[1].samplePos - k[0].samplePos) : 128.0;
        const auto hits = kitHitsFromFrames (tracker, k, hop * 1000.0 / rate, [&] (const PitchTracker::Frame& f)
        {
            return VoiceAnalyser::levelCentreOf (f.samplePos, timing.levelWindow) * beatsPerSample + side.start;
        });
        // Hits join the count, so the tip's "note(s)" covers both.
        notes += placeKitHits (side.target, hits);
    }
    return notes;
}

VoiceFilePrintTip landVoiceFilePrint (const VoiceFilePrintSide& side, const std::vector<PitchTracker::Frame>& frames,
                                      const std::vector<PitchTracker::Frame>* kitFrames,
                                      const std::function<bool (const juce::File&, double, double)>& addLayer)
{
    const auto& file = side.file;
    // Written as a negated test so that a NaN rate is turned away too; the printing divides by it.
    if (frames.empty() || ! (file.getFileRate() > 0.0))
        return { "Print produced nothing", "Check gates/clarity against the file" };
    const double bpm = side.processor.tempoBpm.load();
    const double tempo = bpm > 0.0 ? bpm : 120.0;
    const int notes = printVoiceFileFrames (side, frames, kitFrames);

    const juce::File path (file.getFileName());
    bool scanned = false;
    if (side.panel.scan && path.existsAsFile() && addLayer)
        scanned = addLayer (path, side.start, tempo);
    // No notes takes precedence over a scan: even with a layer added, the text explains the
    // missing notes.
    const juce::String text = notes == 0 ? noNotesText (file.getFilePeak(), filePrintParams (side.processor.getVoiceTracker()).startPeak)
                              : scanned  ? "Placed at the playhead + spectrogram scanning..."
                                         : "Placed at the playhead with the current settings";
    return { juce::String (notes) + " note(s) printed from " + path.getFileName(), text, notes };
}

} // namespace tq
