#pragma once

// How a file player meets the input recorder, without this folder depending on the recorder's
// audio-device layer: FileSourceFor<InputRecorder::FileSource> is the recorder's file hook over a
// player, and chainSettingsOf(recorder) copies the live chain's settings for an offline analysis.

#include "voice/files/OfflineChain.h"
#include "voice/files/VoiceFilePlayer.h"

#include <algorithm>
#include <iterator>
#include <tuple>

namespace tq
{

template <typename FileSource>
class FileSourceFor final : public FileSource
{
public:
    explicit FileSourceFor(VoiceFilePlayer& p) noexcept : player(p) {}
    int readFileBlock(float* dest, int numSamples) noexcept override { return player.readFileBlock(dest, numSamples); }
    bool isFileMonitorMuted() const noexcept override { return player.isFileMonitorMuted(); }

private:
    VoiceFilePlayer& player;
};

// The recorder must outlive the analysis job (it copies its analyser settings when it starts).
template <typename Recorder>
OfflineChainSettings chainSettingsOf(const Recorder& r)
{
    OfflineChainSettings s;
    s.gainDb = r.gainDb.load();
    s.autoGain = r.autoGain.load();
    s.appliedGainDb = r.appliedGainDb.load();
    s.hpfHz = r.hpfHz.load();
    s.lpfHz = r.lpfHz.load();
    s.curveEnabled = r.curveEnabled.load();
    static_assert(Recorder::kCurvePoints == static_cast<int>(std::tuple_size_v<decltype(s.curve)>));
    float points[Recorder::kCurvePoints];
    r.copyDynamicsCurve(points);
    std::copy(std::begin(points), std::end(points), s.curve.begin());
    s.applyFormantSettings = [&r](VoiceAnalyser& a) { r.applyFormantSettings(a); };
    return s;
}

// The chain a printed file is analysed with: the live chain's settings, the input levelled.
template <typename Recorder>
OfflineChainSettings filePrintChainOf(const Recorder& r)
{
    auto s = chainSettingsOf(r);
    s.levelPeak = kFilePrintPeak;
    return s;
}

}  // namespace tq
