// The voice input stage: per block, the side-chain or the voice bus feeds the input recorder.

#include "processor/core/TonquillAudioProcessor.h"

#include <algorithm>

namespace tq
{

void TonquillAudioProcessor::runVoiceInputStage(juce::AudioBuffer<float>& buffer) noexcept
{
    if (!inputRecorder.isCapturing())
        return;
    // setVoiceBus raises voiceBusSwapping and then waits for voiceStageRunning to fall, so the
    // stage never reads a bus that is being swapped (it runs before the block takes the lock).
    struct RunningFlag
    {
        std::atomic<bool>& flag;
        explicit RunningFlag(std::atomic<bool>& f) noexcept : flag(f) { flag.store(true); }
        ~RunningFlag() { flag.store(false); }
    } running{ voiceStageRunning };
    if (voiceBusSwapping.load() || isSuspended())
        return;

    const int n = buffer.getNumSamples();
    const auto counts = VoiceInputStageCounts::forBlock(currentSampleRate, n);
    auto& st = voiceStage;

    // liveness: the writer's block counter moved within the last liveBlocks blocks
    bool live = false;
    if (voiceBusReader.isOpen())
    {
        const auto beat = voiceBusReader.writerHeartbeat();
        if (beat != st.lastBusHeartbeat)
        {
            st.busLiveCountdown = counts.liveBlocks;
            st.lastBusHeartbeat = beat;
        }
        else if (st.busLiveCountdown > 0)
        {
            --st.busLiveCountdown;
        }
        live = st.busLiveCountdown > 0;
    }
    else
    {
        if (st.busLiveCountdown > 0)
            --st.busLiveCountdown;
        st.lastBusHeartbeat = 0;
    }

    // side-chain: the last enabled input bus with signal wins
    bool present = false;
    int quietBus = -1;
    int source = 0;
    for (int b = getBusCount(true) - 1; b >= 0 && source == 0; --b)
    {
        const auto* bus = getBus(true, b);
        if (bus == nullptr || !bus->isEnabled())
            continue;
        const auto part = getBusBuffer(buffer, true, b);
        if (part.getNumChannels() < 1 || part.getNumSamples() < 1)
            continue;
        present = true;
        float peak = 0.0f;
        for (int ch = 0; ch < part.getNumChannels(); ++ch)
            peak = std::max(peak, part.getMagnitude(ch, 0, part.getNumSamples()));
        if (peak > 0.0000001f)
        {
            inputRecorder.pushInput(part.getArrayOfReadPointers(), part.getNumChannels(), part.getNumSamples());
            st.sidechainHold = counts.holdBlocks;
            st.busReading = false;
            if (voiceBusReader.isOpen())
                voiceBusReader.resync();
            source = 1;
        }
        else if (quietBus < 0)
        {
            quietBus = b;
        }
    }

    // A reader that starts or stops claiming the bus reads from another position than the one
    // it followed: it starts again from the newest sample rather than from a stale backlog.
    const bool claimChanged = voiceBusReader.takeClaimChange();
    if (source == 0)
    {
        if (live && st.sidechainHold == 0 && voiceBusBuffer.getNumSamples() >= n)
        {
            if (!st.busReading || claimChanged)
            {
                st.busReading = true;
                voiceBusReader.resync();
            }
            float* dst = voiceBusBuffer.getWritePointer(0);
            int waiting = voiceBusReader.available();
            while (waiting > counts.backlogCap)
            {
                const int skipped = voiceBusReader.read(dst, std::min(waiting - 2 * n, n));
                if (skipped < 1)
                    break;
                inputRecorder.addSkippedSamples(static_cast<std::uint64_t>(skipped));
                waiting -= skipped;
            }
            const int want = std::max(0, std::min(waiting, n));
            const int got = want > 0 ? voiceBusReader.read(dst, want) : 0;
            if (got > 0)
            {
                const float* channels[] = { dst };
                inputRecorder.pushInput(channels, 1, got);
                double sum = 0.0;
                for (int i = 0; i < got; ++i)
                    sum += dst[i];
                block.meters.voiceSum += sum;
                block.meters.voiceCount += got;
            }
            source = 2;
        }
        else
        {
            st.busReading = false;
            if (quietBus >= 0)
            {
                const auto part = getBusBuffer(buffer, true, quietBus);
                inputRecorder.pushInput(part.getArrayOfReadPointers(), part.getNumChannels(), part.getNumSamples());
            }
            if (st.sidechainHold <= 0)
            {
                if (voiceBusReader.isOpen() && !live)
                    voiceBusReader.resync();
                source = 0;
            }
            else
            {
                --st.sidechainHold;
                source = 1;
            }
        }
    }

    voiceSource.store(source);
    sidechainPresent.store(present);
    voiceBusLive.store(live);
    voiceStageBlocks.fetch_add(1);
}

}  // namespace tq
