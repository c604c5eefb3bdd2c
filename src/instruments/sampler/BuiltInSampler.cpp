/*
 * Plays one audio file as a polyphonic MIDI instrument, with loops, an envelope and a filter for
 * each voice. Loading or editing builds a new SampleRecord or SamplerSettings and swaps it in
 * through an atomic pointer, while the replaced object waits in a retired list because a running
 * block may still read it. renderBlock picks up the current objects once per block, then
 * alternates between handling MIDI events and rendering the stretch of audio up to the next one.
 * Fourteen voices are shared by channel 1 and the member channels 2 to 15, with a separate preview
 * voice for channel 16.
 */
#include "instruments/sampler/BuiltInSampler.h"

#include "instruments/InstrumentOutput.h"
#include "instruments/RetiredObjects.h"

#include "files/AudioFileOpen.h"
#include "platform/OutsideFile.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>

namespace tq
{

namespace
{

// The natural logarithm of 1000: exp(-ln1000 / N) applied N times leaves a thousandth, a fall of
// 60 dB, so decay and release times mean the time taken to drop that far.
constexpr double ln1000 = 6.907755;

}  // namespace

// ---------------------------------------------------------------------------------------------
// SampleRecord

void SampleRecord::buildCrossfade()
{
    // Cleared before the checks, so every early return leaves a length of 0, which readFrame takes
    // as no crossfade.
    loopCrossfade[0].clear();
    loopCrossfade[1].clear();
    crossfadeLength = 0;
    crossfadeChannels = 0;
    if (loopMode != 1 || loopStart >= loopEnd || left == nullptr || frameCount <= 0)
        return;
    // The fade needs n frames before the loop's start and may fill at most half the loop. With a
    // loop from 1000 to 3000 and a request of 512, n is min(1000, 1000, 512) = 512; a loop
    // starting at frame 0 gets none. The check for n <= 1 also keeps n - 1 from being a zero
    // divisor below.
    const int n = std::min({loopStart, (loopEnd - loopStart) / 2, crossfadeRequest});
    if (n <= 1)
        return;
    const int channels = std::min(channelCount, 2);
    for (int c = 0; c < channels; ++c)
    {
        const float* x = (c == 1 && right != nullptr) ? right : left;
        auto at = [&](int i) { return i >= 0 && i < frameCount ? x[i] : 0.0f; };
        auto& xf = loopCrossfade[c];
        xf.resize(static_cast<std::size_t>(n));
        for (int j = 0; j < n; ++j)
        {
            // An equal-power blend, since the squares of sine and cosine add up to 1. At j = 0 it
            // is purely the loop's tail, and at the last j it is purely the frame just before
            // loopStart, so the jump back to loopStart carries on without a step.
            const double t = static_cast<double>(j) / (n - 1) * juce::MathConstants<double>::halfPi;
            xf[static_cast<std::size_t>(j)] = static_cast<float>(at(loopStart - n + j) * std::sin(t) + at(loopEnd - n + j) * std::cos(t));
        }
    }
    crossfadeLength = n;
    crossfadeChannels = channels;
}

int SampleRecord::nearestZeroCrossing(int f) const
{
    const int N = frameCount;
    if (N < 2 || left == nullptr)
        return f;
    int best = f;
    int bestDistance = -1;
    // Looks up to 256 frames either way in the left channel only. Both neighbours must lie beyond
    // 1e-6 on opposite sides of zero, so near-silence does not count as a crossing. On equal
    // distance the earlier frame wins, and f itself comes back when nothing is found.
    for (int i = std::max(f - 256, 1); i < std::min(f + 256, N - 1); ++i)
    {
        const float a = left[i - 1], b = left[i];
        const bool change = (a > 1e-6f && b < -1e-6f) || (a < -1e-6f && b > 1e-6f);
        if (!change)
            continue;
        const int d = std::abs(i - f);
        if (bestDistance < 0 || d < bestDistance)
        {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

int SampleRecord::detectRootNote() const
{
    if (left == nullptr || frameCount <= 0)
        return -1;
    const int count = std::min(frameCount, 4096);
    // The window starts a quarter of the way in, or earlier if it would run past the end: with
    // 5000 frames it starts at min(904, 1250) = 904 and ends exactly at 5000.
    const int s = std::max(0, std::min(frameCount - count, frameCount / 4));
    const float* x = left + s;
    // The lags cover pitches from about 30 to 4000 Hz; at 44100 Hz they run from 11 to below 1470.
    // The bound of count / 2 leaves at least half the window to compare at the longest lag.
    const int minLag = std::max(2, static_cast<int>(sampleRate / 4000.0));
    const int maxLag = std::min(static_cast<int>(sampleRate / 30.0), count / 2);
    if (minLag >= maxLag)
        return -1;
    double energy = 0;
    for (int k = 0; k < count; ++k)
        energy += static_cast<double>(x[k]) * x[k];
    if (energy < 1e-10)
        return -1;

    // Real correlations lie between -1 and 1, so -2 marks a lag that was not measured and can
    // never win.
    std::vector<double> corr(static_cast<std::size_t>(maxLag), -2.0);
    double bestC = -2.0;
    for (int lag = minLag; lag < maxLag; ++lag)
    {
        double xy = 0, xx = 0, yy = 0;
        for (int k = 0; k < count - lag; ++k)
        {
            xy += static_cast<double>(x[k]) * x[k + lag];
            xx += static_cast<double>(x[k]) * x[k];
            yy += static_cast<double>(x[k + lag]) * x[k + lag];
        }
        // Dividing by the energy of both stretches makes the score independent of loudness, so a
        // decaying note still matches itself.
        const double root = std::sqrt(yy * xx);
        if (root < 1e-10)
            continue;
        corr[static_cast<std::size_t>(lag)] = xy / root;
        bestC = std::max(bestC, xy / root);
    }
    // Below half correlation the sound counts as having no clear pitch, and the caller gets -1.
    if (bestC < 0.5)
        return -1;
    // The period is the smallest correlation peak close to the best one; the best itself often
    // spans several periods of a pure tone and would read octaves low. Only peaks count, so
    // the falling edge just after lag 0 of a low tone is not taken for a period.
    int lag = 0;
    for (int l = minLag; l < maxLag && lag == 0; ++l)
    {
        const double c = corr[static_cast<std::size_t>(l)];
        // The 2.0 keeps the first lag from passing as a peak, as nothing before it is known; the
        // -2.0 lets the last lag pass.
        const double before = l > minLag ? corr[static_cast<std::size_t>(l - 1)] : 2.0;
        const double after = l + 1 < maxLag ? corr[static_cast<std::size_t>(l + 1)] : -2.0;
        if (c >= 0.9 * bestC && c >= before && c >= after)
            lag = l;
    }
    if (lag <= 0)
        return -1;
    // Turns the period into a MIDI note: a lag of 100 at 44100 Hz is 441 Hz, which gives 69.04 and
    // rounds to 69.
    const double note = std::round(std::log2(sampleRate / lag / 440.0) * 12.0 + 69.0);
    return static_cast<int>(std::clamp(note, 0.0, 127.0));
}

// ---------------------------------------------------------------------------------------------
// SamplerVoice

void SamplerVoice::start(int midiNote, int velocity)
{
    // Pressure and slide that arrived since the last note-off belong to the coming note and are
    // kept; without such a message they restart from 0. Clearing both flags afterwards makes the
    // next note decide anew.
    if (!pressureSeen)
        pressure = 0;
    if (!slideSeen)
        slide = 0;
    pressureSeen = slideSeen = false;
    note = midiNote;
    active = true;
    stage = 1;
    level = 0;
    holdCounter = 0;
    quickRelease = false;
    velocityGain = static_cast<float>(velocity) / 127.0f;
    filter.reset();
    // Jumps straight to the set cutoff so the note does not begin with a glide from wherever the
    // previous one left it.
    smoothedCutoff = baseCutoff;
    position = sample != nullptr ? std::max(sample->playStart, 0) : 0;
    forward = true;
}

void SamplerVoice::soundOff()
{
    if (active)
    {
        // A sounding voice fades over a few milliseconds instead of being cut, which would click.
        quickRelease = true;
        stage = 5;
    }
    else
    {
        level = 0;
        stage = 0;
    }
}

void SamplerVoice::advanceEnvelope()
{
    // Runs once per output frame. Stages are 1 attack, 2 hold, 3 decay, 4 sustain, 5 release and 0
    // idle. The lower limit of 1.0 on each frame count avoids dividing by zero: an attack of 0
    // reaches full level in a single frame.
    switch (stage)
    {
    case 1:
        level += 1.0 / std::max(1.0, sampleRate * attack);
        if (level >= 1.0)
        {
            level = 1.0;
            stage = 2;
            holdCounter = 0;
        }
        break;
    case 2:
        holdCounter += 1;
        if (holdCounter >= sampleRate * hold)
            stage = 3;
        break;
    case 3:
        // The distance to the sustain level shrinks to a thousandth in the decay time. An
        // exponential never quite arrives, so the stage ends once it is within 0.0005.
        level = sustain + (level - sustain) * std::exp(-ln1000 / std::max(1.0, sampleRate * decay));
        if (std::abs(level - sustain) < 0.0005)
        {
            level = sustain;
            stage = 4;
        }
        break;
    // Copied on every frame, so a changed sustain setting reaches notes already held.
    case 4: level = sustain; break;
    case 5:
        // The voice is freed at 0.0001, not at the thousandth the release time refers to. From
        // full level that takes 4/3 of the time, so the 3 ms quick release lasts about 4 ms.
        level *= std::exp(-ln1000 / std::max(1.0, sampleRate * (quickRelease ? 0.003 : release)));
        if (level < 0.0001)
        {
            level = 0;
            active = false;
            stage = 0;
            quickRelease = false;
        }
        break;
    default: break;
    }
}

float SamplerVoice::readFrame(std::int64_t i, int channel, bool inLoop) const
{
    const SampleRecord& r = *sample;
    const float* data = (channel == 1 && r.right != nullptr) ? r.right : r.left;
    if (inLoop)
    {
        // Wraps the index so interpolation sees the frames that follow musically. With a loop from
        // 100 to 200, frame 201 becomes 101 and frame 98 becomes 198. inLoop may only be true for
        // a loop of at least one frame, as len is a divisor here.
        const std::int64_t len = r.loopEnd - r.loopStart;
        if (i >= r.loopEnd)
            i = r.loopStart + (i - r.loopStart) % len;
        else if (i < r.loopStart)
            i = r.loopEnd - 1 - (r.loopEnd - 1 - i) % len;
        const int n = r.crossfadeLength;
        // The last n frames of a forward loop come from the blended copy; frame loopEnd - n maps
        // to index 0.
        if (r.loopMode == 1 && n > 0 && i >= r.loopEnd - n)
        {
            const int c = (channel == 1 && r.crossfadeChannels == 2) ? 1 : 0;
            return r.loopCrossfade[c][static_cast<std::size_t>(i + n - r.loopEnd)];
        }
    }
    // Outside the sample there is silence, so interpolation may ask for neighbours past either
    // end.
    if (i < 0 || i >= r.frameCount)
        return 0.0f;
    return data[i];
}

float SamplerVoice::readAt(double pos, int channel, bool inLoop) const
{
    const double fl = std::floor(pos);
    const auto i = static_cast<std::int64_t>(fl);
    const float t = static_cast<float>(pos - fl);
    if (interpolation == 0)
    {
        const float a = readFrame(i, channel, inLoop), b = readFrame(i + 1, channel, inLoop);
        return a + (b - a) * t;
    }
    // A cubic through four frames (Catmull-Rom). It passes exactly through y0 at t = 0 and y1 at t
    // = 1, so neighbouring segments join without a step.
    const float ym1 = readFrame(i - 1, channel, inLoop), y0 = readFrame(i, channel, inLoop);
    const float y1 = readFrame(i + 1, channel, inLoop), y2 = readFrame(i + 2, channel, inLoop);
    return y0 + t * (y1 - ym1) * 0.5f + t * t * (ym1 - 2.5f * y0 + 2.0f * y1 - y2 * 0.5f)
           + t * t * t * (1.5f * (y0 - y1) + (y2 - ym1) * 0.5f);
}

// Adds its output to both buffers instead of overwriting them, so voices can be rendered one after
// another into the same block.
void SamplerVoice::render(float* left, float* right, int n)
{
    if (!active || sample == nullptr || sample->left == nullptr || sample->frameCount <= 0)
        return;
    const SampleRecord& r = *sample;
    if (filter.enabled)
    {
        // Slide opens the filter by up to 2.5 octaves and pressure by up to 2: 1000 Hz at full
        // slide becomes about 5657 Hz. The result is kept within 20 to 20000 Hz.
        const double target = std::clamp(baseCutoff * std::exp2(2.5 * slide + 2.0 * pressure), 20.0, 20000.0);
        // One smoothing step per call, with a time constant of 15 ms. The factor depends on n, so
        // the glide runs at the same speed however the block is split by events.
        smoothedCutoff += (target - smoothedCutoff) * (1.0 - std::exp(-n / (sampleRate * 0.015)));
        filter.setCutoff(smoothedCutoff);
    }
    const double ratio = std::exp2((note + bend + 12.0 * octave + semitone - r.rootNote) / 12.0);
    // Frames to advance per output frame: an octave above the root gives a ratio of 2, and the
    // rate quotient corrects for a file recorded at another rate than the output.
    const double step = ratio * r.sampleRate / sampleRate;
    const double p = std::clamp((pan - 0.5) * 2.0, -1.0, 1.0);
    // A balance control: in the centre both sides are at full gain, and moving away lowers only
    // the opposite side. A pan of 0.75 gives p = 0.5, so left 0.5 and right 1.
    const float gainL = static_cast<float>(std::min(1.0, 1.0 - p));
    const float gainR = static_cast<float>(std::min(1.0, 1.0 + p));
    const bool validLoop = r.loopMode != 0 && r.loopStart < r.loopEnd;
    const double loopLength = r.loopEnd - r.loopStart;
    // A playEnd of 0 stands for the end of the sample. With a valid loop this limit is not
    // consulted, because the position keeps returning into the loop.
    const double endFrame = r.playEnd > 0 ? r.playEnd : r.frameCount;

    for (int k = 0; k < n && active; ++k)
    {
        advanceEnvelope();
        if (!active)
            break;
        // The part before loopStart is read without wrapping, so the opening of the sample plays
        // once before the loop takes over.
        const bool inLoop = validLoop && position >= r.loopStart;
        float l = readAt(position, 0, inLoop);
        float rr = readAt(position, 1, inLoop);
        if (filter.enabled)
        {
            const float fl = filter.processSample(l, 0);
            const float fr = filter.processSample(rr, 1);
            if (filterMix < 0.999)
            {
                l = static_cast<float>(l + (fl - l) * filterMix);
                rr = static_cast<float>(rr + (fr - rr) * filterMix);
            }
            else
            {
                l = fl;
                rr = fr;
            }
        }
        const float g = static_cast<float>(level) * velocityGain;
        left[k] += g * gainL * l;
        right[k] += g * gainR * rr;
        position += forward ? step : -step;

        if (validLoop)
        {
            if (r.loopMode == 1)
            {
                // A loop rather than a single subtraction, because at high pitch one step can be
                // longer than the whole loop.
                while (position >= r.loopEnd)
                    position -= loopLength;
            }
            else if (r.loopMode == 2)
            {
                // Mirrors the overshoot at the edge instead of dropping it: with loopEnd at 200, a
                // position of 201.5 becomes 198.5 and playback turns round.
                if (!forward && position < r.loopStart)
                {
                    position = 2.0 * r.loopStart - position;
                    forward = true;
                }
                else if (forward && position >= r.loopEnd)
                {
                    position = 2.0 * r.loopEnd - position;
                    forward = false;
                }
            }
        }
        else if (position >= endFrame && stage != 5)
            stage = 5;
    }
}

// ---------------------------------------------------------------------------------------------
// BuiltInSampler

BuiltInSampler::BuiltInSampler()
{
    // -1 marks a voice that no channel 1 note holds.
    std::fill(std::begin(channelOneNote), std::end(channelOneNote), -1);
    for (int i = 0; i < 15; ++i)
    {
        SamplerVoice& v = i < 14 ? voices[i] : previewVoice;
        v.filter.enabled = true;
        v.filter.type = 1;
    }
    // Stored even when empty, because getFilePath dereferences the pointer without a check.
    std::atomic_store(&filePath, std::make_shared<const juce::String>());
    publishSettings();
}

BuiltInSampler::~BuiltInSampler()
{
    // No block may be rendering any more, since the voices still point at the current record.
    for (auto& r : retired)
        delete r.first;
    for (auto& r : retiredSettings)
        delete r.first;
    delete current.exchange(nullptr);
    delete publishedSettings.exchange(nullptr);
}

void BuiltInSampler::purgeRetired()
{
    const std::uint64_t now = renderCounter.load();
    freeRetired(retired, now);
    freeRetired(retiredSettings, now);
}

void BuiltInSampler::publishRecord(std::unique_ptr<SampleRecord> record)
{
    // The old record is retired after the purge, so it cannot be freed in the call that replaced
    // it, and its stamp is read after the swap. No lock is taken, so two threads must not publish
    // at once.
    SampleRecord* old = current.exchange(record.release());
    purgeRetired();
    if (old != nullptr)
        retired.emplace_back(old, renderCounter.load());
}

void BuiltInSampler::publishSettings()
{
    // The version must change with every copy, because renderBlock compares it to tell whether the
    // voices need updating.
    ++settings.version;
    SamplerSettings* old = publishedSettings.exchange(new SamplerSettings(settings));
    purgeRetired();
    if (old != nullptr)
        retiredSettings.emplace_back(old, renderCounter.load());
}

juce::String BuiltInSampler::getFilePath() const { return *std::atomic_load(&filePath); }

bool BuiltInSampler::loadSample(const juce::String& path)
{
    juce::String ignored;
    return loadSample(path, ignored);
}

bool BuiltInSampler::loadSample(const juce::String& path, juce::String& error)
{
    // Regular files only (a FIFO or device would block or never end), at most 1 GiB.
    platform::FileRead read;
    // Set beforehand so that a relative path, which is never checked, fails with a reason too.
    read.fault = platform::FileReadFault::missing;
    if (juce::File::isAbsolutePath(path))
        read = platform::checkOutsideFile(juce::File(path), maxFileBytes, true);
    if (!read.ok())
    {
        error = read.reason();
        return false;
    }
    std::atomic_store(&filePath, std::make_shared<const juce::String>(path));

    const auto reader = openAudioFileReader(juce::File(path), error);
    if (reader == nullptr)
        return false;
    const auto frames = reader->lengthInSamples;
    const int channels = static_cast<int>(reader->numChannels);
    // The decoded audio obeys the same cap as the file.
    if (frames < 0 || frames > 0x7FFFFFFF || channels < 1 || channels > 64
        || frames * channels * static_cast<std::int64_t>(sizeof(float)) > maxFileBytes)
    {
        error = "over 1 GB once decoded";
        return false;
    }

    std::shared_ptr<juce::AudioBuffer<float>> audio;
    try
    {
        audio = std::make_shared<juce::AudioBuffer<float>>(channels, static_cast<int>(frames));
    }
    catch (const std::bad_alloc&)
    {
        error = "out of memory";
        return false;
    }
    // A new AudioBuffer holds undefined data, so any frame the reader does not fill would
    // otherwise be noise.
    audio->clear();
    reader->read(audio.get(), 0, static_cast<int>(frames), 0, true, true);

    auto record = std::make_unique<SampleRecord>();
    // left and right point into this buffer, so the record has to share its ownership. Edited
    // copies of the record can then use the same audio without duplicating it.
    record->audio = audio;
    record->left = audio->getReadPointer(0);
    record->right = channels >= 2 ? audio->getReadPointer(1) : nullptr;
    record->frameCount = static_cast<std::int32_t>(frames);
    record->channelCount = std::max(channels, 1);
    record->sampleRate = reader->sampleRate > 0 ? reader->sampleRate : 44100.0;
    record->name = juce::File(path).getFileNameWithoutExtension();
    record->loopEnd = record->frameCount;
    record->buildCrossfade();
    // When no pitch is found, the record keeps the root note it was created with.
    if (const int root = record->detectRootNote(); root >= 0)
        record->rootNote = root;
    publishRecord(std::move(record));
    sampleLoaded = true;
    return true;
}

void BuiltInSampler::unloadSample()
{
    std::atomic_store(&filePath, std::make_shared<const juce::String>());
    sampleLoaded = false;
    // From the next block on, the voices receive a null sample and their render returns at once.
    SampleRecord* old = current.exchange(nullptr);
    purgeRetired();
    if (old != nullptr)
        retired.emplace_back(old, renderCounter.load());
}

// Silences every voice and gives its filter the new rate. It writes voice state directly, so it
// must not run alongside renderBlock.
void BuiltInSampler::prepareToPlay(double rate)
{
    sampleRate = rate;
    for (int i = 0; i < 15; ++i)
    {
        SamplerVoice& v = i < 14 ? voices[i] : previewVoice;
        v.sampleRate = rate;
        v.active = false;
        v.stage = 0;
        v.level = 0;
        v.filter.prepare(rate);
    }
}

template <typename Change>
void BuiltInSampler::changeRecord(Change&& change)
{
    const SampleRecord* cur = current.load();
    if (cur == nullptr)
        return;
    // Published records are never altered in place, as a block may be reading them. The edit goes
    // to a copy that then replaces the original; two edits at once would lose one of them.
    auto copy = std::make_unique<SampleRecord>(*cur);
    change(*copy);
    publishRecord(std::move(copy));
}

namespace
{
void clampRange(const SampleRecord& r, int start, int end, std::int32_t& outStart, std::int32_t& outEnd)
{
    // Keeps a range of at least one frame: with 1000 frames, a start of 1500 and an end of 1200
    // become 999 and 1000.
    outStart = r.frameCount > 0 ? std::clamp(start, 0, r.frameCount - 1) : 0;
    outEnd = std::min(end, r.frameCount);
    if (outEnd < outStart + 1)
        outEnd = outStart + 1;
}
}  // namespace

void BuiltInSampler::setRootNote(int note)
{
    changeRecord([note](SampleRecord& r) { r.rootNote = note; });
}

void BuiltInSampler::setLoopMode(int mode)
{
    changeRecord([mode](SampleRecord& r) {
        r.loopMode = mode;
        // The blended frames exist only for mode 1 and depend on the loop's bounds, so a change of
        // mode or range has to rebuild them.
        r.buildCrossfade();
    });
}

void BuiltInSampler::setLoopRange(int start, int end)
{
    changeRecord([start, end](SampleRecord& r) {
        clampRange(r, start, end, r.loopStart, r.loopEnd);
        r.buildCrossfade();
    });
}

void BuiltInSampler::setPlayRange(int start, int end)
{
    changeRecord([start, end](SampleRecord& r) { clampRange(r, start, end, r.playStart, r.playEnd); });
}

void BuiltInSampler::setLoopCrossfade(int frames)
{
    changeRecord([frames](SampleRecord& r) {
        const int L = (r.loopMode != 0 && r.loopStart < r.loopEnd) ? r.loopEnd - r.loopStart : 0;
        // The limit is half the current loop, and 0 while looping is off. The loop mode and range
        // therefore have to be set before the crossfade, or the request is cut to 0.
        r.crossfadeRequest = std::clamp(frames, 0, L / 2);
        r.buildCrossfade();
    });
}

int BuiltInSampler::getRootNote() const { auto* r = current.load(); return r ? r->rootNote : 60; }
int BuiltInSampler::getLoopMode() const { auto* r = current.load(); return r ? r->loopMode : 0; }
int BuiltInSampler::getLoopStart() const { auto* r = current.load(); return r ? r->loopStart : 0; }
int BuiltInSampler::getLoopEnd() const { auto* r = current.load(); return r ? r->loopEnd : 0; }
int BuiltInSampler::getStart() const { auto* r = current.load(); return r ? r->playStart : 0; }
int BuiltInSampler::getEnd() const
{
    auto* r = current.load();
    return r ? (r->playEnd > 0 ? r->playEnd : r->frameCount) : 0;
}
int BuiltInSampler::getLoopCrossfade() const { auto* r = current.load(); return r ? r->crossfadeRequest : 512; }
juce::String BuiltInSampler::getSampleName() const { auto* r = current.load(); return r ? r->name : juce::String(); }

void BuiltInSampler::setOctave(int n) { settings.octave = std::clamp(n, -3, 3); publishSettings(); }
void BuiltInSampler::setSemitone(int n) { settings.semitone = std::clamp(n, -24, 24); publishSettings(); }
void BuiltInSampler::setInterpolation(int n) { settings.interpolation = n; publishSettings(); }
void BuiltInSampler::setLevel(float db)
{
    levelDb = db;
    // At -59 dB and below the gain is exactly 0; -6 dB gives about 0.5. Level bypasses the
    // published settings and reaches renderBlock through targetGain, where it is applied to the
    // finished mix.
    targetGain = db <= -59.0f ? 0.0f : std::pow(10.0f, db / 20.0f);
}
// Envelope values are stored as given; applySettingsToVoices limits them when the voices take them
// over.
void BuiltInSampler::setAttack(double s) { settings.attack = s; publishSettings(); }
void BuiltInSampler::setHold(double s) { settings.hold = s; publishSettings(); }
void BuiltInSampler::setDecay(double s) { settings.decay = s; publishSettings(); }
void BuiltInSampler::setSustain(double level) { settings.sustain = level; publishSettings(); }
void BuiltInSampler::setRelease(double s) { settings.release = s; publishSettings(); }
void BuiltInSampler::setFilterOn(bool on) { settings.filterOn = on; publishSettings(); }
void BuiltInSampler::setFilterType(int type) { settings.filterType = type; publishSettings(); }
void BuiltInSampler::setFilterCutoff(double hz) { settings.cutoff = std::clamp(hz, 20.0, 20000.0); publishSettings(); }
void BuiltInSampler::setFilterResonance(double r) { settings.resonance = std::clamp(r, 0.0, 1.0); publishSettings(); }
void BuiltInSampler::setFilterDrive(double d) { settings.drive = std::clamp(d, 0.0, 1.0); publishSettings(); }
void BuiltInSampler::setFilterMix(double m) { settings.filterMix = std::clamp(m, 0.0, 1.0); publishSettings(); }

void BuiltInSampler::applySettingsToVoices(const SamplerSettings& s)
{
    for (int i = 0; i < 15; ++i)
    {
        SamplerVoice& v = i < 14 ? voices[i] : previewVoice;
        v.attack = std::max(s.attack, 0.0);
        v.hold = std::max(s.hold, 0.0);
        v.decay = std::max(s.decay, 0.0);
        v.sustain = std::clamp(s.sustain, 0.0, 1.0);
        v.release = std::max(s.release, 0.0);
        v.octave = s.octave;
        v.semitone = s.semitone;
        v.interpolation = s.interpolation;
        v.filter.enabled = s.filterOn;
        v.filter.type = s.filterType;
        // Only a real change touches the filter's cutoff. Otherwise any other setting would throw
        // a sounding note back from its modulated cutoff to the base value.
        if (v.baseCutoff != s.cutoff)
        {
            v.baseCutoff = s.cutoff;
            v.filter.setCutoff(s.cutoff);
        }
        if (v.filter.resonance != s.resonance)
        {
            v.filter.resonance = s.resonance;
            v.filter.dirty = true;
        }
        v.filter.setDrive(s.drive);
        v.filterMix = s.filterMix;
    }
}

void BuiltInSampler::handleMessage(const std::uint8_t* data, int size)
{
    // Drops system messages and data without a status byte. Missing data bytes count as 0 below,
    // so a note-on without velocity acts as a note-off, just like one with velocity 0.
    if (size < 1 || data[0] >= 0xF0 || data[0] < 0x80)
        return;
    const int channel = (data[0] & 0x0F) + 1;
    const int type = data[0] & 0xF0;
    const int d1 = size > 1 ? (data[1] & 0x7F) : 0;
    const int d2 = size > 2 ? (data[2] & 0x7F) : 0;
    const bool noteOn = type == 0x90 && d2 > 0;
    const bool noteOff = type == 0x80 || (type == 0x90 && d2 == 0);

    if (channel >= 2)
    {
        // The two tests tell voiceFor which voices a channel 1 note holds and which are idle and
        // unclaimed. Both matter, as a voice can fall silent at the sample's end while its key is
        // still down. Channel 16, or a negative result, leads to the preview voice.
        const int index = channel <= 15 ? memberVoices.voiceFor(
                                              channel - 2, [this](int v) { return channelOneNote[v] >= 0; },
                                              [this](int v) { return !voices[v].active && channelOneNote[v] < 0; })
                                        : -1;
        SamplerVoice& v = index >= 0 ? voices[index] : previewVoice;
        if (noteOn)
        {
            // Takes the voice away from channel 1, whose later note-off must not end this new
            // note.
            if (index >= 0)
                channelOneNote[index] = -1;
            v.start(d1, d2);
        }
        else if (noteOff || (type == 0xB0 && d1 == 123))
        {
            // Forgets the expression of the ending note, so that only values sent after this point
            // are kept by the next start.
            v.pressureSeen = v.slideSeen = false;
            v.noteOff();
        }
        else if (type == 0xE0)
            v.bend = ((d2 * 128 + d1) - 8192) / 8192.0 * memberBendRange;
        else if (type == 0xD0)
        {
            v.pressure = d1 / 127.0;
            v.pressureSeen = true;
        }
        else if (type == 0xB0 && d1 == 120)
            v.soundOff();
        else if (type == 0xB0 && d1 == 74)
        {
            v.slide = d2 / 127.0;
            v.slideSeen = true;
        }
        else if (type == 0xB0 && d1 == 10)
            v.pan = std::clamp(d2 / 127.0, 0.0, 1.0);
        return;
    }

    if (noteOn)
    {
        int index = -1;
        // Prefers an idle voice, searching from the top. If all are busy, the one at roundRobin is
        // taken over; that counter advances on every note, so successive takeovers hit different
        // voices.
        for (int i = 13; i >= 0; --i)
            if (!voices[i].active)
            {
                index = i;
                break;
            }
        if (index < 0)
            index = roundRobin % 14;
        roundRobin = (roundRobin + 1) % 14;
        voices[index].start(d1, d2);
        // start leaves the bend alone, so the wheel's present position has to be passed on here.
        voices[index].bend = channelOneBend;
        // Overwrites the note of a voice that was taken over, so the old key's note-off no longer
        // finds it.
        channelOneNote[index] = d1;
        return;
    }
    if (noteOff)
    {
        // Releases every voice holding this note, since the same key may have been struck twice
        // without a note-off between.
        for (int i = 0; i < 14; ++i)
            if (channelOneNote[i] == d1)
            {
                voices[i].pressureSeen = voices[i].slideSeen = false;
                voices[i].noteOff();
                channelOneNote[i] = -1;
            }
        return;
    }
    if (type == 0xE0)
    {
        const double range = pitchWheelMode ? pitchWheelBendRange : memberBendRange;
        // Remembered as well as applied, so notes started later begin with the wheel where it is.
        // Voices already released keep the bend they had.
        channelOneBend = ((d2 * 128 + d1) - 8192) / 8192.0 * range;
        for (int i = 0; i < 14; ++i)
            if (channelOneNote[i] >= 0)
                voices[i].bend = channelOneBend;
        return;
    }
    if (type == 0xD0)
    {
        channelOnePressure = d1 / 127.0;
        for (int i = 0; i < 14; ++i)
            if (channelOneNote[i] >= 0)
            {
                voices[i].pressure = channelOnePressure;
                voices[i].pressureSeen = true;
            }
        return;
    }
    if (type != 0xB0)
        return;
    for (int i = 0; i < 14; ++i)
    {
        // Controllers on channel 1 reach only voices it still holds; member notes and released
        // notes are left alone.
        if (channelOneNote[i] < 0)
            continue;
        SamplerVoice& v = voices[i];
        switch (d1)
        {
        case 10: v.pan = std::clamp(d2 / 127.0, 0.0, 1.0); break;
        case 74:
            v.slide = d2 / 127.0;
            v.slideSeen = true;
            break;
        case 123:
            v.pressureSeen = v.slideSeen = false;
            v.noteOff();
            channelOneNote[i] = -1;
            break;
        case 120:
            v.soundOff();
            channelOneNote[i] = -1;
            break;
        default: break;
        }
    }
}

void BuiltInSampler::renderVoices(float* left, float* right, int n)
{
    if (n <= 0)
        return;
    for (auto& v : voices)
        v.render(left, right, n);
    previewVoice.render(left, right, n);
}

void BuiltInSampler::renderBlock(juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi)
{
    // The voices add to the buffer, so leftovers from earlier would be heard.
    if (!buffer.hasBeenCleared())
        buffer.clear();
    // Must come before the pointers are loaded. An object this block still uses is then stamped
    // with this count or a later one when it is retired, which shows that the block may be reading
    // it.
    renderCounter.fetch_add(1);
    const SampleRecord* record = current.load();
    // Done for idle voices too and ahead of the early return below, so no voice keeps a pointer
    // from an earlier block. A note in progress keeps its position and carries on in the edited
    // record.
    for (int i = 0; i < 15; ++i)
        (i < 14 ? voices[i] : previewVoice).sample = record;
    if (const SamplerSettings* s = publishedSettings.load(); s != nullptr && s->version != appliedVersion)
    {
        applySettingsToVoices(*s);
        appliedVersion = s->version;
    }
    const int n = buffer.getNumSamples();
    if (buffer.getNumChannels() < 2 || n <= 0)
        return;

    float* left = buffer.getWritePointer(0);
    float* right = buffer.getWritePointer(1);
    // Splitting the block at each event lets a note start on its own frame instead of at the
    // block's edge. Events at the same frame can give a count of 0, which renderVoices ignores.
    renderBetweenEvents(
        midi, n, [&](int start, int count) { renderVoices(left + start, right + start, count); },
        [&](const std::uint8_t* data, int size) { handleMessage(data, size); });
    applyOutputGain(left, right, n, targetGain.load(), smoothedGain);
}

}  // namespace tq
