// The block's own sounds and feeds: controller-lane output, the metronome, the pad samples
// and the test tone; the meters, scope rings, tuner feed and the timing probe.

#include "processor/core/TonquillAudioProcessor.h"

#include "processor/block/TriggerPadMix.h"

#include <cmath>

namespace tq
{

namespace
{

// Adds the block's own output beside the engine's: automation and metronome notes go into a MIDI
// buffer, while clicks, pads and the test tone are added onto the audio already there. The methods
// use the position, length and tempo that runHostTransport set, so they must run after it.
// runMetronomeMidi either writes a note or arms a click position, which mixClickSamples plays
// later in the block. Meter and timing results are left in `block`, ring entries ahead of the
// counter that announces them. Pending note-offs, click positions and probe samples carry over
// between blocks.
void addBytes(juce::MidiBuffer& out, int sample, int b0, int b1, int b2) noexcept
{
    const juce::uint8 bytes[3] = { static_cast<juce::uint8>(b0), static_cast<juce::uint8>(b1 & 0x7f),
                                   static_cast<juce::uint8>(b2 & 0x7f) };
    out.addEvent(bytes, 3, sample);
}

// Keeps the calculations with the rate defined while no sample rate is set.
double sampleRateOr44100(double rate) noexcept { return rate > 0.0 ? rate : 44100.0; }

}  // namespace

void TonquillAudioProcessor::decayMax(std::atomic<float>& slot, double elapsedMs) noexcept
{
    // Rises at once and falls by half a percent per call: a stored 10 with 2 ms elapsed becomes
    // 9.95. The fall follows the number of blocks, not the time.
    slot.store(std::max(slot.load() * 0.995f, static_cast<float>(elapsedMs)));
}

// ---- controller lanes ---------------------------------------------------------------------------

void TonquillAudioProcessor::applyAutomationInBlock(double startBeat, double lengthInBeats, int numSamples,
                                                    juce::MidiBuffer& midi) noexcept
{
    if (numSamples <= 0)
        return;
    // One point per started 64 samples, at most 8: 100 samples give 2 points 50 apart, and 2048
    // give 8 points 256 apart.
    const int points = juce::jlimit(1, 8, (numSamples + 63) / 64);
    const int step = numSamples / points;
    std::array<double, 8> beats{};
    std::array<int, 8> offsets{};
    for (int i = 0; i < points; ++i)
    {
        beats[static_cast<size_t>(i)] = startBeat + lengthInBeats * i / points;
        offsets[static_cast<size_t>(i)] = step * i;
    }
    // Fixed arrays on the stack, so collecting the events allocates nothing on the audio thread.
    std::array<CCOutputEvent, NoteSequence::kMaxOutputEvents> events{};
    std::array<int, NoteSequence::kMaxOutputEvents> eventOffsets{};
    const int count = mainSequence.collectCCOutput(beats.data(), offsets.data(), points, events.data(), eventOffsets.data());

    for (int i = 0; i < count; ++i)
    {
        const auto& e = events[static_cast<size_t>(i)];
        const int at = eventOffsets[static_cast<size_t>(i)];
        // Codes from -1000 downwards address mapped parameters, not MIDI: -1000 is index 0 and
        // -1127 is index 127, and anything lower is ignored. The value is in thousandths, so 500
        // sets 0.5.
        if (e.cc <= -1000)
        {
            const int index = -1000 - e.cc;
            if (index <= 127)
                applyMappedParameterValue(index, static_cast<float>(e.value / 1000.0));
            continue;
        }
        const int ch = juce::jlimit(0, 15, e.ch - 1);
        if (e.cc == -1)
        {
            // The 14-bit bend goes out low seven bits first: the centre, 8192, becomes 0 and 64.
            addBytes(midi, at, 0xe0 + ch, e.value & 0x7f, (e.value >> 7) & 0x7f);
        }
        else if (e.cc == -2)
        {
            // Channel pressure has two bytes, so it cannot go through addBytes, which writes
            // three.
            const juce::uint8 bytes[2] = { static_cast<juce::uint8>(0xd0 + ch), static_cast<juce::uint8>(e.value & 0x7f) };
            midi.addEvent(bytes, 2, at);
        }
        else if (e.cc >= 0)
        {
            // Channel 0 sends a controller to all 16 channels. For bend and pressure the clamp
            // above turns channel 0 into the first channel instead.
            if (e.ch == 0)
                for (int c = 0; c < 16; ++c)
                    addBytes(midi, at, 0xb0 + c, e.cc, e.value);
            else
                addBytes(midi, at, 0xb0 + ch, e.cc, e.value);
        }
    }
}

// ---- metronome ----------------------------------------------------------------------------------

void TonquillAudioProcessor::runMetronomeMidi(int n) noexcept
{
    auto& m = block.metronome;
    const bool playing = block.blockIsPlaying;
    const double rate = sampleRateOr44100(currentSampleRate);

    // -1 means that no note-off is due; 0 or more counts samples from the start of this block.
    // This part runs before the returns below, so a click note still ends when the transport
    // stops.
    if (m.pendingNoteOffSamples >= 0)
    {
        if (!playing)
        {
            addBytes(engineOutputMidi, 0, 0x80 | (m.pendingNoteOffChannel - 1), m.pendingNoteOffNote, 0);
            m.pendingNoteOffSamples = -1;
        }
        else if (m.pendingNoteOffSamples >= n)
        {
            // The note ends in a later block: 700 samples left with n = 512 leaves 188 for the
            // next one.
            m.pendingNoteOffSamples -= n;
        }
        else
        {
            addBytes(engineOutputMidi, m.pendingNoteOffSamples, 0x80 | (m.pendingNoteOffChannel - 1), m.pendingNoteOffNote, 0);
            m.pendingNoteOffSamples = -1;
        }
    }
    if (!playing)
    {
        // Forgets the last click, so that starting again on the same beat clicks again.
        m.lastClickBeat = -1;
        return;
    }
    if (previewActive.load() && previewMode.load() == 1)
        return;

    const auto [numerator, denominator] = getTimeSignature();
    // The click spacing in quarter notes: 1 for a denominator of 4, 0.5 for 8.
    const double b = 4.0 / std::max(1, denominator);
    const int beatsPerBar = std::max(1, numerator);
    const double s = block.blockStartBeat, length = block.blockLengthBeats;
    // The first click at or after the block's start. The small subtraction keeps a start of
    // 3.0000000001 on click 3 instead of moving it to 4.
    const int k = static_cast<int>(std::ceil(s / b - 0.000000001));
    // The comparison with the last click stops a beat on a block border from sounding twice. A
    // click exactly at the block's end belongs to the next block.
    if (k == m.lastClickBeat || k < 0 || !(s + length > k * b))
        return;
    m.lastClickBeat = k;
    // With start 3.99, length 0.02 and n = 480, click 4 falls at 480 * 0.01 / 0.02 = 240. The
    // limits catch rounding at both ends.
    const int offset = length <= 0.000000001 ? 0 : juce::jlimit(0, n - 1, static_cast<int>(std::lround(n * (k * b - s) / length)));
    const int beatInBar = k % beatsPerBar;

    const auto slot = m.ringCounter.load(std::memory_order_relaxed) % 8u;
    // The time lies one block plus the offset ahead: n = 480 and offset 240 at 48000 Hz give 15
    // ms, plus the latency setting.
    m.ring[slot] = { juce::Time::getMillisecondCounterHiRes() + (n + offset) * 1000.0 / rate + m.latencyOffsetMs.load(),
                     beatInBar, beatsPerBar };
    // Raised after the entry is written, so a reader that acquires the new count also sees the
    // entry.
    m.ringCounter.fetch_add(1, std::memory_order_release);

    // The ring has been filled by now, so beats are published even with the metronome's sound off.
    if (!m.on.load())
        return;
    if (m.sound.load() == 2)
    {
        // There is room for one pending note-off. The earlier note is ended here, before a new one
        // could overwrite it and leave it sounding.
        if (m.pendingNoteOffSamples >= 0)
        {
            addBytes(engineOutputMidi, offset, 0x80 | (m.pendingNoteOffChannel - 1), m.pendingNoteOffNote, 0);
            m.pendingNoteOffSamples = -1;
        }
        const int ch = juce::jlimit(1, 16, m.midiChannel.load());
        const int note = juce::jlimit(0, 127, m.midiNote.load() + (beatInBar == 0 ? 7 : 0));
        if (ch == 16)
            addBytes(engineOutputMidi, offset, 0xef, 0, 64);
        addBytes(engineOutputMidi, offset, 0x90 | (ch - 1), note, beatInBar == 0 ? 110 : 80);
        // A quarter of the click spacing, held between 0.04 and 0.12 seconds: quarter clicks give
        // 0.125, cut to 0.12, at 120 BPM and 0.0625 at 240 BPM.
        const double seconds = juce::jlimit(0.04, 0.12, 60.0 / std::max(20.0, block.blockTempo) * b * 0.25);
        const int end = offset + std::max(1, static_cast<int>(std::lround(seconds * rate)));
        if (end < n)
        {
            addBytes(engineOutputMidi, end, 0x80 | (ch - 1), note, 0);
        }
        else
        {
            m.pendingNoteOffSamples = end - n;
            m.pendingNoteOffChannel = ch;
            m.pendingNoteOffNote = note;
        }
    }
    else if (beatInBar == 0)
    {
        // Position 0 arms the click; mixClickSamples plays it from this offset.
        m.accentPosition = 0;
        m.accentStartOffset = offset;
    }
    else
    {
        m.normalPosition = 0;
        m.normalStartOffset = offset;
    }
}

void TonquillAudioProcessor::mixClickSamples(juce::AudioBuffer<float>& buffer) noexcept
{
    auto& m = block.metronome;
    const bool second = m.sound.load() == 1;
    const auto& accent = second ? metronomeClicks.wavClickA : metronomeClicks.synthClickHigh;
    const auto& normal = second ? metronomeClicks.wavClickB : metronomeClicks.synthClickLow;
    const int n = buffer.getNumSamples();
    const float gain = m.volume.load() * 1.5f;

    auto mix = [&](const juce::AudioBuffer<float>& click, int& position, int& startOffset) {
        // -1 is an idle click. An empty sample is skipped too, before its channel count is used as
        // an index.
        if (position < 0 || click.getNumSamples() == 0 || click.getNumChannels() == 0)
            return;
        const int start = juce::jlimit(0, n, startOffset);
        // The offset applies to the block where the click starts. In later blocks the rest of the
        // sample goes on from sample 0.
        startOffset = 0;
        const int count = std::min(n - start, click.getNumSamples() - position);
        if (count < 1)
            return;
        // A click with fewer channels than the buffer repeats its last one, so a mono click is
        // heard on both sides.
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            buffer.addFrom(ch, start, click, std::min(ch, click.getNumChannels() - 1), position, count, gain);
        position += count;
        if (position >= click.getNumSamples())
            position = -1;
    };
    mix(accent, m.accentPosition, m.accentStartOffset);
    mix(normal, m.normalPosition, m.normalStartOffset);
}

// ---- pads and test tone ---------------------------------------------------------------------------

void TonquillAudioProcessor::runTriggerPads(juce::AudioBuffer<float>& buffer) noexcept
{
    auto& pads = block.pads;
    auto start = [this, &pads](int pad, float gain, bool choke) {
        if (pads.samples[static_cast<size_t>(pad)].getNumSamples() > 0)
            tq::allocateTriggerVoice(triggerVoices, pad, gain, choke);
    };
    // The exchange takes the hit, so it plays once. Higher numbers are held to pad 8, while the
    // tracker's hits below stay within 0 to 7.
    if (const int hit = pads.pendingHit.exchange(-1); hit >= 0)
        start(std::min(8, hit), 0.9f, true);
    // A pad the voice tracker played.
    if (const auto counter = voiceTracker.playedHitCount.load(std::memory_order_acquire); counter != pads.lastPlayedHits)
    {
        // Only a change of the count matters: several hits between two blocks play as one, with
        // the latest pad and velocity.
        pads.lastPlayedHits = counter;
        // Velocity is mapped to a gain from 0.25 to 1.0; 64 gives about 0.63, so soft hits stay
        // audible.
        start(juce::jlimit(0, 7, voiceTracker.lastPlayedPad.load()), 0.25f + voiceTracker.lastPlayedVelocity.load() * 0.75f / 127.0f,
              voiceTracker.lastPlayedFlag.load());
    }

    // The voice panel holds the lock while it replaces a pad sample; the pads wait a block.
    mixTriggerPads(pads, triggerVoices, buffer);
}

void TonquillAudioProcessor::runTestTone(juce::AudioBuffer<float>& buffer) noexcept
{
    auto& tone = block.testTone;
    const int r = tone.samplesRemaining.load();
    if (r <= 0)
        return;
    const double rate = sampleRateOr44100(currentSampleRate);
    const int m = std::min(r, buffer.getNumSamples());
    const int fade = static_cast<int>(rate * 0.002);
    const double step = juce::MathConstants<double>::twoPi * 1000.0 / rate;
    for (int i = 0; i < m; ++i)
    {
        // Fades out over the last 2 ms, 96 samples at 48000 Hz, to avoid a click at the end. The
        // start needs no fade, since the sine begins at phase 0.
        const float gain = r - i < fade ? static_cast<float>(r - i) / static_cast<float>(fade) : 1.0f;
        const auto value = gain * 0.5f * static_cast<float>(std::sin(tone.phase));
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            buffer.addSample(ch, i, value);
        // The phase lives in `tone`, so the sine continues across block borders without a jump.
        tone.phase += step;
    }
    tone.samplesRemaining.store(r - m);
    if (r - m <= 0)
        tone.phase = 0.0;
}

// ---- meters, scopes and the tuner feed ----------------------------------------------------------

void TonquillAudioProcessor::publishMeters(const juce::AudioBuffer<float>& buffer) noexcept
{
    auto& meters = block.meters;
    const int channels = buffer.getNumChannels(), n = buffer.getNumSamples();
    float overall = 0.0f, left = 0.0f, right = 0.0f;
    for (int ch = 0; ch < channels; ++ch)
    {
        const float peak = buffer.getMagnitude(ch, 0, n);
        overall = std::max(overall, peak);
        if (ch == 0)
            left = peak;
        if (ch == 1)
            right = peak;
    }
    if (channels == 1)
        right = left;
    meters.peak.store(overall);
    meters.leftPeak.store(left);
    meters.rightPeak.store(right);

    // With no channels the peaks have already been stored as 0, so the meters fall and do not
    // freeze.
    if (channels == 0)
        return;
    const float* data = buffer.getReadPointer(0);
    for (int i = 0; i < n; ++i)
    {
        meters.outputSum += data[i];
        // One scope point per 16 samples, hence the factor 0.0625. The sum and the count carry
        // over, so block sizes that are not multiples of 16 work too.
        if (++meters.outputCount > 15)
        {
            const auto pos = meters.scopeCounter.load(std::memory_order_relaxed) % static_cast<std::uint32_t>(MeterFeeds::kScopePoints);
            meters.scopeOutput[pos] = static_cast<float>(meters.outputSum * 0.0625);
            meters.scopeVoice[pos] = meters.voiceCount == 0 ? 0.0f : static_cast<float>(meters.voiceSum / meters.voiceCount);
            meters.scopeCounter.fetch_add(1, std::memory_order_release);
            meters.outputSum = meters.voiceSum = 0.0;
            meters.outputCount = meters.voiceCount = 0;
        }
    }
}

void TonquillAudioProcessor::feedScopeCapture(const juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& hostMidi) noexcept
{
    auto& meters = block.meters;
    const int n = buffer.getNumSamples();
    if (meters.captureEnabled.load() && buffer.getNumChannels() > 0)
    {
        // Taken before the push, so it marks where this block begins in the ring.
        const int start = meters.scopeRingLeft.getWriteIndex();
        meters.scopeRingLeft.push(buffer.getReadPointer(0), n);
        meters.scopeRingRight.push(buffer.getReadPointer(buffer.getNumChannels() > 1 ? 1 : 0), n);
        meters.scopeBlockStartIndex.store(start);
        meters.scopeBlockStartBeat.store(block.blockStartBeat);
        meters.scopeTransportPlaying.store(block.blockIsPlaying);
        if (block.blockIsPlaying)
        {
            const double next = std::ceil(block.blockStartBeat - 0.000000001);
            // Samples to the next whole beat: from 3.99 at 120 BPM and 48000 Hz it is 0.01 * 0.5 *
            // 48000 = 240.
            const double d = std::round((next - block.blockStartBeat) * 60.0 / std::max(1.0, block.blockTempo)
                                        * sampleRateOr44100(currentSampleRate));
            // The beat has to fall inside this block and is marked once. anyBeatMarked covers the
            // first beat, when there is no last one to compare with.
            if (d >= 0.0 && d < n && (!meters.anyBeatMarked || next != meters.lastMarkedBeat))
            {
                meters.scopeBeatRingIndex.store(ScopeCaptureRing::wrap(start + static_cast<int>(d)));
                meters.scopeBeatCounter.fetch_add(1, std::memory_order_release);
                meters.lastMarkedBeat = next;
                meters.anyBeatMarked = true;
            }
        }
    }

    // Tuner feed: the notes and bends that the host receives on channels 1 to 15.
    double offset = 0.0;
    if (latchedBuiltInKind == static_cast<std::uint8_t>(BuiltInInstrumentType::synth))
    {
        auto& s = builtInSynth;
        // Starts far above any real tuning, so that min finds the lowest oscillator that is on. If
        // none is, the value stays huge and is reset to 0 below.
        double t = 1.0e9;
        for (int osc = 0; osc < 2; ++osc)
            if (s.isOscillatorOn(osc))
                t = std::min(t, s.getOscOctave(osc) * 12.0 + s.getOscSemitone(osc) + s.getOscFine(osc) / 100.0);
        if (s.isSubOn())
            t = std::min(t, s.getSubOctave() * 12.0);
        if (t > 100000000.0)
            t = 0.0;
        offset = 12.0 * std::log2(s.getTuneHz() / 440.0) + s.getOctave() * 12.0 + s.getSemitone() + t;
    }
    const int mode = midiOutputMode.load();
    auto frequency = [offset](int note, float bend) {
        // Note 69 without bend or offset gives 440 Hz, and 57 gives 220 Hz.
        return static_cast<float>(440.0 * std::pow(2.0, (note + bend + offset - 69.0) / 12.0));
    };
    for (const auto event : hostMidi)
    {
        const auto* d = event.data;
        const int ch = (d[0] & 0x0f) + 1;
        const int status = d[0] & 0xf0;
        // Channel 16 and messages shorter than three bytes, such as channel pressure, do not reach
        // the tuner.
        if (ch > 15 || event.numBytes < 3)
            continue;
        auto& record = meters.channels[static_cast<size_t>(ch - 1)];
        const double range = ch == 1 && mode == 1 ? monoBendRange.load() : mpePitchBendRange.load();
        if (status == 0x90 && d[2] > 0)
        {
            record.active.store(true);
            record.note.store(d[1]);
            meters.lastNoteChannel.store(ch);
            meters.latestNoteFrequency.store(frequency(d[1], record.bend.load()));
        }
        else if ((status == 0x80 || status == 0x90) && record.note.load() == d[1])
        {
            // Also reached by a note-on with velocity 0. Only the channel's latest note releases
            // it: after 60 on, 64 on and 60 off, the record stays active with 64.
            record.active.store(false);
        }
        else if (status == 0xe0)
        {
            // Bytes 0 and 96 make 12288, which is half of the upward travel, so a range of 48
            // gives 24 semitones. The bend is stored without a held note too, ready for the next
            // one.
            record.bend.store(static_cast<float>(((d[1] | (d[2] << 7)) - 8192) / 8192.0 * range));
            if (record.active.load() && meters.lastNoteChannel.load() == ch)
                meters.latestNoteFrequency.store(frequency(record.note.load(), record.bend.load()));
        }
    }
    float low = 0.0f, high = 0.0f;
    for (int c = 0; c < 15; ++c)
    {
        const auto& record = meters.channels[static_cast<size_t>(c)];
        if (!record.active.load())
            continue;
        const float f = frequency(record.note.load(), record.bend.load());
        // 0 stands for no note so far, so the first frequency is taken as it is. With nothing
        // held, both results are published as 0.
        low = low == 0.0f ? f : std::min(low, f);
        high = std::max(high, f);
    }
    meters.lowestHeldNoteFrequency.store(low);
    meters.highestHeldNoteFrequency.store(high);
}

// ---- timing probe -------------------------------------------------------------------------------

void TonquillAudioProcessor::finishTimingProbe(const juce::AudioBuffer<float>& buffer, double startMs) noexcept
{
    auto& t = block.timing;
    const int n = buffer.getNumSamples();
    if (buffer.getNumChannels() > 0 && n > 0)
    {
        const float* x = buffer.getReadPointer(0);
        const float peak = buffer.getMagnitude(0, 0, n);
        const float threshold = peak * 0.25f + 0.02f;
        // Reads the block by index, with -1 and -2 reaching into the previous block, so a jump
        // right on the border is found as well. Anything further out counts as 0.
        auto at = [&](int i) { return i >= 0 ? (i < n ? x[i] : 0.0f) : (i == -1 ? t.carry1 : (i == -2 ? t.carry2 : 0.0f)); };
        int clicks = 0, first = -1;
        // The second difference is zero on a straight line and large at a jump: 0, 0, 0.5 gives
        // 0.5, above the threshold of 0.145 for a peak of 0.5.
        for (int i = 0; i < n; ++i)
            if (std::abs(at(i) - 2.0f * at(i - 1) + at(i - 2)) > threshold)
            {
                if (clicks++ == 0)
                    first = i;
            }
        const int records = t.numClickRecords.load();
        // Once the records are full, no more details are kept, but clickCount below goes on
        // counting.
        if (clicks > 0 && records < BlockTimingStats::kMaxClickRecords)
        {
            auto& r = t.clickRecords[static_cast<size_t>(records)];
            r.blockSize = n;
            r.clickIndex = first;
            r.numMessages = std::min(t.numBlockMessages, BlockTimingStats::kMaxLoggedMessages);
            r.playing = ownTransportPlaying.load() || hostPlaying.load();
            // Keeps four samples before the click, the click itself and three after it.
            for (int j = 0; j < 8; ++j)
                r.samples[static_cast<size_t>(j)] = at(first - 4 + j);
            for (int j = 0; j < r.numMessages; ++j)
                r.messages[static_cast<size_t>(j)] = t.blockMessages[static_cast<size_t>(j)];
            t.numClickRecords.store(records + 1);
        }
        // carry2 is set before carry1, because a block of one sample moves the old carry1 into it.
        t.carry2 = n >= 2 ? x[n - 2] : t.carry1;
        t.carry1 = x[n - 1];
        t.clickCount.fetch_add(clicks);
        if (peak > t.maxOutputPeak.load())
            t.maxOutputPeak.store(peak);
    }

    // Blocks under 16 samples are left out of the timing.
    if (currentSampleRate > 0.0 && n >= 16)
    {
        t.lastBlockSize.store(n);
        const double elapsed = juce::Time::getMillisecondCounterHiRes() - startMs;
        t.timedBlocks.fetch_add(1);
        if (elapsed > t.maxBlockMs.load())
            t.maxBlockMs.store(elapsed);
        if (t.minBlockSize.load() == 0 || n < t.minBlockSize.load())
            t.minBlockSize.store(n);
        t.decayingMaxBlockMs.store(std::max(t.decayingMaxBlockMs.load() * 0.995, elapsed));
        // The budget is the block's own playing time: 512 samples at 48000 Hz allow about 10.7 ms.
        // An overrun adds 1 to the load, up to 60, and a block in time takes off a thousandth.
        if (elapsed > n / currentSampleRate * 1000.0)
        {
            t.overruns.fetch_add(1);
            t.secondOverruns.fetch_add(1);
            t.load.store(std::min(t.load.load() + 1.0f, 60.0f));
        }
        else
        {
            t.load.store(t.load.load() * 0.999f);
        }
    }
}

}  // namespace tq
